/*
 * Decides what the reservation editor may do and holds what it shows, from the first default
 * values to saving, preorder, guest lookup and history. Dates in the form are wall-clock times of
 * the venue; they are turned into instants when a record is built and back when one is read.
 * Requests run as coroutines that check after the wait that the object still exists and isn't
 * disposed before touching its members. A saved or loaded record replaces `reservation`, after
 * which the preorder lines are read anew from it, and `repaint()` tells the page. `start()` must
 * run before the other calls, since it sets the repository.
 */
#include "screens/reservation_add/reservation_add_page_state.h"

#include "components/dialog_manager.h"
#include "components/reservations/reservation_price_text.h"
#include "keyboard/text_controller.h"
#include "records/check.h"
#include "records/guest.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/organization.h"
#include "records/product.h"
#include "records/reservation.h"
#include "records/staff_member.h"
#include "services/checks/operation_history.h"
#include "services/guests/guests_repository.h"
#include "services/reservations/reservations_repository.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/sales_report_time.h"
#include "utils/technical_name.h"

#include <QRegularExpression>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

namespace {

constexpr char editor_kLoadError[] = "Не удалось загрузить бронирование.";
constexpr char editor_kCreateUnconfirmed[] =
    "Не удалось подтвердить создание бронирования. Проверьте связь и повторите попытку. Повторная попытка "
    "отправит исходное бронирование.";
constexpr char editor_kSaveFailed[] = "Не удалось сохранить изменения. Проверьте связь и повторите попытку.";
constexpr char editor_kPrintFailed[] = "Не удалось сохранить операцию.";

// An absent text and an empty one count the same here, so an empty terminal token means no token.
bool editor_hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// "HH:mm" as minutes after midnight.
std::optional<int> editor_minutesOf(const Json* hours, const char* weekday) {
  if (!hours || !hours->is_object()) return std::nullopt;
  const auto it = hours->find(weekday);
  if (it == hours->end() || !it->is_string()) return std::nullopt;
  // The hour may have one digit: "9:30" gives 9 * 60 + 30 = 570.
  static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
  const auto match = form.match(qs(it->get<std::string>()).trimmed());
  if (!match.hasMatch()) return std::nullopt;
  const int h = match.captured(1).toInt();
  const int m = match.captured(2).toInt();
  // "24:00" is rejected here, so a day with that closing time is treated as one without a closing
  // time.
  if (h > 23 || m > 59) return std::nullopt;
  return h * 60 + m;
}

// Expects 1 for Monday to 7 for Sunday. A value below 1 would give a negative index, as % keeps
// the sign in C++.
const char* editor_weekdayName(int weekday) {
  static const char* names[] = {"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
  return names[(weekday - 1) % 7];
}

// A guest count as typed: none when empty or not a whole number.
std::optional<qint64> editor_parsedCount(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  bool ok = false;
  // A sign is accepted by the parser, so "-3" comes back as -3 and it is up to the range check to
  // turn it down.
  const qint64 value = trimmed.toLongLong(&ok);
  return ok ? std::optional<qint64>(value) : std::nullopt;
}

// An empty field passes because the count is optional. "0", "10001" and "abc" fail; the last one
// has no parsed value at all.
bool editor_countInRange(const QString& text) {
  if (text.trimmed().isEmpty()) return true;
  const auto value = editor_parsedCount(text);
  return value && *value >= 1 && *value <= 10000;
}

// A stored phone as digits without the country digit.
QString editor_storedPhoneDigits(const std::optional<QString>& phone) {
  if (!phone) return {};
  QString digits = PhoneMask::digitsOf(*phone);
  // The country digit goes when the text starts with "+7" or has 11 digits: "+7 (123) 456-78-90"
  // and "81234567890" both become "1234567890". A ten-digit number stays as it is.
  if (phone->trimmed().startsWith(QStringLiteral("+7")) || digits.size() == 11) digits.remove(0, 1);
  return digits;
}

// Goes through text and back, so the copy shares nothing with its source. Stored preorder maps are
// const and shared, so callers change such a copy instead.
Json editor_deepCopy(const Json& value) { return parseJson(jsonText(value)); }

// These statuses are a definite no from the server. Other failures leave open whether the request
// took effect, and `createReservation` treats the two cases differently.
bool editor_isRefusal(const std::optional<int>& status) { return status && (*status == 400 || *status == 403 || *status == 404); }

}  // namespace

// ---- PhoneMask ----

QString PhoneMask::digitsOf(const QString& text) {
  // Compares with '0' to '9' rather than using `QChar::isDigit`, which would also accept the
  // digits of other scripts.
  QString digits;
  for (QChar c : text)
    if (c >= u'0' && c <= u'9') digits += c;
  return digits;
}

QString PhoneMask::format(const QString& digits) {
  static const QString mask = QStringLiteral("(###) ###-##-##");
  QString out;
  int next = 0;
  for (QChar m : mask) {
    // Checked before separators too, so one is written only when a digit follows it: "123" gives
    // "(123" and "1234" gives "(123) 4". Digits beyond the mask are dropped.
    if (next >= digits.size() || next >= maxDigits) break;
    if (m == u'#') out += digits[next++];
    else out += m;  // a separator: the digit after it is there
  }
  return out;
}

namespace {
// The place after the first `count` digits of `text` (its end when it has fewer).
int editor_placeAfterDigits(const QString& text, int count) {
  // Places count characters from the start. In "(123) 4" the place after 3 digits is 4, just
  // before the closing bracket.
  if (count <= 0) return 0;
  int seen = 0;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] >= u'0' && text[i] <= u'9' && ++seen == count) return i + 1;
  }
  return int(text.size());
}
int editor_digitsBefore(const QString& text, int place) {
  int seen = 0;
  // The place is capped at the text length, so a cursor beyond the end counts all digits.
  for (int i = 0; i < qMin(place, int(text.size())); ++i)
    if (text[i] >= u'0' && text[i] <= u'9') ++seen;
  return seen;
}
}  // namespace

// Turns an edit of the phone field into the masked text and a cursor that stays behind the same
// digit. `last` must be the previous masked value: it is what a refused edit falls back to and
// what reveals a deleted separator.
keyboard::TextValue PhoneMask::apply(const keyboard::TextValue& last, const keyboard::TextValue& next) {
  const QString text = next.text;
  QString digits = digitsOf(text);
  const bool plus = text.startsWith(u'+');
  const bool plusSeven = text.startsWith(QStringLiteral("+7"));
  // The whole edit is refused when it starts with "+" but not "+7", has more than 11 digits, or
  // has 11 that don't begin with 7 or 8. This has to come before the country digit is cut off
  // below.
  if ((plus && !plusSeven) || digits.size() > 11 ||
      (digits.size() == 11 && digits[0] != u'7' && digits[0] != u'8')) {
    return last;
  }
  // A pasted full number loses its country digit: "81234567890" becomes "(123) 456-78-90", with
  // the cursor at the end.
  if (plusSeven || digits.size() == 11) {
    const QString formatted = format(digits.mid(1));
    return keyboard::TextValue::withCursor(formatted, int(formatted.size()));
  }
  // A negative selection base means that there is no cursor, and the end of the text is used
  // instead.
  const int cursor = next.selectionBase < 0 ? int(text.size()) : next.selectionExtent;
  int digitsLeft = editor_digitsBefore(text, cursor);
  // A separator deleted alone takes the digit before it with it.
  if (text.size() < last.text.size() && digitsOf(last.text) == digits && digitsLeft > 0) {
    digits.remove(digitsLeft - 1, 1);
    --digitsLeft;
  }
  const QString formatted = format(digits);
  // A cursor at the end stays at the end; elsewhere it is found again by counting digits, since
  // separators may have moved.
  const bool atEnd = cursor >= text.size();
  const int place = atEnd ? int(formatted.size()) : editor_placeAfterDigits(formatted, digitsLeft);
  return keyboard::TextValue::withCursor(formatted, place);
}

// ---- The state ----

ReservationAddPageState::ReservationAddPageState(AppStateModel& model, ReservationAddInputs inputs, QObject* parent)
    : ChangeNotifier(parent), _model(model), _inputs(std::move(inputs)),
      _guestsRepository(std::make_unique<guests::GuestsRepository>()),
      _guestName(new keyboard::KeyboardTextController(this)), _guestPhone(new keyboard::KeyboardTextController(this)),
      _guestCount(new keyboard::KeyboardTextController(this)), _comments(new keyboard::KeyboardTextController(this)) {}

// `dispose()` returns at once the second time, so an earlier explicit call does no harm.
ReservationAddPageState::~ReservationAddPageState() { dispose(); }

// Prepares the form. For an existing reservation it only marks the state as loading, and the
// fields stay empty until `loadReservation()` fills them; a new one gets its defaults here.
void ReservationAddPageState::start() {
  reservationId = _inputs.reservationId;
  _reservationsRepository = _inputs.reservationsRepository ? _inputs.reservationsRepository
                                                           : _model.getReservationsRepository();
  // Connected before any text is set, so that stored numbers and those of found guests pass
  // through the mask as typed ones do.
  connect(_guestPhone, &keyboard::KeyboardTextController::changed, this, [this] { phoneChanged(); });
  if (reservationId) {
    isLoading = true;
    return;
  }
  const auto token = _model.getTerminalToken();
  // Where the organization may be chosen, the first one available wins: the one asked for, the one
  // selected in the app, the terminal's own, then a sole organization. With several and no hint it
  // stays unset, which keeps the form invalid.
  if (!editor_hasText(token) || _model.terminalCanEditAvailabilityForAllOrganizations()) {
    if (_inputs.organizationId) {
      selectedOrganizationId = _inputs.organizationId;
    } else if (auto selected = _model.getSelectedOrganization(true)) {
      selectedOrganizationId = selected->id;
    } else if (auto own = _model.getTerminalOrganization()) {
      selectedOrganizationId = own;
    } else if (_model.organizations().size() == 1) {
      selectedOrganizationId = _model.organizations().front()->id;
    }
  } else {
    // A terminal bound to its own organization ignores the requested one.
    selectedOrganizationId = _model.getTerminalOrganization();
  }
  // Depends on the tables of the selected organization, so it must follow the selection above.
  reservationType = defaultReservationType();
  // The requested table and times belong to the requested organization and are dropped if another
  // one was selected. Two absent organizations are equal as well: the times are then taken over,
  // but the table isn't.
  if (_inputs.organizationId == selectedOrganizationId) {
    if (_inputs.tableId) {
      auto table = _model.getTableById(*_inputs.tableId);
      if (table && selectedOrganizationId && table->organizationId == *selectedOrganizationId) selectedTableId = table->id;
    }
    if (_inputs.initialStartDateTime) startDateTime = wallClockOf(*_inputs.initialStartDateTime);
    if (_inputs.initialEndDateTime) endDateTime = wallClockOf(*_inputs.initialEndDateTime);
    else if (startDateTime) endDateTime = startDateTime->addSeconds(defaultLengthSeconds);
  }
}

void ReservationAddPageState::dispose() {
  if (_disposed) return;
  _disposed = true;
  // A search that is still waiting for its delay must not start once the repositories are closed.
  _searchTimer.stop();
  if (_guestsRepository) _guestsRepository->close();
  // A repository that this object doesn't own stays open, as others may still be using it.
  if (_reservationsRepository && ownsReservationsRepository()) _reservationsRepository->close();
}

// ---- Loading and the edit rule ----

QCoro::Task<void> ReservationAddPageState::loadReservation() {
  // Does nothing for a new reservation. May be called again after a failure: the old error and
  // history are cleared first, so that the page shows the loading state.
  if (!reservationId || _disposed) co_return;
  QPointer<ReservationAddPageState> self(this);
  isLoading = true;
  loadError.reset();
  reservationHistory.reset();
  repaint();
  const QString host = _model.getCloudApiUrl();
  // The local copy keeps the repository at hand for the whole request, whatever becomes of this
  // object meanwhile.
  RepositoryPtr repository = _reservationsRepository;
  auto loading = repository->loadReservationById(host, *reservationId);
  const std::optional<reservations::ReservationAnswer> answer = co_await std::move(loading);
  // `self` must be tested first: when the object is gone, reading `_disposed` would itself touch
  // freed memory.
  if (!self || _disposed) co_return;
  isLoading = false;
  if (answer && answer->reservation) {
    reservation = answer->reservation;
    // Reads from `reservation`, so that has to be set before. It also clears `preorderChanged`.
    loadPreorderProducts();
    _fillFromReservation(*reservation);
  } else {
    // An empty error text from the server would show a blank message, so the general one replaces
    // it.
    loadError = answer && answer->error && !answer->error->isEmpty() ? *answer->error : QString::fromUtf8(editor_kLoadError);
  }
  repaint();
}

// The times are stored in the same wall-clock form that `hasReservationChanges` compares against,
// so a freshly filled form counts as unchanged. Absent texts become empty fields.
void ReservationAddPageState::_fillFromReservation(const sales::Reservation& r) {
  selectedOrganizationId = r.organizationId;
  reservationType = r.type;
  startDateTime = wallClockOf(r.startDateTime);
  endDateTime = r.endDateTime ? std::optional<DateTime>(wallClockOf(*r.endDateTime)) : std::nullopt;
  selectedTableId = r.tableId;
  _guestName->setText(r.guestName.value_or(QString()));
  _guestPhone->setText(r.guestPhone.value_or(QString()));
  _guestCount->setText(r.guestCount ? QString::number(*r.guestCount) : QString());
  _comments->setText(r.comments.value_or(QString()));
}

bool ReservationAddPageState::canEditReservation() const {
  if (!reservationId) return true;
  // While loading, or after a failed load, there is no record to judge and editing stays off.
  if (!reservation) return false;
  // A missing status becomes an empty text, which matches neither editable status.
  const QString status = reservation->status.value_or(QString());
  if (status != QLatin1String("draft") && status != QLatin1String("confirmed")) return false;
  if (!editor_hasText(_model.getTerminalToken()) || _model.terminalCanEditAvailabilityForAllOrganizations()) return true;
  return _model.getTerminalOrganization() == std::optional<QString>(reservation->organizationId);
}

// ---- Organization, type, times ----

bool ReservationAddPageState::organizationHasTables() const {
  if (!selectedOrganizationId) return false;
  for (const auto& table : _model.getTables())
    if (table && table->organizationId == *selectedOrganizationId) return true;
  return false;
}

QString ReservationAddPageState::defaultReservationType() const {
  // Without tables an order is the sole possible type. A terminal with table mode off also starts
  // with an order, though `chooseType` still lets the user switch if there are tables.
  if (!organizationHasTables()) return QStringLiteral("order");
  if (editor_hasText(_model.getTerminalToken()) && !_model.tableModeOn()) return QStringLiteral("order");
  return QStringLiteral("reservation");
}

bool ReservationAddPageState::canChooseOrganization() const {
  return !editor_hasText(_model.getTerminalToken()) || _model.terminalCanEditAvailabilityForAllOrganizations();
}

bool ReservationAddPageState::organizationChangeNeedsConfirmation(const QString& id) const {
  // Asks because `selectOrganization` drops the preorder lines of a new reservation when the
  // organization changes. Without lines, or with the same organization, nothing is lost.
  return isNew() && selectedOrganizationId != std::optional<QString>(id) && !productsOrdered.empty();
}

void ReservationAddPageState::selectOrganization(const QString& id) {
  if (isNew() && selectedOrganizationId != std::optional<QString>(id)) {
    // Cleared before the lines are reloaded; otherwise `loadPreorderProducts` would read the old
    // preorder again. A stored reservation keeps its lines.
    preorder.reset();
    selectedOrganizationId = id;  // the lines follow the new source (none)
    loadPreorderProducts();
  }
  selectedOrganizationId = id;
  // The table belonged to the previous organization. It is cleared even if the same organization
  // is picked again.
  selectedTableId.reset();
  // A new reservation goes back to the default type, even if the user had chosen one. A stored one
  // keeps its type unless the new organization has no tables.
  if (isNew()) reservationType = defaultReservationType();
  else if (!organizationHasTables()) reservationType = QStringLiteral("order");
  // Opening hours differ between organizations, so the end of an all-day booking is worked out
  // again.
  if (isAllDay) setAllDayEnd();
  repaint();
}

// Sets the end to the closing time of the working day that the start falls in. 23:59 of the
// start's date stands when there is no organization or no usable closing time.
void ReservationAddPageState::setAllDayEnd() {
  if (!startDateTime) return;
  const DateTime start = *startDateTime;
  endDateTime = DateTime::utc(start.year(), start.month(), start.day(), 23, 59);
  const auto organization = selectedOrganizationId ? _model.getOrganizationById(*selectedOrganizationId) : nullptr;
  if (!organization) return;
  const Json* opens = organization->startHours.get();
  const Json* closes = organization->endHours.get();
  // The previous day comes first, because its shift may run past midnight. With hours 18:00 to
  // 02:00 and a start on Saturday at 01:00, Friday's shift gives Saturday 02:00. With a start on
  // Saturday at 12:00 that has passed, so Saturday's own shift gives Sunday 02:00.
  for (int offset : {-1, 0}) {
    // Relies on `DateTime::utc` carrying a day of 0, or one past the end of the month, into the
    // neighbouring month.
    const DateTime day = DateTime::utc(start.year(), start.month(), start.day() + offset);
    const char* weekday = editor_weekdayName(day.weekday());
    const auto closing = editor_minutesOf(closes, weekday);
    if (!closing) continue;
    DateTime candidate = DateTime::utc(day.year(), day.month(), day.day(), *closing / 60, *closing % 60);
    const auto opening = editor_minutesOf(opens, weekday);
    const DateTime nextDay =
        DateTime::utc(day.year(), day.month(), day.day() + 1, *closing / 60, *closing % 60);
    // Closing at or before opening means the next day, so equal times span a full 24 hours.
    // Without an opening time the closing moves on only for the start's own day, and only if it
    // isn't after the start.
    if (opening ? *closing <= *opening : (offset == 0 && candidate <= start)) candidate = nextDay;
    if (offset == -1) {
      const DateTime dayAfter = DateTime::utc(day.year(), day.month(), day.day() + 1);
      // Yesterday counts only if its shift really reaches into the start's date and hasn't ended
      // by the start.
      if (candidate > start && candidate >= dayAfter) {
        endDateTime = candidate;
        return;
      }
      continue;
    }
    endDateTime = candidate;
    return;
  }
}

std::optional<QString> ReservationAddPageState::venueZone() const { return _model.venueTimeZone(selectedOrganizationId); }

// The result carries the venue's local date and time in its fields. Such values may be compared
// with one another but must go through `instantOf` before they are sent.
DateTime ReservationAddPageState::wallClockOf(const DateTime& instant) const {
  return salesReportTime(instant, venueZone());
}

DateTime ReservationAddPageState::instantOf(const DateTime& wallClock) const {
  return venueInstant(wallClock, venueZone()).toUtc();
}

DateTime ReservationAddPageState::pickerInitialValue(bool isStart) const {
  const std::optional<DateTime>& value = isStart ? startDateTime : endDateTime;
  if (value) return *value;
  // "Now" is taken at the venue, not on the device, and seconds are cut off before the offset is
  // added.
  const DateTime now = wallClockOf(appClock().nowUtc());
  return DateTime::utc(now.year(), now.month(), now.day(), now.hour(), now.minute()).addSeconds(proposalOffsetSeconds);
}

void ReservationAddPageState::applyPickedStart(const DateTime& wallClock) {
  startDateTime = wallClock;
  if (isAllDay) setAllDayEnd();
  else if (!endDateTime) endDateTime = wallClock.addSeconds(defaultLengthSeconds);
  repaint();
}

void ReservationAddPageState::applyPickedEnd(const DateTime& wallClock) {
  endDateTime = wallClock;
  // An end picked by hand replaces the computed one, so later changes of the start no longer move
  // it.
  isAllDay = false;
  repaint();
}

void ReservationAddPageState::toggleAllDay() {
  if (!selectedOrganizationId) return;
  isAllDay = !isAllDay;
  // Switching all-day off leaves no end at all, and a table reservation is invalid until one is
  // picked.
  endDateTime.reset();
  if (isAllDay) setAllDayEnd();
  repaint();
}

// Returns false when the choice is turned down, in which case nothing has changed and no repaint
// is sent.
bool ReservationAddPageState::chooseType(const QString& type) {
  if (isSaving || isSeating || !canEditReservation()) return false;
  if (type == QLatin1String("reservation")) {
    if (!organizationHasTables()) return false;
  } else if (type != QLatin1String("order")) {
    return false;
  }
  reservationType = type;
  // From now on `followDefaultType` leaves the type alone.
  _typeChosen = true;
  // An order needs no end but a reservation does, so switching to one fills in the default length.
  if (type == QLatin1String("reservation") && !endDateTime && startDateTime)
    endDateTime = startDateTime->addSeconds(defaultLengthSeconds);
  repaint();
  return true;
}

// Lets a new reservation keep up with the default type as tables or table mode change in the
// model, until the user picks a type or the form is locked. An unchanged type causes no repaint.
void ReservationAddPageState::followDefaultType() {
  if (_disposed || !isNew() || _typeChosen || formLocked()) return;
  const QString type = defaultReservationType();
  if (type == reservationType) return;
  reservationType = type;
  if (type == QLatin1String("reservation") && !endDateTime && startDateTime)
    endDateTime = startDateTime->addSeconds(defaultLengthSeconds);
  repaint();
}

void ReservationAddPageState::selectTable(const std::optional<QString>& tableId) {
  selectedTableId = tableId;
  repaint();
}

QString ReservationAddPageState::tableText(const QString& noTable) const {
  if (!selectedTableId) return noTable;
  const auto table = _model.getTableById(*selectedTableId);
  // An id that the model doesn't know is shown as no table, though it remains selected.
  if (!table) return noTable;
  QString text = table->name;
  if (table->hallId)
    if (auto hall = _model.getHallById(*table->hallId)) text += QStringLiteral(" · ") + hall->name;
  return text;
}

std::vector<ReservationAddPageState::TableChoice> ReservationAddPageState::tableChoices(const QString& noTable) const {
  // The first choice has no id and means that no table is assigned. Without an organization it is
  // the whole list.
  std::vector<TableChoice> choices{{std::nullopt, noTable}};
  if (!selectedOrganizationId) return choices;
  for (const auto& table : _model.getTables()) {
    if (!table || table->organizationId != *selectedOrganizationId) continue;
    QString label = table->name;
    if (table->hallId)
      if (auto hall = _model.getHallById(*table->hallId)) label += QStringLiteral(" · ") + hall->name;
    choices.push_back({table->id, label});
  }
  return choices;
}

// ---- Rules ----

bool ReservationAddPageState::isReservationValid() const {
  if (!selectedOrganizationId || !_model.getOrganizationById(*selectedOrganizationId) || !startDateTime) return false;
  if (reservationType != QLatin1String("order")) {
    // The end must be strictly later: a start and end both at 18:00 are refused.
    if (!organizationHasTables() || !endDateTime || !(*endDateTime > *startDateTime)) return false;
    if (!editor_countInRange(_guestCount->text())) return false;
  }
  // Lengths are measured after trimming for name and comments, as that is how they are sent.
  return _guestName->text().trimmed().size() <= 200 && _guestPhone->text().trimmed().size() <= 60 &&
         _comments->text().trimmed().size() <= 4000;
}

bool ReservationAddPageState::endBeforeStart() const {
  // Equal times are reported too, in line with the rule for a valid reservation.
  return reservationType == QLatin1String("reservation") && startDateTime && endDateTime &&
         !(*endDateTime > *startDateTime);
}

// Compares the form with the stored record. Send and seating both depend on it, so a field added
// to the form must be compared here as well.
bool ReservationAddPageState::hasReservationChanges() const {
  if (isNew() || !reservation) return false;
  const sales::Reservation& r = *reservation;
  if (preorderChanged) return true;
  if (reservationType != r.type) return true;
  if (selectedOrganizationId != std::optional<QString>(r.organizationId)) return true;
  if (startDateTime != std::optional<DateTime>(wallClockOf(r.startDateTime))) return true;
  // An order is sent without table, end and guest count, so differences in them don't count as
  // changes.
  if (reservationType == QLatin1String("reservation")) {
    if (selectedTableId != r.tableId) return true;
    const std::optional<DateTime> storedEnd =
        r.endDateTime ? std::optional<DateTime>(wallClockOf(*r.endDateTime)) : std::nullopt;
    if (endDateTime != storedEnd) return true;
    if (editor_parsedCount(_guestCount->text()) != r.guestCount) return true;
  }
  if (_guestName->text().trimmed() != r.guestName.value_or(QString()).trimmed()) return true;
  // Compared by digits without the country digit, so a stored "+7 (123) 456-78-90" equals the
  // field's "(123) 456-78-90".
  if (phoneDigits() != editor_storedPhoneDigits(r.guestPhone)) return true;
  return _comments->text().trimmed() != r.comments.value_or(QString()).trimmed();
}

bool ReservationAddPageState::sendEnabled() const {
  if (isSaving || isSeating || !isReservationValid()) return false;
  return isNew() || hasReservationChanges();
}

// ---- Saving ----

Json ReservationAddPageState::_linesJson() const {
  Json lines = Json::array();
  for (const auto& line : productsOrdered) lines.push_back(line->toJson());
  return lines;
}

// Builds a fresh record from the form and leaves the state as it was.
ReservationAddPageState::ReservationPtr ReservationAddPageState::reservationToSend() const {
  const bool order = reservationType == QLatin1String("order");
  auto r = std::make_shared<sales::Reservation>();
  r->id = reservationId;
  // A stored reservation keeps its technical name. A new name is made on each call for a new one,
  // which is why retries reuse `pendingReservation` instead of calling this again.
  r->reservationTechnicalName = reservation ? reservation->reservationTechnicalName
                                            : std::optional<QString>(newTechnicalName());
  r->type = reservationType;
  r->organizationId = selectedOrganizationId.value_or(QString());
  if (startDateTime) r->startDateTime = instantOf(*startDateTime);
  if (!order && endDateTime) r->endDateTime = instantOf(*endDateTime);
  r->guestName = _guestName->text().trimmed();
  const QString phone = _guestPhone->text();
  // The field holds the number without its country code, so it is put back here. An empty field is
  // sent as an empty text.
  r->guestPhone = phone.isEmpty() ? QString() : QStringLiteral("+7 ") + phone;
  if (!order) r->guestCount = editor_parsedCount(_guestCount->text());
  if (!order) r->tableId = selectedTableId;
  r->comments = _comments->text().trimmed();
  // The preorder travels with the record only on creation. For a stored reservation, changed lines
  // go out in a second request.
  if (isNew() && preorder && preorder->is_object()) {
    Json copy = editor_deepCopy(*preorder);
    copy["productsOrdered"] = _linesJson();
    // An order has no seats at a table, so servings and the table places of the lines are cleared,
    // in the copy alone.
    if (order) {
      copy["tableMode"] = false;
      copy["servings"] = Json::array();
      for (Json& line : copy["productsOrdered"]) {
        line["servingNumber"] = nullptr;
        line["tablePersonNumber"] = nullptr;
      }
    }
    r->preorder = std::make_shared<const Json>(std::move(copy));
  }
  return r;
}

QCoro::Task<void> ReservationAddPageState::createReservation() {
  if (_disposed || isSaving || isSeating || !canEditReservation() || !isReservationValid()) co_return;
  // Remembered now, because a successful save sets `reservationId` before the callback is chosen.
  const bool creating = isNew();
  if (!creating && !hasReservationChanges()) co_return;
  QPointer<ReservationAddPageState> self(this);
  _cancelSearch();
  // Makes the reply to a guest lookup still under way outdated, so it can't alter the fields
  // during the save.
  ++searchGeneration;
  if (dropFocus) dropFocus();
  isSaving = true;
  showSaveError = false;
  guestSuggestions.clear();
  isSearchingGuests = false;
  repaint();

  const QString host = _model.getCloudApiUrl();
  RepositoryPtr repository = _reservationsRepository;
  std::optional<reservations::ReservationAnswer> answer;
  if (creating) {
    // Kept until the server gives a definite answer. After a lost connection the retry sends this
    // same record with the same technical name, even if the form has been edited since.
    if (!pendingReservation) pendingReservation = reservationToSend();
    ReservationPtr sent = pendingReservation;
    auto sending = repository->createReservation(host, sent);
    answer = co_await std::move(sending);
  } else {
    ReservationPtr record = reservationToSend();
    auto sending = repository->updateReservation(host, record);
    answer = co_await std::move(sending);
    if (!self || _disposed) co_return;
    // The lines follow only after the record itself was saved. `preorderChanged` stays set until
    // both succeed, so if this second request fails the form still counts as changed.
    if (answer && answer->reservation && preorderChanged) {
      reservation = answer->reservation;
      if (reservation->isOrder()) {
        for (auto& line : productsOrdered) {
          line->servingNumber.reset();
          line->tablePersonNumber.reset();
        }
      }
      // Starts from the map the server just returned, so its other entries survive and just the
      // lines are replaced.
      Json lines = reservation->preorder && reservation->preorder->is_object() ? editor_deepCopy(*reservation->preorder)
                                                                               : Json::object();
      lines["productsOrdered"] = _linesJson();
      const QString id = reservation->id.value_or(reservationId.value_or(QString()));
      auto updating = repository->updateReservationPreorder(host, std::move(lines), id);
      // Overwrites the first answer: from here the second request decides whether the save
      // succeeded.
      answer = co_await std::move(updating);
    }
  }
  if (!self || _disposed) co_return;
  isSaving = false;
  if (answer && answer->reservation) {
    reservation = answer->reservation;
    reservationId = reservation->id;
    pendingReservation.reset();
    preorder.reset();
    reservationHistory.reset();
    // Must follow the new `reservation`, from which the lines are read. It also clears
    // `preorderChanged`, which ends the unsaved state.
    loadPreorderProducts();
    repaint();
    // The callback is copied and called last, so nothing here is read after it should it close the
    // editor.
    const auto callback = creating ? _inputs.onCreated : _inputs.onChanged;
    if (callback) callback();
    co_return;
  }
  if (answer && editor_isRefusal(answer->statusCode)) {
    // The server definitely refused the record, so the next attempt builds a new one from the
    // corrected form.
    if (creating) pendingReservation.reset();
    saveError = answer->error.value_or(QString::fromUtf8(creating ? editor_kCreateUnconfirmed : editor_kSaveFailed));
  } else {
    // With no clear answer, a pending new reservation is kept for the retry.
    saveError = QString::fromUtf8(creating ? editor_kCreateUnconfirmed : editor_kSaveFailed);
  }
  showSaveError = true;
  repaint();
}

// ---- Guests ----

QString ReservationAddPageState::phoneDigits() const { return PhoneMask::digitsOf(_guestPhone->text()); }

void ReservationAddPageState::phoneChanged() {
  const keyboard::TextValue value = _guestPhone->value();
  // `setValue` below can bring control back here. The new value is remembered before that call, so
  // the second pass ends at this test.
  if (value == _lastPhoneValue) return;
  // Just the cursor or selection moved. Running the mask here would gain nothing, so the place is
  // simply remembered.
  if (value.text == _lastPhoneValue.text) {
    _lastPhoneValue = value;
    return;
  }
  _lastPhoneValue = PhoneMask::apply(_lastPhoneValue, value);
  if (!(_guestPhone->value() == _lastPhoneValue)) _guestPhone->setValue(_lastPhoneValue);
}

void ReservationAddPageState::clearPhone() {
  // Reset first, so that the mask isn't applied to the clearing as if it were an edit. The search
  // call then drops old suggestions, as an empty query is too short.
  _lastPhoneValue = {};
  _guestPhone->setText(QString());
  searchGuests(true);
}

void ReservationAddPageState::_cancelSearch() { _searchTimer.stop(); }

// Called with false, it starts no search and merely clears the results and outdates running ones.
void ReservationAddPageState::searchGuests(bool fromPhone) {
  if (_disposed) return;
  _cancelSearch();
  const int generation = ++searchGeneration;
  const QString query = fromPhone ? phoneDigits() : QString();
  searchByPhone = fromPhone;
  guestFound.reset();
  guestSuggestions.clear();
  // Set before the delay begins, so the page shows the search as running while the timer still
  // waits.
  isSearchingGuests = query.size() >= searchMinDigits;
  repaint();
  if (!isSearchingGuests) return;
  // Each new call stops the timer first, so quick typing leads to one request, with the query and
  // generation captured here.
  _searchTimer.startSingleShot(searchDelayMs, [this, query, generation] {
    // A QCoro task starts when it is called and runs on after its handle is dropped. Failures of
    // the request are caught inside it.
    QCoro::Task<void> fetching = _fetchSuggestions(query, generation);
    (void)fetching;
  });
}

QCoro::Task<void> ReservationAddPageState::_fetchSuggestions(QString query, int generation) {
  QPointer<ReservationAddPageState> self(this);
  const QString host = _model.getCloudApiUrl();
  Json reply;
  try {
    auto fetching = _guestsRepository->fetchGuestSuggestions(host, query);
    reply = co_await std::move(fetching);
  } catch (...) {
    // A failed request is logged and then handled like an empty reply: the list is empty and the
    // search ends.
    debugLog(QStringLiteral("Could not fetch guest suggestions: ") + errorText(std::current_exception()));
  }
  // An outdated reply leaves without touching `isSearchingGuests`, which by now belongs to the
  // newer search.
  if (!self || _disposed || generation != searchGeneration) co_return;
  guestSuggestions.clear();
  if (reply.is_object()) {
    if (const Json* list = json::optArray(reply, "suggestions")) {
      for (const Json& row : *list)
        if (row.is_object() && json::optString(row, "phone")) guestSuggestions.push_back(row);
    }
  }
  isSearchingGuests = false;
  repaint();
}

// Takes the row by value, because `guestSuggestions`, where it may come from, is cleared before
// the row is read.
QCoro::Task<void> ReservationAddPageState::chooseSuggestion(Json suggestion) {
  if (_disposed) co_return;
  QPointer<ReservationAddPageState> self(this);
  _cancelSearch();
  const int generation = ++searchGeneration;
  guestSuggestions.clear();
  isSearchingGuests = true;
  guestFound.reset();
  repaint();
  if (dropFocus) dropFocus();
  const std::optional<QString> phone = suggestion.is_object() ? json::optString(suggestion, "phone") : std::nullopt;
  Json reply;
  if (phone) {
    try {
      auto finding = _guestsRepository->findGuestByBarcodeOrPhoneNumber(_model.getCloudApiUrl(), std::nullopt, *phone);
      reply = co_await std::move(finding);
    } catch (...) {
      debugLog(QStringLiteral("Could not look a guest up: ") + errorText(std::current_exception()));
    }
  }
  if (!self || _disposed || generation != searchGeneration) co_return;
  isSearchingGuests = false;
  const Json* found = reply.is_object() ? json::optObject(reply, "foundGuest") : nullptr;
  std::shared_ptr<sales::Guest> guest;
  if (found) {
    try {
      guest = sales::Guest::fromJson(*found);
    } catch (...) {
      debugLog(QStringLiteral("Could not read a found guest: ") + errorText(std::current_exception()));
    }
  }
  // Unset means that no lookup has finished, false that it found nobody or failed, true that the
  // guest was filled in.
  guestFound = guest != nullptr;
  if (guest) {
    _guestName->setText(guest->name.value_or(QString()));
    // Cleared first so the mask sees a fresh entry. With "(123) 456-78-90" still there, a plain
    // "1234567890" has the same digits in a shorter text and would pass for a deleted separator,
    // losing a digit.
    _guestPhone->setText(QString());
    _guestPhone->setText(guest->phone);
  }
  repaint();
}

// ---- Seat button hooks ----

std::optional<QString> ReservationAddPageState::seatingRefusal() const {
  if (!hasReservationChanges()) return std::nullopt;
  return reservationType == QLatin1String("order") ? QStringLiteral("Сохраните изменения перед открытием чека.")
                                                   : QStringLiteral("Сохраните изменения перед посадкой гостей.");
}

void ReservationAddPageState::setSeating(bool seating) {
  if (_disposed) return;
  // While this is set, the type can't be changed and saving doesn't start.
  isSeating = seating;
  repaint();
}

// ---- Preorder ----

const Json* ReservationAddPageState::preorderSource() const {
  if (reservation && reservation->preorder && reservation->preorder->is_object()) return reservation->preorder.get();
  if (!reservation && preorder && preorder->is_object()) return preorder.get();
  return nullptr;
}

bool ReservationAddPageState::hasPreorderMap() const { return preorderSource() != nullptr; }

void ReservationAddPageState::loadPreorderProducts() {
  productsOrdered.clear();
  // The lines now mirror their source again, so edits of prices not yet saved are gone.
  preorderChanged = false;
  const Json* source = preorderSource();
  if (!source) return;
  const Json* lines = json::optArray(*source, "productsOrdered");
  if (!lines) return;
  for (const Json& entry : *lines) {
    try {
      productsOrdered.push_back(sales::Product::fromJson(entry, json::optString(entry, "_id").value_or(QString())));
    } catch (...) {
      // One unreadable line is skipped and the others still load.
      debugLog(QStringLiteral("Could not read a preorder line: ") + errorText(std::current_exception()));
    }
  }
}

std::optional<QString> ReservationAddPageState::preorderRefusal() const {
  if (!selectedOrganizationId || (isNew() && !_model.getOrganizationById(*selectedOrganizationId)))
    return QStringLiteral("Выберите заведение.");
  // The preorder is edited against the stored record, so a changed organization or type has to be
  // saved first.
  if (!isNew() && reservation &&
      (reservation->organizationId != *selectedOrganizationId || reservation->type != reservationType))
    return QStringLiteral("Сначала сохраните изменения бронирования.");
  if (reservationType != QLatin1String("order") && !editor_countInRange(_guestCount->text()))
    return QStringLiteral("Укажите количество гостей от 1 до 10000.");
  return std::nullopt;
}

// Gives the preorder page a record to work on: a draft without an id for a new reservation, the
// stored one otherwise.
ReservationAddPageState::ReservationPtr ReservationAddPageState::reservationForPreorderPage() const {
  ReservationPtr base = reservation;
  if (isNew()) {
    const bool order = reservationType == QLatin1String("order");
    base = std::make_shared<sales::Reservation>();
    base->type = reservationType;
    base->organizationId = selectedOrganizationId.value_or(QString());
    // A new reservation may not have a start yet; the present moment stands in for it.
    base->startDateTime = startDateTime ? instantOf(*startDateTime) : appClock().nowUtc();
    if (!order && endDateTime) base->endDateTime = instantOf(*endDateTime);
    if (!order) base->guestCount = editor_parsedCount(_guestCount->text());
    const QString name = _guestName->text().trimmed();
    if (!name.isEmpty()) base->guestName = name;
    if (!_guestPhone->text().isEmpty()) base->guestPhone = QStringLiteral("+7 ") + _guestPhone->text();
    if (!order && selectedTableId) {
      base->tableId = selectedTableId;
      if (auto table = _model.getTableById(*selectedTableId)) base->tableName = table->name;
    }
    base->preorder = preorder;
  }
  // Without edited prices the stored record itself is returned, not a copy. With them a copy is
  // made, so the unsaved prices reach the page while `reservation` still shows what the server
  // has.
  if (!base || !preorderChanged) return base;
  ReservationPtr copy = sales::Reservation::fromJson(base->toJson(), base->id);
  Json map = base->preorder && base->preorder->is_object() ? editor_deepCopy(*base->preorder) : Json::object();
  map["productsOrdered"] = _linesJson();
  copy->preorder = std::make_shared<const Json>(std::move(map));
  return copy;
}

void ReservationAddPageState::applyPreorderResult(const ReservationPtr& saved) {
  if (!saved || _disposed) return;
  if (isNew()) {
    // For a new reservation just the preorder is taken over; the rest of the form remains as
    // typed.
    preorder = saved->preorder;
  } else {
    reservation = saved;
    reservationHistory.reset();
  }
  loadPreorderProducts();
  repaint();
  if (!isNew() && _inputs.onChanged) _inputs.onChanged();
}

// Printing needs a stored reservation with lines and a terminal of the same organization, plus a
// staff member with access to online orders. A terminal with rights for all organizations gets no
// exception.
bool ReservationAddPageState::showsPrintButtons() const {
  if (!reservationId || productsOrdered.empty() || !reservation) return false;
  if (!editor_hasText(_model.getTerminalToken())) return false;
  return _model.getTerminalOrganization() == std::optional<QString>(reservation->organizationId) &&
         _model.staffHasAccessToOnlineOrders();
}

// Records the printing on the server, then builds the check to print from the record that came
// back. A null result means that there is nothing to print.
QCoro::Task<ReservationAddPageState::CheckPtr> ReservationAddPageState::recordPreorderPrinting(QString action) {
  if (!reservationId) co_return CheckPtr();
  QPointer<ReservationAddPageState> self(this);
  AppStateModel& model = _model;  // the app's, alive after the editor
  const QString id = *reservationId;
  RepositoryPtr repository = _reservationsRepository;
  auto recording = repository->recordReservationPrinting(model.getCloudApiUrl(), id, action);
  // There is no early return after this wait: the check is still built if the editor was closed
  // meanwhile. Code below must therefore use the locals and touch members only under the `self`
  // test.
  const Json answer = co_await std::move(recording);
  ReservationPtr printed;
  const Json* record = answer.is_object() ? json::optObject(answer, "reservation") : nullptr;
  if (record) {
    try {
      printed = sales::Reservation::fromJson(*record, json::optString(*record, "_id").value_or(id));
    } catch (...) {
      debugLog(QStringLiteral("Could not read a printed reservation: ") + errorText(std::current_exception()));
    }
  }
  if (!printed) {
    const auto error = answer.is_object() ? json::optString(answer, "error") : std::nullopt;
    // Not awaited, so the caller gets its null result while the dialog is still open.
    QCoro::Task<void> shown = DialogManager::showErrorDialog(editor_hasText(error) ? *error : QString::fromUtf8(editor_kPrintFailed));
    (void)shown;
    co_return CheckPtr();
  }
  if (self && !_disposed) {
    reservation = printed;
    reservationHistory.reset();
    repaint();
  }
  // The preorder map forms the base of the check, and the fields set below overwrite entries of
  // the same name.
  Json check = printed->preorder && printed->preorder->is_object() ? editor_deepCopy(*printed->preorder) : Json::object();
  check["checkHumanName"] = u8(printed->reservationNumber.value_or(QString()));
  // A reservation with id "42" gives "reservation_42".
  check["checkTechnicalName"] = u8(QStringLiteral("reservation_") + printed->id.value_or(id));
  check["cloudPrefix"] = textOrNull(model.getCloudPrefix());
  check["organizationId"] = u8(printed->organizationId);
  const auto& staff = model.getAuthenticatedStaffMember();
  check["openedById"] = staff ? Json(u8(staff->id)) : Json(nullptr);
  check["tableName"] = textOrNull(printed->tableName);
  check["makeUntilDateTime"] = u8(printed->startDateTime.toUtc().toIso8601());
  check["clientName"] = textOrNull(printed->guestName);
  // All digits are kept here, the country digit included: "+7 (123) 456-78-90" becomes
  // "71234567890".
  const QString phone = PhoneMask::digitsOf(printed->guestPhone.value_or(QString()));
  check["clientPhone"] = phone.isEmpty() ? Json(nullptr) : Json(u8(phone));
  check["comments"] = editor_hasText(printed->comments) ? Json(u8(*printed->comments)) : Json(nullptr);
  check["checkOperationNumber"] = 0;
  check["schemaVersion"] = 3;
  try {
    co_return sales::Check::fromJson(check, QString());
  } catch (...) {
    debugLog(QStringLiteral("Could not build a preorder check: ") + errorText(std::current_exception()));
    co_return CheckPtr();
  }
}

void ReservationAddPageState::setLinePrice(const ProductPtr& line, double value) {
  if (!line) return;
  line->price = sales::Number(value);
  line->priceWithDiscounts = sales::Number(value);
  // The discounted price is set to the typed one and the map per organization is emptied, so no
  // earlier price is left on the line. The line is changed in place, keeping its pointer in
  // `productsOrdered`.
  line->pricesPerOrganization = std::make_shared<sales::NumberMap>();
  preorderChanged = true;
  repaint();
}

void ReservationAddPageState::setOptionPrice(const std::shared_ptr<sales::ModifierOption>& option, double value) {
  if (!option) return;
  option->addPrice = sales::Number(value);
  option->addPriceWithDiscounts = sales::Number(value);
  // As with a line, the typed value replaces the discounted price and those per organization.
  option->addPricesPerOrganization = std::make_shared<sales::NumberMap>();
  preorderChanged = true;
  repaint();
}

std::vector<ReservationAddPageState::ProductPtr> ReservationAddPageState::plainLines() const {
  std::vector<ProductPtr> out;
  for (const auto& line : productsOrdered)
    if (!editor_hasText(line->constructorId)) out.push_back(line);
  return out;
}

std::vector<std::pair<QString, std::vector<ReservationAddPageState::ProductPtr>>>
ReservationAddPageState::getGroupedConstructorProducts() const {
  std::vector<std::pair<QString, std::vector<ProductPtr>>> groups;
  for (const auto& line : productsOrdered) {
    if (!editor_hasText(line->constructorId)) continue;
    // Groups keep the order in which their ids first appear: lines A(x), B(y), C(x) give x with A
    // and C, then y with B.
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == *line->constructorId; });
    if (it == groups.end()) groups.push_back({*line->constructorId, {line}});
    else it->second.push_back(line);
  }
  return groups;
}

std::optional<QString> ReservationAddPageState::productQuantityLabel(const sales::Product& line) {
  const double quantity = line.quantity ? line.quantity->toDouble() : 1.0;
  // A missing quantity counts as 1, and up to 1 there is no label, for goods sold by weight as
  // well.
  if (quantity <= 1) return std::nullopt;
  if (line.sellByWeight) return reservation_price::quantityText(quantity);  // shown through "{0} г"
  return QStringLiteral("×") + reservation_price::quantityText(quantity);
}

std::vector<std::shared_ptr<sales::ModifierOption>> ReservationAddPageState::appliedModifierOptions(
    const sales::Product& line) {
  std::vector<std::shared_ptr<sales::ModifierOption>> out;
  for (const auto& group : line.modifiers) {
    if (!group) continue;
    for (const auto& option : group->options)
      if (option && option->appliedQuantity && option->appliedQuantity->toDouble() > 0) out.push_back(option);
  }
  return out;
}

// ---- History ----

QCoro::Task<void> ReservationAddPageState::loadHistory() {
  // A second call while one is running is ignored, so two answers can't overwrite each other.
  if (!reservationId || isHistoryLoading || _disposed) co_return;
  QPointer<ReservationAddPageState> self(this);
  isHistoryLoading = true;
  repaint();
  RepositoryPtr repository = _reservationsRepository;
  auto fetching = repository->fetchReservationHistory(_model.getCloudApiUrl(), *reservationId);
  const std::optional<Json> answer = co_await std::move(fetching);
  if (!self || _disposed) co_return;
  isHistoryLoading = false;
  // An explicit null from the server means an empty history. No answer, or one of another shape,
  // leaves the history unset, so the page can tell "none" from "not loaded".
  if (answer && answer->is_array()) reservationHistory = *answer;
  else if (answer && answer->is_null()) reservationHistory = Json::array();
  else reservationHistory.reset();
  repaint();
}

std::vector<Json> ReservationAddPageState::historyEntries(const l10n::AppLocalizations* catalog) const {
  if (!reservationHistory || !reservationHistory->is_array()) return {};
  std::vector<Json> records(reservationHistory->begin(), reservationHistory->end());
  checks::HistoryLookups lookups;
  // The lookups capture the model rather than this object, and are used just within the call
  // below.
  AppStateModel& model = _model;
  lookups.productName = [&model](const QString& id) -> std::optional<QString> {
    if (auto p = model.getProductByRealId(id)) return p->name;
    return std::nullopt;
  };
  lookups.discountById = [&model](const QString& id) { return model.getDiscountById(id); };
  return checks::getOperationHistory(lookups, records, std::nullopt, reservationId, catalog);
}

}  // namespace zelmora::ui
