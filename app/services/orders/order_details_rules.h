#pragma once
// The rules of the order details page: which of its sections show, what the
// save puts into the order it sends and which guest marks go out, and the
// figures of the delivery statistics tab. Plain functions over the order and
// what the page knows of the app, so tests run them as tables.

#include "records/cooking_place.h"
#include "records/order.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::orders {

// The page's mode texts.
inline const QString orderPageRecent = QStringLiteral("recent");
inline const QString orderPageArchive = QStringLiteral("archive");

// What the completion buttons read of the page and the app.
struct OrderPageFacts {
  QString mode = orderPageRecent;
  int period = 0;  // 0 today, 1 tomorrow, 2 later
  bool busy = false;
  std::optional<QString> terminalOrganization;
  bool staffToken = false;  // a staff member's own phone sign-in
  bool ordersActionsRight = false;
};

bool canShowReadinessRecovery(const sales::Order& order, const QString& mode);
// The catalog's cooking places named by the order's lines, in catalog order;
// ids the catalog does not know are dropped.
std::vector<std::shared_ptr<sales::CookingPlace>> orderReadinessCookingPlaces(
    const sales::Order& order, const std::vector<std::shared_ptr<sales::CookingPlace>>& catalog);
// The place's finish time, none while the map holds none (or a null) for it.
std::optional<DateTime> cookingPlaceFinishTime(const sales::Order& order, const QString& cookingPlaceId);

bool canShowManualCompletionBase(const sales::Order& order, const OrderPageFacts& facts);
bool canShowManualClose(const sales::Order& order, const OrderPageFacts& facts);
bool canShowManualNotify(const sales::Order& order, const OrderPageFacts& facts);

// The page's edits as the save sends them.
struct OrderPageEdits {
  QString address;
  QString flat;
  QString entrance;
  QString floor;
  QString intercom;
  QString comments;
  std::optional<DateTime> makeUntil;
};
// Into `copy`: the address and the comment as typed, for a delivery order
// the four details trimmed, the make-until time (none: as soon as possible).
void applyOrderPageEdits(sales::Order& copy, const OrderPageEdits& edits);
// The saved fields from the sent copy into the page's order.
void takeOverSavedFields(sales::Order& order, const sales::Order& copy);

// A guest mark goes out only when the page changed it from what the order
// held when the page opened, so a page opened before another terminal set a
// mark does not undo it.
inline bool guestMarkToSend(bool openedWith, bool local) { return openedWith != local; }

// ---- Delivery statistics -------------------------------------------------

// The figure of `key` when it is a number.
std::optional<double> deliveryFigure(const Json& statistics, const char* key);
// A figure as the card shows it: the number's text, "—" when missing.
QString deliveryFigureText(const Json& statistics, const char* key);
// The change mark after the deliveries: "  +50%" (up), " -25%" (down), or none
// for no change, no deliveries yesterday or a figure missing.
struct DeliveryChangeMark {
  QString text;
  bool up = false;
};
std::optional<DeliveryChangeMark> deliveryChangeMark(const Json& statistics);
// "#,##0 " and the currency symbol, grouped as "ru_RU" groups; "—" when missing.
QString deliveryMoneyText(const Json& statistics, const char* key, const QString& currencySymbol);
// The same "#,##0 " form of one amount.
QString groupedMoneyText(double amount, const QString& currencySymbol);
// The period line: "EE, d MMMM" in `languageTag`, upper-cased in that
// language; one date for one calendar day, else both joined by " - ".
QString deliveryPeriodLine(const DateTime& begin, const DateTime& end, const QString& languageTag);

}  // namespace zelmora::orders
