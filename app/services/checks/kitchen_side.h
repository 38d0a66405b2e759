#pragma once
// What the check editor knows about the kitchen side of a check: the sent
// marks, the kitchen snapshots taken when a sent check or serving is made
// editable again, whether anything is still due in the kitchen, and the
// per-line kitchen timing records. Pure functions over the records.

#include "records/product_date_times_object.h"
#include "records/sales_fwd.h"
#include "records/serving.h"
#include "utils/date_time.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::checks {

using LineCopies = std::vector<std::shared_ptr<sales::Product>>;
// Key: servingKitchenSnapshotKey; value: copies of the serving's lines when it was reopened.
using ServingKitchenSnapshots = std::map<QString, LineCopies>;
// Whether a line goes to a cooking place that prints tickets.
using PrintsForKitchen = std::function<bool(const sales::Product&)>;

// The highest guest number over the servings; 0 when there is none.
int maxGuestsNumber(const sales::ServingList& servings);
QString servingKitchenSnapshotKey(const sales::Check& check, const sales::Number& servingNumber);
// Copies of the check's lines of that serving, in check order; empty without a check.
LineCopies copyServingProductsForKitchenSnapshot(const sales::Check* check, const sales::Number& servingNumber);
// A serving not sent that has no line and no snapshot line for a printing place.
bool hasEmptyUnsentServing(const sales::Check& check, const ServingKitchenSnapshots& snapshots,
                           const PrintsForKitchen& prints);
// Is anything still due in the kitchen (the footer's send button)?
bool kitchenSendDue(const sales::Check& check, const LineCopies* quickSnapshot,
                    const ServingKitchenSnapshots& snapshots, const PrintsForKitchen& prints);

void markServingsSent(sales::Check& check, bool sent);
void markProductsSent(sales::Check& check, bool sent);

// realId-uniqueIdInCheck-serving-person-signature followed by constructorId.
QString kitchenProductId(const sales::Product& line);
// The timing records rebuilt from the current lines; new lines printed at `now`.
sales::ProductDateTimesList rebuildKitchenTimingRecords(const sales::Check& check, const DateTime& now);

// The footer's amounts: what is left to pay after the certificate, in cents.
struct FooterAmounts {
  qint64 totalCents = 0;
  qint64 giftCents = 0;
  qint64 toPayCents = 0;
  double difference = 0;  // total minus the total without discounts; 0 for online checks
};
FooterAmounts footerAmounts(double checkTotal, double totalWithoutDiscounts, qint64 appliedGiftCents, bool online);

}  // namespace zelmora::checks
