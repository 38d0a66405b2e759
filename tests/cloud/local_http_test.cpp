#include "cloud_fixture.h"

#include "services/cloud/local_http.h"

#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>

using namespace zelmora;
using namespace zelmora::cloud;
using namespace zelmora::cloud::testing;
using zelmora::standin::HttpStandIn;

namespace {

class LocalHttpTest : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    ASSERT_NE(device.start(), 0);
  }
  HttpStandIn device;  // a relay box or a bank terminal: plain HTTP
};

TEST_F(LocalHttpTest, GetAndPostReachTheDeviceWithoutSessionHeaders) {
  session->setText("terminalToken", "t");
  device.on("GET", "/ping", HttpAnswer::json("{\"ok\":true}"));
  device.on("POST", "/operation", HttpAnswer::json("{\"result\":\"success\"}"));
  auto got = runTask(local_http::get(QUrl(device.baseUrl() + "/ping"), 3000));
  ASSERT_TRUE(got);
  EXPECT_EQ(got->statusCode, 200);
  EXPECT_EQ(got->body, "{\"ok\":true}");
  auto posted = runTask(local_http::post(QUrl(device.baseUrl() + "/operation"), "{\"a\":1}",
                                         {{"Content-Type", "application/json"}}, 3000));
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->body, "{\"result\":\"success\"}");
  const auto seen = device.requestsTo("/operation");
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen[0].body, "{\"a\":1}");
  EXPECT_FALSE(seen[0].hasHeader("Authorization"));
  EXPECT_FALSE(seen[0].hasHeader("X-Zelmora-Client"));
}

TEST_F(LocalHttpTest, DeadlineEndsTheCallWithTheTimeoutAnswerOrError) {
  useFakeClock();
  HttpAnswer never;
  never.neverAnswer = true;
  device.on("*", "/print", never);

  Started plain(local_http::get(QUrl(device.baseUrl() + "/print"), 5000));
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return device.requestsTo("/print").size() == 1; }));
  advance(5000);
  ASSERT_TRUE(plain.waitDone());
  try {
    plain.value();
    FAIL() << "no time-out";
  } catch (const TimeoutException& e) {
    EXPECT_STREQ(e.what(), "Local HTTP request deadline exceeded");
    EXPECT_EQ(e.durationMs(), 5000);
  }

  auto timeoutAnswer = [] { return HttpResponse{408, "Request Timeout", {}, "{\"error\": \"Request timed out\"}"}; };
  Started answered(local_http::post(QUrl(device.baseUrl() + "/print"), "{}", {}, 2000, timeoutAnswer));
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return device.requestsTo("/print").size() == 2; }));
  advance(2000);
  ASSERT_TRUE(answered.waitDone());
  EXPECT_EQ(answered.value().statusCode, 408);
  EXPECT_EQ(answered.value().body, "{\"error\": \"Request timed out\"}");
}

TEST_F(LocalHttpTest, PostWithoutDeadlineIsStillBounded) {
  useFakeClock();
  HttpAnswer never;
  never.neverAnswer = true;
  device.on("POST", "/operation", never);
  Started call(local_http::post(QUrl(device.baseUrl() + "/operation"), "{}"));
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return device.requestsTo("/operation").size() == 1; }));
  advance(local_http::defaultPostDeadlineMs - 1);
  EXPECT_FALSE(call.done());
  advance(1);
  ASSERT_TRUE(call.waitDone());
  EXPECT_THROW(call.value(), TimeoutException);
}

TEST_F(LocalHttpTest, DeadlineCoversTheBody) {
  useFakeClock();
  // A device that sends its head and a first piece of the body, then stalls.
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  QList<QTcpSocket*> sockets;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    QTcpSocket* s = server.nextPendingConnection();
    sockets.push_back(s);
    QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
      s->readAll();
      s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"partial\":");
    });
  });
  Started call(local_http::get(QUrl("http://127.0.0.1:" + QString::number(server.serverPort()) + "/state"), 3000));
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return !sockets.isEmpty(); }));
  zelmora::testing::pumpEvents(std::chrono::milliseconds(100));
  EXPECT_FALSE(call.done());
  advance(3000);
  ASSERT_TRUE(call.waitDone());
  EXPECT_THROW(call.value(), TimeoutException);
}

TEST_F(LocalHttpTest, ConnectionErrorsPassUnchanged) {
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const quint16 port = probe.serverPort();
  probe.close();
  EXPECT_THROW(runTask(local_http::get(QUrl("http://127.0.0.1:" + QString::number(port) + "/ping"), 3000)),
               ClientException);
}

}  // namespace

namespace {

// A device that keeps the raw bytes of each request and answers once the head
// (and a body of the length it names) has come.
struct RawDevice {
  QTcpServer server;
  QList<QByteArray> requests;
  QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
  bool closedByPeer = false;
  bool listen() {
    if (!server.listen(QHostAddress::LocalHost)) return false;
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      QTcpSocket* s = server.nextPendingConnection();
      const qsizetype index = requests.size();
      requests.push_back({});
      QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, index] {
        requests[index] += s->readAll();
        const QByteArray& got = requests[index];
        const qsizetype headEnd = got.indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        qsizetype length = 0;
        for (const QByteArray& line : got.left(headEnd).split('\n')) {
          if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        }
        if (got.size() >= headEnd + 4 + length) s->write(answer);
      });
      QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
        closedByPeer = true;
        s->deleteLater();
      });
    });
    return true;
  }
  QString url(const QString& path) const { return "http://127.0.0.1:" + QString::number(server.serverPort()) + path; }
};

// The head devices have always been sent (the locale of these tests is C).
TEST(LocalHttpWire, RequestsGoOutByteForByteAndTheLinkIsClosedAfter) {
  struct Case {
    const char* name;
    bool post;
    HttpHeaders headers;
    QByteArray body;
    QByteArray expected;  // %1: host and port
  };
  const QByteArray tail = "Connection: Keep-Alive\r\nAccept-Encoding: gzip, deflate\r\n"
                          "Accept-Language: en,*\r\nUser-Agent: Mozilla/5.0\r\n\r\n";
  const Case cases[] = {
      {"get", false, {}, {}, "GET /state?x=1 HTTP/1.1\r\nHost: %1\r\n" + tail},
      {"get-json", false, local_http::jsonHeaders(), {},
       "GET /state?x=1 HTTP/1.1\r\nHost: %1\r\nContent-Type: application/json; charset=UTF-8\r\n" + tail},
      {"post-json", true, local_http::jsonHeaders(), "{\"a\":1}",
       "POST /state?x=1 HTTP/1.1\r\nHost: %1\r\nContent-Type: application/json; charset=UTF-8\r\n"
       "Content-Length: 7\r\n" + tail + "{\"a\":1}"},
      {"post-bare", true, {}, "{}", "POST /state?x=1 HTTP/1.1\r\nHost: %1\r\nContent-Length: 2\r\n" + tail + "{}"},
      {"post-empty", true, local_http::jsonHeaders(), {},
       "POST /state?x=1 HTTP/1.1\r\nHost: %1\r\nContent-Type: application/json; charset=UTF-8\r\n"
       "Content-Length: 0\r\n" + tail},
  };
  if (QLocale::system().name() != QLatin1String("C")) GTEST_SKIP() << "the expected heads are those of the C locale";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawDevice device;
    ASSERT_TRUE(device.listen());
    const QUrl url(device.url("/state?x=1"));
    auto got = c.post ? runTask(local_http::post(url, c.body, c.headers, 3000))
                      : runTask(local_http::get(url, 3000, c.headers));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->statusCode, 200);
    EXPECT_EQ(got->body, "{}");
    ASSERT_TRUE(zelmora::testing::waitUntil([&] { return device.closedByPeer; }));
    ASSERT_EQ(device.requests.size(), 1);
    QByteArray expected = c.expected;
    expected.replace("%1", QByteArray("127.0.0.1:" + QByteArray::number(device.server.serverPort())));
    EXPECT_EQ(device.requests[0], expected);
  }
}

// A device that writes `answer` (maybe nothing) to the first request of each link and closes it.
TEST(LocalHttpWire, BrokenAndOddAnswersEndAsBefore) {
  struct Case {
    const char* name;
    bool post;
    QByteArray answer;
    int links;            // a GET lost before its answer went once more
    QString outcome;      // the answer read, or the error's text
  };
  const Case cases[] = {
      {"closed at once", false, "", 2, "ClientException Connection failed (2)"},
      {"post closed at once", true, "", 1, "ClientException Connection failed (205)"},
      // Qt's stack sent this GET four times in all; now twice, as one closed before any answer.
      {"head cut", false, "HTTP/1.1 200 OK\r\nContent-Le", 2, "ClientException Connection failed (2)"},
      {"body cut", false, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{}", 1,
       "ClientException Connection closed while receiving data: 2"},
      {"post body cut", true, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{}", 1,
       "ClientException Connection closed while receiving data: 2"},
      {"no length", false, "HTTP/1.1 200 OK\r\n\r\n{\"x\":1}", 1, "200 OK {\"x\":1}"},
      {"continue, repeated fields", false,
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nX-A: 1\r\nX-A: 2\r\nContent-Length: 2\r\n\r\n{}", 1,
       "201 Created {} X-A=1, 2 Content-Length=2"},
      {"chunked", false, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n", 1,
       "200 OK {} Transfer-Encoding=chunked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    int links = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
      QTcpSocket* s = server.nextPendingConnection();
      ++links;
      QObject::connect(s, &QTcpSocket::readyRead, s, [s, &c] {
        s->readAll();
        s->write(c.answer);
        s->disconnectFromHost();
      });
    });
    const QUrl url("http://127.0.0.1:" + QString::number(server.serverPort()) + "/x");
    QString outcome;
    try {
      auto task = c.post ? local_http::post(url, "{}", local_http::jsonHeaders(), 3000) : local_http::get(url, 3000);
      auto got = runTask(std::move(task));
      ASSERT_TRUE(got);
      outcome = QString::number(got->statusCode) + u' ' + QString::fromLatin1(got->reasonPhrase) + u' ' +
                QString::fromUtf8(got->body);
      for (const auto& h : got->headers) outcome += u' ' + QString::fromLatin1(h.first + '=' + h.second);
    } catch (const ClientException& e) {
      outcome = "ClientException " + e.message();
    }
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(links, c.links);
  }
}

}  // namespace
