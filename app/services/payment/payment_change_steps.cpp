/*
 * Runs the register and cloud steps of a payment change as coroutines and hooks them into the
 * payment screen. A return goes from the staff checks to the register command and the reading of
 * its reply, and only a success lets the amount be booked on the source check and the return mark
 * be queued. The new correction check is created after that, since it re-pays what the return gave
 * back. Functions take the screen as a bundle of callbacks, so a step that finishes after the
 * screen has gone still hands its result to the caller.
 */
#include "services/payment/payment_change.h"

#include "records/business_unit.h"
#include "records/check.h"
#include "records/payment_method.h"
#include "records/printer_device.h"
#include "records/product_category.h"
#include "records/shift.h"
#include "records/staff_member.h"
#include "services/cloud/http_types.h"
#include "services/fiscal_registers/register_router.h"
#include "services/fiscal_registers/routed_register_operations.h"
#include "services/payment/payment_host.h"
#include "services/payment/payment_page_state.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <QPointer>
#include <qcoro/qcorotask.h>

namespace zelmora::payment {

namespace {

bool correctionScreenShown(const CorrectionScreen& screen) { return !screen.shown || screen.shown(); }

// Once the screen is gone the flag is left alone, so a late release after an await does nothing
// instead of repainting.
void correctionBusy(const CorrectionScreen& screen, bool busy) {
  if (screen.setPaymentInProgress && correctionScreenShown(screen)) screen.setPaymentInProgress(busy);
}

// Visibility is not checked here: a callback that must stay silent after the screen is gone has to
// check that itself, as the one built in paymentChangeScreenOf does.
void correctionError(const CorrectionScreen& screen, const QString& text) {
  if (screen.showError) screen.showError(text);
}

// The cashier named on the receipt: the shift's opener where the unit remembers him.
CorrectionCashier correctionCashierOf(const PaymentHost& host, const sales::BusinessUnit* unit) {
  CorrectionCashier cashier;
  // The signed-in member is the default cashier. The fiscal name wins whenever it is set, and the
  // plain name is used only when it is unset.
  if (const auto& staff = host.staffMember()) {
    cashier.name = staff->fiscalName ? *staff->fiscalName : staff->name;
    cashier.inn = staff->inn;
  }
  if (unit && unit->rememberCashierAtOpening.value_or(false)) {
    const auto shift = host.currentShift(unit->id);
    // Both values must be present before either is replaced, so the receipt cannot pair one
    // person's name with another person's INN.
    if (shift && shift->startedByInn && shift->startedByFiscalName) {
      cashier.name = *shift->startedByFiscalName;
      cashier.inn = shift->startedByInn;
    }
  }
  return cashier;
}

// The last category of the catalog with the line's first category id gives the line its prefix.
void correctionPrefixes(const PaymentHost& host, sales::ProductList& lines) {
  // Writes into the line objects themselves, not into the list, so every other list holding the
  // same pointers sees the new prefix.
  for (const auto& line : lines) {
    if (!line) continue;
    const QStringList ids = line->categoryIds();
    if (ids.isEmpty()) continue;
    // The loop does not stop at a match. With two categories of the same id, the later one in the
    // catalog decides.
    const sales::ProductCategory* found = nullptr;
    for (const auto& category : host.categories())
      if (category && category->id == ids.front()) found = category.get();
    // The category's value replaces what the line had, even when the category has no prefix. A
    // line whose category is not found keeps its own.
    if (found) line->fiscPrefix = found->fiscPrefix;
  }
}

fiscal_registers::RegisterRoute correctionRoute(const PaymentHost& host,
                                                const fiscal_registers::PrintingChannel* channel) {
  // Starts from the host's route and swaps only the channel, so a null channel keeps the host's
  // own.
  fiscal_registers::RegisterRoute route = host.registerRoute();
  if (channel) route.channel = channel;
  return route;
}

// The register of the unit: the last ATOL or SHTRIKH of the unit within the terminal's organization.
std::shared_ptr<sales::PrinterDevice> correctionRegisterOf(const PaymentHost& host, const QString& unitId) {
  // Without a terminal organization no device can match, and the caller reports that there is no
  // register.
  const std::optional<QString> organization = host.terminalOrganization();
  std::shared_ptr<sales::PrinterDevice> found;
  for (const auto& device : host.devicesOfType({QStringLiteral("ATOL"), QStringLiteral("SHTRIKH")}))
    if (device && device->businessUnitId == unitId && organization && device->organizationId == organization)
      found = device;
  return found;
}

}  // namespace

QCoro::Task<bool> printFiscalReturnCorrection(PaymentHost& host, std::shared_ptr<sales::Check> source,
                                              std::shared_ptr<sales::FiscalGroup> returnGroup,
                                              std::optional<sales::ProductList> lines, CorrectionScreen screen) {
  // Only an explicit false skips the receipt here; an unset flag leaves the decision to the unit's
  // own setting below.
  if (returnGroup->fiscalization && !*returnGroup->fiscalization) co_return true;
  const auto unit = host.businessUnitById(returnGroup->businessUnitId.value_or(QString()));
  // A unit that does not fiscalize takes the return without a receipt.
  if (!unit || !unit->fiscalization.value_or(false)) co_return true;
  const auto reg = correctionRegisterOf(host, unit->id);
  if (!reg) {
    // Booking a return that no receipt backs would leave the register and the books apart.
    correctionError(screen, QString::fromUtf8(fiscal_registers::noRegisterText));
    co_return false;
  }
  // The sign and the closing date are both dereferenced when the payload is built, so they are
  // checked before anything is sent. Each refusal returns false, which keeps the caller from
  // booking the return.
  if (!returnGroup->fiscalSign || returnGroup->fiscalSign->isEmpty()) {
    correctionError(screen, QString::fromUtf8(correctionWithoutFiscalSignText));
    co_return false;
  }
  if (!source->closedDateTime) {
    correctionError(screen, QString::fromUtf8(correctionWithoutClosedDateText));
    co_return false;
  }

  const CorrectionCashier cashier = correctionCashierOf(host, unit.get());
  // The test is whether a list was given, not whether it has lines: an empty list is sent as it
  // is, and the default lines are built only when there is none.
  sales::ProductList sent = lines ? std::move(*lines) : buildProductsForFiscalReturnCorrection(*source, *returnGroup);
  // Has to run before the payload is built, because the payload is made from these lines.
  correctionPrefixes(host, sent);
  Json payload = fiscalReturnCorrectionPayload(*reg, *source, *returnGroup, cashier, sent,
                                               correctionSourceDate(*source->closedDateTime), *returnGroup->fiscalSign);
  // A register behind a relay box keeps its address keys in the payload.
  if (!fiscal_registers::isAttachedToRelayBox(*reg)) {
    // The channel puts the register's address first itself.
    payload.erase("fiscalIp");
    payload.erase("fiscalPort");
  }

  fiscal_registers::RegisterReply reply;
  // The two failures part ways. A channel error ends the return here with a log entry and no
  // dialog, while an unreachable relay box leaves the reply empty and goes on to the common
  // failure text below.
  try {
    QCoro::Task<fiscal_registers::RegisterReply> sending = fiscal_registers::sendRegisterCommand(
        fiscal_registers::RegisterCommand::printFiscalCorrection, reg, std::move(payload),
        correctionRoute(host, screen.channel), fiscal_registers::atolBluetoothArgument(*reg));
    reply = co_await std::move(sending);
  } catch (const fiscal_registers::PrintingChannelError& e) {
    debugLog(u"Could not send the return correction over the printing channel: " + QString::fromUtf8(e.what()));
    co_return false;
  } catch (const cloud::ClientException&) {
    reply.reset();  // a relay box that cannot be reached gave no reply
  }
  // No reply, the text FAIL, unreadable JSON and JSON that is not an object all leave this empty
  // and end in the same error. For example, a reply of [] parses but is dropped because it is an
  // array.
  std::optional<Json> answer;
  if (reply && *reply != QLatin1String("FAIL")) {
    answer = tryParseJson(u8(*reply));
    if (answer && !answer->is_object()) answer.reset();
  }
  if (!answer) {
    correctionError(screen, QString::fromUtf8(correctionFailedText));
    co_return false;
  }
  // Success means an object whose errorString is absent or null, so {} counts as printed. An empty
  // string is not null, so {"errorString":""} is still a refusal.
  const Json* error = json::member(*answer, "errorString");
  if (!error || error->is_null()) {
    if (screen.rebuild && correctionScreenShown(screen)) screen.rebuild();
    co_return true;
  }
  // A refusal clears the host's fiscal loading mark before the dialog is shown.
  host.setFiscalLoadingForCheckTechnicalName(std::nullopt);
  // An errorString that is not a string, such as a number or an object, is turned into text so the
  // cashier still sees what the register answered.
  correctionError(screen, error->is_string() ? qs(error->get<std::string>()) : qs(jsonText(*error)));
  co_return false;
}

QCoro::Task<bool> performFiscalReturnCorrection(PaymentHost& host, std::shared_ptr<sales::Check> source,
                                                std::shared_ptr<sales::FiscalGroup> returnGroup,
                                                std::optional<sales::ProductList> lines, CorrectionScreen screen) {
  // Raised before the first check, so each early exit below has to lower it again; they do so
  // before showing their error.
  correctionBusy(screen, true);
  const auto& staff = host.staffMember();
  if (!staff) {
    correctionBusy(screen, false);
    correctionError(screen, QString::fromUtf8(staffNotSignedInText));
    co_return false;
  }
  // An INN of nothing but spaces counts as missing.
  const bool noInn = !staff->inn || staff->inn->trimmed().isEmpty();
  // An unset flag counts as fiscalized here, so the INN is required unless the group explicitly
  // opts out. That is the same explicit false that makes printFiscalReturnCorrection skip the
  // receipt.
  if (noInn && returnGroup->fiscalization.value_or(true)) {
    correctionBusy(screen, false);
    correctionError(screen, QString::fromUtf8(staffWithoutInnText));
    co_return false;
  }
  QCoro::Task<bool> printing = printFiscalReturnCorrection(host, source, returnGroup, std::move(lines), screen);
  const bool done = co_await std::move(printing);
  // The result is passed on even when the screen has closed meanwhile: a printed correction must
  // still be booked by the caller.
  if (!correctionScreenShown(screen)) co_return done;
  // The card payment of the new check follows at once: the busy flag stays.
  if (done && screen.acceptPaymentOption && screen.showAcceptPaymentOption) co_return true;
  correctionBusy(screen, false);
  co_return done;
}

QCoro::Task<PaymentChangeReturn> returnPaymentForChange(PaymentHost& host, std::shared_ptr<sales::Check> source,
                                                        std::shared_ptr<sales::FiscalGroup> sourceGroup,
                                                        FiscalGroupTotal groupTotal, CorrectionScreen screen) {
  PaymentChangeReturn result;
  const auto returnGroup = buildFiscalReturnGroupForPaymentChange(*source, *sourceGroup, groupTotal);
  // Worked out once, before anything is printed, so the remaining lines, the booking and the cloud
  // mark all use the same figure.
  const double amount = sales::valueOr0(returnGroup->fiscalReturnAmount);
  // Must be read before the booking below, which raises the returned amount of this group. With
  // 300 returned earlier and 700 returned now, lines worth up to 700 are built; with nothing
  // returned earlier the lines stay unset, and the printing step builds its own from the return
  // group.
  if (sales::valueOr0(sourceGroup->fiscalReturnAmount) > 0)
    result.lines = buildRemainingProductsForPaymentChange(*source, *sourceGroup, amount);
  // The register gets copies: the new check takes the remaining lines as they are.
  std::optional<sales::ProductList> sent;
  // Sharing the pointers would let the prefixes set for the register show up on the lines of the
  // new check.
  if (result.lines) {
    sent.emplace();
    for (const auto& line : *result.lines) sent->push_back(line->makeCopy());
  }
  QCoro::Task<bool> correcting = performFiscalReturnCorrection(host, source, returnGroup, std::move(sent), screen);
  // After a refusal the result may already carry lines, so callers have to look at returned first.
  // The source check is still unchanged at this point.
  if (!co_await std::move(correcting)) co_return result;
  // Comes before the mark, so the host is handed a check and group that already include the
  // returned amount.
  applyFiscalReturnAmountToSourceCheck(*source, *sourceGroup, amount);
  QCoro::Task<void> marking = host.markFiscalReturnForCheck(source, sourceGroup, sales::Number(amount), true);
  co_await std::move(marking);
  result.returned = true;
  result.amount = amount;
  co_return result;
}

QCoro::Task<std::shared_ptr<sales::Check>> createPaymentChangeCorrectionCheck(
    PaymentHost& host, std::shared_ptr<sales::Check> source, std::shared_ptr<sales::FiscalGroup> sourceGroup,
    std::optional<sales::ProductList> remainingLines) {
  QCoro::Task<std::shared_ptr<sales::Check>> creating = host.createNewCheck(false);
  std::shared_ptr<sales::Check> fresh = co_await std::move(creating);
  // A null check goes back to the caller as it is, with nothing filled or stored.
  if (!fresh) co_return fresh;
  fillPaymentChangeCorrectionCheck(*fresh, *source, *sourceGroup, remainingLines);
  // Stored with its lines, so a stop before the payment leaves a check the cashier can still pay.
  QCoro::Task<void> storing = host.updateInLocalChecks(fresh);
  co_await std::move(storing);
  co_return fresh;
}

std::optional<CorrectionSourceFields> preparePaymentChangeCorrectionSource(
    const LocalCheckByFiscalSign& findByFiscalSign, const std::shared_ptr<sales::Check>& source,
    bool paymentMethodChange, const std::shared_ptr<sales::FiscalGroup>& activeGroup) {
  if (!paymentMethodChange || !activeGroup) return std::nullopt;
  CorrectionSourceFields fields;
  // A group without a sign still yields fields: the sign stays empty, the search is skipped and no
  // source check is found.
  fields.fiscalSign = activeGroup->fiscalSign.value_or(QString());
  fields.fiscalSignEntered = !fields.fiscalSign.isEmpty();
  if (fields.fiscalSignEntered) {
    // A given lookup has the last word. When it finds nothing, the source check is not tried in
    // its place, even if one of its groups carries the sign.
    if (findByFiscalSign) {
      fields.correctionSourceCheck = findByFiscalSign(fields.fiscalSign);
    } else if (source) {
      for (const auto& group : source->fiscalGroups)
        if (group && group->fiscalSign == fields.fiscalSign) fields.correctionSourceCheck = source;
    }
  }
  fields.correctionSourceFound = fields.correctionSourceCheck != nullptr;
  return fields;
}

namespace {

// The "Принять оплату" row is offered: a payment change whose card part can go to the unit's bank terminal.
bool paymentChangeAcceptOffered(const PaymentPageState& state) {
  if (!state.paymentMethodChange() || state.advanceMode() || !state.activeFiscalGroup) return false;
  if (state.check() && state.check()->kioskApiKey) return false;
  // Card counts either as the selected method or as a tender with a positive amount. With cash
  // selected and 200 applied to card the row can still be offered; with 0 on card it is not.
  bool card = state.selectedPaymentMethod == QStringLiteral("card");
  for (const auto& method : state.paymentMethods)
    if (method && method->technicalName == QLatin1String("card") && sales::valueOr0(method->appliedAmount) > 0)
      card = true;
  return card && state.findIntegratedBankTerminal(state.activeFiscalGroup->businessUnitId) != nullptr;
}

CorrectionScreen paymentChangeScreenOf(PaymentPageState& state, const fiscal_registers::PrintingChannel* channel) {
  PaymentPageState* screen = &state;
  CorrectionScreen out;
  out.shown = [screen] { return screen->mounted(); };
  out.setPaymentInProgress = [screen](bool busy) {
    screen->paymentInProgress = busy;
    screen->setState();
  };
  out.showError = [screen](const QString& text) {
    if (!screen->mounted() || !screen->ui.showErrorDialog) return;
    // Shown, not awaited: the return's answer does not wait for the cashier.
    QCoro::Task<void> showing = screen->ui.showErrorDialog(text);
  };
  out.rebuild = [screen] { screen->setState(); };
  // Both options are read once, when the return starts. Switching them while the receipt prints
  // does not change whether the busy flag is kept afterwards.
  out.acceptPaymentOption = state.acceptPaymentOption;
  out.showAcceptPaymentOption = paymentChangeAcceptOffered(state);
  out.channel = channel;
  return out;
}

}  // namespace

void installPaymentChange(PaymentPageState& state, LocalCheckByFiscalSign findByFiscalSign,
                          const fiscal_registers::PrintingChannel* channel) {
  PaymentPageState* screen = &state;
  PaymentChangeSeam& seam = state.paymentChangeSeam;
  // Returns first and creates second. An empty result means that no new check was made, which is
  // not proof that nothing was returned: the screen may have closed after the return was booked.
  seam.correctionCheckFor = [screen, channel](CheckPtr source, FiscalGroupPtr group) -> QCoro::Task<CheckPtr> {
    // The frame's own copy: the seam, and this lambda with it, may go with the screen.
    const QPointer<PaymentPageState> state(screen);
    FiscalGroupTotal total = [screen](const sales::Check& c, const sales::FiscalGroup& g) {
      return screen->getFiscalGroupTotalNum(c, g);
    };
    QCoro::Task<PaymentChangeReturn> returning =
        returnPaymentForChange(screen->host(), source, group, std::move(total), paymentChangeScreenOf(*screen, channel));
    PaymentChangeReturn done = co_await std::move(returning);
    if (!done.returned || !state || !state->mounted()) co_return CheckPtr();
    QCoro::Task<CheckPtr> creating = createPaymentChangeCorrectionCheck(state->host(), source, group, done.lines);
    co_return co_await std::move(creating);
  };
  seam.preparePaymentChangeCorrectionSource = [screen, findByFiscalSign] {
    const std::optional<CorrectionSourceFields> fields = preparePaymentChangeCorrectionSource(
        findByFiscalSign, screen->check(), screen->paymentMethodChange(), screen->activeFiscalGroup);
    // Outside a payment change, or without an active group, the screen's correction fields keep
    // their values.
    if (!fields) return;
    screen->fiscalSignController.text = fields->fiscalSign;
    screen->fiscalCorrectionTypeController.text = fields->correctionType;
    screen->correctionMode = fields->correctionMode;
    screen->fiscalSignEntered = fields->fiscalSignEntered;
    screen->correctionSourceSearching = fields->correctionSourceSearching;
    screen->correctionSourceCheck = fields->correctionSourceCheck;
    screen->correctionSourceFound = fields->correctionSourceFound;
  };
  seam.correctionKeys = [screen](const sales::Check& check,
                                 const sales::FiscalGroup&) -> std::optional<FiscalCorrectionKeys> {
    if (!screen->paymentMethodChange() || !check.correctionCheck.value_or(false)) return std::nullopt;
    const CheckPtr& found = screen->correctionSourceCheck;
    // A found source check without a closing date is passed over in favour of the screen's own
    // check, because the keys need that date.
    const CheckPtr& source = found && found->closedDateTime ? found : screen->check();
    if (!source || !source->closedDateTime || screen->fiscalSignController.text.isEmpty()) return std::nullopt;
    FiscalCorrectionKeys keys;
    // Fixed here, in step with the "0" that the correction fields put on the screen; the type
    // field itself is not read.
    keys.correctionType = 0;
    // Read from the field when the keys are asked for, so a sign edited after the fields were
    // filled is the one that goes out.
    keys.sourceFiscalSign = screen->fiscalSignController.text;
    keys.sourceClosedDateTime = *source->closedDateTime;
    return keys;
  };
}

}  // namespace zelmora::payment
