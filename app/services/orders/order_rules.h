#pragma once
// The rules of the terminal's online-order list: merging a fetched list into
// the local one, the counts per day, the list of one period tab, who may see
// an order, and the small questions the order screens ask. Days are local
// calendar days: an order due at 00:30 local time belongs to that day, even
// when its UTC date is the day before.

#include "records/cooking_place.h"
#include "records/order.h"
#include "records/staff_member.h"
#include "services/check_editing/check_creation.h"
#include "utils/date_time.h"

#include <QDate>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::orders {

using CookingPlaceList = std::vector<std::shared_ptr<sales::CookingPlace>>;

// The local calendar day an order is due; none without `makeUntilDateTime`.
std::optional<QDate> orderLocalDay(const sales::Order& order);
QDate localDayOf(const DateTime& instant);

// The digests the poll's merge compares (`Order::PollMarks`), from the order's
// fields. `notePollMarks` keeps them on the order: the poll's reading does, off
// the UI thread. An absent line counts as one without places.
sales::Order::PollMarks pollMarksOf(const sales::Order& order);
void notePollMarks(sales::Order& order);

// True when the fetched copy replaces the local one (same orderTechnicalName).
// Compares the orders' kept marks, or marks taken from the fields when none are kept.
bool fetchedOrderReplacesLocal(const sales::Order& fetched, const sales::Order& local);
// The local list after a merge: every match replaced when the fetched copy
// wins, unmatched fetched orders appended, orders no longer fetched removed.
sales::OrderList mergeOrders(sales::OrderList local, const sales::OrderList& fetched);

struct OrderCounts {
  int today = 0;
  int tomorrow = 0;
  int later = 0;
  bool waitingToday = false;
  bool waitingTomorrow = false;
  bool waitingLater = false;
  bool operator==(const OrderCounts&) const = default;
};
// `organizationId` none: every organization counts.
OrderCounts countOrders(const sales::OrderList& orders, const std::optional<QString>& organizationId,
                        const DateTime& now);

// Period 0: no due time, today or earlier; 1: tomorrow; 2: after tomorrow.
// Latest `createdDateTime` first; orders without one come last, in list order.
sales::OrderList ordersOfPeriod(const sales::OrderList& orders, const std::optional<QString>& organizationId,
                                int period, const DateTime& now);

bool staffHasAccessToOneOfOrderCookingPlaces(const sales::Order& order, const CookingPlaceList& cookingPlaces,
                                             const sales::StaffMember* staff);
// The orders `staff` may see, in list order; none without a staff member.
sales::OrderList filterOrdersByRole(const sales::OrderList& orders, const CookingPlaceList& cookingPlaces,
                                    const sales::StaffMember* staff);

bool isOrderInFuture(const sales::Order& order, const DateTime& now);
bool didAllCookingPlacesFinish(const sales::Order& order);
// City, address, flat, entrance, floor and intercom joined with ", ".
QString orderDeliveryAddressText(const sales::Order& order);
// The map service's web search for the delivery address (the city put in
// front when the address does not name it); none without an address.
// `mapHost` empty: the map host of the cloud settings.
std::optional<QUrl> orderDeliveryUri(const sales::Order& order, const QString& mapHost = {});

// What a check made for the order takes over from it.
check_editing::OrderForCheck orderForCheck(const sales::Order& order);

}  // namespace zelmora::orders
