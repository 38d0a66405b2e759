#include "cloud_fixture.h"

#include "services/cloud/cloud_info_repository.h"
#include "services/cloud/plain_http_client.h"

using namespace zelmora;
using namespace zelmora::cloud;
using namespace zelmora::cloud::testing;
using zelmora::standin::CloudStandIn;

namespace {

class CloudInfoRepositoryTest : public CloudTest {
 protected:
  // The base set-up installs fresh settings, so the broker address is added after it and before
  // the repository is built. The address already has a query, which lets a test see that the
  // request extends it instead of replacing it.
  void SetUp() override {
    CloudTest::SetUp();
    CloudSettings s = cloudSettings();
    s.endpointBrokerUrl = cloud.url(QStringLiteral("/broker?region=eu"));
    setCloudSettings(s);
    // Shares the key values of the session, so what a test stores or removes later is what the
    // repository reads.
    repository = std::make_unique<CloudInfoRepository>(session->keys);
  }
  std::unique_ptr<CloudInfoRepository> repository;
};

// Both the status and the service name must match in a successful JSON object. Each case also
// checks the side effect of a probe: the health it records decides whether the cloud client looks
// for internet first.
TEST_F(CloudInfoRepositoryTest, HealthProbeIsHealthyOnlyForTheExpectedServiceAnswer) {
  struct Case {
    const char* name;
    HttpAnswer answer;
    bool healthy;
  };
  // The body is a healthy one and so is the redirect's target below. Only the 301 makes this case
  // unhealthy, and a probe that followed it would wrongly report true.
  HttpAnswer redirect = HttpAnswer::json(R"({"status":"ok","service":"zelmora-mobile"})", 301);
  redirect.headers.push_back({"Location", "/health-moved"});
  const Case cases[] = {
      {"ok and the service", HttpAnswer::json(R"({"status":"ok","service":"zelmora-mobile"})"), true},
      {"another service", HttpAnswer::json(R"({"status":"ok","service":"zelmora-public-api"})"), false},
      {"status not ok", HttpAnswer::json(R"({"status":"degraded","service":"zelmora-mobile"})"), false},
      {"not JSON", HttpAnswer::text("ok"), false},
      {"JSON but no object", HttpAnswer::json(R"(["ok"])"), false},
      {"server error", HttpAnswer::json(R"({"status":"ok","service":"zelmora-mobile"})", 500), false},
      {"redirect is not followed", redirect, false},
  };
  cloud.route("GET", "/health-moved", HttpAnswer::json(R"({"status":"ok","service":"zelmora-mobile"})"));
  PlainHttpClient probes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorded health is shared by all clients. Left over from the healthy first case, it
    // would let the client in a later unhealthy case skip its internet check.
    InterceptorHttpClient::clearApiHealth();
    cloud.http().clearRequests();
    cloud.route("GET", "/health", c.answer);
    auto trigger = std::make_shared<AbortTrigger>();
    auto healthy = runTask(CloudInfoRepository::_apiResponds(&probes, cloud.host(), "zelmora-mobile", trigger));
    ASSERT_TRUE(healthy);
    EXPECT_EQ(*healthy, c.healthy);
    EXPECT_TRUE(trigger->isFired());  // the probe always ends its own request
    EXPECT_TRUE(cloud.http().requestsTo("/health-moved").isEmpty());
    const auto probesSeen = cloud.http().requestsTo("/health");
    ASSERT_EQ(probesSeen.size(), 1);
    const auto& seen = probesSeen[0];
    EXPECT_EQ(seen.header("Cache-Control"), "no-cache, no-store");
    bool isNumber = false;
    // A missing or non-numeric value is read as 0 and fails here.
    EXPECT_GT(seen.query.queryItemValue("probe").toLongLong(&isNumber), 1'600'000'000'000'000LL);
    EXPECT_TRUE(isNumber);

    // Only a healthy probe lets the cloud client skip its internet check.
    session->setText("terminalToken", "t");
    // With the internet probe answering 503, a client that does check gets 599. Only one that
    // skips the check on the strength of a healthy probe reaches /x and gets 200.
    internet.route("HEAD", "/", HttpAnswer{503});
    cloud.route("GET", "/x", HttpAnswer::json("{}"));
    auto client = makeClient();
    auto answer = runTask(client->get(QUrl(cloud.url("/x"))));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->statusCode, c.healthy ? 200 : 599);
  }
}

// A probe ends as unhealthy in two ways: by its own time limit or by the caller's trigger. Neither
// may leave it hanging on a server that never answers.
TEST_F(CloudInfoRepositoryTest, AbortedOrSilentProbeIsUnhealthy) {
  useFakeClock();
  HttpAnswer silent;
  silent.neverAnswer = true;
  cloud.route("GET", "/health", silent);
  PlainHttpClient probes;
  {
    auto trigger = std::make_shared<AbortTrigger>();
    Started probe(CloudInfoRepository::_apiResponds(&probes, cloud.host(), "zelmora-mobile", trigger));
    ASSERT_TRUE(zelmora::testing::waitUntil([&] { return cloud.http().requestsTo("/health").size() == 1; }));
    // Stops one millisecond short of the limit to show that the probe still waits, then takes the
    // last one to show that it ends exactly there.
    advance(CloudInfoRepository::probeTimeoutMs - 1);
    EXPECT_FALSE(probe.done());
    advance(1);
    ASSERT_TRUE(probe.waitDone());
    EXPECT_FALSE(probe.value());
  }
  {
    auto trigger = std::make_shared<AbortTrigger>();
    Started probe(CloudInfoRepository::_apiResponds(&probes, cloud.host(), "zelmora-mobile", trigger));
    // Two, because the first probe's request is still in the record.
    ASSERT_TRUE(zelmora::testing::waitUntil([&] { return cloud.http().requestsTo("/health").size() == 2; }));
    // The clock doesn't move in this block, so only the trigger can end the probe.
    trigger->fire();
    ASSERT_TRUE(probe.waitDone());
    EXPECT_FALSE(probe.value());
  }
}

// Health stand-ins for the race between a primary and its fallback.
class SelectApiUrlTest : public CloudInfoRepositoryTest {
 protected:
  void SetUp() override {
    CloudInfoRepositoryTest::SetUp();
    ASSERT_NE(primary.start(), 0);
    ASSERT_NE(fallback.start(), 0);
  }
  static HttpAnswer healthy(int delayMs = 0) {
    HttpAnswer a = HttpAnswer::json(R"({"status":"ok","service":"zelmora-mobile"})");
    a.delayMs = delayMs;
    return a;
  }
  // Two separate servers, so that their request records show which host was probed.
  CloudStandIn primary;
  CloudStandIn fallback;
};

// The fallback is probed when the primary fails or its head start runs out, whichever comes first.
// After that the first healthy answer wins, and an unhealthy one only takes its own host out of
// the race.
TEST_F(SelectApiUrlTest, PrimaryHasAHeadStartThenTheFirstHealthyProbeWins) {
  useFakeClock();
  struct Case {
    const char* name;
    HttpAnswer primaryAnswer;
    HttpAnswer fallbackAnswer;
    bool passHeadStart;  // move the clock over the primary's 1.5 s
    const char* expected;  // "primary", "fallback" or "none"
    bool fallbackProbed;
  };
  // In the third case the fallback answers 500 first, yet the choice waits for the late primary.
  // In the last one the fallback reports status ok but another service, so there is no winner.
  const Case cases[] = {
      {"healthy primary within its head start", healthy(), healthy(), false, "primary", false},
      {"primary failing at once starts the fallback at once", HttpAnswer{500}, healthy(), false, "fallback", true},
      {"primary healthy late while the fallback fails fast", healthy(400), HttpAnswer{500}, true, "primary", true},
      {"slow primary loses to a healthy fallback", healthy(1500), healthy(), true, "fallback", true},
      {"both unhealthy", HttpAnswer{503}, HttpAnswer::json(R"({"status":"ok","service":"other"})"), false, "none",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    primary.http().clearRequests();
    fallback.http().clearRequests();
    primary.route("GET", "/health", c.primaryAnswer);
    fallback.route("GET", "/health", c.fallbackAnswer);
    Started choice(repository->selectApiUrl(primary.host(), fallback.host(), "zelmora-mobile"));
    ASSERT_TRUE(zelmora::testing::waitUntil([&] { return primary.http().requestsTo("/health").size() == 1; }));
    if (c.passHeadStart) {
      // Gives a fallback probe sent too early the time to arrive, so that the empty record below
      // means something.
      zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
      EXPECT_TRUE(fallback.http().requestsTo("/health").isEmpty()) << "fallback probed before the head start ran out";
      advance(CloudInfoRepository::primaryHeadStartMs);
    }
    ASSERT_TRUE(choice.waitDone());
    const std::optional<QString> expected = QString(c.expected) == "primary"    ? std::optional(primary.host())
                                            : QString(c.expected) == "fallback" ? std::optional(fallback.host())
                                                                                : std::nullopt;
    EXPECT_EQ(choice.value(), expected);
    // The fallback's record shows whether it was asked at all: a primary healthy within its head
    // start must leave it at 0.
    EXPECT_EQ(fallback.http().requestsTo("/health").size(), c.fallbackProbed ? 1 : 0);
    // Let a losing probe that was still running end before the next case.
    zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
  }
}

// With one host for both roles there is nothing to race. The clock goes a second past the head
// start, and still no second probe goes out and the late healthy answer is accepted.
TEST_F(SelectApiUrlTest, SameHostTwiceIsProbedOnceWithoutTheHeadStartLimit) {
  useFakeClock();
  primary.route("GET", "/health", healthy(300));
  Started choice(repository->selectApiUrl(primary.host(), primary.host(), "zelmora-mobile"));
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return primary.http().requestsTo("/health").size() == 1; }));
  advance(CloudInfoRepository::primaryHeadStartMs + 1000);
  ASSERT_TRUE(choice.waitDone());
  EXPECT_EQ(choice.value(), std::optional(primary.host()));
  EXPECT_EQ(primary.http().requestsTo("/health").size(), 1);

  // A failed probe isn't repeated for the second role's sake: the result is simply no host.
  primary.route("GET", "/health", HttpAnswer{404});
  auto none = runTask(repository->selectApiUrl(primary.host(), primary.host(), "zelmora-mobile"));
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

TEST_F(CloudInfoRepositoryTest, BrokerIsAskedWithThePrefixAndBoundedToThreeSeconds) {
  useFakeClock();
  cloud.setBrokerAnswer(Json{{"mobileApiUrl", "m.example"}});
  // The space and the ampersand have to be escaped: a bare & would end the value after "cafe " and
  // start another query item.
  auto answer = runTask(repository->loadApiUrls(QStringLiteral("cafe & bar")));
  ASSERT_TRUE(answer);
  // The outer optional comes from runTask, the inner one is the repository's own answer.
  ASSERT_TRUE(*answer);
  EXPECT_EQ((**answer)["mobileApiUrl"], "m.example");
  ASSERT_EQ(cloud.http().requestsTo("/broker").size(), 1);
  const auto seen = cloud.http().requestsTo("/broker")[0];  // a copy: the list is a temporary
  // Comes from the configured broker address and must survive the added items.
  EXPECT_EQ(seen.query.queryItemValue("region"), "eu");
  EXPECT_EQ(seen.query.queryItemValue("cloudPrefix", QUrl::FullyDecoded), "cafe & bar");
  EXPECT_EQ(seen.query.queryItemValue("client"), "terminal");
  EXPECT_FALSE(seen.hasHeader("Authorization"));  // the broker client sends no session

  struct Case {
    const char* name;
    HttpAnswer answer;
  };
  HttpAnswer silent;
  silent.neverAnswer = true;
  // The first body would be usable, so the status 500 alone rejects it. All three cases end in an
  // empty result, not in an exception.
  const Case failing[] = {
      {"other status", HttpAnswer::json(R"({"mobileApiUrl":"m"})", 500)},
      {"not JSON", HttpAnswer::text("<html>")},
      {"no answer within 3 s", silent},
  };
  for (const Case& c : failing) {
    SCOPED_TRACE(c.name);
    cloud.http().clearRequests();
    cloud.route("GET", "/broker", c.answer);
    Started call(repository->loadApiUrls(std::nullopt));
    ASSERT_TRUE(zelmora::testing::waitUntil([&] { return cloud.http().requestsTo("/broker").size() == 1; }));
    // Only the silent case needs the clock; the others must end by themselves. One millisecond
    // before the limit the call still runs, and at the limit it gives up.
    if (c.answer.neverAnswer) {
      advance(CloudInfoRepository::brokerTimeoutMs - 1);
      EXPECT_FALSE(call.done());
      advance(1);
    }
    ASSERT_TRUE(call.waitDone());
    EXPECT_FALSE(call.value());
  }
}

// The token and the prefix both come from the stored session, not from arguments: term-9 becomes
// the bearer header and demo the target prefix.
TEST_F(CloudInfoRepositoryTest, CloudInformationIsFetchedWithTheSession) {
  session->setText("terminalToken", "term-9");
  session->setText("cloudPrefix", "demo");
  cloud.setCloudInformation(Json{{"cloudPrefix", "demo"}, {"latestStaffHash", "s1"}});
  auto info = runTask(repository->loadCloudInfoByToken(cloud.host()));
  ASSERT_TRUE(info);
  ASSERT_TRUE(*info);
  EXPECT_EQ((**info)["latestStaffHash"], "s1");
  const auto seen = cloud.http().requestsTo("/cloudInformation").at(0);  // a copy: the list is a temporary
  EXPECT_EQ(seen.header("Authorization"), "Bearer term-9");
  EXPECT_EQ(seen.query.queryItemValue("targetCloudPrefix"), "demo");

  // The repository reads the session anew for this call, and the refusal comes back as an empty
  // result.
  session->remove("terminalToken");  // the stand-in refuses without a token
  auto refused = runTask(repository->loadCloudInfoByToken(cloud.host()));
  ASSERT_TRUE(refused);
  EXPECT_FALSE(*refused);
}

}  // namespace
