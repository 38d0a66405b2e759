/*
 * Draws the button that seats a reservation and runs the whole seating when it is tapped. A tap
 * starts the seatReservation coroutine, which may ask for a place and then for a table or check
 * through selectItem, hands the choice to the model, and ends with onDone or an error dialog. The
 * static entry builders supply the id and name pairs for those sheets, and the ids are what the
 * coroutine branches on. The busy flag is set before the first wait, and updateLook derives the
 * visible state from it. The button can be destroyed during a wait, so the coroutine works on
 * copies and a guarded pointer.
 */
#include "components/reservations/reservation_seat_button.h"

#include "components/account_currency.h"
#include "components/bottom_sheet.h"
#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/loading_widget.h"
#include "components/reservations/reservation_glyphs.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/check.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/reservation.h"
#include "services/pricing/pricing_engine.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/number_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace s = zelmora::sales;

namespace {

// Shown when the model's seating throws; the exception's own text goes only to the debug log.
QString seatingFailedText() { return QStringLiteral("Не удалось открыть чек. Проверьте связь и повторите попытку."); }

}  // namespace

ReservationSeatButton::ReservationSeatButton(AppStateModel& model, Options options, QWidget* parent)
    : QWidget(parent), _model(model), _options(std::move(options)) {
  setObjectName(QStringLiteral("reservationSeatButton"));
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 0, 14, 0);
  row->setSpacing(6);
  _icon = new ReservationGlyphView(_options.reservation && _options.reservation->isOrder() ? ReservationGlyph::pointOfSale
                                                                                           : ReservationGlyph::table,
                                   18, theme::white, this);
  _label = new QLabel(this);
  _label->setObjectName(QStringLiteral("reservationSeatLabel"));
  QPalette pal = _label->palette();
  pal.setColor(QPalette::WindowText, theme::white);
  _label->setPalette(pal);
  _spinner = new LoadingWidget(22, std::nullopt, theme::white, this);
  _spinner->hide();
  // Equal stretches on both sides keep the icon and label, or the spinner alone, centred.
  row->addStretch(1);
  row->addWidget(_icon);
  row->addWidget(_label);
  row->addWidget(_spinner);
  row->addStretch(1);
  setFixedHeight(44);
  // Has to come last: it uses the icon, label and spinner created above.
  updateLook();
}

bool ReservationSeatButton::shownFor(const AppStateModel& model, const s::Reservation& reservation) {
  return model.canSeatReservation(reservation);
}

// The seated status is tested first, so an order that is already seated offers to open its check
// and not to ring up a new one.
QString ReservationSeatButton::label(const l10n::AppLocalizations& t, const s::Reservation& reservation) {
  if (reservation.status == QLatin1String("seated")) return t.terminal9cb83db24f();  // "ОТКРЫТЬ ЧЕК"
  if (reservation.isOrder()) return t.terminal76825723ba();                          // "ВЫБИТЬ ЧЕК"
  return t.terminalb89c1df479();                                                     // "ПОСАДИТЬ"
}

// The ids "assigned", "table" and "check" are matched in seatReservation, where anything but the
// first two is handled as "check", so a new entry needs its own branch there. A reservation whose
// table is taken gets two entries: choose another table, or link to an open check.
std::vector<SeatEntry> ReservationSeatButton::placeEntries(const l10n::AppLocalizations& t, const s::Reservation& reservation,
                                                           const std::optional<QString>& reservedTableName,
                                                           bool reservedTableFree) {
  std::vector<SeatEntry> out;
  if (reservedTableFree && reservedTableName)
    out.push_back({QStringLiteral("assigned"), t.terminalfa6be0d904(*reservedTableName)});  // "На стол {0}"
  const bool noTable = !reservation.tableId || reservation.tableId->isEmpty();
  out.push_back({QStringLiteral("table"), noTable ? t.terminale889428dc1()      // "Выбрать стол"
                                                  : t.terminalfdbfc63828()});   // "Выбрать другой стол"
  out.push_back({QStringLiteral("check"), t.terminal89e7190b8a()});             // "Привязать к открытому чеку"
  return out;
}

// The hall is added only when the model finds it; otherwise the entry is the table name alone.
std::vector<SeatEntry> ReservationSeatButton::freeTableEntries(const AppStateModel& model,
                                                               const std::vector<std::shared_ptr<s::GuestTable>>& tables) {
  std::vector<SeatEntry> out;
  for (const auto& table : tables) {
    if (!table) continue;
    QString name = table->name;
    if (table->hallId)
      if (auto hall = model.getHallById(*table->hallId)) name += u" · " + hall->name;
    out.push_back({table->id, name});
  }
  return out;
}

// The id of an entry is the check's technical name, which seatReservation uses to find the check
// again. The check's own table name is preferred, and the table is looked up by id only when that
// name is missing or empty. Pricing is left to the `total` callback.
std::vector<SeatEntry> ReservationSeatButton::openCheckEntries(
    const l10n::AppLocalizations& t, const AppStateModel& model, const std::vector<std::shared_ptr<s::Check>>& checks,
    const std::function<double(const std::shared_ptr<s::Check>&)>& total, const QString& currencySign) {
  std::vector<SeatEntry> out;
  for (const auto& check : checks) {
    if (!check) continue;
    QString tableName = check->tableName.value_or(QString());
    if (tableName.isEmpty() && check->tableId)
      if (auto table = model.getTableById(*check->tableId)) tableName = table->name;
    QString name = t.terminal77ed661fc3(check->checkHumanName) + u" · " + tableName;  // "Чек № {0}"
    if (check->hallName && !check->hallName->isEmpty()) name += u" · " + *check->hallName;
    if (check->openedBy && !check->openedBy->isEmpty()) name += u" · " + *check->openedBy;
    name += u" · " + numberText(total(check)) + u' ' + currencySign;
    out.push_back({check->checkTechnicalName, name});
  }
  return out;
}

void ReservationSeatButton::setDisabledByOwner(bool disabled) {
  if (_options.disabled == disabled) return;
  _options.disabled = disabled;
  updateLook();
}

void ReservationSeatButton::setReservation(ReservationPtr reservation) {
  _options.reservation = std::move(reservation);
  updateLook();
}

void ReservationSeatButton::updateLook() {
  const auto& t = l10n::l10n(this);
  const QWidget* host = window();
  // A button without a parent is its own window, and its size would say nothing about the device,
  // so the larger font is used then.
  const bool phonePortrait = host && host != this && windowDeviceMode(*host) == QLatin1String("phonePortrait");
  _label->setFont(theme::font(phonePortrait ? 12 : 14, QFont::Bold));
  if (_options.reservation) _label->setText(label(t, *_options.reservation));
  // The spinner takes the label's place, not its width.
  if (!_busy) setMinimumWidth(layout()->sizeHint().width());
  _icon->setVisible(!_busy);
  _label->setVisible(!_busy);
  _spinner->setVisible(_busy);
  // Qt sends no mouse events to a disabled widget, so this also stops taps while the button is
  // inactive.
  setEnabled(isActive());
  update();
}

void ReservationSeatButton::setBusy(bool busy) {
  _busy = busy;
  updateLook();
  // The owner's callback runs synchronously, after the look has been brought up to date.
  if (_options.onBusy) _options.onBusy(busy);
}

void ReservationSeatButton::mousePressEvent(QMouseEvent* e) {
  _pressed = e->button() == Qt::LeftButton;
  // Accepting the event keeps the press from reaching the parent widget.
  e->accept();
}

void ReservationSeatButton::mouseReleaseEvent(QMouseEvent* e) {
  // A tap needs the left button both pressed and released inside the button; sliding off before
  // release cancels it.
  const bool tap = _pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
  _pressed = false;
  e->accept();
  if (tap && isActive()) {
    seatReservation();  // runs on; it checks that the button is still there after each wait
  }
}

void ReservationSeatButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QColor fill = theme::green;
  // Faded only when inactive for a reason other than being busy, so the spinner stands on the full
  // green.
  if (!isActive() && !_busy) fill.setAlphaF(0.45f);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()), 12, 12);
}

// Title and entries are taken by value because the coroutine outlives the call. After the wait it
// reads only those copies and no member, so it can finish even if the button has been destroyed;
// the caller checks for that.
QCoro::Task<std::optional<QString>> ReservationSeatButton::selectItem(QString title, std::vector<SeatEntry> entries) {
  QStringList names;
  for (const SeatEntry& e : entries) names << e.name;
  const auto& t = l10n::l10n(this);
  auto sheet = showActionSheet(this, l10n::localizeTerminalMessage(this, title), names, t.terminal0ec753be8d());  // "Отмена"
  const int chosen = co_await std::move(sheet);
  // An index outside the entries means that nothing was chosen.
  if (chosen < 0 || chosen >= int(entries.size())) co_return std::nullopt;
  co_return entries[std::size_t(chosen)].id;
}

QCoro::Task<void> ReservationSeatButton::seatReservation() {
  if (!isActive() || !_options.reservation) co_return;
  // Runs before the busy state is set, so a refusal leaves the button as it was.
  if (_options.preCheck && !_options.preCheck()) co_return;
  QPointer<ReservationSeatButton> self(this);
  // Taken out of the button before the first wait: its members cannot be read once it is gone, and
  // setReservation may swap the reservation while a sheet is open. The model itself must outlive
  // the coroutine.
  AppStateModel& model = _model;
  const ReservationPtr reservation = _options.reservation;
  const RepositoryPtr repository = _options.repository;
  // A light haptic tap belongs here; the terminals have no vibration motor.
  setBusy(true);
  // Does nothing when the button no longer exists, so the exits below can call it without testing
  // first.
  auto endEarly = [self] {
    if (self) self->setBusy(false);
  };

  std::shared_ptr<s::Check> chosenCheck;
  std::optional<QString> chosenTable;
  // Orders, seated reservations and those with a linked check skip the sheets and reach the model
  // with no check and no table.
  const bool noChoice = reservation->isOrder() || reservation->status == QLatin1String("seated") ||
                        reservation->hasLinkedCheck();
  if (!noChoice) {
    const auto& t = l10n::l10n(this);
    const auto free = model.getFreeTablesForReservation(*reservation);
    // Stays null unless the booked table is among the free ones. The "assigned" entry is offered
    // only when it is set, so reading its id below is valid.
    std::shared_ptr<s::GuestTable> reserved;
    if (reservation->tableId)
      for (const auto& table : free)
        if (table && table->id == *reservation->tableId) reserved = table;
    auto place = selectItem(QStringLiteral("Посадка гостей"),
                            placeEntries(t, *reservation, reserved ? std::optional<QString>(reserved->name) : std::nullopt,
                                         reserved != nullptr));
    const std::optional<QString> where = co_await std::move(place);
    if (!self || !where) co_return endEarly();
    if (*where == QLatin1String("assigned")) {
      chosenTable = reserved->id;
    } else if (*where == QLatin1String("table")) {
      if (free.empty()) {
        // The busy state ends before the dialog opens, so the button does not spin behind it.
        // onDone is not called on this path.
        endEarly();
        auto shown = DialogManager::showErrorDialog(QStringLiteral("Нет свободных столов."));
        co_await std::move(shown);
        co_return;
      }
      auto picking = selectItem(QStringLiteral("Свободный стол"), freeTableEntries(model, free));
      const std::optional<QString> table = co_await std::move(picking);
      if (!self || !table) co_return endEarly();
      chosenTable = *table;
    } else {
      const auto checks = model.getChecksForReservation(*reservation);
      if (checks.empty()) {
        endEarly();
        auto shown = DialogManager::showErrorDialog(QStringLiteral("Нет доступных открытых чеков за столами."));
        co_await std::move(shown);
        co_return;
      }
      const auto engine = model.checkEditingPricingEngine();
      // Called only while openCheckEntries builds the names, before the sheet is shown.
      auto total = [&engine](const std::shared_ptr<s::Check>& c) { return engine.getCheckTotal(c); };
      auto picking = selectItem(QStringLiteral("Открытый чек"),
                                openCheckEntries(t, model, checks, total, accountCurrencySymbol(model)));
      const std::optional<QString> name = co_await std::move(picking);
      if (!self || !name) co_return endEarly();
      // Searches the same list the sheet was built from, so checks opened during the wait play no
      // part.
      for (const auto& c : checks)
        if (c->checkTechnicalName == *name) chosenCheck = c;
    }
  }

  // Empty means the seating succeeded; a text is the reason to show. A co_await is not allowed
  // inside a catch handler, so the failure is stored here and its dialog is awaited after the try
  // block.
  std::optional<QString> answer;
  try {
    auto seating = model.seatReservation(reservation, chosenCheck, repository, chosenTable);
    answer = co_await std::move(seating);
  } catch (...) {
    debugLog(u"Could not seat the reservation: " + errorText(std::current_exception()));
    answer = seatingFailedText();
  }
  // If the button is gone by now, neither onDone nor the error dialog follows, although the
  // model's call has already finished.
  if (!self) co_return;
  // Copied before setBusy(false), because that runs the owner's onBusy callback, which could
  // destroy the button and its options.
  const std::function<void()> done = _options.onDone;
  setBusy(false);
  if (!answer) {
    if (done) done();
    co_return;
  }
  auto shown = DialogManager::showErrorDialog(*answer);
  co_await std::move(shown);
}

}  // namespace zelmora::ui
