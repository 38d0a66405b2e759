#include "cloud_fixture.h"

#include "services/cloud/plain_http_client.h"
#include "support/fake_clock_drive.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace zelmora;
using namespace zelmora::cloud;
using namespace zelmora::cloud::testing;

namespace {

// A fake clock driven against a real socket stands while a call is on its way: a peer that answers
// late in real time, as on a busy machine, still answers within the call's bound on the clock; a
// stand-in's stall made on purpose lets the clock run on to the bound.
class FakeClockHoldTest : public CloudTest {
 protected:
  void SetUp() override {
    CloudTest::SetUp();
    useFakeClock();
  }
};

// Answers every request `lateMs` of real time after it came in full.
class LatePeer {
 public:
  explicit LatePeer(int lateMs) {
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, lateMs] {
      while (QTcpSocket* socket = server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, lateMs] {
          if (!socket->peek(64 * 1024).contains("\r\n\r\n")) return;
          socket->readAll();
          QPointer<QTcpSocket> alive(socket);
          QTimer::singleShot(lateMs, socket, [alive] {
            if (alive) alive->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
          });
        });
      }
    });
  }
  QTcpServer server;
};

TEST_F(FakeClockHoldTest, ALateAnswerComesWithinItsBoundAndAStallRunsTheClockToIt) {
  LatePeer late(400);
  ASSERT_TRUE(late.server.listen(QHostAddress::LocalHost));
  PlainHttpClient plain;
  HttpRequest request;
  request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/late").arg(late.server.serverPort()));
  request.headTimeoutMs = 1000;
  const qint64 before = fakeClock->monotonicMs();
  const auto answer = zelmora::testing::driveOnFakeClock(*fakeClock, plain.send(std::move(request)), {.stepMs = 100});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->statusCode, 200);
  EXPECT_LT(fakeClock->monotonicMs() - before, 1000) << "the clock stood while the answer was on its way";

  cloud.route("GET", "/stalled", HttpAnswer{.neverAnswer = true});
  HttpRequest stalled;
  stalled.url = QUrl(cloud.url("/stalled"));
  stalled.headTimeoutMs = 1000;
  const QDeadlineTimer real(std::chrono::milliseconds(zelmora::testing::callHoldMs));
  EXPECT_THROW(zelmora::testing::driveOnFakeClock(*fakeClock, plain.send(std::move(stalled)), {.stepMs = 100}),
               TimeoutException);
  EXPECT_FALSE(real.hasExpired()) << "a stall made on purpose holds nothing";
}

}  // namespace
