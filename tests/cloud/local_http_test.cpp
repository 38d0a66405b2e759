#include "cloud_fixture.h"

#include "services/cloud/local_http.h"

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

// A device polled every few seconds: the calls use one link while it stays open,
// and a call past its deadline drops only its own exchange.
TEST_F(LocalHttpTest, CallsInARowShareTheDeviceLink) {
  QTcpServer device;
  ASSERT_TRUE(device.listen(QHostAddress::LocalHost));
  int links = 0;
  bool silent = false;
  QObject::connect(&device, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* link = device.nextPendingConnection()) {
      ++links;
      auto pending = std::make_shared<QByteArray>();
      QObject::connect(link, &QTcpSocket::readyRead, link, [&silent, link, pending] {
        *pending += link->readAll();
        for (qsizetype end = pending->indexOf("\r\n\r\n"); end >= 0; end = pending->indexOf("\r\n\r\n")) {
          pending->remove(0, end + 4);
          if (silent) continue;
          link->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"ok\":true}");
        }
      });
    }
  });
  const QUrl url("http://127.0.0.1:" + QString::number(device.serverPort()) + "/ping");
  for (int call = 0; call < 3; ++call) {
    auto got = runTask(local_http::get(url, 3000));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, "{\"ok\":true}");
  }
  EXPECT_EQ(links, 1);
  silent = true;
  EXPECT_THROW(runTask(local_http::get(url, 300)), TimeoutException);
  silent = false;
  auto after = runTask(local_http::get(url, 3000));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->statusCode, 200);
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
