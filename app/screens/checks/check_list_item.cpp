/*
 * Draws one check as a journal card: a header that a tap folds and unfolds and, when open, the
 * product lines, fiscal groups, guest, dates and discounts. Each change of what is shown ends in
 * rebuild(), which throws the old body away and builds a new one from the check and the model. The
 * constructor sets up two watchers that compare snapshots of the shown values, so a notice that
 * changes nothing visible costs no rebuild. For an open card the snapshot is also the input of the
 * build, which keeps the widgets and the later comparison in step. The action rows and the history
 * come through hooks that may be empty.
 */
#include "screens/checks/check_list_item.h"

#include "components/account_currency.h"
#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/theme.h"
#include "components/url_launcher.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/discount.h"
#include "records/fiscal_group.h"
#include "records/payment_method.h"
#include "screens/bank/pending_check_payment.h"
#include "screens/checks/check_list_item_hooks.h"
#include "screens/checks/check_list_item_rules.h"
#include "screens/orders/table_tile_facts.h"
#include "services/checks/checks_repository.h"
#include "records/reservation.h"
#include "services/reservations/reservations_repository.h"
#include "services/pricing/pricing_engine.h"
#include "state/app_state_model.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cmath>

namespace zelmora::ui {

namespace card = check_card;

namespace {

// The card's tints and state colours.
const QColor kCardPurple = QColor::fromRgb(0x8E, 0x44, 0xAD);
const QColor kCardBlue = QColor::fromRgb(0x1E, 0x88, 0xE5);
const QColor kTintReturned = QColor::fromRgb(0xFF, 0xF1, 0xE0);
const QColor kTintDeleted = QColor::fromRgb(0xFD, 0xEC, 0xEA);
const QColor kTintOpen = QColor::fromRgb(0xF4, 0xEC, 0xF9);
const QColor kCardDark = QColor::fromRgb(0x1E, 0x1E, 0x1E);
const QColor kCardBorderGrey = QColor::fromRgb(0xDD, 0xDD, 0xDD);
// Length of one half of the pulse; a full fade out and back takes twice this, 800 ms.
constexpr qint64 kCardPulseMs = 400;
constexpr double kCardPulseLow = 0.1;
constexpr int kCardPadding = 12;

// Only the open state depends on the theme, as plain black text would vanish on a dark card and
// white on a light one. The return after the switch covers a value outside the enum.
QColor cardStateColor(card::HeaderState s, bool dark) {
  switch (s) {
    case card::HeaderState::deleted: return theme::red;
    case card::HeaderState::closed: return theme::green;
    case card::HeaderState::precheck: return kCardBlue;
    case card::HeaderState::open: return dark ? theme::white : theme::black;
    case card::HeaderState::kitchen: return theme::orange;
  }
  return theme::black;
}

QString cardStateLabel(const l10n::AppLocalizations& t, card::HeaderState s) {
  switch (s) {
    case card::HeaderState::deleted: return t.terminala09de9cc3c();   // "Удалён"
    case card::HeaderState::closed: return t.terminal3896edd352();    // "Закрыт"
    case card::HeaderState::precheck: return t.terminalf1e08e2d9f();  // "Выбит пречек"
    case card::HeaderState::open: return t.terminal3568fc6194();      // "Открыт"
    case card::HeaderState::kitchen: return t.terminalcea654afc0();   // "На кухне"
  }
  return {};
}

// The state icon in a rounded square of the state colour.
class CardStateIcon final : public QWidget {
 public:
  // The size is fixed because paintEvent draws at absolute coordinates inside a 40 by 40 square;
  // changing it means moving every glyph.
  CardStateIcon(card::HeaderState state, QColor color, QWidget* parent = nullptr)
      : QWidget(parent), _state(state), _color(std::move(color)) {
    setFixedSize(40, 40);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The backing square uses a copy of the colour at 15% opacity, so the glyph drawn later with
    // the untouched colour stands out from it.
    QColor back = _color;
    back.setAlphaF(0.15);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(square, back);
    QPen pen(_color, 2.2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const QRectF r(10, 10, 20, 20);
    switch (_state) {
      case card::HeaderState::deleted:
        p.drawEllipse(r);
        p.drawLine(QPointF(16, 16), QPointF(24, 24));
        p.drawLine(QPointF(24, 16), QPointF(16, 24));
        break;
      case card::HeaderState::closed:
        p.drawEllipse(r);
        p.drawPolyline(QPolygonF({QPointF(15, 20.5), QPointF(18.5, 24), QPointF(25, 16.5)}));
        break;
      case card::HeaderState::precheck:
        p.drawRoundedRect(QRectF(13, 9, 14, 22), 2, 2);
        p.drawLine(QPointF(16, 15), QPointF(24, 15));
        p.drawLine(QPointF(16, 20), QPointF(24, 20));
        p.drawLine(QPointF(16, 25), QPointF(21, 25));
        break;
      case card::HeaderState::open:
        p.drawEllipse(r);
        p.drawLine(QPointF(20, 20), QPointF(20, 14));
        p.drawLine(QPointF(20, 20), QPointF(24, 22));
        break;
      case card::HeaderState::kitchen:
        p.drawEllipse(r);
        p.drawEllipse(QRectF(15, 15, 10, 10));
        break;
    }
  }

 private:
  card::HeaderState _state;
  QColor _color;
};

// One fiscal status dot; its opacity follows the card's pulse.
class CardFiscalDot final : public QWidget {
 public:
  // The dot keeps a pointer to the card and asks it for the opacity at each paint instead of
  // storing a value, so the pulse needs nothing more than update() on the dot.
  CardFiscalDot(bool green, const CheckListItem* owner, QWidget* parent = nullptr)
      : QWidget(parent), _green(green), _owner(owner) {
    setFixedSize(10, 10);
    setObjectName(green ? QStringLiteral("fiscalDotGreen") : QStringLiteral("fiscalDotRed"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(_owner->fiscalDotOpacity());
    p.setPen(QPen(theme::white, 1));
    p.setBrush(_green ? theme::green : theme::red);
    // The half-pixel inset leaves room for the 1 px outline, so the circle fills the 10 by 10
    // widget without being clipped at the edge.
    p.drawEllipse(QRectF(0.5, 0.5, 9, 9));
  }

 private:
  bool _green;
  const CheckListItem* _owner;
};

// Overlapping dots, each 6.3 further right.
class CardFiscalDots final : public QWidget {
 public:
  // Each dot is also appended to the caller's list, through which the card's pulse timer repaints
  // it. The dots belong to this widget, so that list has to be emptied when the widget goes.
  CardFiscalDots(const std::vector<bool>& greens, const CheckListItem* owner, std::vector<QWidget*>& all,
             QWidget* parent = nullptr)
      : QWidget(parent) {
    setObjectName(QStringLiteral("fiscalDots"));
    for (size_t i = 0; i < greens.size(); ++i) {
      auto* d = new CardFiscalDot(greens[i], owner, this);
      // Offsets are rounded to whole pixels: four dots sit at 0, 6, 13 and 19. Later dots are
      // created last and so lie on top of the earlier ones.
      d->move(int(std::lround(6.3 * double(i))), 0);
      all.push_back(d);
    }
    // The width is the last offset rounded up plus one dot: three dots give ceil(12.6) + 10 = 23.
    // The empty case is split off because size() - 1 on an unsigned zero would wrap to a huge
    // number.
    setFixedSize(greens.empty() ? 0 : int(std::ceil(6.3 * double(greens.size() - 1))) + 10, 10);
  }
};

// The label is returned without a parent; it gets one when the caller puts it into a layout that
// belongs to a widget. Wrapping is on by default, which makes the card's height depend on its
// width; callers that need a single line turn it off. Without a colour the palette stays as
// inherited.
QLabel* cardLabel(const QString& text, int size, bool bold = false, std::optional<QColor> color = std::nullopt) {
  auto* l = new QLabel(text);
  l->setFont(theme::font(size, bold ? QFont::DemiBold : QFont::Normal));
  l->setWordWrap(true);
  if (color) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, *color);
    l->setPalette(pal);
  }
  return l;
}

QFrame* cardRule(const QColor& color) {
  auto* f = new QFrame;
  f->setFixedHeight(1);
  f->setStyleSheet(QStringLiteral("background:%1;").arg(color.name()));
  return f;
}

// A missing date gives an empty string. The moment is converted to the device's time zone and
// printed without the year, for example "05.03, 14:07".
QString cardLocalDate(const std::optional<DateTime>& dt) {
  if (!dt) return {};
  const QDateTime q = QDateTime::fromMSecsSinceEpoch(dt->millisecondsSinceEpoch()).toLocalTime();
  return QLocale(QStringLiteral("ru")).toString(q, QStringLiteral("dd.MM, HH:mm"));
}

}  // namespace

// The hook lives in a function-local static, so it is constructed on first use and can be filled
// during library loading whatever the order of static initialisers. It starts empty, which is why
// callers test it before the call. The three hooks below work the same way.
std::function<CheckCardActionsShown(CheckListItem&, bool)>& checkCardActionsShownHook() {
  static std::function<CheckCardActionsShown(CheckListItem&, bool)> hook;
  return hook;
}
std::function<QWidget*(CheckListItem&, const CheckCardActionsShown&)>& checkCardActionRowsHook() {
  static std::function<QWidget*(CheckListItem&, const CheckCardActionsShown&)> hook;
  return hook;
}
std::function<CheckCardHistoryShown(CheckListItem&)>& checkCardHistoryShownHook() {
  static std::function<CheckCardHistoryShown(CheckListItem&)> hook;
  return hook;
}
std::function<QWidget*(CheckListItem&, const CheckCardHistoryShown&)>& checkCardHistoryHook() {
  static std::function<QWidget*(CheckListItem&, const CheckCardHistoryShown&)> hook;
  return hook;
}

CheckListItem::CheckListItem(AppStateModel& model, std::shared_ptr<sales::Check> check, RebuildEvents* rebuildEvents,
                             QWidget* parent)
    : JournalCard(parent), _model(model), _check(std::move(check)), _rebuildEvents(rebuildEvents) {
  setObjectName(QStringLiteral("checkListItem"));
  // The card paints its own rounded background in paintEvent, so the style sheet background is
  // switched off.
  setAttribute(Qt::WA_StyledBackground, false);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // A card rebuilds only when what it shows changes. Folded: the payment wait (payments, checks, queue),
  // the print pulse and language (session), the total (catalog, references), the venue (references) and
  // the currency (sync).
  const NoticeAreas folded = area::checks | area::payments | area::queue | area::session | area::references |
                             area::sync | area::catalog;
  // The lambda rather than a stored value is handed over, so the snapshot can be taken afresh
  // after a notice from one of these areas.
  select<FoldedShown>(model, folded, [this] { return _foldedShown(); });
  // Open: also tenders, units, the issue, the actions and the history. The cloud's reachability changes
  // with no notice of its own, on whichever notice follows, so every notice is compared.
  state().keep(listen(model, [this] {
    // A folded card has no open snapshot to compare with; the folded watcher above covers it.
    if (!_isExpanded || !_builtOpen) return;
    // The comparison is with the snapshot the present widgets were built from, not with the one
    // from the previous notice, so the card is measured against what is on screen.
    if (_openShown() == *_builtOpen) return;
    markNeedsRebuild();
  }));
  // The pulse callback captures the card, so the timer is stopped when the card's state is
  // released.
  state().onRelease([this] { _pulse.stop(); });
  rebuild();
}

// Gathers the values a folded card depends on. A check without an organization leaves the venue
// unset, and the language is represented by the address of the localization object rather than by
// its strings.
CheckListItem::FoldedShown CheckListItem::_foldedShown() const {
  FoldedShown s;
  s.paymentPending = _model.isCheckPaymentPending(_check->checkTechnicalName);
  s.fiscalLoading = _model.fiscalLoadingForCheckTechnicalName() == _check->checkTechnicalName;
  s.total = getCheckTotalString();
  s.currency = currency();
  if (_check->organizationId) s.venue = _model.getOrganizationNameById(*_check->organizationId);
  s.dark = theme::isDarkMode();
  s.texts = &l10n::l10n(this);
  return s;
}

// Extends the folded snapshot with what only an open card shows. It runs on each model notice
// while the card is open as well as on each rebuild, so work added here is repeated often.
CheckListItem::OpenShown CheckListItem::_openShown() {
  OpenShown s;
  s.folded = _foldedShown();
  // The whole check goes in as JSON, so a change to any field that toJson() writes counts as a
  // difference without being listed here.
  s.form = _check->toJson();
  s.deviceMode = deviceMode();
  const auto& t = l10n::l10n(this);
  const auto methods = _model.getPaymentMethods();
  // One unit name and one tender text are pushed per group, in group order. buildDetails reads
  // both lists by the index of the group, so a group may not be skipped here.
  for (const auto& g : card::fiscalGroupsWithProducts(*_check)) {
    const auto unit = g->businessUnitId ? _model.getBusinessUnitById(*g->businessUnitId) : nullptr;
    s.unitNames.push_back(unit ? unit->name : QStringLiteral("—"));
    s.tenders.push_back(card::tenderText(t, *g, methods, s.folded.currency, [this](const QString& name) {
      return l10n::localizeDefaultName(this, name, u"paymentMethod");
    }));
  }
  // The issue is looked up only when there is a non-empty terminal token. It has to be known
  // before the actions hook runs, because that hook is told whether the check is under an issue.
  if (_model.getTerminalToken() && !_model.getTerminalToken()->isEmpty()) s.issue = _model.getCheckIssue(*_check);
  if (auto& hook = checkCardActionsShownHook()) s.actions = hook(*this, s.issue.has_value());
  if (auto& hook = checkCardHistoryShownHook()) s.history = hook(*this);
  return s;
}

CheckListItem::~CheckListItem() { dispose(); }

// The repository is created on first request, so cards that never need one do not pay for it. The
// card keeps ownership and callers get a reference.
checks::ChecksRepository& CheckListItem::checksRepository() {
  if (!_checksRepository) _checksRepository = std::make_unique<checks::ChecksRepository>();
  return *_checksRepository;
}

// Rebuilds without comparing the old and new check. The expanded state, the loaded history and the
// prepayment amount are carried over to the new check as they are.
void CheckListItem::setCheck(std::shared_ptr<sales::Check> check) {
  _check = std::move(check);
  rebuild();
}

// Resets the history data only; the widgets built from it stay until the caller runs rebuild(), as
// both callers here do.
void CheckListItem::clearHistory() {
  isHistoryLoading = false;
  historyEntries.clear();
  historyOperations.reset();
}

// Reacts only when the card is open and no answer is already scheduled, so repeated calls within
// one event loop turn drop the history and report back once.
void CheckListItem::setChecksReloaded(bool reloaded) {
  if (!reloaded || !_isExpanded || _reloadHandledScheduled) return;
  clearHistory();
  rebuild();
  _reloadHandledScheduled = true;
  // The callback waits for the next event loop turn, so it does not run inside the caller's own
  // update. The card is the timer's context object, so nothing fires once the card is destroyed.
  // The flag is cleared first so that the callback may start another round.
  QTimer::singleShot(0, this, [this] {
    _reloadHandledScheduled = false;
    if (onChecksReloadHandled) onChecksReloadHandled();
  });
}

void CheckListItem::toggle() {
  _isExpanded = !_isExpanded;
  // The amount is zeroed on opening and on folding, so a figure from an earlier opening is not
  // shown while the new one loads.
  availablePrepaymentCents = 0;
  if (!_isExpanded) clearHistory();
  rebuild();
  if (_isExpanded && _check->reservationId) {
    // The card is already rebuilt at this point and opens without waiting for the network. The
    // coroutine starts running at the call, and dropping the task object does not cancel it.
    auto loading = loadAvailablePrepayment();
    Q_UNUSED(loading);
  }
}

// Asks for the reservation and stores its available prepayment. The card may be destroyed or
// folded during the wait, so what the request needs is copied into locals first and the card is
// checked before it is touched again.
QCoro::Task<void> CheckListItem::loadAvailablePrepayment() {
  if (!_check->reservationId) co_return;
  QPointer<CheckListItem> self(this);
  const QString id = *_check->reservationId;
  const QString host = _model.getCloudApiUrl();
  std::shared_ptr<reservations::ReservationsRepository> repository = _model.getReservationsRepository();
  auto loading = repository->loadReservationById(host, id);
  const std::optional<reservations::ReservationAnswer> answer = co_await std::move(loading);
  // Closing comes before the check of the card, so the repository is also closed when the card has
  // gone in the meantime.
  repository->close();
  // The pointer has to be tested first, because _isExpanded is itself read from the card.
  if (!self || !_isExpanded) co_return;
  // No answer, no reservation and no amount all count as 0. Since toggle() has just set 0, such a
  // result usually ends at the next line without a rebuild.
  const qint64 cents = answer && answer->reservation ? answer->reservation->availablePrepaymentCents().value_or(0) : 0;
  if (cents == availablePrepaymentCents) co_return;
  availablePrepaymentCents = cents;
  rebuild();
}

QString CheckListItem::getCheckTotalString() const {
  double total = 0;
  // The pricing engine is asked only when the check carries no paid total; otherwise the formatter
  // receives the check together with 0.
  if (!_check->checkPaidTotal) total = _model.checkEditingPricingEngine().getCheckTotal(_check);
  return card::checkTotalString(*_check, total);
}

QString CheckListItem::deviceMode() const { return windowDeviceMode(*this); }

QString CheckListItem::currency() const { return accountCurrencySymbol(_model); }

void CheckListItem::_syncFiscalLoadingAnimation() {
  const bool loading = _model.fiscalLoadingForCheckTechnicalName() == _check->checkTechnicalName;
  if (loading) {
    // rebuild() may call this in the middle of a pulse. Leaving a running timer alone keeps the
    // start time, so the fade does not jump back to full opacity.
    if (_pulse.isActive()) return;
    _pulseStartMs = appClock().monotonicMs();
    _pulse.startPeriodic(16, [this] {
      // Forth and back between 0.1 and 1, 400 ms each way.
      const qint64 t = (appClock().monotonicMs() - _pulseStartMs) % (2 * kCardPulseMs);
      // The phase climbs from 0 to 1 and falls back. At t = 100 it is 0.25 and the opacity 0.775;
      // at 400 it is 1 and the opacity 0.1; at 600 it is 0.5 and the opacity 0.55.
      const double phase = t < kCardPulseMs ? double(t) / kCardPulseMs : double(2 * kCardPulseMs - t) / kCardPulseMs;
      _dotOpacity = 1.0 - (1.0 - kCardPulseLow) * phase;
      for (QWidget* d : _dots) d->update();
    });
  } else {
    _pulse.stop();
    _dotOpacity = 1;
  }
}

// Replaces the whole body rather than patching it. The steps are ordered: detach the old body,
// clear the pointers into it, take the snapshot, build, and report the height last, when the new
// layout is in place.
void CheckListItem::rebuild() {
  _isDarkMode = theme::isDarkMode();
  _syncFiscalLoadingAnimation();
  if (_body) {
    // A tap on the header rebuilds the card from inside the header's own event: the old
    // body goes after that event.
    _body->hide();
    layout()->removeWidget(_body);
    _body->setParent(nullptr);
    _body->deleteLater();
  }
  // These pointers all lead into the old body. Left in place, the pulse would repaint deleted dots
  // and eventFilter would compare against widgets that are gone.
  _dots.clear();
  _header = nullptr;
  _pending = nullptr;
  _guestLine = nullptr;
  _body = new QWidget(this);
  _body->setObjectName(QStringLiteral("checkCardBody"));
  layout()->addWidget(_body);
  auto* column = new QVBoxLayout(_body);
  column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
  column->setSpacing(6);
  if (_isExpanded) {
    // Taken once and passed on to buildDetails, so the later comparison uses the very values the
    // widgets show.
    _builtOpen = _openShown();
  } else {
    _builtOpen.reset();
  }
  // A pending payment takes the place of both header and details. With no header there is nothing
  // to tap, so the card keeps its folded or open state until the payment is over.
  if (_model.isCheckPaymentPending(_check->checkTechnicalName)) {
    _pending = new bank::PendingCheckPayment;
    column->addWidget(_pending);
  } else {
    buildHeader(column);
    if (_isExpanded) buildDetails(column, *_builtOpen);
  }
  _body->show();
  update();
  if (onHeightChanged) onHeightChanged();
}

void CheckListItem::buildHeader(QVBoxLayout* into) {
  const auto& t = l10n::l10n(this);
  const sales::Check& c = *_check;
  const bool phone = deviceMode() == u"phonePortrait";
  const int textSize = phone ? 12 : 14;
  const card::HeaderState st = card::headerState(c);
  const QColor color = cardStateColor(st, _isDarkMode);

  _header = new QWidget;
  _header->setObjectName(QStringLiteral("checkCardHeader"));
  // Labels inside the header leave mouse events unhandled, so Qt passes them up to the header and
  // a tap anywhere on it reaches eventFilter.
  _header->installEventFilter(this);
  auto* headerColumn = new QVBoxLayout(_header);
  headerColumn->setContentsMargins(0, 0, 0, 0);
  headerColumn->setSpacing(4);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addWidget(new CardStateIcon(st, color));
  auto* amountColumn = new QVBoxLayout;
  amountColumn->setSpacing(0);
  auto* amount = new QLabel(getCheckTotalString() + u' ' + currency());
  amount->setObjectName(QStringLiteral("checkCardAmount"));
  amount->setFont(theme::font(phone ? 17 : 19, QFont::Bold));
  amount->setTextFormat(Qt::PlainText);
  amountColumn->addWidget(amount);
  auto* label = cardLabel(cardStateLabel(t, st), textSize, false, color);
  label->setObjectName(QStringLiteral("checkCardState"));
  amountColumn->addWidget(label);
  row->addLayout(amountColumn);
  std::vector<bool> greens;
  for (const auto& g : card::fiscalGroupsWithProducts(c)) greens.push_back(card::fiscalDotGreen(*g));
  // The dots are registered in _dots here, which lets the pulse reach them; a check without groups
  // that have products gets no dot strip at all.
  if (!greens.empty()) row->addWidget(new CardFiscalDots(greens, this, _dots), 0, Qt::AlignVCenter);
  if (c.correctionCheck.value_or(false)) {
    auto* badge = cardLabel(t.correctionBadge(), textSize, true, theme::orange);  // "К"
    badge->setObjectName(QStringLiteral("correctionBadge"));
    row->addWidget(badge, 0, Qt::AlignVCenter);
  }
  row->addStretch(1);
  const auto number = card::headerNumber(c);
  const auto table = card::headerTableName(c);
  if (number || table) {
    // Number 12 and table A3 give "12 · ▦ A3"; with only one of them the separator is left out.
    QString chipText = number.value_or(QString());
    if (number && table) chipText += QStringLiteral(" · ");
    if (table) chipText += QStringLiteral("▦ ") + *table;
    auto* chip = cardLabel(chipText, card::chipTextSize(number, table), true);
    chip->setObjectName(QStringLiteral("checkCardChip"));
    chip->setWordWrap(false);
    chip->setMaximumWidth(phone ? 140 : 240);
    chip->setAccessibleName(table ? t.terminal2fb4465c33() : QString());  // "Стол"
    chip->setStyleSheet(QStringLiteral("QLabel{border:1px solid %1;border-radius:8px;padding:2px 8px;}")
                            .arg(kCardBorderGrey.name()));
    row->addWidget(chip, 0, Qt::AlignVCenter);
  }
  headerColumn->addLayout(row);
  // The parts are trimmed and blank ones skipped, so the line has no stray separators and is not
  // created when nothing is left.
  QStringList meta;
  if (c.organizationId) {
    const QString venue = _model.getOrganizationNameById(*c.organizationId).trimmed();
    if (!venue.isEmpty()) meta << venue;
  }
  if (const QString by = c.openedBy.value_or(QString()).trimmed(); !by.isEmpty()) meta << by;
  if (c.closedDateTime) meta << cardLocalDate(c.closedDateTime);
  if (!meta.isEmpty()) {
    auto* line = cardLabel(meta.join(QStringLiteral("  •  ")), textSize - 2, false, theme::grey);
    line->setObjectName(QStringLiteral("checkCardMeta"));
    line->setWordWrap(false);
    line->setAlignment(Qt::AlignRight);
    headerColumn->addWidget(line);
  }
  into->addWidget(_header);

  const QString comments = c.comments.value_or(QString());
  const QString badge = c.badgeString.value_or(QString());
  if (!comments.isEmpty() || !badge.isEmpty()) {
    QString text = comments.isEmpty() ? QString() : comments + QStringLiteral(". ");
    if (!badge.isEmpty()) text += t.terminal2f195f81b0(badge);  // " Доп. инфо: " and the badge
    auto* l = cardLabel(text, textSize, true);
    l->setObjectName(QStringLiteral("checkCardComments"));
    into->addWidget(l);
  }
}

// Takes names, tenders, currency, issue, actions and history from the snapshot rather than asking
// the model again; the plain fields come from the check itself.
void CheckListItem::buildDetails(QVBoxLayout* into, const OpenShown& shown) {
  const auto& t = l10n::l10n(this);
  const sales::Check& c = *_check;
  const QString mode = shown.deviceMode;
  // Two different tests: any phone mode splits the fiscal data over two lines further down, while
  // the smaller text and the narrower name column apply to portrait only.
  const bool phone = mode.startsWith(u"phone");
  const int textSize = mode == u"phonePortrait" ? 12 : 14;
  const int nameWidth = mode == u"phonePortrait" ? 100 : 150;
  const QString& cur = shown.folded.currency;
  const bool closed = c.closedDateTime.has_value();
  const bool deleted = c.deleted.value_or(false);
  // The later assignment wins: returned overrides deleted, and a check that is neither closed nor
  // deleted ends up purple in any case.
  QColor border = kCardBorderGrey;
  if (deleted) border = theme::red;
  if (card::isCheckReturned(c)) border = theme::orange;
  if (!closed && !deleted) border = kCardPurple;

  auto addRow = [&](const QStringList& cells, bool bold, std::optional<QColor> color, int indent = 0) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(indent, 0, 0, 0);
    for (int i = 0; i < cells.size(); ++i) {
      auto* l = cardLabel(cells[i], textSize, bold, color);
      if (i == 0) {
        // The indent is taken off the minimum width so that indented rows start their number
        // columns at the same place: 16 + 84 equals the 100 of a plain row on a portrait phone. A
        // row with a single cell gets the full width.
        l->setMinimumWidth(nameWidth - indent);
        row->addWidget(l, 3);
      } else {
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(l, 1);
      }
    }
    into->addLayout(row);
  };

  if (card::shouldPrintTableHeader(c)) {
    into->addWidget(cardRule(border));
    addRow({t.terminal638867d510(), t.terminal5ae5e234e7(), t.terminal367e2792c1(), t.terminald27a4757ff()}, true,  // "Товар" / "Кол-во" / "Цена" / "Итого"
           std::nullopt);  // "Товар", "Кол-во", "Цена", "Итого"
  }
  auto addLine = [&](const sales::Product& line, std::optional<double> guest) {
    // The discounted price is preferred, then the list price, then 0 when the line has neither.
    const double price = line.priceWithDiscounts ? line.priceWithDiscounts->toDouble()
                         : line.price           ? line.price->toDouble()
                                                : 0.0;
    const double qty = line.quantityValue();
    QString name = line.name;
    if (guest) name = t.terminal22f48f7620(card::plainNumber(*guest)) + name;  // "Гость N: "
    addRow({name, card::plainNumber(qty), card::twoDecimals(price), card::twoDecimals(price * qty)}, false,
           std::nullopt);
    for (const auto& group : line.modifiers) {
      if (!group) continue;
      for (const auto& o : group->options) {
        if (!o || !o->isChosen()) continue;
        const double applied = o->appliedQuantity->toDouble();
        const double add = o->addPriceWithDiscounts ? o->addPriceWithDiscounts->toDouble()
                           : o->addPrice           ? o->addPrice->toDouble()
                                                   : 0.0;
        // The quantity cell shows the amount per dish, while the total also multiplies by the
        // number of dishes: an extra of 10.00 taken 3 times on 2 dishes reads 3, 10.00 and 60.00.
        addRow({o->name.toUpper(), card::plainNumber(applied), card::twoDecimals(add),
                card::twoDecimals(add * applied * qty)},
               false, theme::grey, 16);
      }
    }
    // The list and the single discount are separate fields on the line, so both are merged into a
    // local copy and the line itself stays unchanged. Discounts with an applied quantity of 0 are
    // not printed.
    std::vector<std::shared_ptr<sales::Discount>> discounts;
    if (line.appliedDiscounts) discounts = *line.appliedDiscounts;
    if (line.appliedDiscount) discounts.push_back(line.appliedDiscount);
    for (const auto& d : discounts) {
      if (d && d->appliedQuantity.toDouble() > 0) addRow({card::lineDiscountText(t, *d, cur)}, false, theme::grey, 16);
    }
    const QString comment = line.productComments.value_or(QString());
    if (!comment.isEmpty()) {
      auto* l = cardLabel(QStringLiteral("💬 ") + comment.toUpper().remove(QRegularExpression(QStringLiteral("^\\s+"))),
                          textSize, false, theme::grey);
      l->setContentsMargins(16, 0, 0, 0);
      into->addWidget(l);
    }
  };
  // With servings, the servings set the order and each heads the lines that carry its number; one
  // without lines gets no heading. The raw pointers are borrowed from the check and live only for
  // one pass of the loop.
  if (!c.servings.empty()) {
    for (const auto& serving : c.servings) {
      if (!serving) continue;
      std::vector<const sales::Product*> lines;
      for (const auto& line : c.productsOrdered) {
        if (line && line->servingNumber && line->servingNumber->toDouble() == serving->servingNumber.toDouble()) {
          lines.push_back(line.get());
        }
      }
      if (lines.empty()) continue;
      into->addWidget(cardRule(kCardBorderGrey));
      auto* sep = cardLabel(t.terminal07a82e80d5(card::plainNumber(serving->servingNumber.toDouble())), textSize,  // "Подача №{0}"
                            true);  // "Подача №N"
      sep->setAlignment(Qt::AlignCenter);
      into->addWidget(sep);
      into->addWidget(cardRule(kCardBorderGrey));
      for (const sales::Product* line : lines) {
        addLine(*line, line->tablePersonNumber ? std::optional<double>(line->tablePersonNumber->toDouble())
                                               : std::nullopt);
      }
    }
  } else {
    for (const auto& line : c.productsOrdered) {
      if (line) addLine(*line, std::nullopt);
    }
  }

  if (auto& hook = checkCardHistoryHook()) {
    // The hook may return null, in which case nothing is inserted between the products and the
    // fiscal groups.
    if (QWidget* history = hook(*this, shown.history)) into->addWidget(history);
  }

  const auto groups = card::fiscalGroupsWithProducts(c);
  // The groups are computed again from the same check, so index i matches the snapshot's lists;
  // the second bound keeps the index inside them should the counts differ.
  for (size_t i = 0; i < groups.size() && i < shown.unitNames.size(); ++i) {
    const auto& g = groups[i];
    // A group gets a box once it has payment methods, a printed mark, a fiscal number or a fiscal
    // sign; until then it is represented by its dot in the header alone.
    const bool hasData = g->paymentMethods || g->fiscalPrinted.value_or(false) ||
                         !g->fiscalNumber.value_or(QString()).isEmpty() || !g->fiscalSign.value_or(QString()).isEmpty();
    if (!hasData) continue;
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("fiscalGroupBox"));
    box->setStyleSheet(QStringLiteral("QFrame#fiscalGroupBox{border:1px solid %1;border-radius:8px;}").arg(border.name()));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(10, 8, 10, 8);
    col->setSpacing(3);
    auto* title = new QHBoxLayout;
    title->addWidget(new CardFiscalDot(card::fiscalDotGreen(*g), this));
    // The item at index 0 is the dot added just above; registering it makes it pulse together with
    // the header's dots.
    _dots.push_back(title->itemAt(0)->widget());
    title->addWidget(cardLabel(t.terminal3778d84943(g->businessUnitInn.value_or(QStringLiteral("—")),  // "ИНН {0} - {1}"
                                                    shown.unitNames[i]),
                               textSize, true),
                     1);  // "ИНН X - name"
    col->addLayout(title);
    QStringList unitParts;
    QString shift;
    if (g->shiftNumber) shift = t.terminal3420a5d3e6(card::plainNumber(g->shiftNumber->toDouble()));  // "Смена №N"
    if (g->businessUnitTaxationType) {
      unitParts << t.terminalef485c17f3(AppStateModel::getTaxationType(int(g->businessUnitTaxationType->toInt())));  // "СНО: {0}"
    }
    if (g->businessUnitNds) unitParts << t.terminal8702189960(AppStateModel::getNds(int(g->businessUnitNds->toInt())));  // "НДС: {0}"
    if (!phone) {
      QStringList all;
      if (!shift.isEmpty()) all << shift;
      all << unitParts;
      if (!all.isEmpty()) col->addWidget(cardLabel(all.join(QStringLiteral("   ")), textSize));
    } else {
      if (!shift.isEmpty()) col->addWidget(cardLabel(shift, textSize));
      if (!unitParts.isEmpty()) col->addWidget(cardLabel(unitParts.join(QStringLiteral("   ")), textSize));
    }
    const QString& tenders = shown.tenders[i];
    if (!tenders.isEmpty()) {
      // The line is shown as rich text for the sake of the red refund part, so the tender and
      // refund texts are escaped before being joined with the markup. Otherwise a "<" in a payment
      // method's name would be read as a tag.
      QString html = tenders.toHtmlEscaped();
      if (g->fiscalReturnAmount && g->fiscalReturnAmount->toDouble() > 0) {
        html = QStringLiteral("<span style='color:%1'>%2</span> ")
                   .arg(theme::red.name(),
                        t.terminal8987659a95(card::twoDecimals(g->fiscalReturnAmount->toDouble()), cur).toHtmlEscaped()) +  // "Возврат {0} {1}"
               html;  // "Возврат A ₽"
      }
      auto* l = cardLabel(html, textSize);
      l->setObjectName(QStringLiteral("tenderLine"));
      l->setTextFormat(Qt::RichText);
      col->addWidget(l);
    }
    QStringList bank;
    if (const QString rrn = g->bankPaymentRRN.value_or(QString()); !rrn.isEmpty()) bank << QStringLiteral("RRN: ") + rrn;
    if (const QString code = g->bankPaymentAuthCode.value_or(QString()); !code.isEmpty()) {
      bank << t.terminal3dbbb2fdd0(code);  // "Код авторизации: "
    }
    if (!bank.isEmpty()) col->addWidget(cardLabel(bank.join(QStringLiteral("   ")), textSize));
    QStringList kkt;
    if (const QString s = g->kktSerialNumber.value_or(QString()); !s.isEmpty()) kkt << t.terminal3f31a94336(s);  // "ККТ: "
    if (const QString s = g->fnSerialNumber.value_or(QString()); !s.isEmpty()) kkt << t.terminal4701a3a592(s);  // "ФН: "
    if (!kkt.isEmpty()) col->addWidget(cardLabel(kkt.join(QStringLiteral("   ")), textSize));
    auto* fiscalRow = new QHBoxLayout;
    if (const QString s = g->fiscalSign.value_or(QString()); !s.isEmpty()) {
      auto* l = cardLabel(t.terminal1f445051e5(s), textSize, true);  // "ФП: "
      l->setTextInteractionFlags(Qt::TextSelectableByMouse);
      fiscalRow->addWidget(l);
    }
    if (const QString s = g->fiscalNumber.value_or(QString()); !s.isEmpty()) {
      fiscalRow->addWidget(cardLabel(t.terminal8430d7026c(s), textSize));  // "ФД: "
    }
    if (fiscalRow->count() > 0) {
      fiscalRow->addStretch(1);
      col->addLayout(fiscalRow);
    } else {
      // An empty row was never added to a layout and so has no owner; it has to be deleted by
      // hand.
      delete fiscalRow;
    }
    if (const QString s = g->ofd.value_or(QString()); !s.isEmpty()) col->addWidget(cardLabel(t.terminalc02fe51ff2(s), textSize));  // "ИНН ОФД: {0}"
    into->addWidget(box);
  }

  if (c.selectedPromocodeName) {
    into->addWidget(cardLabel(t.terminalbb4c3ecb26(*c.selectedPromocodeName), textSize, true));  // "Применен купон: "
  }
  QStringList bonus;
  if (c.appliedBonus && c.appliedBonus->toDouble() > 0) {
    bonus << t.terminalc258fb04af(card::plainNumber(c.appliedBonus->toDouble()), cur);  // "Бонусами: "
  }
  if (const double cert = c.certificatePaymentTotal(); cert > 0) {
    bonus << t.terminald61bd123fd(card::moneyWithoutZeroCents(cert), cur);  // "Сертификатом: "
  }
  if (!bonus.isEmpty()) into->addWidget(cardLabel(bonus.join(QStringLiteral("   ")), textSize, true));
  // The client id decides whether the line appears; a missing phone or name is replaced by a dash.
  // The label is kept in _guestLine so that eventFilter can recognise a tap on it.
  if (c.clientId) {
    auto* guest = cardLabel(t.terminalca0bcfc6af(c.clientPhone.value_or(QStringLiteral("—")),  // "Гость: +{0}, {1}"
                                                 c.clientName.value_or(QStringLiteral("-"))),
                            textSize, true);  // "Гость: +phone, name"
    guest->setObjectName(QStringLiteral("checkCardGuest"));
    guest->setCursor(Qt::PointingHandCursor);
    guest->installEventFilter(this);
    _guestLine = guest;
    into->addWidget(guest);
  }
  QString number = t.terminala4d75d7d1c(c.checkHumanName);  // "№ чека: "
  if (c.reservationId) {
    number += t.terminal2a78a075cc();  // " · Из бронирования"
    if (c.reservationNumber) number += u' ' + *c.reservationNumber;
  }
  auto* numberLabel = cardLabel(number, textSize);
  numberLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  into->addWidget(numberLabel);
  QStringList dates;
  if (c.createdDateTime) dates << t.terminala13bb5aaf0(cardLocalDate(c.createdDateTime));  // "Открыт: "
  if (c.closedDateTime) dates << t.terminaldda8d9f145(cardLocalDate(c.closedDateTime));   // "Закрыт: "
  if (!dates.isEmpty()) into->addWidget(cardLabel(dates.join(QStringLiteral("   ")), textSize));
  QStringList place;
  if (const QString hall = c.hallName.value_or(QString()); !hall.isEmpty()) place << t.terminal8e3fcfc921(hall);  // "Зал: "
  if (const QString table = c.tableName.value_or(QString()); !table.isEmpty()) {
    // The guest count is tied to the table and is left out when the check has no table name.
    place << t.terminal0491609d37(table) << t.terminal295ea99d75(getGuestsNumberForTable(c));  // "Стол: ", "Гостей: "
  }
  if (!place.isEmpty()) into->addWidget(cardLabel(place.join(QStringLiteral("   ")), textSize));
  if (c.openedBy) into->addWidget(cardLabel(t.terminal83dd2fd726(*c.openedBy), textSize));  // "Кассир: "
  std::vector<std::shared_ptr<sales::Discount>> discounts;
  if (c.appliedDiscounts) discounts = *c.appliedDiscounts;
  if (c.appliedDiscount) discounts.push_back(c.appliedDiscount);
  // Discounts on the whole check are listed without the quantity test that the product lines
  // apply.
  for (const auto& d : discounts) {
    if (d) into->addWidget(cardLabel(card::checkDiscountText(t, *d, cur), textSize - 2, false, theme::grey));
  }
  if (shown.issue) {
    auto* l = cardLabel(checks::checkIssueReasonMessage(*shown.issue), textSize, false, theme::red);
    l->setObjectName(QStringLiteral("checkCardIssue"));
    into->addWidget(l);
  }
  if (auto& hook = checkCardActionRowsHook()) {
    // The rows are built from the same actions value that the snapshot comparison uses, so a
    // button whose rule changes leads to a rebuild on the next notice.
    if (QWidget* rows = hook(*this, shown.actions)) into->addWidget(rows);
  }
}

// Visibility is judged relative to the card, so the texts are also found while the card itself is
// not on screen. A replaced body is no longer a child and does not contribute.
QStringList CheckListItem::texts() const {
  QStringList out;
  for (const QLabel* l : findChildren<QLabel*>()) {
    if (l->isVisibleTo(this) && !l->text().isEmpty()) out << l->text();
  }
  return out;
}

void CheckListItem::_onGuestLineTapped() {
  // The plus is added here, as in the guest line's text, so the stored phone is expected without
  // one.
  const QUrl url(QStringLiteral("tel:+") + _check->clientPhone.value_or(QString()));
  if (!openExternalUrl(url)) {
    DialogManager::showErrorDialog(QStringLiteral("На данном устройстве не поддерживаются звонки."));
  }
}

// Acts on the release of the left button and consumes it. toggle() replaces the header while its
// own event is still being handled, so the method returns at once and does not touch the old
// widget again.
bool CheckListItem::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == _header && _header) {
      toggle();
      return true;
    }
    if (watched == _guestLine && _guestLine) {
      _onGuestLineTapped();
      return true;
    }
  }
  return JournalCard::eventFilter(watched, event);
}

// Labels wrap, so the height has to be worked out by the layout for the given width.
int CheckListItem::heightForWidth(int width) const {
  return layout() ? layout()->heightForWidth(width) : QWidget::heightForWidth(width);
}

QSize CheckListItem::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(300, 80); }

void CheckListItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const sales::Check& c = *_check;
  QColor back = _isDarkMode ? kCardDark : theme::white;
  // Returned is tested before deleted and open, so its tint wins. The three tints are the same
  // light colours in both themes; the dark background is used only when none of them applies.
  if (card::isCheckReturned(c)) {
    back = kTintReturned;
  } else if (c.deleted.value_or(false)) {
    back = kTintDeleted;
  } else if (card::isOpenCheck(c)) {
    back = kTintOpen;
  }
  QPainterPath path;
  // Moving the edge in by half a pixel centres the 1 px border on whole pixels, which keeps it
  // sharp and inside the widget.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  p.fillPath(path, back);
  p.setPen(QPen(card::isOpenCheck(c) ? kCardPurple : kCardBorderGrey, 1));
  p.drawPath(path);
}

}  // namespace zelmora::ui
