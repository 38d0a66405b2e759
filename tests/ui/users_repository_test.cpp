// The sign-in client against a loopback TLS cloud: hosts, bodies, headers,
// and how every status and failure turns into the caller's result.

#include "services/signin/users_repository.h"
#include "signin_fixture.h"
#include "support/fake_clock_drive.h"

#include <QTcpServer>

namespace zelmora::ui::testing {
namespace {

using signin::UsersRepository;
using standin::HttpAnswer;
using zelmora::testing::runTask;
using zelmora::testing::waitUntil;

class UsersRepositoryTest : public SignInClientTest {
 protected:
  // Turns a coroutine into a plain value. A task that gives no result within 20 seconds becomes a
  // null Json, which equals neither an error reply nor an empty object, so a hanging call fails
  // its comparison.
  Json run(QCoro::Task<Json> task) {
    auto v = runTask(std::move(task), std::chrono::seconds(20));
    return v ? *v : Json();
  }
  // Built on first use because the session exists only after SetUp has run. Later calls in the
  // same test get the same repository.
  UsersRepository& repo() {
    if (!_repo) _repo = std::make_unique<UsersRepository>(session);
    return *_repo;
  }
  std::unique_ptr<UsersRepository> _repo;
};

TEST_F(UsersRepositoryTest, CloudLoginChoosesItsHostAndBodyByApiType) {
  const QByteArray reply = R"({"terminalId":"t1","terminalName":"Касса 1","terminalToken":"tok"})";
  HttpAnswer plainJson{200, {{"Content-Type", "application/json"}}, reply};  // no charset: still UTF-8
  // Both hosts give the same answer, so only their request logs can tell which one a call went to.
  mobile.route("POST", QStringLiteral("/cloudLogin"), plainJson);
  publicApi.route("POST", QStringLiteral("/cloudLogin"), plainJson);

  // "dedicated" selects the second host and a plain JSON body. The spaces around the prefix are
  // there to show that it is sent as given, without trimming.
  Json dedicated = run(repo().cloudTerminalLogin(publicApi.host(), mobile.host(), QStringLiteral("dedicated"),
                                                 QStringLiteral(" demo "), QStringLiteral("pass"), std::nullopt));
  ASSERT_EQ(mobile.http().requestsTo(QStringLiteral("/cloudLogin")).size(), 1);
  const auto sent = mobile.http().requestsTo(QStringLiteral("/cloudLogin")).front();
  // Compared byte for byte, so the order of the keys counts too, and a missing push token has to
  // appear as null instead of being left out.
  EXPECT_EQ(sent.body, QByteArray(R"({"cloudPrefix":" demo ","terminalPassword":"pass","fcmToken":null})"));
  EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
  EXPECT_EQ(sent.header("X-Zelmora-Client"), QByteArray("terminal"));
  EXPECT_FALSE(sent.hasHeader("Authorization"));
  EXPECT_EQ(dedicated.value("terminalName", ""), "Касса 1");

  Json cloudMode = run(repo().cloudTerminalLogin(publicApi.host(), mobile.host(), QStringLiteral("cloud"),
                                                 QStringLiteral("demo"), QStringLiteral("pass"), std::nullopt));
  // A count of one after both calls also shows that the "dedicated" call did not touch this host.
  ASSERT_EQ(publicApi.http().requestsTo(QStringLiteral("/cloudLogin")).size(), 1);
  const auto sentB64 = publicApi.http().requestsTo(QStringLiteral("/cloudLogin")).front();
  // In "cloud" mode the same JSON travels as Base64, while the Content-Type still names JSON.
  EXPECT_EQ(QByteArray::fromBase64(sentB64.body),
            QByteArray(R"({"cloudPrefix":"demo","terminalPassword":"pass","fcmToken":null})"));
  EXPECT_EQ(sentB64.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
  EXPECT_EQ(cloudMode.value("terminalName", ""), "Касса 1");
}

TEST_F(UsersRepositoryTest, CloudLoginStatusesBecomeErrorCodes) {
  struct Case {
    HttpAnswer answer;
    const char* error;  // nullptr: the reply itself
  };
  // 406, 403 and 502 have codes of their own and the other error statuses here fall to "unknown".
  // A reply with status 200 must still be a JSON object: "[1]" parses, but counts as a connection
  // error just like the HTML page.
  const Case cases[] = {
      {HttpAnswer::json("{}", 406), "ERROR_TERMINAL_USED"},
      {HttpAnswer::json("{}", 403), "ERROR_INVALID_CREDENTIALS_CLOUD_LOGIN"},
      {HttpAnswer::json("{}", 502), "ERROR_UNREACHABLE_CLOUD_LOGIN"},
      {HttpAnswer::json("{}", 500), "unknown"},
      {HttpAnswer::json("{}", 401), "unknown"},
      {HttpAnswer::text("<html>maintenance</html>"), "CONNECTION_ERROR"},
      {HttpAnswer::json("[1]"), "CONNECTION_ERROR"},
      {HttpAnswer::json(R"({"terminalId":"t"})"), nullptr},
  };
  // A dropped connection, also on the client's own resend.
  mobile.route("POST", QStringLiteral("/cloudLogin"), HttpAnswer{.dropConnection = true});
  EXPECT_EQ(run(repo().cloudTerminalLogin(publicApi.host(), mobile.host(), QStringLiteral("dedicated"),
                                          QStringLiteral("demo"), QStringLiteral("x"), std::nullopt)),
            signin::errorReply("CONNECTION_ERROR"));
  for (const Case& c : cases) {
    // The queued answer is served ahead of the dropping route set above, which stays in place. A
    // case that sent a second request would therefore run into the dropped connection.
    mobile.http().queue("POST", QStringLiteral("/cloudLogin"), c.answer);
    Json r = run(repo().cloudTerminalLogin(publicApi.host(), mobile.host(), QStringLiteral("dedicated"),
                                           QStringLiteral("demo"), QStringLiteral("x"), std::nullopt));
    if (c.error) {
      EXPECT_EQ(r, signin::errorReply(c.error)) << c.answer.status << " " << c.answer.body.toStdString();
    } else {
      EXPECT_EQ(r.value("terminalId", ""), "t");
    }
  }
}

// The three queued answers are used up in order, one for each sendOTP call, so the calls below
// must keep the order of the queue.
TEST_F(UsersRepositoryTest, OtpCallsPassTheServersReplyThroughAndSendNullPushTokens) {
  publicApi.http().queue("POST", QStringLiteral("/phoneLoginSendOTP"), HttpAnswer::text("<html>ok</html>"));
  publicApi.http().queue("POST", QStringLiteral("/phoneLoginSendOTP"),
                         HttpAnswer::json(R"({"error":"TOO_MANY_ATTEMPTS","retryAfter":60})", 429));
  publicApi.http().queue("POST", QStringLiteral("/phoneLoginSendOTP"), HttpAnswer::json("{}"));

  const QString host = publicApi.host();
  EXPECT_EQ(run(repo().sendOTP(host, QStringLiteral("dedicated"), QStringLiteral("+79990001122"))),
            signin::errorReply("CONNECTION_ERROR"));
  // Unlike the terminal login, the 429 is not translated into a code of the client: the server's
  // object comes back whole, with retryAfter still in it.
  EXPECT_EQ(run(repo().sendOTP(host, QStringLiteral("dedicated"), QStringLiteral("+79990001122"))),
            Json::parse(R"({"error":"TOO_MANY_ATTEMPTS","retryAfter":60})"));
  EXPECT_EQ(run(repo().sendOTP(host, QStringLiteral("dedicated"), QStringLiteral("+79990001122"), std::nullopt, true)),
            Json::object());
  const auto sent = publicApi.http().requestsTo(QStringLiteral("/phoneLoginSendOTP"));
  ASSERT_EQ(sent.size(), 3);
  // forceSMS is null when the caller leaves it out and true only when asked for, as in the third
  // request.
  EXPECT_EQ(sent[0].body,
            QByteArray(R"({"phoneNumber":"+79990001122","zelmoraFcmToken":null,"forceSMS":null,"type":"zelmoraLogin"})"));
  EXPECT_EQ(sent[2].body,
            QByteArray(R"({"phoneNumber":"+79990001122","zelmoraFcmToken":null,"forceSMS":true,"type":"zelmoraLogin"})"));

  publicApi.http().queue("POST", QStringLiteral("/phoneLoginAuthorizeOTP"),
                         HttpAnswer::json(R"({"error":"ERROR_EXPIRED_CODE"})", 400));
  EXPECT_EQ(run(repo().signInWithOTP(host, QStringLiteral("dedicated"), QStringLiteral("+79990001122"),
                                     QStringLiteral("123456"), std::nullopt)),
            signin::errorReply("ERROR_EXPIRED_CODE"));
  // The number is called "phone" here but "phoneNumber" in the request for the code. The two
  // adjacent raw strings join into one body.
  EXPECT_EQ(publicApi.http().requestsTo(QStringLiteral("/phoneLoginAuthorizeOTP")).front().body,
            QByteArray(R"({"phone":"+79990001122","smsCode":"123456","zelmoraFcmToken":null,"apiVersion":2,)"
                       R"("type":"zelmoraLogin"})"));

  // Nobody listening on the port: no reply at all.
  QTcpServer closed;
  // Listening without naming a port lets the system pick a free one. The number has to be read
  // before close(), after which serverPort() gives 0, and closing leaves a port that refuses
  // connections.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString deadHost = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
  closed.close();
  EXPECT_EQ(run(repo().sendOTP(deadHost, QStringLiteral("dedicated"), QStringLiteral("+7"))),
            signin::errorReply("CONNECTION_ERROR"));
}

TEST_F(UsersRepositoryTest, TerminalTokenIsConfirmedOnlyByATwoHundredReply) {
  struct Case {
    HttpAnswer answer;
    Json expected;
  };
  // There are three outcomes. A 200 or 201 returns the body; 400, 401 and 403 mean a rejected
  // token whatever the body says; the rest is a connection error. The difference matters at
  // start-up, where a rejection can sign the terminal out but a 404 or 500 keeps its token.
  const Case cases[] = {
      {HttpAnswer::json("{}"), Json::object()},
      {HttpAnswer::json(R"({"ok":true})", 201), Json::parse(R"({"ok":true})")},
      {HttpAnswer::json(R"({"error":"ERROR_INVALID_TERMINAL_TOKEN"})", 401), signin::errorReply("ERROR_INVALID_TERMINAL_TOKEN")},
      {HttpAnswer::json("{}", 400), signin::errorReply("ERROR_INVALID_TERMINAL_TOKEN")},
      {HttpAnswer::json("{}", 403), signin::errorReply("ERROR_INVALID_TERMINAL_TOKEN")},
      // A 500 with a JSON body without "error" must not pass for a valid token.
      {HttpAnswer::json(R"({"message":"x"})", 500), signin::errorReply("CONNECTION_ERROR")},
      {HttpAnswer::json("{}", 404), signin::errorReply("CONNECTION_ERROR")},
      {HttpAnswer::json("{}", 503), signin::errorReply("CONNECTION_ERROR")},
      {HttpAnswer::text("not json"), signin::errorReply("CONNECTION_ERROR")},
  };
  for (const Case& c : cases) {
    mobile.http().queue("GET", QStringLiteral("/terminalVerifyToken"), c.answer);
    Json r = run(repo().verifyTerminalToken(mobile.host(), QStringLiteral("term-token")));
    EXPECT_EQ(r, c.expected) << c.answer.status;
  }
  const auto sent = mobile.http().requestsTo(QStringLiteral("/terminalVerifyToken"));
  ASSERT_FALSE(sent.isEmpty());
  // The session is empty in this test, so the bearer token can only come from the argument.
  EXPECT_EQ(sent.front().header("Authorization"), QByteArray("Bearer term-token"));
  EXPECT_EQ(sent.front().query.toString(), QString());
}

TEST_F(UsersRepositoryTest, TerminalCheckWithoutAnswerInFiveSecondsIsNoConnection) {
  // The fake clock has to be in place before the call starts, since the call's time limit is
  // measured on it.
  useFakeClock();
  mobile.route("GET", QStringLiteral("/terminalVerifyToken"), HttpAnswer{.neverAnswer = true});
  // Shared with the coroutine, which holds its own copy of the pointer, so the target of its write
  // stays alive even if a failed assertion ends the test early.
  auto result = std::make_shared<std::optional<Json>>();
  // The lambda captures nothing and takes everything as parameters: those are kept in the
  // coroutine's frame, while captures would die with the temporary lambda at the end of this
  // statement.
  auto task = [](UsersRepository& r, QString host, std::shared_ptr<std::optional<Json>> out) -> QCoro::Task<void> {
    *out = co_await r.verifyTerminalToken(host, QStringLiteral("tok"));
  }(repo(), mobile.host(), result);
  ASSERT_TRUE(waitUntil([&] { return !mobile.http().requestsTo(QStringLiteral("/terminalVerifyToken")).isEmpty(); }));
  zelmora::testing::awaitCallsBeforeFakeStep();
  fakeClock->advanceMs(4900);
  // Gives a limit that fired too early the chance to deliver its result; without this the next
  // check would pass without proving anything.
  zelmora::testing::pumpEvents(std::chrono::milliseconds(30));
  EXPECT_FALSE(result->has_value());
  zelmora::testing::awaitCallsBeforeFakeStep();
  // 4900 + 100 ms reaches the five seconds exactly, so the limit is pinned between the two steps.
  fakeClock->advanceMs(100);
  ASSERT_TRUE(waitUntil([&] { return result->has_value(); }));
  // Silence has its own code, distinct from the CONNECTION_ERROR given for an unusable reply.
  EXPECT_EQ(**result, signin::errorReply("ERROR_NO_CONNECTION"));
}

TEST_F(UsersRepositoryTest, PhoneTokenCheckGoesThroughTheCloudClient) {
  // These values come back as headers: the terminal token as the bearer and the organization as
  // its id. The staff token being checked goes in the body instead.
  session->values[QStringLiteral("terminalToken")] = "term";
  session->values[QStringLiteral("terminalOrganization")] = "org-1";
  session->values[QStringLiteral("cloudPrefix")] = "demo";
  publicApi.http().queue("POST", QStringLiteral("/phoneLoginVerifyToken"),
                         HttpAnswer::json(R"({"staffInfo":{"_id":"s1","name":"Анна"},"staffToken":"st2"})"));
  publicApi.http().queue("POST", QStringLiteral("/phoneLoginVerifyToken"), HttpAnswer::json("{}", 403));
  publicApi.http().queue("POST", QStringLiteral("/phoneLoginVerifyToken"), HttpAnswer::json("{}", 401));

  const QString host = publicApi.host();
  Json ok = run(repo().verifyPhoneToken(host, QStringLiteral("dedicated"), QStringLiteral("demo"), QStringLiteral("st")));
  EXPECT_EQ(ok["staffInfo"].value("name", ""), "Анна");
  EXPECT_EQ(run(repo().verifyPhoneToken(host, QStringLiteral("dedicated"), QStringLiteral("demo"), QStringLiteral("st"))),
            signin::errorReply("ERROR_INVALID_TOKEN"));
  // Here a 401 is a connection error and only the 403 before it rejects the staff token, whereas
  // verifyTerminalToken takes both as a rejection.
  EXPECT_EQ(run(repo().verifyPhoneToken(host, QStringLiteral("dedicated"), QStringLiteral("demo"), QStringLiteral("st"))),
            signin::errorReply("CONNECTION_ERROR"));

  const auto sent = publicApi.http().requestsTo(QStringLiteral("/phoneLoginVerifyToken")).front();
  EXPECT_EQ(sent.body, QByteArray(R"({"staffToken":"st","targetCloudPrefix":"demo","apiVersion":2})"));
  // The target cloud is sent twice, in the body and in the query.
  EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("targetCloudPrefix")), QStringLiteral("demo"));
  EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer term"));
  EXPECT_EQ(sent.header("X-Zelmora-Organization-Id"), QByteArray("org-1"));
}

TEST_F(UsersRepositoryTest, FreeingTheTokenSendsItAndIgnoresEveryFailure) {
  mobile.route("GET", QStringLiteral("/terminalFreeToken"), HttpAnswer::json("{}", 500));
  // The task has no result to inspect, so the check is that it runs to its end despite the 500.
  EXPECT_TRUE(zelmora::testing::runVoidTask(repo().freeTerminalToken(mobile.host(), QStringLiteral("tok"))));
  const auto sent = mobile.http().requestsTo(QStringLiteral("/terminalFreeToken"));
  // Exactly one request: the 500 does not make the client send it again.
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.front().header("Authorization"), QByteArray("Bearer tok"));
  // The second kind of failure, an address where no server is expected to listen, must let the
  // task finish as well.
  EXPECT_TRUE(zelmora::testing::runVoidTask(repo().freeTerminalToken(QStringLiteral("127.0.0.1:1"), QStringLiteral("tok"))));
}

}  // namespace
}  // namespace zelmora::ui::testing
