/*
 * Opens a cash shift in three steps: equalise the drawer, open the register's fiscal shift, book
 * the shift in the model. openShiftWithRegister() is the entry point and awaits each step before
 * the next, with OpeningOrder deciding which register step goes first. Register trouble is turned
 * into texts or log lines inside the two step lambdas, so control still reaches the booking. The
 * lower functions report a missing answer as an empty optional and throw on amounts or replies
 * they cannot use.
 */
#include "state/shifts/shift_opening_routine.h"

#include "records/business_unit.h"
#include "records/printer_device.h"
#include "records/shift.h"
#include "records/staff_member.h"
#include "services/fiscal_registers/register_router.h"
#include "services/fiscal_registers/routed_register_operations.h"
#include "state/app_state_model.h"
#include "state/fiscal_register_route.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/money.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <exception>

namespace zelmora::shift_opening {

namespace {

// For the log line only: an absent reply is written as "null".
QString replyTextOfOpening(const std::optional<Json>& reply) {
  return reply ? qs(jsonText(*reply)) : QStringLiteral("null");
}

}  // namespace

// Each amount is rounded to cents before the subtraction, which keeps binary fractions out of the
// result: 0.30 - 0.10 in doubles is slightly below 0.20, while 30 - 10 is exactly 20. Entered
// 1500.50 against a drawer of 1200.00 gives 150050 - 120000 = 30050, a deposit; the other way
// round gives -30050, a withdrawal.
std::optional<qint64> drawerEqualisationCents(double enteredCash, double drawerCash) {
  const std::optional<qint64> entered = money::toCents(enteredCash);
  const std::optional<qint64> drawer = money::toCents(drawerCash);
  if (!entered || !drawer) return std::nullopt;
  return money::checkedAdd(*entered, -*drawer);
}

std::shared_ptr<sales::PrinterDevice> registerOfBusinessUnit(const AppStateModel& model,
                                                            const sales::BusinessUnit& unit) {
  const std::optional<QString> organization = model.getTerminalOrganization();
  std::shared_ptr<sales::PrinterDevice> found;
  // There is no early exit, so a later match replaces an earlier one. Stopping at the first would
  // pick another register when a unit has two.
  for (const auto& device : model.getDevicesOfType({QStringLiteral("ATOL"), QStringLiteral("SHTRIKH")})) {
    if (device && device->businessUnitId == unit.id && device->organizationId == organization) found = device;
  }
  return found;
}

// Finishes without suspending and grants the request, so the refusal branches of both callers are
// not taken here.
QCoro::Task<bool> requestBluetoothPermissions() { co_return true; }

QCoro::Task<std::optional<Json>> printOpenShiftReport(AppStateModel& model, std::shared_ptr<sales::BusinessUnit> unit,
                                                      const fiscal_registers::PrintingChannel* channel) {
  std::shared_ptr<sales::PrinterDevice> device;
  // Only an explicit true counts: a unit whose fiscalization is unset is handled like one without
  // a register.
  if (unit && unit->fiscalization == true) device = registerOfBusinessUnit(model, *unit);
  // An answer rather than an empty optional, because the caller reports an empty one as an
  // unconfirmed register shift.
  if (!device) co_return Json{{"success", true}};

  const auto& staff = model.getAuthenticatedStaffMember();
  std::optional<QString> staffName;
  std::optional<QString> staffInn;
  if (staff) {
    // The fiscal name takes precedence over the ordinary one. With nobody signed in, both the name
    // and the INN stay empty and the command is still sent.
    staffName = staff->fiscalName ? staff->fiscalName : std::optional<QString>(staff->name);
    staffInn = staff->inn;
  }
  // The channel adds the address keys itself; the relay box takes the whole object.
  Json commandKeys{{"staffName", textOrNull(staffName)},
                   {"staffInn", textOrNull(staffInn)},
                   {"serialNumber", textOrNull(device->macAddress)}};
  // Decides who supplies the register's address: through the relay box the payload must carry IP
  // and port itself, otherwise the channel adds them.
  const bool viaRelayBox = fiscal_registers::isAttachedToRelayBox(*device);
  Json payload;
  fiscal_registers::BluetoothArgument bluetooth = fiscal_registers::BluetoothArgument::never;
  if (viaRelayBox) {
    payload = Json{{"fiscalIp", textOrNull(device->ipAddress)},
                   {"fiscalPort", device->port ? Json(*device->port) : Json()}};
    payload.update(commandKeys);
  } else {
    payload = commandKeys;
    // The Bluetooth argument is changed only for an ATOL register reached directly; other devices
    // keep `never`.
    if (device->type == u"ATOL") {
      bluetooth = fiscal_registers::BluetoothArgument::always;
      // An empty address string counts as no Bluetooth, so permission is asked only when there is
      // an address to connect to.
      if (device->bluetoothMacAddress && !device->bluetoothMacAddress->isEmpty()) {
        QCoro::Task<bool> asking = requestBluetoothPermissions();
        if (!co_await std::move(asking)) co_return std::nullopt;
      }
    }
  }

  fiscal_registers::RegisterReply reply;
  try {
    // One relay box, the one of the register's organization, gets the command.
    QCoro::Task<fiscal_registers::RegisterReply> sending = fiscal_registers::sendRegisterCommand(
        fiscal_registers::RegisterCommand::openShift, device, std::move(payload), registerRouteOf(model, nullptr, channel),
        bluetooth);
    reply = co_await std::move(sending);
  } catch (const fiscal_registers::PrintingChannelError& e) {
    // Only channel errors become "no usable reply" here. Any other exception passes to the caller,
    // which logs it and records the same unconfirmed text.
    debugLog(u"Could not open the shift on the register: " + QString::fromUtf8(e.what()));
    co_return std::nullopt;
  }
  // No reply and the literal "FAIL" are the same to the caller. This has to come before parsing,
  // since "FAIL" is not JSON.
  if (!reply || *reply == u"FAIL") co_return std::nullopt;
  Json answer = parseJson(reply->toUtf8());
  // Valid JSON can still be the wrong shape: a reply of [] is an array and is raised here instead
  // of being returned as an answer.
  if (!answer.is_object()) throw JsonReadError("The register's open-shift reply is not a JSON object");
  co_return answer;
}

// Reads the drawer first, then sends one transaction for the difference. The default result,
// nothingSent, is returned from every exit that comes before the transaction.
QCoro::Task<DrawerEqualisation> equaliseDrawer(AppStateModel& model, std::shared_ptr<sales::PrinterDevice> device,
                                               bool fiscalization, std::optional<sales::Number> enteredCash,
                                               const fiscal_registers::PrintingChannel* channel) {
  DrawerEqualisation result;
  QCoro::Task<std::optional<double>> reading =
      fiscal_registers::getCashInDrawer(registerRouteOf(model, nullptr, channel), device, fiscalization);
  const std::optional<double> drawer = co_await std::move(reading);
  if (!drawer || !enteredCash) co_return result;
  const std::optional<qint64> cents = drawerEqualisationCents(enteredCash->toDouble(), *drawer);
  // openShiftWithRegister() catches this and logs it, so an amount out of range skips the
  // equalisation but not the opening.
  if (!cents) throw std::range_error("The entered cash is out of range");
  if (*cents == 0) co_return result;
  // The sign goes into the direction and the amount is sent positive: -30050 cents becomes "out"
  // with 300.50. Zero has already returned above.
  const QString direction = *cents > 0 ? QStringLiteral("in") : QStringLiteral("out");
  const double amount = money::centsToUnits(*cents > 0 ? *cents : -*cents);
  QCoro::Task<std::optional<Json>> paying = fiscal_registers::executeFiscalTransaction(
      amount, registerRouteOf(model, nullptr, channel), device, fiscalization, direction);
  const std::optional<Json> reply = co_await std::move(paying);
  if (!reply) {
    // No reply is kept apart from a refusal because only a refusal has the register's own text to
    // show.
    result.kind = DrawerEqualisation::Kind::unanswered;
  } else if (const std::optional<QString> refusal = fiscal_registers::registerErrorText(*reply)) {
    result.kind = DrawerEqualisation::Kind::refused;
    result.registerText = *refusal;
  } else {
    result.kind = DrawerEqualisation::Kind::accepted;
  }
  co_return result;
}

QCoro::Task<ShiftOpeningResult> openShiftWithRegister(AppStateModel& model, std::shared_ptr<sales::BusinessUnit> unit,
                                                      std::optional<sales::Number> enteredCash,
                                                      const fiscal_registers::PrintingChannel* channel,
                                                      OpeningOrder order) {
  ShiftOpeningResult result;
  {
    // Comes before any register command, so open checklists leave both the drawer and the fiscal
    // shift untouched.
    QCoro::Task<bool> asking = model.hasOpenChecklistsUponShiftOpening(model.getTerminalOrganization().value_or(QString()));
    if (co_await std::move(asking)) {
      result.checklistsOpen = true;
      co_return result;
    }
  }
  // Without a unit the result has no shift while checklistsOpen stays false, so callers must test
  // `shift` and not just the flag.
  if (!unit) co_return result;

  std::shared_ptr<sales::PrinterDevice> device = registerOfBusinessUnit(model, *unit);
  // False when the unit has no register or when Bluetooth permission is refused. Both register
  // steps are then skipped and the shift is still booked.
  bool registerSteps = bool(device);
  if (device && device->bluetoothMacAddress) {
    QCoro::Task<bool> asking = requestBluetoothPermissions();
    registerSteps = co_await std::move(asking);
  }
  if (registerSteps) {
    const bool fiscalization = unit->fiscalization.value_or(false);
    // A coroutine lambda reads its captures from the lambda object, not from its own frame. The
    // object and the captured `result` must therefore outlive the run of the coroutine, which
    // holds because both are locals here and each call is awaited below.
    auto equalising = [&model, &result, device, fiscalization, enteredCash, channel]() -> QCoro::Task<void> {
      try {
        QCoro::Task<DrawerEqualisation> sending = equaliseDrawer(model, device, fiscalization, enteredCash, channel);
        const DrawerEqualisation outcome = co_await std::move(sending);
        if (outcome.kind == DrawerEqualisation::Kind::unanswered)
          result.registerFailures.push_back(cashEqualisationUnansweredText());
        if (outcome.kind == DrawerEqualisation::Kind::refused)
          result.registerFailures.push_back(cashEqualisationRefusedText(outcome.registerText));
      } catch (...) {
        // An exception while equalising is logged only and adds nothing to registerFailures,
        // unlike one from the register's opening below.
        debugLog(u"KKT cash equalization skipped while opening shift: " + errorText(std::current_exception()));
      }
    };
    auto openingRegister = [&model, &result, unit, channel]() -> QCoro::Task<void> {
      try {
        QCoro::Task<std::optional<Json>> opening = printOpenShiftReport(model, unit, channel);
        const std::optional<Json> reply = co_await std::move(opening);
        // Three outcomes follow: no reply gives the unconfirmed text, a reply with an error gives
        // the refused text, and a reply without one adds nothing.
        const std::optional<QString> refusal = reply ? fiscal_registers::registerErrorText(*reply) : std::nullopt;
        if (!reply || refusal) {
          debugLog(u"KKT open shift was not confirmed; continuing Zelmora shift opening. Result: " +
                   replyTextOfOpening(reply));
          result.registerFailures.push_back(refusal ? registerShiftRefusedText(*refusal)
                                                    : registerShiftUnconfirmedText());
        }
      } catch (...) {
        debugLog(u"KKT open shift failed; continuing Zelmora shift opening: " + errorText(std::current_exception()));
        result.registerFailures.push_back(registerShiftUnconfirmedText());
      }
    };
    // The steps are awaited strictly in turn, so the register has finished with one command before
    // it gets the next.
    if (order == OpeningOrder::registerShiftFirst) {
      QCoro::Task<void> first = openingRegister();
      co_await std::move(first);
      QCoro::Task<void> second = equalising();
      co_await std::move(second);
    } else {
      QCoro::Task<void> first = equalising();
      co_await std::move(first);
      QCoro::Task<void> second = openingRegister();
      co_await std::move(second);
    }
  }

  // Reached whatever the register answered. This call is outside the try blocks, so a failure of
  // the booking itself goes to the caller.
  QCoro::Task<std::shared_ptr<sales::Shift>> booking = model.openShift(unit, enteredCash);
  result.shift = co_await std::move(booking);
  co_return result;
}

// This text and the three below begin by saying the shift is open. They are collected before the
// booking, so they may be shown only once `shift` has come back set.
QString cashEqualisationUnansweredText() {
  return QStringLiteral("Смена открыта, но касса не ответила на внесение или выплату наличных.");
}

QString cashEqualisationRefusedText(const QString& registerText) {
  return QStringLiteral("Смена открыта, но касса отказала во внесении или выплате наличных: %1").arg(registerText);
}

QString registerShiftUnconfirmedText() {
  return QStringLiteral("Смена открыта, но касса не подтвердила открытие смены.");
}

QString registerShiftRefusedText(const QString& registerText) {
  return QStringLiteral("Смена открыта, но касса не открыла смену: %1").arg(registerText);
}

}  // namespace zelmora::shift_opening
