// The reservation store's prepayment members: attempts, their steps, the
// advance and return receipts, and the use of prepayments by checks.

#include "state/reservations/terminal_reservations_repository.h"

#include "records/business_unit.h"
#include "records/check.h"
#include "records/cloud_information.h"
#include "records/prepayment_attempt.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/reservation.h"
#include "records/shift.h"
#include "records/staff_member.h"
#include "services/fiscal_registers/register_commands.h"
#include "services/fiscal_registers/register_router.h"
#include "services/store/hive_write_protector.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "state/fiscal_register_route.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cmath>

namespace zelmora::reservations {

namespace prepayment_store {

const char* const busyText = "Операция предоплаты уже выполняется.";
const char* const reservationUnavailableText = "Бронирование недоступно.";
const char* const prepaymentUnavailableText = "Предоплата недоступна.";
const char* const printFailedText = "При печати фискального чека произошла ошибка.";

// A refusal has no reservation key. _recordPrintedReceipt looks for that key to decide whether it
// still has to attach the reservation.
Json refusal(int status, const QString& text) { return Json{{"statusCode", status}, {"error", u8(text)}}; }
Json refusal(int status, const char* text) { return refusal(status, QString::fromUtf8(text)); }

Json withReservation(Json answer, const sales::Reservation& reservation) {
  answer["reservation"] = reservation.toJson();
  return answer;
}

Json answerOf(const ReservationAnswer& answer) {
  // A reservation in the answer decides for 200, whatever statusCode holds. Without one, a missing
  // code becomes 400 and a missing error an empty text.
  if (answer.reservation) return Json{{"statusCode", 200}, {"reservation", answer.reservation->toJson()}};
  return refusal(answer.statusCode.value_or(400), answer.error.value_or(QString()));
}

// Holds the app-wide flag for as long as it lives (a coroutine frame that is
// destroyed lets it go too).
class BusyHold {
 public:
  // Sets the flag without looking at it, so a caller must test prepaymentOperationInProgress
  // first, with no co_await between the test and this constructor.
  explicit BusyHold(AppStateModel& state) : _state(&state), _guard(state) { state.prepaymentOperationInProgress = true; }
  ~BusyHold() {
    // The hold can outlive the state while a coroutine is suspended; the raw pointer is followed
    // only if the guard still tests true.
    if (_guard) _state->prepaymentOperationInProgress = false;
  }
  // A copy's destructor would clear the flag while the first hold is still at work.
  BusyHold(const BusyHold&) = delete;
  BusyHold& operator=(const BusyHold&) = delete;

 private:
  AppStateModel* _state;
  AppStateModel::Guard _guard;
};

// The first entry with the name wins and null entries are skipped. The result is the list's own
// pointer, which _updatePrepaymentAttempt later compares by identity.
sales::ReservationPrepaymentPtr prepaymentNamed(const sales::Reservation& r, const QString& name) {
  for (const auto& p : sales::reservationPrepayments(r))
    if (p && p->prepaymentTechnicalName == name) return p;
  return nullptr;
}

// The pointer leads into p.refunds and is good only while that prepayment lives unchanged.
const Json* refundNamed(const sales::ReservationPrepayment& p, const QString& requestId) {
  for (const Json& refund : p.refunds)
    if (json::optString(refund, "requestId") == requestId) return &refund;
  return nullptr;
}

// The length counts UTF-16 units, so a key of 128 passes and one of 129 does not.
bool methodKeyAllowed(const QString& key) {
  return !key.isEmpty() && key.size() <= 128 && !key.contains(u'.') && !key.contains(u'$');
}

// Method → cents as given, or none when a value is not a whole number.
std::optional<sales::CentsMap> centsMapOf(const Json& map) {
  // None and an empty map are different answers: {} gives an empty map, which the caller refuses
  // on its own. The range of the cents is left to the caller as well.
  if (!map.is_object()) return std::nullopt;
  sales::CentsMap out;
  for (auto it = map.begin(); it != map.end(); ++it) {
    // The JSON type decides, not the value: 1500 passes, while 1500.0 is a float and spoils the
    // whole map.
    if (!it.value().is_number_integer()) return std::nullopt;
    out.set(qs(it.key()), it.value().get<qint64>());
  }
  return out;
}

// Turns an empty text into none, so a fallback that tests for a value also takes over when the
// stored text is empty.
std::optional<QString> textOrNone(const std::optional<QString>& text) {
  return text && !text->isEmpty() ? text : std::nullopt;
}

Json textJson(const std::optional<QString>& text) { return text ? Json(u8(*text)) : Json(nullptr); }

Json numberJson(const std::optional<sales::Number>& n) {
  if (!n) return nullptr;
  // Rounds to the nearest whole number, halves away from zero: 19.5 becomes 20.
  return Json(qint64(std::llround(n->toDouble())));
}

// The stored fiscal sign (decimal text of a whole number) as the register
// writes it: ten digits, zeros in front.
QString tenDigitSign(const QString& sign) { return sign.rightJustified(10, u'0'); }

// Brings a sign to its plain decimal form: "0012345678" parses to 12345678 and is kept as
// "12345678". tenDigitSign puts the zeros back when a return names its source receipt.
QString decimalSign(const Json& value) {
  QString text = value.is_string() ? qs(value.get<std::string>()).trimmed() : qs(jsonText(value));
  bool ok = false;
  const qulonglong n = text.toULongLong(&ok);
  // An explicit plus or minus is refused even where the number itself would parse. The exception
  // ends in the catch of _recordPrintedReceipt and becomes a 400.
  if (!ok || text.startsWith(u'+') || text.startsWith(u'-')) {
    throw std::runtime_error("the fiscal sign is not a whole number");
  }
  return QString::number(n);
}

// Strings come back without quotes, other values as their JSON text, so 57 and "57" both give 57.
// Null gives an empty text, which callers treat as absent.
QString valueText(const Json& value) {
  if (value.is_null()) return {};
  return value.is_string() ? qs(value.get<std::string>()) : qs(jsonText(value));
}

}  // namespace prepayment_store

// ---- Attempts ---------------------------------------------------------------------

QCoro::Task<Json> TerminalReservationsRepository::createPrepaymentAttempt(QString host, qint64 amountCents,
                                                                         QString businessUnitId,
                                                                         Json paymentMethodsCents,
                                                                         QString prepaymentTechnicalName,
                                                                         QString reservationId) {
  using namespace prepayment_store;
  // Test and hold follow each other without a suspension, so two calls on the same thread cannot
  // both get past this point.
  if (_state.prepaymentOperationInProgress) co_return refusal(409, busyText);
  BusyHold hold(_state);
  auto loading = _storedReservation(host, reservationId);
  const ReservationPtr reservation = co_await std::move(loading);
  // The state may have gone during the await, so this is tested before _state is touched again.
  if (!_stateAlive) co_return refusal(403, reservationUnavailableText);
  // The terminal id has to be present here because it is dereferenced below when the new
  // prepayment is filled in.
  if (!_state.getTerminalToken() || !_state.getTerminalId() || !reservation || !_isOwn(*reservation) ||
      !_ordersAccess()) {
    co_return refusal(403, reservationUnavailableText);
  }
  // None for malformed input, and not refused yet: an existing prepayment of this name is looked
  // at first and then answers 409, a new one answers 400.
  const std::optional<sales::CentsMap> methods = centsMapOf(paymentMethodsCents);
  // A repeated start (a lost answer): the same parameters answer what is there.
  if (const auto existing = prepaymentNamed(*reservation, prepaymentTechnicalName)) {
    // Equal sizes plus each requested method found with the same cents make the two maps equal,
    // whatever their order. On a match the stored reservation is answered as it stands and nothing
    // is saved.
    if (methods && existing->businessUnitId == businessUnitId && existing->amountCents == amountCents &&
        existing->paymentMethodsCents.size() == methods->size() &&
        std::all_of(methods->begin(), methods->end(), [&](const auto& entry) {
          const qint64* cents = existing->paymentMethodsCents.find(entry.first);
          return cents && *cents == entry.second;
        })) {
      co_return Json{{"statusCode", 200}, {"reservation", reservation->toJson()}};
    }
    co_return refusal(409, "Параметры начатой предоплаты нельзя изменить.");
  }

  std::shared_ptr<sales::BusinessUnit> unit;
  for (const auto& u : _state.getBusinessUnitsForTerminal())
    if (u && u->id == businessUnitId) unit = u;
  const std::optional<QString> prefix = _state.getCloudPrefix();
  // The order matters: unit, prefix, inn and methods are each tested before they are dereferenced.
  // The upper limit of 100000000000 cents is 1000000000.00 in whole currency units.
  bool valid = (reservation->status == QLatin1String("draft") || reservation->status == QLatin1String("confirmed")) &&
               !reservation->hasLinkedCheck() && unit && prefix && unit->cloudPrefix == *prefix && unit->inn &&
               !unit->inn->isEmpty() && !prepaymentTechnicalName.isEmpty() && prepaymentTechnicalName.size() <= 128 &&
               amountCents >= 1 && amountCents <= 100000000000LL && methods && !methods->empty() && methods->size() <= 30;
  qint64 sum = 0;
  if (valid) {
    // Reached only when methods holds a map. One bad entry turns valid false for good and later
    // entries add 0. The sum cannot overflow: 30 methods of at most 100000000000 cents make
    // 3000000000000.
    for (const auto& [key, cents] : *methods) {
      valid = valid && methodKeyAllowed(key) && cents >= 1 && cents <= 100000000000LL;
      sum += valid ? cents : 0;
    }
  }
  // The methods must add up to the amount exactly: 150000 passes with 100000 in cash and 50000 by
  // another method, while 149999 in total is refused. Past this line unit, prefix and methods are
  // known to be set.
  if (!valid || sum != amountCents) co_return refusal(400, "Проверьте сумму, способы оплаты и юридическое лицо предоплаты.");

  // Cash that is not fiscalized needs no receipt when it is the whole amount.
  bool fiscalization = false;
  if (unit->fiscalization == true) {
    if (unit->cashFiscalization) {
      fiscalization = true;
    } else {
      const qint64* cash = methods->find(QStringLiteral("cash"));
      bool others = false;
      for (const auto& [key, cents] : *methods) others = others || (key != u"cash" && cents > 0);
      // Cash 5000 alone gives false. Cash 5000 with 100 by another method gives true, and so does
      // a map without cash.
      fiscalization = !cash || *cash < 1 || others;
    }
  }
  const auto& staff = _state.getAuthenticatedStaffMember();
  const auto information = _state.getCloudInformation();
  // A new attempt starts as pending with empty paymentResults; the money steps come later through
  // updatePrepaymentAttempt. The fiscal status starts as pending only if a receipt is due.
  Json prepayment = Json::object();
  prepayment["prepaymentTechnicalName"] = u8(prepaymentTechnicalName);
  prepayment["businessUnitId"] = u8(businessUnitId);
  prepayment["businessUnitInn"] = u8(*unit->inn);
  prepayment["amountCents"] = amountCents;
  prepayment["currency"] = u8(information ? information->currencyOrDefault() : QStringLiteral("RUB"));
  prepayment["status"] = "pending";
  prepayment["createdDateTime"] = u8(appClock().nowUtc().toIso8601());
  prepayment["paymentMethodsCents"] = sales::centsMapJson(*methods);
  prepayment["paymentResults"] = Json::object();
  prepayment["fiscalization"] = fiscalization;
  prepayment["fiscalStatus"] = fiscalization ? "pending" : "not_required";
  prepayment["staffId"] = staff ? Json(u8(staff->id)) : Json(nullptr);
  prepayment["staffName"] = staff ? Json(u8(staff->name)) : Json(nullptr);
  prepayment["terminalId"] = u8(*_state.getTerminalId());
  // The record's own rules apply (a refusal goes to the caller).
  const Json built = sales::ReservationPrepayment::fromJson(prepayment)->toJson();

  // The stored record with the new prepayment at the end of its list. Reading it back through
  // Reservation::fromJson applies the reservation's own rules to the whole before anything is
  // saved; the id is handed in separately.
  Json record = reservationData(*reservation);
  Json list = Json::array();
  for (const auto& p : sales::reservationPrepayments(*reservation)) list.push_back(p->toJson());
  list.push_back(built);
  record["prepayments"] = std::move(list);
  record = reservationData(*sales::Reservation::fromJson(record, reservation->id));
  // The operation carries just the terms of the prepayment. Status, creation time, staff and
  // terminal are in the record but not in here. Currency and methods come from built, so both
  // sides hold the values as the record class wrote them.
  Json data = Json::object();
  data["prepaymentTechnicalName"] = u8(prepaymentTechnicalName);
  data["prepayment"] = Json{{"businessUnitId", u8(businessUnitId)},
                            {"businessUnitInn", u8(*unit->inn)},
                            {"amountCents", amountCents},
                            {"currency", built["currency"]},
                            {"paymentMethodsCents", built["paymentMethodsCents"]},
                            {"fiscalization", fiscalization}};
  auto saving = saveOperation(QStringLiteral("CREATE_RESERVATION_PREPAYMENT"), std::move(data), std::move(record));
  // The hold lives in this coroutine's frame, so the flag stays set until the save has answered.
  const ReservationAnswer saved = co_await std::move(saving);
  co_return answerOf(saved);
}

// The entry for callers that do not hold the flag yet. Receipt printing already holds it and goes
// straight to _updatePrepaymentAttempt; through here it would be answered 409 by its own hold.
QCoro::Task<Json> TerminalReservationsRepository::updatePrepaymentAttempt(QString host, QString action,
                                                                         QString prepaymentTechnicalName,
                                                                         QString requestId, QString reservationId,
                                                                         PrepaymentStepValues values) {
  using namespace prepayment_store;
  if (_state.prepaymentOperationInProgress) co_return refusal(409, busyText);
  BusyHold hold(_state);
  auto stepping = _updatePrepaymentAttempt(std::move(host), std::move(action), std::move(prepaymentTechnicalName),
                                           std::move(requestId), std::move(reservationId), std::move(values), true);
  co_return co_await std::move(stepping);
}

// Expects the caller to hold the busy flag. It loads the stored reservation, builds the step as an
// operation, lets applyAttemptOperation work out the changed prepayment, and saves operation and
// record together.
QCoro::Task<Json> TerminalReservationsRepository::_updatePrepaymentAttempt(QString host, QString action,
                                                                          QString prepaymentTechnicalName,
                                                                          QString requestId, QString reservationId,
                                                                          PrepaymentStepValues values, bool) {
  using namespace prepayment_store;
  // Loaded afresh rather than passed in, so the step builds on what is stored now, also after a
  // long wait for the register.
  auto loading = _storedReservation(host, reservationId);
  const ReservationPtr reservation = co_await std::move(loading);
  if (!_stateAlive) co_return refusal(403, reservationUnavailableText);
  if (!_state.getTerminalToken() || !reservation || !_isOwn(*reservation) || !_ordersAccess()) {
    co_return refusal(403, reservationUnavailableText);
  }
  const auto prepayment = prepaymentNamed(*reservation, prepaymentTechnicalName);
  // An attempt stays with the terminal that began it; an unknown name gets the same 409.
  if (!prepayment || prepayment->terminalId != _state.getTerminalId()) {
    co_return refusal(409, "Продолжите предоплату на терминале, где она была начата.");
  }
  const bool paymentStep = action == u"start_payment" || action == u"payment_result";
  Json operation = Json::object();
  if (paymentStep) {
    // The shift in which the money moves: the result's own, else the unit's open one.
    const Json* results = prepayment->paymentResults.get();
    if (values.refundTechnicalName) {
      const Json* refund = refundNamed(*prepayment, *values.refundTechnicalName);
      // A refund keeps its own results. If the refund is not found, results is null and the open
      // shift is used below.
      results = refund ? json::member(*refund, "paymentResults") : nullptr;
    }
    const Json* current = nullptr;
    // start_payment never looks at an earlier result, so a new start goes to the shift that is
    // open now. For payment_result the entry of the given method is taken, if there is one.
    if (action != u"start_payment" && results && results->is_object() && values.paymentMethod) {
      const auto it = results->find(u8(*values.paymentMethod));
      if (it != results->end() && it->is_object()) current = &*it;
    }
    // A payment started in one shift and answered after the next was opened is still booked to the
    // first. Without a noted or an open shift the key is left out of the operation.
    std::optional<QString> shift = current ? textOrNone(json::optString(*current, "shiftTechnicalName")) : std::nullopt;
    if (!shift) {
      if (const auto open = _state.getCurrentShift(prepayment->businessUnitId)) shift = textOrNone(open->shiftTechnicalName);
    }
    const Json* nds = current ? json::member(*current, "businessUnitNds") : nullptr;
    if (shift) operation["shiftTechnicalName"] = u8(*shift);
    // The rate noted with the result goes before the unit's present one, so a change of the unit's
    // setting does not alter a payment under way. With neither at hand, null is written.
    if (nds && !nds->is_null()) {
      operation["businessUnitNds"] = *nds;
    } else {
      const auto unit = _state.getBusinessUnitById(prepayment->businessUnitId);
      operation["businessUnitNds"] = unit ? numberJson(unit->nds) : Json(nullptr);
    }
  }
  operation["prepaymentTechnicalName"] = u8(prepaymentTechnicalName);
  operation["action"] = u8(action);
  operation["requestId"] = u8(requestId);
  // Absent method, status and evidence are written as null, while paymentMethodsCents and
  // refundTechnicalName are left out altogether when not given.
  operation["paymentMethod"] = textJson(values.paymentMethod);
  operation["status"] = textJson(values.status);
  operation["evidence"] = values.evidence ? *values.evidence : Json(nullptr);
  if (values.paymentMethodsCents) operation["paymentMethodsCents"] = *values.paymentMethodsCents;
  if (values.refundTechnicalName) operation["refundTechnicalName"] = u8(*values.refundTechnicalName);
  // For these two actions the operation also names the terminal and the staff member signed in
  // now, who may differ from the one who took the prepayment.
  if (action == u"refund" || action == u"start_refund") {
    const auto& staff = _state.getAuthenticatedStaffMember();
    operation["terminalId"] = textJson(_state.getTerminalId());
    operation["staffId"] = staff ? Json(u8(staff->id)) : Json(nullptr);
    operation["staffName"] = staff ? Json(u8(staff->name)) : Json(nullptr);
  }

  sales::ReservationPrepaymentPtr changed;
  try {
    // Only a format error becomes a 400 with its own text; other exceptions go on to the caller.
    changed = sales::applyAttemptOperation(prepayment, operation, appClock().nowUtc());
  } catch (const sales::ReservationFormatError& e) {
    co_return refusal(400, e.message());
  }
  // The same pointer back means the step changed nothing. It is answered as a success without a
  // save, so no second operation is made for it.
  if (changed == prepayment) co_return Json{{"statusCode", 200}, {"reservation", reservation->toJson()}};

  Json record = reservationData(*reservation);
  Json list = Json::array();
  // The changed prepayment takes the place of the old one, found by pointer, so the order of the
  // list is kept. This works because prepayment came from this very reservation object.
  for (const auto& p : sales::reservationPrepayments(*reservation)) list.push_back(p == prepayment ? changed->toJson() : p->toJson());
  record["prepayments"] = std::move(list);
  record = reservationData(*sales::Reservation::fromJson(record, reservation->id));
  auto saving = saveOperation(QStringLiteral("UPDATE_RESERVATION_PREPAYMENT"), std::move(operation), std::move(record));
  const ReservationAnswer saved = co_await std::move(saving);
  co_return answerOf(saved);
}

// ---- Receipts -----------------------------------------------------------------------

QString TerminalReservationsRepository::_receiptNoteKey(const QString& reservationId,
                                                        const QString& prepaymentTechnicalName,
                                                        const std::optional<QString>& refundTechnicalName) const {
  // After the scope come the names joined by underscores: reservation r1 with prepayment p1 ends
  // in r1_p1, and its refund f1 in r1_p1_f1. A payment and each of its refunds thus have notes of
  // their own.
  QString key = QStringLiteral("prepaymentReceiptRequested_") + scope() + reservationId + u'_' + prepaymentTechnicalName;
  if (refundTechnicalName) key += u'_' + *refundTechnicalName;
  return key;
}

bool TerminalReservationsRepository::prepaymentReceiptRequested(
    const QString& reservationId, const QString& prepaymentTechnicalName,
    const std::optional<QString>& refundTechnicalName) const {
  // Without an open box the answer is false, which then does not prove that no receipt was
  // requested. While a note exists the answer is true, whether or not a register reply is in it.
  store::Box* box = store::openedBox(store::boxes::dataBox);
  return box && box->containsKey(_receiptNoteKey(reservationId, prepaymentTechnicalName, refundTechnicalName));
}

// Prints the receipt of a prepayment, or of one refund if values names it. After the checks a note
// is stored, then the command goes to the register, then the reply is recorded and the note
// removed. The note is what tells a later call how far an interrupted print came: no note, a note
// without a reply, or a note with one.
QCoro::Task<Json> TerminalReservationsRepository::printPrepaymentReceipt(QString host, QString prepaymentTechnicalName,
                                                                        QString reservationId,
                                                                        PrepaymentReceiptValues values) {
  using namespace prepayment_store;
  // From its checks to its record: no second print of the same receipt can
  // start while one waits for the register.
  if (_state.prepaymentOperationInProgress) co_return refusal(409, busyText);
  BusyHold hold(_state);
  auto tell = [](const char* point) {
    if (receiptStepHook) receiptStepHook(QString::fromLatin1(point));
  };
  auto loading = _storedReservation(host, reservationId);
  const ReservationPtr reservation = co_await std::move(loading);
  if (!_stateAlive) co_return refusal(403, prepaymentUnavailableText);
  const auto prepayment = reservation ? prepaymentNamed(*reservation, prepaymentTechnicalName) : nullptr;
  // A missing reservation leaves prepayment null as well, and the test for it stands before the
  // first use of either.
  if (!_state.getTerminalToken() || !reservation || !_isOwn(*reservation) || !prepayment ||
      prepayment->terminalId != _state.getTerminalId() || !_ordersAccess()) {
    co_return refusal(403, prepaymentUnavailableText);
  }
  const std::optional<QString>& refundName = values.refundTechnicalName;
  const Json* refund = refundName ? refundNamed(*prepayment, *refundName) : nullptr;
  if (refundName && !refund) co_return refusal(404, "Возврат предоплаты не найден.");
  const QString noteKey = _receiptNoteKey(reservationId, prepaymentTechnicalName, refundName);
  store::Box* notes = store::openedBox(store::boxes::dataBox);
  // No note, no print: without the box an interrupted print would leave no trace, and the next
  // call would send the receipt again.
  if (!notes) throw std::runtime_error("the data box is not open");

  // A refund has its own printed mark; the payment itself counts as printed once its fiscal status
  // is confirmed.
  const bool printed = refund ? json::member(*refund, "fiscalPrinted") && (*refund)["fiscalPrinted"] == true
                              : prepayment->fiscalStatus == QLatin1String("confirmed");
  if (printed) {
    // A note can outlive its receipt if the run ended after the record was saved but before the
    // note was deleted. It is dropped here.
    if (notes->containsKey(noteKey)) {
      auto clearing = notes->safeDelete(noteKey);
      co_await std::move(clearing);
    }
    co_return Json{{"statusCode", 200}, {"reservation", reservation->toJson()}};
  }
  if (refund) {
    const Json* results = json::member(*refund, "paymentResults");
    const bool tracked = results && !results->is_null();
    const bool cancelled = json::member(*refund, "cancelled") && (*refund)["cancelled"] == true;
    // At least one cent must have been collected for the refund. If it keeps results per method,
    // it must also be confirmed or cancelled: a cancelled refund of 3000 with 1000 collected still
    // gets its receipt, one still open does not. A refund without results passes on the collected
    // amount alone.
    if (sales::ReservationPrepayment::refundCollectedCents(*refund) < 1 ||
        (tracked && json::optString(*refund, "status") != QLatin1String("confirmed") && !cancelled)) {
      co_return withReservation(refusal(409, "Сначала завершите возврат денег."), *reservation);
    }
  }
  // Holds for refunds too, since it stands outside the refund branch. With 100000 collected of
  // 150000, neither receipt can be printed.
  if (prepayment->fiscalization != true || prepayment->collectedCents() != prepayment->amountCents) {
    co_return withReservation(refusal(409, "Чек предоплаты можно напечатать после получения всей оплаты."), *reservation);
  }

  // A register's answer noted before a crash cut its recording short is
  // recorded now; nothing goes to the register again.
  if (notes->containsKey(noteKey)) {
    // A note with a reply means the register has answered, so only the recording is left. This
    // comes before receiptNotOnRegister is looked at: the caller's word cannot cause a new print
    // once a reply is noted.
    const Json note = notes->getJson(noteKey);
    const Json* reply = note.is_object() ? json::member(note, "reply") : nullptr;
    if (reply && reply->is_string()) {
      auto recording = _recordPrintedReceipt(host, qs(reply->get<std::string>()), noteKey, prepaymentTechnicalName,
                                             reservationId, refundName, reservation);
      co_return co_await std::move(recording);
    }
    // Sent, but with no reply noted: whether paper came out is unknown. The answer carries
    // receiptRequested so the caller can ask the cashier, and a further call with
    // receiptNotOnRegister set goes on to print again.
    if (!values.receiptNotOnRegister) {
      Json answer = refusal(409, "Чек уже отправлен на регистратор, но ответ не получен. Проверьте последний "
                                 "документ на регистраторе.");
      answer["receiptRequested"] = true;
      co_return withReservation(std::move(answer), *reservation);
    }
  }

  const auto unit = _state.getBusinessUnitById(prepayment->businessUnitId);
  std::shared_ptr<sales::PrinterDevice> reg;
  // The first ATOL or SHTRIKH device that belongs to both the prepayment's unit and the
  // reservation's organization is taken.
  for (const auto& device : _state.devices()) {
    if (!device || (device->type != QLatin1String("ATOL") && device->type != QLatin1String("SHTRIKH"))) continue;
    if (device->businessUnitId == prepayment->businessUnitId && device->organizationId == reservation->organizationId) {
      reg = device;
      break;
    }
  }
  if (!unit || !reg) {
    co_return withReservation(refusal(400, "Фискальный регистратор для юр. лица не найден."), *reservation);
  }
  const bool throughRelayBox = fiscal_registers::isAttachedToRelayBox(*reg);
  // Looked up only for a register attached to one; a null relayBox further down therefore means a
  // direct connection.
  const auto relayBox = throughRelayBox ? _state.getTrellionByOrganizationId(reservation->organizationId) : nullptr;
  if (throughRelayBox && !relayBox) {
    co_return withReservation(refusal(400, "Нет связи с Trellion. Проверьте, что он включен и подключен к сети."),
                              *reservation);
  }

  // The cashier: the shift opener when the unit remembers who opened it.
  const auto& staff = _state.getAuthenticatedStaffMember();
  QString staffName = staff ? staff->fiscalName.value_or(staff->name) : QString();
  std::optional<QString> staffInn = staff ? staff->inn : std::nullopt;
  const auto shift = _state.getCurrentShift(prepayment->businessUnitId);
  // Name and INN are replaced together or not at all, so the receipt never pairs one person's name
  // with another's number.
  if (unit->rememberCashierAtOpening == true && shift && shift->startedByInn && shift->startedByFiscalName) {
    staffName = *shift->startedByFiscalName;
    staffInn = shift->startedByInn;
  }
  // A refund is printed for what was collected for it, which may be less than was asked; a payment
  // for its full amount.
  const qint64 amountCents = refund ? sales::ReservationPrepayment::refundCollectedCents(*refund) : prepayment->amountCents;
  // The receipt has a single line of quantity 1. Its price is the amount in whole currency units,
  // 150000 cents becoming 1500.0, and the discounted price is the same, so no discount shows.
  sales::Product line;
  line.id = prepaymentTechnicalName;
  const std::optional<QString> number = reservation->reservationNumber;
  line.name = number && !number->isEmpty() ? QStringLiteral("Аванс по бронированию № ") + *number
                                           : QStringLiteral("Аванс по бронированию");
  line.price = sales::Number(double(amountCents) / 100.0);
  line.priceWithDiscounts = sales::Number(double(amountCents) / 100.0);
  line.setQuantity(sales::Number(qint64(1)));
  line.description.reset();
  line.fullDescription.reset();
  Json methods = Json::object();
  if (refund) {
    const Json* refundMethods = json::member(*refund, "paymentMethodsCents");
    const Json* results = json::member(*refund, "paymentResults");
    const bool tracked = results && results->is_object();
    if (refundMethods && refundMethods->is_object()) {
      for (auto it = refundMethods->begin(); it != refundMethods->end(); ++it) {
        if (tracked) {
          const auto result = results->find(it.key());
          // Methods whose result is not confirmed are left off: with 1000 cents in cash confirmed
          // and 2000 by another method still open, the receipt lists cash 10.0 only. Without
          // tracked results each method of the refund is listed.
          if (result == results->end() || json::optString(*result, "status") != QLatin1String("confirmed")) continue;
        }
        methods[it.key()] = double(it.value().get<qint64>()) / 100.0;
      }
    }
  } else {
    for (const auto& [key, cents] : prepayment->paymentMethodsCents) methods[u8(key)] = double(cents) / 100.0;
  }
  Json payload = Json::object();
  payload["fiscalIp"] = textJson(reg->ipAddress);
  payload["fiscalPort"] = reg->port ? Json(*reg->port) : Json(nullptr);
  payload["bluetoothMacAddress"] = textJson(reg->bluetoothMacAddress);
  payload["serialNumber"] = textJson(reg->macAddress);
  // A refund goes under its own name, so its receipt is not taken for that of the prepayment.
  payload["checkTechnicalName"] = u8(refund ? *refundName : prepaymentTechnicalName);
  payload["shiftTechnicalName"] = u8(shift ? shift->shiftTechnicalName : QString());
  payload["staffName"] = u8(staffName);
  payload["staffInn"] = textJson(staffInn);
  // The list of lines is sent as JSON text inside the payload, not as a nested array.
  payload["productsOrdered"] = jsonText(Json::array({line.toJson()}));
  payload["advance"] = true;
  if (refund) {
    // The stored sign is the integer's text; the register wants its ten digits back.
    const Json* evidence = prepayment->fiscalResult ? json::member(*prepayment->fiscalResult, "evidence") : nullptr;
    const Json* sign = evidence ? json::member(*evidence, "fiscalSign") : nullptr;
    // A return names the receipt it reverses: a stored "12345678" goes out as "0012345678". If the
    // prepayment has no noted sign, null is sent.
    payload["sourceFiscalSign"] = sign && !sign->is_null() ? Json(u8(tenDigitSign(valueText(*sign)))) : Json(nullptr);
  }
  payload["paymentMethods"] = std::move(methods);
  payload["taxationType"] = numberJson(unit->taxationType);
  payload["nds"] = numberJson(unit->nds);

  const auto command =
      refund ? fiscal_registers::RegisterCommand::printFiscalReturn : fiscal_registers::RegisterCommand::printFiscalCheck;
  // Through the relay box the payload goes out whole, addresses included. A direct register gets
  // it without the three address keys but still with serialNumber.
  Json sent = payload;
  auto bluetooth = fiscal_registers::BluetoothArgument::never;
  if (!throughRelayBox) {
    // The channel puts the register's address keys first itself.
    sent.erase("fiscalIp");
    sent.erase("fiscalPort");
    sent.erase("bluetoothMacAddress");
    bluetooth = fiscal_registers::BluetoothArgument::always;
  }
  {
    // Written and awaited before the command leaves. From here on a crash leaves a note without a
    // reply, which the next call answers with a question instead of a second print. It also
    // replaces an older note when the cashier has said that nothing was printed.
    Json note{{"reservationId", u8(reservationId)},
              {"prepaymentTechnicalName", u8(prepaymentTechnicalName)},
              {"refundTechnicalName", textJson(refundName)}};
    auto noting = notes->safePut(noteKey, store::Value::fromJson(note));
    co_await std::move(noting);
  }
  tell("receiptRequested");
  fiscal_registers::RegisterReply reply;
  try {
    auto sending = fiscal_registers::sendRegisterCommand(command, reg, std::move(sent), registerRouteOf(_state, relayBox),
                                                         bluetooth);
    reply = co_await std::move(sending);
  } catch (...) {
    // The register may have printed: the note stays.
    const QString text = errorText(std::current_exception());
    if (!_stateAlive) co_return refusal(400, printFailedText);
    // chopped(1) takes the full stop off the fixed text, so the cause can follow after a colon.
    co_return withReservation(refusal(400, QString::fromUtf8(printFailedText).chopped(1) + QStringLiteral(": ") + text),
                              *reservation);
  }
  // The reply is not recorded in this case; the note stays without it, and a later call asks the
  // cashier.
  if (!_stateAlive) co_return refusal(400, printFailedText);
  tell("registerAnswered");
  // No reply, FAIL or text that is no JSON object leaves open whether the receipt was printed. The
  // note stays in these cases.
  if (!reply || *reply == QLatin1String("FAIL")) co_return withReservation(refusal(400, printFailedText), *reservation);
  const std::optional<Json> parsed = tryParseJson(u8(*reply));
  if (!parsed || !parsed->is_object()) co_return withReservation(refusal(400, printFailedText), *reservation);
  // An error in the register's own words means it refused the receipt, so the note goes and the
  // next attempt can print at once. For the two link failures of the relay box the note stays.
  if (const auto error = fiscal_registers::registerErrorText(*parsed)) {
    // The relay box's own words for a link it could not open are no answer of the register.
    const bool transport =
        *error == fiscal_registers::relayBoxFailureText(fiscal_registers::OnConnectionFailure::textA) ||
        *error == fiscal_registers::relayBoxFailureText(fiscal_registers::OnConnectionFailure::textB);
    if (!transport) {
      auto clearing = notes->safeDelete(noteKey);
      co_await std::move(clearing);
    }
    co_return withReservation(refusal(400, *error), *reservation);
  }
  auto recording = _recordPrintedReceipt(host, *reply, noteKey, prepaymentTechnicalName, reservationId, refundName,
                                         reservation);
  co_return co_await std::move(recording);
}

// Turns a register reply into the matching step of the prepayment. It is called with a fresh reply
// and, after an interruption, with the one kept in the note; both callers hold the busy flag. The
// reservation passed in serves for the prepayment's amount and for error answers, while the step
// itself loads the stored one again.
QCoro::Task<Json> TerminalReservationsRepository::_recordPrintedReceipt(QString host, QString reply, QString noteKey,
                                                                       QString prepaymentTechnicalName,
                                                                       QString reservationId,
                                                                       std::optional<QString> refundTechnicalName,
                                                                       ReservationPtr reservation) {
  using namespace prepayment_store;
  store::Box* notes = store::openedBox(store::boxes::dataBox);
  if (!notes) throw std::runtime_error("the data box is not open");
  PrepaymentStepValues step;
  QString action;
  QString requestId;
  try {
    if (refundTechnicalName) {
      // A refund is just marked as printed, under its own name as request id; nothing is read out
      // of the reply.
      action = QStringLiteral("refund_printed");
      requestId = *refundTechnicalName;
    } else {
      const Json parsed = parseJson(u8(reply));
      // The receipt may come as JSON text inside the reply or as a nested object. FAIL or any
      // other kind of value leaves receipt null, and the missing numbers are caught below.
      const Json* inner = json::member(parsed, "lastPrintedCheckJsonString");
      Json receipt;
      if (inner && inner->is_string() && inner->get<std::string>() != "FAIL") receipt = parseJson(inner->get<std::string>());
      else if (inner && inner->is_object()) receipt = *inner;
      // value() throws on anything but an object, hence the test before each of these reads.
      const QString document = receipt.is_object() ? valueText(receipt.value("documentNumber", Json())) : QString();
      const Json sign = receipt.is_object() ? receipt.value("fiscalSign", Json()) : Json();
      const QString signText = valueText(sign);
      // Printed, but without its numbers: the cashier has to look at the register (the note stays).
      if (document.isEmpty() || signText.isEmpty()) co_return withReservation(refusal(400, printFailedText), *reservation);
      const auto prepayment = prepaymentNamed(*reservation, prepaymentTechnicalName);
      Json evidence = Json::object();
      evidence["source"] = "fiscal";
      evidence["amountCents"] = prepayment ? prepayment->amountCents : 0;
      evidence["fiscalNumber"] = u8(document);
      // Throws when the sign is no whole number. As the reply is noted only further down, the note
      // then stays without it.
      evidence["fiscalSign"] = u8(decimalSign(sign));
      for (const char* key : {"kktSerialNumber", "fnSerialNumber"}) {
        const QString text = valueText(receipt.value(key, Json()));
        // The serial numbers are extras: an absent one is left out and does not stop the
        // recording, unlike the document number and the sign.
        if (!text.isEmpty()) evidence[key] = u8(text);
      }
      action = QStringLiteral("fiscal_result");
      requestId = prepaymentTechnicalName;
      step.status = QStringLiteral("confirmed");
      step.evidence = std::move(evidence);
    }
    // The answer first: a restart finishes the recording from it.
    Json note = notes->getJson(noteKey);
    // Only the reply is read back from a note, so starting from an empty object is enough when the
    // stored one cannot be used. After a restart the same reply is simply written again.
    if (!note.is_object()) note = Json::object();
    note["reply"] = u8(reply);
    auto noting = notes->safePut(noteKey, store::Value::fromJson(note));
    co_await std::move(noting);
  } catch (...) {
    co_return withReservation(refusal(400, QString::fromUtf8(printFailedText).chopped(1) + QStringLiteral(": ") +
                                               errorText(std::current_exception())),
                              *reservation);
  }
  // Goes past the public method on purpose, because printPrepaymentReceipt still holds the flag.
  auto recording = _updatePrepaymentAttempt(host, action, prepaymentTechnicalName, requestId, reservationId,
                                            std::move(step), true);
  Json answer = co_await std::move(recording);
  if (!_stateAlive) co_return answer;
  // A missing status counts as a failure. Unless the step answers 200 the note stays with its
  // reply, and the next print call records it again without using the register.
  if (answer.value("statusCode", 0) == 200) {
    if (receiptStepHook) receiptStepHook(QStringLiteral("receiptRecorded"));
    // Deleted last, once the step is saved. If the run ends before this, the next call finds the
    // receipt printed and clears the note itself.
    auto clearing = notes->safeDelete(noteKey);
    co_await std::move(clearing);
  } else if (!answer.contains("reservation")) {
    // The reservation as it was before printing, so that the caller has one to show after a
    // failure too.
    answer = withReservation(std::move(answer), *reservation);
  }
  co_return answer;
}

// ---- Check prepayments --------------------------------------------------------------

QCoro::Task<void> TerminalReservationsRepository::applyCheckPrepayments(std::shared_ptr<sales::Check> check) {
  if (!check || !check->reservationId) co_return;
  auto opening = openBox();
  store::Box* box = co_await std::move(opening);
  if (!_stateAlive) co_return;
  const QString key = scope() + *check->reservationId;
  // Copied out, like the shared pointer to the check, so the updating closure owns what it needs
  // and refers to nothing in this frame.
  const QString reservationId = *check->reservationId;
  // Read, changed and written under the key's lock; a refusal leaves the record as it was.
  auto updating = store::HiveWriteProtector::safeUpdate(
      *box, key, [check, reservationId](const store::Value& current) -> store::Value {
        // No map under the key means there is no reservation here to change; the value is handed
        // back as it came.
        if (!current.isMap()) return current;
        Json record = current.toJson();
        const auto reservation = sales::Reservation::fromJson(record, reservationId);
        const auto applied = reservation->applyCheckPrepayments(*check);
        // The same pointer back means the check changes nothing, so the stored value is returned
        // without being rebuilt.
        if (applied == reservation) return current;
        // Just the prepayments key is replaced. The rest of the record stays as read, including
        // fields that Reservation may not know. Without a list the key is set to null, not
        // removed.
        if (applied->prepayments) {
          Json list = Json::array();
          for (const auto& p : *applied->prepayments) list.push_back(p->toJson());
          record["prepayments"] = std::move(list);
        } else {
          record["prepayments"] = nullptr;
        }
        return store::Value::fromJson(record);
      });
  co_await std::move(updating);
}

}  // namespace zelmora::reservations
