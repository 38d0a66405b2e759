/*
 * Closes a cash shift in two halves and computes its cash difference. `runClosingChecks` refuses
 * early or stores the entered amounts; `closeShiftAfterTerminalTotals` then equalises the drawer,
 * closes the register's shift and closes the shift in the store. The register's unit decides the
 * path: with no fiscal register the middle steps are skipped and a failed store close is handed
 * back to the cashier. Once the register has closed, the store close is repeated until it succeeds
 * or the shift is no longer among the current ones. Each wait may outlive the model, so the second
 * half checks its guard before using the model again.
 */
#include "state/shifts/shift_closing.h"

#include "records/business_unit.h"
#include "records/printer_device.h"
#include "records/shift.h"
#include "records/staff_member.h"
#include "services/fiscal_registers/register_router.h"
#include "state/app_state_model.h"
#include "state/fiscal_register_route.h"
#include "state/shifts/shift_opening_routine.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QRegularExpression>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace zelmora::shift_closing {

namespace {

// Name and INN are kept together because they must describe the same person on the register's
// report.
struct ClosingStaff {
  std::optional<QString> name;
  std::optional<QString> inn;
};

// The cashier the register closes the shift in: the opener when the unit
// remembers the opener and both of the opener's values were recorded.
ClosingStaff closingStaffOf(const AppStateModel& model, const sales::Shift& shift) {
  ClosingStaff staff;
  const auto& member = model.getAuthenticatedStaffMember();
  // Someone must be signed in even when the opener's values end up being used.
  if (!member) throw std::runtime_error("no staff member is signed in");
  // The fiscal name is preferred; the ordinary name is the fallback.
  staff.name = member->fiscalName ? member->fiscalName : std::optional<QString>(member->name);
  staff.inn = member->inn;
  const auto unit = shift.businessUnitId ? model.getBusinessUnitById(*shift.businessUnitId) : nullptr;
  // Both values are replaced or neither, so the opener's name is not paired with the closer's INN.
  // A unit whose flag is unset counts as not remembering the opener.
  if (unit && unit->rememberCashierAtOpening == true && shift.startedByInn && shift.startedByFiscalName) {
    staff.name = shift.startedByFiscalName;
    staff.inn = shift.startedByInn;
  }
  return staff;
}

// The register of the shift's unit when the closing is fiscal, else null.
DevicePtr fiscalRegisterOfShift(const AppStateModel& model, const sales::Shift& shift) {
  if (!shift.businessUnitId) return nullptr;
  const auto unit = model.getBusinessUnitById(*shift.businessUnitId);
  // Anything but an explicit true counts as non-fiscal. The null result makes callers skip all
  // register work.
  if (!unit || unit->fiscalization != true) return nullptr;
  return shift_opening::registerOfBusinessUnit(model, *unit);
}

}  // namespace

bool isMoneyEntryText(const QString& text) {
  // Accepts "12", "12," and "12.50"; rejects an empty text, ".5" and "-3". A trailing separator
  // has to pass because a field holds it while the decimals are being typed.
  static const QRegularExpression pattern(QStringLiteral("^[0-9]+([.,]?[0-9]*)?$"));
  return pattern.match(text).hasMatch();
}

// Does not apply `isMoneyEntryText` itself, so a sign is kept out by that pattern and not here.
// "12,50" becomes "12.50" and yields 12.5.
std::optional<sales::Number> parseMoneyEntry(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  QString normalized = text;
  normalized.replace(u',', u'.');
  bool ok = false;
  const double value = normalized.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return sales::Number(value);
}

bool checkOpeningValidity(const std::optional<sales::Number>& enteredOpenedCash) {
  // Only presence counts: an entered 0 is valid, an empty field is not.
  return enteredOpenedCash.has_value();
}

bool checkClosingValidity(const std::optional<sales::Number>& enteredClosedCash,
                          const std::optional<sales::Number>& enteredClosedCard, bool integratedBankTerminals) {
  // Cash is required in both cases. A missing card amount is accepted only with integrated bank
  // terminals.
  return enteredClosedCash.has_value() && (enteredClosedCard.has_value() || integratedBankTerminals);
}

bool hasIntegratedBankTerminals(const AppStateModel& model) {
  for (const auto& device : model.devices())
    if (device && device->type == u"BANK_TERMINAL") return true;
  return false;
}

// Adds non-cash income, the cash the drawer gained and the entered card total, then subtracts the
// checks' total. Example for a closed shift: started with 1000, counted 5500, 500 taken out, 200
// put in, so cash is 5500 + 500 - 200 - 1000 = 4800. With card income 3000, no entered card total
// and checks of 8000 the result is 3000 + 4800 - 8000 = -200. A negative result means money is
// missing.
double shiftLack(const sales::Shift& shift, bool cardFromIncomeWhileOpen) {
  // For a closed shift the caller's flag is ignored: an entered card total takes the place of the
  // card income, so the same money is not added twice.
  const bool cardFromIncome = shift.closedDateTime ? !shift.closedCard.has_value() : cardFromIncomeWhileOpen;
  double s = 0;
  if (shift.income) {
    for (const auto& [method, amount] : *shift.income) {
      // Cash income is left out because cash enters through the drawer count below.
      if (method == u"cash" || method == u"idgen" || method == u"prepaid") continue;
      if (method == u"card" && !cardFromIncome) continue;
      s += sales::valueOr0(amount);
    }
  }
  double c = 0;
  if (shift.closedCash && shift.startedCash) {
    // Both counts are needed; if either is missing the cash part stays 0. `fabs` makes the
    // withdrawals count the same whether their total is held as 500 or -500.
    c = shift.closedCash->toDouble() + std::fabs(shift.totalTransactionsOut.toDouble()) -
        shift.totalTransactionsIn.toDouble() - shift.startedCash->toDouble();
  }
  const double k = sales::valueOr0(shift.closedCard);
  return s + c + k - shift.totalCheckSum.toDouble();
}

double getShiftLack(const AppStateModel& model, const ShiftPtr& shift) {
  if (!shift) return 0;
  return shiftLack(*shift, hasIntegratedBankTerminals(model));
}

std::vector<DevicePtr> closingBankTerminals(const AppStateModel& model, const sales::Shift& shift) {
  std::vector<DevicePtr> found;
  for (const auto& device : model.devices()) {
    if (!device || device->type != u"BANK_TERMINAL" || device->businessUnitId != shift.businessUnitId) continue;
    // A terminal without a protocol gets an empty text here, matches none of the three and is left
    // out.
    const QString protocol = device->bankTerminalProtocol.value_or(QString());
    if (protocol == u"sber" || protocol == u"inpas" || protocol == u"pbf") found.push_back(device);
  }
  return found;
}

// Fails with an exception when nobody is signed in, through `closingStaffOf`. Absent values are
// sent as JSON null, so the keys are present either way.
Json closeShiftPayload(const AppStateModel& model, const sales::Shift& shift, const sales::PrinterDevice& device,
                       bool viaRelayBox) {
  const ClosingStaff staff = closingStaffOf(model, shift);
  Json payload = Json::object();
  if (viaRelayBox) {
    payload["fiscalIp"] = textOrNull(device.ipAddress);
    payload["fiscalPort"] = device.port ? Json(*device.port) : Json();
  }
  payload["staffName"] = textOrNull(staff.name);
  payload["staffInn"] = textOrNull(staff.inn);
  payload["serialNumber"] = textOrNull(device.macAddress);
  return payload;
}

QCoro::Task<std::optional<Json>> printCloseShiftReport(AppStateModel& model, ShiftPtr shift,
                                                       const fiscal_registers::PrintingChannel* channel) {
  // Checked before the register is looked up, so the call fails without a signed-in staff member
  // even where no register applies.
  if (!model.getAuthenticatedStaffMember()) throw std::runtime_error("no staff member is signed in");
  DevicePtr device = fiscalRegisterOfShift(model, *shift);
  if (!device) co_return Json{{"success", true}};

  const bool viaRelayBox = fiscal_registers::isAttachedToRelayBox(*device);
  Json payload = closeShiftPayload(model, *shift, *device, viaRelayBox);
  fiscal_registers::BluetoothArgument bluetooth = fiscal_registers::BluetoothArgument::never;
  if (!viaRelayBox && device->type == u"ATOL") {
    // Only an "ATOL" register reached without the relay box uses this argument, and permissions
    // are requested only when it has a Bluetooth address. The answer is not examined; the command
    // is sent either way.
    bluetooth = fiscal_registers::BluetoothArgument::always;
    if (device->bluetoothMacAddress && !device->bluetoothMacAddress->isEmpty()) {
      QCoro::Task<bool> asking = shift_opening::requestBluetoothPermissions();
      co_await std::move(asking);
    }
  }
  fiscal_registers::RegisterReply reply;
  try {
    // One relay box, the one of the register's organization: a second box would close a second time.
    QCoro::Task<fiscal_registers::RegisterReply> sending = fiscal_registers::sendRegisterCommand(
        fiscal_registers::RegisterCommand::closeShift, device, std::move(payload),
        registerRouteOf(model, nullptr, channel), bluetooth);
    reply = co_await std::move(sending);
  } catch (const fiscal_registers::PrintingChannelError& e) {
    debugLog(u"Could not close the shift on the register: " + QString::fromUtf8(e.what()));
    // Only a channel error becomes "no reply"; other exceptions travel on to the caller.
    co_return std::nullopt;
  }
  if (!reply || *reply == u"FAIL") co_return std::nullopt;
  Json answer = parseJson(reply->toUtf8());
  // `closeShiftAfterTerminalTotals` catches this and treats it like a missing reply. An error
  // reported inside a proper JSON object is returned as it is, and the caller has to look for it.
  if (!answer.is_object()) throw JsonReadError("The register's close-shift reply is not a JSON object");
  co_return answer;
}

QCoro::Task<ClosingRefusal> runClosingChecks(AppStateModel& model, ShiftPtr shift, ClosingAmounts amounts) {
  // Comes first so that a missing INN refuses the closing before the shift is touched.
  if (fiscalRegisterOfShift(model, *shift)) {
    const auto& staff = model.getAuthenticatedStaffMember();
    if (!staff || !staff->inn || staff->inn->isEmpty()) co_return ClosingRefusal::staffInnMissing;
  }
  shift->closedCash = amounts.cash;
  shift->closedCard = amounts.card;
  if (const auto& staff = model.getAuthenticatedStaffMember()) shift->closedBy = staff->name;
  {
    // Stored before the two remaining checks, which may still refuse; the cashier's entries are
    // then already saved.
    QCoro::Task<void> storing = model.updateInCurrentShifts(shift);
    co_await std::move(storing);
  }
  if (model.checkIfNotEmptyLocalChecksExist(shift->businessUnitId.value_or(QString())))
    co_return ClosingRefusal::checksWithProducts;
  QCoro::Task<bool> asking = model.hasOpenChecklistsUponShiftClosing(shift->organizationId);
  if (co_await std::move(asking)) co_return ClosingRefusal::closingChecklistsOpen;
  co_return ClosingRefusal::none;
}

// The shift should have passed `runClosingChecks` first, as nothing is verified again here. If the
// model goes away during a wait, the result is returned as filled so far: `kind` still has its
// default `closed` but `closedShift` is null, so callers must test the pointer.
QCoro::Task<ClosingResult> closeShiftAfterTerminalTotals(AppStateModel& model, ShiftPtr shift, ClosingAmounts amounts,
                                                         ClosingOptions options) {
  ClosingResult result;
  AppStateModel::Guard alive(model);
  DevicePtr device = fiscalRegisterOfShift(model, *shift);
  if (device) {
    if (device->bluetoothMacAddress && !device->bluetoothMacAddress->isEmpty()) {
      QCoro::Task<bool> asking = shift_opening::requestBluetoothPermissions();
      co_await std::move(asking);
    }
    try {
      QCoro::Task<shift_opening::DrawerEqualisation> sending =
          shift_opening::equaliseDrawer(model, device, true, amounts.cash, options.channel);
      const shift_opening::DrawerEqualisation outcome = co_await std::move(sending);
      using Kind = shift_opening::DrawerEqualisation::Kind;
      // A failed equalisation does not stop the closing. An unanswered or refused one is collected
      // for the cashier, an exception is only logged.
      if (outcome.kind == Kind::unanswered) result.equalisationFailures.push_back(closingEqualisationUnansweredText());
      if (outcome.kind == Kind::refused)
        result.equalisationFailures.push_back(closingEqualisationRefusedText(outcome.registerText));
    } catch (...) {
      debugLog(u"KKT cash equalization skipped while closing shift: " + errorText(std::current_exception()));
    }
    if (!alive) co_return result;

    std::optional<Json> reply;
    try {
      QCoro::Task<std::optional<Json>> closing = printCloseShiftReport(model, shift, options.channel);
      reply = co_await std::move(closing);
    } catch (...) {
      // The exception leaves `reply` empty, which the test below reports as `registerUnanswered`.
      debugLog(u"KKT close shift failed: " + errorText(std::current_exception()));
    }
    if (!alive) co_return result;
    if (!reply) {
      result.kind = ClosingResult::Kind::registerUnanswered;
      co_return result;
    }
    // A reply can arrive and still carry an error. Returning here keeps the shift open in the
    // store, in step with the register.
    if (const std::optional<QString> refusal = fiscal_registers::registerErrorText(*reply)) {
      result.kind = ClosingResult::Kind::registerRefused;
      result.registerText = *refusal;
      co_return result;
    }
  }

  auto storeClose = options.storeClose;
  if (!storeClose) {
    // This lambda is a coroutine that reads its capture after suspending, so the closure must
    // outlive the task; `storeClose` stays in this frame for the whole loop.
    storeClose = [&model](ShiftPtr open) -> QCoro::Task<ShiftPtr> {
      QCoro::Task<AppStateModel::ClosedShift> closing = model.closeShift(std::move(open));
      AppStateModel::ClosedShift closed = co_await std::move(closing);
      co_return closed.shift;
    };
  }
  const QString technicalName = shift->shiftTechnicalName;
  auto stillOpen = [&model, technicalName]() {
    // Compared by technical name, since the model's list may hold a different object for the same
    // shift.
    for (const auto& open : model.getCurrentShifts())
      if (open && open->shiftTechnicalName == technicalName) return true;
    return false;
  };
  // There is no limit on attempts. With a register the loop ends on a closed shift, on the shift
  // leaving the current list, or on the model going away.
  for (;;) {
    ShiftPtr closed;
    try {
      QCoro::Task<ShiftPtr> closing = storeClose(shift);
      closed = co_await std::move(closing);
    } catch (...) {
      debugLog(u"Could not close the shift in the store: " + errorText(std::current_exception()));
    }
    if (!alive) co_return result;
    if (closed) {
      result.kind = ClosingResult::Kind::closed;
      result.closedShift = closed;
      result.lack = getShiftLack(model, closed);
      co_return result;
    }
    // Without a register nothing is final yet: the cashier may try again.
    if (!device) {
      result.kind = ClosingResult::Kind::storeFailed;
      co_return result;
    }
    // The register has closed its shift: no sale may go into this one any more.
    if (!stillOpen()) {
      // The attempt gave no shift, yet it is no longer current, so it counts as closed. A copy
      // gets the closing time, leaving the caller's object unchanged; `shiftLack` needs that time
      // to apply its rule for closed shifts.
      ShiftPtr gone = shift->makeCopy();
      if (!gone->closedDateTime) gone->closedDateTime = appClock().nowUtc();
      result.kind = ClosingResult::Kind::closed;
      result.closedShift = gone;
      result.lack = getShiftLack(model, gone);
      co_return result;
    }
    // Called before the pause, so the warning is visible while waiting. With the default 3000 ms,
    // two failed attempts add about 6 seconds before the third.
    if (options.onRetrying) options.onRetrying();
    QCoro::Task<void> waiting = delay(options.retryDelayMs);
    co_await std::move(waiting);
    if (!alive) co_return result;
  }
}

QString closingRegisterFailureText() {
  return QStringLiteral(
      "При закрытии фискальной смены произошла непредвиденная ошибка. Попробуйте перезагрузить фискальный "
      "регистратор.");
}

QString closingEqualisationUnansweredText() {
  return QStringLiteral("Касса не ответила на внесение или выплату наличных при закрытии смены.");
}

QString closingEqualisationRefusedText(const QString& registerText) {
  // `arg` puts the register's own words in place of %1 and does not scan them again, so percent
  // signs in them are harmless.
  return QStringLiteral("Касса отказала во внесении или выплате наличных при закрытии смены: %1").arg(registerText);
}

}  // namespace zelmora::shift_closing
