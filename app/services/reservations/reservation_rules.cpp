/*
 * Holds the predicates that tell whether a reservation is waiting for its guests now, and fills
 * the guest check when they are seated. The predicates build on each other, with reservationIsDue
 * combining status, linked check, venue date and instants. fillSeatingCheck works in a fixed
 * order: header fields, then the highest serving number, then servings, then product lines.
 * Servings and lines are raised by the same amount, which keeps each line with its serving.
 */
#include "services/reservations/reservation_rules.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "records/reservation.h"
#include "records/serving.h"
#include "utils/sales_report_time.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zelmora::reservations {

namespace {

// Compares calendar fields, so both values must already be on the same wall clock.
bool reservationSameWallDate(const DateTime& a, const DateTime& b) {
  return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

// `n` raised by `by`, kept whole when both are whole.
sales::Number servingNumberRaisedBy(const sales::Number& n, double by) {
  if (n.isInteger() && std::trunc(by) == by) return sales::Number(n.toInt() + qint64(by));
  return sales::Number(n.toDouble() + by);
}

const Json* reservationPreorderList(const Json& preorder, const char* key) {
  const auto it = preorder.find(key);
  if (it == preorder.end() || !it->is_array()) return nullptr;
  return &*it;
}

// The first group of the line's business unit wins; without such a group the first non-null one is
// taken, and a check with no groups gives none.
std::optional<sales::Number> seatingFiscalGroupNumber(const sales::Check& check,
                                                      const std::optional<QString>& businessUnitId) {
  if (businessUnitId) {
    for (const auto& group : check.fiscalGroups)
      if (group && group->businessUnitId == businessUnitId) return group->fiscalGroupNumber;
  }
  for (const auto& group : check.fiscalGroups)
    if (group) return group->fiscalGroupNumber;
  return std::nullopt;
}

// "_id" goes before "realId"; a line with neither gets an empty id.
QString preorderLineId(const Json& line) {
  for (const char* key : {"_id", "realId"}) {
    const auto it = line.find(key);
    if (it != line.end() && it->is_string()) return qs(it->get<std::string>());
  }
  return QString();
}

}  // namespace

bool isAwaitingGuests(const sales::Reservation& r) {
  return r.status == QLatin1String("draft") || r.status == QLatin1String("confirmed");
}

bool isActiveStatus(const sales::Reservation& r) {
  return !(r.status == QLatin1String("completed") || r.status == QLatin1String("cancelled") ||
           r.status == QLatin1String("no_show"));
}

bool startsToday(const sales::Reservation& r, const DateTime& now, const std::optional<QString>& venueZone) {
  // Both sides are moved to the venue's zone first: for a venue at UTC+3, 21:30 UTC on 4 March
  // already belongs to 5 March.
  return reservationSameWallDate(salesReportTime(r.startDateTime, venueZone), salesReportTime(now, venueZone));
}

bool hasStarted(const sales::Reservation& r, const DateTime& now) { return !(r.startDateTime > now); }

bool hasNotEnded(const sales::Reservation& r, const DateTime& now) { return r.endDateTime && *r.endDateTime > now; }

bool reservationIsDue(const sales::Reservation& r, const DateTime& now, const std::optional<QString>& venueZone) {
  if (!isAwaitingGuests(r) || r.hasLinkedCheck()) return false;
  if (r.isOrder()) return hasStarted(r, now);
  if (!r.endDateTime) return false;
  // The end is exclusive, so at the exact end time the reservation is no longer due. One that runs
  // from 22:00 to 02:00 stops being due at the venue's midnight, when its start is no longer
  // today.
  return startsToday(r, now, venueZone) && hasStarted(r, now) && hasNotEnded(r, now);
}

void fillSeatingCheck(sales::Check& check, const sales::Reservation& r, bool givenCheck,
                      const std::optional<SeatingTable>& table) {
  check.reservationId = r.id;
  check.reservationNumber = r.reservationNumber;
  const bool order = r.isOrder();
  // A check that is already open keeps its table, guest, comments and servings. A new one has them
  // overwritten, with the table fields emptied for an order even if a table was passed.
  if (!givenCheck) {
    const std::optional<SeatingTable> at = order ? std::nullopt : table;
    check.tableId = at ? std::optional<QString>(at->id) : std::nullopt;
    check.tableName = at ? std::optional<QString>(at->name) : std::nullopt;
    check.hallId = at ? at->hallId : std::nullopt;
    check.hallName = at ? at->hallName : std::nullopt;
    check.clientName = r.guestName;
    check.clientPhone = r.guestPhone;
    check.comments = r.comments;
    check.servings.clear();
  }
  const Json preorder = r.preorder && r.preorder->is_object() ? *r.preorder : Json::object();
  // Must be read after the servings of a new check are cleared and before any are added. If the
  // open check has servings 1 and 2, the preorder's serving 1 becomes 3, and its lines for serving
  // 1 become 3 too. For a new check it stays 0 and numbers are unchanged.
  double highest = 0;
  for (const auto& serving : check.servings)
    if (serving) highest = std::max(highest, serving->servingNumber.toDouble());
  const Json* servings = reservationPreorderList(preorder, "servings");
  const Json* lines = reservationPreorderList(preorder, "productsOrdered");
  const bool hasLines = lines && !lines->empty();

  // Orders have no servings, and guests who join an open check without preordered products add no
  // empty serving to it.
  if (!order && !(givenCheck && !hasLines)) {
    if (servings && !servings->empty()) {
      for (const Json& row : *servings) {
        auto serving = sales::Serving::fromJson(row);
        serving->servingNumber = servingNumberRaisedBy(serving->servingNumber, highest);
        // Whatever the preorder says, its servings and lines enter the check as not yet sent to
        // the kitchen.
        serving->sentToKitchen = false;
        serving->kitchenNotifiedToStartCooking = false;
        check.servings.push_back(serving);
      }
    } else {
      auto serving = std::make_shared<sales::Serving>();
      serving->servingNumber = servingNumberRaisedBy(sales::Number(qint64(1)), highest);
      serving->sentToKitchen = false;
      serving->kitchenNotifiedToStartCooking = false;
      // Three guests give persons 1, 2 and 3; an unknown count gives one person.
      const qint64 guests = r.guestCount.value_or(1);
      for (qint64 person = 1; person <= guests; ++person) serving->tablePersonsNumbers->push_back(sales::Number(person));
      check.servings.push_back(serving);
    }
  }

  if (!lines) return;
  for (const Json& row : *lines) {
    if (!row.is_object()) json::fail("productsOrdered element", "a map");
    auto line = sales::Product::fromJson(row, preorderLineId(row));
    // The reservation's id in the prefix keeps lines of several reservations apart in one check:
    // line "a1" of reservation "r7" becomes "reservation_r7_a1".
    line->uniqueIdInCheck = QStringLiteral("reservation_") + r.id.value_or(QString()) + u'_' +
                            line->uniqueIdInCheck.value_or(QString());
    line->sentToKitchen = false;
    line->selected = false;
    line->selectedQuantity = sales::Number(qint64(0));
    line->pricesPerOrganization = nullptr;
    // Discounts start afresh in the check: the discounted price goes back to the plain one, here
    // and for each modifier option below.
    line->priceWithDiscounts = line->price;
    line->fiscalGroupNumber = seatingFiscalGroupNumber(check, line->businessUnitId);
    for (const auto& modifier : line->modifiers) {
      if (!modifier) continue;
      for (const auto& option : modifier->options) {
        if (!option) continue;
        option->addPricesPerOrganization = nullptr;
        option->addPriceWithDiscounts = option->addPrice;
      }
    }
    if (order) {
      line->servingNumber = std::nullopt;
      line->tablePersonNumber = std::nullopt;
    } else {
      // A line without a serving number counts as serving 1 before the raise, the number that the
      // default serving above also starts from.
      line->servingNumber = servingNumberRaisedBy(line->servingNumber.value_or(sales::Number(qint64(1))), highest);
      if (!line->tablePersonNumber) line->tablePersonNumber = sales::Number(qint64(1));
    }
    check.productsOrdered.push_back(line);
  }
}

}  // namespace zelmora::reservations
