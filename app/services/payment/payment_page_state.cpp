/*
 * Holds what the payment screen shows while a check is paid group by group: which fiscal group is
 * active, what is payable on it and how the tender rows split that amount. open() makes a preview
 * copy of the check, picks a group, fills the rows and then lets a card purchase still held by a
 * terminal override that choice. Ordinary totals come from the preview copy, while payment-change
 * totals come from the caller's check, so groups are matched by number and not by pointer. A
 * reservation loads in the background and, once there, has the rows computed again. Changes reach
 * the screen through setState(), which goes silent after dispose().
 */
#include "services/payment/payment_page_state.h"

#include "records/business_unit.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/payment_method.h"
#include "records/reservation.h"
#include "records/printer_device.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/direct_sber_run_rules.h"
#include "services/payment/gift_payment_steps.h"
#include "services/payment/payment_change.h"
#include "services/pricing/pricing_error.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "utils/technical_name.h"

#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>

namespace zelmora::payment {

namespace {

// Takes a possibly fractional count of cents, not units, and returns units: 62.5 becomes 63 cents
// and then 0.63. A value the rounding refuses counts as 0.
double cashierRoundedUnits(double value) {
  auto cents = money::roundHalfAwayFromZero(value);
  return cents ? money::centsToUnits(*cents) : 0.0;
}

// An amount that cannot be expressed in cents counts as 0, so callers need no failure path of
// their own.
qint64 centsOfUnits(double units) { return money::toCents(units).value_or(0); }

// An exact test without tolerance: 1200 is shown without decimals, 1200.5 as "1200.50".
bool hasFraction(double value) { return std::fabs(value - std::trunc(value)) > 0; }

QString amountWithTwoDecimals(double value) { return QString::number(value, 'f', 2); }

}  // namespace

std::function<void(const QString& point)> PaymentPageState::paymentStepHook;

QString defaultPaymentMethodFor(const sales::Check& check, const PaymentMethodList& methods) {
  if (check.online.value_or(false) && check.payInApp.value_or(false)) return QStringLiteral("online");
  // Only the first entry is looked at; if it is a null pointer the answer is "cash", even when
  // usable methods follow.
  if (!methods.empty() && methods.front()) return methods.front()->technicalName;
  return QStringLiteral("cash");
}

// The host is held by reference here and must outlive the state. The installers run in the body,
// when the members they may reach through the reference are already constructed.
PaymentPageState::PaymentPageState(PaymentHost& host, PaymentPageInputs inputs)
    : _host(host), _inputs(std::move(inputs)) {
  installGiftPayment(*this);
  installPaymentChange(*this);
}

// _sharedHost is declared before _host in the class, so it is initialised first and can be
// dereferenced for the reference. Swapping the two declarations would bind _host through an empty
// pointer. The given pointer must not be null.
PaymentPageState::PaymentPageState(std::shared_ptr<PaymentHost> host, PaymentPageInputs inputs)
    : _sharedHost(std::move(host)), _host(*_sharedHost), _inputs(std::move(inputs)) {
  installGiftPayment(*this);
  installPaymentChange(*this);
}

// Code resuming later may hold only a weak pointer to this flag; it expires with the state, which
// is how loadPaymentReservation() learns that the object is gone.
PaymentPageState::~PaymentPageState() { *_alive = false; }

void PaymentPageState::setState() {
  if (!_disposed) notifyListeners();
}

// A disposed state may live on while a run still owns it, so the weak pointer to _alive does not
// expire here. Continuations therefore test _disposed as well.
void PaymentPageState::dispose() {
  _disposed = true;
  *_alive = false;
}

void PaymentPageState::_afterNextFrame(std::function<void()> fn) {
  if (ui.afterNextFrame) {
    ui.afterNextFrame(std::move(fn));
    return;
  }
  // With this as the context object, Qt drops the callback if the state is destroyed first. The
  // ui.afterNextFrame road has no such tie, so callbacks passed in must guard themselves.
  QTimer::singleShot(0, this, std::move(fn));
}

// ---- Opening ------------------------------------------------------------------

void PaymentPageState::open() {
  // The caller's check must be set; it is dereferenced here and in most totals without a test.
  const sales::Check& given = *_inputs.check;
  paymentPending = _host.isCheckPaymentPending(given.checkTechnicalName);
  advancePrepayment = _inputs.prepayment;
  advanceReservation = _inputs.reservation;
  // A refund being continued keeps its name; a new one gets a fresh identifier.
  refundTechnicalName = _inputs.refundTechnicalName.value_or(uuidV4());
  advanceTechnicalName.clear();
  if (advancePrepayment && advancePrepayment->is_object()) {
    auto it = advancePrepayment->find("prepaymentTechnicalName");
    if (it != advancePrepayment->end() && it->is_string())
      advanceTechnicalName = QString::fromStdString(it->get<std::string>());
  }
  if (advanceTechnicalName.isEmpty()) advanceTechnicalName = uuidV4();
  bonusesAmount = sales::valueOr0(given.appliedBonus);
  CheckPtr stored = _host.localCheck(given.checkTechnicalName);
  // The stored record is preferred to the caller's check, and either is copied, because pricing
  // below writes into the preview and must not change the store's record.
  paymentPreviewCheck = stored ? stored->makeCopy() : given.makeCopy();
  // Leaves before a group or tender row is set up; a check issue found below does the same.
  if (paymentPending) return;
  if (!advanceMode()) {
    checkIssue = _host.checkIssue(given);
    if (checkIssue) return;
  }
  if (!advanceMode() && !paymentMethodChange()) {
    try {
      // Prices the preview in place. Advances take their amount from the prepayment and payment
      // changes from the caller's check, so neither needs this. A failure is recorded in
      // calculationError but opening goes on, so the screen still gets its group and rows.
      _host.prepareCheckForFiscalPrinting(*paymentPreviewCheck);
    } catch (const std::exception& e) {
      calculationError = QStringLiteral("Не удалось рассчитать чек: ") + QString::fromUtf8(e.what());
      // The dialog is put off until after the next frame, and by then the state may be destroyed
      // or disposed; the pointer and mounted() cover one case each.
      QPointer<PaymentPageState> self(this);
      QString text = *calculationError;
      _afterNextFrame([self, text] {
        if (self && self->mounted()) self->_showError(text);
      });
    }
  }
  selectedPaymentMethod = _inputs.defaultPaymentMethod;
  activeFiscalGroup = paymentMethodChange() ? getNextFiscalGroupForPaymentChange() : getNextFiscalGroup();
  if (!advanceMode() && !paymentMethodChange() && given.reservationId) {
    // Set before the load starts, since a QCoro task runs at once up to its first suspension and
    // may already clear the flag by the time the call returns.
    reservationLoading = true;
    QPointer<PaymentPageState> self(this);
    // The state goes in as a parameter and not as a capture: parameters are copied into the
    // coroutine frame, while captures would die with this lambda at the end of the block. The task
    // is not awaited, so open() finishes first if the load suspends.
    auto load = [](QPointer<PaymentPageState> state) -> QCoro::Task<void> {
      if (state) co_await state->loadPaymentReservation();
    };
    auto task = load(self);
    Q_UNUSED(task);
  }
  paymentMethods.clear();
  // The rows are copies because amounts are written into them, which must not leak into the host's
  // list.
  for (const auto& method : _host.paymentMethods())
    if (method) paymentMethods.push_back(method->makeCopy());
  // A selected terminal certificate needs an "idgen" row even when the host's methods have none;
  // an existing row is kept, so it never appears twice through this step.
  bool giftSelected = giftSeam.terminalGiftCertificateSelected && giftSeam.terminalGiftCertificateSelected();
  if (giftSelected && std::none_of(paymentMethods.begin(), paymentMethods.end(), [](const PaymentMethodPtr& m) {
        return m->technicalName == QLatin1String("idgen");
      })) {
    auto certificate = std::make_shared<sales::PaymentMethod>();
    certificate->name = QStringLiteral("Сертификат");
    certificate->technicalName = QStringLiteral("idgen");
    certificate->chooseIcon();
    paymentMethods.push_back(certificate);
  }
  // Order matters: this writes an amount into the rows, and the advance and held-card steps below
  // then overwrite what they need. Run last, it would wipe out the held card's split.
  resetPaymentMethodsForActiveFiscalGroup();
  if (advanceMode()) _openAdvance();
  applyHeldCardOperation();
  if (!activeFiscalGroup) return;
  resetFiscalizationForActiveGroup();
  if (paymentMethodChange() && paymentChangeSeam.preparePaymentChangeCorrectionSource)
    paymentChangeSeam.preparePaymentChangeCorrectionSource();
}

// ---- Held card operation ------------------------------------------------------

std::optional<HeldCardOperation> PaymentPageState::findHeldCardOperation(const QString& checkTechnicalName) const {
  const std::optional<QString> organization = _host.terminalOrganization();
  const bank::BankTerminalService terminal;
  // Only Sber terminals of this organization that are driven directly, not through the relay box,
  // are asked for their journal. The first usable record wins.
  for (const auto& device : _host.devices()) {
    if (!device || device->type != QLatin1String("BANK_TERMINAL") || device->organizationId != organization) continue;
    if (device->bankTerminalProtocol != QStringLiteral("sber") || device->communicationThroughTrellion.value_or(false))
      continue;
    const std::optional<Json> record = terminal.loadDirectSberOperation(*device);
    if (!record || !bank::direct::holdsCheckPurchase(*record, checkTechnicalName)) continue;
    const Json* cents = json::member(*record, "operationAmountKopecks");
    const Json* number = json::member(*record, "fiscalGroupNumber");
    // A record without a numeric amount or without a group number cannot be tied to a group, so
    // the search moves on to the next device.
    if (!cents || !cents->is_number() || !number || number->is_null()) continue;
    HeldCardOperation held;
    held.bankTerminal = device;
    held.cents = cents->get<qint64>();
    held.fiscalGroupNumber = sales::Number::fromJson(*number);
    // Any status other than "success" leaves the hold unapproved, meaning the outcome is still
    // open; the hold is returned in both cases.
    held.approved = json::optString(*record, "status") == QLatin1String("success");
    return held;
  }
  return std::nullopt;
}

void PaymentPageState::applyHeldCardOperation() {
  // Cleared first, so that a hold settled since the last reading disappears even when one of the
  // exits below is taken.
  heldCardOperation.reset();
  if (advanceMode() || paymentMethodChange() || paymentPending) return;
  std::optional<HeldCardOperation> held = findHeldCardOperation(_inputs.check->checkTechnicalName);
  if (!held) return;
  FiscalGroupPtr group;
  // The held group must still be unpaid in the preview. A paidTotal that is set at all rules it
  // out, and then no hold is applied.
  for (const auto& g : paymentPreviewCheck->fiscalGroups)
    if (g && g->fiscalGroupNumber == held->fiscalGroupNumber && !g->paidTotal) group = g;
  if (!group) return;
  heldCardOperation = held;
  // Replaces the group open() had chosen; payable below is computed for the active group, so this
  // must come first.
  activeFiscalGroup = group;
  correctionMode = false;
  const qint64 payable = centsOfUnits(getActiveFiscalGroupTotalNum());
  // The card takes what the bank holds; the first other tender what is left of the group.
  divideSumMode = held->cents < payable;
  bool restPlaced = false;
  for (auto& method : paymentMethods) {
    if (method->technicalName == QLatin1String("card")) {
      method->appliedAmount = sales::Number(money::centsToUnits(held->cents));
    } else if (!restPlaced && divideSumMode && !(giftSeam.isFixedGiftMethod && giftSeam.isFixedGiftMethod(*method))) {
      method->appliedAmount = sales::Number(money::centsToUnits(payable - held->cents));
      restPlaced = true;
    } else {
      method->appliedAmount = sales::Number(0.0);
    }
  }
  selectedPaymentMethod = QStringLiteral("card");
  replaceAmountOnInput = true;
  amountDueText = getActiveFiscalGroupTotal();
  // Must follow the row changes, as the applied total is summed from them.
  calculateTotalAppliedAmount();
}

bool PaymentPageState::settlesHeldCardOperationAtOnce() const {
  return heldCardOperation && !divideSumMode && payControlEnabled();
}

// ---- Fiscal groups --------------------------------------------------------------

bool PaymentPageState::fiscalGroupHasProducts(const sales::FiscalGroup& group) const {
  // The lines come from the caller's check, whichever copy the group belongs to; the link is the
  // group number alone. Lines without a number belong to no group.
  const auto& lines = _inputs.check->productsOrdered;
  return std::any_of(lines.begin(), lines.end(), [&](const std::shared_ptr<sales::Product>& line) {
    return line && line->fiscalGroupNumber && *line->fiscalGroupNumber == group.fiscalGroupNumber;
  });
}

bool PaymentPageState::fiscalGroupHasPayment(const sales::FiscalGroup& group) {
  // With a calculation version present, a paid total of 0 still counts as payment, which covers a
  // group whose whole amount was met otherwise. Without the version, a positive amount is needed.
  if (group.fiscalCalculationVersion && group.paidTotal) return true;
  if (sales::valueOr0(group.paidTotal) > 0) return true;
  if (sales::valueOr0(group.appliedCertificate) > 0) return true;
  if (group.paymentMethods)
    for (const auto& [name, amount] : *group.paymentMethods)
      if (amount.toDouble() > 0) return true;
  return false;
}

FiscalGroupPtr PaymentPageState::getNextFiscalGroup() {
  auto& groups = paymentPreviewCheck->fiscalGroups;
  // Sorts the preview's own list, so "next" below means the next higher number.
  sales::sortByFiscalGroupNumber(groups);
  if (groups.empty()) return nullptr;
  const bool reservationCheck = _inputs.check->reservationId.has_value();
  auto qualifies = [&](const sales::FiscalGroup& group) {
    if (group.fiscalPrinted.value_or(false)) return false;
    if (!fiscalGroupHasProducts(group)) return false;
    // A committed group is never paid again, on any check.
    if (group.paidTotal) return false;
    // On a reservation check, or once a gift redemption has an identifier, any positive
    // certificate or tender already on the group keeps it from being offered again, even with no
    // paidTotal yet.
    if ((reservationCheck || group.giftRedemptionRequestId) && fiscalGroupHasPayment(group)) return false;
    return true;
  };
  // The first pick falls back to the lowest group when none qualifies, so the screen has something
  // to show; a returned group is therefore not proof that it can be paid.
  if (!activeFiscalGroup) {
    for (const auto& group : groups)
      if (qualifies(*group)) return group;
    return groups.front();
  }
  // Later picks only look above the active number and end with null. With groups 1, 2 and 3 and
  // group 2 printed, active 1 leads to 3, and active 3 to null.
  const double active = activeFiscalGroup->fiscalGroupNumber.toDouble();
  for (const auto& group : groups)
    if (group->fiscalGroupNumber.toDouble() > active && qualifies(*group)) return group;
  return nullptr;
}

bool PaymentPageState::fiscalGroupAvailableForPaymentChange(const sales::FiscalGroup& group) const {
  // The tenders of a group can be changed only after its receipt was printed and it was paid, and
  // only while returns have not used up its total.
  return group.fiscalPrinted.value_or(false) && fiscalGroupHasProducts(group) && fiscalGroupHasPayment(group) &&
         getFiscalGroupPaymentChangeTotalNum(*_inputs.check, group) > 0;
}

FiscalGroupPtr PaymentPageState::getNextFiscalGroupForPaymentChange() const {
  // Sorting works on a copied list, so the caller's check keeps its order, but the groups
  // themselves are shared with it. Unlike getNextFiscalGroup(), there is no fallback: no match
  // gives null even on the first call.
  sales::FiscalGroupList groups = _inputs.check->fiscalGroups;
  sales::sortByFiscalGroupNumber(groups);
  for (const auto& group : groups) {
    if (!fiscalGroupAvailableForPaymentChange(*group)) continue;
    if (!activeFiscalGroup || group->fiscalGroupNumber.toDouble() > activeFiscalGroup->fiscalGroupNumber.toDouble())
      return group;
  }
  return nullptr;
}

// ---- Totals ---------------------------------------------------------------------

double PaymentPageState::getFiscalGroupTotalNum(const sales::Check& check, const sales::FiscalGroup& group) const {
  // The line and its modifier options are rounded to cents separately. A line at 1.25 with
  // quantity 0.5 gives 62.5, so 63 cents; an option at 0.25 gives 12.5, so 13 cents. The total is
  // 0.76, while rounding the sum once would give 0.75.
  double total = 0;
  for (const auto& line : check.productsOrdered) {
    if (!line || !line->fiscalGroupNumber || !(*line->fiscalGroupNumber == group.fiscalGroupNumber)) continue;
    const double quantity = sales::valueOr0(line->quantity);
    // A discounted price already on the line wins; the host's pricing is asked only when there is
    // none, and it may raise an error.
    const double price =
        line->priceWithDiscounts ? line->priceWithDiscounts->toDouble() : _host.productPriceWithDiscount(line, check);
    const double lineCents = price * 100;
    total += cashierRoundedUnits(lineCents * quantity);
    for (const auto& modifier : line->modifiers) {
      if (!modifier) continue;
      for (const auto& option : modifier->options) {
        if (!option || sales::valueOr0(option->appliedQuantity) <= 0) continue;
        double optionPrice = 0;
        // The base price decides: an option without a positive addPrice adds nothing, and its
        // discounted price is not read.
        if (sales::valueOr0(option->addPrice) > 0)
          optionPrice = option->addPriceWithDiscounts ? option->addPriceWithDiscounts->toDouble()
                                                      : _host.modifierOptionPriceWithDiscount(line, option, check);
        const double optionCents = optionPrice * 100;
        const double perLine = optionCents * option->appliedQuantity->toDouble();
        // Option quantity is per unit of the line, so it is multiplied by the line quantity too: 2
        // per unit on 3 units charges 6.
        total += cashierRoundedUnits(perLine * quantity);
      }
    }
  }
  return total;
}

double PaymentPageState::getFiscalGroupPaymentChangeTotalNum(const sales::Check& check,
                                                              const sales::FiscalGroup& group) const {
  // Floored at 0, so returns of 600 against a total of 500 leave nothing to change.
  return std::max(getFiscalGroupTotalNum(check, group) - sales::valueOr0(group.fiscalReturnAmount), 0.0);
}

double PaymentPageState::getFiscalGroupPayableTotalNum(const sales::Check& check,
                                                        const sales::FiscalGroup& group) const {
  if (advanceMode()) return money::centsToUnits(advanceAmountCents());
  if (paymentMethodChange()) return getFiscalGroupPaymentChangeTotalNum(check, group);
  // The given group may come from another copy of the check, so its counterpart is looked up in
  // the preview, which holds the prepared prices. Without a counterpart the payable is 0.
  FiscalGroupPtr previewGroup;
  for (const auto& g : paymentPreviewCheck->fiscalGroups)
    if (g->fiscalGroupNumber == group.fiscalGroupNumber) {
      previewGroup = g;
      break;
    }
  if (!previewGroup) return 0;
  // The subtraction is done in whole cents to avoid floating-point remainders: 150000 less a
  // prepayment of 50000 gives 1000.00.
  const qint64 cents = centsOfUnits(getFiscalGroupTotalNum(*paymentPreviewCheck, *previewGroup));
  return money::centsToUnits(cents - getAppliedPrepaymentCents(*previewGroup));
}

double PaymentPageState::getActiveFiscalGroupTotalNum() const {
  if (!activeFiscalGroup) return 0;
  return getFiscalGroupPayableTotalNum(*_inputs.check, *activeFiscalGroup);
}

QString PaymentPageState::getActiveFiscalGroupTotal() const {
  if (!activeFiscalGroup) return QStringLiteral("0");
  // An advance has no product lines behind it, so only ordinary groups are tested for products.
  if (!advanceMode() && !fiscalGroupHasProducts(*activeFiscalGroup)) return QStringLiteral("0");
  const double payable = getActiveFiscalGroupTotalNum();
  return hasFraction(payable) ? amountWithTwoDecimals(payable) : numberText(payable);
}

QString PaymentPageState::getCheckTotal(const CheckPtr& check) const {
  if (advanceMode()) return amountWithTwoDecimals(money::centsToUnits(advanceAmountCents()));
  // bonusesAmount starts equal to the check's applied bonus, so the two cancel out until it
  // changes. A host total of 900 with 100 applied and 150 now chosen shows 850.
  const double total = _host.checkTotal(check) - bonusesAmount + sales::valueOr0(_inputs.check->appliedBonus);
  return hasFraction(total) ? amountWithTwoDecimals(total) : numberText(total);
}

qint64 PaymentPageState::getAppliedPrepaymentCents(const sales::FiscalGroup& group) const {
  const qint64 gift =
      giftSeam.getGiftPaymentCents && paymentPreviewCheck ? giftSeam.getGiftPaymentCents(*paymentPreviewCheck, group)
                                                          : 0;
  // For an online order with gift cents applied, the gift share is the entire answer; reservation
  // prepayments are not added.
  if (paymentPreviewCheck && paymentPreviewCheck->onlineOrderId && paymentPreviewCheck->appliedGiftCents > 0)
    return gift;
  qint64 prepaid = 0;
  // The seam replaces the group's stored map and is not added to it, so a prepayment is not
  // counted twice.
  if (giftSeam.reservationPrepaymentCents) {
    prepaid = giftSeam.reservationPrepaymentCents(group);
  } else if (group.reservationPrepayments) {
    for (const auto& [name, cents] : *group.reservationPrepayments) prepaid += cents;
  }
  return prepaid + gift;
}

// ---- Tenders ---------------------------------------------------------------------

void PaymentPageState::resetPaymentMethodsForActiveFiscalGroup() {
  const double payable = getActiveFiscalGroupTotalNum();
  const sales::Check& check = *_inputs.check;
  const bool paidInApp = check.online.value_or(false) && check.payInApp.value_or(false);
  for (auto& method : paymentMethods) {
    const bool online = method->technicalName == QLatin1String("online") && paidInApp;
    const bool kioskCard = method->technicalName == QLatin1String("card") && check.kioskApiKey;
    // An order paid in the app starts with its "online" row at the full payable, a kiosk order
    // with its "card" row; the remaining rows start at 0.
    method->appliedAmount = (online || kioskCard) ? std::optional<sales::Number>(payable) : sales::Number(0.0);
  }
  auto isFixedGift = [&](const sales::PaymentMethod& m) {
    return giftSeam.isFixedGiftMethod && giftSeam.isFixedGiftMethod(m);
  };
  if (!check.payInApp.value_or(false) && !paymentMethods.empty()) {
    // A fixed gift row is passed over because its amount is not the cashier's to fill; it takes
    // the payable only if no other row exists.
    PaymentMethodPtr first;
    for (const auto& m : paymentMethods)
      if (!isFixedGift(*m)) {
        first = m;
        break;
      }
    if (!first) first = paymentMethods.front();
    first->appliedAmount = sales::Number(payable);
  }
  // An interrupted gift-and-bank attempt must resume with the tenders it began with, so they
  // override the pre-fill above, and rows missing from the record go to 0.
  if (activeFiscalGroup && activeFiscalGroup->giftBankPending && activeFiscalGroup->giftPendingPaymentMethods) {
    for (auto& m : paymentMethods) {
      const sales::Number* pending = activeFiscalGroup->giftPendingPaymentMethods->find(m->technicalName);
      m->appliedAmount = pending ? *pending : sales::Number(0.0);
    }
  }
  const bool giftSelected = giftSeam.terminalGiftCertificateSelected && giftSeam.terminalGiftCertificateSelected();
  // Chosen anew from the amounts: the first row above 0, leaving out the certificate when it is
  // selected. Failing that, a selected certificate leads to the first row that is neither "idgen"
  // nor "online", possibly none; otherwise the caller's default is used.
  selectedPaymentMethod.reset();
  for (const auto& m : paymentMethods) {
    if (sales::valueOr0(m->appliedAmount) <= 0) continue;
    if (giftSelected && m->technicalName == QLatin1String("idgen")) continue;
    selectedPaymentMethod = m->technicalName;
    break;
  }
  if (!selectedPaymentMethod) {
    if (giftSelected) {
      for (const auto& m : paymentMethods)
        if (m->technicalName != QLatin1String("idgen") && m->technicalName != QLatin1String("online")) {
          selectedPaymentMethod = m->technicalName;
          break;
        }
    } else {
      selectedPaymentMethod = _inputs.defaultPaymentMethod;
    }
  }
  amountDueText = getActiveFiscalGroupTotal();
  calculateTotalAppliedAmount();
}

void PaymentPageState::calculateTotalAppliedAmount() {
  // Comes before the sum, since it may change a row's amount.
  if (giftSeam.restoreCertificateTender) giftSeam.restoreCertificateTender();
  const bool giftSelected = giftSeam.terminalGiftCertificateSelected && giftSeam.terminalGiftCertificateSelected();
  double total = 0;
  for (const auto& m : paymentMethods) {
    if (!m->appliedAmount) continue;
    // The gift share already lowers the payable amount, so counting its row would overstate the
    // tenders: 1000 with a 300 certificate leaves 700 due, matched by 700 in cash.
    if (giftSelected && m->technicalName == QLatin1String("idgen")) continue;
    total += m->appliedAmount->toDouble();
  }
  totalAppliedAmount = total;
  // An advance has a fixed amount, so it replaces the sum of the rows as well as the text set by
  // the reset.
  if (advanceMode()) {
    totalAppliedAmount = money::centsToUnits(advanceAmountCents());
    amountDueText = amountWithTwoDecimals(totalAppliedAmount);
  }
}

void PaymentPageState::resetFiscalizationForActiveGroup() {
  if (!activeFiscalGroup) return;
  if (paymentMethodChange()) {
    // The defaults differ: in a payment change a missing flag means on, whereas for an ordinary
    // payment a missing business unit or flag means off.
    fiscalizationEnabled = activeFiscalGroup->fiscalization.value_or(true);
    return;
  }
  auto unit = activeFiscalGroup->businessUnitId ? _host.businessUnitById(*activeFiscalGroup->businessUnitId) : nullptr;
  fiscalizationEnabled = unit && unit->fiscalization.value_or(false);
  if (_inputs.check->yandexEatsOrderId) fiscalizationEnabled = false;
}

// ---- Progress ---------------------------------------------------------------------

namespace {
// Gives the count and the position one common basis, so they cannot disagree. If groups 1, 3 and 4
// count and 3 is active, the progress text is " (2/3)".
std::vector<double> countingGroupNumbers(const PaymentPageState& state) {
  std::vector<double> numbers;
  for (const auto& group : state.check()->fiscalGroups) {
    const bool counts = state.paymentMethodChange() ? state.fiscalGroupAvailableForPaymentChange(*group)
                                                    : state.fiscalGroupHasProducts(*group);
    if (counts) numbers.push_back(group->fiscalGroupNumber.toDouble());
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}
}  // namespace

int PaymentPageState::getFiscalGroupsCount() const { return int(countingGroupNumbers(*this).size()); }

int PaymentPageState::getActiveFiscalGroupPosition() const {
  if (!activeFiscalGroup) return 0;
  auto numbers = countingGroupNumbers(*this);
  auto it = std::find(numbers.begin(), numbers.end(), activeFiscalGroup->fiscalGroupNumber.toDouble());
  // Positions start at 1; 0 means that the active group is not among those counted.
  return it == numbers.end() ? 0 : int(it - numbers.begin()) + 1;
}

QString PaymentPageState::getFiscalGroupProgressText() const {
  const int count = getFiscalGroupsCount();
  if (count <= 1) return {};
  return QStringLiteral(" (%1/%2)").arg(getActiveFiscalGroupPosition()).arg(count);
}

QString PaymentPageState::_paymentCheckTechnicalName() const {
  if (activeFiscalGroup) {
    // Once the active group has a correction check, that check's name stands for the payment; an
    // empty entry falls back to the original.
    auto it = correctionChecks.find(activeFiscalGroup->fiscalGroupNumber.toDouble());
    if (it != correctionChecks.end() && it->second) return it->second->checkTechnicalName;
  }
  return _inputs.check->checkTechnicalName;
}

// ---- Reservation -------------------------------------------------------------------

QCoro::Task<void> PaymentPageState::loadPaymentReservation() {
  std::weak_ptr<bool> alive = _alive;
  const QString reservationId = _inputs.check->reservationId.value_or(QString());
  QString error;
  std::shared_ptr<sales::Reservation> reservation;
  try {
    auto loading = _host.loadReservationById(reservationId);
    Json reply = co_await std::move(loading);
    // The state may be destroyed or disposed during the wait. expired() has to be tested first,
    // because reading _disposed needs a living object; no member may be touched before this line.
    if (alive.expired() || _disposed) co_return;
    auto it = reply.is_object() ? reply.find("reservation") : reply.end();
    if (reply.is_object() && it != reply.end() && it->is_object()) {
      std::optional<QString> id;
      auto idIt = it->find("_id");
      if (idIt != it->end() && idIt->is_string()) id = QString::fromStdString(idIt->get<std::string>());
      reservation = sales::Reservation::fromJson(*it, id);
    } else {
      // A reply without a reservation, {} included, ends in an error text: the store's own if it
      // sent one, else the not-found message.
      auto errorIt = reply.is_object() ? reply.find("error") : reply.end();
      error = reply.is_object() && errorIt != reply.end() && errorIt->is_string()
                  ? QString::fromStdString(errorIt->get<std::string>())
                  : QStringLiteral("Бронирование не найдено.");
    }
  } catch (const std::exception& e) {
    // An exception can also arrive after the wait, so the same test is needed before the code
    // below uses members.
    if (alive.expired() || _disposed) co_return;
    error = QString::fromUtf8(e.what());
  }
  if (reservation) {
    paymentReservation = reservation;
    CheckPtr stored = _host.localCheck(_inputs.check->checkTechnicalName);
    // The store may have moved on while the reservation was loading; a higher operation number
    // means the preview is out of date.
    if (stored && sales::valueOr0(stored->checkOperationNumber) > sales::valueOr0(paymentPreviewCheck->checkOperationNumber)) {
      paymentPreviewCheck = stored->makeCopy();
      // Moving the pointer out leaves activeFiscalGroup null, which makes getNextFiscalGroup()
      // search the new copy from its start. Left in place, group 1 would make the search begin at
      // group 2.
      FiscalGroupPtr previous = std::move(activeFiscalGroup);
      activeFiscalGroup = getNextFiscalGroup();
    }
    reservationLoading = false;
    // Prepayments can lower the payable amount, so the rows are filled again; amounts entered
    // during the load are replaced.
    resetPaymentMethodsForActiveFiscalGroup();
    setState();
    co_return;
  }
  reservationLoading = false;
  calculationError = QStringLiteral("Не удалось загрузить предоплаты: ") + error;
  setState();
  _showError(*calculationError);
}

void PaymentPageState::_showError(QString text) {
  if (!ui.showErrorDialog) return;
  // The dialog function is copied and handed over as a parameter, so it lives in the coroutine
  // frame even if ui changes or the state goes away while the dialog is open. Nobody waits for it.
  auto show = ui.showErrorDialog;
  auto run = [](std::function<QCoro::Task<void>(QString)> dialog, QString message) -> QCoro::Task<void> {
    auto shown = dialog(std::move(message));
    co_await std::move(shown);
  };
  auto task = run(std::move(show), std::move(text));
  Q_UNUSED(task);
}

void PaymentPageState::_busyOff() {
  if (_disposed) return;
  paymentInProgress = false;
  setState();
}

}  // namespace zelmora::payment
