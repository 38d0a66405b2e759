// The bank-operation upload: the merge of journal records and tasks, the
// fingerprint, the batches to the cloud stand-in, acknowledgements, closures
// and a cloud that fails or stalls.

#include "bank_books_fixture.h"

#include "cloud/bank_operation_endpoints.h"
#include "support/cloud_stand_ins.h"
#include "support/fake_clock_drive.h"

#include <QUuid>

namespace zelmora::bank::testing {
namespace {

class BankOperationSyncTest : public BankBooksFixture, public zelmora::testing::CloudStandInsHolder {
 protected:
  void SetUp() override {
    BankBooksFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(startCloudStandIns());
    uploads = standin::installBankOperationEndpoints(mobile);
    put("terminalToken", "token-1");
  }
  BankOperationSyncService& upload() { return BankOperationSyncService::shared(); }
  // The cloud prefix and organization are fixed. The owner is a parameter because a record is
  // stored under the terminal that owns the session, and one test looks under "term-2" as well.
  QString key(const QString& session, const char* owner = "term-1") {
    return BankOperationSyncService::recordKey("abc", "org1", QString::fromLatin1(owner), session);
  }
  // The "kind" field is included so that the first test can see it removed from the stored
  // operation. The amount is in kopecks, so 15050 is 150.50 roubles.
  Json op(const char* session, const char* status, const char* updated) {
    return Json{{"sessionId", session}, {"status", status}, {"tag", "PUR"}, {"operationAmountKopecks", 15050},
                {"kind", "direct"}, {"updatedDateTime", updated}};
  }
  // A step of 0 keeps the fake clock still during the pass. The default lets it run, which a pass
  // needs when it has to reach a time limit.
  void syncNow(qint64 stepMs = 20) { driveVoid(upload().sync(mobile.host(), {}), stepMs); }

  // Shared with the installed endpoints: they append the posted bodies here, and a test steers
  // their answers through the acknowledge and closures members.
  std::shared_ptr<standin::BankOperationUploads> uploads;
};

TEST_F(BankOperationSyncTest, MergesNewerStatesAndFingerprintsTheSortedOperation) {
  runVoidTask(upload().record(device, op("s-1", "queued", "2024-03-05T11:00:00Z")));
  // An identical second recording must not count as a change, which is why the revision is still 1
  // below.
  runVoidTask(upload().record(device, op("s-1", "queued", "2024-03-05T11:00:00Z")));
  Json stored = get(key("s-1"));
  EXPECT_EQ(stored["revision"], 1);
  EXPECT_EQ(stored["terminalId"], "term-1");
  const Json operation = stored["operation"];
  EXPECT_FALSE(operation.contains("kind"));
  EXPECT_EQ(operation["bankTerminalId"], "sber-1");
  EXPECT_EQ(operation["bankTerminalIpAddress"], "127.0.0.1");
  EXPECT_EQ(operation["bankTerminalPort"], terminal.port());
  EXPECT_EQ(operation["cloudPrefix"], "abc");

  // The fingerprint, computed on its own: UUID v5 (URL namespace) of the compact JSON with sorted keys.
  const nlohmann::json sorted = nlohmann::json::parse(operation.dump());
  // nlohmann::json keeps object keys sorted, so parsing the dumped operation again sorts it
  // whatever order the store used. The hash covers the operation as stored, with the bank terminal
  // fields added and "kind" removed.
  const QUuid expected = QUuid::createUuidV5(QUuid(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8")),
                                             QByteArray::fromStdString(sorted.dump()));
  EXPECT_EQ(stored["fingerprint"], expected.toString(QUuid::WithoutBraces).toStdString());

  // The rows run one after another on the same record, so the expected revisions add up (1, 2, 3,
  // 4) and a row cannot be moved or dropped alone.
  struct Case {
    const char* what;
    Json record;
    int revision;
    const char* status;
  };
  Json withNull = op("s-1", "processing", "2024-03-05T11:00:02Z");
  withNull["rrn"] = nullptr;
  // The status "x" is a filler that is erased on the next line. The row then adds an rrn while
  // "processing" from the earlier rows has to survive the merge.
  Json withoutStatus = op("s-1", "x", "2024-03-05T11:00:03Z");
  withoutStatus.erase("status");
  withoutStatus["rrn"] = "R-7";
  const Case cases[] = {
      {"older state", op("s-1", "failed", "2024-03-05T10:59:59Z"), 1, "queued"},
      {"equal time merges", op("s-1", "processing", "2024-03-05T11:00:00Z"), 2, "processing"},
      {"a null overwrites", withNull, 3, "processing"},
      {"an absent field keeps its value", withoutStatus, 4, "processing"},
  };
  // The first row is one second older than the stored 11:00:00 and changes nothing. The second has
  // exactly the stored time and is merged, so a state is refused for being older, not for being
  // equally old.
  for (const Case& c : cases) {
    runVoidTask(upload().record(device, c.record));
    stored = get(key("s-1"));
    EXPECT_EQ(stored["revision"], c.revision) << c.what;
    EXPECT_EQ(stored["operation"]["status"], c.status) << c.what;
  }
  EXPECT_EQ(stored["operation"]["rrn"], "R-7");

  // Without a stamp every recording is a new state.
  Json unstamped = Json{{"sessionId", "s-2"}, {"status", "queued"}};
  // This record has no updatedDateTime. The content recorded after the one-second step is the
  // same, yet the revision goes to 2.
  runVoidTask(upload().record(device, unstamped));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1000);
  runVoidTask(upload().record(device, unstamped));
  EXPECT_EQ(get(key("s-2"))["revision"], 2);
  runVoidTask(upload().record(device, Json{{"status", "queued"}}));  // no session: dropped
}

TEST_F(BankOperationSyncTest, UploadsAtMostAHundredInKeyOrderAndDropsAcknowledgedOperations) {
  for (int i = 0; i <= 100; ++i) {
    // The number is padded to three digits so that text order equals numeric order. Without
    // padding "s-10" would sort before "s-2" and the batch boundary would fall elsewhere.
    const std::string session = QStringLiteral("s-%1").arg(i, 3, 10, QLatin1Char('0')).toStdString();
    runVoidTask(upload().record(device, op(session.c_str(), "queued", "2024-03-05T11:00:00Z")));
  }
  // The clock stands through these passes: a loaded machine's long walk must not carry it past the 10 s.
  syncNow(0);
  ASSERT_EQ(uploads->bodies.size(), 1u);
  const Json sent = uploads->bodies[0]["bankOperations"];
  ASSERT_EQ(sent.size(), 100u);
  EXPECT_EQ(sent[0]["sessionId"], "s-000");
  EXPECT_EQ(sent[99]["sessionId"], "s-099");
  EXPECT_EQ(sent[0]["sourceRevision"], 1);
  EXPECT_EQ(sent[0]["terminalId"], "term-1");
  // The acknowledged record stays in the store without its payload. Session s-100 is the 101st in
  // key order, missed the batch of 100 and keeps its payload for the next pass.
  EXPECT_FALSE(get(key("s-000")).contains("operation"));
  EXPECT_TRUE(get(key("s-100")).contains("operation"));

  syncNow(0);  // within 10 s of the last start: no pass
  EXPECT_EQ(uploads->bodies.size(), 1u);
  zelmora::testing::awaitCallsBeforeFakeStep();
  // The clock stood still since the first pass, so exactly 10000 ms have gone by, and that is
  // already enough for a new pass.
  clock.advanceMs(10000);
  syncNow();
  ASSERT_EQ(uploads->bodies.size(), 2u);
  ASSERT_EQ(uploads->bodies[1]["bankOperations"].size(), 1u);
  EXPECT_EQ(uploads->bodies[1]["bankOperations"][0]["sessionId"], "s-100");

  // The same state again writes nothing and sends nothing.
  runVoidTask(upload().record(device, op("s-000", "queued", "2024-03-05T11:00:00Z")));
  // What remains of the record after the acknowledgement is enough to recognise a repeated state.
  // If the payload came back here, the next pass would upload it again.
  EXPECT_FALSE(get(key("s-000")).contains("operation"));
}

TEST_F(BankOperationSyncTest, AnUnacknowledgedRevisionIsSentAgain) {
  uploads->acknowledge = [](const nlohmann::ordered_json&) { return false; };
  runVoidTask(upload().record(device, op("s-1", "queued", "2024-03-05T11:00:00Z")));
  syncNow();
  EXPECT_TRUE(get(key("s-1")).contains("operation"));
  uploads->acknowledge = nullptr;
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(10000);
  syncNow();
  ASSERT_EQ(uploads->bodies.size(), 2u);
  EXPECT_FALSE(get(key("s-1")).contains("operation"));
}

TEST_F(BankOperationSyncTest, ClosuresCompleteReviewTasksOnlyWhenEverythingMatches) {
  const Json deviceJson = device.toJson();
  // The tasks share request id 7 and original RRN "R1" and differ in session and state, so each
  // mismatch below has a single cause.
  auto review = [&](const char* session, const char* state) {
    return Json{{"sessionId", session}, {"kind", "direct"}, {"state", state}, {"device", deviceJson},
                {"requestId", 7}, {"cancellationOriginalRrn", "R1"}, {"requestedAt", "2024-03-05T11:00:00Z"},
                {"updatedDateTime", "2024-03-05T11:00:00Z"}, {"error", "cancellation_declined"}};
  };
  put(QStringLiteral("sberCancellation_c-1"), review("c-1", "review"));
  put(QStringLiteral("sberCancellation_c-2"), review("c-2", "pending"));
  put(QStringLiteral("sberCancellation_c-3"), review("c-3", "review"));
  syncNow();  // the backfill records both tasks; they go up and are acknowledged
  ASSERT_EQ(uploads->bodies.size(), 1u);
  EXPECT_EQ(uploads->bodies[0]["bankOperations"].size(), 3u);

  // The closures are set after the first pass, when the tasks have already gone up. c-1 matches in
  // full. c-2 has the right ids but is still pending, and c-3 is in review but its request id is
  // 7, not 8.
  uploads->closures = Json::array({Json{{"sessionId", "c-1"}, {"requestId", 7}, {"originalRrn", "R1"}},
                                   Json{{"sessionId", "c-2"}, {"requestId", 7}, {"originalRrn", "R1"}},
                                   Json{{"sessionId", "c-3"}, {"requestId", 8}, {"originalRrn", "R1"}}});
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(10000);
  syncNow();
  ASSERT_EQ(uploads->bodies.size(), 2u);
  EXPECT_TRUE(uploads->bodies[1]["bankOperations"].empty());  // an empty post still fetches closures
  const Json closed = get(QStringLiteral("sberCancellation_c-1"));
  EXPECT_EQ(closed["state"], "complete");
  EXPECT_EQ(closed["resolution"], "manual_close_bank_reversal_unconfirmed");
  EXPECT_EQ(get(QStringLiteral("sberCancellation_c-2"))["state"], "pending");
  EXPECT_EQ(get(QStringLiteral("sberCancellation_c-3"))["state"], "review");
  // Completing the task is itself a new state to upload, so the record has a payload again, now
  // with the cancellation outcome.
  const Json merged = get(key("c-1"));
  EXPECT_EQ(merged["operation"]["cancellationState"], "complete");
  EXPECT_EQ(merged["operation"]["cancellationResolution"], "manual_close_bank_reversal_unconfirmed");
}

TEST_F(BankOperationSyncTest, AFailingOrStalledCloudKeepsTheRecordsForTheNextPass) {
  runVoidTask(upload().record(device, op("s-1", "queued", "2024-03-05T11:00:00Z")));
  standin::HttpAnswer failing = standin::HttpAnswer::json("{}", 500);
  standin::HttpAnswer stalled;
  stalled.neverAnswer = true;
  // Queued answers are used up in order: the three 500s by the first pass, the stalled one by the
  // second. The third pass finds the queue empty and gets the endpoint's normal answer.
  for (const standin::HttpAnswer& a : {failing, failing, failing, stalled}) mobile.http().queue("POST", "/bankOperationSync", a);
  syncNow();  // three attempts answered 500
  EXPECT_TRUE(get(key("s-1")).contains("operation"));
  EXPECT_FALSE(upload().isSyncing());
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(10000);
  const qint64 started = clock.monotonicMs();
  syncNow();  // the stalled call ends at the pass's 10 s limit
  // The bound leaves 2 s above the pass limit, because the fake clock moves in steps while the
  // pass winds up.
  EXPECT_LE(clock.monotonicMs() - started, 12000);
  EXPECT_TRUE(get(key("s-1")).contains("operation"));
  EXPECT_FALSE(upload().isSyncing());
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(10000);
  syncNow();
  EXPECT_FALSE(get(key("s-1")).contains("operation"));
}

TEST_F(BankOperationSyncTest, ASessionOfAnotherTerminalStaysWithItsOwner) {
  // A session already known under term-2, with no payload waiting. The fingerprint "x" cannot
  // equal a computed UUID and the stamp is older, so the recording below counts as a change.
  put(key("f-1", "term-2"), Json{{"revision", 1}, {"fingerprint", "x"}, {"updatedDateTime", "2024-03-05T10:00:00Z"},
                                 {"cloudPrefix", "abc"}, {"organizationId", "org1"}, {"terminalId", "term-2"},
                                 {"sessionId", "f-1"}});
  runVoidTask(upload().record(device, op("f-1", "failed", "2024-03-05T11:00:00Z")));
  // The recording comes from this terminal's device, yet it must raise the owner's revision and
  // not create a second record under term-1. Two records would let both terminals upload the same
  // session.
  EXPECT_TRUE(get(key("f-1")).is_null());
  EXPECT_EQ(get(key("f-1", "term-2"))["revision"], 2);
  syncNow();
  ASSERT_EQ(uploads->bodies.size(), 1u);
  EXPECT_TRUE(uploads->bodies[0]["bankOperations"].empty());
}

}  // namespace
}  // namespace zelmora::bank::testing
