// The payment screen in advance mode: one prepayment of a reservation led
// through the reservation store method by method, card amounts on the bank
// sheet, the receipt through the store, and the refunds.

#include "services/payment/payment_page_state.h"

#include "records/fiscal_group.h"
#include "records/payment_method.h"
#include "records/printer_device.h"
#include "records/reservation.h"
#include "records/staff_member.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "services/payment/tender_entry_page.h"
#include "services/reservations/reservations_repository.h"
#include "utils/async_lock.h"
#include "utils/error_text.h"
#include "utils/money.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QPointer>

#include <cmath>

namespace zelmora::payment {

namespace {

// A flow's end with the text the cashier reads; empty: a quiet end.
struct AdvanceFailure : std::runtime_error {
  // The message is kept twice: what() carries it as UTF-8 for a general handler, while _runAdvance
  // shows the QString. The base is built first, so the message is converted before it is moved
  // into the member.
  explicit AdvanceFailure(QString message) : std::runtime_error(message.toStdString()), text(std::move(message)) {}
  QString text;
};

// The fallback when the store gives no error text of its own, also used when the prepayment or
// refund cannot be read back.
const char* const kNotSaved = "Не удалось сохранить предоплату.";

// Being noreturn, it lets the callers use the checked value on the next line without a branch of
// their own.
[[noreturn]] void advanceFail(const char* text) { throw AdvanceFailure(QString::fromUtf8(text)); }

// Parses the stored JSON anew on each call, so a prepayment obtained earlier does not follow later
// answers and has to be read again. Absent, non-object and unreadable JSON all come back as null.
sales::ReservationPrepaymentPtr advancePrepaymentOf(const std::optional<Json>& json) {
  if (!json || !json->is_object()) return nullptr;
  try {
    return sales::ReservationPrepayment::fromJson(*json);
  } catch (...) {
    return nullptr;
  }
}

// Rounding is needed because the row holds a fractional amount: 19.99 * 100.0 is slightly below
// 1999 as a double, and truncation would lose a cent. An amount that cannot be rounded counts as
// 0.
qint64 advanceRowCents(const sales::PaymentMethod& row) {
  return money::roundHalfAwayFromZero(sales::valueOr0(row.appliedAmount) * 100.0).value_or(0);
}

// An empty string means that no result is recorded for the method; the flows then treat it as not
// started.
QString advanceResultStatus(const Json* results, const QString& method) {
  if (!results || !results->is_object()) return {};
  const auto it = results->find(u8(method));
  if (it == results->end() || !it->is_object()) return {};
  return json::optString(*it, "status").value_or(QString());
}

// The id under which the method's last attempt was recorded. A result for an uncertain attempt has
// to carry this id and not a new one.
QString advanceResultRequestId(const Json* results, const QString& method) {
  if (!results || !results->is_object()) return {};
  const auto it = results->find(u8(method));
  return it == results->end() || !it->is_object() ? QString() : json::optString(*it, "requestId").value_or(QString());
}

// Two decimals with a point, so 12550 cents read "125.50".
QString advanceAmountText(qint64 cents) { return QString::number(double(cents) / 100.0, 'f', 2); }

// The sheet's end and the callbacks it ran, awaited together.
struct AdvanceSheetWait {
  // The gate is locked once before the sheet opens, and that guard is kept in held. A second lock
  // then waits until settle releases it.
  AsyncLock gate;
  AsyncLock::Guard held;
  int running = 0;
  bool closed = false;
  // Both conditions are needed: the sheet may close while an approval is still being recorded, and
  // a callback may finish while the sheet is still open. It is therefore called after either
  // event.
  void settle() {
    if (closed && running == 0) held.release();
  }
};

}  // namespace

// ---- Values ---------------------------------------------------------------------------

std::optional<Json> PaymentPageState::advanceRefund() const {
  // Returns a copy of the entry, so it stays valid when acceptAdvanceResult replaces
  // advancePrepayment. Pointers taken with json::member point into that copy and live only as long
  // as it does.
  if (!advancePrepayment || !advancePrepayment->is_object()) return std::nullopt;
  const Json* refunds = json::member(*advancePrepayment, "refunds");
  if (!refunds || !refunds->is_array()) return std::nullopt;
  for (const Json& refund : *refunds)
    if (refund.is_object() && json::optString(refund, "requestId") == refundTechnicalName) return refund;
  return std::nullopt;
}

// Once a record exists, its amount wins over the rows. A cancelled refund counts only what was
// collected before the cancellation, and a running one its full planned amount. Without a record
// the rows are summed in cents, so no fractions add up.
qint64 PaymentPageState::advanceAmountCents() const {
  if (_inputs.returnPrepayment) {
    if (const std::optional<Json> refund = advanceRefund()) {
      const bool cancelled = json::member(*refund, "cancelled") && (*refund)["cancelled"] == true;
      return cancelled ? sales::ReservationPrepayment::refundCollectedCents(*refund)
                       : refund->value("amountCents", qint64(0));
    }
  } else if (const auto prepayment = advancePrepaymentOf(advancePrepayment)) {
    return prepayment->amountCents;
  }
  qint64 sum = 0;
  for (const auto& row : paymentMethods)
    if (row) sum += advanceRowCents(*row);
  return sum;
}

// The amounts can be edited only until the prepayment, or in return mode the refund, has been
// recorded; after that the record decides what is paid.
bool PaymentPageState::advanceInputsLocked() const {
  if (paymentInProgress) return true;
  return _inputs.returnPrepayment ? advanceRefund().has_value() : advancePrepayment.has_value();
}

qint64 PaymentPageState::advanceAvailableCents() const {
  const auto prepayment = advancePrepaymentOf(advancePrepayment);
  return prepayment ? prepayment->availableCents() : 0;
}

// A refund can be cancelled only when the outcome of each method is known. One "uncertain" result
// blocks it, since that money may already have gone to the guest.
bool PaymentPageState::advanceRefundCancellable() const {
  const std::optional<Json> refund = advanceRefund();
  if (!refund) return false;
  const Json* results = json::member(*refund, "paymentResults");
  if (!results || !results->is_object()) return false;
  if (json::optString(*refund, "status") == QLatin1String("confirmed")) return false;
  if (json::member(*refund, "cancelled") && (*refund)["cancelled"] == true) return false;
  for (auto it = results->begin(); it != results->end(); ++it)
    if (json::optString(it.value(), "status") == QLatin1String("uncertain")) return false;
  return true;
}

// A repository given with the inputs comes first; otherwise the host's is fetched at the first
// call and kept for the later ones.
reservations::ReservationsRepository& PaymentPageState::advanceRepository() {
  if (_inputs.reservationsRepository) return *_inputs.reservationsRepository;
  if (!_advanceRepository) _advanceRepository = _host.reservationsRepository();
  return *_advanceRepository;
}

QString PaymentPageState::_advanceHost() const { return _host.mobileApiHost().value_or(QString()); }

// Falls back to the technical name, so the cashier's question still names the method when no row
// matches.
QString PaymentPageState::_tenderName(const QString& technicalName) const {
  for (const auto& row : paymentMethods)
    if (row && row->technicalName == technicalName) return row->name;
  return technicalName;
}

// ---- Opening --------------------------------------------------------------------------

void PaymentPageState::_openAdvance() {
  const auto prepayment = advancePrepaymentOf(advancePrepayment);
  if (!prepayment) return;
  // The record may name a method that the screen does not offer, so a row is added for it and its
  // amount is not lost from the total. The pointer is returned by value, which keeps it valid when
  // the list grows.
  auto rowOf = [this](const QString& key) -> PaymentMethodPtr {
    for (const auto& row : paymentMethods)
      if (row && row->technicalName == key) return row;
    auto added = std::make_shared<sales::PaymentMethod>();
    added->name = key;
    added->technicalName = key;
    added->chooseIcon();
    paymentMethods.push_back(added);
    return added;
  };
  // Amounts left from before are cleared first, because the record may not mention each row.
  for (const auto& row : paymentMethods)
    if (row) row->appliedAmount = sales::Number(0.0);
  if (!_inputs.returnPrepayment) {
    for (const auto& [key, cents] : prepayment->paymentMethodsCents) rowOf(key)->appliedAmount = sales::Number(double(cents) / 100.0);
  } else {
    // What to pay back: the started refund's methods, else what each method may still return.
    sales::CentsMap methods;
    // For a new refund the sum of the methods is held to what is still available; a started one
    // replaces this target below.
    qint64 target = prepayment->availableCents();
    if (const std::optional<Json> refund = advanceRefund()) {
      const bool cancelled = json::member(*refund, "cancelled") && (*refund)["cancelled"] == true;
      const Json* results = json::member(*refund, "paymentResults");
      methods = sales::readCentsMap(*refund, "paymentMethodsCents");
      // After a cancellation only the confirmed methods returned money, so the others are dropped
      // from the list.
      if (cancelled) {
        sales::CentsMap kept;
        for (const auto& [key, cents] : methods)
          if (advanceResultStatus(results, key) == u"confirmed") kept.set(key, cents);
        methods = kept;
      }
      target = advanceAmountCents();
    } else {
      methods = prepayment->refundableMethodsCents();
    }
    for (const auto& [key, cents] : methods)
      if (cents > 0) rowOf(key);
    // Removes null rows as well as rows with nothing to return. The loops below dereference both
    // the row and the result of find, which relies on this step.
    std::erase_if(paymentMethods, [&](const PaymentMethodPtr& row) {
      const qint64* cents = row ? methods.find(row->technicalName) : nullptr;
      return !cents || *cents <= 0;
    });
    qint64 sum = 0;
    for (const auto& row : paymentMethods) sum += *methods.find(row->technicalName);
    // The methods together may offer more than the target. The surplus is taken from the rows in
    // list order: with cash 2000, card 3000 and a target of 2500 the excess is 2500, so cash drops
    // to 0 and card to 2500.
    qint64 excess = std::max<qint64>(0, sum - target);
    for (const auto& row : paymentMethods) {
      qint64 cents = *methods.find(row->technicalName);
      const qint64 off = std::min(cents, excess);
      cents -= off;
      excess -= off;
      row->appliedAmount = sales::Number(double(cents) / 100.0);
    }
    // The card payment's bank references, for a card refund.
    const Json* results = prepayment->paymentResults.get();
    // _refundAdvance refuses a terminal refund without this RRN, and the bank sheet compares it
    // with the RRN of the approval.
    if (activeFiscalGroup && results && results->is_object() && results->contains("card")) {
      const Json* evidence = json::member((*results)["card"], "evidence");
      if (evidence && evidence->is_object()) {
        activeFiscalGroup->bankPaymentRRN = json::optString(*evidence, "bankPaymentRRN");
        activeFiscalGroup->bankPaymentAuthCode = json::optString(*evidence, "bankPaymentAuthCode");
      }
    }
    if (!paymentMethods.empty()) selectedPaymentMethod = paymentMethods.front()->technicalName;
  }
  calculateTotalAppliedAmount();
}

// ---- Store answers ---------------------------------------------------------------------

void PaymentPageState::acceptAdvanceResult(const Json& answer) {
  const Json* record = answer.is_object() ? json::member(answer, "reservation") : nullptr;
  if (record && record->is_object()) {
    advanceReservation = sales::Reservation::fromJson(*record, json::optString(*record, "_id"));
    // Cleared before the search, so a reply that lacks this prepayment counts as a failure and
    // does not leave the old copy in place.
    advancePrepayment.reset();
    for (const auto& p : sales::reservationPrepayments(*advanceReservation))
      if (p && p->prepaymentTechnicalName == advanceTechnicalName) advancePrepayment = p->toJson();
    setState();
  }
  // A missing or null statusCode is accepted as success, provided that the record and the
  // prepayment are there.
  const Json* status = answer.is_object() ? json::member(answer, "statusCode") : nullptr;
  const bool good = answer.is_object() && (!status || status->is_null() || *status == 200) && record &&
                    record->is_object() && advancePrepayment;
  if (good) return;
  const std::optional<QString> error = answer.is_object() ? json::optString(answer, "error") : std::nullopt;
  throw AdvanceFailure(error && !error->isEmpty() ? *error : QString::fromUtf8(kNotSaved));
}

// Wraps the loaded reservation in the same shape as a step's answer, so that acceptAdvanceResult
// handles both. An answer without a reservation and without a status becomes 404, which makes it
// throw.
QCoro::Task<void> PaymentPageState::_loadAdvanceReservation() {
  const QString id = advanceReservation && advanceReservation->id ? *advanceReservation->id : QString();
  auto loading = advanceRepository().loadReservationById(_advanceHost(), id);
  const std::optional<reservations::ReservationAnswer> answer = co_await std::move(loading);
  Json reply = Json::object();
  if (answer && answer->reservation) {
    reply["statusCode"] = 200;
    reply["reservation"] = answer->reservation->toJson();
  } else {
    reply["statusCode"] = answer && answer->statusCode ? *answer->statusCode : 404;
    if (answer && answer->error) reply["error"] = u8(*answer->error);
  }
  acceptAdvanceResult(reply);
}

// Sends one step and returns the raw answer; the caller has to hand it to acceptAdvanceResult, or
// the screen keeps the old state.
QCoro::Task<Json> PaymentPageState::_advanceStep(QString action, QString requestId, std::optional<QString> method,
                                                 std::optional<QString> status, std::optional<Json> evidence,
                                                 std::optional<Json> methodsCents, bool refund) {
  reservations::PrepaymentStepValues values;
  values.paymentMethod = std::move(method);
  values.status = std::move(status);
  values.evidence = std::move(evidence);
  values.paymentMethodsCents = std::move(methodsCents);
  // Set for steps on a method inside a refund. start_refund and cancel_refund pass false, because
  // there the request id is the refund's technical name itself.
  if (refund) values.refundTechnicalName = refundTechnicalName;
  const QString id = advanceReservation && advanceReservation->id ? *advanceReservation->id : QString();
  auto stepping = advanceRepository().updatePrepaymentAttempt(_advanceHost(), std::move(action), advanceTechnicalName,
                                                              std::move(requestId), id, std::move(values));
  co_return co_await std::move(stepping);
}

// ---- Flows ---------------------------------------------------------------------------------

QCoro::Task<void> PaymentPageState::payReservationAdvance() {
  auto running = _runAdvance(_inputs.returnPrepayment ? 1 : 0);
  co_await std::move(running);
}

QCoro::Task<void> PaymentPageState::refundReservationAdvance() {
  auto running = _runAdvance(1);
  co_await std::move(running);
}

QCoro::Task<void> PaymentPageState::cancelAdvanceRefund() {
  auto running = _runAdvance(2);
  co_await std::move(running);
}

// The common frame of the three flows: 0 pays, 1 refunds, 2 cancels a refund. The flows report
// trouble by throwing, and this is the place where it becomes a text on the screen.
QCoro::Task<void> PaymentPageState::_runAdvance(int flow) {
  if (!advanceMode() || paymentInProgress) co_return;
  // The run finishes what it started even when the screen goes meanwhile.
  const std::shared_ptr<PaymentPageState> keep = weak_from_this().lock();
  // A copy of the shared flag, so it can be read after the flow without going through the object.
  const std::shared_ptr<bool> alive = _alive;
  // Set before the first await, so a second tap during the run returns at the guard above.
  paymentInProgress = true;
  setState();
  std::optional<QString> failure;
  bool done = false;
  try {
    if (flow == 0) {
      auto paying = _payAdvance();
      co_await std::move(paying);
    } else if (flow == 1) {
      auto refunding = _refundAdvance();
      co_await std::move(refunding);
    } else {
      auto cancelling = _cancelAdvanceRefund();
      co_await std::move(cancelling);
    }
    done = true;
  } catch (const AdvanceFailure& f) {
    // Thrown with an empty text when the cashier cancels or the outcome is already on the screen;
    // the page then stays open without a message.
    failure = f.text;
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (!*alive) co_return;
  paymentInProgress = false;
  setState();
  // Only a flow that ran to its end closes the page. After a failure it stays, and the next run
  // continues from the recorded state.
  if (done) {
    if (mounted() && ui.closePage) ui.closePage();
    co_return;
  }
  if (failure && !failure->isEmpty() && mounted()) _showError(*failure);
}

// Pays the methods one after another, recording each in the store. A repeated run reloads the
// record and skips what is confirmed, so an interrupted prepayment continues where it stopped.
QCoro::Task<void> PaymentPageState::_payAdvance() {
  const auto staff = _host.staffMember();
  if (!staff) advanceFail("Сотрудник не авторизован. Выполните авторизацию через пин-код и повторите действие.");
  // A receipt is expected when the prepayment says so, else when the unit fiscalizes this group.
  bool receiptExpected = false;
  // A boolean stored with the prepayment wins over the unit's present setting, so a resumed
  // prepayment keeps the choice it was created with.
  const Json* flag = advancePrepayment ? json::member(*advancePrepayment, "fiscalization") : nullptr;
  if (flag && flag->is_boolean()) {
    receiptExpected = flag->get<bool>();
  } else if (activeFiscalGroup && activeFiscalGroup->businessUnitId) {
    const auto unit = _host.businessUnitById(*activeFiscalGroup->businessUnitId);
    receiptExpected = unit && unit->fiscalization == true && !cashFiscalizationDisabled(*activeFiscalGroup);
  }
  // Checked before money moves, since the receipt is printed only after the methods are paid.
  if (receiptExpected && (!staff->inn || staff->inn->isEmpty()))
    advanceFail("У сотрудника не указан ИНН. Проставьте сотруднику ИНН и повторите действие.");

  if (!advancePrepayment) {
    const qint64 amount = advanceAmountCents();
    // The amount has to lie between 1 cent and 100000000000 cents, which is 1000000000.00. The
    // unit id is needed as well, because it is sent when the attempt is created.
    if (!paidAmountIsValid(*this) || amount < 1 || amount > 100000000000LL || !activeFiscalGroup ||
        !activeFiscalGroup->businessUnitId) {
      advanceFail("Проверьте сумму предоплаты и способы оплаты.");
    }
    // Rows below one cent are left out, so the walk later sees only methods with an amount.
    Json methods = Json::object();
    for (const auto& row : paymentMethods)
      if (row && advanceRowCents(*row) >= 1) methods[u8(row->technicalName)] = advanceRowCents(*row);
    const QString id = advanceReservation && advanceReservation->id ? *advanceReservation->id : QString();
    auto creating = advanceRepository().createPrepaymentAttempt(_advanceHost(), amount, *activeFiscalGroup->businessUnitId,
                                                               std::move(methods), advanceTechnicalName, id);
    const Json created = co_await std::move(creating);
    acceptAdvanceResult(created);
  } else {
    // The stored record may be newer than the screen's copy, so the statuses are refreshed before
    // any method is charged.
    auto loading = _loadAdvanceReservation();
    co_await std::move(loading);
  }

  auto prepayment = advancePrepaymentOf(advancePrepayment);
  if (!prepayment) advanceFail(kNotSaved);
  auto needsReceipt = [&] { return prepayment->fiscalization == true; };
  // Nothing is left to do: the run ends as a success and the page closes. A prepayment that is
  // paid but lacks its receipt goes on; its confirmed methods are skipped and only the printing
  // remains.
  if (prepayment->status == u"confirmed" && (!needsReceipt() || prepayment->fiscalStatus == u"confirmed")) co_return;

  const DevicePtr terminal = findIntegratedBankTerminal(prepayment->businessUnitId);
  const bool sber = terminal && terminal->bankTerminalProtocol == QLatin1String("sber");
  // A copy, because prepayment is replaced inside the loop and the iteration must not hang on the
  // object being replaced.
  const sales::CentsMap walk = prepayment->paymentMethodsCents;
  for (const auto& [method, cents] : walk) {
    // Each accepted answer replaces the record, so the status of this method is read from the
    // latest one.
    prepayment = advancePrepaymentOf(advancePrepayment);
    const Json* results = prepayment ? prepayment->paymentResults.get() : nullptr;
    const QString status = advanceResultStatus(results, method);
    // This skip keeps a resumed run from charging a method twice.
    if (status == u"confirmed") continue;
    const bool card = method == u"card";
    QString requestId;
    bool recovery = false;
    // No device can tell whether such money arrived, so the cashier is asked. Without a dialog the
    // answer stays cancel, and nothing is recorded.
    if (status == u"uncertain" && !card) {
      const QString ownId = advanceResultRequestId(results, method);
      AdvanceCheckAnswer answer = AdvanceCheckAnswer::cancel;
      if (ui.askAdvanceCheck) {
        auto asking = ui.askAdvanceCheck(false, advanceAmountText(cents), _tenderName(method));
        answer = co_await std::move(asking);
      }
      if (answer == AdvanceCheckAnswer::cancel) throw AdvanceFailure(QString());
      const bool received = answer == AdvanceCheckAnswer::moneyMoved;
      const Json evidence = received ? Json{{"source", "manual"}, {"amountCents", cents}}
                                     : Json{{"source", "manual"}, {"resultCode", "not_received"}};
      // Closes the uncertain attempt under its own request id. A "failed" result ends the run
      // quietly, and the next run starts the method with a new id.
      auto recording = _advanceStep(QStringLiteral("payment_result"), ownId, method,
                                    received ? QStringLiteral("confirmed") : QStringLiteral("failed"), evidence,
                                    std::nullopt, false);
      const Json recorded = co_await std::move(recording);
      acceptAdvanceResult(recorded);
      if (!received) throw AdvanceFailure(QString());
      continue;
    }
    if (status == u"uncertain" && card) {
      // Only a terminal with the "sber" protocol is asked again about an earlier operation. With
      // any other, or with none, the run stops here, because a new charge could take the money
      // twice.
      if (!sber) {
        advanceFail("Результат оплаты неизвестен. Сверьте получение денег перед продолжением; повторное списание "
                    "заблокировано.");
      }
      // The old id goes to the sheet with recoverOnly set, so the earlier operation is looked up
      // under the id it was started with.
      requestId = advanceResultRequestId(results, method);
      recovery = true;
    } else {
      requestId = uuidV4();
      // The start is recorded before the sheet opens. If the store refuses it, acceptAdvanceResult
      // throws and no charge is sent.
      auto starting = _advanceStep(QStringLiteral("start_payment"), requestId, method, std::nullopt, std::nullopt,
                                   std::nullopt, false);
      const Json started = co_await std::move(starting);
      acceptAdvanceResult(started);
    }
    if (card && terminal) {
      // The sheet's callbacks record the result themselves, so there is no payment_result step on
      // this path.
      auto sheet = _runAdvanceBankSheet(cents, requestId, recovery, false, terminal);
      const bool confirmed = co_await std::move(sheet);
      if (!confirmed)
        advanceFail("Предоплата не завершена. Полученные суммы сохранены; продолжите из карточки предоплаты.");
      continue;
    }
    // Cash and other methods without a terminal, including a card when no integrated terminal is
    // found, are recorded as received right after their start.
    auto recording = _advanceStep(QStringLiteral("payment_result"), requestId, method, QStringLiteral("confirmed"),
                                  Json{{"source", "manual"}, {"amountCents", cents}}, std::nullopt, false);
    const Json recorded = co_await std::move(recording);
    acceptAdvanceResult(recorded);
  }
  // Read again, as the loop has changed the record. The receipt comes last, when each method in
  // the walk is confirmed.
  prepayment = advancePrepaymentOf(advancePrepayment);
  if (prepayment && prepayment->fiscalization == true && prepayment->fiscalStatus != u"confirmed") {
    auto printing = _printAdvanceReceipt(std::nullopt);
    co_await std::move(printing);
  }
}

// Without a refund name the prepayment's own receipt is printed, otherwise that refund's.
QCoro::Task<void> PaymentPageState::_printAdvanceReceipt(std::optional<QString> refund) {
  const QString id = advanceReservation && advanceReservation->id ? *advanceReservation->id : QString();
  reservations::PrepaymentReceiptValues values;
  values.refundTechnicalName = refund;
  auto printing = advanceRepository().printPrepaymentReceipt(_advanceHost(), advanceTechnicalName, id, values);
  Json answer = co_await std::move(printing);
  // An earlier request's answer never came: print again only on the cashier's word.
  if (answer.is_object() && answer.value("receiptRequested", false) == true) {
    // Without a dialog the receipt counts as not missing, so nothing is printed a second time.
    bool missing = false;
    if (ui.confirmReceiptMissing) {
      auto asking = ui.confirmReceiptMissing(json::optString(answer, "error").value_or(QString()));
      missing = co_await std::move(asking);
    }
    if (!missing) {
      if (answer.contains("reservation")) {
        // The answer carries an error, which would make acceptAdvanceResult throw its text. The
        // copy drops it and sets 200, so the record is taken over and the run then ends quietly.
        Json kept = answer;
        kept.erase("error");
        kept["statusCode"] = 200;
        acceptAdvanceResult(kept);
      }
      throw AdvanceFailure(QString());
    }
    // Tells the store that the cashier found no receipt on the register; the same request is then
    // sent once more.
    values.receiptNotOnRegister = true;
    auto again = advanceRepository().printPrepaymentReceipt(_advanceHost(), advanceTechnicalName, id, values);
    answer = co_await std::move(again);
  }
  acceptAdvanceResult(answer);
}

// Opens the sheet and waits until it is closed and its callbacks have finished. The result is true
// only if the stored record then shows the card as confirmed.
QCoro::Task<bool> PaymentPageState::_runAdvanceBankSheet(qint64 cents, QString requestId, bool recovery, bool refund,
                                                         DevicePtr terminal) {
  // Shared with the callbacks, which the sheet may still hold after this coroutine has ended.
  auto wait = std::make_shared<AdvanceSheetWait>();
  {
    auto taking = wait->gate.lock();
    // The first lock is taken before the sheet can call back, so an early close has a guard to
    // release.
    wait->held = co_await std::move(taking);
  }
  auto anotherCard = std::make_shared<bool>(false);
  // The callbacks may run after the page state is gone; the pointer then reads null and they skip
  // the recording.
  QPointer<PaymentPageState> self(this);
  BankSheetRequest request;
  // The sheet takes whole currency units, so 12550 cents become 125.5.
  request.amount = double(cents) / 100.0;
  request.operationCode = refund ? QStringLiteral("REF") : QStringLiteral("PUR");
  request.bankTerminal = terminal;
  // The check standing for the advance.
  auto standing = std::make_shared<sales::Check>();
  standing->checkHumanName = advanceReservation && advanceReservation->reservationNumber &&
                                     !advanceReservation->reservationNumber->isEmpty()
                                 ? *advanceReservation->reservationNumber
                                 : QStringLiteral("Аванс");
  standing->checkTechnicalName = refund ? refundTechnicalName : advanceTechnicalName;
  standing->cloudPrefix = _inputs.check->cloudPrefix;
  standing->organizationId = advanceReservation ? advanceReservation->organizationId : _inputs.check->organizationId;
  standing->appliedGiftCents = 0;
  standing->checkOperationNumber = sales::Number(qint64(0));
  if (activeFiscalGroup) standing->fiscalGroups.push_back(activeFiscalGroup);
  request.check = standing;
  request.group = activeFiscalGroup;
  request.requestId = requestId;
  request.advanceReservationId = advanceReservation ? advanceReservation->id : std::nullopt;
  request.recoverOnly = recovery;
  // The cashier cannot simply dismiss the sheet, as the wait below ends only through the closed
  // callback.
  request.dismissible = false;
  // Taken before the sheet opens, so the approval is compared with the RRN of the original
  // payment.
  const std::optional<QString> paidRrn = activeFiscalGroup ? activeFiscalGroup->bankPaymentRRN : std::nullopt;
  // Returns whether the approval was recorded, so the sheet learns when the store did not take it.
  request.approved = [self, wait, cents, requestId, refund, paidRrn, anotherCard](
                         std::optional<QString> rrn, std::optional<QString> authCode) -> QCoro::Task<bool> {
    // The frame's own copy: the sheet that holds this lambda may go first.
    const std::shared_ptr<AdvanceSheetWait> held = wait;
    // Raised before the await. If the sheet closes during the recording, settle sees a running
    // callback and keeps the gate shut.
    ++held->running;
    bool taken = false;
    if (self) {
      // An approved refund stands whatever card it went to: recorded first, the cashier told after.
      if (refund && rrn && paidRrn && !rrn->isEmpty() && *rrn != *paidRrn) *anotherCard = true;
      if (paymentStepHook) paymentStepHook(QStringLiteral("advanceBankApproved"));
      auto confirming = self->confirmAdvanceBankPayment(cents, requestId, rrn, authCode);
      taken = co_await std::move(confirming);
    }
    --held->running;
    held->settle();
    co_return taken;
  };
  request.declined = [self, wait, requestId]() -> QCoro::Task<void> {
    const std::shared_ptr<AdvanceSheetWait> held = wait;  // the frame's own copy
    // Counted like an approval, so the flow does not read the record before the refusal is in it.
    ++held->running;
    if (self) {
      auto declining = self->declineAdvanceBankPayment(requestId);
      co_await std::move(declining);
    }
    --held->running;
    held->settle();
  };
  request.closed = [wait](QString) {
    wait->closed = true;
    wait->settle();
  };
  if (ui.openBankSheet) {
    ui.openBankSheet(std::move(request));
  } else {
    // With no sheet to open, the wait is ended by hand; otherwise the second lock below would
    // never be granted.
    wait->closed = true;
    wait->settle();
  }
  {
    // Granted once settle has released the first guard. It marks the end of the sheet together
    // with its recordings.
    auto ending = wait->gate.lock();
    AsyncLock::Guard ended = co_await std::move(ending);
  }
  // Checked before any member is touched, since the object may have gone during the wait.
  if (!self) co_return false;
  // The outcome is taken from the stored record and not from the callback, so an approval that
  // could not be recorded does not count as confirmed.
  const auto prepayment = advancePrepaymentOf(advancePrepayment);
  const Json* results = prepayment ? prepayment->paymentResults.get() : nullptr;
  const std::optional<Json> entry = refund ? advanceRefund() : std::nullopt;
  // A refund keeps its results in its own entry. The pointer leads into the local copy, which
  // therefore has to stay in scope until the status is read.
  if (refund) results = entry ? json::member(*entry, "paymentResults") : nullptr;
  const bool confirmed = advanceResultStatus(results, QStringLiteral("card")) == u"confirmed";
  if (confirmed && *anotherCard && ui.showWarningDialog) {
    auto warning = ui.showWarningDialog(
        QStringLiteral("Банк одобрил возврат на другую карту. Возврат записан; сообщите гостю, на какую карту он "
                       "поступит."));
    co_await std::move(warning);
  }
  co_return confirmed;
}

// Turns any failure into false and does not throw, because it runs inside the sheet's callback and
// not under _runAdvance's handler.
QCoro::Task<bool> PaymentPageState::confirmAdvanceBankPayment(qint64 cents, QString requestId,
                                                              std::optional<QString> rrn,
                                                              std::optional<QString> authCode) {
  Json evidence = Json::object();
  evidence["source"] = "bank";
  evidence["amountCents"] = cents;
  // The request id ties the bank's answer to the attempt recorded by start_payment. RRN and
  // authorization code are added only when the bank gave them.
  evidence["reference"] = u8(requestId);
  if (rrn && !rrn->isEmpty()) evidence["bankPaymentRRN"] = u8(*rrn);
  if (authCode && !authCode->isEmpty()) evidence["bankPaymentAuthCode"] = u8(*authCode);
  try {
    auto recording = _advanceStep(QStringLiteral("payment_result"), requestId, QStringLiteral("card"),
                                  QStringLiteral("confirmed"), evidence, std::nullopt, _inputs.returnPrepayment);
    const Json recorded = co_await std::move(recording);
    acceptAdvanceResult(recorded);
    co_return true;
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<bool> PaymentPageState::declineAdvanceBankPayment(QString requestId) {
  try {
    // Records the attempt as failed, not uncertain, so the next run may start the card again under
    // a new id.
    auto recording = _advanceStep(QStringLiteral("payment_result"), requestId, QStringLiteral("card"),
                                  QStringLiteral("failed"), Json{{"source", "bank"}, {"resultCode", "declined_or_not_sent"}},
                                  std::nullopt, _inputs.returnPrepayment);
    const Json recorded = co_await std::move(recording);
    acceptAdvanceResult(recorded);
    co_return true;
  } catch (...) {
    co_return false;
  }
}

// Mirrors _payAdvance for the way back: start the refund once, return each method, then print. The
// refund's technical name stays the same across runs, which is how a repeated run finds the entry
// it has started.
QCoro::Task<void> PaymentPageState::_refundAdvance() {
  {
    auto loading = _loadAdvanceReservation();
    co_await std::move(loading);
  }
  // An existing entry is continued with its stored amounts; the rows are read only for a new
  // refund.
  if (!advanceRefund()) {
    if (!paidAmountIsValid(*this)) advanceFail("Проверьте сумму возврата предоплаты.");
    Json methods = Json::object();
    for (const auto& row : paymentMethods)
      if (row && advanceRowCents(*row) >= 1) methods[u8(row->technicalName)] = advanceRowCents(*row);
    auto starting = _advanceStep(QStringLiteral("start_refund"), refundTechnicalName, std::nullopt, std::nullopt,
                                 std::nullopt, std::move(methods), false);
    const Json started = co_await std::move(starting);
    acceptAdvanceResult(started);
  }
  auto prepayment = advancePrepaymentOf(advancePrepayment);
  std::optional<Json> refund = advanceRefund();
  if (!prepayment || !refund) advanceFail(kNotSaved);
  const DevicePtr terminal = findIntegratedBankTerminal(prepayment->businessUnitId);
  const bool sber = terminal && terminal->bankTerminalProtocol == QLatin1String("sber");
  // Card first, then the others in their order.
  const sales::CentsMap given = sales::readCentsMap(*refund, "paymentMethodsCents");
  // Card is set first, and the loop sets it again with the same cents. With cash 2000 and card
  // 3000 given, the card refund is tried before the cash is handed out.
  sales::CentsMap walk;
  if (const qint64* card = given.find(QStringLiteral("card"))) walk.set(QStringLiteral("card"), *card);
  for (const auto& [method, cents] : given) walk.set(method, cents);
  const bool cancelled = json::member(*refund, "cancelled") && (*refund)["cancelled"] == true;
  const Json* tracked = json::member(*refund, "paymentResults");
  // After a cancellation no further money is returned, and the run goes straight to the receipt
  // check below.
  if (!cancelled && tracked && tracked->is_object()) {
    for (const auto& [method, cents] : walk) {
      refund = advanceRefund();
      const Json* results = refund ? json::member(*refund, "paymentResults") : nullptr;
      const QString status = advanceResultStatus(results, method);
      if (status == u"confirmed") continue;
      // A card without an integrated terminal is handled like cash, on the cashier's word.
      const bool bankCard = method == u"card" && terminal;
      const std::optional<QString> paidRrn = activeFiscalGroup ? activeFiscalGroup->bankPaymentRRN : std::nullopt;
      // The terminal refund refers to the original payment, so it stops before an attempt is
      // recorded when that reference is missing.
      if (bankCard && (!paidRrn || paidRrn->isEmpty())) advanceFail("Не найден RRN банковской оплаты для юр. лица.");
      QString requestId;
      bool recovery = false;
      // The cashier also decides for a terminal card whose protocol is not "sber". In _payAdvance
      // the same state stops the run.
      if (status == u"uncertain" && !(bankCard && sber)) {
        const QString ownId = advanceResultRequestId(results, method);
        AdvanceCheckAnswer answer = AdvanceCheckAnswer::cancel;
        if (ui.askAdvanceCheck) {
          auto asking = ui.askAdvanceCheck(true, advanceAmountText(cents), _tenderName(method));
          answer = co_await std::move(asking);
        }
        if (answer == AdvanceCheckAnswer::cancel) throw AdvanceFailure(QString());
        const bool returned = answer == AdvanceCheckAnswer::moneyMoved;
        Json evidence;
        if (returned) {
          // For a terminal card the evidence names the bank and the RRN of the original payment,
          // as no approval of the refund itself is at hand here.
          evidence = Json{{"source", bankCard ? "bank" : "manual"}, {"amountCents", cents}};
          if (bankCard) evidence["bankPaymentRRN"] = u8(*paidRrn);
        } else {
          evidence = Json{{"source", "manual"}, {"resultCode", "not_returned"}};
        }
        auto recording = _advanceStep(QStringLiteral("payment_result"), ownId, method,
                                      returned ? QStringLiteral("confirmed") : QStringLiteral("failed"), evidence,
                                      std::nullopt, true);
        const Json recorded = co_await std::move(recording);
        acceptAdvanceResult(recorded);
        // The failed payout is recorded, and the quiet end leaves the refund open for another run
        // or for its cancellation.
        if (!returned) throw AdvanceFailure(QString());
        continue;
      }
      // Only a "sber" terminal card gets here while uncertain; the other cases have left the
      // iteration above.
      if (status == u"uncertain") {
        requestId = advanceResultRequestId(results, method);
        recovery = true;
      } else {
        requestId = uuidV4();
        auto starting = _advanceStep(QStringLiteral("start_payment"), requestId, method, std::nullopt, std::nullopt,
                                     std::nullopt, true);
        const Json started = co_await std::move(starting);
        acceptAdvanceResult(started);
      }
      if (bankCard) {
        auto sheet = _runAdvanceBankSheet(cents, requestId, recovery, true, terminal);
        const bool confirmed = co_await std::move(sheet);
        // The panel offers the cancellation from here.
        if (!confirmed) throw AdvanceFailure(QString());
        continue;
      }
      // Reached by methods without a terminal: start and result are recorded back to back, with
      // true marking both as steps of the refund.
      auto recording = _advanceStep(QStringLiteral("payment_result"), requestId, method, QStringLiteral("confirmed"),
                                    Json{{"source", "manual"}, {"amountCents", cents}}, std::nullopt, true);
      const Json recorded = co_await std::move(recording);
      acceptAdvanceResult(recorded);
    }
  }
  // Both are read again, because the payouts have changed the record since the loop began.
  refund = advanceRefund();
  prepayment = advancePrepaymentOf(advancePrepayment);
  // A receipt is due only when money was really returned and the refund is not yet marked as
  // printed, so a repeated run does not ask for it again.
  if (refund && prepayment && sales::ReservationPrepayment::refundCollectedCents(*refund) > 0 &&
      prepayment->fiscalization == true && !(json::member(*refund, "fiscalPrinted") && (*refund)["fiscalPrinted"] == true)) {
    auto printing = _printAdvanceReceipt(refundTechnicalName);
    co_await std::move(printing);
  }
}

// Stops a refund that is partly done. The store's answer is accepted first, and a refusal throws
// there, so no receipt is printed for a cancellation that did not take place.
QCoro::Task<void> PaymentPageState::_cancelAdvanceRefund() {
  auto cancelling = _advanceStep(QStringLiteral("cancel_refund"), refundTechnicalName, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt, false);
  const Json cancelled = co_await std::move(cancelling);
  acceptAdvanceResult(cancelled);
  const std::optional<Json> refund = advanceRefund();
  const auto prepayment = advancePrepaymentOf(advancePrepayment);
  // Money returned before the cancellation still needs its refund receipt. With card 3000 returned
  // and cash 2000 not, the cancelled refund is printed for what was collected; with nothing
  // collected there is no receipt.
  if (refund && prepayment && sales::ReservationPrepayment::refundCollectedCents(*refund) > 0 &&
      prepayment->fiscalization == true) {
    auto printing = _printAdvanceReceipt(refundTechnicalName);
    co_await std::move(printing);
  }
}

}  // namespace zelmora::payment
