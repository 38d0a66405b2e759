// The order sources and the cloud stand-in's order endpoints, on the wire:
// each peer's order reads as the terminal's order record with its source's
// fields; the control path places and cancels over HTTPS, once per request
// id; the order updates raise the version, stamp the changed field and
// answer updatedVersion and updatedDate; GET /order leaves out what was
// finished before today.

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"
#include "cloud/order_endpoints.h"
#include "order_sources/order_sources.h"
#include "order_sources/order_sources_client.h"
#include "records/order.h"
#include "support/run_task.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace zelmora;
using namespace zelmora::standin;

namespace {

using Json = OrderSources::Json;

// A fixed cloud time: 2024-05-01 10:00 UTC.
QDateTime cloudNow() { return QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc()); }

class OrderSourcesWire : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mobile.start(), 0);
    installRegisteredEndpoints(mobile, publicApi);
    // The cloud reads the member at each call, so a test moves its time just by assigning to now.
    cloudOrders(mobile).now = [this] { return now; };
  }

  // One HTTPS exchange with the stand-in: the status (0: no answer) and the decoded body.
  std::pair<int, Json> exchange(const QByteArray& method, const QString& path, const Json& body = Json(),
                                bool authorized = true) {
    QNetworkRequest request(QUrl(mobile.url(path)));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(CloudStandIn::certificatePath()));
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (authorized) request.setRawHeader("Authorization", QByteArray("Bearer ") + demo::terminalToken);
    // Every method other than "GET" is sent as a POST.
    QNetworkReply* reply = method == "GET" ? network.get(request)
                                           : network.post(request, QByteArray::fromStdString(body.dump()));
    EXPECT_TRUE(zelmora::testing::waitUntil([&] { return reply->isFinished(); }));
    // Without an HTTP answer the attribute is an invalid QVariant, which toInt() turns into 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // With exceptions off, a body that is not JSON gives a discarded value instead of throwing, so
    // a test can still check the status.
    const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    return {status, answer};
  }
  std::pair<int, Json> update(const Json& order, Json extra = Json::object()) {
    // A request id of its own per update, as a terminal sends: a repeated one gets the first answer again.
    Json body{{"order", order}, {"deviceTimezone", "Europe/Moscow"}, {"orderRequestId", "r-" + std::to_string(++_requests)}};
    // The extra keys land beside "order" at the top level of the body and replace a key of the
    // same name.
    for (auto& [key, value] : extra.items()) body[key] = value;
    return exchange("POST", QStringLiteral("/order"), body);
  }
  int _requests = 0;
  QStringList recentNames() {
    QStringList out;
    const auto [status, answer] = exchange("GET", QStringLiteral("/order"));
    EXPECT_EQ(status, 200);
    for (const Json& o : answer.value("orders", Json::array())) out << QString::fromStdString(o.value("orderTechnicalName", ""));
    return out;
  }
  // Returns a copy, so later updates do not change what a test holds. An unknown order gives an
  // empty object, whose missing fields read as null and fail the comparison rather than crash.
  Json stored(const std::string& name) {
    const Json* o = cloudOrders(mobile).find(name);
    return o ? *o : Json::object();
  }

  CloudStandIn mobile;
  CloudStandIn publicApi;
  QNetworkAccessManager network;
  // Starts at 10:00 UTC, which is 13:00 in Moscow.
  QDateTime now = cloudNow();
  // Reads the same member as the cloud does, so due times and the cloud's stamps share one time
  // base.
  OrderSources sources{[this] { return now; }};
};

}  // namespace

TEST_F(OrderSourcesWire, EachSourceFillsItsFieldsAndReadsAsAnOrder) {
  struct Case {
    const char* source;
    const char* state;
    bool payInApp;
    Json fields;  // of the terminal's JSON form of the order
  };
  // Only the listed fields are compared, each by its value in the order's JSON after a round trip
  // through sales::Order. An expected nullptr means that the field is null there.
  const Case cases[] = {
      {"guestApp", "Создан", false, Json{{"webOrder", false}, {"orderedViaAssistant", false}, {"thirdPartyOrder", false}, {"kioskApiKey", nullptr}, {"paymentId", nullptr}}},
      {"guestAppPaid", "Оплачен", true, Json{{"webOrder", false}, {"kioskApiKey", nullptr}}},
      {"webPage", "Создан", false, Json{{"webOrder", true}}},
      {"assistant", "Создан", false, Json{{"orderedViaAssistant", true}, {"webOrder", false}}},
      {"kiosk", "Оплачен", true, Json{{"kioskApiKey", OrderSources::kioskApiKey}, {"electronicQueueNumber", 1}, {"clientPhone", ""}}},
      {"marketplaceYE", "Оплачен", true, Json{{"yandexEatsPlatform", "YE"}, {"yandexEatsDiscriminator", "marketplace"}, {"takeaway", 2}}},
      {"marketplaceDCNative", "Оплачен", true, Json{{"yandexEatsPlatform", "DC"}, {"yandexEatsDiscriminator", "native"}, {"takeaway", 2}}},
      {"thirdPartyApi", "Создан", false, Json{{"thirdPartyOrder", true}, {"yandexEatsOrderId", nullptr}}},
  };
  std::set<std::string> names;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const Json sent = sources.byName(c.source);
    ASSERT_TRUE(sent.is_object());
    names.insert(sent["orderTechnicalName"].get<std::string>());
    const Json placed = placeOrder(mobile, sent);
    std::shared_ptr<sales::Order> order;
    ASSERT_NO_THROW(order = sales::Order::fromJson(placed));
    ASSERT_TRUE(order);
    const Json json = order->toJson();
    EXPECT_EQ(json["orderState"], c.state);
    EXPECT_EQ(json["payInApp"], c.payInApp);
    EXPECT_EQ(order->paid, c.payInApp) << "paid online exactly when the guest paid in the app";
    EXPECT_EQ(json["_id"], "cloud-" + sent["orderTechnicalName"].get<std::string>()) << "the cloud's id";
    for (const auto& [key, value] : c.fields.items()) EXPECT_EQ(json[key], value) << key;
    ASSERT_FALSE(order->productsOrdered.empty()) << "every line read";
    // Compared with the lines sent, as a line lost in reading would not show in the check above.
    EXPECT_EQ(order->productsOrdered.size(), sent["productsOrdered"].size());
    EXPECT_GT(order->totalCost, 0);
    // The source's default due time is 10:30 UTC, and Moscow is three hours ahead.
    EXPECT_EQ(json["makeUntilDateTime"], "2024-05-01 13:30:00.000") << "half an hour from now, in Moscow";
  }
  EXPECT_EQ(names.size(), std::size(cases)) << "each order has a technical name of its own";

  // The kiosk's payment: an RRN of 12 digits and an authorisation code; the next kiosk order has the next queue number.
  const Json kiosk = sources.kiosk();
  // The count is kept in the sources object: the kiosk order of the loop took 1.
  EXPECT_EQ(kiosk["electronicQueueNumber"], 2);
  EXPECT_EQ(kiosk["kioskRRN"].get<std::string>().size(), 12u);
  EXPECT_FALSE(kiosk["kioskAuthCode"].get<std::string>().empty());
  // A marketplace order carries its marketplace id; the delivery's price is in the total.
  const Json market = sources.marketplace("YE", "marketplace");
  EXPECT_FALSE(market["yandexEatsOrderId"].get<std::string>().empty());
  EXPECT_EQ(market["deliveryCost"], 200);
  // The sum is 2480, of which 200 is the delivery.
  EXPECT_DOUBLE_EQ(market["totalCost"].get<double>(), 1650 + 90 + 520 + 20 + 200);
  // The guest app's lines keep the chosen options: two large oat-milk lattes and a cheesecake.
  const Json app = sources.guestApp(true);
  // Options are added to the price of one latte before the quantity applies: 2 * 340 + 350 = 1030.
  EXPECT_DOUBLE_EQ(app["totalCost"].get<double>(), 2 * (240 + 60 + 40) + 350);
  // The web page's constructor: three salads with their dressings, ordered twice.
  const Json web = sources.webPage();
  // The constructor's lines come last in the order, so the last line names its id.
  const Json constructorId = web["productsOrdered"].back()["constructorId"];
  ASSERT_TRUE(constructorId.is_string());
  EXPECT_EQ(web["constructorQuantityMap"], (Json{{constructorId.get<std::string>(), 2}}));
  // The quantity from the map multiplies the whole constructor: 390 + 900 + 2 * 1080 = 3450.
  EXPECT_DOUBLE_EQ(web["totalCost"].get<double>(), 390 + 2 * 450 + 2 * (460 + 320 + 20 + 280));
  const auto webOrder = sales::Order::fromJson(placeOrder(mobile, web));
  EXPECT_EQ(webOrder->productsOrdered.size(), 5u);
  EXPECT_EQ(webOrder->toJson()["constructorQuantityMap"], web["constructorQuantityMap"]);
  // Due tomorrow, or without a due time.
  OrderDetails tomorrow;
  tomorrow.makeUntil = cloudNow().addDays(1);
  // A source writes the due time in UTC with a Z, unlike the Moscow wall time that the terminal's
  // form has above.
  EXPECT_EQ(sources.webPage(tomorrow)["makeUntilDateTime"], "2024-05-02T10:00:00.000Z");
  OrderDetails undated;
  undated.undated = true;
  EXPECT_TRUE(sources.assistant(undated)["makeUntilDateTime"].is_null());
  // An unknown source gives null and does not throw, so a caller has to check the result.
  EXPECT_TRUE(sources.byName("fax").is_null());
}

TEST_F(OrderSourcesWire, TheControlPathPlacesAndCancelsOncePerRequest) {
  OrderSourcesClient client(mobile.host());
  ASSERT_TRUE(client.hostAccepted());
  // -1 stands for "no answer yet". It has to be set again before each request, or the wait would
  // end at once on the status of the previous one.
  int status = -1;
  Json answer;
  auto done = [&](int s, const Json& a) {
    status = s;
    answer = a;
  };
  // Left to the cloud: the order number follows the cloud's highest.
  OrderSources unnumbered({}, 0);
  // Built without a clock and with 0 as its second argument, so the order arrives with no number
  // of its own.
  const Json order = unnumbered.guestApp(false);
  client.placeOrder(order, done);
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return status != -1; }));
  EXPECT_EQ(status, 200);
  const std::string name = order["orderTechnicalName"].get<std::string>();
  // The first key is the one written first only because this JSON type keeps the order of
  // insertion.
  EXPECT_EQ(answer["order"].begin().key(), "_id") << "the cloud's id comes first";
  EXPECT_EQ(answer["order"]["orderNumber"], 110) << "after the demo venue's 101 to 109";
  EXPECT_TRUE(recentNames().contains(QString::fromStdString(name))) << "the terminal's poll lists it";

  // The same request again (a link dropped before its answer) changes nothing.
  const Json body{{"order", order}, {"requestId", "place-1"}};
  const auto first = exchange("POST", QStringLiteral("/standIn/placeOrder"), body, false);
  const auto again = exchange("POST", QStringLiteral("/standIn/placeOrder"), body, false);
  EXPECT_EQ(first.first, 200) << "no token needed: the terminal never calls it";
  EXPECT_EQ(again, first);
  // The client's placement made version 1, "place-1" raised it to 2, and its repeat got the stored
  // answer without another change.
  EXPECT_EQ(stored(name)["version"], 2) << "placed twice by two requests, once by the repeated one";

  status = -1;
  client.cancelOrder(name, done);
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return status != -1; }));
  EXPECT_EQ(status, 200);
  EXPECT_EQ(answer["order"]["canceledByClient"], true);
  EXPECT_EQ(stored(name)["version"], 3) << "the guest's cancellation is a change";
  status = -1;
  client.cancelOrder("no-such-order", done);
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return status != -1; }));
  EXPECT_EQ(status, 404);
  // An order that is not a JSON object is refused before anything is placed.
  EXPECT_EQ(exchange("POST", QStringLiteral("/standIn/placeOrder"), Json{{"order", 5}}).first, 400);

  // Loopback only.
  for (const char* host : {"192.168.1.10:18443", "example.com:18443", "127.0.0.1"}) {
    OrderSourcesClient elsewhere(QString::fromLatin1(host));
    EXPECT_FALSE(elsewhere.hostAccepted()) << host;
    status = -1;
    elsewhere.placeOrder(order, done);
    // Checked without a wait: the refusal calls done before placeOrder() returns.
    EXPECT_EQ(status, 0) << host << ": refused without a request";
  }
}

TEST_F(OrderSourcesWire, UpdatesRaiseTheVersionAndStampTheChange) {
  const Json placed = placeOrder(mobile, sources.guestApp(false));
  const std::string name = placed["orderTechnicalName"].get<std::string>();
  // The round trip through sales::Order gives the JSON a terminal would send back, not the cloud's
  // own form.
  Json order = sales::Order::fromJson(placed)->toJson();
  EXPECT_EQ(order["makeUntilDateTime"], "2024-05-01 13:30:00.000") << "the terminal writes Moscow wall time";

  struct Case {
    const char* what;
    Json extra;
    bool withZone;
    const char* stampedField;  // null: none
  };
  // Each row sends the tag that says what changed. The cloud raises the version for every row, but
  // stamps a field only where the tag calls for one.
  const Case cases[] = {
      {"acceptance", Json{{"updateAcceptedDateTime", true}}, true, "acceptedDateTime"},
      {"readiness of one cooking place", Json{{"manualUpdateCookingPlaceReady", true}, {"cookingPlaceId", "cp-bar"}}, false, nullptr},
      {"a courier", Json{{"updateCourierAppliedDateTime", true}}, false, "courierAppliedDateTime"},
      {"no tag: a move to another organization", Json::object(), true, nullptr},
      {"hand-over", Json{{"updateFinishedDateTime", true}}, true, "finishedDateTime"},
  };
  // Placing the order made version 1, so the five updates answer 2 to 6.
  int version = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One minute per row, so each stamp belongs to one update: acceptance at 10:01, readiness at
    // 10:02, up to hand-over at 10:05.
    now = now.addSecs(60);
    // Changes only the updatedDate of the reply; the stamps in the stored order end in Z either
    // way.
    cloudOrders(mobile).updatedDateWithZone = c.withZone;
    order["version"] = 1;  // whatever the terminal counted: the cloud's revision goes on
    const auto [status, reply] = update(order, c.extra);
    ASSERT_EQ(status, 200);
    EXPECT_EQ(reply["statusCode"], 200);
    EXPECT_EQ(reply["updatedVersion"], ++version);
    const std::string stamp = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
    EXPECT_EQ(reply["updatedDate"], c.withZone ? stamp + "Z" : stamp);
    EXPECT_EQ(stored(name)["version"], version);
    if (c.stampedField) {
      EXPECT_EQ(stored(name)[c.stampedField], stamp + "Z") << "the cloud's time of the change";
    }
    if (c.extra.contains("cookingPlaceId")) {
      // Readiness is the second row, hence 10:02.
      EXPECT_EQ(stored(name)["cookingPlacesFinishDateTimeMap"], (Json{{"cp-bar", "2024-05-01 10:02:00.000"}}))
          << "the finish map takes the cloud's UTC wall time without a zone letter";
    }
  }
  // The terminal's zone-less local wall time is read in its zone: the instant is kept.
  EXPECT_EQ(stored(name)["makeUntilDateTime"], "2024-05-01T10:30:00.000Z") << "13:30 in Moscow";

  // An order the cloud did not have (a terminal's internal one) is taken as new.
  Json internal = order;
  internal["orderTechnicalName"] = "internal-1";
  internal["_id"] = nullptr;
  const auto [status, reply] = update(internal, Json{{"updateAcceptedDateTime", true}});
  EXPECT_EQ(status, 200);
  EXPECT_EQ(reply["updatedVersion"], 1);
  EXPECT_EQ(stored("internal-1")["_id"], "cloud-internal-1");

  // Not for a request without the venue's token.
  EXPECT_EQ(exchange("POST", QStringLiteral("/order"), Json{{"order", order}}, false).first, 401);
}

TEST_F(OrderSourcesWire, TheRecentListLeavesOutWhatWasFinishedBeforeToday) {
  // Local days: the stand-in's own zone.
  const QDateTime localNoon(cloudNow().toLocalTime().date(), QTime(12, 0), Qt::LocalTime);
  now = localNoon;
  Json yesterday = sources.webPage();
  yesterday["orderState"] = "Выполнен";
  // The two finish times lie two minutes apart, 23:59 and 00:01, with local midnight between them;
  // that alone decides which order is listed.
  yesterday["finishedDateTime"] = cloudOrderTimeText(QDateTime(localNoon.date().addDays(-1), QTime(23, 59), Qt::LocalTime));
  Json earlyToday = sources.webPage();
  earlyToday["orderState"] = "Отклонён";
  earlyToday["finishedDateTime"] = cloudOrderTimeText(QDateTime(localNoon.date(), QTime(0, 1), Qt::LocalTime));
  const Json open = sources.webPage();
  for (const Json& o : {yesterday, earlyToday, open}) placeOrder(mobile, o);
  const QStringList names = recentNames();
  EXPECT_FALSE(names.contains(QString::fromStdString(yesterday["orderTechnicalName"])));
  EXPECT_TRUE(names.contains(QString::fromStdString(earlyToday["orderTechnicalName"])));
  EXPECT_TRUE(names.contains(QString::fromStdString(open["orderTechnicalName"])));
  EXPECT_TRUE(names.contains(QStringLiteral("demo-order-takeaway-yesterday"))) << "done, but with no finish time";

  // The next day the one finished this morning goes too.
  now = localNoon.addDays(1);
  // Nothing in the order has changed since the last list, only the clock that the endpoint reads.
  EXPECT_FALSE(recentNames().contains(QString::fromStdString(earlyToday["orderTechnicalName"])));
}

// The program as run.sh starts it, and by hand, against a stand-in of this process.
TEST_F(OrderSourcesWire, TheProgramPlacesAtStartThenAtItsIntervalAndByHand) {
  // The program is another process and runs on the real time, so the fixed time of the cloud is
  // taken away.
  cloudOrders(mobile).now = {};
  // If the variable is unset the path starts at "/tools" and the program does not start, which
  // run() reports with the path.
  const QString program = qEnvironmentVariable("ZELMORA_BUILD_DIR") + QStringLiteral("/tools/order_sources/standin_order_sources");
  auto run = [&](const QStringList& arguments, const QString& cloud, const QString& interval = QStringLiteral("0")) {
    // A QProcess can be neither copied nor moved, hence the pointer. Its destructor kills a
    // program that is still running, so none outlives the test.
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELMORA_ORDER_SOURCES_CLOUD"), cloud);
    env.insert(QStringLiteral("ZELMORA_ORDER_SOURCES_INTERVAL_S"), interval);
    process->setProcessEnvironment(env);
    process->start(program, arguments);
    EXPECT_TRUE(process->waitForStarted(5000)) << program.toStdString();
    return process;
  };
  auto finished = [](QProcess& p) {
    return zelmora::testing::waitUntil([&] { return p.state() == QProcess::NotRunning; }, std::chrono::seconds(20));
  };
  // Also the index of the first order the program places, since new orders go to the end.
  const std::size_t demoOrders = cloudOrders(mobile).orders.size();

  // At start: eight orders of every source, one cancelled by its guest; then one each second.
  auto daemon = run({}, mobile.host(), QStringLiteral("1"));
  // Eight from the start and at least one from the interval; more may have come by the time this
  // is checked.
  EXPECT_TRUE(zelmora::testing::waitUntil([&] { return cloudOrders(mobile).orders.size() >= demoOrders + 9; },
                                          std::chrono::seconds(20)));
  // Stopped before the counting, so that no further order arrives during the loop or changes the
  // counts below.
  daemon->terminate();
  EXPECT_TRUE(finished(*daemon));
  std::set<std::string> kinds;
  int cancelled = 0;
  for (std::size_t i = demoOrders; i < cloudOrders(mobile).orders.size(); ++i) {
    const Json& o = cloudOrders(mobile).orders[i];
    if (o["canceledByClient"] == true) ++cancelled;
    if (o["webOrder"] == true) kinds.insert("web");
    if (o["orderedViaAssistant"] == true) kinds.insert("assistant");
    if (o["thirdPartyOrder"] == true) kinds.insert("api");
    // These keys may be missing from an order, and operator[] on a const object requires the key
    // to exist; value() gives null instead.
    if (o.value("kioskApiKey", Json()).is_string()) kinds.insert("kiosk");
    if (o.value("yandexEatsPlatform", Json()).is_string()) kinds.insert(o["yandexEatsPlatform"].get<std::string>());
    // A push token marks an order of the guest app; the paid flag then splits it into its two
    // kinds.
    if (o.value("fcmToken", Json()).is_string()) kinds.insert(o["paid"] == true ? "app paid" : "app");
  }
  // A set, so the orders of the interval may repeat a source without harm.
  EXPECT_EQ(kinds, (std::set<std::string>{"web", "assistant", "api", "kiosk", "YE", "DC", "app paid", "app"}));
  EXPECT_EQ(cancelled, 1);

  // By hand: one order, due tomorrow; a wrong source or a cloud off loopback places nothing.
  const std::size_t before = cloudOrders(mobile).orders.size();
  auto byHand = run({QStringLiteral("place"), QStringLiteral("kiosk"), QStringLiteral("tomorrow")}, mobile.host());
  ASSERT_TRUE(finished(*byHand));
  EXPECT_EQ(byHand->exitCode(), 0);
  ASSERT_EQ(cloudOrders(mobile).orders.size(), before + 1);
  const Json& kiosk = cloudOrders(mobile).orders.back();
  EXPECT_EQ(kiosk["kioskApiKey"], OrderSources::kioskApiKey);
  const QDate tomorrow = QDate::currentDate().addDays(1);
  // The due time is stored in UTC and has to become local before its date is taken: 00:30 in
  // Moscow is 21:30 UTC of the day before.
  EXPECT_EQ(QDateTime::fromString(QString::fromStdString(kiosk["makeUntilDateTime"]), Qt::ISODateWithMs).toLocalTime().date(),
            tomorrow);
  const std::string name = kiosk["orderTechnicalName"];
  auto cancel = run({QStringLiteral("cancel"), QString::fromStdString(name)}, mobile.host());
  ASSERT_TRUE(finished(*cancel));
  EXPECT_EQ(cancel->exitCode(), 0);
  EXPECT_EQ(stored(name)["canceledByClient"], true);
  // Each pair has one fault only: an unknown source with a good cloud, then a good source with a
  // cloud that is not on loopback.
  for (const auto& [arguments, cloud] : {std::pair{QStringList{"place", "fax"}, mobile.host()},
                                         std::pair{QStringList{"place", "kiosk"}, QStringLiteral("10.0.0.5:18443")}}) {
    auto refused = run(arguments, cloud);
    ASSERT_TRUE(finished(*refused));
    EXPECT_EQ(refused->exitCode(), 2) << arguments.join(u' ').toStdString();
  }
  // One more than before is the kiosk order; the cancellation changed it in place and the two
  // refusals added nothing.
  EXPECT_EQ(cloudOrders(mobile).orders.size(), before + 1);
}
