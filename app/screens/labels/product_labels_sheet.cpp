/*
 * Prints label jobs in modal sheets that open strictly one after another. show() claims the keys
 * nobody else has queued, waits for the show before it, opens a sheet for those still pending and
 * waits until it closes. The sheet starts printing when it first appears, closes itself if nothing
 * failed, and otherwise lists the failures with buttons to retry or close. The set of claimed keys
 * and the tail of the queue are shared by all sheets, so every claim must be released and every
 * queue step completed.
 */
#include "screens/labels/product_labels_sheet.h"

#include "components/app_bar.h"
#include "components/bottom_sheet.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/printer_device.h"
#include "screens/common/centred_scroll_column.h"
#include "services/labels/label_printer_failure.h"
#include "services/labels/product_labels.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// Keys claimed by a show() that has not ended yet, whether its sheet is open or still waiting its
// turn.
QSet<QString>& labelSheetScheduled() {
  static QSet<QString> keys;
  return keys;
}

// The completion of the last show(); an already completed one at start.
std::shared_ptr<RouteCompletion>& labelSheetQueue() {
  static std::shared_ptr<RouteCompletion> queue = [] {
    auto done = std::make_shared<RouteCompletion>();
    // Marked done so that the first show() has nothing to wait for.
    done->done = true;
    return done;
  }();
  return queue;
}

QString labelSheetDeviceName(const Json& deviceJson) {
  auto text = [&](const char* key) -> QString {
    const Json* value = deviceJson.is_object() ? json::member(deviceJson, key) : nullptr;
    return value && value->is_string() ? QString::fromStdString(value->get<std::string>()) : QString();
  };
  const QString name = text("name");
  return name.isEmpty() ? text("ipAddress") : name;
}

}  // namespace

struct ProductLabelsSheet::Private {
  AppBar* bar = nullptr;
  QWidget* printingView = nullptr;
  QLabel* progress = nullptr;
  LoadingWidget* spinner = nullptr;
  QScrollArea* failures = nullptr;
  QWidget* failureList = nullptr;
  QWidget* buttons = nullptr;
  QPushButton* retry = nullptr;
  QPushButton* close = nullptr;
  // Shared, because whoever waits for the closing must be able to hold it after the sheet itself
  // is deleted.
  std::shared_ptr<RouteCompletion> closed = std::make_shared<RouteCompletion>();
};

QString ProductLabelsSheet::cleanError(const QString& text) {
  // Anchored at the start, so one prefix goes and the rest stays: "TimeoutException: no answer"
  // becomes "no answer".
  static const QRegularExpression prefix(QStringLiteral("^(Exception|TimeoutException): "));
  QString out = text;
  out.remove(prefix);
  return out;
}

bool ProductLabelsSheet::isScheduled(const QString& key) { return labelSheetScheduled().contains(key); }

QCoro::Task<void> ProductLabelsSheet::show(QWidget* context, QStringList keys) {
  QStringList mine;
  for (const QString& key : keys) {
    // Skips keys queued by another call and repeats within this one: for a, a, b with b already
    // queued, only a is taken.
    if (labelSheetScheduled().contains(key) || mine.contains(key)) continue;
    labelSheetScheduled().insert(key);
    mine << key;
  }
  if (mine.isEmpty()) co_return;

  // The own step becomes the tail before the first wait, so a call arriving meanwhile lines up
  // behind this one and not beside it.
  auto previous = labelSheetQueue();
  auto step = std::make_shared<RouteCompletion>();
  labelSheetQueue() = step;
  // Tells a context that was never given, which leads to the root navigator, from one destroyed
  // during the wait, which opens no sheet.
  const bool hadContext = context != nullptr;
  QPointer<QWidget> where(context);

  try {
    co_await RouteResultAwaiter(previous);
    if (!hadContext || where) {
      QStringList pendingKeys;
      // Checked only after the wait, since the jobs may have been printed in the meantime.
      for (const QString& key : mine)
        if (labels::ProductLabels::pending(key)) pendingKeys << key;
      Navigator* navigator = where ? Navigator::of(where) : Navigator::root();
      if (!pendingKeys.isEmpty() && navigator) {
        auto* sheet = new ProductLabelsSheet(pendingKeys);
        Route* route = showModalBottomSheet(navigator, sheet, {.fullHeight = false, .dismissible = false});
        if (route) {
          route->setBlocksPop(true);
          auto closing = sheet->closed();
          co_await std::move(closing);
        } else {
          // No route took the sheet, so it is still owned here.
          delete sheet;
        }
      }
    }
  } catch (...) {
    // A failed sheet must not stop the ones queued behind it.
  }
  // Reached on success, on failure and when no sheet was opened. Without it the keys could never
  // be shown again, and later calls would wait forever on this step.
  for (const QString& key : mine) labelSheetScheduled().remove(key);
  step->complete({});
}

ProductLabelsSheet::ProductLabelsSheet(QStringList keys, QWidget* parent)
    : Screen(parent), _keys(std::move(keys)), _d(std::make_unique<Private>()) {
  setObjectName(QStringLiteral("productLabelsSheet"));
  setFixedHeight(kHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  _d->bar = new AppBar;
  column->addWidget(_d->bar);

  _d->printingView = new QWidget;
  auto* printing = new QVBoxLayout(_d->printingView);
  printing->setContentsMargins(24, 16, 24, 16);
  printing->addStretch(1);
  _d->progress = new QLabel;
  _d->progress->setObjectName(QStringLiteral("labelsProgress"));
  _d->progress->setAlignment(Qt::AlignCenter);
  _d->progress->setWordWrap(true);
  _d->progress->setFont(theme::font(theme::bodyTextSize));
  printing->addWidget(_d->progress);
  _d->spinner = new LoadingWidget(24);
  printing->addWidget(_d->spinner, 0, Qt::AlignHCenter);
  printing->addStretch(1);
  column->addWidget(_d->printingView, 1);

  _d->failures = makeVerticalPageScrollArea();
  _d->failures->setObjectName(QStringLiteral("labelsFailures"));
  _d->failureList = new QWidget;
  _d->failureList->setAutoFillBackground(false);
  // rebuildBody() casts this widget's layout to QVBoxLayout, so the two must change together.
  new QVBoxLayout(_d->failureList);
  _d->failures->setWidget(_d->failureList);
  column->addWidget(_d->failures, 1);

  _d->buttons = new QWidget;
  auto* row = new QHBoxLayout(_d->buttons);
  row->setContentsMargins(16, 8, 16, 16);
  row->setSpacing(12);
  auto makeButton = [&](const char* name, bool filled) {
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(48);
    button->setFont(theme::font(16, QFont::DemiBold));
    button->setStyleSheet(filled ? QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                                  "border-radius: 10px; padding: 0 16px; }")
                                       .arg(theme::green.name(), theme::white.name())
                                 : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; "
                                                  "border-radius: 10px; padding: 0 16px; }")
                                       .arg(theme::green.name()));
    return button;
  };
  _d->retry = makeButton("labelsRetry", true);
  _d->close = makeButton("labelsClose", false);
  row->addWidget(_d->retry, 1);
  row->addWidget(_d->close, 1);
  column->addWidget(_d->buttons);

  connect(_d->retry, &QPushButton::clicked, this, [this] {
    if (_printing) return;
    auto run = _print();
    Q_UNUSED(run);
  });
  connect(_d->close, &QPushButton::clicked, this, [this] {
    if (!_printing) close_();
  });
  rebuildBody();
}

// Covers a sheet destroyed without close_(), for instance along with its window; show() would
// otherwise never resume and would hold up the queue.
ProductLabelsSheet::~ProductLabelsSheet() { _d->closed->complete({}); }

QCoro::Task<void> ProductLabelsSheet::closed() {
  // The local copy keeps the completion alive across the wait, during which the sheet may be
  // deleted; no member may be used after it.
  auto completion = _d->closed;
  co_await RouteResultAwaiter(completion);
}

void ProductLabelsSheet::applyTexts() {
  // Read once the sheet is in the window, whose language it takes.
  const auto& t = l10n::l10n(this);
  _d->bar->setTitle(t.terminal92357ac259());            // "Печать маркировок"
  _d->retry->setText(t.terminal9e506acb19().toUpper());  // "Повторить"
  _d->close->setText(t.closeAction().toUpper());
}

void ProductLabelsSheet::showEvent(QShowEvent* event) {
  Screen::showEvent(event);
  applyTexts();
  // A sheet can be shown more than once. Each time the texts are read again, but printing starts
  // only the first time.
  if (_started) return;
  _started = true;
  QPointer<ProductLabelsSheet> self(this);
  // Started from the event loop and not inside the show event, as a run that ended at once would
  // close the sheet while it is still being opened.
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    auto run = self->_print();
    Q_UNUSED(run);
  });
}

bool ProductLabelsSheet::event(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
  return Screen::event(event);
}

void ProductLabelsSheet::close_() {
  if (_closed) return;
  _closed = true;
  if (Navigator* nav = Navigator::of(this)) {
    if (Route* route = nav->routeOf(this)) {
      // After a run without errors the route is still blocked, because rebuildBody() last ran
      // while printing.
      route->setBlocksPop(false);
      nav->popRoute(route);
    }
  }
  _d->closed->complete({});
}

QCoro::Task<void> ProductLabelsSheet::_print() {
  QPointer<ProductLabelsSheet> self(this);
  _printing = true;
  _errors.clear();
  _progress.clear();
  rebuildBody();
  // Keys and failures are kept in locals because the sheet may be gone after any wait; the members
  // are written only once that has been checked.
  const QStringList keys = _keys;
  std::vector<Failure> found;
  for (const QString& key : keys) {
    auto onProgress = [self](const QString& text) {
      if (!self) return;
      self->_progress = text;
      self->_d->progress->setText(text);
    };
    try {
      // An exception costs only this job: it is noted without a job name and the loop goes on to
      // the next key.
      auto printing = labels::ProductLabels::printPending(key, onProgress);
      co_await std::move(printing);
    } catch (const labels::LabelPrinterFailure& failure) {
      found.push_back({QString(), cleanError(failure.text())});
      continue;
    } catch (const std::exception& e) {
      found.push_back({QString(), cleanError(QString::fromUtf8(e.what()))});
      continue;
    }
    // A job that threw nothing can still carry errors of single printers in its stored record.
    // With two targets of which one has an error text, one failure is added, labelled with the
    // job's name and that printer's.
    const auto record = labels::ProductLabels::read(key);
    if (!record) continue;
    const Json* name = json::member(*record, "name");
    const QString jobName = name && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString();
    const Json* targets = json::member(*record, "targets");
    if (!targets || !targets->is_array()) continue;
    for (const Json& target : *targets) {
      const Json* error = target.is_object() ? json::member(target, "error") : nullptr;
      if (!error || !error->is_string()) continue;
      const Json device = target.value("device", Json::object());
      found.push_back({jobName + QStringLiteral(" — ") + labelSheetDeviceName(device),
                       cleanError(QString::fromStdString(error->get<std::string>()))});
    }
  }
  // The loop does not stop when the sheet goes away; the remaining jobs are still printed and only
  // the report is dropped.
  if (!self) co_return;
  _errors = std::move(found);
  _printing = false;
  if (_errors.empty()) {
    close_();
    co_return;
  }
  rebuildBody();
}

void ProductLabelsSheet::rebuildBody() {
  // The constructor calls this before the sheet has a route, so both lookups may find nothing.
  if (Navigator* nav = Navigator::of(this)) {
    if (Route* route = nav->routeOf(this)) route->setBlocksPop(_printing);
  }
  _d->printingView->setVisible(_printing);
  _d->failures->setVisible(!_printing);
  _d->buttons->setVisible(!_printing);
  _d->progress->setText(_progress);
  // The old failure entries stay in the hidden list during a run and are replaced when it ends
  // with errors.
  if (_printing) return;

  auto* list = static_cast<QVBoxLayout*>(_d->failureList->layout());
  // Layout items and their widgets are deleted separately. The closing stretch is an item too,
  // with a null widget, which delete accepts.
  while (QLayoutItem* item = list->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  list->setContentsMargins(24, 16, 24, 8);
  list->setSpacing(12);
  for (const Failure& failure : _errors) {
    auto* entry = new QLabel;
    entry->setObjectName(QStringLiteral("labelsFailure"));
    entry->setWordWrap(true);
    entry->setFont(theme::font(theme::bodyTextSize));
    entry->setStyleSheet(QStringLiteral("color: %1;").arg(theme::red.name()));
    entry->setText(failure.label + QLatin1Char('\n') + l10n::localizeTerminalMessage(this, failure.error));
    list->addWidget(entry);
  }
  // Takes up the spare height, so that a few entries stay at the top and are not spread over the
  // area.
  list->addStretch(1);
}

}  // namespace zelmora::ui
