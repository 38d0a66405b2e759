/*
 * Checks how an Order is read from JSON, written back, copied, totalled and printed as text.
 * Sample files for eight sources must round trip exactly, and a table of single changes to a
 * minimal order covers defaults, truncation and refused input. Much of the rest concerns time: the
 * order's own date-times are written as local wall time while the finish times per cooking place
 * are written as UTC, both without a zone mark, so reader and writer have to agree on which is
 * which.
 */
#include "records/order.h"

#include "tests/records/record_test_support.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

using namespace zelmora;
using namespace zelmora::testing;
using sales::Order;

namespace {

// The keys an order is written with, in their order.
const char* const orderKeys[] = {
    "_id", "cloudPrefix", "orderTechnicalName", "clientPhone", "clientAdditionalPhone", "clientName", "clientId",
    "fcmToken", "takeaway", "payInApp", "makeUntilDateTime", "clientAddress", "clientAddressLatitude",
    "clientAddressLongitude", "clientAddressFlat", "clientAddressEntrance", "clientAddressFloor",
    "clientAddressIntercom", "clientCity", "clientCityLatitude", "clientCityLongitude", "clientComments",
    "hiddenByClient", "orderNumber", "orderState", "totalCost", "deliveryCost", "deliveryEstimatedRange",
    "deliveryEstimatedTime", "createdDateTime", "acceptedDateTime", "cookingPlacesFinishDateTimeMap",
    "courierAppliedDateTime", "courierDeliveredDateTime", "finishedDateTime", "courierApplied", "productsOrdered",
    "appliedBonus", "appliedGiftCents", "appliedPersonalDiscount", "upsaleBindings", "spot", "tableId", "tableName",
    "hallId", "hallName", "cutleryNeeded", "cutleryAmount", "constructorQuantityMap", "freeDelivery", "acceptedSpot",
    "internal", "unusualOrder", "terminalLocalCheckCreated", "webOrder", "orderedViaAssistant", "thirdPartyOrder",
    "selectedPromocodeId", "selectedPromocodeName", "foundDiscountId", "foundDiscountName", "yandexEatsOrderId",
    "yandexEatsPlatform", "yandexEatsDiscriminator", "canceledByClient", "paymentId", "version",
    "electronicQueueNumber", "kioskApiKey", "kioskRRN", "kioskAuthCode"};

// Each name is also the file name of a sample under "orders/", so a new source needs both an entry
// here and its file.
const char* const orderSources[] = {"guest_app", "web_page",    "assistant", "kiosk",
                                    "marketplace", "third_party", "cancelled", "internal"};

// The joined string is a temporary that lives until the end of the full expression, long enough
// for readSample to use the pointer.
std::string orderSample(const char* source) { return readSample((std::string("orders/") + source + ".json").c_str()); }

// The fewest keys an order reads with.
Json minimalOrder() {
  // The cases in ReaderRules rely on what is left out or plain here: no version, no gift, no
  // lists, and a totalCost that is an integer.
  return js(R"({"_id":"o1","cloudPrefix":"demo","orderTechnicalName":"o1-tn","clientPhone":"+7999","clientName":"Анна",
                "takeaway":1,"orderNumber":7,"orderState":"Создан","totalCost":100})");
}

// Keeps the order in which the map yields its keys; the lists are later compared position by
// position, so a moved key fails just like a missing one.
QStringList keysOf(const Json& map) {
  QStringList out;
  for (const auto& [key, value] : map.items()) out << QString::fromStdString(key);
  return out;
}

}  // namespace

TEST(OrderJson, GoldenOrdersOfEverySourceRoundTripKeyForKey) {
  QStringList all;
  for (const char* key : orderKeys) all << QString::fromLatin1(key);
  // Guards the table itself: a forgotten comma would make the compiler join two neighbouring
  // literals into one key, and the count would drop.
  ASSERT_EQ(all.size(), 71);
  for (const char* source : orderSources) {
    const std::string text = orderSample(source);
    const auto order = Order::fromJson(parseJson(text));
    const Json out = order->toJson();
    EXPECT_EQ(jsonText(out), text) << source;
    QStringList expected = all;
    // The gift is written only when it is above zero, so its key is expected only in samples that
    // carry one.
    if (order->appliedGiftCents <= 0) expected.removeAll(QStringLiteral("appliedGiftCents"));
    EXPECT_EQ(keysOf(out), expected) << source;
  }
}

TEST(OrderJson, GoldenOrdersReadTheirSourceFields) {
  const auto kiosk = Order::fromJson(parseJson(orderSample("kiosk")));
  EXPECT_EQ(kiosk->kioskApiKey, QStringLiteral("kiosk-key-1"));
  EXPECT_EQ(kiosk->electronicQueueNumber->toInt(), 42);
  EXPECT_EQ(kiosk->kioskRRN, QStringLiteral("412345678901"));
  EXPECT_EQ(kiosk->kioskAuthCode, QStringLiteral("A1B2C3"));
  EXPECT_EQ(kiosk->appliedGiftCents, 700);

  const auto market = Order::fromJson(parseJson(orderSample("marketplace")));
  EXPECT_EQ(market->yandexEatsPlatform, QStringLiteral("YE"));
  EXPECT_EQ(market->yandexEatsDiscriminator, QStringLiteral("marketplace"));
  // The courier is kept as raw JSON, so its keys are looked up by name and not through typed
  // fields.
  EXPECT_EQ((*market->courierApplied)["id"], "staff-9");
  EXPECT_EQ(market->finishedDateTime->microsecond(), 456);
  EXPECT_FALSE(market->finishedDateTime->isUtc()) << "a zone-less text is local time";

  const auto web = Order::fromJson(parseJson(orderSample("web_page")));
  EXPECT_TRUE(web->webOrder);
  ASSERT_EQ(web->cookingPlacesFinishDateTimeMap.size(), 2u);
  // The lookup has three outcomes: a null pointer for an unknown place, an empty value for a place
  // listed without a time, as cp2 below, and a time. Both levels must be tested before the time is
  // read.
  const auto* cp1 = web->cookingPlacesFinishDateTimeMap.find(QStringLiteral("cp1"));
  ASSERT_TRUE(cp1 && *cp1);
  EXPECT_EQ(**cp1, DateTime::utc(2024, 5, 1, 10, 20)) << "finish times are UTC wall time";
  const auto* cp2 = web->cookingPlacesFinishDateTimeMap.find(QStringLiteral("cp2"));
  ASSERT_TRUE(cp2);
  EXPECT_FALSE(*cp2);

  EXPECT_TRUE(Order::fromJson(parseJson(orderSample("cancelled")))->canceledByClient);
  EXPECT_TRUE(Order::fromJson(parseJson(orderSample("assistant")))->orderedViaAssistant);
  EXPECT_TRUE(Order::fromJson(parseJson(orderSample("third_party")))->thirdPartyOrder);
  EXPECT_TRUE(Order::fromJson(parseJson(orderSample("internal")))->internal);
}

TEST(OrderJson, ReaderRules) {
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    std::function<void(const Order&, const Json& written)> expect;  // empty: the read fails
  };
  // Every case starts from the minimal order and states what must hold in memory and in the
  // written form, or leaves the expectation empty when the read has to throw.
  const Case cases[] = {
      {"no version reads as 1", [](Json&) {},
       [](const Order& o, const Json& w) {
         EXPECT_EQ(o.version.toInt(), 1);
         // The default version is not just assumed on reading; it is written out as a real key.
         EXPECT_EQ(w["version"], 1);
       }},
      {"no gift reads as 0 and is not written", [](Json&) {},
       [](const Order& o, const Json& w) {
         EXPECT_EQ(o.appliedGiftCents, 0);
         EXPECT_FALSE(w.contains("appliedGiftCents"));
       }},
      {"a real gift is truncated toward zero", [](Json& j) { j["appliedGiftCents"] = 1299.9; },
       [](const Order& o, const Json& w) {
         EXPECT_EQ(o.appliedGiftCents, 1299);
         EXPECT_EQ(w["appliedGiftCents"], 1299);
       }},
      {"a negative gift is kept but not written", [](Json& j) { j["appliedGiftCents"] = -3.7; },
       [](const Order& o, const Json& w) {
         // -3.7 is cut toward zero to -3 and stays in memory. Writing skips it, so such a value
         // does not survive a round trip.
         EXPECT_EQ(o.appliedGiftCents, -3);
         EXPECT_FALSE(w.contains("appliedGiftCents"));
       }},
      {"read-only flags stay in memory only",
       [](Json& j) {
         j["paid"] = true;
         j["hardGuest"] = true;
         j["blacklist"] = true;
       },
       [](const Order& o, const Json& w) {
         EXPECT_TRUE(o.paid && o.hardGuest && o.blacklist);
         EXPECT_FALSE(w.contains("paid") || w.contains("hardGuest") || w.contains("blacklist"));
       }},
      {"flags are true only for JSON true",
       [](Json& j) {
         // A wrong kind in these flags silently reads as false, in contrast to text fields such as
         // clientAddress, where it fails the read.
         j["payInApp"] = "true";
         j["webOrder"] = 1;
         j["hiddenByClient"] = nullptr;
         j["cutleryNeeded"] = true;
       },
       [](const Order& o, const Json& w) {
         EXPECT_FALSE(o.payInApp || o.webOrder || o.hiddenByClient);
         EXPECT_TRUE(o.cutleryNeeded);
         EXPECT_EQ(w["hiddenByClient"], false) << "never null";
         EXPECT_EQ(w["payInApp"], false);
       }},
      {"an integer total is a real", [](Json&) {},
       [](const Order& o, const Json& w) {
         EXPECT_EQ(o.totalCost, 100.0);
         // The integer 100 is held as a double and written as a real, so this field does not keep
         // the kind it was read with.
         EXPECT_TRUE(w["totalCost"].is_number_float());
       }},
      {"absent lists and maps are empty", [](Json&) {},
       [](const Order& o, const Json& w) {
         EXPECT_TRUE(o.productsOrdered.empty());
         EXPECT_EQ(w["productsOrdered"], Json::array());
         EXPECT_EQ(w["cookingPlacesFinishDateTimeMap"], Json::object());
         EXPECT_EQ(w["upsaleBindings"], Json::array());
         // The two raw JSON fields differ when absent: upsaleBindings is written as an empty list,
         // courierApplied as null.
         EXPECT_TRUE(w["courierApplied"].is_null());
       }},
      {"a zone letter or an offset is UTC, no zone local",
       [](Json& j) {
         j["makeUntilDateTime"] = "2024-05-01T10:00:00Z";
         j["acceptedDateTime"] = "2024-05-01T13:00:00+03:00";
         j["createdDateTime"] = "2024-05-01 13:00:00.000";
       },
       [](const Order& o, const Json&) {
         EXPECT_TRUE(o.makeUntilDateTime->isUtc());
         EXPECT_TRUE(o.acceptedDateTime->isUtc());
         // 13:00 at +03:00 and 13:00 Moscow wall time are the same instant, 10:00 UTC; only the
         // zone in which the value is held differs.
         EXPECT_EQ(*o.acceptedDateTime, DateTime::utc(2024, 5, 1, 10));
         EXPECT_FALSE(o.createdDateTime->isUtc());
         EXPECT_EQ(*o.createdDateTime, DateTime::utc(2024, 5, 1, 10)) << "Moscow wall time";
       }},
      {"a date-time that does not parse", [](Json& j) { j["finishedDateTime"] = "вчера"; }, {}},
      {"a finish time that does not parse",
       [](Json& j) { j["cookingPlacesFinishDateTimeMap"] = Json{{"cp1", "soon"}}; }, {}},
      {"a finish time that is not a text", [](Json& j) { j["cookingPlacesFinishDateTimeMap"] = Json{{"cp1", 5}}; }, {}},
      {"the third line is not a map",
       [](Json& j) {
         // A braced list made up of pairs that start with a text becomes a JSON object, so this is
         // one line with three keys.
         const Json line{{"name", "Суп"}, {"price", 100}, {"quantity", 1}};
         // The bad element comes after two good ones, so a reader that kept what it had parsed so
         // far would be caught.
         j["productsOrdered"] = Json::array({line, line, 5});
       },
       {}},
      {"a line without its name",
       [](Json& j) { j["productsOrdered"] = Json::array({Json{{"name", "Суп"}}, Json{{"price", 100}}}); }, {}},
      {"a wrong kind of text", [](Json& j) { j["clientAddress"] = 12; }, {}},
      {"a marketplace kind that is not a text", [](Json& j) { j["yandexEatsDiscriminator"] = Json::object(); }, {}},
      {"a null required value", [](Json& j) { j["orderState"] = nullptr; }, {}},
  };
  for (const Case& c : cases) {
    Json in = minimalOrder();
    c.change(in);
    // An empty std::function converts to false, which marks the case as one where reading must
    // throw.
    if (!c.expect) {
      EXPECT_THROW(Order::fromJson(in), JsonReadError) << c.what;
      continue;
    }
    const auto o = Order::fromJson(in);
    // The written form comes from the same order, so a case can tell a value dropped on writing
    // from one never read.
    c.expect(*o, o->toJson());
  }
  // Each key is removed on its own from a document that otherwise reads, so every one of them is
  // shown to be required.
  for (const char* key : {"cloudPrefix", "clientPhone", "clientName", "takeaway", "orderNumber", "orderState", "totalCost"}) {
    Json in = minimalOrder();
    in.erase(key);
    EXPECT_THROW(Order::fromJson(in), JsonReadError) << "without " << key;
  }
}

// The cloud reads zone-less texts in the device's zone: a UTC value sent as
// its UTC wall time would move by the zone's offset.
TEST(OrderJson, TimesKeepTheirInstant) {
  Json in = minimalOrder();
  in["makeUntilDateTime"] = "2024-05-01T10:00:00Z";
  in["createdDateTime"] = "2024-05-01 09:00:00.000";
  // The same kind of zone-less text means UTC inside this map but local time in createdDateTime
  // above.
  in["cookingPlacesFinishDateTimeMap"] = Json{{"cp1", "2024-05-01 10:00:00.000"}, {"cp2", nullptr}};
  auto o = Order::fromJson(in);
  // Ends in 5 milliseconds and 7 microseconds, which must appear as .005007 with both parts padded
  // to three digits.
  o->acceptedDateTime = DateTime::utc(2024, 5, 1, 10, 0, 0, 5, 7);
  // A local value put into the map has to be converted on writing: 14:00 in Moscow becomes 11:00.
  o->cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp3"), DateTime::local(2024, 5, 1, 14));
  const Json w = o->toJson();
  EXPECT_EQ(w["makeUntilDateTime"], "2024-05-01 13:00:00.000");  // Europe/Moscow
  EXPECT_EQ(w["createdDateTime"], "2024-05-01 09:00:00.000");
  EXPECT_EQ(w["acceptedDateTime"], "2024-05-01 13:00:00.005007");
  EXPECT_EQ(w["cookingPlacesFinishDateTimeMap"],
            (Json{{"cp1", "2024-05-01 10:00:00.000"}, {"cp2", nullptr}, {"cp3", "2024-05-01 11:00:00.000"}}));
  const auto back = Order::fromJson(w);
  // The value read back is local and the one it is compared with is UTC; they are equal because
  // the instant is compared.
  EXPECT_EQ(*back->makeUntilDateTime, *o->makeUntilDateTime);
  EXPECT_EQ(*back->acceptedDateTime, *o->acceptedDateTime);
  EXPECT_EQ(back->cookingPlacesFinishDateTimeMap, o->cookingPlacesFinishDateTimeMap);
}

TEST(OrderJson, CopyOwnsItsLinesMapsAndLists) {
  const auto source = Order::fromJson(parseJson(orderSample("marketplace")));
  const std::string before = jsonText(source->toJson());
  auto copy = source->makeCopy();
  // The edits touch a line, the finish times, raw JSON and plain fields, so any of these still
  // shared with the source would change its text.
  copy->productsOrdered[0]->setQuantity(sales::Number(qint64(9)));
  copy->cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp1"), DateTime::utc(2024, 5, 1, 12));
  (*copy->courierApplied)["name"] = "Иван";
  (*copy->upsaleBindings).push_back(1);
  copy->constructorQuantityMap = nullptr;
  copy->version = sales::Number(6);
  EXPECT_EQ(jsonText(source->toJson()), before);
  // Shows that the edits really reached the copy; otherwise the comparison before it could pass
  // with nothing changed.
  EXPECT_NE(jsonText(copy->toJson()), before);

  // Replacing the map pointer above says nothing about sharing the map itself. Here an entry is
  // edited in place: the copy gets 5 and the source must still have 3.
  const auto assistant = Order::fromJson(parseJson(orderSample("assistant")));
  auto copied = assistant->makeCopy();
  (*copied->constructorQuantityMap)["combo-1"] = 5;
  EXPECT_EQ((*assistant->constructorQuantityMap)["combo-1"], 3);
}

TEST(OrderJson, AmountDue) {
  struct Case {
    double totalCost;
    qint64 giftCents;
    double due;
  };
  // The due amount is the total less the gift, rounded to cents and kept between 0 and
  // 10000000000. So 0.125 rounds up to 0.13, 5 less 7.00 stops at 0, 12.34 less 2.34 is 10, and a
  // negative gift of -100 cents raises 1 to 2.
  const Case cases[] = {
      {0.125, 0, 0.13}, {5, 700, 0}, {20000000000, 0, 10000000000}, {12.34, 234, 10},
      {1, -100, 2},     {-5, 0, 0},  {0, 0, 0},
  };
  for (const Case& c : cases) {
    Order o;
    o.totalCost = c.totalCost;
    o.appliedGiftCents = c.giftCents;
    EXPECT_EQ(o.amountDue(), c.due) << c.totalCost << " less " << c.giftCents;
  }
}

TEST(OrderJson, TextForm) {
  Json in = minimalOrder();
  // The text form prints the time in the zone it is held in, 10:00 with a Z, whereas toJson would
  // write 13:00 local time for the same value. Absent values appear as the word null.
  in["makeUntilDateTime"] = "2024-05-01T10:00:00Z";
  in["payInApp"] = true;
  EXPECT_EQ(Order::fromJson(in)->toString(),
            QStringLiteral("Анна (id=o1, version=1, totalCost=100.0, productsOrdered=[] orderNumber=7, "
                           "createdDateTime=null, clientPhone=+7999, clientAddress=null, comment=null, takeaway=1, "
                           "payInApp=true, makeUntilDateTime=2024-05-01 10:00:00.000Z, finishedDateTime=null)"));
}
