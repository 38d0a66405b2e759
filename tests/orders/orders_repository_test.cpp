/*
 * Checks what the orders repository puts on the wire and how it reads the answers, using the order
 * list only to obtain a realistic order. Each test takes a copy from firstOrder(), sends it
 * through update() or the refund call, and then inspects the body the loopback cloud received. A
 * check creation also leaves a record in dataBox, which is resent as it stands until it is
 * completed; several tests plant such a record or look for it afterwards. The last test covers
 * reading, where one bad order must fail the whole load.
 */
#include "tests/orders/orders_cloud_fixture.h"

#include "services/orders/orders_repository.h"
#include "services/store/box.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zelmora;
using namespace zelmora::testing;

namespace {

class OrdersRepositoryCalls : public OrdersCloudFixture {
 protected:
  // Polls first because the list is empty until then, and returns a copy so that a test's order is
  // independent of the list.
  sales::Order firstOrder() {
    poll();
    return *state->recentOrders().front()->makeCopy();
  }
  // Moves the fake clock while waiting, so calls that retry can finish. An empty optional means
  // the call never ended; otherwise the variant holds the cloud's Json or an error text.
  std::optional<orders::OrderUpdateAnswer> update(const sales::Order& order, std::optional<QString> tag,
                                                  std::optional<QString> requestId, bool createCheck,
                                                  std::optional<QString> cookingPlaceId) {
    return runAdvancing(state->ordersRepository().updateOrder(state->getCloudApiUrl(), order, std::move(tag),
                                                              std::move(requestId), createCheck,
                                                              std::move(cookingPlaceId)));
  }
};

// Returns the keys in the order in which Json iterates them. The expected lists start with "order"
// before "deviceTimezone", which is not alphabetical, so comparing them also checks the sequence
// in which the body was built.
QStringList bodyKeys(const Json& map) {
  QStringList out;
  for (const auto& [key, value] : map.items()) out << QString::fromStdString(key);
  return out;
}

}  // namespace

TEST_F(OrdersRepositoryCalls, UpdateBodyLeavesOutEmptyTagAndCookingPlace) {
  const sales::Order order = firstOrder();
  struct Case {
    std::optional<QString> tag, requestId, cookingPlaceId;
    QStringList keys;
  };
  // An empty string and a missing value must give the same body. A tag that is present becomes a
  // key of its own, while the request id is always sent, made up if need be.
  const Case cases[] = {
      {QString(), QString(), QString(), {"order", "deviceTimezone", "orderRequestId"}},
      {std::nullopt, std::nullopt, std::nullopt, {"order", "deviceTimezone", "orderRequestId"}},
      {QStringLiteral("manualUpdateCookingPlaceReady"), QStringLiteral("req-1"), QStringLiteral("cp-kitchen"),
       {"order", "deviceTimezone", "orderRequestId", "manualUpdateCookingPlaceReady", "cookingPlaceId"}},
  };
  for (const Case& c : cases) {
    auto answer = update(order, c.tag, c.requestId, false, c.cookingPlaceId);
    ASSERT_TRUE(answer && std::holds_alternative<Json>(*answer));
    const Json& body = orders().posts.back();
    EXPECT_EQ(bodyKeys(body), c.keys);
    EXPECT_EQ(body["order"], order.toJson()) << "the whole order as written";
    EXPECT_EQ(body["deviceTimezone"], "Europe/Moscow");
    // A UUID without braces has 32 hexadecimal digits and 4 hyphens, which makes 36 characters;
    // Qt's default text form with braces would have 38.
    if (c.requestId && !c.requestId->isEmpty()) EXPECT_EQ(body["orderRequestId"], "req-1");
    else EXPECT_EQ(body["orderRequestId"].get<std::string>().size(), 36u) << "a new UUID";
  }
}

// The stored record may replace the request only when createCheck is true. A plain change neither
// sends the record nor removes it.
TEST_F(OrdersRepositoryCalls, OnlyACheckCreationRequestUsesTheRecord) {
  const sales::Order order = firstOrder();
  const QString key = orders::OrdersRepository::_checkCreationKey(order);
  EXPECT_EQ(key, QStringLiteral("orderCheckCreation_demo_demo-order-hall-today"));
  const std::string stored = R"({"order":{"orderTechnicalName":"demo-order-hall-today"},"orderRequestId":"first","createCheck":true})";
  // Wrapping the text in Json stores it as one JSON string and not as a parsed object, which makes
  // the byte-for-byte comparison below possible.
  runVoidTask(box("dataBox").safePut(store::Key(key), store::Value::fromJson(Json(stored))));

  auto plain = update(order, QStringLiteral("updateFinishedDateTime"), std::nullopt, false, std::nullopt);
  ASSERT_TRUE(plain && std::holds_alternative<Json>(*plain));
  EXPECT_NE(orders().posts.back()["orderRequestId"], "first") << "a plain change is never the stored one";
  EXPECT_FALSE(orders().posts.back().contains("createCheck"));
  EXPECT_TRUE(state->ordersRepository().hasPendingCheckCreation(order));

  // Counted beforehand to prove that a new request went out; otherwise the last one could be left
  // over from the plain change.
  const auto sent = mobile.http().requestsTo(QStringLiteral("/order")).size();
  // The id "second" is passed on purpose: the record's "first" must win over it.
  auto asked = update(order, QStringLiteral("updateAcceptedDateTime"), QStringLiteral("second"), true, std::nullopt);
  ASSERT_TRUE(asked && std::holds_alternative<Json>(*asked));
  const auto requests = mobile.http().requestsTo(QStringLiteral("/order"));
  ASSERT_GT(requests.size(), sent);
  EXPECT_EQ(requests.back().body.toStdString(), stored) << "the stored body, byte for byte";

  runVoidTask(state->ordersRepository().completeCheckCreation(order));
  EXPECT_FALSE(state->ordersRepository().hasPendingCheckCreation(order));
  runVoidTask(state->ordersRepository().completeCheckCreation(order));  // none: nothing happens
}

// A record is also found under a second key form, which has no "demo" part. Here its value is a
// JSON object instead of a string, so both forms have to be resent, and completing the creation
// must remove this key as well.
TEST_F(OrdersRepositoryCalls, ARecordOfTheEarlierKeyIsResentAndCompleted) {
  const sales::Order order = firstOrder();
  const QString legacy = QStringLiteral("orderCheckCreationRequest_demo-order-hall-today");
  const Json stored{{"order", Json{{"orderTechnicalName", "demo-order-hall-today"}}}, {"orderRequestId", "old"},
                    {"createCheck", true}};
  runVoidTask(box("dataBox").safePut(store::Key(legacy), store::Value::fromJson(stored)));
  EXPECT_TRUE(state->ordersRepository().hasPendingCheckCreation(order));
  auto asked = update(order, std::nullopt, std::nullopt, true, std::nullopt);
  ASSERT_TRUE(asked && std::holds_alternative<Json>(*asked));
  EXPECT_EQ(orders().posts.back(), stored);
  runVoidTask(state->ordersRepository().completeCheckCreation(order));
  EXPECT_FALSE(box("dataBox").containsKey(store::Key(legacy)));
}

// The HTTP status alone does not decide success; the statusCode inside the body must agree. The
// one queued refusal already ends the call: another attempt would have reached the cloud's normal
// answer and succeeded.
TEST_F(OrdersRepositoryCalls, ARefusalInsideA200IsAConnectionError) {
  const sales::Order order = firstOrder();
  mobile.http().queue("POST", QStringLiteral("/order"), standin::HttpAnswer::json(R"({"statusCode":409})"));
  auto answer = update(order, QStringLiteral("updateAcceptedDateTime"), std::nullopt, true, std::nullopt);
  ASSERT_TRUE(answer && std::holds_alternative<QString>(*answer));
  EXPECT_EQ(std::get<QString>(*answer), "CONNECTION_ERROR");
  EXPECT_TRUE(state->ordersRepository().hasPendingCheckCreation(order)) << "kept for the next attempt";
}

// Money counts as returned only when the HTTP status is 200, the body is an object whose
// statusCode is 200, and refundId is present and not null. Each false case breaks one of these
// conditions.
TEST_F(OrdersRepositoryCalls, OnlinePaymentRefund) {
  struct Case {
    int status;
    const char* body;
    bool refunded;
  };
  const Case cases[] = {
      {200, R"({"statusCode":200,"refundId":"r-1"})", true},
      {200, R"({"statusCode":200})", false},
      {200, R"({"statusCode":200,"refundId":null})", false},
      {200, R"({"statusCode":409,"refundId":"r-1"})", false},
      {200, R"([1])", false},
      {500, R"({"statusCode":200,"refundId":"r-1"})", false},
  };
  const QString path = QStringLiteral("/orderReturnOnlinePayment");
  for (const Case& c : cases) {
    standin::HttpAnswer a = standin::HttpAnswer::json(c.body);
    a.status = c.status;
    mobile.http().queue("POST", path, a);
    // Requests pile up over the cases, so the count is taken anew for each one.
    const auto before = mobile.http().requestsTo(path).size();
    auto refunded = runAdvancing(state->ordersRepository().orderReturnOnlinePayment(
        state->getCloudApiUrl(), QStringLiteral("order-1"), 150));
    ASSERT_TRUE(refunded);
    EXPECT_EQ(*refunded, c.refunded) << c.body << " " << c.status;
    const auto requests = mobile.http().requestsTo(path);
    // The body holds no request id, so a repeat would look like a second refund of the same
    // amount.
    ASSERT_EQ(requests.size(), before + 1) << "sent once, never repeated";
    const Json body = parseJson(requests.back().body.toStdString());
    EXPECT_EQ(bodyKeys(body), (QStringList{"orderId", "operationAmount"}));
    EXPECT_EQ(body["orderId"], "order-1");
    // The whole amount 150 must still travel as a floating-point number, such as 150.0.
    EXPECT_TRUE(body["operationAmount"].is_number_float());
  }
}

// An order that cannot be read whole fails the load: the list stays as it
// was, and the log names the order, never the guest.
TEST_F(OrdersRepositoryCalls, AnOrderWithAnUnreadableLineFailsTheLoad) {
  poll();
  const QStringList before = localNames();
  // A bare number cannot be an order line. The damaged order is then copied under a new name, so
  // the load meets both a known and an unknown order that it cannot read.
  orders().orders.front()["productsOrdered"].push_back(5);
  orders().orders.push_back(orders().orders.front());
  orders().orders.back()["orderTechnicalName"] = "a-new-order";
  // Capturing starts after the first poll, so the log holds only what the failing load writes.
  DebugLogCapture log;
  poll();
  EXPECT_EQ(localNames(), before);
  EXPECT_TRUE(log.contains(QStringLiteral("Could not read the order demo-order-hall-today-id: productsOrdered line 2")))
      << log.lines().join(u'\n').toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("+79990000000")));
  EXPECT_FALSE(log.contains(QStringLiteral("Гость")));
}
