#pragma once
// What an online-order card shows, worked out without widgets: the frame
// colour, the header's texts, the delivery block's texts, the product rows in
// display order, the source mark and the timestamps line. The card calls
// these when it is built for an order; tests call them directly.

#include "records/order.h"
#include "records/product.h"
#include "utils/date_time.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace zelmora::l10n {
class AppLocalizations;
}

namespace zelmora::ui::order_card {

// The organization's colour: "#" dropped, six hex digits get "FF" in front,
// read as ARGB; anything but six or eight hex digits gives the default green.
QColor hexToColor(const std::optional<QString>& color);

// None → "—"; else two decimals with a trailing ".00" removed (1500, 1500.50).
QString formatAmount(std::optional<double> amount);
// A whole value as an integer; else six decimals without trailing zeros (0.25, 0.333333).
QString formatQuantity(double quantity);
// The amount, a blank and the currency's sign (an unknown code shows as itself).
QString money(double amount, const QString& currencyCode);

// "HH:mm" of the instant on the terminal's wall clock.
QString timeText(const DateTime& instant);
// "HH:mm, dd MMMM" on the wall clock, the month written out in `languageTag`'s language.
QString fullDateText(const DateTime& instant, const QString& languageTag);

// "К 18:30" for a due time today (local date), else "К 18:30, 05.06"; empty without one.
// A UTC due time is shown on the terminal's wall clock.
QString makeUntilLabel(const sales::Order& order, const DateTime& now, const l10n::AppLocalizations& t);
// "+7999… · доб. 12", "доб. 12" or empty.
QString headerPhoneLabel(const sales::Order& order, const l10n::AppLocalizations& t);
// The "tel" link of the guest's phone; none without a phone.
std::optional<QUrl> phoneUrl(const sales::Order& order);
// The guest's name; a kiosk order's non-empty name reads "КИОСК · name".
QString guestNameText(const sales::Order& order, const l10n::AppLocalizations& t);
// The kiosk queue number of a kiosk order that has one, else the order number; empty without either.
QString orderNumberText(const sales::Order& order);

// City (unless the address names it), address, flat, entrance, floor, intercom.
QString deliveryAddressText(const sales::Order& order, const l10n::AppLocalizations& t);
struct DeliveryBlock {
  bool shown = false;
  QString address;                // empty: no address row
  std::optional<QString> route;   // "12.30 км"
  std::optional<QString> traffic; // "По пробкам ≈ 25 мин"
  std::optional<double> price;    // none: no price in the heading
};
DeliveryBlock deliveryBlock(const sales::Order& order, const l10n::AppLocalizations& t);

// "×3", "2.5 г" or none (a quantity of 1, or of 0 or less).
std::optional<QString> productQuantityLabel(const sales::Product& line, const l10n::AppLocalizations& t);
// The applied options of every modifier group, upper case, "NAME × 2" above one.
QStringList modifierRows(const sales::Product& line);

struct ProductGroup {
  std::optional<QString> constructorId;  // none: one plain line
  std::vector<std::shared_ptr<sales::Product>> lines;
  qint64 multiplier = 1;  // the constructor's quantity
};
// Plain lines in list order, then the constructors in the order of their first line.
std::vector<ProductGroup> productGroups(const sales::Order& order);

enum class SourceMark { assistant, thirdParty, web, kiosk, guestApp };
// The archive card has no assistant mark: such an order shows its next source.
SourceMark sourceMark(const sales::Order& order, bool withAssistant = true);
enum class MarketplaceMark { none, yandexEats, deliveryClub };
MarketplaceMark marketplaceMark(const sales::Order& order);

// What the timestamps line names by id.
struct TimestampNames {
  std::function<QString(const QString& cookingPlaceId)> cookingPlace;  // empty when unknown
  std::function<QString(const QString& organizationId)> organization;  // empty when unknown
};
// The parts joined by "  •  ", the acceptance on a line of its own; empty without parts.
QString timestampsText(const sales::Order& order, const TimestampNames& names, const l10n::AppLocalizations& t,
                       const QString& languageTag);

// The build values the card works out (the card-actions footer gets them too).
struct CardFacts {
  bool sameOrganization = false;
  bool cloudReachable = false;
  bool ordersActionsRight = false;
  bool kitchenFinished = false;
  bool operator==(const CardFacts&) const = default;
};
bool showsReadyBadge(const sales::Order& order, const CardFacts& facts, int period);
bool showsWaitingStatus(const sales::Order& order, const CardFacts& facts);
// The cutlery pill's text, none when the row is left out.
std::optional<QString> cutleryText(const sales::Order& order, const l10n::AppLocalizations& t);

}  // namespace zelmora::ui::order_card
