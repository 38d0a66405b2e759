/*
 * Shows the operations waiting for delivery as a list of cards, or a centred state view when there
 * are none. Each rebuild takes a snapshot of the model and splits it into what the body is built
 * from and what the counter shows. If the first part equals the snapshot last drawn, at most the
 * counter is updated in place; otherwise the body is built anew and the scroll position carried
 * over. The widget pointers therefore always have to match the latest body, which is why building
 * it sets or clears each of them.
 */
#include "screens/pending_operations/pending_operations_queue.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/device_mode.h"
#include "components/icons.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/cloud_information.h"
#include "records/pending_operation.h"
#include "screens/common/centred_scroll_column.h"
#include "screens/pending_operations/pending_operation_labels.h"
#include "screens/pending_operations/pending_operations_theme.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// The label is created without a parent; the layout it is added to gives it one.
QLabel* label(const QString& text, int size, QFont::Weight weight, const QColor& colour, const char* name) {
  auto* l = new QLabel(text);
  l->setObjectName(QString::fromLatin1(name));
  l->setWordWrap(true);
  l->setFont(theme::font(size, weight));
  l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
  return l;
}

// An empty optional equals neither string, so no status is coloured like a finished one, as is any
// unknown name.
QColor statusColour(const std::optional<QString>& status) {
  if (status == QStringLiteral("pending")) return theme::red;
  if (status == QStringLiteral("loading")) return theme::orange;
  return theme::green;
}

}  // namespace

PendingOperationItem::PendingOperationItem(const QString& id, const QString& type, const std::optional<QString>& status,
                                           std::optional<qint64> createdUs, bool tablet, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("pendingOperationItem"));
  const int size = tablet ? 13 : 11;
  const bool dark = theme::isDarkMode();
  const QColor text = dark ? theme::white : theme::black;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  _id = label(id, size, QFont::Bold, text, "operationId");
  _id->setWordWrap(false);
  row->addWidget(_id);
  _type = label(type, size, QFont::Normal, text, "operationType");
  // The type is the only part with a stretch, so it takes the width left over and wraps; id,
  // status and time stay on one line.
  row->addWidget(_type, 1);
  _status = label(l10n::localizeTerminalMessage(this, getStatusNameByTechnicalName(status)), size,
                  QFont::DemiBold, statusColour(status), "operationStatus");
  _status->setWordWrap(false);
  row->addWidget(_status);
  // Without a creation time the label stays in the row, only empty.
  _time = label(createdUs ? pendingOperationTimeText(*createdUs) : QString(), size, QFont::Normal, theme::grey,
                "operationTime");
  _time->setWordWrap(false);
  row->addWidget(_time);
}

void PendingOperationItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme::isDarkMode() ? pending_operations_theme::itemFillDark : pending_operations_theme::itemFill);
  // The half pixel inset keeps the smoothed edge of the card inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

PendingOperationsQueue::PendingOperationsQueue(AppStateModel& model, QWidget* parent)
    : PageScreen(parent), _model(model) {
  setObjectName(QStringLiteral("pendingOperationsQueue"));
  _close = appBarIconButton("queueCloseButton", Icon::Close, 26);
  // The navigator and route are looked up at the click, not here, because the page is not
  // necessarily placed in a navigator while it is being constructed.
  connect(_close, &QPushButton::clicked, this, [this] {
    if (Navigator* nav = Navigator::of(this))
      if (Route* r = nav->routeOf(this)) nav->popRoute(r);
  });
  appBar()->setLeading(_close);
  // Its widgets repaint themselves when set to something new.
  setRepaintsOnRebuild(false);
  listenTo(model);
  rebuild();
}

// Searches the widget tree at each call, so no separate list of cards has to be kept in step with
// the body.
QList<PendingOperationItem*> PendingOperationsQueue::items() const { return findChildren<PendingOperationItem*>(); }

void PendingOperationsQueue::rebuild() {
  if (isDisposed()) return;
  const auto& t = l10n::l10n(this);
  std::vector<PendingOperation> operations = _model.getPendingOperationsForListing();
  sortNewestFirst(operations);
  const auto info = _model.getCloudInformation();
  const QString currency = info ? info->currencyOrDefault() : QStringLiteral("RUB");
  CounterShown counter;
  counter.jobs = _model.runningJobCount();
  counter.alive = _model.cloudConnectionAlive();
  RowsShown rows;
  for (const PendingOperation& op : operations)
    rows.operations.push_back(
        {op.operationId,
         l10n::localizeTerminalMessage(this, getOperationTypeByTechnicalName(op.type, op.data(), op.checkHumanName, currency)),
         op.status, op.localCreatedDateTime ? std::optional<qint64>(op.localCreatedDateTime->microsecondsSinceEpoch())
                                   : std::nullopt});
  // The connection state is part of the rows only when the list is empty, because the big icon is
  // chosen while the body is built. With three operations a lost connection changes only the
  // counter's colour; with none it makes the rows differ and the body is rebuilt.
  rows.emptyAlive = operations.empty() && counter.alive;
  rows.tablet = windowDeviceMode(*this).startsWith(QLatin1String("tablet"));
  rows.dark = theme::isDarkMode();
  // Compared by address only, so a different set of texts forces a new body and with it a newly
  // worded button.
  rows.texts = &t;

  appBar()->setTitle(operations.empty() ? t.terminal5d2f42fbe8() : t.terminal5be67e0ecf(qint64(operations.size())));  // "Синхронизация операций" / "Ожидают синхронизацию: {0} 🔄"
  // Before the first build `_rowsShown` is empty and equals nothing, so the first call always
  // builds a body.
  if (_rowsShown == rows) {
    // The same rows: only the counter may have moved; the button under a finger stays.
    if (_counterShown != counter) showCounter(counter);
    return;
  }
  // The rows changed: a new body, scrolled where the old one was.
  const int scrolled = _scroll ? _scroll->verticalScrollBar()->value() : 0;
  // The scroll value above has to be read first, since this call points `_scroll` at the new area
  // or clears it.
  buildBody(rows, counter);
  _rowsShown = std::move(rows);
  if (_scroll) {
    // The guarded pointer turns null if another rebuild deletes this area before the timer fires.
    QPointer<QScrollArea> scroll = _scroll;
    _scroll->verticalScrollBar()->setValue(scrolled);
    // A scroll bar clamps to its present range. If 600 was wanted but the range is still 0 to 0,
    // `placed` is 0, and the timer sets 600 only while the bar still stands at 0.
    const int placed = _scroll->verticalScrollBar()->value();
    // The new list takes its height on the next layout pass: placed again then, unless a finger
    // scrolled it meanwhile.
    QTimer::singleShot(0, this, [scroll, scrolled, placed] {
      if (scroll && scroll->verticalScrollBar()->value() == placed) scroll->verticalScrollBar()->setValue(scrolled);
    });
  }
}

// Works on the labels of the current body, so `buildBody` must have created them. It also records
// what it shows, which is what the next rebuild compares against.
void PendingOperationsQueue::showCounter(const CounterShown& counter) {
  const auto& t = l10n::l10n(this);
  _counterShown = counter;
  const QColor accent = counter.alive ? theme::green : theme::grey;
  // The label is rich text, so the translated words are escaped to keep their characters from
  // being read as markup.
  _counter->setText(QStringLiteral("<span style=\"font-size:34px; font-weight:700\">%1</span> %2")
                        .arg(counter.jobs)
                        .arg(t.terminalebb7d726ac(t.operationUnit(qint64(counter.jobs))).toHtmlEscaped()));  // "{0} загрузки данных"
  const QString style = QStringLiteral("color: %1;").arg(accent.name());
  if (_counter->styleSheet() != style) _counter->setStyleSheet(style);
  // Null while the list has rows; the message belongs to the empty view alone.
  if (_message) {
    _message->setText(counter.alive ? t.terminal9a91a9fccb() : t.terminalacacd1da84());  // "Все данные актуальны, соединение стабильно." / "Устройство не подключено к сети Интернет. Пока нет операций для синхронизации."
    if (_message->styleSheet() != style) _message->setStyleSheet(style);
  }
}

void PendingOperationsQueue::buildBody(const RowsShown& rows, const CounterShown& counter) {
  ++_bodyBuilds;
  const auto& t = l10n::l10n(this);
  const bool alive = counter.alive;
  const QColor accent = alive ? theme::green : theme::grey;
  const bool tablet = rows.tablet;

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(16, 16, 16, 16);
  bodyColumn->setSpacing(12);

  _counter = label(QString(), 16, QFont::Normal, accent, "queueCounter");
  _counter->setTextFormat(Qt::RichText);
  _reset = new QPushButton(t.terminal89c22b1ae3());  // "РУЧНОЙ ЗАПРОС ДАННЫХ"
  _reset->setObjectName(QStringLiteral("manualSyncButton"));
  _reset->setIcon(makeIcon(Icon::Sync, 22, theme::white));
  _reset->setIconSize(QSize(22, 22));
  _reset->setMinimumHeight(46);
  _reset->setCursor(Qt::PointingHandCursor);
  _reset->setFont(theme::font(15, QFont::DemiBold));
  // The markers are filled by number, not by position: green goes to %1, the background, and white
  // to %2, the text.
  _reset->setStyleSheet(QStringLiteral("QPushButton { color: %2; background: %1; border: none; border-radius: 10px;"
                                       " padding: 0 16px; }")
                            .arg(theme::green.name(), theme::white.name()));
  connect(_reset, &QPushButton::clicked, this, [this] { _model.resetSynchronization(); });  // not waited for

  if (rows.operations.empty()) {
    // A null `_scroll` tells `rebuild` that there is no position to keep or restore.
    _scroll = nullptr;
    _message = label(QString(), 17, QFont::Normal, accent, "queueMessage");
    _message->setAlignment(Qt::AlignHCenter);
    _counter->setAlignment(Qt::AlignHCenter);
    // This stretch and the one at the end share the free height and so centre the view vertically.
    bodyColumn->addStretch(1);
    auto* icon = new IconView(alive ? Icon::CheckCircle : Icon::WifiOff, 120, alive ? theme::green : theme::grey);
    icon->setObjectName(QStringLiteral("queueStateIcon"));
    bodyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    bodyColumn->addWidget(_message);
    bodyColumn->addWidget(_counter);
    bodyColumn->addWidget(_reset, 0, Qt::AlignHCenter);
    bodyColumn->addStretch(1);
  } else {
    // Cleared so that `showCounter` does not write to the message of an earlier empty view.
    _message = nullptr;
    auto* scroll = makePageScrollArea();
    _scroll = scroll;
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(8);
    listColumn->addWidget(_counter);
    listColumn->addWidget(_reset, 0, Qt::AlignLeading);
    for (const OperationShown& op : rows.operations) listColumn->addWidget(new PendingOperationItem(op.id, op.type, op.status, op.createdUs, tablet));
    // Takes the spare height, so a short list stays at the top instead of spreading out.
    listColumn->addStretch(1);
    scroll->setWidget(list);
    bodyColumn->addWidget(scroll, 1);
  }
  // The labels were created with empty texts; filling them here, before the body is set, means it
  // is never set without its counter.
  showCounter(counter);
  setBody(body);  // rebuilds run from the event loop, never inside one of the old body's own handlers
}

}  // namespace zelmora::ui
