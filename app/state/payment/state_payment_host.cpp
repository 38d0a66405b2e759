/*
 * Answers the payment screen's questions and requests by passing them to the AppStateModel, so the
 * data stays there and the host keeps just a pricing engine of its own. Price calls go through
 * that engine, built on first use. Coroutines that use the state read `_state` before their first
 * suspension and then await the result; loadReservationById also holds a guard, which it tests
 * after waiting. That method and applyCheckPrepayments do more than forward: the first closes its
 * repository and turns the answer into JSON, the second replaces a refused result with a plain
 * copy.
 */
#include "state/payment/state_payment_host.h"

#include "records/check.h"
#include "records/pending_operation.h"
#include "records/printer_device.h"
#include "records/reservation.h"
#include "services/bank/bank_terminal_service.h"
#include "services/catalog/product_information.h"
#include "services/fiscal_registers/register_router.h"
#include "services/pricing/pricing_engine.h"
#include "services/reservations/reservations_repository.h"
#include "state/app_state_model.h"
#include "state/fiscal_register_route.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

StatePaymentHost::StatePaymentHost(AppStateModel& state) : _state(state) {}
// Defined here, where PricingEngine is a complete type: deleting through the unique_ptr needs
// that, and the header only declares the name.
StatePaymentHost::~StatePaymentHost() = default;

// The first call builds the engine from what the state supplies at that moment, and later calls
// return the same object, so the prices of one host rest on the same lists. There is no lock:
// calls must not come from two threads at once.
const pricing::PricingEngine& StatePaymentHost::_engine() const {
  if (!_pricing) _pricing = std::make_unique<pricing::PricingEngine>(_state.checkEditingPricingEngine());
  return *_pricing;
}

payment::CheckPtr StatePaymentHost::localCheck(const QString& technicalName) const {
  return _state.getLocalCheckByTechnicalName(technicalName);
}
std::vector<payment::CheckPtr> StatePaymentHost::openLocalChecks() const { return _state.getOpenLocalChecks(); }
bool StatePaymentHost::isCheckPaymentPending(const QString& technicalName) const {
  return _state.isCheckPaymentPending(technicalName);
}
std::optional<checks::CheckIssue> StatePaymentHost::checkIssue(const sales::Check& check) const {
  return _state.getCheckIssue(check);
}
std::optional<checks::CheckIssue> StatePaymentHost::checkCreationIssue() const {
  return _state.getCheckCreationIssue();
}
std::optional<QString> StatePaymentHost::checkMarkingError(const sales::Check& check,
                                                           std::optional<double> fiscalGroupNumber) const {
  return _state.getCheckMarkingError(check, fiscalGroupNumber);
}
// The check arrives by value and is moved on, so the caller may let go of its own pointer
// meanwhile. The result of the state's call sits in a named local, which lives in the coroutine
// frame until the await ends; most coroutines below take the same two steps.
QCoro::Task<void> StatePaymentHost::updateInLocalChecks(payment::CheckPtr check) {
  auto storing = _state.updateInLocalChecks(std::move(check));
  co_await std::move(storing);
}
QCoro::Task<void> StatePaymentHost::setCurrentCheck(payment::CheckPtr check) {
  auto setting = _state.setCurrentCheck(std::move(check));
  co_await std::move(setting);
}
QCoro::Task<void> StatePaymentHost::clearCurrentCheck() {
  // Null stands for "no current check" and goes through the same state call as setCurrentCheck.
  auto clearing = _state.setCurrentCheck(nullptr);
  co_await std::move(clearing);
}
QCoro::Task<void> StatePaymentHost::clearCurrentTableAndReloadTables() {
  // The table is let go before the reload starts, so the reload already runs with no table chosen.
  _state.setCurrentTable(nullptr);
  auto loading = _state.loadTables(_state.getCloudInformation());
  co_await std::move(loading);
}
QCoro::Task<payment::CheckPtr> StatePaymentHost::createNewCheck(bool doNotCompletePendingOperations) {
  AppStateModel::NewCheckOptions options;
  // The one option the screen can choose; the others keep the defaults of NewCheckOptions.
  options.doNotCompletePendingOperations = doNotCompletePendingOperations;
  auto creating = _state.createNewCheck(std::move(options));
  payment::CheckPtr check = co_await std::move(creating);
  co_return check;
}
// Stamps the time and nothing else: no check is stored here. The time comes from appClock(), so it
// follows the application's clock.
void StatePaymentHost::recordLocalEdit() { _state.setLastUpdateTime(appClock().now()); }
sales::ProductDateTimesList StatePaymentHost::updateProductsSentToKitchenDatetimes(const sales::Check& check) const {
  return _state.updateProductsSentToKitchenDatetimes(check);
}
void StatePaymentHost::setFiscalLoadingForCheckTechnicalName(std::optional<QString> technicalName) {
  _state.setFiscalLoadingForCheckTechnicalName(std::move(technicalName));
}

// The host is const, the check is not: the engine works on the caller's own object, so a caller
// that still needs the earlier figures must copy them first.
void StatePaymentHost::prepareCheckForFiscalPrinting(sales::Check& check) const {
  _engine().prepareCheckForFiscalPrinting(check);
}
void StatePaymentHost::applyCertificateToFiscalGroup(double amount, sales::Check& check,
                                                     sales::FiscalGroup& group) const {
  _engine().applyCertificateToFiscalGroup(amount, check, group);
}
double StatePaymentHost::productPriceWithDiscount(const std::shared_ptr<sales::Product>& line,
                                                  const sales::Check& check) const {
  return _engine().getProductPriceWithDiscount(line, check);
}
double StatePaymentHost::modifierOptionPriceWithDiscount(const std::shared_ptr<sales::Product>& line,
                                                         const std::shared_ptr<sales::ModifierOption>& option,
                                                         const sales::Check& check) const {
  // The engine takes the check by pointer here, unlike the line price above. On this path the
  // pointer is never null, since it is the address of a reference.
  return _engine().getModifierOptionPriceWithDiscount(line, option, &check);
}
double StatePaymentHost::checkTotal(const payment::CheckPtr& check) const { return _engine().getCheckTotal(check); }

payment::PaymentMethodList StatePaymentHost::paymentMethods() { return _state.getPaymentMethods(); }
std::shared_ptr<sales::BusinessUnit> StatePaymentHost::businessUnitById(const QString& id) const {
  return _state.getBusinessUnitById(id);
}
std::shared_ptr<sales::Shift> StatePaymentHost::currentShift(const QString& businessUnitId) const {
  return _state.getCurrentShift(businessUnitId);
}
std::shared_ptr<sales::StaffMember> StatePaymentHost::staffMember() const {
  return _state.getAuthenticatedStaffMember();
}
std::vector<payment::DevicePtr> StatePaymentHost::devicesOfType(const QStringList& types) const {
  return _state.getDevicesOfType(types);
}
std::vector<payment::DevicePtr> StatePaymentHost::devices() const { return _state.devices(); }
std::optional<QString> StatePaymentHost::terminalId() const { return _state.getTerminalId(); }
std::optional<QString> StatePaymentHost::terminalOrganization() const { return _state.getTerminalOrganization(); }
std::optional<QString> StatePaymentHost::mobileApiHost() const { return _state.mobileApiHost(); }
std::vector<std::shared_ptr<sales::ProductCategory>> StatePaymentHost::categories() const {
  return _state.categories();
}
QStringList StatePaymentHost::productInformationLines(const sales::ProductList& lines, const sales::Check& check) const {
  // Made anew for each call and dropped afterwards, so unlike the pricing engine it carries
  // nothing over from an earlier call.
  return catalog::ProductInformation(_state).receiptLines(lines, check);
}
bool StatePaymentHost::terminalOpenCashDrawerEnabled() const { return _state.terminalOpenCashDrawerEnabled(); }
bool StatePaymentHost::terminalPrintProductInformationOnFiscalCheckEnabled() const {
  return _state.terminalPrintProductInformationOnFiscalCheckEnabled();
}
bool StatePaymentHost::terminalPrintElectronicQueueNumberOnFiscalCheckEnabled() const {
  return _state.terminalPrintElectronicQueueNumberOnFiscalCheckEnabled();
}
bool StatePaymentHost::tableModeOn() const { return _state.tableModeOn(); }

// Ends when the state's own task ends, so a caller whose next step depends on the operation being
// added awaits this one. An exception from the state comes through to that caller.
QCoro::Task<void> StatePaymentHost::addToPendingOperationsDurable(PendingOperation operation) {
  auto adding = _state.addToPendingOperationsDurable(std::move(operation));
  co_await std::move(adding);
}
void StatePaymentHost::completePendingOperations() {
  // Started but not awaited: the handle is dropped when the method returns, so the caller learns
  // neither when the delivery ends nor how.
  auto delivering = _state.completePendingOperations();
  Q_UNUSED(delivering);
}
QCoro::Task<void> StatePaymentHost::queueGiftPaymentCancellation(QString checkTechnicalName,
                                                                 sales::Number fiscalGroupNumber, QString requestId) {
  auto queueing = _state.queueGiftPaymentCancellation(std::move(checkTechnicalName), fiscalGroupNumber,
                                                      std::move(requestId));
  co_await std::move(queueing);
}
// The repository is borrowed: it is neither closed nor deleted here, so the caller keeps it alive
// until the task ends.
QCoro::Task<void> StatePaymentHost::resumeGiftPaymentCancellations(queue::GiftCertificatesRepository* repository) {
  store::Pending<void> run = _state.resumeGiftPaymentCancellations(repository);
  co_await run;
}
QCoro::Task<void> StatePaymentHost::markFiscalReturnForCheck(payment::CheckPtr check, payment::FiscalGroupPtr group,
                                                             sales::Number amount, bool fiscalCorrection) {
  auto marking = _state.markFiscalReturnForCheck(std::move(check), std::move(group), amount, fiscalCorrection);
  co_await std::move(marking);
}

// Worked out from the state on each call, nothing is remembered between calls.
fiscal_registers::RegisterRoute StatePaymentHost::registerRoute() const { return registerRouteOf(_state); }
bank::TrellionPaymentRecovery& StatePaymentHost::trellionPaymentRecovery() { return _state.trellionPaymentRecovery(); }
QCoro::Task<void> StatePaymentHost::stopSberPaymentThroughTrellion(payment::DevicePtr relayBox, QString sessionId) {
  // A local of the coroutine, so it lives in the frame until the stop has finished. `relayBox` is
  // taken by value for the same reason: the service gets the device itself, and the frame's
  // pointer keeps that device alive. It is dereferenced at once and must not be null.
  bank::BankTerminalService service;
  auto stopping = service.stopSberPaymentThroughTrellion(*relayBox, std::move(sessionId));
  co_await std::move(stopping);
}

// Hands the pointer over and leaves closing to the caller; loadReservationById closes the one it
// takes for itself.
std::shared_ptr<reservations::ReservationsRepository> StatePaymentHost::reservationsRepository() {
  return _state.getReservationsRepository();
}

// The reservation through the terminal's store (the cloud for another
// organization the terminal serves): {"reservation"} or {"error"}.
QCoro::Task<Json> StatePaymentHost::loadReservationById(QString reservationId) {
  // Made before the wait and tested after it. The repository and the host text are fetched now
  // too, so nothing past the await has to read `_state`.
  AppStateModel::Guard guard(_state);
  std::shared_ptr<reservations::ReservationsRepository> repository = _state.getReservationsRepository();
  const QString host = _state.getCloudApiUrl();
  // Declared outside the try because it is read after it: the repository is closed first, then the
  // reply is built from the answer.
  std::optional<reservations::ReservationAnswer> answer;
  try {
    auto loading = repository->loadReservationById(host, std::move(reservationId));
    answer = co_await std::move(loading);
  } catch (...) {
    // Closes on failure too, then passes the same exception on. A failed load therefore reaches
    // the caller as an exception, while {"error"} is for a load that ended without a reservation.
    repository->close();
    throw;
  }
  // Comes before the guard test, so that the early return cannot skip it.
  repository->close();
  // A guard that no longer holds gives {}, with neither "reservation" nor "error"; callers must be
  // ready for this third shape.
  if (!guard) co_return Json::object();
  Json reply = Json::object();
  // A reservation wins even if an error text came with it.
  if (answer && answer->reservation) {
    reply["reservation"] = answer->reservation->toJson();
  } else {
    // The answer's own text goes first; the fallback covers both no answer and an answer with
    // neither field. An error of "Timeout" gives {"error":"Timeout"}. toStdString yields UTF-8,
    // which the JSON library expects.
    reply["error"] = (answer && answer->error ? *answer->error : QStringLiteral("Бронирование не найдено.")).toStdString();
  }
  co_return reply;
}
std::vector<std::pair<QString, qint64>> StatePaymentHost::prepaymentsForCheck(const sales::Reservation& reservation,
                                                                              const sales::Check& check,
                                                                              const sales::FiscalGroup& group,
                                                                              qint64 totalCents) const {
  std::vector<std::pair<QString, qint64>> out;
  // Keeps the record's order and does not merge equal names; no prepayments give an empty vector.
  // The pairs ("A", 1500) and ("B", 500) come out as the same two pairs, still in whole cents.
  for (const auto& [name, cents] : reservation.prepaymentsForCheck(check, group, totalCents)) out.emplace_back(name, cents);
  return out;
}
std::shared_ptr<sales::Reservation> StatePaymentHost::applyCheckPrepayments(const sales::Reservation& reservation,
                                                                            const sales::Check& check) const {
  // The payment already stands here: a use the record refuses leaves the
  // screen's copy as it was rather than failing a committed payment.
  try {
    // Only exceptions derived from std::exception lead to the fallback; others go on to the
    // caller.
    return reservation.applyCheckPrepayments(check);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not apply a check's prepayments: ") + QString::fromUtf8(e.what()));
    // The caller gets an ordinary reservation here as well, so the debug log is what tells a
    // refusal from a success.
    return reservation.makeCopy();
  }
}

}  // namespace zelmora
