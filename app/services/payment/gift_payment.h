#pragma once
// Electronic gift certificates on a check: how the check's gift amount is
// split over its fiscal groups, and how a return of a group partly paid by
// certificate is split over that group's tenders. Pure arithmetic on integer
// cents; the payment screen, the fiscal returns and the shift reports share it.
//
//   qint64 share = payment::getGiftPaymentCents(check, group, inputs);
//   sales::TenderMap back = payment::giftReturnTender(group.paymentMethods, paidCents, giftCents,
//                                                     returnedCents, returnCents);

#include "records/fiscal_group.h"
#include "records/sales_fwd.h"

#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zelmora::payment {

// Fiscal group number → cents, in the order of the check's fiscal groups.
using GroupCents = std::vector<std::pair<qint64, qint64>>;

// A gift amount that cannot be placed, or a return the tenders cannot take;
// `message()` is the Russian text for the cashier.
class GiftPaymentRuleError : public std::runtime_error {
 public:
  explicit GiftPaymentRuleError(const QString& message);
  const QString& message() const { return _message; }

 private:
  QString _message;
};

inline constexpr const char* giftAmountTooLargeText = "Сумма заказа меньше оплаты сертификатом";
inline constexpr const char* giftReturnMismatchText = "Не совпадают способы оплаты сертификатом";

// round(amount × 100), half away from zero; nothing (or a value out of range) gives 0.
qint64 toPaymentCents(std::optional<double> amount);
qint64 toPaymentCents(const std::optional<sales::Number>& amount);

// Spreads `amount` over the groups of `capacities` that are not in `fixed`,
// pro rata and truncated, the last group with a capacity taking the rest; the
// groups of `fixed` keep their cents. Raises GiftPaymentRuleError when the
// free groups cannot take what is left.
GroupCents allocateGiftPayment(qint64 amount, const GroupCents& capacities, const GroupCents& fixed);

// The part of a return of `returnCents` (after `returnedCents` returned
// before) that goes back on each tender of a group paid `paidCents` (above 0)
// with a gift share of `giftCents`: "prepaid" first, pro rata, then the other
// tenders in order, in currency units. Successive partial returns add up to
// the split of their sum. Raises GiftPaymentRuleError when the tenders cannot
// take the rest.
sales::TenderMap giftReturnTender(const sales::TenderMap& tenders, qint64 paidCents, qint64 giftCents,
                                  qint64 returnedCents, qint64 returnCents);

// What the gift share of a group is computed from; both come from the payment screen.
struct GiftShareInputs {
  // The line total of a group of a check, in currency units.
  std::function<double(const sales::Check&, const sales::FiscalGroup&)> groupTotal;
  // The reservation prepayment cents of a group; 0 without a linked reservation (may be empty).
  std::function<qint64(const sales::FiscalGroup&)> reservationPrepaymentCents;
};

// A line of the group is itself a gift certificate (flag or purchase record).
bool groupSellsGiftCertificate(const sales::Check& check, qint64 fiscalGroupNumber);

// The gift share of `group`, integer cents: the check's `appliedGiftCents`
// spread over its groups, groups already paid or reserved keeping theirs.
qint64 getGiftPaymentCents(const sales::Check& check, const sales::FiscalGroup& group, const GiftShareInputs& inputs);

}  // namespace zelmora::payment
