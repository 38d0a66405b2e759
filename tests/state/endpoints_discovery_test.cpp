/*
 * Tests how the app finds its API hosts, and the cloud information record kept in the same box.
 * Discovery takes the cached endpoints, lets the broker's answer override them, stores the result,
 * and then probes /health to choose between each primary host and its fallback. Five local servers
 * play the broker and the hosts, so a test can script answers and count requests. Two results are
 * checked apart throughout: the host in use and the host stored, which differ when a fallback
 * steps in. The last test covers the cloud information record, the list hashes compared with it
 * and the badges fed from it.
 */
#include "support/app_state_fixture.h"

#include "cloud/cloud_stand_in.h"
#include "records/cloud_information.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/store/box.h"
#include "support/fake_clock_drive.h"
#include "utils/debug_log.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace zelmora::testing {
namespace {

using standin::CloudStandIn;
using standin::HttpAnswer;

// Four API hosts on loopback (mobile, its fallback, public, its fallback)
// and the endpoint broker; the state object is built over settings that name
// them, as the app is.
class EndpointsTest : public AppStateFixture {
 protected:
  // The order matters. The servers must be running before their addresses go into the settings,
  // and the settings must be in place before the base SetUp builds the state object that reads
  // them.
  void SetUp() override {
    for (CloudStandIn* s : {&broker, &mobile, &mobileFallback, &publicApi, &publicFallback}) {
      ASSERT_NE(s->start(), 0);
    }
    publicApi.setHealthService(QStringLiteral("zelmora-public-api"));
    publicFallback.setHealthService(QStringLiteral("zelmora-public-api"));
    // Health results are shared by the whole process, so what an earlier test learned about a host
    // could otherwise stand in for a probe expected here.
    cloud::InterceptorHttpClient::clearApiHealth();
    cloud::CloudSettings s = cloud::CloudSettings::defaults();
    s.endpointBrokerUrl = broker.url(QStringLiteral("/broker"));
    // The settings name no separate mobile fallback. By default the mobile pair is therefore the
    // same host twice, while the public pair has publicFallback as its second host through
    // publicSiteHost. That is why the table expects "@M" and "@PF" as default fallbacks.
    s.defaultMobileApiHost = mobile.host();
    s.defaultPublicApiHost = publicApi.host();
    s.publicSiteHost = publicFallback.host();
    s.reachabilityUrls = {broker.url(QStringLiteral("/"))};
    s.trustedCertificatePath = CloudStandIn::certificatePath();
    cloud::setCloudSettings(s);
    AppStateFixture::SetUp();
  }
  void TearDown() override {
    AppStateFixture::TearDown();
    // The settings are global, so they are put back for the tests that follow, after the state
    // object that used them is gone.
    cloud::setCloudSettings(cloud::CloudSettings::fromEnvironment());
  }

  // "@M", "@MF", "@P", "@PF" stand for the hosts of the stand-ins.
  QString resolve(const char* token) const { return resolve(QString::fromUtf8(token)); }
  QString resolve(QString text) const {
    // The longer tokens go first. If "@M" were replaced earlier, "@MF" would turn into the mobile
    // host followed by a stray F.
    text.replace(QStringLiteral("@MF"), mobileFallback.host());
    text.replace(QStringLiteral("@PF"), publicFallback.host());
    text.replace(QStringLiteral("@M"), mobile.host());
    text.replace(QStringLiteral("@P"), publicApi.host());
    return text;
  }
  // Replaces tokens in strings and, through recursion, in the values of objects. Keys, numbers and
  // arrays pass through unchanged, so the answer ["@MF"] reaches the app with its token as it is;
  // that row tests the shape of the answer and not the host.
  Json resolveJson(const Json& value) const {
    if (value.is_string()) return Json(u8(resolve(qs(value.get<std::string>()))));
    if (value.is_object()) {
      Json out = Json::object();
      for (const auto& [k, v] : value.items()) out[k] = resolveJson(v);
      return out;
    }
    return value;
  }
  CloudStandIn* byToken(const QString& token) {
    if (token == "M") return &mobile;
    if (token == "MF") return &mobileFallback;
    if (token == "P") return &publicApi;
    return &publicFallback;
  }
  // No value means that the key is absent, which the table tells apart from a key that holds an
  // empty or unusable value.
  std::optional<Json> stored(const char* key) {
    store::Box& b = box(store::boxes::cloudInformationBox);
    if (!b.containsKey(QString::fromLatin1(key))) return std::nullopt;
    return b.getJson(QString::fromLatin1(key));
  }
  void discover() { ASSERT_TRUE(runVoidTask(state->initializeApiEndpoints())); }

  CloudStandIn broker, mobile, mobileFallback, publicApi, publicFallback;
};

// The order must match the columns of storedAfter, because both are walked with one index. The
// mobile host is stored under cloudApiUrl.
constexpr const char* kKeys[] = {"cloudApiUrl", "publicApiUrl", "apiType", "mobileApiFallbackUrl",
                                 "publicApiFallbackUrl"};

TEST_F(EndpointsTest, DiscoveryFallsBackAndChoosesHosts) {
  struct Case {
    const char* name;
    // Written to the box before discovery, as if left there by an earlier run.
    const char* cached;  // JSON object of stored keys
    const char* brokerAnswer;  // JSON body; nullptr: the broker answers 500
    // Hosts whose /health answers 500, named without the "@" used in the other columns.
    std::vector<const char*> unhealthy;
    // Expected: mobile, public, apiType, mobile fallback, public fallback.
    const char* expected[5];
    // The five stored keys after discovery (cloudApiUrl, publicApiUrl,
    // apiType, fallbacks); nullptr: nothing stored.
    const char* storedAfter[5];
    int mobileProbes;  // /health requests on the mobile host; -1: not checked
  };
  // Expected hosts and stored keys part ways when a primary is down. In the "unhealthy primaries"
  // row M and P fail their probes, so "@MF" and "@PF" are in use, yet "@M" and "@P" stay stored as
  // the primaries for the next run. A failed or misshapen broker answer writes nothing at all: in
  // the "wrong shape" row a bad mobileApiUrl of 5 also discards the usable publicUrl beside it. A
  // probe count of 0 means that the mobile host was merely the fallback of a healthy primary and
  // did not need asking.
  const Case cases[] = {
      {"broker gives every host",
       "{}",
       R"({"publicUrl":" @P ","mobileApiUrl":"@M","apiType":"cloud","mobileApiFallbackUrl":"@MF","publicFallbackUrl":"@PF"})",
       {},
       {"@M", "@P", "cloud", "@MF", "@PF"},
       {"@M", "@P", "cloud", "@MF", "@PF"},
       1},
      {"broker down, nothing cached: the default mobile pair is one host, probed once",
       "{}", nullptr, {},
       {"@M", "@P", "dedicated", "@M", "@PF"},
       {nullptr, nullptr, nullptr, nullptr, nullptr},
       1},
      {"broker down: the cached endpoints are used",
       R"({"cloudApiUrl":"@MF","publicApiUrl":"@PF","apiType":"cloud","mobileApiFallbackUrl":"@M","publicApiFallbackUrl":"@P"})",
       nullptr, {},
       {"@MF", "@PF", "cloud", "@M", "@P"},
       {"@MF", "@PF", "cloud", "@M", "@P"},
       0},
      {"answer without mobileApiUrl keeps the cached host",
       R"({"cloudApiUrl":"@MF"})", R"({"publicUrl":"@P"})", {},
       {"@MF", "@P", "dedicated", "@M", "@PF"},
       {"@MF", "@P", "dedicated", "@M", "@PF"},
       0},
      {"blank mobileApiUrl keeps the cached host",
       R"({"cloudApiUrl":"@MF"})", R"({"mobileApiUrl":"  "})", {},
       {"@MF", "@P", "dedicated", "@M", "@PF"},
       {"@MF", "@P", "dedicated", "@M", "@PF"},
       0},
      {"apiType null keeps the cached type",
       R"({"apiType":"cloud"})", R"({"apiType":null})", {},
       {"@M", "@P", "cloud", "@M", "@PF"},
       {"@M", "@P", "cloud", "@M", "@PF"},
       1},
      {"unusable broker fallbacks are ignored, usable ones trimmed",
       "{}", R"({"mobileApiFallbackUrl":" ","publicFallbackUrl":"https://"})", {"M"},
       {"@M", "@P", "dedicated", "@M", "@PF"},
       {"@M", "@P", "dedicated", "@M", "@PF"},
       1},
      {"usable broker fallback replaces the default, trimmed",
       "{}", R"({"mobileApiFallbackUrl":" @MF "})", {"M"},
       {"@MF", "@P", "dedicated", "@MF", "@PF"},
       {"@M", "@P", "dedicated", "@MF", "@PF"},
       -1},
      {"unhealthy primaries: the fallbacks are used, the broker's hosts stored",
       "{}", R"({"mobileApiUrl":"@M","publicUrl":"@P","mobileApiFallbackUrl":"@MF"})", {"M", "P"},
       {"@MF", "@PF", "dedicated", "@MF", "@PF"},
       {"@M", "@P", "dedicated", "@MF", "@PF"},
       1},
      {"both of a pair unhealthy: the primary stays",
       "{}", R"({"mobileApiFallbackUrl":"@MF"})", {"M", "MF", "P", "PF"},
       {"@M", "@P", "dedicated", "@MF", "@PF"},
       {"@M", "@P", "dedicated", "@MF", "@PF"},
       1},
      {"answer of the wrong shape changes nothing",
       R"({"cloudApiUrl":"@MF","apiType":"cloud"})", R"({"publicUrl":"@PF","mobileApiUrl":5})", {},
       {"@MF", "@P", "cloud", "@M", "@PF"},
       {"@MF", nullptr, "cloud", nullptr, nullptr},
       0},
      {"answer that is not an object changes nothing",
       "{}", R"(["@MF"])", {},
       {"@M", "@P", "dedicated", "@M", "@PF"},
       {nullptr, nullptr, nullptr, nullptr, nullptr},
       1},
      {"unusable cached hosts and fallbacks are ignored",
       R"({"cloudApiUrl":"  ","publicApiUrl":"https:///x","mobileApiFallbackUrl":"","publicApiFallbackUrl":5})",
       nullptr, {},
       {"@M", "@P", "dedicated", "@M", "@PF"},
       {"  ", "https:///x", nullptr, "", "5"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty box and a fresh state object per case.
    box(store::boxes::cloudInformationBox).clear();
    // Endpoints held by the previous state object must not leak into this case, so a new one is
    // built and registered as the instance.
    state = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(state.get());
    // The rows reuse the same four hosts. A host marked down in one row would otherwise start the
    // next row with that result.
    cloud::InterceptorHttpClient::clearApiHealth();
    for (CloudStandIn* s : {&broker, &mobile, &mobileFallback, &publicApi, &publicFallback}) {
      // The counts checked at the end of the loop cover one case each, so earlier requests are
      // forgotten here.
      s->http().clearRequests();
    }
    for (const char* token : {"M", "MF", "P", "PF"}) {
      const bool sick = std::find_if(c.unhealthy.begin(), c.unhealthy.end(), [&](const char* t) {
                          return QString(t) == token;
                        }) != c.unhealthy.end();
      // A healthy answer carries the service name that belongs to the host's role: M and MF are
      // mobile, P and PF public.
      const char* service = QString(token).startsWith('M') ? "zelmora-mobile" : "zelmora-public-api";
      byToken(token)->route("GET", "/health",
                            sick ? HttpAnswer{500}
                                 : HttpAnswer::json(jsonBytes(Json{{"status", "ok"}, {"service", service}})));
    }
    const Json cached = resolveJson(parseJson(std::string_view(c.cached)));
    for (const auto& [k, v] : cached.items()) box(store::boxes::cloudInformationBox).putJson(qs(k), v);
    if (c.brokerAnswer) {
      broker.route("GET", "/broker", HttpAnswer::json(jsonBytes(resolveJson(parseJson(std::string_view(c.brokerAnswer))))));
    } else {
      // The failing broker still sends a JSON object, so the status 500 is what must make
      // discovery turn to the cached endpoints.
      broker.route("GET", "/broker", HttpAnswer::json(R"({"error":"down"})", 500));
    }

    discover();

    EXPECT_EQ(state->mobileApiHost(), resolve(c.expected[0]));
    // Both getters have to name the host in use after probing, not the stored primary.
    EXPECT_EQ(state->getCloudApiUrl(), resolve(c.expected[0]));
    EXPECT_EQ(state->publicApiHost(), resolve(c.expected[1]));
    EXPECT_EQ(state->apiType(), c.expected[2]);
    EXPECT_EQ(state->mobileApiFallbackHost(), resolve(c.expected[3]));
    EXPECT_EQ(state->publicApiFallbackHost(), resolve(c.expected[4]));
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(kKeys[i]);
      const std::optional<Json> value = stored(kKeys[i]);
      // A null column means that discovery must not create the key, for example when the broker is
      // down and the app runs on defaults.
      if (!c.storedAfter[i]) {
        EXPECT_FALSE(value);
      } else if (QString(c.storedAfter[i]) == "5") {
        // The number 5 was put in the cache as a number and must still be one, so it is compared
        // as a JSON number and not as the text "5".
        EXPECT_EQ(value, Json(5));
      } else {
        EXPECT_EQ(value, Json(u8(resolve(c.storedAfter[i]))));
      }
    }
    if (c.mobileProbes >= 0) {
      EXPECT_EQ(mobile.http().requestsTo("/health").size(), c.mobileProbes);
    }
    // One request in every case, including those where the broker fails: discovery does not ask
    // again by itself.
    ASSERT_EQ(broker.http().requestsTo("/broker").size(), 1);
  }
}

// The first half checks what the broker is sent and what is logged; the second repeats discovery
// with a broker that does not reply. The clock is a fake one that moves only when told to, which
// is why the logged times can be compared exactly.
TEST_F(EndpointsTest, BrokerIsAskedWithTheStoredPrefixAndDiscoveryLogsItsSteps) {
  // The prefix is written to the box alone. Discovery has to load it into the state before it can
  // send it to the broker.
  box(store::boxes::cloudInformationBox).putJson(QStringLiteral("cloudPrefix"), Json("demo"));
  broker.route("GET", "/broker", HttpAnswer::json(jsonBytes(resolveJson(Json{{"mobileApiUrl", "@MF"}}))));
  DebugLogCapture log;
  discover();
  const auto seen = broker.http().requestsTo("/broker");
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen[0].query.queryItemValue("cloudPrefix"), "demo");
  EXPECT_EQ(seen[0].query.queryItemValue("client"), "terminal");
  EXPECT_EQ(state->mobileApiHost(), mobileFallback.host());
  EXPECT_EQ(state->getCloudPrefix(), QString("demo"));  // loaded into the state object on the way
  EXPECT_TRUE(log.contains("API broker (took 0ms)"));
  EXPECT_TRUE(log.contains("API route probes (took 0ms)"));

  // A broker that stays silent past 3 s: the stored endpoints stay.
  HttpAnswer silent;
  silent.neverAnswer = true;
  broker.route("GET", "/broker", silent);
  // The first discovery has stored the broker's "@MF" host, so there is a value here to compare
  // after the timeout.
  Json before = *stored("cloudApiUrl");
  DebugLogCapture second;
  bool done = false;
  // Discovery has to run beside the test, which moves the clock while it waits. The state and the
  // flag are passed as parameters because a coroutine keeps its parameters in its own frame,
  // whereas captures would vanish with the temporary lambda.
  auto* driver = new QCoro::Task<void>([](AppStateModel* s, bool* flag) -> QCoro::Task<void> {
    co_await s->initializeApiEndpoints();
    *flag = true;
  }(state.get(), &done));
  // The clock may move only once the second request has reached the broker. Moved earlier, the
  // three seconds could pass before the time limit starts to run, and discovery would then wait
  // for a step that does not come.
  ASSERT_TRUE(waitUntil([&] { return broker.http().requestsTo("/broker").size() == 2; }));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(3000);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  // The task is released after the flag shows that its body has run to the end.
  delete driver;
  EXPECT_TRUE(second.contains(
      "API broker unavailable, using cached or fallback endpoints: API broker returned null"));
  EXPECT_TRUE(second.contains("API broker (took 3000ms)"));
  // After the silence both the stored host and the one in use are still the broker's earlier
  // choice, not the default mobile host.
  EXPECT_EQ(*stored("cloudApiUrl"), before);
  EXPECT_EQ(state->mobileApiHost(), mobileFallback.host());
}

// With the box closed, both reading the cached endpoints and writing the new ones fail. Each
// failure must cost just a log line: the broker's public host is still taken, and the mobile host,
// which the broker left out, comes from the defaults.
TEST_F(EndpointsTest, StoreErrorsAreLoggedAndDiscoveryGoesOn) {
  ASSERT_TRUE(runVoidTask(store->closeBox(QString::fromLatin1(store::boxes::cloudInformationBox))));
  broker.route("GET", "/broker", HttpAnswer::json(jsonBytes(resolveJson(Json{{"publicUrl", "@PF"}}))));
  DebugLogCapture log;
  discover();
  EXPECT_TRUE(log.contains("Failed to load cached API endpoints, using fallbacks: Box has already been closed."));
  EXPECT_TRUE(log.contains("Failed to cache API endpoints: Box has already been closed."));
  EXPECT_EQ(state->publicApiHost(), publicFallback.host());
  EXPECT_EQ(state->mobileApiHost(), mobile.host());
}

TEST_F(EndpointsTest, HostValidity) {
  struct Case {
    std::optional<QString> url;
    bool valid;
  };
  const Case cases[] = {
      {std::nullopt, false},         {QString(), false},
      {QStringLiteral("   "), false}, {QStringLiteral("api.example.com"), true},
      {QStringLiteral(" localhost:8443 "), true}, {QStringLiteral("https://api.example.com/x"), true},
      {QStringLiteral("https://"), false},        {QStringLiteral("https:///path"), false},
      {QStringLiteral("http://[::1"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.value_or("<none>").toStdString());
    EXPECT_EQ(AppStateEndpoints::_isValidApiUrl(c.url), c.valid);
  }
}

// Goes through the life of the record in order: absent, written, replaced, written past the
// setter, removed and finally damaged. Each step builds on the box contents left by the one
// before.
TEST_F(EndpointsTest, CloudInformationIsStoredAndItsHashesRead) {
  EXPECT_FALSE(state->getCloudInformation());
  EXPECT_FALSE(state->latestListHash("latestStaffHash"));

  CloudInformation info = CloudInformation::fromJson(
      parseJson(std::string_view(R"({"cloudPrefix":"demo","latestStaffHash":"s2","transfersNotificationsAmount":2.9})")));
  ASSERT_TRUE(runVoidTask(state->setCloudInformation(info)));
  const Json written = box(store::boxes::cloudInformationBox).getJson(QStringLiteral("cloudInformation"));
  EXPECT_EQ(jsonText(written), jsonText(info.toJson()));
  const auto back = state->getCloudInformation();
  ASSERT_TRUE(back);
  // The record was made from 2.9; the amount is cut to a whole number, not rounded up to 3.
  EXPECT_EQ(back->transfersNotificationsAmount, 2);
  EXPECT_EQ(back->useTableMode, false);  // written as false, read back as false
  EXPECT_EQ(state->latestListHash("latestStaffHash"), QString("s2"));
  EXPECT_FALSE(state->latestListHash("latestHallsHash"));
  // Read anew after every write of the record, whoever wrote it.
  const CloudInformation next =
      CloudInformation::fromJson(parseJson(std::string_view(R"({"cloudPrefix":"demo","latestStaffHash":"s3"})")));
  ASSERT_TRUE(runVoidTask(state->setCloudInformation(next)));
  EXPECT_EQ(state->latestListHash("latestStaffHash"), QString("s3"));
  // This write bypasses setCloudInformation. A hash remembered by the setter would still answer
  // s3, so the getter has to notice changes in the box itself.
  box(store::boxes::cloudInformationBox)
      .putJson(QStringLiteral("cloudInformation"), parseJson(std::string_view(R"({"cloudPrefix":"demo","latestStaffHash":"s4"})")));
  EXPECT_EQ(state->latestListHash("latestStaffHash"), QString("s4"));
  // Going back to the first record must bring back s2 as well: the hash follows the last write,
  // with no notion of newer or older.
  ASSERT_TRUE(runVoidTask(state->setCloudInformation(info)));
  EXPECT_EQ(state->latestListHash("latestStaffHash"), QString("s2"));

  // The plain gate: current only when the stored hash equals the latest one.
  EXPECT_FALSE(state->isListHashCurrent(QStringLiteral("staffHash"), QString("s2")));
  ASSERT_TRUE(runVoidTask(state->saveListHash(QStringLiteral("staffHash"), QString("s2"))));
  EXPECT_EQ(state->storedListHash(QStringLiteral("staffHash")), QString("s2"));
  EXPECT_TRUE(state->isListHashCurrent(QStringLiteral("staffHash"), state->latestListHash("latestStaffHash")));
  EXPECT_FALSE(state->isListHashCurrent(QStringLiteral("staffHash"), QString("s3")));
  // An unknown latest hash does not match either, even though s2 is stored at this point.
  EXPECT_FALSE(state->isListHashCurrent(QStringLiteral("staffHash"), std::nullopt));
  // Saving no hash deletes the key instead of storing an empty value, which returns the list to
  // its state before the first save.
  ASSERT_TRUE(runVoidTask(state->saveListHash(QStringLiteral("staffHash"), std::nullopt)));
  EXPECT_FALSE(box(store::boxes::cloudInformationBox).containsKey(QStringLiteral("staffHash")));

  // Without a record the badges go back to nothing.
  state->transfersNotificationCount = 2;
  state->realizationsNotificationCount = 1;
  state->reservationsBadgeCount = 4;
  state->reservationsBadgeUrgent = true;
  ASSERT_TRUE(runVoidTask(state->setCloudInformation(std::nullopt)));
  EXPECT_EQ(state->transfersNotificationCount, 0);
  EXPECT_EQ(state->realizationsNotificationCount, 0);
  EXPECT_EQ(state->reservationsBadgeCount, 0);
  EXPECT_FALSE(state->reservationsBadgeUrgent);
  EXPECT_FALSE(box(store::boxes::cloudInformationBox).containsKey(QStringLiteral("cloudInformation")));
  EXPECT_FALSE(state->getCloudInformation());

  // A record of the wrong shape is an error and not the same as no record: the getter throws here,
  // while after the removal above it simply answered none.
  box(store::boxes::cloudInformationBox).putJson(QStringLiteral("cloudInformation"), Json("not a map"));
  EXPECT_THROW(state->getCloudInformation(), JsonReadError);
}

}  // namespace
}  // namespace zelmora::testing
