#include "cloud_fixture.h"

#include "utils/debug_log.h"

#include <QTcpServer>

using namespace zelmora;
using namespace zelmora::cloud;
using namespace zelmora::cloud::testing;

namespace {

class InterceptorTest : public CloudTest {};

TEST_F(InterceptorTest, AddsSessionHeadersAndTargetCloudPrefix) {
  struct Case {
    const char* name;
    std::map<QString, QString> stored;
    QString path;
    QString expectedQuery;
    QByteArray expectedAuthorization;
    QByteArray expectedOrganization;  // empty: header absent
  };
  // The first row stores both tokens, and the terminal token is the one used. In the second the
  // caller's value "mine" is kept, yet the parameter still moves to the front:
  // y=1&targetCloudPrefix=mine goes out as targetCloudPrefix=mine&y=1.
  const Case cases[] = {
      {"prefix first, caller query kept",
       {{"terminalToken", "term-1"}, {"staffToken", "staff-1"}, {"cloudPrefix", "p"}, {"terminalOrganization", "org-7"}},
       "/x?y=1", "targetCloudPrefix=p&y=1", "Bearer term-1", "org-7"},
      {"caller's own prefix wins",
       {{"terminalToken", "term-1"}, {"cloudPrefix", "p"}},
       "/x?y=1&targetCloudPrefix=mine", "targetCloudPrefix=mine&y=1", "Bearer term-1", ""},
      {"staff token without terminal token",
       {{"staffToken", "staff-1"}, {"cloudPrefix", "p"}},
       "/x", "targetCloudPrefix=p", "Bearer staff-1", ""},
      {"no prefix: URL unchanged", {{"terminalToken", "term-1"}}, "/x?y=1", "y=1", "Bearer term-1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows store only what they need, so leftovers would count: org-7 from the first row would add
    // an organization header to the second, which expects none.
    session->clear();
    for (const auto& [k, v] : c.stored) session->setText(k, v);
    cloud.http().clearRequests();
    cloud.route("*", "/x", HttpAnswer::json("{\"ok\":true}"));
    auto client = makeClient();
    // One header the client sets itself and one it does not: the first must be overwritten with
    // "terminal", the second must arrive as given.
    HttpHeaders callerHeaders{{"X-Zelmora-Client", "someone-else"}, {"Accept", "application/json"}};
    auto answer = runTask(client->get(QUrl(cloud.url(c.path)), callerHeaders));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->statusCode, 200);
    EXPECT_EQ(answer->body, "{\"ok\":true}");
    ASSERT_EQ(cloud.http().requestsTo("/x").size(), 1);
    const auto seen = cloud.http().requestsTo("/x")[0];  // a copy: the list is a temporary
    EXPECT_EQ(seen.url.query(QUrl::FullyEncoded), c.expectedQuery);
    EXPECT_EQ(seen.header("Authorization"), c.expectedAuthorization);
    EXPECT_EQ(seen.header("X-Zelmora-Client"), "terminal");
    EXPECT_EQ(seen.header("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(seen.header("Accept"), "application/json");
    // Presence is checked apart from the value, because comparing with an empty value alone would
    // not tell a missing header from one sent empty.
    EXPECT_EQ(seen.hasHeader("X-Zelmora-Organization-Id"), !c.expectedOrganization.isEmpty());
    EXPECT_EQ(seen.header("X-Zelmora-Organization-Id"), c.expectedOrganization);
    EXPECT_TRUE(seen.body.isEmpty());
  }
}

// The name is not ASCII, so any change of encoding on the way would alter the bytes compared at
// the end.
TEST_F(InterceptorTest, PostBodyIsSentAsGiven) {
  session->setText("terminalToken", "t");
  cloud.route("POST", "/operation", HttpAnswer::json("{}", 201));
  auto client = makeClient();
  const QByteArray body = QStringLiteral("{\"name\":\"Борщ\"}").toUtf8();
  auto answer = runTask(client->post(QUrl(cloud.url("/operation")), body));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->statusCode, 201);
  ASSERT_EQ(cloud.http().requestsTo("/operation").size(), 1);
  EXPECT_EQ(cloud.http().requestsTo("/operation")[0].body, body);
}

// The session is filled with all that would normally be added, so the absent headers and the
// untouched query come from the outsideService flag. Without it the terminal token would go to a
// service that has no business with it.
TEST_F(InterceptorTest, OutsideServiceGetsNoSessionHeaders) {
  session->setText("terminalToken", "t");
  session->setText("cloudPrefix", "p");
  session->setText("terminalOrganization", "o");
  cloud.route("GET", "/check", HttpAnswer::json("{}"));
  auto client = makeClient();
  HttpRequest r;
  r.url = QUrl(cloud.url("/check?code=1"));
  r.headers = {{"X-API-KEY", "k"}};
  r.outsideService = true;
  auto answer = runTask(client->fetch(r));
  ASSERT_TRUE(answer);
  const auto seen = cloud.http().requestsTo("/check")[0];  // a copy: the list is a temporary
  EXPECT_EQ(seen.url.query(), "code=1");
  EXPECT_FALSE(seen.hasHeader("Authorization"));
  EXPECT_FALSE(seen.hasHeader("X-Zelmora-Client"));
  EXPECT_FALSE(seen.hasHeader("X-Zelmora-Organization-Id"));
  EXPECT_EQ(seen.header("X-API-KEY"), "k");
}

// With answers that come at once, the three attempts fall at 0, 1000 and 2000 ms of the fake
// clock. The caller never sees the 404 itself, only the synthetic 599.
TEST_F(InterceptorTest, FailingStatusIsTriedThreeTimesOneSecondApart) {
  useFakeClock();
  session->setText("terminalToken", "t");
  cloud.route("GET", "/missing", HttpAnswer::json("{\"error\":\"NOT_FOUND\"}", 404));
  auto client = makeClient();
  // Has to exist before the call starts, as the loop below waits for lines written during it.
  DebugLogCapture log;
  Started call(client->get(QUrl(cloud.url("/missing"))));
  auto count = [&] { return cloud.http().requestsTo("/missing").size(); };
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return count() == 1; }));
  // The retry line carries the number of the attempt that failed, so n = 2 waits for "attempt: 1",
  // and it shows that the pause is being entered. Stepping 999 ms and then 1 ms pins the pause to
  // exactly 1000 ms.
  for (int n = 2; n <= 3; ++n) {
    ASSERT_TRUE(zelmora::testing::waitUntil(
        [&] { return log.contains("Retrying request... attempt: " + QString::number(n - 1)); }));
    advance(999);
    EXPECT_EQ(count(), n - 1) << "no attempt before the pause is over";
    advance(1);
    ASSERT_TRUE(zelmora::testing::waitUntil([&] { return count() == qsizetype(n); }));
  }
  ASSERT_TRUE(call.waitDone());
  EXPECT_EQ(call.value().statusCode, 599);
  EXPECT_EQ(call.value().reasonPhrase, "Max retry limit reached");
  EXPECT_EQ(call.value().body, "{\"error\":\"CONNECTION_ERROR\"}");
  // Far more than one pause, so a fourth attempt would have shown itself by now.
  advance(5000);
  EXPECT_EQ(count(), 3);
  EXPECT_TRUE(log.contains("Error: 404"));
  EXPECT_TRUE(log.contains("Retrying request... attempt: 2"));
}

// The synthetic answer tells a call the server answered last (it got through
// with an error) from one whose last attempt got no answer.
TEST_F(InterceptorTest, SyntheticAnswerKeepsTheStatusOfTheLastAttempt) {
  useFakeClock();
  HttpAnswer never;
  never.neverAnswer = true;
  const HttpAnswer failed = HttpAnswer::json("{\"error\":\"INTERNAL\"}", 503);
  struct Case {
    const char* name;
    std::vector<HttpAnswer> answers;
    // Empty means that the last attempt got no answer at all, whatever the earlier ones got.
    std::optional<int> lastAttemptStatus;
  };
  // Only the last attempt counts: 503, 503, silence gives no status, although two answers came,
  // and silence, silence, 503 gives 503.
  const Case cases[] = {
      {"answered every time", {failed, failed, failed}, 503},
      {"answered, then silent", {failed, failed, never}, std::nullopt},
      {"silent, then answered", {never, never, failed}, 503},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cloud.http().clearRequests();
    // Queued answers are used up one per attempt, in this order, which lets a single call meet
    // different ones.
    for (const HttpAnswer& answer : c.answers) cloud.http().queue("GET", "/flaky", answer);
    // The first number is how long an attempt waits for the answer's head, in milliseconds; the
    // steps of 4000 below rely on it.
    auto client = makeClient(InterceptorHttpClient::Options{4000, 2000});
    DebugLogCapture log;
    Started call(client->get(QUrl(cloud.url("/flaky"))));
    auto count = [&] { return cloud.http().requestsTo("/flaky").size(); };
    for (int n = 1; n <= 3; ++n) {
      ASSERT_TRUE(zelmora::testing::waitUntil([&] { return count() == qsizetype(n); }));
      if (c.answers[std::size_t(n - 1)].neverAnswer) {
        ASSERT_TRUE(zelmora::testing::waitUntil([] { return PlainHttpClient::requestsSentAwaitingHead() == 1; }));
        advance(4000);
      }
      // The third attempt is the last, so no retry line and no pause follow it.
      if (n == 3) break;
      ASSERT_TRUE(zelmora::testing::waitUntil(
          [&] { return log.contains("Retrying request... attempt: " + QString::number(n)); }));
      advance(1000);
    }
    ASSERT_TRUE(call.waitDone());
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(call.value().statusCode, 599);
    EXPECT_EQ(call.value().reasonPhrase, "Max retry limit reached");
    EXPECT_EQ(call.value().lastAttemptStatus, c.lastAttemptStatus);
  }
}

// 204 stands beside the two refusals to show that an answer without content also goes straight to
// the caller. One request for each status proves that nothing was repeated.
TEST_F(InterceptorTest, UnauthorizedAndForbiddenAreNotRetried) {
  for (int status : {401, 403, 204}) {
    SCOPED_TRACE(status);
    cloud.http().clearRequests();
    cloud.route("GET", "/x", HttpAnswer::json("{\"error\":\"NO\"}", status));
    auto client = makeClient();
    auto answer = runTask(client->get(QUrl(cloud.url("/x"))));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->statusCode, status);
    EXPECT_EQ(cloud.http().requestsTo("/x").size(), 1);
  }
}

// Follows the remembered result of the reachability check through three calls: refused after a
// check, refused from memory, then sent after a new check.
TEST_F(InterceptorTest, KnownMissingInternetRefusesWithoutSending) {
  useFakeClock();
  internet.route("HEAD", "/", HttpAnswer{503});
  cloud.route("GET", "/x", HttpAnswer::json("{}"));
  auto client = makeClient();
  auto first = runTask(client->get(QUrl(cloud.url("/x"))));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->statusCode, 599);
  EXPECT_EQ(first->reasonPhrase, "No internet connection");
  EXPECT_EQ(first->body, "{\"error\":\"CONNECTION_ERROR\"}");
  // No attempt was made, so there is no status to keep; the 599 is the client's own.
  EXPECT_FALSE(first->lastAttemptStatus);
  EXPECT_EQ(internet.http().requestsTo("/").size(), 1);

  // Remembered for 10 s: no new check, nothing sent.
  advance(9000);
  auto second = runTask(client->get(QUrl(cloud.url("/x"))));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->reasonPhrase, "No internet connection");
  EXPECT_EQ(internet.http().requestsTo("/").size(), 1);
  EXPECT_EQ(cloud.http().requestsTo("/x").size(), 0);

  // After 10 s the internet is checked again.
  internet.route("HEAD", "/", HttpAnswer{200});
  // Brings the clock to 9000 + 1001 = 10001 ms after the first check, just past the 10 s.
  advance(1001);
  auto third = runTask(client->get(QUrl(cloud.url("/x"))));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->statusCode, 200);
  EXPECT_EQ(internet.http().requestsTo("/").size(), 2);
}

// The check is set to fail, so a call that still consulted it would be refused with 599. The
// recorded URL differs from the called one in path and query, so health noted for one address of
// the cloud covers others there.
TEST_F(InterceptorTest, HealthyProbeSkipsTheInternetCheck) {
  internet.route("HEAD", "/", HttpAnswer{503});
  cloud.route("GET", "/x", HttpAnswer::json("{}"));
  InterceptorHttpClient::recordApiHealth(QUrl(cloud.url("/health?probe=1")));
  auto client = makeClient();
  auto answer = runTask(client->get(QUrl(cloud.url("/x"))));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->statusCode, 200);
  EXPECT_EQ(internet.http().requestsTo("/").size(), 0);
}

// The limit is 2000 ms: the call is still open at 1999 and refused one millisecond later, without
// anything sent to the cloud.
TEST_F(InterceptorTest, SlowReachabilityCheckCountsAsNoInternet) {
  useFakeClock();
  HttpAnswer never;
  never.neverAnswer = true;
  internet.route("HEAD", "/", never);
  cloud.route("GET", "/x", HttpAnswer::json("{}"));
  auto client = makeClient();
  Started call(client->get(QUrl(cloud.url("/x"))));
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return internet.http().requestsTo("/").size() == 1; }));
  advance(1999);
  EXPECT_FALSE(call.done());
  advance(1);
  ASSERT_TRUE(call.waitDone());
  EXPECT_EQ(call.value().reasonPhrase, "No internet connection");
  EXPECT_EQ(cloud.http().requestsTo("/x").size(), 0);
}

TEST_F(InterceptorTest, AbortDuringPauseEndsTheCall) {
  useFakeClock();
  cloud.route("GET", "/x", HttpAnswer::json("{}", 500));
  auto client = makeClient();
  HttpRequest r;
  r.url = QUrl(cloud.url("/x"));
  r.abortTrigger = std::make_shared<AbortTrigger>();
  // A second handle on the trigger the request carries, so the test can fire it once the call is
  // under way.
  auto trigger = r.abortTrigger;
  Started call(client->fetch(r));
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return cloud.http().requestsTo("/x").size() == 1; }));
  // Real time for the 500 to reach the client, so that the trigger fires in the pause and not
  // during the request. The fake clock stands still meanwhile, so the pause cannot run out.
  zelmora::testing::pumpEvents(std::chrono::milliseconds(30));
  trigger->fire();
  ASSERT_TRUE(call.waitDone());
  EXPECT_THROW(call.value(), RequestAbortedException);
  // Passes the end of the 1000 ms pause several times over; a retry that was still armed would
  // send a second request.
  advance(5000);
  EXPECT_EQ(cloud.http().requestsTo("/x").size(), 1);
}

TEST_F(InterceptorTest, PassedDeadlineAbortsTheRequestInFlight) {
  useFakeClock();
  HttpAnswer never;
  never.neverAnswer = true;
  cloud.route("GET", "/slow", never);
  auto client = makeClient();
  // The last argument limits the whole call, here to 7000 ms. Running into it throws
  // TimeoutException, unlike an attempt's own timeout, which leads to a retry and in the end to a
  // 599.
  Started call(client->get(QUrl(cloud.url("/slow")), {}, 7000));
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return cloud.http().requestsTo("/slow").size() == 1; }));
  advance(7000);
  ASSERT_TRUE(call.waitDone());
  EXPECT_THROW(call.value(), TimeoutException);
  // No attempt keeps running behind the caller's back.
  for (int i = 0; i < 4; ++i) advance(20000);
  zelmora::testing::pumpEvents(std::chrono::milliseconds(100));
  EXPECT_EQ(cloud.http().requestsTo("/slow").size(), 1);
}

// Each attempt is left to time out while waiting for the head. The token is put into the query as
// well as the session, so it could leak into the log through either the URL or the headers; the
// expected timeout line holds the URL without its query.
TEST_F(InterceptorTest, AttemptTimeoutCoversOnlyTheHeadAndKeepsTokensOutOfTheLog) {
  useFakeClock();
  session->setText("terminalToken", "secret-terminal-token");
  HttpAnswer never;
  never.neverAnswer = true;
  cloud.route("GET", "/verify", never);
  auto client = makeClient(InterceptorHttpClient::Options{4000, 2000});
  DebugLogCapture log;
  Started call(client->get(QUrl(cloud.url("/verify?token=secret-terminal-token"))));
  auto count = [&] { return cloud.http().requestsTo("/verify").size(); };
  for (int n = 1; n <= 3; ++n) {
    // The stand-in can read the request before the client hears it went out:
    // only then is the connection bound behind it.
    ASSERT_TRUE(zelmora::testing::waitUntil(
        [&] { return count() == qsizetype(n) && PlainHttpClient::requestsSentAwaitingHead() == 1; }));
    advance(4000);
    if (n < 3) advance(1000);
  }
  ASSERT_TRUE(call.waitDone());
  EXPECT_EQ(call.value().reasonPhrase, "Max retry limit reached");
  EXPECT_TRUE(log.contains(cloud.url("/verify") + " GET TIMEOUT"));
  EXPECT_TRUE(log.contains("Total request timeout exceeded"));
  for (const QString& line : log.lines()) EXPECT_FALSE(line.contains("secret-terminal-token")) << line.toStdString();
}

TEST_F(InterceptorTest, ConnectionErrorsBecomeSyntheticAnswers) {
  useFakeClock();
  auto client = makeClient();
  // A port nothing listens on.
  standin::CloudStandIn gone;
  ASSERT_NE(gone.start(), 0);
  const QString url = gone.url("/x");
  for (auto* server : gone.http().servers()) server->close();
  Started call(client->get(QUrl(url)));
  // A refused connection is reported in real time and the pause runs on the fake clock, so each
  // round allows for both. Three attempts have two pauses between them, so four rounds are enough.
  for (int i = 0; i < 4 && !call.done(); ++i) {
    zelmora::testing::pumpEvents(std::chrono::milliseconds(100));
    advance(1000);
  }
  ASSERT_TRUE(call.waitDone());
  EXPECT_EQ(call.value().statusCode, 599);
  EXPECT_EQ(call.value().reasonPhrase, "Max retry limit reached");
  EXPECT_FALSE(call.value().lastAttemptStatus);
}

// The refusal is an exception and not a 599 answer, and it carries the URL that was asked for.
TEST_F(InterceptorTest, ClosedClientRefuses) {
  auto client = makeClient();
  client->close();
  try {
    runTask(client->get(QUrl(cloud.url("/x"))));
    FAIL() << "no exception";
  } catch (const ClientException& e) {
    EXPECT_EQ(e.message(), "HTTP client is closed.");
    EXPECT_EQ(e.url(), QUrl(cloud.url("/x")));
  }
}

}  // namespace

namespace {

class OnceOnTheWire : public CloudTest {};

// A link that drops after the request went out leaves its outcome unknown: the
// network layer must not send it again on a new link, whatever the method.
TEST_F(OnceOnTheWire, ARequestWhoseLinkDropsIsSentOnce) {
  struct Case {
    const char* name;
    QByteArray method;
    int expectedCopies;
  };
  const Case cases[] = {
      {"POST", "POST", 1},
      {"PATCH", "PATCH", 1},
  };
  session->setText(QStringLiteral("terminalToken"), QStringLiteral("term-1"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cloud.http().clearRequests();
    standin::HttpAnswer dropped;
    dropped.dropConnection = true;
    cloud.route(c.method, QStringLiteral("/once"), dropped);
    InterceptorHttpClient::Options one;
    // Switches off the client's own retries; any second copy would then have to come from the
    // network layer below it.
    one.attempts = 1;
    auto client = makeClient(one);
    const QUrl url(cloud.url(QStringLiteral("/once")));
    const QByteArray body = R"({"operation":"pay","amount":150000})";
    auto sending = c.method == "POST" ? client->post(url, body) : client->patch(url, body);
    auto answer = runTask(std::move(sending));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->statusCode, 599);
    EXPECT_FALSE(answer->lastAttemptStatus);
    // Time for any repeat to arrive.
    zelmora::testing::pumpEvents(std::chrono::milliseconds(300));
    int copies = 0;
    // Counts over the whole request list and compares each body, so a repeat would be noticed even
    // if it came after the call had ended.
    for (const auto& r : cloud.http().requests())
      if (r.path == QStringLiteral("/once")) {
        ++copies;
        EXPECT_EQ(r.body, body);
      }
    EXPECT_EQ(copies, c.expectedCopies);
  }
}

}  // namespace
