// The direct Sber journal: its keys, the identity test, the conditional
// update, the hand-off to the upload and the settlement against a closed check.

#include "bank_books_fixture.h"

#include "services/bank/bank_operation_sync_store.h"
#include "support/fake_clock_drive.h"

namespace zelmora::bank::testing {
namespace {

// The tests write the journal through the bank terminal service and read back three places in the
// store: the terminal's single journal slot, the upload record of the session, and the archive of
// settled operations. Saving or updating the journal also hands the operation to the upload, so
// the upload record's revision shows whether a hand-off took place. Conditional changes first
// compare the caller's record with the stored one and give false when they describe different
// operations. The clock is moved by hand where a later state needs a later stamp.
class DirectSberJournalTest : public BankBooksFixture {
 protected:
  // Holds the five values that identify an operation (session, request id, check, tag and amount)
  // plus a status and a creation time, which do not count for identity.
  Json record(const char* session = "s-1") {
    return Json{{"sessionId", session}, {"status", "queued"}, {"requestId", 7}, {"checkTechnicalName", "tech-A"},
                {"tag", "PUR"}, {"operationAmountKopecks", 10000}, {"createdDateTime", u8(isoAgo(0))}};
  }
  // Upload records are keyed by the terminal "term-1" and the session, while the journal key uses
  // the bank device's own id, "sber-1".
  QString uploadKey(const char* session) {
    return BankOperationSyncService::recordKey("abc", "org1", "term-1", QString::fromLatin1(session));
  }
};

TEST_F(DirectSberJournalTest, KeysNameTheTerminalByCloudOrganizationAndIdOrAddress) {
  struct Case {
    std::optional<QString> prefix, organization, id, address;
    std::optional<qint64> port;
    const char* key;
    const char* cancellationKey;
  };
  // The two formats treat missing values differently. Without prefix and organization the journal
  // key joins empty strings, giving three underscores before "d1", while the cancellation key
  // spells out "null". Without id and address they end in "unknown:0" and "null:null". Stored
  // records are found by these keys, so a changed format would leave existing ones unread.
  const Case cases[] = {
      {"abc", "org1", "d1", std::nullopt, std::nullopt, "directSberOperation_abc_org1_d1", "abc_org1_d1"},
      {std::nullopt, std::nullopt, "d1", std::nullopt, std::nullopt, "directSberOperation___d1", "null_null_d1"},
      {"abc", "org1", std::nullopt, std::nullopt, std::nullopt, "directSberOperation_abc_org1_unknown:0",
       "abc_org1_null:null"},
      {"abc", "org1", std::nullopt, "192.168.1.20", 8888, "directSberOperation_abc_org1_192.168.1.20:8888",
       "abc_org1_192.168.1.20:8888"},
  };
  for (const Case& c : cases) {
    sales::PrinterDevice d;
    d.cloudPrefix = c.prefix;
    d.organizationId = c.organization;
    d.id = c.id;
    d.ipAddress = c.address;
    d.port = c.port;
    EXPECT_EQ(BankTerminalService::_directSberOperationKey(d), QString::fromLatin1(c.key));
    EXPECT_EQ(SberCancellationService::deviceKey(d), QString::fromLatin1(c.cancellationKey));
  }
  // The archive key ends with the session, so settled operations of one terminal can lie side by
  // side, whereas the journal key holds one record per terminal.
  EXPECT_EQ(BankTerminalService::_resolvedDirectSberOperationKey(device, "s-9"),
            QStringLiteral("resolvedDirectSberOperation_abc_org1_sber-1_s-9"));
}

TEST_F(DirectSberJournalTest, IdentityComparesFiveValuesByValue) {
  struct Case {
    const char* what;
    Json change;  // applied to the expected record
    bool same;
  };
  // Each row changes at most one value of the expected record. The amounts 10000 and 10000.0 are
  // equal because JSON numbers are compared by numeric value, while a null session is not equal to
  // "s-1".
  const Case cases[] = {
      {"equal", Json::object(), true},
      {"100 equals 100.0", Json{{"operationAmountKopecks", 10000.0}}, true},
      {"amount alone", Json{{"operationAmountKopecks", 10001}}, false},
      {"request id", Json{{"requestId", 8}}, false},
      {"tag", Json{{"tag", "REF"}}, false},
      {"check", Json{{"checkTechnicalName", "tech-B"}}, false},
      {"null session", Json{{"sessionId", nullptr}}, false},
      {"status does not count", Json{{"status", "success"}}, true},
  };
  for (const Case& c : cases) {
    Json expected = record();
    for (auto it = c.change.begin(); it != c.change.end(); ++it) expected[it.key()] = it.value();
    EXPECT_EQ(BankTerminalService::_sameDirectSberOperation(record(), expected), c.same) << c.what;
  }
  // A missing session is tested apart from a null one, because the rows above can set a value but
  // not remove a key.
  Json noSession = record();
  noSession.erase("sessionId");
  EXPECT_FALSE(BankTerminalService::_sameDirectSberOperation(record(), noSession));
  EXPECT_FALSE(BankTerminalService::_sameDirectSberOperation(std::nullopt, record()));
}

TEST_F(DirectSberJournalTest, ConditionalUpdateWritesOnlyForTheSameOperation) {
  runVoidTask(service.saveDirectSberOperation(device, record()));
  const Json uploadBefore = get(uploadKey("s-1"));
  ASSERT_EQ(uploadBefore["revision"], 1);

  Json otherAmount = record();
  // One kopeck more makes it a different operation. The comparison of the whole upload record
  // below shows that a refused update is not handed over either.
  otherAmount["operationAmountKopecks"] = 10001;
  EXPECT_EQ(runTask(service.updateDirectSberOperationIfCurrent(device, otherAmount, Json{{"status", "failed"}})), false);
  EXPECT_EQ(service.loadDirectSberOperation(device)->value("status", ""), "queued");
  EXPECT_EQ(get(uploadKey("s-1")), uploadBefore);

  Json real = record();
  real["operationAmountKopecks"] = 10000.0;
  zelmora::testing::awaitCallsBeforeFakeStep();
  // The step gives the update a stamp later than the save, so the check on updatedDateTime cannot
  // pass with an old value.
  clock.advanceMs(1000);
  EXPECT_EQ(runTask(service.updateDirectSberOperationIfCurrent(device, real, Json{{"status", "failed"}})), true);
  const Json stored = *service.loadDirectSberOperation(device);
  EXPECT_EQ(stored["status"], "failed");
  EXPECT_EQ(stored["updatedDateTime"], u8(clock.nowUtc().toIso8601()));
  EXPECT_EQ(get(uploadKey("s-1"))["revision"], 2);
  EXPECT_EQ(get(uploadKey("s-1"))["operation"]["status"], "failed");

  // An absent record: nothing written, nothing handed over.
  runVoidTask(service.clearDirectSberOperation(device));
  EXPECT_FALSE(service.loadDirectSberOperation(device));
  EXPECT_EQ(runTask(service.updateDirectSberOperationIfCurrent(device, record("s-2"), Json{{"status", "failed"}})), false);
  EXPECT_TRUE(get(uploadKey("s-2")).is_null());

  // A value that is not a map reads as none and fails a conditional update.
  put(BankTerminalService::_directSberOperationKey(device), Json("garbage"));
  EXPECT_FALSE(service.loadDirectSberOperation(device));
  // Loading treats the broken value as no record, but the conditional update throws instead of
  // giving false, so a caller can tell damage from a changed operation.
  EXPECT_ANY_THROW(runTask(service.updateDirectSberOperationIfCurrent(device, record(), Json::object())));
}

TEST_F(DirectSberJournalTest, SaveHandsTheReplacedRecordOverBeforeTheNewOne) {
  runVoidTask(service.saveDirectSberOperation(device, record("s-1")));
  // The upload record of s-1 is dropped behind the journal's back: only a
  // hand-off on replacement can bring it back.
  runVoidTask(info().safeDelete(store::Key(uploadKey("s-1"))));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(1000);
  // A different session takes over the terminal's only journal slot. The old record would be lost
  // to the upload if it were not handed over before being overwritten.
  Json next = record("s-2");
  next["createdDateTime"] = u8(isoAgo(0));
  runVoidTask(service.saveDirectSberOperation(device, next));
  EXPECT_EQ(get(uploadKey("s-1"))["operation"]["sessionId"], "s-1");
  EXPECT_EQ(get(uploadKey("s-2"))["revision"], 1);
  EXPECT_EQ(service.loadDirectSberOperation(device)->value("sessionId", ""), "s-2");

  // The same session again hands over only the new version.
  runVoidTask(info().safeDelete(store::Key(uploadKey("s-1"))));
  next["status"] = "processing";
  next["updatedDateTime"] = u8(isoAgo(0));
  runVoidTask(service.saveDirectSberOperation(device, next));
  // The replaced record and the new one share session s-2, so nothing brings s-1 back, and the
  // changed status raises s-2 to revision 2.
  EXPECT_TRUE(get(uploadKey("s-1")).is_null());
  EXPECT_EQ(get(uploadKey("s-2"))["revision"], 2);
}

TEST_F(DirectSberJournalTest, WritesAreOnDiskWhenTheyComplete) {
  runVoidTask(service.saveDirectSberOperation(device, record()));
  // The mark that the request may have been sent has to survive a sudden end of the process,
  // because after a restart it decides whether a purchase needs cancelling.
  runVoidTask(service.updateDirectSberOperation(device, Json{{"status", "processing"}, {"requestMayHaveBeenSent", true}}));
  // No flush of our own: a reopened store holds the mark.
  reopenStore();
  const auto stored = service.loadDirectSberOperation(device);
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["requestMayHaveBeenSent"], true);
  EXPECT_EQ((*stored)["status"], "processing");
}

TEST_F(DirectSberJournalTest, UnconditionalUpdateOfAnAbsentRecordHoldsThePatchAlone) {
  runVoidTask(service.updateDirectSberOperation(device, Json{{"status", "processing"}}));
  const Json stored = *service.loadDirectSberOperation(device);
  // The two fields are the patch and the stamp that the update adds. No identity values are made
  // up for a record that did not exist.
  EXPECT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored["status"], "processing");
  EXPECT_TRUE(stored.contains("updatedDateTime"));
}

TEST_F(DirectSberJournalTest, ClosedCheckSettlementArchivesAndSettlesOnlyAFinalPurchaseStillCurrent) {
  sales::Check check;
  check.checkTechnicalName = QStringLiteral("tech-A");
  check.closedDateTime = clock.nowUtc();
  check.checkOperationNumber = sales::Number(4);
  Json final = record();
  final["status"] = "success";
  final["pendingLocalCommit"] = true;
  runVoidTask(service.saveDirectSberOperation(device, final));

  struct Case {
    const char* what;
    Json change;
    bool openCheck;
  };
  // Each row breaks one condition of the settlement: the tag, the absence of a reservation, the
  // closed check or the final status. The openCheck flag is needed because the closing time
  // belongs to the check, not to the operation.
  const Case bad[] = {{"refund", Json{{"tag", "REF"}}, false},
                      {"reservation", Json{{"reservationId", "r-1"}}, false},
                      {"not closed", Json::object(), true},
                      {"not final", Json{{"status", "processing"}}, false}};
  for (const Case& c : bad) {
    Json op = final;
    for (auto it = c.change.begin(); it != c.change.end(); ++it) op[it.key()] = it.value();
    sales::Check used = check;
    if (c.openCheck) used.closedDateTime.reset();
    try {
      runTask(service.resolveDirectSberOperationForClosedCheck(device, op, used));
      // A non-fatal failure lets the remaining rows run. An exception of another type is not
      // caught here and fails the test.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Expected a final purchase result for a closed check") << c.what;
    }
  }

  // This record meets all the conditions but has request id 99 where the journal has 7. An
  // outdated operation is answered with false and leaves no archive, unlike unsuitable arguments,
  // which throw.
  Json other = final;
  other["requestId"] = 99;
  EXPECT_EQ(runTask(service.resolveDirectSberOperationForClosedCheck(device, other, check)), false);
  const QString archive = BankTerminalService::_resolvedDirectSberOperationKey(device, "s-1");
  EXPECT_TRUE(get(archive).is_null());

  EXPECT_EQ(runTask(service.resolveDirectSberOperationForClosedCheck(device, final, check)), true);
  EXPECT_EQ(get(archive)["localResolution"], "check_already_closed");
  EXPECT_EQ(get(archive)["closedCheck"]["checkOperationNumber"], 4);
  // Settling does not empty the journal slot. The record stays with pendingLocalCommit switched
  // off and the same resolution as its archive copy.
  const Json stored = *service.loadDirectSberOperation(device);
  EXPECT_EQ(stored["pendingLocalCommit"], false);
  EXPECT_EQ(stored["localResolution"], "check_already_closed");
}

}  // namespace
}  // namespace zelmora::bank::testing
