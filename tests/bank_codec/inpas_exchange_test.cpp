// One InPas purchase or refund against the stand-in and against a terminal
// whose every byte the test writes, on the app's fake clock.

#include "records/printer_device.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/inpas_exchange.h"
#include "support/closed_port.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include "bank_terminals/inpas_terminal_stand_in.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace zelmora::bank {
namespace {

using standin::InPasTerminalStandIn;
using testing::pumpEvents;
using testing::waitUntil;

// A terminal whose bytes the test writes one by one.
class HandTerminal {
 public:
  // Port 0 lets the system pick a free port, which port() then reports. Both handlers run from the
  // event loop, so peer stays null and received stays empty until events have been pumped after
  // the app dialled.
  HandTerminal() {
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
      peer = server.nextPendingConnection();
      silences.keep(peer);  // answered by hand: the fake clock need not wait for it
      QObject::connect(peer, &QTcpSocket::readyRead, [this] { received += peer->readAll(); });
    });
  }
  quint16 port() const { return server.serverPort(); }
  // Needs a connected peer. Tests call it after startPurchaseOn has returned true, since bytes in
  // received prove that the connection handler has set peer.
  void send(const QByteArray& bytes) {
    peer->write(bytes);
    peer->flush();
  }
  // Counts whole copies of the request in everything received so far. The buffer is not cleared
  // between sendings, so a repeat raises the count from 1 to 2, and ACK or EOT bytes in between do
  // not disturb it.
  int requests(const QByteArray& request) const { return int(received.count(request)); }
  QTcpServer server;
  // Owned by the server, as sockets from nextPendingConnection are; it goes when the HandTerminal
  // goes.
  QTcpSocket* peer = nullptr;
  QByteArray received;
  standin::SilentLinks silences;
};

class InPasExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override { setClock(&clock); }
  // The exchange has to go while the fake clock is still installed, because its timers run on that
  // clock. The pump then delivers what its closing left in the event loop, and the global clock
  // pointer is cleared before the fixture's clock is destroyed.
  void TearDown() override {
    exchange.reset();
    pumpEvents();
    setClock(nullptr);
  }

  sales::PrinterDevice deviceOn(quint16 port) {
    sales::PrinterDevice d;
    d.type = QStringLiteral("BANK_TERMINAL");
    d.bankTerminalProtocol = QStringLiteral("inpas");
    d.ipAddress = QStringLiteral("127.0.0.1");
    d.port = port;
    d.terminalId = QStringLiteral("10000001");
    return d;
  }

  static InPasRequest purchase() {
    InPasRequest r;
    r.operationCode = QStringLiteral("1");
    r.amountKopecks = QStringLiteral("15050");
    r.terminalId = QStringLiteral("10000001");
    return r;
  }

  // Replaces any exchange left from before. The callback is in place before start(), so an end
  // reported at once would be counted too. It counts calls instead of setting a flag, which lets a
  // test see a second one; a test that loops must put finished back to 0 itself.
  void start(const sales::PrinterDevice& device, InPasRequest request) {
    exchange = std::make_unique<InPasExchange>(device, std::move(request));
    exchange->onFinished = [this](const InPasResult& r) {
      ++finished;
      result = r;
    };
    exchange->start();
  }

  // Starts a purchase on `terminal` and waits, the clock moving on, until its request has come.
  bool startPurchaseOn(HandTerminal& terminal) {
    // The exchange pauses on the clock before it sends, so the condition itself moves the clock 50
    // ms a turn; with a standing clock the request would not come.
    start(deviceOn(terminal.port()), purchase());
    return waitUntil([&] {
      clock.advanceMs(50);
      return !terminal.received.isEmpty();
    });
  }

  // Real time for the sockets, fake time for the exchange's timers.
  void run(qint64 fakeMs, qint64 stepMs = 50) {
    // Order matters in each turn: sockets first, then the wait for calls on their way, then the
    // clock. Moving the clock first could fire a time-out while an answer was still in the socket.
    // run(200) makes four steps of 50 ms, and the last pump picks up what the final step set off.
    for (qint64 t = 0; t < fakeMs; t += stepMs) {
      pumpEvents(std::chrono::milliseconds(2));
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(stepMs);
    }
    pumpEvents(std::chrono::milliseconds(20));
  }
  // Gives up after 120000 / 50 = 2400 turns without failing, so callers assert finished == 1
  // afterwards. With finished not at 0 on entry the loop would not run at all and an older result
  // would be read.
  void runUntilFinished(qint64 limitFakeMs = 120000) {
    for (qint64 t = 0; t < limitFakeMs && finished == 0; t += 50) {
      pumpEvents(std::chrono::milliseconds(2));
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(50);
    }
    pumpEvents(std::chrono::milliseconds(50));  // anything that would come after the end
  }

  // Declared before the exchange, so it is destroyed after it.
  FakeClock clock;
  std::unique_ptr<InPasExchange> exchange;
  std::optional<InPasResult> result;
  int finished = 0;
};

// One row of the table below: sendings is how many copies of the request the terminal must have
// got, naksFromApp how many 0x15 bytes the app must have written.
struct StandInCase {
  const char* name;
  InPasTerminalStandIn::Script script;
  InPasOutcome outcome;
  int sendings;
  int naksFromApp;
};

// The defaults describe a terminal that approves at once with a status, so a row names just what
// differs from that.
InPasTerminalStandIn::Script script(InPasTerminalStandIn::Delivery delivery, bool approve = true, int naks = 0,
                                    int interim = 0, bool withStatus = true) {
  InPasTerminalStandIn::Script s;
  s.delivery = delivery;
  s.approve = approve;
  s.naks = naks;
  s.interimMessages = interim;
  s.withStatus = withStatus;
  return s;
}

TEST_F(InPasExchangeTest, EveryWayTheStandInAnswersEndsOnce) {
  using D = InPasTerminalStandIn::Delivery;
  // Once the request is out, a missing or unreadable answer is unknownOutcome and not declined,
  // because the terminal may have taken the money. Two NAKs give 1 + 2 = 3 sendings, while a wrong
  // CRC gives one sending and three NAKs from the app: it asks for the answer again, not for the
  // payment.
  const StandInCase cases[] = {
      {"approve", script(D::normal, true, 0, 2), InPasOutcome::approved, 1, 0},
      {"decline", script(D::normal, false), InPasOutcome::declined, 1, 0},
      {"silence", script(D::silent), InPasOutcome::unknownOutcome, 1, 0},
      {"ACK, then silence", script(D::ackOnly), InPasOutcome::unknownOutcome, 1, 0},
      {"link dropped mid-frame", script(D::dropMidFrame), InPasOutcome::unknownOutcome, 1, 0},
      {"answer twice", script(D::answerTwice), InPasOutcome::approved, 1, 0},
      {"split chunks", script(D::splitChunks, true, 0, 1), InPasOutcome::approved, 1, 0},
      {"glued to the ACK", script(D::gluedToAck, true, 0, 1), InPasOutcome::approved, 1, 0},
      {"wrong CRC every time", script(D::badCrc), InPasOutcome::unknownOutcome, 1, 3},
      {"two NAKs, then work", script(D::normal, true, 2), InPasOutcome::approved, 3, 0},
      {"no status", script(D::normal, true, 0, 0, false), InPasOutcome::unknownOutcome, 1, 0},
  };
  for (const StandInCase& c : cases) {
    SCOPED_TRACE(c.name);
    InPasTerminalStandIn terminal;
    ASSERT_NE(terminal.listen(), 0);
    terminal.setScript(QStringLiteral("1"), c.script);
    // Without this the second row would start with finished at 1 and runUntilFinished would return
    // before the exchange had done anything.
    finished = 0;
    result.reset();
    start(deviceOn(terminal.port()), purchase());
    runUntilFinished();
    // Exactly one callback, counted after the closing pump of runUntilFinished, so the second
    // answer of the "answer twice" row must not report again.
    ASSERT_EQ(finished, 1);
    EXPECT_EQ(int(result->outcome), int(c.outcome)) << result->reason.toStdString();
    EXPECT_EQ(terminal.requests().size(), c.sendings);
    EXPECT_EQ(terminal.controlBytes().count('\x15'), c.naksFromApp);
    if (c.outcome == InPasOutcome::approved) {
      EXPECT_TRUE(result->rrn && result->rrn->startsWith(u'5'));
      EXPECT_TRUE(result->authCode && result->authCode->startsWith(u'B'));
      EXPECT_TRUE(terminal.controlBytes().endsWith("\x06\x04"));  // ACK, then EOT
    }
    // After a link dropped mid-frame there is no connection left to carry an EOT, so that row is
    // excluded.
    if (c.outcome == InPasOutcome::unknownOutcome && c.script.delivery != D::dropMidFrame) {
      EXPECT_TRUE(terminal.controlBytes().endsWith('\x04'));
    }
    // The exchange is closed while this row's terminal still exists, and the pump lets the
    // disconnect through before the next row listens.
    exchange.reset();
    pumpEvents(std::chrono::milliseconds(10));
  }
}

TEST_F(InPasExchangeTest, ARefundApprovedReportsTheGroupsRrnAndCode) {
  InPasTerminalStandIn terminal;
  ASSERT_NE(terminal.listen(), 0);
  InPasRequest refund = purchase();
  refund.operationCode = QStringLiteral("4");
  // Unlike the numbers the purchase rows look for, which begin with 5 and B. Finding these in the
  // result shows that the refund kept the values it was given.
  refund.rrn = QStringLiteral("111122223333");
  refund.authCode = QStringLiteral("ZZ9");
  start(deviceOn(terminal.port()), refund);
  runUntilFinished();
  ASSERT_EQ(finished, 1);
  EXPECT_EQ(int(result->outcome), int(InPasOutcome::approved));
  EXPECT_EQ(result->rrn, QStringLiteral("111122223333"));
  EXPECT_EQ(result->authCode, QStringLiteral("ZZ9"));
  ASSERT_EQ(terminal.requests().size(), 1);
  // The same two values must also travel in the request: the RRN in field 14, the authorisation
  // code in field 13, beside the amount in field 0.
  EXPECT_EQ(terminal.requests().front().fields.at(14), QByteArray("111122223333"));
  EXPECT_EQ(terminal.requests().front().fields.at(13), QByteArray("ZZ9"));
  EXPECT_EQ(terminal.requests().front().fields.at(0), QByteArray("15050"));
}

TEST_F(InPasExchangeTest, NothingIsSentWhenThereIsNoTerminalOrTheRequestCannotBeBuilt) {
  InPasTerminalStandIn terminal;
  ASSERT_NE(terminal.listen(), 0);
  const quint16 closedPort = testing::closedPort();
  // Each row stops before a byte is written, which makes connectionError the right outcome: unlike
  // unknownOutcome, it says that no payment can have begun.
  struct Case {
    const char* name;
    sales::PrinterDevice device;
    InPasRequest request;
  };
  sales::PrinterDevice noPort = deviceOn(terminal.port());
  noPort.port.reset();
  InPasRequest cyrillic = purchase();
  cyrillic.terminalId = QStringLiteral("ТЕРМ-1");
  sales::PrinterDevice venueAddress = deviceOn(terminal.port());
  venueAddress.ipAddress = QStringLiteral("192.168.1.20");  // never dialled from a loopback-only run
  // The Cyrillic row has to stay last, because the reason checked after the loop is the one its
  // result left behind.
  const Case cases[] = {{"refused", deviceOn(closedPort), purchase()},
                        {"outside loopback", venueAddress, purchase()},
                        {"no port", noPort, purchase()},
                        {"Cyrillic terminal id", deviceOn(terminal.port()), cyrillic}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    finished = 0;
    start(c.device, c.request);
    runUntilFinished(5000);
    ASSERT_EQ(finished, 1);
    EXPECT_EQ(int(result->outcome), int(InPasOutcome::connectionError));
    EXPECT_FALSE(exchange->requestWritten());
  }
  // The Cyrillic row names a live port, so zero connections also shows that the request is built
  // before the terminal is dialled.
  EXPECT_EQ(terminal.connections(), 0);
  // The reason names the field that could not be encoded; the terminal id travels in field 27.
  EXPECT_TRUE(result->reason.contains(QStringLiteral("field 27")));
}

TEST_F(InPasExchangeTest, AnAckCancelsTheRepeatANakScheduled) {
  HandTerminal terminal;
  ASSERT_TRUE(startPurchaseOn(terminal));
  const QByteArray request = terminal.received;
  terminal.send(QByteArray("\x15\x06", 2));  // NAK, and at once ACK: the terminal took it after all
  // Three times the two-second delay of a repeat, so one that was still scheduled would have gone
  // out by now.
  run(6000);
  EXPECT_EQ(terminal.requests(request), 1);  // never sent again to a terminal at work
  // Fields 25 and 39 both at "1" are read as an approval; field 14 brings the RRN.
  terminal.send(InPasTerminalStandIn::frame({{25, "1"}, {39, "1"}, {14, "999988887777"}}));
  runUntilFinished(5000);
  ASSERT_EQ(finished, 1);
  EXPECT_EQ(int(result->outcome), int(InPasOutcome::approved));
  EXPECT_EQ(terminal.requests(request), 1);
}

TEST_F(InPasExchangeTest, AValidFrameAlsoCancelsTheRepeat) {
  HandTerminal terminal;
  ASSERT_TRUE(startPurchaseOn(terminal));
  const QByteArray request = terminal.received;
  // Here no ACK comes at all: a frame with a good CRC proves just as well that the terminal has
  // the request. Value 53 in field 25 is read as interim, so the exchange stays open.
  terminal.send(QByteArray(1, '\x15') + InPasTerminalStandIn::frame({{25, "53"}}));  // NAK, then an interim message
  run(6000);
  EXPECT_EQ(terminal.requests(request), 1);
  EXPECT_TRUE(terminal.received.endsWith('\x06'));  // the interim message was acknowledged
}

TEST_F(InPasExchangeTest, NakRepeatsAfterTwoSecondsAndThreeInARowEnd) {
  HandTerminal terminal;
  ASSERT_TRUE(startPurchaseOn(terminal));
  const QByteArray request = terminal.received;
  terminal.send(QByteArray(1, '\x15'));
  // 1900 ms is just short of the two-second delay and the next 200 ms lead to 2100, so the repeat
  // must fall between the two checks.
  run(1900);
  EXPECT_EQ(terminal.requests(request), 1);
  run(200);
  EXPECT_EQ(terminal.requests(request), 2);  // asked again, the counter back at 0
  // The first of these schedules another repeat and the third ends the exchange, so the end must
  // also cancel that repeat.
  terminal.send(QByteArray("\x15\x15\x15", 3));
  runUntilFinished(5000);
  ASSERT_EQ(finished, 1);
  EXPECT_EQ(int(result->outcome), int(InPasOutcome::connectionError));  // it never took the request
  EXPECT_TRUE(terminal.received.endsWith('\x04'));
  run(3000);
  EXPECT_EQ(terminal.requests(request), 2);  // the repeat the NAKs scheduled sends nothing after the end
}

// While the terminal owes an answer the exchange is one of the app's calls on their way (a test's fake
// clock stands); a NAK answers it until the repeat goes; a stand-in's silence on purpose holds nothing.
TEST_F(InPasExchangeTest, AnOwedAnswerHoldsAFakeClockUnlessKeptBackOnPurpose) {
  {
    HandTerminal terminal;
    ASSERT_TRUE(startPurchaseOn(terminal));
    EXPECT_EQ(zelmora::testing::callsOnTheirWay(), 0) << "the hand terminal keeps its answers back";
    // Takes back the keep() from the connection handler: from here the terminal counts as one that
    // will answer, and the same open request becomes a call on its way.
    terminal.silences.answering(terminal.peer);
    EXPECT_EQ(zelmora::testing::callsOnTheirWay(), 1) << "owed";
    terminal.send(QByteArray(1, '\x15'));
    ASSERT_TRUE(waitUntil([] { return zelmora::testing::callsOnTheirWay() == 0; })) << "the repeat waits on the clock";
    const QByteArray request = terminal.received;
    // The clock moves until the second request is in and then stands, so no more of the exchange's
    // time-out is used up before the answer is sent.
    ASSERT_TRUE(waitUntil([&] {
      if (terminal.requests(request) < 2) clock.advanceMs(50);
      return terminal.requests(request) == 2;
    }));
    EXPECT_EQ(zelmora::testing::callsOnTheirWay(), 1) << "asked again";
    terminal.send(QByteArray(1, '\x06') + InPasTerminalStandIn::frame({{25, "1"}, {39, "1"}, {14, "999988887777"}}));
    runUntilFinished(5000);
    ASSERT_EQ(finished, 1);
    EXPECT_EQ(zelmora::testing::callsOnTheirWay(), 0);
    // Closed here because the terminal ends with this block.
    exchange.reset();
  }
  for (const auto delivery : {InPasTerminalStandIn::Delivery::silent, InPasTerminalStandIn::Delivery::ackOnly}) {
    InPasTerminalStandIn terminal;
    ASSERT_NE(terminal.listen(), 0);
    terminal.setScript(QStringLiteral("1"), script(delivery));
    start(deviceOn(terminal.port()), purchase());
    ASSERT_TRUE(waitUntil([&] {
      if (terminal.requests().isEmpty()) clock.advanceMs(50);  // the send's own pause
      return standin::HttpStandIn::answersHeldBack() == 1;
    }));
    EXPECT_EQ(zelmora::testing::callsOnTheirWay(), 0) << int(delivery);
    // The request is still open, yet no call is on its way: one in flight less one held back on
    // purpose gives 0, and the clock is free to run to the time-out.
    EXPECT_EQ(cloud::PlainHttpClient::requestsInFlight(), 1);
    exchange.reset();  // a closed exchange owes nothing
    EXPECT_EQ(cloud::PlainHttpClient::requestsInFlight(), 0);
  }
}

TEST_F(InPasExchangeTest, AReplySplitByTcpIsOneReplyAndIsNotRefused) {
  HandTerminal terminal;
  ASSERT_TRUE(startPurchaseOn(terminal));
  const QByteArray reply = InPasTerminalStandIn::frame({{25, "1"}, {39, "1"}, {14, "999988887777"}, {13, "Q1"}});
  // The ACK and the first six bytes of the frame arrive alone; the rest follows 200 ms of fake
  // time later.
  terminal.send(QByteArray(1, '\x06') + reply.left(6));
  run(200);
  terminal.send(reply.mid(6));
  runUntilFinished(5000);
  ASSERT_EQ(finished, 1);
  EXPECT_EQ(int(result->outcome), int(InPasOutcome::approved));
  EXPECT_EQ(result->rrn, QStringLiteral("999988887777"));
  // A NAK here would mean that an incomplete frame had been taken for a damaged one.
  EXPECT_FALSE(terminal.received.contains('\x15'));
}

TEST_F(InPasExchangeTest, ClosingWritesEotUnlessItSucceeded) {
  for (bool succeeded : {false, true}) {
    HandTerminal terminal;
    finished = 0;
    ASSERT_TRUE(startPurchaseOn(terminal));
    // Marks the end of the request, so that the comparison below sees just what close() added.
    const qsizetype before = terminal.received.size();
    exchange->close(succeeded);
    run(200);
    EXPECT_EQ(terminal.received.mid(before), succeeded ? QByteArray() : QByteArray(1, '\x04'));
    run(20000);
    EXPECT_EQ(finished, 0);  // no callback after the close, not even the time-out
    exchange.reset();
  }
}

}  // namespace
}  // namespace zelmora::bank
