// The InPas totals exchange against the loopback InPas stand-in, with the
// exchange's timers on a fake clock: the answers, NAKs, bad frames, the three
// timers and a connection that cannot be made.

#include "bank_terminals/inpas_terminal_stand_in.h"
#include "records/printer_device.h"
#include "services/bank/bank_totals.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <optional>

namespace zelmora::testing {
namespace {

using standin::InPasTerminalStandIn;
using Kind = bank::InPasTotalsResult::Kind;
using Delivery = InPasTerminalStandIn::Delivery;

class InPasTotalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setClock(&clock);
    port = terminal.listen();
    ASSERT_NE(port, 0);
  }
  void TearDown() override {
    exchange.reset();
    pumpEvents(std::chrono::milliseconds(20));
    setClock(nullptr);
  }

  sales::PrinterDevice device(std::optional<quint16> at) const {
    sales::PrinterDevice d;
    d.type = QStringLiteral("BANK_TERMINAL");
    d.bankTerminalProtocol = QStringLiteral("inpas");
    d.ipAddress = QStringLiteral("127.0.0.1");
    if (at) d.port = *at;
    d.terminalId = QStringLiteral("00012345");
    return d;
  }

  void start(std::optional<quint16> at) {
    exchange = std::make_unique<bank::InPasTotalsExchange>(device(at));
    exchange->onConnectFailed = [this] { ++connectFailures; };
    exchange->onFinished = [this](const bank::InPasTotalsResult& r) { result = r; };
    exchange->start();
  }

  // Lets the link work for real time while the fake clock stands.
  bool settle(const std::function<bool()>& until) { return waitUntil(until, std::chrono::seconds(3)); }
  void advance(qint64 ms) {
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(ms);
    pumpEvents(std::chrono::milliseconds(20));
  }
  // The request went out once the send delay passed.
  void sendRequest() {
    ASSERT_TRUE(waitUntil([this] { return terminal.connections() > 0; }));
    pumpEvents(std::chrono::milliseconds(20));
    advance(bank::InPasTotalsExchange::sendDelayMs);
    ASSERT_TRUE(settle([this] { return terminal.requests().size() + terminal.badFrames() > 0; }));
  }
  // A fresh exchange with the terminal answering by `script`, up to its request sent.
  void startWith(const InPasTerminalStandIn::Script& script) {
    terminal.clear();
    result.reset();
    terminal.setScript(QStringLiteral("59"), script);
    start(port);
    sendRequest();
  }

  FakeClock clock;
  InPasTerminalStandIn terminal;
  quint16 port = 0;
  std::unique_ptr<bank::InPasTotalsExchange> exchange;
  std::optional<bank::InPasTotalsResult> result;
  int connectFailures = 0;
};

TEST_F(InPasTotalsTest, AnswersEndTheExchangeWithAckEotAndTheirOutcome) {
  struct Case {
    const char* what;
    InPasTerminalStandIn::Script script;
    Kind kind;
    QString receipt;
  };
  InPasTerminalStandIn::Script approved;
  approved.printData = QByteArray("0^TOTALS^SETTLED OK~ ~1^x~");
  InPasTerminalStandIn::Script refused;
  refused.approve = false;
  refused.status = QByteArray("0");
  InPasTerminalStandIn::Script declined;
  declined.approve = false;
  InPasTerminalStandIn::Script split = approved;
  split.delivery = Delivery::splitChunks;
  split.interimMessages = 2;
  InPasTerminalStandIn::Script glued = approved;
  glued.delivery = Delivery::gluedToAck;
  glued.interimMessages = 1;
  const Case cases[] = {
      {"approved", approved, Kind::succeeded, QStringLiteral("SETTLED OKNo Value")},
      {"field 39 is 0", refused, Kind::refused, QStringLiteral("0")},
      {"another status", declined, Kind::otherStatus, QStringLiteral("0")},
      {"interim frames and the answer in pieces", split, Kind::succeeded, QStringLiteral("SETTLED OKNo Value")},
      {"ACK, interim frame and answer in one chunk", glued, Kind::succeeded, QStringLiteral("SETTLED OKNo Value")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startWith(c.script);
    ASSERT_TRUE(settle([this] { return result.has_value(); }));
    EXPECT_EQ(result->kind, c.kind);
    EXPECT_TRUE(result->totalsOperation);
    EXPECT_EQ(result->receiptText, c.receipt);
    ASSERT_TRUE(settle([this] { return terminal.controlBytes().endsWith("\x06\x04"); }));
    const QByteArray acks(1 + (c.script.delivery == Delivery::normal ? 0 : c.script.interimMessages), '\x06');
    EXPECT_EQ(terminal.controlBytes(), acks + QByteArray("\x04"));
    EXPECT_EQ(terminal.requests().front().frame, bank::inPasTotalsFrame(QStringLiteral("00012345")));
    exchange.reset();
  }
}

TEST_F(InPasTotalsTest, EachResendForgetsTheNaksBeforeIt) {
  InPasTerminalStandIn::Script script;
  script.naks = 4;
  startWith(script);
  for (int resend = 1; resend <= 4; ++resend) {
    ASSERT_TRUE(settle([this] { return exchange->nakCount() == 1; }));
    advance(bank::InPasTotalsExchange::resendDelayMs - 1);
    EXPECT_EQ(exchange->sendings(), resend);
    advance(1);
    ASSERT_TRUE(settle([&] { return exchange->sendings() == resend + 1; }));
  }
  ASSERT_TRUE(settle([this] { return result.has_value(); }));
  EXPECT_EQ(result->kind, Kind::succeeded);
  EXPECT_EQ(terminal.requests().size(), 5);
}

TEST_F(InPasTotalsTest, ThreeNaksOrBadFramesWithoutAResendEndIt) {
  struct Case {
    const char* what;
    InPasTerminalStandIn::Script script;
    QByteArray received;  // by the terminal after its request
  };
  InPasTerminalStandIn::Script burst;
  burst.nakBurst = true;
  InPasTerminalStandIn::Script badCrc;
  badCrc.delivery = Delivery::badCrc;
  const Case cases[] = {
      {"three NAKs in one chunk", burst, QByteArray("\x04")},
      {"three answers with a wrong CRC", badCrc, QByteArray("\x15\x15\x15\x04")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startWith(c.script);
    ASSERT_TRUE(settle([this] { return result.has_value(); }));
    EXPECT_EQ(result->kind, Kind::noAnswer);
    ASSERT_TRUE(settle([&] { return terminal.controlBytes() == c.received; }));
    EXPECT_EQ(exchange->sendings(), 1);
    exchange.reset();
  }
}

TEST_F(InPasTotalsTest, TimersEndASilentExchangeWithEot) {
  struct Case {
    const char* what;
    Delivery delivery;
    qint64 timeoutMs;
  };
  const Case cases[] = {
      {"no answer to the request", Delivery::silent, bank::InPasTotalsExchange::requestTimeoutMs},
      {"an ACK and then nothing", Delivery::ackOnly, bank::InPasTotalsExchange::nextFrameTimeoutMs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InPasTerminalStandIn::Script script;
    script.delivery = c.delivery;
    startWith(script);
    pumpEvents(std::chrono::milliseconds(50));
    advance(c.timeoutMs - 1);
    EXPECT_FALSE(result.has_value());
    advance(1);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->kind, Kind::noAnswer);
    ASSERT_TRUE(settle([this] { return terminal.controlBytes().endsWith('\x04'); }));
    exchange.reset();
  }
}

TEST_F(InPasTotalsTest, NoConnectionIsToldAndEndsASecondLater) {
  for (const std::optional<quint16> at : {std::optional<quint16>(), std::optional<quint16>(1)}) {
    result.reset();
    connectFailures = 0;
    start(at);
    ASSERT_TRUE(settle([this] { return connectFailures == 1; }));
    EXPECT_FALSE(result.has_value());
    advance(bank::InPasTotalsExchange::sendDelayMs);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->kind, Kind::noAnswer);
  }
  EXPECT_EQ(terminal.connections(), 0);
}

}  // namespace
}  // namespace zelmora::testing
