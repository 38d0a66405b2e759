/*
 * Decides what the order page offers and prepares the texts of its statistics tab. The manual
 * close and notify checks build on one shared base check over the order and OrderPageFacts. For a
 * save, applyOrderPageEdits fills a copy of the order and takeOverSavedFields brings the same
 * fields back from it. The statistics functions read loosely typed JSON, where a missing or
 * non-number figure becomes no value or a dash. The functions keep no state between calls.
 */
#include "services/orders/order_details_rules.h"

#include "services/orders/order_rules.h"
#include "utils/json.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <set>

namespace zelmora::orders {

namespace s = sales;

namespace {

bool isDeliveryOrder(const s::Order& order) { return order.takeawayKind() == 2; }
bool presentText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

QString fromIcu(const icu::UnicodeString& text) {
  // The length is passed because ICU's buffer need not end in a NUL. QString copies the
  // characters, so the source may go away afterwards.
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace

bool canShowReadinessRecovery(const s::Order& order, const QString& mode) {
  if (mode != orderPageRecent || order.internal || order.canceledByClient) return false;
  return order.orderState == s::Order::stateCooking || order.orderState == s::Order::stateWithCourier;
}

std::vector<std::shared_ptr<s::CookingPlace>> orderReadinessCookingPlaces(
    const s::Order& order, const std::vector<std::shared_ptr<s::CookingPlace>>& catalog) {
  // Gathered into a set first, so a place named by several lines comes out once per catalog entry
  // and the catalog sets the order.
  std::set<QString> named;
  for (const auto& line : order.productsOrdered)
    if (line)
      for (const QString& id : line->cookingPlaces) named.insert(id);
  std::vector<std::shared_ptr<s::CookingPlace>> out;
  for (const auto& place : catalog)
    if (place && place->id && named.count(*place->id)) out.push_back(place);
  return out;
}

std::optional<DateTime> cookingPlaceFinishTime(const s::Order& order, const QString& cookingPlaceId) {
  const auto* entry = order.cookingPlacesFinishDateTimeMap.find(cookingPlaceId);
  // Two cases count as unfinished: no entry for the place, and an entry that holds no time.
  if (!entry || !*entry) return std::nullopt;
  return **entry;
}

bool canShowManualCompletionBase(const s::Order& order, const OrderPageFacts& f) {
  if (f.mode != orderPageRecent) return false;
  if (f.period != 0) return false;
  if (f.busy) return false;
  if (order.canceledByClient) return false;
  if (!order.terminalLocalCheckCreated) return false;
  // Both organizations must be known: two missing values do not count as a match.
  if (!order.spot || !f.terminalOrganization || *order.spot != *f.terminalOrganization) return false;
  if (f.staffToken) return false;
  if (!f.ordersActionsRight) return false;
  if (order.orderState != s::Order::stateCooking) return false;
  return didAllCookingPlacesFinish(order);
}

bool canShowManualClose(const s::Order& order, const OrderPageFacts& f) {
  if (!canShowManualCompletionBase(order, f)) return false;
  if (!isDeliveryOrder(order)) return true;
  // A delivery order closes by hand only if it has a yandexEatsOrderId and is not of the
  // marketplace kind; a missing discriminator passes.
  return presentText(order.yandexEatsOrderId) && order.yandexEatsDiscriminator != QStringLiteral("marketplace");
}

bool canShowManualNotify(const s::Order& order, const OrderPageFacts& f) {
  return canShowManualCompletionBase(order, f) && !isDeliveryOrder(order) && presentText(order.clientId);
}

void applyOrderPageEdits(s::Order& copy, const OrderPageEdits& e) {
  copy.clientAddress = e.address;
  // For other kinds of order the four details keep what the copy held.
  if (isDeliveryOrder(copy)) {
    copy.clientAddressFlat = e.flat.trimmed();
    copy.clientAddressEntrance = e.entrance.trimmed();
    copy.clientAddressFloor = e.floor.trimmed();
    copy.clientAddressIntercom = e.intercom.trimmed();
  }
  copy.clientComments = e.comments;
  copy.makeUntilDateTime = e.makeUntil;
}

void takeOverSavedFields(s::Order& order, const s::Order& copy) {
  // These are the fields applyOrderPageEdits writes. A field added there has to be added here too,
  // or the page's order keeps its old value.
  order.clientAddress = copy.clientAddress;
  order.clientAddressFlat = copy.clientAddressFlat;
  order.clientAddressEntrance = copy.clientAddressEntrance;
  order.clientAddressFloor = copy.clientAddressFloor;
  order.clientAddressIntercom = copy.clientAddressIntercom;
  order.clientComments = copy.clientComments;
  order.makeUntilDateTime = copy.makeUntilDateTime;
}

// ---- Delivery statistics -------------------------------------------------

std::optional<double> deliveryFigure(const Json& statistics, const char* key) {
  const Json* value = statistics.is_object() ? json::member(statistics, key) : nullptr;
  if (!value || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

QString deliveryFigureText(const Json& statistics, const char* key) {
  const Json* value = statistics.is_object() ? json::member(statistics, key) : nullptr;
  if (!value || !value->is_number()) return QStringLiteral("—");
  // Integers print their own digits, without a pass through double that would round some beyond
  // 2^53.
  if (json::isInt(*value)) return QString::fromStdString(value->dump());
  return numberText(value->get<double>());
}

std::optional<DeliveryChangeMark> deliveryChangeMark(const Json& statistics) {
  const auto today = deliveryFigure(statistics, "totalDeliveryOrdersToday");
  const auto yesterday = deliveryFigure(statistics, "ordersYesterday");
  // The negated test turns away zero and NaN alike before the division.
  if (!today || !yesterday || !(*yesterday > 0)) return std::nullopt;
  // 15 today against 10 yesterday is (1.5 - 1) * 100 = 50 and gives "  +50%".
  const double change = (*today / *yesterday - 1) * 100;
  if (change == 0) return std::nullopt;
  const qint64 rounded = qint64(std::round(change));
  // The direction is taken from the unrounded change. A negative number brings its own minus, a
  // positive one needs the plus added.
  if (change > 0) return DeliveryChangeMark{u"  +" + QString::number(rounded) + u'%', true};
  return DeliveryChangeMark{u' ' + QString::number(rounded) + u'%', false};
}

QString deliveryMoneyText(const Json& statistics, const char* key, const QString& currencySymbol) {
  const auto value = deliveryFigure(statistics, key);
  if (!value) return QStringLiteral("—");
  return groupedMoneyText(*value, currencySymbol);
}

QString groupedMoneyText(double amount, const QString& currencySymbol) {
  const std::optional<double> value = amount;
  UErrorCode status = U_ZERO_ERROR;
  // The formatter takes ownership of the symbols, so they are not deleted here.
  auto* symbols = new icu::DecimalFormatSymbols(icu::Locale("ru_RU"), status);
  icu::DecimalFormat format(icu::UnicodeString("#,##0"), symbols, status);
  // If ICU fails, the amount still prints, rounded the same way but ungrouped.
  if (U_FAILURE(status)) return numberText(std::round(*value)) + u' ' + currencySymbol;
  format.setRoundingMode(icu::DecimalFormat::kRoundHalfUp);  // half away from zero
  icu::UnicodeString out;
  format.format(*value, out);
  return fromIcu(out) + u' ' + currencySymbol;
}

QString deliveryPeriodLine(const DateTime& begin, const DateTime& end, const QString& languageTag) {
  // The latn keyword keeps the digits Latin even for languages whose default digits differ.
  const QByteArray tag = (languageTag.isEmpty() ? QByteArrayLiteral("ru") : languageTag.toLatin1()) + "@numbers=latn";
  const icu::Locale locale(tag.constData());
  auto text = [&](const DateTime& at) -> QString {
    // The wall-clock fields go to ICU as a GMT instant, so its zone cannot shift them.
    const DateTime local = at.toLocal();
    const DateTime wall = DateTime::utc(local.year(), local.month(), local.day(), 12);
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(u"EE, d MMMM"), locale, status);
    if (U_FAILURE(status)) return QString::number(local.day()) + u'.' + QString::number(local.month());
    // The formatter owns the zone from here on. Without this call the default zone would apply to
    // the GMT instant.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"GMT")));
    icu::UnicodeString out;
    format.format(double(wall.millisecondsSinceEpoch()), out);
    out.toUpper(locale);
    return fromIcu(out);
  };
  const DateTime b = begin.toLocal();
  const DateTime e = end.toLocal();
  // Compared in local time, as two instants of one local day may fall on different UTC days.
  if (b.year() == e.year() && b.month() == e.month() && b.day() == e.day()) return text(begin);
  return text(begin) + QStringLiteral(" - ") + text(end);
}

}  // namespace zelmora::orders
