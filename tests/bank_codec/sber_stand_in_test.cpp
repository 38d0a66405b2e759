// The Sber stand-in read through the app's codec: its operation log answers
// status queries, cancellations and totals whatever became of the client,
// and its deliveries differ the way they are told to.

#include "records/check.h"
#include "records/fiscal_group.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/sber_frame_reader.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"

#include "bank_terminals/sber_terminal_stand_in.h"

#include <QTcpSocket>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace zelmora::bank {
namespace {

using standin::SberTerminalStandIn;
using testing::runTask;

class SberStandInTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(terminal.listen(), 0); }

  // One connection per exchange, as the app opens them.
  TlvRecords exchange(const QByteArray& request, int skipFrames = 0) {
    // The socket is local, so the connection closes when the helper returns. The reader is
    // attached before the request is written, so it is already in place when the first byte of the
    // answer comes.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, terminal.port());
    EXPECT_TRUE(socket.waitForConnected(5000));
    SberFrameReader reader;
    reader.attach(&socket);
    socket.write(request);
    // Interim frames come before the final answer. With skipFrames = 1 the first frame is read and
    // dropped, and the second is the one decoded.
    for (int i = 0; i < skipFrames; ++i) runTask(reader.readFrame(5000));
    // The frame is dereferenced directly, so this helper is for scripts that do answer. Use
    // sendAndLeave() for a silent one.
    return service.decodeTLVStrict(*runTask(reader.readFrame(5000)));
  }
  void sendAndLeave(const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, terminal.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(request);
    socket.flush();
    ASSERT_TRUE(testing::waitUntil([&] { return terminal.received().size() > received; }));
    received = terminal.received().size();
  }
  // The default of 15050 kopecks is 150.50. The check has a 13-character name, but the codec sends
  // its first ten characters, which is why the status queries below ask for A-2024-000.
  QByteArray purchase(quint32 id, qint64 kopecks = 15050) {
    sales::Check check;
    check.checkHumanName = QStringLiteral("A-2024-000123");
    return service.createTLVMessageForTerminal(QStringLiteral("PUR"), check, sales::FiscalGroup(), kopecks, id);
  }
  // The marker keeps a missing tag apart from one that is present but empty.
  static QString value(const TlvRecords& r, const char* tag) {
    return tlvTagValue(r, QString::fromLatin1(tag)).value_or(QStringLiteral("<none>"));
  }

  SberTerminalStandIn terminal;
  BankTerminalService service;
  // Number of logged requests that sendAndLeave() has already waited for.
  qsizetype received = 0;
};

TEST_F(SberStandInTest, StatusOfAPurchaseWhoseClientWentAway) {
  SberTerminalStandIn::Script silent;
  silent.delivery = SberTerminalStandIn::Delivery::silent;
  terminal.queueScript(QStringLiteral("PUR"), silent);
  sendAndLeave(purchase(41));
  // Fatal, because the next lines dereference the logged operation.
  ASSERT_TRUE(terminal.operation(41));
  EXPECT_TRUE(terminal.operation(41)->approved);
  EXPECT_EQ(terminal.operation(41)->amountKopecks, 15050);
  EXPECT_EQ(terminal.received().front().operation, QStringLiteral("PUR"));

  // The query goes out on a new connection and names the purchase by its request id, so nothing
  // here depends on the socket that was dropped.
  const TlvRecords status = exchange(service.createSberStatusRequestMessage(QStringLiteral("A-2024-000"), 41));
  EXPECT_TRUE(service.isApprovedSberStatusWithoutRequestId(status, QStringLiteral("A-2024-000")));
  EXPECT_EQ(value(status, "98"), terminal.operation(41)->rrn);
  EXPECT_EQ(value(status, "84"), QStringLiteral("15050"));

  const TlvRecords unknown = exchange(service.createSberStatusRequestMessage(QStringLiteral("A-2024-000"), 42));
  EXPECT_EQ(value(unknown, "A5"), QStringLiteral("4311"));
  EXPECT_FALSE(service.isApprovedSberStatusWithoutRequestId(unknown, QStringLiteral("A-2024-000")));
}

TEST_F(SberStandInTest, CancellationByRrnThenStatusAndTotals) {
  const TlvRecords paid = exchange(purchase(50));
  EXPECT_EQ(value(paid, "A1"), QStringLiteral("Y"));
  EXPECT_EQ(service.getDirectSberResponseRequestId(paid), 50u);
  const QString rrn = value(paid, "98");
  (void)exchange(purchase(51, 999));
  EXPECT_EQ(value(exchange(service.terminalCheckTotalsTlv()), "1F1A").contains(QStringLiteral("Оплат: 2")), true);

  // The cancellation has its own request id, 52, and points at purchase 50 through the RRN. The
  // terminal number from tag 9D of the paid answer travels back in tag 5F65.
  const TlvRecords voided = exchange(service.createSberCancellationMessage(15050, QStringLiteral("A-2024-000"), 52, rrn,
                                                                           value(paid, "9D")));
  EXPECT_EQ(value(voided, "81"), QStringLiteral("VOI"));
  EXPECT_EQ(value(voided, "A1"), QStringLiteral("Y"));
  EXPECT_EQ(service.getDirectSberResponseRequestId(voided), 52u);
  EXPECT_EQ(terminal.received().back().tags.at(QStringLiteral("5F65")), value(paid, "9D").toLatin1());

  // The query still names the purchase's id, 50, but once cancelled it must no longer pass as
  // approved.
  EXPECT_FALSE(service.isApprovedSberStatusWithoutRequestId(
      exchange(service.createSberStatusRequestMessage(QStringLiteral("A-2024-000"), 50)), QStringLiteral("A-2024-000")));
  const TlvRecords again = exchange(service.createSberCancellationMessage(15050, QStringLiteral("A-2024-000"), 53, rrn,
                                                                          value(paid, "9D")));
  EXPECT_EQ(value(again, "A1"), QStringLiteral("N"));  // nothing left to cancel
  EXPECT_EQ(value(again, "A5"), QStringLiteral("4311"));
  // Two purchases less one cancelled leave one. The refused second cancellation must not lower the
  // count again.
  EXPECT_TRUE(value(exchange(service.terminalCheckTotalsTlv()), "1F1A").contains(QStringLiteral("Оплат: 1")));
}

TEST_F(SberStandInTest, ToldDeliveriesAndDeclines) {
  using D = SberTerminalStandIn::Delivery;
  struct Case {
    D delivery;
    const char* tag;
    const char* expected;
  };
  // The purchase below is sent with id 10, which travels as 0A000000, low byte first. The altered
  // answer carries 0B000000, which is 11.
  const Case cases[] = {{D::otherRequestId, "5F0A", "0B000000"}, {D::otherErn, "83", "OTHER-ERN"},
                        {D::otherSender, "82", "otherPOS"}};
  for (const Case& c : cases) {
    SberTerminalStandIn::Script s;
    s.delivery = c.delivery;
    terminal.queueScript(QStringLiteral("PUR"), s);
    const TlvRecords r = exchange(purchase(10));
    QString got = value(r, c.tag);
    // Tag 5F0A holds four binary bytes, so its decoded text cannot be compared with the expected
    // digits. The record's hex form is used for that tag.
    for (const TlvRecord& rec : r) {
      if (rec.tag == u"5F0A" && QString::fromLatin1(c.tag) == u"5F0A") got = rec.hex;
    }
    EXPECT_EQ(got, QString::fromLatin1(c.expected));
  }
  SberTerminalStandIn::Script decline;
  decline.approve = false;
  decline.errorCode = QStringLiteral("4119");
  decline.interimMessages = 1;
  terminal.queueScript(QStringLiteral("PUR"), decline);
  // One interim message is scripted, so one frame is skipped to reach the decline.
  const TlvRecords declined = exchange(purchase(12), 1);
  EXPECT_EQ(value(declined, "A1"), QStringLiteral("N"));
  EXPECT_EQ(value(declined, "A5"), QStringLiteral("4119"));
  EXPECT_EQ(value(declined, "98"), QStringLiteral("<none>"));
}

// A test's fake clock stands while the app waits on the terminal's link for an answer, as it does for
// its HTTP calls, unless the stand-in keeps silent on purpose (the clock is then meant to reach the
// read's bound); a dropped link ends both counts.
TEST_F(SberStandInTest, AWaitForTheAnswerHoldsAFakeClockUnlessTheStandInKeepsSilent) {
  using D = SberTerminalStandIn::Delivery;
  for (const D delivery : {D::normal, D::silent, D::interimOnly, D::otherErn}) {
    SCOPED_TRACE(int(delivery));
    SberTerminalStandIn::Script s;
    s.delivery = delivery;
    // An interimOnly delivery needs a message to send; the other deliveries get none.
    s.interimMessages = delivery == D::interimOnly ? 1 : 0;
    terminal.queueScript(QStringLiteral("PUR"), s);
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, terminal.port());
    ASSERT_TRUE(socket->waitForConnected(5000));
    SberFrameReader reader;
    reader.attach(socket.get());
    EXPECT_EQ(testing::callsOnTheirWay(), 0) << "no wait yet";
    socket->write(purchase(20));
    if (delivery == D::normal) {
      // A QCoro task runs as soon as it is created, up to its first suspension. The wait is
      // therefore counted before runTask() drives it to the end.
      QCoro::Task<QByteArray> reading = reader.readFrame(5000);
      EXPECT_EQ(testing::callsOnTheirWay(), 1) << "the answer is owed";
      EXPECT_FALSE(runTask(std::move(reading)).value_or(QByteArray()).isEmpty());
      EXPECT_EQ(testing::callsOnTheirWay(), 0) << "answered";
      continue;
    }
    // These two deliveries send one frame before going quiet. It has to be read first, or the wait
    // below would end on it.
    if (delivery == D::interimOnly) runTask(reader.readFrame(5000));
    if (delivery == D::otherErn) runTask(reader.readFrame(5000));  // another's answer, dropped by the app
    ASSERT_TRUE(testing::waitUntil([&] { return standin::HttpStandIn::answersHeldBack() == 1; }));
    bool ended = false;
    // The lambda takes pointers as parameters and captures nothing. Parameters are copied into the
    // coroutine frame, while captures would die with the temporary closure.
    auto waiting = [](SberFrameReader* r, bool* done) -> QCoro::Task<void> {
      try {
        co_await r->readFrame(5000);
      } catch (const TerminalSocketError&) {
      }
      *done = true;
    }(&reader, &ended);
    EXPECT_EQ(testing::callsOnTheirWay(), 0) << "kept silent on purpose";
    // Dropping the link ends the pending read without moving any clock to its 5000 ms bound.
    socket->abort();
    socket.reset();
    ASSERT_TRUE(testing::waitUntil([&] { return ended; }));
    EXPECT_EQ(cloud::PlainHttpClient::requestsInFlight(), 0);
    // The held-back count must return to zero, because the next case waits for it to be exactly 1.
    EXPECT_TRUE(testing::waitUntil([&] { return standin::HttpStandIn::answersHeldBack() == 0; }));
  }
}

}  // namespace
}  // namespace zelmora::bank
