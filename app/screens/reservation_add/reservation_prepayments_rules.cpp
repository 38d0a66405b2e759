/*
 * Works out what the prepayment section shows and which actions it offers, from a reservation and
 * a few facts about the device and the editor. prepaymentSection() first settles the section-wide
 * flags and totals, then builds one block per prepayment with its state, methods, main action and
 * refund rows. The helpers above it read loosely shaped JSON and treat absent or mistyped values
 * as unset. It changes nothing in the reservation.
 */
#include "screens/reservation_add/reservation_prepayments_rules.h"

#include <nlohmann/json.hpp>

namespace zelmora::ui {

namespace {

// Only a real JSON true counts; a missing key, 1 or "true" reads as false.
bool sectionFlagOf(const Json& map, const char* key) {
  const Json* v = json::member(map, key);
  return v && v->is_boolean() && v->get<bool>();
}

QString sectionStatusOf(const Json* results, const QString& method) {
  if (!results || !results->is_object()) return {};
  const auto it = results->find(u8(method));
  return it == results->end() || !it->is_object() ? QString() : json::optString(*it, "status").value_or(QString());
}

// A refund still running: tracked, not confirmed, not cancelled.
bool sectionRefundOpen(const Json& refund) {
  // A refund without a status still counts as open once it has a paymentResults object.
  const Json* results = json::member(refund, "paymentResults");
  return results && results->is_object() && json::optString(refund, "status") != QLatin1String("confirmed") &&
         !sectionFlagOf(refund, "cancelled");
}

}  // namespace

PrepaymentSection prepaymentSection(const PrepaymentSectionInputs& in) {
  PrepaymentSection out;
  const std::vector<sales::ReservationPrepaymentPtr> prepayments =
      in.reservation ? sales::reservationPrepayments(*in.reservation) : std::vector<sales::ReservationPrepaymentPtr>{};
  out.mayAdd = !in.prepaymentsOnly && in.terminalMatch && in.canEdit;
  out.visible = !prepayments.empty() || out.mayAdd || in.prepaymentsOnly;
  out.actionsEnabled = in.idle;
  bool unfinished = false;
  // One pending or uncertain prepayment blocks adding another; a failed one does not.
  for (const auto& p : prepayments) unfinished = unfinished || p->status == u"pending" || p->status == u"uncertain";
  out.addEnabled = in.idle && !in.pendingReservation && !unfinished;
  if (in.reservation) {
    out.receivedCents = in.reservation->receivedPrepaymentCents();
    out.appliedCents = in.reservation->appliedPrepaymentCents();
    out.refundedCents = in.reservation->refundedPrepaymentCents();
    out.availableCents = in.reservation->availablePrepaymentCents().value_or(0);
  }
  out.summary = out.appliedCents > 0 || out.refundedCents > 0;

  for (const auto& p : prepayments) {
    PrepaymentBlock block;
    block.prepayment = p;
    const bool confirmed = p->status == u"confirmed";
    // Without a terminal id on the input, no prepayment counts as own.
    const bool own = in.terminalId && p->terminalId == in.terminalId;
    if (confirmed) {
      block.state = PrepaymentStateLabel::paid;
    } else if (p->status != u"failed" && p->collectedCents() == p->amountCents) {
      block.state = PrepaymentStateLabel::awaitingReceipt;
    }
    const Json* results = p->paymentResults.get();
    // Confirming the prepayment confirms each of its methods; before that, each method goes by its
    // own result.
    for (const auto& [method, cents] : p->paymentMethodsCents)
      block.methods.push_back({method, cents, confirmed || sectionStatusOf(results, method) == u"confirmed"});
    if (p->fiscalResult) {
      const Json* evidence = json::member(*p->fiscalResult, "evidence");
      const Json* number = evidence ? json::member(*evidence, "fiscalNumber") : nullptr;
      // The number may be stored as text or as a JSON number, and both end up as text.
      if (number && !number->is_null())
        block.fiscalNumber = number->is_string() ? qs(number->get<std::string>()) : qs(jsonText(*number));
    }
    // A confirmed prepayment keeps a main action while its required receipt is unconfirmed:
    // printing, not payment.
    const bool receiptMissing = p->fiscalization == true && p->fiscalStatus != u"confirmed";
    if (!in.prepaymentsOnly && (!confirmed || receiptMissing) && in.terminalMatch && own)
      block.mainAction = confirmed ? PrepaymentMainAction::printReceipt : PrepaymentMainAction::continuePayment;
    block.continueHint = !in.prepaymentsOnly && !confirmed && in.terminalMatch && !own;
    // Money reserved for refunds is held back too: 5000 received, 1000 refunded, 1500 applied and
    // 500 reserved leave 2000.
    block.remainingCents = p->receivedCents() - p->refundedCents - p->appliedCents - p->reservedRefundCents();
    block.amountsLine = p->refundedCents > 0 || p->appliedCents > 0;

    bool anyOpen = false;
    for (const Json& refund : p->refunds) {
      const bool open = sectionRefundOpen(refund);
      anyOpen = anyOpen || open;
      const qint64 paidOut = sales::ReservationPrepayment::refundCollectedCents(refund);
      const bool awaitsReceipt = paidOut >= 1 && p->fiscalization == true && !sectionFlagOf(refund, "fiscalPrinted");
      // A refund that is neither running nor owed a receipt gets no row, but anyOpen has already
      // been updated above.
      if (!open && !awaitsReceipt) continue;
      PrepaymentRefundRow row;
      row.requestId = json::optString(refund, "requestId").value_or(QString());
      const bool cancelled = sectionFlagOf(refund, "cancelled");
      // A cancelled refund shows what was really paid out: 1000 if it was stopped after 1000 of
      // 3000.
      row.cents = cancelled ? paidOut : refund.value("amountCents", qint64(0));
      const Json* refundResults = json::member(refund, "paymentResults");
      // An open refund fails all of these tests, so its row is shown as still paying out.
      row.awaitingReceipt = json::optString(refund, "status") == QLatin1String("confirmed") || cancelled ||
                            !refundResults || refundResults->is_null();
      row.button = in.terminalMatch && own;
      block.refunds.push_back(std::move(row));
    }
    // A new refund is offered only when no other is running and money remains; a device that is
    // not the prepayment's own terminal gets the hint instead of the button.
    if (confirmed && block.remainingCents > 0 && !anyOpen) {
      block.refundButton = in.terminalMatch && own;
      block.refundHint = in.terminalMatch && !own;
    }
    out.blocks.push_back(std::move(block));
  }
  return out;
}

}  // namespace zelmora::ui
