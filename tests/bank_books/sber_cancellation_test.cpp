// The cancellation queue against the Sber terminal and relay-box stand-ins:
// stale purchases, the steps of direct and relay-box tasks, and the totals.

#include "bank_books_fixture.h"

#include "relay_box/relay_box_stand_in.h"
#include "relay_box/sber_book_endpoints.h"
#include "services/bank/sber_cancellation_transport.h"
#include "support/fake_clock_drive.h"

namespace zelmora::bank::testing {
namespace {

class SberCancellationTest : public BankBooksFixture {
 protected:
  SberCancellationService& queue() { return SberCancellationService::shared(); }
  // Reads the task from the store, not from the service, so the tests see what a restarted program
  // would find.
  Json task(const char* session) { return get(QStringLiteral("sberCancellation_") + QString::fromLatin1(session)); }
  // A purchase on the stand-in and its task, queued and not stepped yet.
  quint32 queued(const char* session, qint64 kopecks = 15050, qint64 ageMs = 60000) {
    const quint32 id = purchase(kopecks, QStringLiteral("A-1"));
    runVoidTask(queue().queueDirect(device, journal(QString::fromLatin1(session), id, kopecks, QStringLiteral("A-1"), ageMs)));
    return id;
  }
  void stepTask(const char* session, std::function<void()> onTurn = {}) {
    driveVoid(queue().step(task(session), device), 20, std::move(onTurn));
  }
  // This venue's relay box at `port` (a stand-in of the test's own).
  static sales::PrinterDevice trellionAt(quint16 port) {
    sales::PrinterDevice trellion;
    trellion.type = QStringLiteral("TRELLION");
    trellion.id = QStringLiteral("box-1");
    trellion.cloudPrefix = QStringLiteral("abc");
    trellion.organizationId = QStringLiteral("org1");
    trellion.ipAddress = QStringLiteral("127.0.0.1");
    trellion.port = port;
    return trellion;
  }
  // Gives copies in the order of arrival, so the result stays valid while the terminal goes on
  // receiving.
  std::vector<standin::SberTerminalStandIn::Received> framesOf(const QString& op) const {
    std::vector<standin::SberTerminalStandIn::Received> out;
    for (const auto& r : terminal.received()) {
      if (r.operation == op) out.push_back(r);
    }
    return out;
  }
};

TEST_F(SberCancellationTest, AStalePurchaseIsQueuedAtThreeHundredSecondsAndReversedOnce) {
  const quint32 id = purchase(15050, QStringLiteral("A-1"));
  // The purchase is 299 s old, one second short of the limit. After the 1000 ms step below it is
  // exactly 300 s old and is queued, so the limit itself counts as stale.
  const Json record = journal("s-1", id, 15050, QStringLiteral("A-1"), 299000);
  put(BankTerminalService::_directSberOperationKey(device), record);
  const SberCancellationService::Devices devices{std::make_shared<sales::PrinterDevice>(device)};

  runVoidTask(queue().resume(devices));
  EXPECT_FALSE(queue().hasIntent("s-1"));
  EXPECT_EQ(service.loadDirectSberOperation(device)->value("status", ""), "processing");

  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1000);
  driveVoid(queue().resume(devices));
  const Json stored = task("s-1");
  EXPECT_EQ(stored["state"], "complete");
  EXPECT_EQ(stored["resolution"], "reversed");
  // Queueing also settles the journal record of the purchase: it is marked failed and no longer
  // waits for a local commit, so the same purchase is not taken as paid.
  const Json marked = *service.loadDirectSberOperation(device);
  EXPECT_EQ(marked["status"], "failed");
  EXPECT_EQ(marked["cancellationRequested"], true);
  EXPECT_EQ(marked["pendingLocalCommit"], false);

  const auto voids = framesOf(QStringLiteral("VOI"));
  ASSERT_EQ(voids.size(), 1u);
  EXPECT_NE(stored["cancellationRequestId"].get<qint64>(), qint64(id));  // a fresh request id
  EXPECT_TRUE(terminal.operation(id)->cancelled);

  // Later passes leave the finished task alone.
  driveVoid(queue().resume(devices));
  EXPECT_EQ(framesOf(QStringLiteral("VOI")).size(), 1u);
}

TEST_F(SberCancellationTest, ATerminalThatTookTheCancellationAndClosedIsAskedAboutItNeverSentASecond) {
  queued("s-1");
  // The terminal carries out the cancellation but breaks the connection inside its answer. The
  // outcome is unknown to the queue, which is why the task is left in "checking" with the request
  // id already stored.
  terminal.queueScript(QStringLiteral("VOI"), Script{true, Delivery::dropMidFrame, 0, {}});
  stepTask("s-1");
  Json t = task("s-1");
  EXPECT_EQ(t["state"], "checking");
  EXPECT_EQ(t["cancellationPrepared"], true);
  const qint64 cancellationId = t["cancellationRequestId"].get<qint64>();

  // The count before the step is the index of the first frame that the step sends.
  const size_t before = terminal.received().size();
  stepTask("s-1");
  const auto all = terminal.received();
  ASSERT_GT(all.size(), before);
  // The first frame of the next step asks about the cancellation itself.
  EXPECT_EQ(all[qsizetype(before)].operation, QStringLiteral("SRV"));
  // Tag 17 carries the request id as hexadecimal text, so "1A" would be 26. It has to be the id of
  // the cancellation, not that of the purchase.
  EXPECT_EQ(QString::fromLatin1(all[qsizetype(before)].tags.at(QStringLiteral("17"))).toUInt(nullptr, 16),
            quint32(cancellationId));
  EXPECT_EQ(framesOf(QStringLiteral("VOI")).size(), 1u);
  EXPECT_EQ(task("s-1")["state"], "complete");
  EXPECT_EQ(task("s-1")["resolution"], "reversed");
}

TEST_F(SberCancellationTest, TheCancellationAnswerDecidesTheTask) {
  struct Case {
    const char* what;
    Script voi;
    bool otherTerminal;  // the cancellation is answered under another terminal number
    const char* state;
    const char* code;  // resolution or error
    bool rejected;
  };
  // Both decline rows with code 4999 are alike except for "B4", which alone sends the task back to
  // checking as rejected instead of to review. A null code means that the row expects neither a
  // resolution nor an error.
  const Case cases[] = {
      {"approved", Script{true, Delivery::normal, 0, {}}, false, "complete", "reversed", false},
      {"declined 4118", Script{false, Delivery::normal, 0, QStringLiteral("4118")}, false, "checking", nullptr, true},
      {"declined B4", Script{false, Delivery::normal, 0, QStringLiteral("4999"), QStringLiteral("B4")}, false, "checking",
       nullptr, true},
      {"declined otherwise", Script{false, Delivery::normal, 0, QStringLiteral("4999")}, false, "review",
       "cancellation_declined", false},
      {"approved by another terminal", Script{true, Delivery::normal, 0, {}}, true, "checking", nullptr, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The last row changes the terminal number, so it is set again before each purchase is made.
    terminal.setTerminalNumber(QStringLiteral("00912345"));
    const std::string session = "s-" + std::to_string(++n);
    queued(session.c_str());
    terminal.queueScript(QStringLiteral("VOI"), c.voi);
    const size_t srvBefore = framesOf(QStringLiteral("SRV")).size();
    stepTask(session.c_str(), [&]() {
      // The number is switched after the step's first SRV frame has arrived, so the purchase is
      // still asked about under the old number and the cancellation is answered under the new one.
      // An earlier switch would test the purchase status instead.
      if (c.otherTerminal && framesOf(QStringLiteral("SRV")).size() > srvBefore) {
        terminal.setTerminalNumber(QStringLiteral("00999999"));
      }
    });
    const Json t = task(session.c_str());
    EXPECT_EQ(t["state"], c.state) << c.what;
    if (c.code) {
      // A task in review explains itself in "error", a complete one in "resolution".
      EXPECT_EQ(t.value(t["state"] == "review" ? "error" : "resolution", ""), c.code) << c.what;
    }
    EXPECT_EQ(t.value("cancellationRejected", false), c.rejected) << c.what;
    if (c.otherTerminal) {
      // The next step asks about the cancellation and finds it under the other terminal.
      stepTask(session.c_str());
      // An approval from another terminal does not prove that this purchase was reversed, so the
      // task goes to a person instead of being completed.
      EXPECT_EQ(task(session.c_str())["state"], "review");
      EXPECT_EQ(task(session.c_str())["error"], "terminal_identity_mismatch");
    }
  }
}

TEST_F(SberCancellationTest, ThePurchaseStatusDecidesBeforeAnyCancellation) {
  struct Case {
    const char* what;
    bool known;            // the stand-in ran the purchase
    qint64 ageMs;
    bool identity;         // the task carries the terminal's identity
    qint64 taskKopecks;    // the task's amount (the purchase is 15050)
    const char* state;
    const char* code;
  };
  // An unknown purchase counts as not paid while it is at most 86400000 ms old. One second later
  // the terminal's history no longer proves anything and the task goes to review. A wrong amount
  // also stops it, with a different error when the task has no terminal identity to compare.
  const Case cases[] = {
      {"unknown to the terminal", false, 60000, true, 15050, "complete", "not_paid_or_already_reversed"},
      {"unknown after 24 hours", false, 86401000, true, 15050, "review", "history_window_expired"},
      {"unknown at exactly 24 hours", false, 86400000, true, 15050, "complete", "not_paid_or_already_reversed"},
      {"another amount", true, 60000, true, 15000, "review", "original_payment_mismatch"},
      {"no identity, adopted", true, 60000, false, 15050, "complete", "reversed"},
      {"no identity, another amount", true, 60000, false, 15000, "review", "terminal_identity_missing_or_changed"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QString session = QStringLiteral("p-%1").arg(++n);
    const quint32 id = c.known ? purchase(15050, QStringLiteral("B-1")) : 4000000 + quint32(n);
    Json record = journal(session, id, c.taskKopecks, QStringLiteral("B-1"), c.ageMs);
    if (!c.identity) {
      record.erase("bankTerminalNumber");
      record.erase("bankMerchantId");
    }
    runVoidTask(queue().queueDirect(device, record));
    // The temporary string lives until the end of the full statement, so the pointer stays valid
    // for the whole step.
    stepTask(u8(session).c_str());
    const Json t = task(u8(session).c_str());
    EXPECT_EQ(t["state"], c.state) << c.what;
    EXPECT_EQ(t.value(t["state"] == "review" ? "error" : "resolution", ""), c.code) << c.what;
    if (!c.identity && t["state"] == "complete") {
      // The task had no terminal number when it was queued. The matching purchase let it adopt the
      // one the terminal reported.
      EXPECT_EQ(t["bankTerminalNumber"], "00912345") << c.what;
    }
  }
}

TEST_F(SberCancellationTest, QueueingIsOncePerSessionAndAnUnsentRequestNeedsNothing) {
  Json record = journal("s-1", 5, 100, QStringLiteral("ABCDEFGHIJKLMNO"), 0);
  // A request that was never sent cannot have charged anyone, so the task is complete at once and
  // has no resolution to report.
  record["requestMayHaveBeenSent"] = false;
  runVoidTask(queue().queueDirect(device, record));
  Json t = task("s-1");
  EXPECT_EQ(t["state"], "complete");
  EXPECT_FALSE(t.contains("resolution"));
  // The name of 15 characters is cut to its first 10. The four characters of "A-12" further down
  // stay as they are.
  EXPECT_EQ(t["ern"], "ABCDEFGHIJ");
  EXPECT_EQ(t["kind"], "direct");
  EXPECT_EQ(t["deviceKey"], "abc_org1_sber-1");

  record["requestMayHaveBeenSent"] = true;
  runVoidTask(queue().queueDirect(device, record));
  // Queueing the session again, now with the request marked as possibly sent, leaves the stored
  // task exactly as it was.
  EXPECT_EQ(task("s-1"), t);
  // The fallback is the opposite of the expected answer, here and in the refusal below, so a call
  // that gives no answer fails the test.
  EXPECT_TRUE(runTask(queue().beforePayment(device)).value_or(false));

  Json shortName = journal("s-2", 6, 100, QStringLiteral("A-12"), 0);
  runVoidTask(queue().queueDirect(device, shortName));
  EXPECT_EQ(task("s-2")["ern"], "A-12");
  EXPECT_EQ(task("s-2")["state"], "pending");
  // The open task holds the terminal while a payment sheet holds it.
  queue().activeDeviceKeys.insert(SberCancellationService::deviceKey(device));
  EXPECT_FALSE(runTask(queue().beforePayment(device)).value_or(true));
  EXPECT_TRUE(SberCancellationTransport::isRetry(*runTask(queue().checkTotals(device))));
  // The refused payment and the totals that answered "retry" were both decided without contacting
  // the terminal.
  EXPECT_EQ(terminal.connections(), 0);
  // The set belongs to the shared service, so a key left in it would go on blocking this terminal.
  queue().activeDeviceKeys.clear();
}

TEST_F(SberCancellationTest, ARelayBoxTaskIsLeftToTheRelayBoxOnceItTakesTheSession) {
  standin::RelayBoxStandIn box;
  ASSERT_NE(box.start(), 0);
  auto relay = standin::installSberBookEndpoints(box);
  sales::PrinterDevice trellion = trellionAt(box.port());
  const SberCancellationService::Devices devices{std::make_shared<sales::PrinterDevice>(trellion)};

  // This answer does not say that the box has taken over the cancellation, so the task must stay
  // pending and be delivered again.
  relay->stopAnswer = Json{{"status", "processing"}};
  runVoidTask(queue().queueTrellion(trellion, "t-1"));
  driveVoid(queue().deliverTrellion("t-1", devices));
  EXPECT_EQ(task("t-1")["state"], "pending");
  ASSERT_EQ(relay->stops.size(), 1u);
  EXPECT_EQ(relay->stops[0], (Json{{"sessionId", "t-1"}, {"abandonUncommitted", true}}));

  // With this answer the box accepts responsibility, and the next resume pass closes the task on
  // this side.
  relay->stopAnswer = Json{{"cancellationRequested", true}};
  driveVoid(queue().resume(devices));
  EXPECT_EQ(task("t-1")["state"], "complete");
  EXPECT_EQ(task("t-1")["resolution"], "owned_by_trellion");
  // A relay-box task is not an upload of its own.
  EXPECT_TRUE(get(BankOperationSyncService::recordKey("abc", "org1", "term-1", "t-1")).is_null());
}

TEST_F(SberCancellationTest, ShiftTotalsAnswerTheFirstAttemptAndRetryInTheBackground) {
  standin::RelayBoxStandIn box;
  ASSERT_NE(box.start(), 0);
  auto relay = standin::installSberBookEndpoints(box);
  sales::PrinterDevice trellion = trellionAt(box.port());

  // Not approved: three attempts of 60, 60 and 120 s; the caller has the first answer.
  relay->totalsAnswer = Json{{"paymentSuccess", false}};
  const Json first = *drive(queue().checkTotalsForShift(device, trellion));
  EXPECT_EQ(first["approved"], false);
  // The caller already has its answer, while the other attempts still run in the background and
  // have to end before they are counted.
  drain(400);
  ASSERT_EQ(relay->totals.size(), 3u);
  EXPECT_EQ(relay->totals[0]["timeoutSeconds"], 60);
  EXPECT_EQ(relay->totals[1]["timeoutSeconds"], 60);
  EXPECT_EQ(relay->totals[2]["timeoutSeconds"], 120);

  // A first attempt that outlasts 60 s: the caller gets the retry answer, the attempts go on.
  relay->totals.clear();
  standin::HttpAnswer silent;
  silent.neverAnswer = true;
  // The queued answer is used before the endpoint's own handler, so the first attempt hangs and
  // leaves no entry in relay->totals.
  box.http().queue("POST", QStringLiteral("/sberCheckTotals"), silent);
  relay->totalsAnswer = Json{{"paymentSuccess", true}};
  // The task is kept without being driven to its end, so the terminal is still taken when the
  // second run asks for it.
  auto running = queue().checkTotalsForShift(device, trellion);
  // A second run on the same terminal answers retry at once.
  const Json second = *runTask(queue().checkTotalsForShift(device, trellion));
  EXPECT_TRUE(SberCancellationTransport::isRetry(second));
  const qint64 started = clock.monotonicMs();
  const Json late = *drive(std::move(running), 100);
  EXPECT_TRUE(SberCancellationTransport::isRetry(late));
  EXPECT_GE(clock.monotonicMs() - started, 60000);
  // The clock moves in steps of 100 ms, so the caller may be released a little after 60 s, but
  // well before a further attempt could run into its own limit.
  EXPECT_LT(clock.monotonicMs() - started, 61000);
  drain(1000);
  EXPECT_EQ(relay->totals.size(), 1u);  // the approved second attempt; the silent first was never recorded
}

TEST_F(SberCancellationTest, DirectTotalsGoToTheTerminal) {
  const Json answer = *drive(queue().checkTotals(device, 60000));
  EXPECT_EQ(answer["approved"], true);
  EXPECT_EQ(answer["resolution"], "success");
  EXPECT_EQ(answer["bankTerminalNumber"], "00912345");
  EXPECT_EQ(received(QStringLiteral("SRV")), 1);
  // The terminal's key must be released when the totals are done, or later payments and totals on
  // it would be held off.
  EXPECT_FALSE(queue().activeDeviceKeys.count(SberCancellationService::deviceKey(device)));
}

}  // namespace
}  // namespace zelmora::bank::testing
