/*
 * Reads an order from JSON, writes it back in a fixed key order, copies it deeply and works out
 * the amount still due. Reading goes through fromJson, which hands the finish times and the lines
 * to helpers that throw with the place or line position in the message. Finish times have their
 * own reader and writer, which must stay a pair: both treat the text as UTC wall time, unlike the
 * other date-times of the order. Copying and writing both accept null entries among the lines, but
 * the copy keeps them and the writer leaves them out.
 */
#include "records/order.h"

#include "records/record_json.h"
#include "utils/money.h"

#include <QStringList>

#include <string>

namespace zelmora::sales {

namespace {

// 128 bits, so that amountDue can subtract one qint64 from another without overflow before it
// clamps the result. The __extension__ prefix keeps pedantic builds from warning about the
// non-standard type.
__extension__ typedef __int128 OrderWide;

// A finish time travels as UTC wall time without a zone letter; one that
// carries a zone anyway is taken as the instant it names.
std::optional<DateTime> orderFinishTime(const Json& value, const std::string& place) {
  // A null is valid here: the place stays in the map, with no finish time.
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) throw JsonReadError("cookingPlacesFinishDateTimeMap '" + place + "' is not a date-time text");
  const QString text = qs(value.get<std::string>());
  std::optional<DateTime> parsed = DateTime::tryParse(text);
  // A text without a zone does not parse as UTC, so it is parsed again with Z added. A plain 10:30
  // thus means 10:30 UTC; without this step the instant would be off by the machine's zone offset.
  // If the second parse fails, parsed becomes empty and the check below throws.
  if (parsed && !parsed->isUtc()) parsed = DateTime::tryParse(text + u'Z');
  if (!parsed) throw JsonReadError("cookingPlacesFinishDateTimeMap '" + place + "' is not a date-time: " + u8(text));
  return parsed;
}

Order::FinishMap orderFinishMap(const Json& json) {
  Order::FinishMap out;
  const Json* map = json::optObject(json, "cookingPlacesFinishDateTimeMap");
  if (!map) return out;
  // Entries are added in the order in which the JSON yields them, and that order is kept when the
  // map is written back.
  for (const auto& [place, value] : map->items()) out.set(qs(place), orderFinishTime(value, place));
  return out;
}

// Every line must read: an order with a line missing would become a check
// that under-charges the guest and leaves the kitchen without the line.
ProductList orderLines(const Json& json) {
  ProductList out;
  const Json* lines = json::optArray(json, "productsOrdered");
  // A list that is not there gives an order without lines, which is not a failure; only a line
  // that is present and unreadable fails.
  if (!lines) return out;
  out.reserve(lines->size());
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const Json& line = (*lines)[i];
    try {
      if (!line.is_object()) throw JsonReadError("not a map");
      // The line's own id is passed along separately, as an empty text when the line has none.
      out.push_back(Product::fromJson(line, rj::optId(line).value_or(QString())));
    } catch (const JsonReadError& e) {
      throw JsonReadError("productsOrdered line " + std::to_string(i + 1) + ": " + e.what());
    }
  }
  return out;
}

// The default text form without a zone letter.
Json orderUtcWallText(const std::optional<DateTime>& v) {
  // The counterpart of the null case in orderFinishTime: no time is written as JSON null, so the
  // place survives a round trip.
  if (!v) return nullptr;
  // Conversion to UTC must come before the letter is cut. Once the Z is gone nothing in the text
  // tells the zone, and orderFinishTime will take it as UTC.
  QString text = v->toUtc().toText();
  if (text.endsWith(u'Z')) text.chop(1);
  return u8(text);
}

Json orderFinishMapJson(const Order::FinishMap& map) {
  // Starts as an object, so an empty map is written as {} and not as null.
  Json out = Json::object();
  for (const auto& [place, at] : map) out[u8(place)] = orderUtcWallText(at);
  return out;
}

}  // namespace

// The order is handed out only after the last read, so an exception part way through leaves the
// caller with no half-filled order. Poll marks are not set here; a freshly read order has none.
std::shared_ptr<Order> Order::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("order", "a map");
  auto o = std::make_shared<Order>();
  o->id = rj::optId(json);
  o->orderTechnicalName = rj::optText(json, "orderTechnicalName");
  o->cloudPrefix = rj::reqText(json, "cloudPrefix");
  o->clientPhone = rj::reqText(json, "clientPhone");
  o->clientName = rj::reqText(json, "clientName");
  o->clientId = rj::optText(json, "clientId");
  o->clientAdditionalPhone = rj::optText(json, "clientAdditionalPhone");
  o->fcmToken = rj::optText(json, "fcmToken");
  o->takeaway = rj::reqNumber(json, "takeaway");
  o->payInApp = rj::exactlyTrue(json, "payInApp");
  o->paid = rj::exactlyTrue(json, "paid");
  o->makeUntilDateTime = rj::optDateTime(json, "makeUntilDateTime");
  o->clientAddress = rj::optText(json, "clientAddress");
  o->clientAddressLatitude = rj::optText(json, "clientAddressLatitude");
  o->clientAddressLongitude = rj::optText(json, "clientAddressLongitude");
  o->clientAddressFlat = rj::optText(json, "clientAddressFlat");
  o->clientAddressEntrance = rj::optText(json, "clientAddressEntrance");
  o->clientAddressFloor = rj::optText(json, "clientAddressFloor");
  o->clientAddressIntercom = rj::optText(json, "clientAddressIntercom");
  o->clientCity = rj::optText(json, "clientCity");
  o->clientCityLatitude = rj::optText(json, "clientCityLatitude");
  o->clientCityLongitude = rj::optText(json, "clientCityLongitude");
  o->clientComments = rj::optText(json, "clientComments");
  o->hiddenByClient = rj::exactlyTrue(json, "hiddenByClient");
  o->orderNumber = rj::reqNumber(json, "orderNumber");
  o->orderState = rj::reqText(json, "orderState");
  // Unlike the Number fields, the total is kept as a plain double, so whether it was an integer is
  // lost: a total read as 500 is written back as 500.0.
  o->totalCost = rj::reqNumber(json, "totalCost").toDouble();
  o->deliveryCost = rj::optNumber(json, "deliveryCost");
  o->deliveryEstimatedRange = rj::optNumber(json, "deliveryEstimatedRange");
  o->deliveryEstimatedTime = rj::optNumber(json, "deliveryEstimatedTime");
  o->createdDateTime = rj::optDateTime(json, "createdDateTime");
  o->acceptedDateTime = rj::optDateTime(json, "acceptedDateTime");
  o->finishedDateTime = rj::optDateTime(json, "finishedDateTime");
  o->cookingPlacesFinishDateTimeMap = orderFinishMap(json);
  o->courierAppliedDateTime = rj::optDateTime(json, "courierAppliedDateTime");
  o->courierDeliveredDateTime = rj::optDateTime(json, "courierDeliveredDateTime");
  o->productsOrdered = orderLines(json);
  o->courierApplied = rj::optMap(json, "courierApplied");
  o->appliedBonus = rj::optNumber(json, "appliedBonus");
  // No gift amount and an amount of 0 are the same from here on; toJson omits the key for both.
  o->appliedGiftCents = rj::optTruncated(json, "appliedGiftCents").value_or(0);
  o->appliedPersonalDiscount = rj::optNumber(json, "appliedPersonalDiscount");
  o->upsaleBindings = rj::listOrEmpty(json, "upsaleBindings");
  o->spot = rj::optText(json, "spot");
  o->tableId = rj::optText(json, "tableId");
  o->tableName = rj::optText(json, "tableName");
  o->hallId = rj::optText(json, "hallId");
  o->hallName = rj::optText(json, "hallName");
  o->cutleryNeeded = rj::exactlyTrue(json, "cutleryNeeded");
  o->cutleryAmount = rj::optNumber(json, "cutleryAmount");
  o->constructorQuantityMap = rj::optMap(json, "constructorQuantityMap");
  o->freeDelivery = rj::exactlyTrue(json, "freeDelivery");
  o->acceptedSpot = rj::optText(json, "acceptedSpot");
  o->canceledByClient = rj::exactlyTrue(json, "canceledByClient");
  o->paymentId = rj::optText(json, "paymentId");
  o->hardGuest = rj::exactlyTrue(json, "hardGuest");
  o->blacklist = rj::exactlyTrue(json, "blacklist");
  o->internal = rj::exactlyTrue(json, "internal");
  o->unusualOrder = rj::exactlyTrue(json, "unusualOrder");
  o->terminalLocalCheckCreated = rj::exactlyTrue(json, "terminalLocalCheckCreated");
  o->webOrder = rj::exactlyTrue(json, "webOrder");
  o->orderedViaAssistant = rj::exactlyTrue(json, "orderedViaAssistant");
  o->thirdPartyOrder = rj::exactlyTrue(json, "thirdPartyOrder");
  o->selectedPromocodeId = rj::optText(json, "selectedPromocodeId");
  o->selectedPromocodeName = rj::optText(json, "selectedPromocodeName");
  o->foundDiscountId = rj::optText(json, "foundDiscountId");
  o->foundDiscountName = rj::optText(json, "foundDiscountName");
  o->yandexEatsOrderId = rj::optText(json, "yandexEatsOrderId");
  o->yandexEatsPlatform = rj::optText(json, "yandexEatsPlatform");
  o->yandexEatsDiscriminator = rj::optText(json, "yandexEatsDiscriminator");
  // An order without a version counts as version 1, and toJson then writes that 1 out.
  o->version = rj::optNumber(json, "version").value_or(Number(1));
  o->electronicQueueNumber = rj::optNumber(json, "electronicQueueNumber");
  o->kioskApiKey = rj::optText(json, "kioskApiKey");
  o->kioskRRN = rj::optText(json, "kioskRRN");
  o->kioskAuthCode = rj::optText(json, "kioskAuthCode");
  return o;
}

Json Order::toJson() const {
  // 71 counts the put calls below, including the conditional one for appliedGiftCents. The order
  // of the calls is the order of the keys sent, so a new key needs both a chosen place and a
  // higher count.
  rj::ObjectWriter w(71);
  w.put("_id", rj::text(id));
  w.put("cloudPrefix", u8(cloudPrefix));
  w.put("orderTechnicalName", rj::text(orderTechnicalName));
  w.put("clientPhone", u8(clientPhone));
  w.put("clientAdditionalPhone", rj::text(clientAdditionalPhone));
  w.put("clientName", u8(clientName));
  w.put("clientId", rj::text(clientId));
  w.put("fcmToken", rj::text(fcmToken));
  w.put("takeaway", takeaway.toJson());
  w.put("payInApp", payInApp);
  w.put("makeUntilDateTime", rj::localDateText(makeUntilDateTime));
  w.put("clientAddress", rj::text(clientAddress));
  w.put("clientAddressLatitude", rj::text(clientAddressLatitude));
  w.put("clientAddressLongitude", rj::text(clientAddressLongitude));
  w.put("clientAddressFlat", rj::text(clientAddressFlat));
  w.put("clientAddressEntrance", rj::text(clientAddressEntrance));
  w.put("clientAddressFloor", rj::text(clientAddressFloor));
  w.put("clientAddressIntercom", rj::text(clientAddressIntercom));
  w.put("clientCity", rj::text(clientCity));
  w.put("clientCityLatitude", rj::text(clientCityLatitude));
  w.put("clientCityLongitude", rj::text(clientCityLongitude));
  w.put("clientComments", rj::text(clientComments));
  w.put("hiddenByClient", hiddenByClient);
  w.put("orderNumber", orderNumber.toJson());
  w.put("orderState", u8(orderState));
  w.put("totalCost", totalCost);
  w.put("deliveryCost", rj::number(deliveryCost));
  w.put("deliveryEstimatedRange", rj::number(deliveryEstimatedRange));
  w.put("deliveryEstimatedTime", rj::number(deliveryEstimatedTime));
  w.put("createdDateTime", rj::localDateText(createdDateTime));
  w.put("acceptedDateTime", rj::localDateText(acceptedDateTime));
  // These times must not go through rj::localDateText as the neighbouring ones do: orderFinishTime
  // reads them back as UTC, so a local text would shift them by the zone offset.
  w.put("cookingPlacesFinishDateTimeMap", orderFinishMapJson(cookingPlacesFinishDateTimeMap));
  w.put("courierAppliedDateTime", rj::localDateText(courierAppliedDateTime));
  w.put("courierDeliveredDateTime", rj::localDateText(courierDeliveredDateTime));
  w.put("finishedDateTime", rj::localDateText(finishedDateTime));
  w.put("courierApplied", rj::value(courierApplied));
  // Null lines are skipped, so the array can be shorter than productsOrdered and positions may
  // differ between the two.
  Json lines = Json::array();
  for (const auto& line : productsOrdered)
    if (line) lines.push_back(line->toJson());
  w.put("productsOrdered", std::move(lines));
  w.put("appliedBonus", rj::number(appliedBonus));
  if (appliedGiftCents > 0) w.put("appliedGiftCents", appliedGiftCents);
  w.put("appliedPersonalDiscount", rj::number(appliedPersonalDiscount));
  // A null pointer is written as an empty list here, while courierApplied and
  // constructorQuantityMap leave their null case to rj::value.
  w.put("upsaleBindings", upsaleBindings ? *upsaleBindings : Json::array());
  w.put("spot", rj::text(spot));
  w.put("tableId", rj::text(tableId));
  w.put("tableName", rj::text(tableName));
  w.put("hallId", rj::text(hallId));
  w.put("hallName", rj::text(hallName));
  w.put("cutleryNeeded", cutleryNeeded);
  w.put("cutleryAmount", rj::number(cutleryAmount));
  w.put("constructorQuantityMap", rj::value(constructorQuantityMap));
  w.put("freeDelivery", freeDelivery);
  w.put("acceptedSpot", rj::text(acceptedSpot));
  w.put("internal", internal);
  w.put("unusualOrder", unusualOrder);
  w.put("terminalLocalCheckCreated", terminalLocalCheckCreated);
  w.put("webOrder", webOrder);
  w.put("orderedViaAssistant", orderedViaAssistant);
  w.put("thirdPartyOrder", thirdPartyOrder);
  w.put("selectedPromocodeId", rj::text(selectedPromocodeId));
  w.put("selectedPromocodeName", rj::text(selectedPromocodeName));
  w.put("foundDiscountId", rj::text(foundDiscountId));
  w.put("foundDiscountName", rj::text(foundDiscountName));
  w.put("yandexEatsOrderId", rj::text(yandexEatsOrderId));
  w.put("yandexEatsPlatform", rj::text(yandexEatsPlatform));
  w.put("yandexEatsDiscriminator", rj::text(yandexEatsDiscriminator));
  w.put("canceledByClient", canceledByClient);
  w.put("paymentId", rj::text(paymentId));
  w.put("version", version.toJson());
  w.put("electronicQueueNumber", rj::number(electronicQueueNumber));
  w.put("kioskApiKey", rj::text(kioskApiKey));
  w.put("kioskRRN", rj::text(kioskRRN));
  w.put("kioskAuthCode", rj::text(kioskAuthCode));
  return w.take();
}

// The copy constructor duplicates only the shared pointers, so the lines and JSON values would
// still be those of the source. They are therefore replaced one by one below; a new field held by
// shared pointer needs the same step, or a change in the copy would show in the source. Poll marks
// do not come along, because their slot copies as empty.
std::shared_ptr<Order> Order::makeCopy() const {
  auto copy = std::make_shared<Order>(*this);
  copy->productsOrdered.clear();
  copy->productsOrdered.reserve(productsOrdered.size());
  // A null line stays null, which keeps the count and the positions equal to those of the source.
  for (const auto& line : productsOrdered) copy->productsOrdered.push_back(line ? line->makeCopy() : nullptr);
  copy->courierApplied = rj::copyOf(courierApplied);
  copy->upsaleBindings = rj::copyOf(upsaleBindings);
  copy->constructorQuantityMap = rj::copyOf(constructorQuantityMap);
  return copy;
}

QString Order::toString() const {
  QStringList lines;
  for (const auto& line : productsOrdered)
    if (line) lines.push_back(line->toString());
  return clientName + u" (id=" + rj::show(id) + u", version=" + version.toString() +
         u", totalCost=" + Number(totalCost).toString() + u", productsOrdered=" + rj::show(lines) +
         u" orderNumber=" + orderNumber.toString() + u", createdDateTime=" + rj::show(createdDateTime) +
         u", clientPhone=" + clientPhone + u", clientAddress=" + rj::show(clientAddress) +
         u", comment=" + rj::show(clientComments) + u", takeaway=" + takeaway.toString() +
         u", payInApp=" + rj::show(payInApp) + u", makeUntilDateTime=" + rj::show(makeUntilDateTime) +
         u", finishedDateTime=" + rj::show(finishedDateTime) + u')';
}

double Order::amountDue() const {
  // Rounding is needed because the product can miss the whole cent: 19.99 * 100.0 falls just under
  // 1999 as a double, and plain truncation would lose a cent.
  const std::optional<qint64> total = money::roundHalfAwayFromZero(totalCost * 100.0);
  // When no rounded value comes back, a positive total counts as the cap and anything else as 0.
  // NaN lands on 0 too, since its comparison with 0 is false.
  OrderWide cents = total ? *total : (totalCost > 0 ? maxAmountDueCents : 0);
  // A total of 1234.56 with 100000 gift cents gives 123456 - 100000 = 23456, so 234.56 is due.
  // With 200000 gift cents the difference is negative and the result is 0.
  cents -= appliedGiftCents;
  if (cents < 0) cents = 0;
  if (cents > maxAmountDueCents) cents = maxAmountDueCents;
  // After the two clamps the value lies between 0 and maxAmountDueCents, so narrowing it to qint64
  // loses nothing.
  return money::centsToUnits(qint64(cents));
}

}  // namespace zelmora::sales
