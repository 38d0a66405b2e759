/*
 * Runs the actions of a shift card: register reports, sales reports on the report devices, and
 * cash movements in and out. Each is a coroutine that finds its device, sends through a relay box
 * or the direct channel, then reads the reply and shows failures as dialogs. The report actions
 * drive the card through CardHooks and check after waiting that it is still shown. A cash movement
 * changes the local records only after the reply has been accepted, and tells its caller the
 * result as an outcome.
 */
#include "screens/current_shift/shift_card_actions.h"

#include "components/dialog_manager.h"
#include "records/business_unit.h"
#include "records/pending_operation.h"
#include "records/printer_device.h"
#include "records/shift.h"
#include "records/staff_member.h"
#include "records/transaction.h"
#include "screens/current_shift/current_shift_rules.h"
#include "services/fiscal_registers/register_router.h"
#include "services/fiscal_registers/routed_register_operations.h"
#include "services/printing/pos_printing.h"
#include "services/sales_reports/shift_report_document.h"
#include "state/app_state_model.h"
#include "state/fiscal_register_route.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cmath>

namespace zelmora::ui::current_shift {

namespace {

const char* const unexpectedRegisterFailureText =
    "При проведении фискальной транзакции произошла непредвиденная ошибка. Попробуйте перезагрузить фискальный "
    "регистратор.";
const char* const reportNotPrintedText = "Не удалось напечатать отчет.";

void showShiftCardError(const QString& text) {
  // Shown, not awaited: several failures of one run stack their dialogs.
  QCoro::Task<void> shown = DialogManager::showErrorDialog(text);
  (void)shown;
}
void showShiftCardError(const char* text) { showShiftCardError(QString::fromUtf8(text)); }

// A missing stillShown hook counts as still shown, so callers without a card run to the end.
bool stillShownCard(const CardHooks& hooks) { return !hooks.stillShown || hooks.stillShown(); }
void setCardLoading(const CardHooks& hooks, bool loading) {
  if (hooks.setLoading) hooks.setLoading(loading);
}

// Narrows the state's devices to the two register types and lets shiftRegister pick by business
// unit and terminal organization. The result is null when none fits.
DevicePtr registerOfShift(const AppStateModel& state, const sales::Shift& shift) {
  return shiftRegister(state.getDevicesOfType({QStringLiteral("ATOL"), QStringLiteral("SHTRIKH")}), shift,
                       state.getTerminalOrganization());
}

// The reply of a register report: nothing shown for "FAIL" and for success.
void tellRegisterReportReply(const std::optional<QString>& reply) {
  // No reply at all gets the general failure text; an unreadable one throws, and
  // printRegisterReport catches that.
  if (!reply) {
    showShiftCardError(unexpectedRegisterFailureText);
    return;
  }
  // Silent here because the refusal branch of printRegisterReport shows its own text before it
  // sets "FAIL"; a second dialog would repeat the failure.
  if (*reply == u"FAIL") return;
  Json decoded = parseJson(reply->toUtf8());
  if (!decoded.is_object()) throw JsonReadError("The register's reply is not a JSON object");
  const auto error = decoded.find("errorString");
  // Only a non-empty string counts as an error; an absent, null or empty errorString passes as
  // success.
  if (error != decoded.end() && error->is_string() && !error->get<std::string>().empty())
    showShiftCardError(QString::fromStdString(error->get<std::string>()));
}

// Keeps the key in the payload with an explicit null when there is no value, instead of leaving it
// out.
Json shiftPayloadNullOr(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

}  // namespace

namespace {

// One register report of the shift's register: through its relay box or its own channel.
struct RegisterReport {
  fiscal_registers::RegisterCommand command;
  // Used only for a register that is not attached to a relay box; command is the counterpart for
  // the relay box.
  QCoro::Task<std::optional<QString>> (*printOnChannel)(std::shared_ptr<sales::PrinterDevice>,
                                                        const fiscal_registers::PrintingChannel*);
  const char* missingRegisterText;
  const char* shtrikhRefusal;  // null where a ШТРИХ-М register prints it
  const char* unreadReplyLog;
};

// Shift, hooks and report are taken by value, so they live in the coroutine frame across the
// waits. The state is held by reference and must outlive the task.
QCoro::Task<void> printRegisterReport(AppStateModel& state, ShiftPtr shift, CardHooks hooks, RegisterReport report) {
  setCardLoading(hooks, true);
  // A null shift ends the same way as a shift without a register: loading goes off and the
  // missing-register text is shown.
  const DevicePtr reg = shift ? registerOfShift(state, *shift) : nullptr;
  if (!reg) {
    setCardLoading(hooks, false);
    showShiftCardError(report.missingRegisterText);
    co_return;
  }
  std::optional<QString> reply;
  // The relay box is tested before the ШТРИХ-М refusal, so a SHTRIKH register behind a box still
  // receives the command, and only a directly connected one is refused.
  if (fiscal_registers::isAttachedToRelayBox(*reg)) {
    // The one relay box of the register's organization, never every box of the list.
    QCoro::Task<fiscal_registers::RegisterReply> sending = fiscal_registers::sendRegisterCommand(
        report.command, reg, Json(), registerRouteOf(state, nullptr, hooks.channel));
    reply = co_await std::move(sending);
  } else if (report.shtrikhRefusal && reg->type == u"SHTRIKH") {
    showShiftCardError(report.shtrikhRefusal);
    reply = QStringLiteral("FAIL");
  } else {
    QCoro::Task<std::optional<QString>> sending = report.printOnChannel(reg, hooks.channel);
    reply = co_await std::move(sending);
  }
  // The card may have gone during the wait. Then neither its loading state nor a dialog is
  // touched.
  if (!stillShownCard(hooks)) co_return;
  setCardLoading(hooks, false);
  try {
    tellRegisterReportReply(reply);
  } catch (const std::exception& e) {
    debugLog(QString::fromUtf8(report.unreadReplyLog) + QString::fromUtf8(e.what()));
    showShiftCardError(unexpectedRegisterFailureText);
  }
}

}  // namespace

// Not a coroutine itself: it moves its arguments into printRegisterReport and returns that task,
// so the waiting happens there.
QCoro::Task<void> printKktParameters(AppStateModel& state, ShiftPtr shift, CardHooks hooks) {
  return printRegisterReport(state, std::move(shift), std::move(hooks),
                             {.command = fiscal_registers::RegisterCommand::printKktParameters,
                              .printOnChannel = &fiscal_registers::printKktParameters,
                              .missingRegisterText = "Не найден фискальный регистратор для печати параметров.",
                              .shtrikhRefusal = "Фискальный регистратор ШТРИХ-М не поддерживает данную функцию.",
                              .unreadReplyLog = "Could not read the register's parameter printout reply: "});
}

// With no refusal text, a directly connected SHTRIKH goes on to the channel like an ATOL.
QCoro::Task<void> printXReport(AppStateModel& state, ShiftPtr shift, CardHooks hooks) {
  return printRegisterReport(state, std::move(shift), std::move(hooks),
                             {.command = fiscal_registers::RegisterCommand::printXReport,
                              .printOnChannel = &fiscal_registers::printXReport,
                              .missingRegisterText = "Не найден фискальный регистратор для печати X-отчёта.",
                              .shtrikhRefusal = nullptr,
                              .unreadReplyLog = "Could not read the X report reply: "});
}

// Works on a copy, so one document can serve several devices, each with its own addresses. The
// connection keys overwrite those of the same name and the other keys stay; a document that is not
// an object is replaced by an empty one.
Json discountReportPayload(const Json& document, const sales::PrinterDevice& device) {
  Json payload = document.is_object() ? document : Json::object();
  payload["fiscalIp"] = shiftPayloadNullOr(device.ipAddress);
  payload["fiscalPort"] = device.port ? Json(*device.port) : Json(nullptr);
  payload["bluetoothMacAddress"] = shiftPayloadNullOr(device.bluetoothMacAddress);
  payload["serialNumber"] = shiftPayloadNullOr(device.macAddress);
  return payload;
}

// Builds one document, then prints it on the report devices in turn. No reply, "FAIL", a missing
// relay box or a printer that is not ready ends the run, so the devices after it are not tried. A
// readable reply without success only shows its error, and the loop goes on.
QCoro::Task<void> printShiftReport(AppStateModel& state, ShiftPtr shift, QString kind, CardHooks hooks) {
  // Checked before loading is switched on, so this early return has nothing to switch off.
  const std::vector<DevicePtr> devices = state.getReportPrintingDevices();
  if (devices.empty()) {
    showShiftCardError("Не найден принтер с включенной настройкой «Печатать отчёты».");
    co_return;
  }
  setCardLoading(hooks, true);
  try {
    const bool closed = shift && shift->closedDateTime.has_value();
    std::optional<Json> document;
    // Without a shift there is no document, and the run ends below with the general "not printed"
    // text.
    if (!shift) {
      document = std::nullopt;
    } else if (closed) {
      QCoro::Task<std::optional<sales_reports::ShiftReportDocument>> building = state.prepareClosedShiftReport(shift, kind);
      const std::optional<sales_reports::ShiftReportDocument> built = co_await std::move(building);
      if (!stillShownCard(hooks)) co_return;
      if (built) document = built->toJson();
    } else {
      // A report walks every local check of the organization: it is made on the worker.
      QCoro::Task<std::optional<sales_reports::ShiftReportDocument>> building =
          state.prepareShiftReportOffThread(shift, kind);
      const std::optional<sales_reports::ShiftReportDocument> built = co_await std::move(building);
      if (!stillShownCard(hooks)) co_return;
      if (built) document = built->toJson();
    }
    // Covers a null shift, a report that could not be built and a document that is not an object.
    // Only a closed shift gets the text about connection and synchronization.
    if (!document || !document->is_object()) {
      showShiftCardError(closed ? "Не удалось загрузить данные закрытой смены. Проверьте соединение и повторите после "
                                  "синхронизации."
                                : reportNotPrintedText);
      setCardLoading(hooks, false);
      co_return;
    }
    // Resolved once after the document is ready and then shared by the devices of this run.
    const fiscal_registers::RegisterRoute route = registerRouteOf(state, nullptr, hooks.channel);
    for (const DevicePtr& device : devices) {
      const Json payload = discountReportPayload(*document, *device);
      std::optional<QString> reply;
      // A POS printer receives only the ready-made rows text, not the payload; when reportRows is
      // absent or not a string, the text is empty.
      if (device->type == u"POS_PRINTER") {
        const auto rows = document->find("reportRows");
        const QString rowsText =
            rows != document->end() && rows->is_string() ? QString::fromStdString(rows->get<std::string>()) : QString();
        QCoro::Task<QString> printing = printing::printDiscountReportOnPosPrinter(*device, rowsText);
        reply = co_await std::move(printing);
      } else if (fiscal_registers::isAttachedToRelayBox(*device)) {
        // The box is looked up before sending, so a missing one gets its own message instead of
        // the general one.
        if (!fiscal_registers::relayBoxForRegister(route, *device)) {
          showShiftCardError("Не найден Trellion для печати отчета.");
          setCardLoading(hooks, false);
          co_return;
        }
        QCoro::Task<fiscal_registers::RegisterReply> sending = fiscal_registers::sendRegisterCommand(
            fiscal_registers::RegisterCommand::printDiscountReport, device, payload, route);
        reply = co_await std::move(sending);
      } else {
        // Only a directly connected ATOL is asked about paper and cover before the report; other
        // register types go straight to sending.
        if (device->type == u"ATOL") {
          QCoro::Task<bool> asking = fiscal_registers::checkIfFiscalPrinterHasPaperAndIsClosed(route, device);
          const bool ready = co_await std::move(asking);
          if (!stillShownCard(hooks)) co_return;
          if (!ready) {
            showShiftCardError("При печати отчета произошла ошибка - закончилась бумага или открыта крышка.");
            setCardLoading(hooks, false);
            co_return;
          }
        }
        // The payload already carries the addresses: the channel gets it as it is.
        QCoro::Task<fiscal_registers::RegisterReply> sending =
            fiscal_registers::sendRegisterCommand(fiscal_registers::RegisterCommand::printDiscountReport, device,
                                                  payload, route, fiscal_registers::BluetoothArgument::never);
        reply = co_await std::move(sending);
      }
      if (!stillShownCard(hooks)) co_return;
      // These replies carry no JSON to read, so they are handled before parsing.
      if (!reply || *reply == u"FAIL") {
        showShiftCardError(reportNotPrintedText);
        setCardLoading(hooks, false);
        co_return;
      }
      const Json decoded = parseJson(reply->toUtf8());
      if (!decoded.is_object()) throw JsonReadError("The device's reply is not a JSON object");
      const auto success = decoded.find("success");
      // Success must be a boolean true. A missing key, the text "true" or the number 1 falls
      // through to the error dialog.
      if (success != decoded.end() && success->is_boolean() && success->get<bool>()) continue;
      const auto error = decoded.find("errorString");
      showShiftCardError(error != decoded.end() && error->is_string()
                             ? QString::fromStdString(error->get<std::string>())
                             : QString::fromUtf8(reportNotPrintedText));
    }
    setCardLoading(hooks, false);
  } catch (...) {
    // Failed waits and unreadable replies thrown in the block above land here. The log line is
    // written even when the card has gone; the dialog and the loading state are left alone then.
    debugLog(u"Could not print the shift report: " + errorText(std::current_exception()));
    if (stillShownCard(hooks)) {
      showShiftCardError("Не удалось напечатать отчет. Проверьте связь с принтером.");
      setCardLoading(hooks, false);
    }
  }
}

// The shift is dereferenced at once and must not be null. Before the reply is accepted the
// movement exists only as a local transaction object, so innMissing and refused leave queue,
// transactions and shift totals as they were.
QCoro::Task<CashMovementOutcome> executeCashMovement(AppStateModel& state, ShiftPtr shift, CashMovement movement,
                                                     const fiscal_registers::PrintingChannel* channel) {
  const std::optional<QString> unitId = shift->businessUnitId;
  const std::shared_ptr<sales::BusinessUnit> unit = unitId ? state.getBusinessUnitById(*unitId) : nullptr;
  const DevicePtr reg = registerOfShift(state, *shift);
  // Fiscal needs all three: a known unit, fiscalization switched on for it, and a register. If one
  // is missing, the movement goes on as non-fiscal.
  const bool fiscal = unit && unit->fiscalization.value_or(false) && reg;
  const auto& staff = state.getAuthenticatedStaffMember();
  // A fiscal movement needs a signed-in staff member with a non-empty inn. The check comes before
  // anything is created or sent, so the caller can ask for it and start again.
  if (fiscal && (!staff || !staff->inn || staff->inn->isEmpty())) co_return CashMovementOutcome::innMissing;

  sales::Transaction::NewTransaction args;
  args.amount = movement.amount;
  args.businessUnitId = shift->businessUnitId;
  args.cloudPrefix = state.getCloudPrefix().value_or(QString());
  args.comments = movement.comments;
  args.shiftTechnicalName = shift->shiftTechnicalName;
  args.staffCreatedName = staff ? std::optional<QString>(staff->name) : std::nullopt;
  args.transactionCategoryId = movement.categoryId;
  args.type = movement.type;
  const std::shared_ptr<sales::Transaction> transaction = sales::Transaction::generateNewTransaction(args);
  // The terminal organization is set on the transaction only while the terminal has a token; it is
  // then also in the JSON queued below.
  if (state.getTerminalToken()) transaction->organizationId = state.getTerminalOrganization();

  // The switch goes on only for a fiscal movement: with it on and no register the transport refuses.
  QCoro::Task<std::optional<Json>> sending = fiscal_registers::executeFiscalTransaction(
      movement.amount.toDouble(), registerRouteOf(state, nullptr, channel), fiscal ? reg : nullptr, fiscal,
      movement.type);
  const std::optional<Json> reply = co_await std::move(sending);
  // A non-fiscal movement passes through the same call and the same checks, so it too needs a
  // reply before it is recorded.
  if (!reply) {
    showShiftCardError(unexpectedRegisterFailureText);
    co_return CashMovementOutcome::refused;
  }
  // An absent or null errorString means the movement was accepted. An error that is not a string
  // is shown as its JSON text, so its details still reach the user.
  if (const auto error = reply->find("errorString"); error != reply->end() && !error->is_null()) {
    showShiftCardError(error->is_string() ? QString::fromStdString(error->get<std::string>())
                                          : QString::fromStdString(error->dump()));
    co_return CashMovementOutcome::refused;
  }

  // The register took it: from here every record is written, in this order.
  const Json operationData{{"transactionTechnicalName", shiftPayloadNullOr(transaction->transactionTechnicalName)},
                           {"transaction", transaction->toJson()}};
  PendingOperation operation = PendingOperation::generateNewPendingOperation(
      operationData, shift->shiftTechnicalName, state.getTerminalId(), QStringLiteral("EXECUTE_TRANSACTION"));
  QCoro::Task<void> queueing = state.addToPendingOperationsDurable(std::move(operation));
  // The queued operation is awaited before the local list and the totals change. If queueing
  // throws, the coroutine ends here and neither has been touched.
  co_await std::move(queueing);
  state.addToLocalTransactions(transaction);
  const double amount = movement.amount.toDouble();
  // A type other than "in" is counted as a withdrawal. The amount is added, not subtracted:
  // withdrawals of 300 and a new one of 200 become 500, and expectedCashInDrawer takes them off
  // later.
  if (movement.type == u"in") {
    shift->totalTransactionsIn = sales::quantityNumber(shift->totalTransactionsIn.toDouble() + amount);
  } else {
    shift->totalTransactionsOut = sales::quantityNumber(shift->totalTransactionsOut.toDouble() + amount);
  }
  // The totals were changed on the caller's own shift object; this call passes that object to the
  // state, and the outcome is returned only once it has finished.
  QCoro::Task<void> storing = state.updateInCurrentShifts(shift);
  co_await std::move(storing);
  co_return CashMovementOutcome::recorded;
}

}  // namespace zelmora::ui::current_shift
