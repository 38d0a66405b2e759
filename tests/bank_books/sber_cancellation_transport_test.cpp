// The one-shot exchanges: frames of another ERN or sender are dropped until
// the read deadline, a reply for another request id ends at once, and a
// totals answer of 4311 or 4316 is failed.

#include "bank_books_fixture.h"

#include "services/bank/sber_cancellation_transport.h"
#include "support/closed_port.h"

namespace zelmora::bank::testing {
namespace {

using zelmora::testing::closedPort;

class SberCancellationTransportTest : public BankBooksFixture {
 protected:
  SberCancellationTransport transport;
};

TEST_F(SberCancellationTransportTest, ForeignFramesAreDroppedUntilTheReadDeadline) {
  const quint32 id = purchase(5000, QStringLiteral("T-1"));
  struct Case {
    const char* what;
    Delivery delivery;
    qint64 atLeastMs;  // from the start, the 1 s pause included
    qint64 atMostMs;
  };
  const Case cases[] = {{"another ERN", Delivery::otherErn, 31000, 32000},
                        {"another sender", Delivery::otherSender, 31000, 32000},
                        {"silence", Delivery::silent, 31000, 32000}};
  for (const Case& c : cases) {
    terminal.queueScript(QStringLiteral("SRV"), Script{true, c.delivery, 0, {}});
    const qint64 started = clock.monotonicMs();
    const Json answer = *drive(transport.query(device, QStringLiteral("T-1"), id), 50);
    EXPECT_TRUE(SberCancellationTransport::isRetry(answer)) << c.what;
    EXPECT_GE(clock.monotonicMs() - started, c.atLeastMs) << c.what;
    EXPECT_LE(clock.monotonicMs() - started, c.atMostMs) << c.what;
  }
  const Json answer = *drive(transport.query(device, QStringLiteral("T-1"), id));
  EXPECT_EQ(answer["approved"], true);
  EXPECT_EQ(answer["requestIdMatched"], true);  // no 5F0A, accepted under the strict check
  EXPECT_EQ(answer["amountKopecks"], 5000);
}

TEST_F(SberCancellationTransportTest, TotalsAnswersFailedForUnknownAndScheduledCodes) {
  for (const char* code : {"4311", "4316"}) {
    terminal.queueScript(QStringLiteral("SRV"), Script{false, Delivery::normal, 0, QString::fromLatin1(code)});
    const Json answer = *drive(transport.totals(device, 60000));
    EXPECT_EQ(answer["resolution"], "failed") << code;
    EXPECT_EQ(answer["approved"], false) << code;
  }
  device.port = closedPort();  // nobody listens: retry, nothing thrown
  const qint64 started = clock.monotonicMs();
  EXPECT_TRUE(SberCancellationTransport::isRetry(*drive(transport.totals(device, 60000))));
  // The refusal ends the connect at once: the pause before it is all the time taken, not the connect time-out.
  EXPECT_LT(clock.monotonicMs() - started, SberCancellationTransport::pauseMs + 200);
}

}  // namespace
}  // namespace zelmora::bank::testing
