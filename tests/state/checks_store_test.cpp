/*
 * Runs the check store of the app state against real store boxes and compares three places that
 * must agree: the list of local checks in memory, the lookup by technical name, and the records
 * stored under keys such as org1_A. A second group follows the current-check pointer, a technical
 * name kept under terminal_T1, through staff changes, closing, sign-out and damaged values. The
 * rest covers loading, the expiry sweep and the queue number. The fixture signs a terminal in
 * before each test, and a staff member has to be signed in separately where a case depends on who
 * opened the check.
 */
#include "state/checks_test_support.h"
#include "records/pending_operation.h"

#include "utils/debug_log.h"

namespace zelmora::testing {
namespace {

using ChecksStoreTest = ChecksFixture;

// Compares addresses, not contents: the list and the name lookup must hand out one shared object,
// or a change made through one would be missed through the other.
TEST_F(ChecksStoreTest, ListAndIndexHoldTheSameRecord) {
  CheckPtr a = makeCheck(QStringLiteral("A"));
  save(a);
  ASSERT_EQ(state->getLocalChecks().size(), 1u);
  EXPECT_EQ(state->getLocalChecks()[0].get(), a.get());
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("A")).get(), a.get());
  EXPECT_EQ(state->getLocalCheckByTechnicalName(std::nullopt), nullptr);

  // The copy is a different object with the same technical name, so saving it has to swap the
  // entry in both the list and the lookup.
  CheckPtr a2 = a->makeCopy();
  save(a2);  // replaced in place, not appended
  ASSERT_EQ(state->getLocalChecks().size(), 1u);
  EXPECT_EQ(state->getLocalChecks()[0].get(), a2.get());
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("A")).get(), a2.get());
  EXPECT_TRUE(box(store::boxes::allLocalChecksBox).containsKey(storedKey(QStringLiteral("A"))));

  // A third object named A arrives by the other entry point. Which object wins is left open here;
  // what counts is that no second entry appears and that list and lookup still agree.
  state->addToTerminalLocalChecks(makeCheck(QStringLiteral("A")));
  EXPECT_EQ(state->getLocalChecks().size(), 1u);
  EXPECT_EQ(state->getLocalChecks()[0].get(), state->getLocalCheckByTechnicalName(QStringLiteral("A")).get());
}

// Stored keys begin with the organization id, so without one a check has no key to live under.
// Both ways of adding a check must then leave memory and box untouched, rather than keep a record
// in memory that would be gone after a restart.
TEST_F(ChecksStoreTest, NothingIsStoredWithoutATerminalOrganization) {
  runVoidTask(box(store::boxes::cloudInformationBox).safeDelete(QStringLiteral("terminalOrganization")));
  save(makeCheck(QStringLiteral("A")));
  state->addToTerminalLocalChecks(makeCheck(QStringLiteral("B")));
  EXPECT_TRUE(state->getLocalChecks().empty());
  EXPECT_EQ(box(store::boxes::allLocalChecksBox).length(), 0);
}

// The current-check pointer: what getCurrentCheck answers for what is stored.
TEST_F(ChecksStoreTest, CurrentPointerStates) {
  // What the box holds before the question is asked. The first three save a check and point at it,
  // missingCheck points at a name with no record, notText puts a number where a name belongs, and
  // nothing leaves the key out.
  enum class Stored { openCheck, closedCheck, deletedCheck, missingCheck, notText, nothing };
  struct Case {
    const char* what;
    Stored stored;
    QString staffId;
    bool kassaAdmin;
    bool answersCheck;
    // Expected currentCheckCleared() after the call. It is a separate fact from keyStays: a value
    // that is not text is removed from the box, yet does not count as a cleared check.
    bool clearedAfter;
    bool keyStays;
  };
  const Case cases[] = {
      {"opener gets it", Stored::openCheck, QStringLiteral("staff1"), false, true, false, true},
      {"cash-desk admin gets it", Stored::openCheck, QStringLiteral("other"), true, true, false, true},
      {"another staff member gets none, pointer stays", Stored::openCheck, QStringLiteral("other"), false, false,
       false, true},
      {"closed elsewhere: cleared and removed", Stored::closedCheck, QStringLiteral("staff1"), false, false, true,
       false},
      {"deleted: cleared and removed", Stored::deletedCheck, QStringLiteral("staff1"), false, false, true, false},
      {"missing from the store: cleared and removed", Stored::missingCheck, QStringLiteral("staff1"), false, false,
       true, false},
      {"a stored value that is not text is deleted", Stored::notText, QStringLiteral("staff1"), false, false, false,
       false},
      {"nothing stored", Stored::nothing, QStringLiteral("staff1"), false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The new state object has no current check in memory, so getCurrentCheck has to work from the
    // stored key. Without the restart, the pointer left by one row could answer for the next.
    ASSERT_NO_FATAL_FAILURE(restart());
    signInStaff(c.staffId, c.kassaAdmin);
    store::Box& current = box(store::boxes::currentChecksBox);
    CheckPtr check = makeCheck(QStringLiteral("C"));
    // The check is shaped before it is saved, so that the store holds it already closed or deleted
    // when the pointer is read.
    if (c.stored == Stored::closedCheck) check->closedDateTime = appClock().now();
    if (c.stored == Stored::deletedCheck) check->deleted = true;
    if (c.stored != Stored::missingCheck && c.stored != Stored::notText && c.stored != Stored::nothing) save(check);
    if (c.stored == Stored::notText) {
      runVoidTask(current.safePut(QStringLiteral("terminal_T1"), store::Value(42)));
    } else if (c.stored != Stored::nothing) {
      runVoidTask(current.safePut(QStringLiteral("terminal_T1"), store::Value(QStringLiteral("C"))));
    }

    CheckPtr answer = state->getCurrentCheck();
    // Without this wait the stored key could still be there when keyStays is compared below, and
    // the rows that expect removal would fail by timing.
    pumpEvents(std::chrono::milliseconds(30));  // the clean-ups are started, not awaited
    EXPECT_EQ(answer != nullptr, c.answersCheck);
    if (answer) {
      EXPECT_EQ(answer.get(), state->getLocalCheckByTechnicalName(QStringLiteral("C")).get());
    }
    EXPECT_EQ(state->currentCheckCleared(), c.clearedAfter);
    EXPECT_EQ(current.containsKey(QStringLiteral("terminal_T1")), c.keyStays);
  }
}

// The stored pointer outlives a staff member who may not use it. With staff1's check C stored,
// "other" gets nothing and nothing is cleared; when staff1 signs in again, the same object comes
// back from the stored name.
TEST_F(ChecksStoreTest, PointerComesBackForTheOpenerAfterAnotherStaffMember) {
  CheckPtr check = makeCheck(QStringLiteral("C"));
  signInStaff(QStringLiteral("staff1"));
  runVoidTask(state->setCurrentCheck(check));
  EXPECT_EQ(currentKeyValue().toText(), QStringLiteral("C"));
  signInStaff(QStringLiteral("other"));
  // Makes sure the next answer is worked out from the stored key and not from a pointer still held
  // in memory.
  state->dropCurrentCheckInMemory();
  EXPECT_EQ(state->getCurrentCheck(), nullptr);
  EXPECT_FALSE(state->currentCheckCleared());
  signInStaff(QStringLiteral("staff1"));
  EXPECT_EQ(state->getCurrentCheck().get(), check.get());
}

// C is made current first, so that there is a stored pointer to lose. Passing the closed check D
// then acts like passing no check: C's pointer goes, D does not take its place, and D is not added
// to the local checks either.
TEST_F(ChecksStoreTest, SettingAClosedCheckCountsAsNone) {
  signInStaff(QStringLiteral("staff1"));
  runVoidTask(state->setCurrentCheck(makeCheck(QStringLiteral("C"))));
  CheckPtr closed = makeCheck(QStringLiteral("D"));
  closed->closedDateTime = appClock().now();
  runVoidTask(state->setCurrentCheck(closed));
  EXPECT_TRUE(state->currentCheckCleared());
  EXPECT_TRUE(currentKeyValue().isNull());
  EXPECT_EQ(state->getCurrentCheck(), nullptr);
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("D")), nullptr);  // none is not stored
}

// The closed version is a copy, a different object from the one that was made current. The store
// therefore has to recognise the current check by its name; comparing addresses would leave
// terminal_T1 pointing at a closed check.
TEST_F(ChecksStoreTest, ClosingTheCurrentCheckClearsItsStoredPointer) {
  signInStaff(QStringLiteral("staff1"));
  CheckPtr check = makeCheck(QStringLiteral("C"));
  runVoidTask(state->setCurrentCheck(check));
  CheckPtr closed = check->makeCopy();
  closed->closedDateTime = appClock().now();
  save(closed);
  EXPECT_TRUE(state->currentCheckCleared());
  EXPECT_TRUE(currentKeyValue().isNull());
}

// With an empty terminal id there is no key to store the pointer under, so the current check lives
// in memory alone.
TEST_F(ChecksStoreTest, EmptyTerminalIdStoresNoPointer) {
  runVoidTask(box(store::boxes::cloudInformationBox).safePut(QStringLiteral("terminalId"), store::Value("")));
  signInStaff(QStringLiteral("staff1"));
  EXPECT_EQ(state->_currentCheckStorageKey(), QString());
  CheckPtr check = makeCheck(QStringLiteral("C"));
  runVoidTask(state->setCurrentCheck(check));
  EXPECT_EQ(box(store::boxes::currentChecksBox).length(), 0);
  EXPECT_EQ(state->getCurrentCheck().get(), check.get());  // the in-memory pointer still names it
  // Once the memory pointer is dropped, the box has no name to restore it from, even for staff1
  // who opened the check. With a terminal id the same step would bring the check back.
  state->dropCurrentCheckInMemory();
  EXPECT_EQ(state->getCurrentCheck(), nullptr);
}

// For terminal T1 the old key forms are the bare id and the id followed by an underscore and more
// text. The present form terminal_T1 and another terminal's T2 must survive the sweep.
TEST_F(ChecksStoreTest, LegacyKeysAreRemovedOncePerRun) {
  store::Box& current = box(store::boxes::currentChecksBox);
  for (const char* key : {"T1", "T1_old", "terminal_T1", "T2"}) {
    runVoidTask(current.safePut(QString::fromLatin1(key), store::Value("x")));
  }
  EXPECT_TRUE(state->_isLegacyCurrentCheckStorageKeyForTerminal(QStringLiteral("T1_old")));
  EXPECT_FALSE(state->_isLegacyCurrentCheckStorageKeyForTerminal(QStringLiteral("terminal_T1")));
  runVoidTask(state->_deleteLegacyCurrentCheckStorageForTerminal());
  std::vector<QString> left;
  for (const auto& k : current.keys()) left.push_back(k.text());
  // Keys come back in sorted order, not in the order they were written: terminal_T1 was put before
  // T2, but an upper-case T sorts before a lower-case one.
  EXPECT_EQ(left, (std::vector<QString>{QStringLiteral("T2"), QStringLiteral("terminal_T1")}));
  runVoidTask(current.safePut(QStringLiteral("T1_late"), store::Value("x")));
  runVoidTask(state->_deleteLegacyCurrentCheckStorageForTerminal());
  EXPECT_TRUE(current.containsKey(QStringLiteral("T1_late")));  // the sweep ran already in this run
}

// Both checks carry the same fiscal sign, 123. The one saved last, B, must be the answer, and an
// unknown sign gives null.
TEST_F(ChecksStoreTest, FiscalSignAnswersTheLaterCheck) {
  for (const char* name : {"A", "B"}) {
    CheckPtr c = makeCheck(QString::fromLatin1(name));
    c->fiscalGroups[0]->fiscalSign = QStringLiteral("123");
    save(c);
  }
  EXPECT_EQ(state->getLocalCheckByFiscalSign(QStringLiteral("123"))->checkTechnicalName, QStringLiteral("B"));
  EXPECT_EQ(state->getLocalCheckByFiscalSign(QStringLiteral("999")), nullptr);
}

TEST_F(ChecksStoreTest, LoadSetsAsideAnUnreadableCheckAndKeepsTheRest) {
  // Records are put straight into the box, past the state object, so that loading is what fills
  // the list.
  store::Box& checks = box(store::boxes::allLocalChecksBox);
  runVoidTask(checks.safePut(storedKey(QStringLiteral("A")), store::Value::fromJson(makeCheck("A")->toJson())));
  // The human name is a number where text is expected, which makes this record unreadable while
  // its neighbours A and C stay good.
  const Json bad = Json{{"checkHumanName", 5}, {"checkTechnicalName", "BAD"}};
  runVoidTask(checks.safePut(storedKey(QStringLiteral("BAD")), store::Value::fromJson(bad)));
  runVoidTask(checks.safePut(storedKey(QStringLiteral("C")), store::Value::fromJson(makeCheck("C")->toJson())));
  // This check is built with the same organization as the others, so its key alone marks it as
  // belonging to org2. Loading goes by the key prefix and must leave it out.
  runVoidTask(checks.safePut(QStringLiteral("org2_X"), store::Value::fromJson(makeCheck("X")->toJson())));

  // The capture has to exist before the load starts, or the message about the bad record would be
  // missed.
  DebugLogCapture log;
  runVoidTask(state->loadLocalChecksFromStorage());
  ASSERT_EQ(state->getLocalChecks().size(), 2u);
  EXPECT_EQ(state->getLocalChecks()[0]->checkTechnicalName, QStringLiteral("A"));
  EXPECT_EQ(state->getLocalChecks()[1]->checkTechnicalName, QStringLiteral("C"));
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("C")).get(), state->getLocalChecks()[1].get());
  EXPECT_FALSE(checks.containsKey(storedKey(QStringLiteral("BAD"))));
  EXPECT_EQ(checks.getJson(QStringLiteral("unreadable_org1_BAD")), bad);  // kept byte for byte
  ASSERT_FALSE(log.lines().isEmpty());
  EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("Could not read the stored check org1_BAD")));

  // A second load must also rebuild the list instead of adding to it: two checks stay two, not
  // four.
  runVoidTask(state->loadLocalChecksFromStorage());  // the aside copy is not read again
  EXPECT_EQ(state->getLocalChecks().size(), 2u);
}

// The records are written to the box and not loaded, so the list in memory is empty and the answer
// for S can come only from the store. A stored value that is not a map and an empty name both give
// null instead of an error.
TEST_F(ChecksStoreTest, AuthoritativeCheckFallsBackToTheStore) {
  store::Box& checks = box(store::boxes::allLocalChecksBox);
  runVoidTask(checks.safePut(storedKey(QStringLiteral("S")), store::Value::fromJson(makeCheck("S")->toJson())));
  runVoidTask(checks.safePut(storedKey(QStringLiteral("N")), store::Value(QStringLiteral("not a map"))));
  EXPECT_EQ(state->_getAuthoritativeLocalCheck(QStringLiteral("S"))->checkTechnicalName, QStringLiteral("S"));
  EXPECT_EQ(state->_getAuthoritativeLocalCheck(QStringLiteral("N")), nullptr);
  EXPECT_EQ(state->_getAuthoritativeLocalCheck(QString()), nullptr);
}

TEST_F(ChecksStoreTest, ExpirySweep) {
  const DateTime now = appClock().now();
  struct Case {
    const char* what;
    // Changes a fresh check before it is saved, so each row states just the fields that decide its
    // fate.
    std::function<void(sales::Check&)> shape;
    QString sweepUnit;
    bool survives;
  };
  // Counts back whole days of 86400 seconds. Four and two days lie well to either side of the
  // three-day limit, so no row depends on the exact moment of the sweep.
  const auto daysAgo = [now](int d) { return now.addSeconds(-qint64(d) * 86400); };
  const Case cases[] = {
      {"four days old expires", [&](sales::Check& c) { c.createdDateTime = daysAgo(4); }, QStringLiteral("B1"), false},
      {"two days old stays", [&](sales::Check& c) { c.createdDateTime = daysAgo(2); }, QStringLiteral("B1"), true},
      {"local creation time counts without createdDateTime",
       [&](sales::Check& c) { c.localCreatedDateTime = daysAgo(4); }, QStringLiteral("B1"), false},
      {"make-until tomorrow keeps an old check",
       [&](sales::Check& c) {
         c.createdDateTime = daysAgo(4);
         c.makeUntilDateTime = now.addSeconds(86400);
       },
       QStringLiteral("B1"), true},
      {"a make-until held in UTC counts by its instant",  // the tests run in UTC+3
       [&](sales::Check& c) {
         c.createdDateTime = daysAgo(4);
         // This is 70 hours ago: 72 hours less two. That is inside the limit, so the check stays.
         // If the UTC clock reading were taken for local time in UTC+3, the moment would land
         // three hours earlier, at 73 hours, and the check would be swept by mistake.
         c.makeUntilDateTime =
             DateTime::fromMicrosecondsSinceEpoch(daysAgo(3).addSeconds(7200).microsecondsSinceEpoch(), true);
       },
       QStringLiteral("B1"), true},
      {"no dates never expires", [](sales::Check&) {}, QStringLiteral("B1"), true},
      {"another business unit's sweep spares it", [&](sales::Check& c) { c.createdDateTime = daysAgo(4); },
       QStringLiteral("B2"), true},
      {"groups without business unit: any sweep",
       [&](sales::Check& c) {
         c.createdDateTime = daysAgo(4);
         // With no business unit on its group, the check belongs to no particular unit's sweep, so
         // the sweep for B2 takes it although B2 appears nowhere on it.
         c.fiscalGroups[0]->businessUnitId.reset();
       },
       QStringLiteral("B2"), false},
      {"another organization is spared",
       [&](sales::Check& c) {
         c.createdDateTime = daysAgo(4);
         // The record is still expected under org1_E afterwards, which shows that the stored key
         // follows the terminal's organization and not the one written on the check.
         c.organizationId = QStringLiteral("org2");
       },
       QStringLiteral("B1"), true},
      {"a pending gift payment is spared",
       [&](sales::Check& c) {
         c.createdDateTime = daysAgo(4);
         c.fiscalGroups[0]->giftRedemptionRequestId = QStringLiteral("g1");
       },
       QStringLiteral("B1"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(restart());
    CheckPtr check = makeCheck(QStringLiteral("E"));
    c.shape(*check);
    save(check);
    runVoidTask(state->wipeAllLocalChecksOlderThan3Days(c.sweepUnit));
    // Memory and box are compared with the same expectation. A check dropped from the list but
    // left in the box would return with the next load.
    EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("E")) != nullptr, c.survives);
    EXPECT_EQ(box(store::boxes::allLocalChecksBox).containsKey(storedKey(QStringLiteral("E"))), c.survives);
  }
}

// A check that a queued operation still refers to must outlive its age limit, or the operation
// would be left without its check. The second sweep, after the queue is emptied, removes both
// checks and so proves that the queue alone had kept them.
TEST_F(ChecksStoreTest, ExpiredCheckNamedByAQueuedOperationSurvives) {
  CheckPtr a = makeCheck(QStringLiteral("A"));
  CheckPtr b = makeCheck(QStringLiteral("B"));
  for (const CheckPtr& c : {a, b}) {
    c->createdDateTime = appClock().now().addSeconds(-4 * 86400);
    save(c);
  }
  // One operation names the check itself, the other only in its data.
  const PendingOperation byName = PendingOperation::generateNewPendingOperationV3(
      QStringLiteral("A"), sales::Number(1), QStringLiteral("A"), Json::object(), kTerminal,
      QStringLiteral("UPDATE_CHECK_COMMENT"));
  const PendingOperation byData = PendingOperation::generateNewPendingOperationV3(
      QStringLiteral("B"), sales::Number(1), std::nullopt, Json{{"checkTechnicalName", "B"}}, kTerminal,
      QStringLiteral("UPDATE_CHECK_COMMENT"));
  for (const PendingOperation& op : {byName, byData}) runVoidTask(state->addToPendingOperationsDurable(op));
  runVoidTask(state->wipeAllLocalChecksOlderThan3Days(QStringLiteral("B1")));
  EXPECT_EQ(state->getLocalChecks().size(), 2u);
  for (const PendingOperation& op : {byName, byData}) runVoidTask(state->removeFromPendingOperations(op));
  runVoidTask(state->wipeAllLocalChecksOlderThan3Days(QStringLiteral("B1")));
  EXPECT_TRUE(state->getLocalChecks().empty());
}

// Before anything is saved, loading leaves the number unset. Afterwards 17 is stored as an integer
// but read back as the floating value 17.0.
TEST_F(ChecksStoreTest, ElectronicQueueNumberRoundTrip) {
  state->loadElectronicQueueNumberFromStorage();
  EXPECT_FALSE(state->electronicQueueNumber());
  runVoidTask(state->saveElectronicQueueNumberToStorage(17));
  EXPECT_TRUE(box(store::boxes::cloudInformationBox).get(QStringLiteral("electronicQueueNumber")).isInt());
  state->loadElectronicQueueNumberFromStorage();
  EXPECT_EQ(state->electronicQueueNumber(), 17.0);
}

// Sign-out empties the list, the name lookup and the selected serving number, while the box keeps
// the record, so the check is not lost with the session.
TEST_F(ChecksStoreTest, SignOutEmptiesTheStoreInMemory) {
  save(makeCheck(QStringLiteral("A")));
  state->setSelectedServingNumber(2);
  state->_clearChecksOnSignOut();
  EXPECT_TRUE(state->getLocalChecks().empty());
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("A")), nullptr);
  EXPECT_FALSE(state->getSelectedServingNumber());
  EXPECT_TRUE(box(store::boxes::allLocalChecksBox).containsKey(storedKey(QStringLiteral("A"))));
}


// Two ways to lose the current check are set side by side: a change of staff member keeps the
// stored pointer for the opener, an explicit logout deletes it for everyone.
TEST_F(ChecksStoreTest, StaffSignOutClearsTheCurrentCheck) {
  CheckPtr check = makeCheck(QStringLiteral("C"));
  signInStaff(QStringLiteral("staff1"));
  runVoidTask(state->setCurrentCheck(check));
  ASSERT_EQ(currentKeyValue().toText(), QStringLiteral("C"));
  // Another member only drops the pointer in memory; the stored one stays for the opener.
  signInStaff(QStringLiteral("other"));
  EXPECT_EQ(state->currentCheckInMemory(), nullptr);
  EXPECT_FALSE(state->currentCheckCleared());
  EXPECT_EQ(currentKeyValue().toText(), QStringLiteral("C"));

  signInStaff(QStringLiteral("staff1"));
  ASSERT_EQ(state->getCurrentCheck().get(), check.get());
  state->logoutStaffMember();
  // Logout starts the write and returns before it is done, so the stored value is polled for up to
  // two seconds.
  EXPECT_TRUE(waitUntil([&] { return currentKeyValue().isNull(); }, std::chrono::seconds(2)));
  EXPECT_TRUE(state->currentCheckCleared());
  EXPECT_EQ(state->getCurrentCheck(), nullptr);
  // The next staff member, even the opener, starts without a current check.
  signInStaff(QStringLiteral("staff1"));
  EXPECT_EQ(state->getCurrentCheck(), nullptr);
  EXPECT_EQ(state->getLocalCheckByTechnicalName(QStringLiteral("C")).get(), check.get());  // the check stays
}

}  // namespace
}  // namespace zelmora::testing
