/*
 * Exercises the terminal's own store of open shifts: listing, adding, updating, wiping, opening,
 * closing, and the income totals. The central rule is the order of an opening or closing. The
 * operation goes to the durable pending queue first, and the shift is stored or removed after it,
 * so a failed write leaves the store as it was and an interrupted closing can be finished from the
 * queue. Shifts are kept under a key made of organization and technical name, and the lookup by
 * unit depends on key order. A fake clock sets ages and closing times.
 */
#include "shifts/shifts_fixture.h"

#include "records/transaction_category.h"
#include "support/fake_clock_drive.h"
#include "utils/debug_log.h"

#include <QFile>

using namespace zelmora;
using namespace zelmora::testing;

namespace {

class ShiftStore : public ShiftsFixture {};

// An hour is 3600e6 microseconds, so 23.5 hours give 84600000000, beyond 32 bits; hence the cast
// to qint64.
DateTime hoursAgo(const FakeClock& clock, double hours) {
  return clock.nowUtc().addMicroseconds(-qint64(hours * 3600e6));
}

}  // namespace

TEST_F(ShiftStore, ListsTheOrganizationsShiftsInKeyOrder) {
  // Stored out of order, so the sorted list below comes from the keys, not from the time of
  // storing or starting.
  storeShift(QStringLiteral("c-shift"), QStringLiteral("bu1"), hoursAgo(clock, 1));
  storeShift(QStringLiteral("a-shift"), QStringLiteral("bu1"), hoursAgo(clock, 2));
  storeShift(QStringLiteral("b-shift"), QStringLiteral("bu2"), hoursAgo(clock, 3));
  // Filed under another organization's key, so it has to stay out of the list.
  storeShift(QStringLiteral("z-other"), QStringLiteral("bu1"), hoursAgo(clock, 3), QStringLiteral("other-org"));
  std::vector<QString> names;
  for (const auto& s : state->getCurrentShifts()) names.push_back(s->shiftTechnicalName);
  EXPECT_EQ(names, (std::vector<QString>{"a-shift", "b-shift", "c-shift"}));
  // bu1 has a-shift and c-shift; the later key wins whatever their start times.
  EXPECT_EQ(state->getCurrentShift(QStringLiteral("bu1"))->shiftTechnicalName, "c-shift") << "the last match";
  EXPECT_FALSE(state->getCurrentShift(QStringLiteral("bu3")));

  // Without a terminal organization nothing is read and nothing written.
  ASSERT_TRUE(runVoidTask(box(store::boxes::cloudInformationBox).safeDelete(QStringLiteral("terminalOrganization"))));
  EXPECT_TRUE(state->getCurrentShifts().empty());
  EXPECT_FALSE(state->getCurrentShift(QStringLiteral("bu1")));
  state->addToCurrentShifts(storeShift(QStringLiteral("d-shift"), QStringLiteral("bu1"), std::nullopt,
                                       QStringLiteral("x")));
  // Four shifts from the start and the one storeShift itself wrote; the add contributed none.
  EXPECT_EQ(shiftKeys().size(), 5u);
}

TEST_F(ShiftStore, AddNeverOverwritesAndUpdateKeepsTheCloudNumber) {
  auto stored = storeShift(QStringLiteral("s1"), QStringLiteral("bu1"), hoursAgo(clock, 1));
  auto changed = stored->makeCopy();
  changed->startedBy = QStringLiteral("someone else");
  state->addToCurrentShifts(changed);
  EXPECT_TRUE(storedShift(QStringLiteral("s1"))["startedBy"].is_null()) << "an add never overwrites";

  struct Case {
    const char* what;
    Json storedNumber;
    Json storedSource;
    std::optional<int> given;
    Json expected;
  };
  // The update carries no number of its own unless given is set. Then a stored 7 marked "cloud" is
  // carried over, a stored 7 without the mark is lost, and a given 9 replaces the 7.
  const Case cases[] = {
      {"cloud number kept", 7, "cloud", std::nullopt, 7},
      {"unmarked number dropped", 7, nullptr, std::nullopt, nullptr},
      {"given number wins", 7, "cloud", 9, 9},
  };
  for (const auto& c : cases) {
    Json j = stored->toJson();
    j["shiftNumber"] = c.storedNumber;
    j["shiftNumberSource"] = c.storedSource;
    // Each case rewrites the stored record, number and source included, so no case inherits the
    // result of the one before.
    putShiftJson(kShiftsOrg + u"_s1", j);
    auto update = stored->makeCopy();
    update->closedCash = sales::Number(500);
    if (c.given) update->shiftNumber = sales::Number(*c.given);
    ASSERT_TRUE(runVoidTask(state->updateInCurrentShifts(update)));
    const Json after = storedShift(QStringLiteral("s1"));
    EXPECT_EQ(after["shiftNumber"], c.expected) << c.what;
    EXPECT_EQ(after["closedCash"], 500) << c.what;
    // Reads the record as well as the JSON: a number without its mark would show in the JSON and
    // vanish here.
    EXPECT_EQ(state->getCurrentShift(QStringLiteral("bu1"))->shiftNumber.has_value(), !c.expected.is_null()) << c.what;
  }

  // An absent key is not created.
  auto gone = stored->makeCopy();
  gone->shiftTechnicalName = QStringLiteral("s-gone");
  // An update that arrives after a removal must not bring the shift back.
  ASSERT_TRUE(runVoidTask(state->updateInCurrentShifts(gone)));
  EXPECT_EQ(shiftKeys(), (std::vector<QString>{kShiftsOrg + u"_s1"}));
  state->removeFromCurrentShifts(stored);
  EXPECT_TRUE(shiftKeys().empty());
}

TEST_F(ShiftStore, ThreeDayWipes) {
  const DateTime now = clock.nowUtc();
  // 259200 s are three days. This shift and the next lie a minute either side of the limit, so an
  // error in the bound or the unit would show.
  storeShift(QStringLiteral("young"), QStringLiteral("bu1"), now.addSeconds(-259200 + 60));
  storeShift(QStringLiteral("old"), QStringLiteral("bu1"), now.addSeconds(-259200 - 60));
  // Without a start time there is no age, so the wipe keeps it.
  storeShift(QStringLiteral("unstarted"), QStringLiteral("bu1"), std::nullopt);
  // More than four and a half days old, yet kept, because the wipe covers the terminal's
  // organization alone.
  storeShift(QStringLiteral("old-of-other-org"), QStringLiteral("bu1"), now.addSeconds(-400000), QStringLiteral("o2"));
  ASSERT_TRUE(runVoidTask(state->wipeAllLocalShiftsOlderThan3Days()));
  EXPECT_EQ(shiftKeys(), (std::vector<QString>{kShiftsOrg + u"_unstarted", kShiftsOrg + u"_young",
                                               QStringLiteral("o2_old-of-other-org")}));

  // Transactions compare as instants: a local creation time and a UTC one alike.
  storeTransaction(QStringLiteral("t-local-old"), 10, QStringLiteral("in"), {}, now.addSeconds(-259200 - 60).toLocal());
  storeTransaction(QStringLiteral("t-utc-young"), 10, QStringLiteral("in"), {}, now.addSeconds(-259200 + 60));
  ASSERT_TRUE(runVoidTask(state->wipeAllLocalTransactionsOlderThan3Days()));
  const auto left = state->getLocalTransactions();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(*left[0]->transactionTechnicalName, "t-utc-young");
}

TEST_F(ShiftStore, MinutesUntil24HoursAnswerForTheShiftThatStartedFirst) {
  // 25 hours: more than the 1440 minutes a shift just started has left, so having no shift never
  // looks urgent.
  EXPECT_EQ(state->getMinutesUntilShiftExceeds24h(), 1500) << "no shift open";
  struct Case {
    std::vector<double> startedHoursAgo;  // stored in key order
    qint64 expected;
  };
  // Minutes left are 24 h less the age: 23.5 h leave 30, 25 h give -60. With two shifts the older
  // decides: ages of 1 h and 23.5 h give 30, not 1380, in either key order. At 23.99 h the
  // remaining 0.6 minutes are cut to 0.
  const Case cases[] = {
      {{23.5}, 30},
      {{25}, -60},
      {{0.5}, 1410},
      // The older shift sorts first by key: the last key must not decide.
      {{23.5, 1}, 30},
      {{1, 23.5}, 30},
      {{23.99}, 0},
  };
  int run = 0;
  for (const auto& c : cases) {
    // Empties the box so that a shift of the previous case cannot be the oldest one.
    for (const auto& k : shiftKeys()) ASSERT_TRUE(runVoidTask(box(store::boxes::currentShiftsBox).safeDelete(k)));
    int i = 0;
    for (double h : c.startedHoursAgo)
      storeShift(QStringLiteral("r%1-%2").arg(run).arg(i++), QStringLiteral("bu1"), hoursAgo(clock, h));
    // Present in every case: a shift without a start time must not count.
    storeShift(QStringLiteral("r%1-unstarted").arg(run), QStringLiteral("bu2"), std::nullopt);
    EXPECT_EQ(state->getMinutesUntilShiftExceeds24h(), c.expected) << "case " << run;
    ++run;
  }
}

TEST_F(ShiftStore, OpeningQueuesTheShiftDurablyFirst) {
  auto first = runTask(state->openShift(unit("bu1")));
  ASSERT_TRUE(first && *first);
  const auto shift = *first;
  EXPECT_EQ(shift->startedCash->toDouble(), 0.0);
  EXPECT_EQ(shift->startedBy, "Анна");
  EXPECT_EQ(shift->startedByFiscalName, "Анна") << "the name when the member has no fiscal name";
  EXPECT_EQ(shift->startedByInn, "500100732259");
  EXPECT_EQ(shift->businessUnitName, "ООО bu1");
  EXPECT_EQ(shift->organizationId, kShiftsOrg);
  EXPECT_EQ(shift->cloudPrefix, "demo");
  EXPECT_EQ(shift->startedDateTime, clock.nowUtc());
  ASSERT_EQ(shift->income->size(), 2u);

  const auto ops = queuedOfType("OPEN_SHIFT");
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(*ops[0].shiftTechnicalName, shift->shiftTechnicalName);
  EXPECT_EQ(*ops[0].terminalId, standin::demo::terminalId);
  EXPECT_EQ(ops[0].data()["shiftTechnicalName"], u8(shift->shiftTechnicalName));
  // The operation carries the whole shift, equal to the stored record, so its content can be had
  // from the queue alone.
  EXPECT_EQ(ops[0].data()["shift"], shift->toJson());
  EXPECT_EQ(storedShift(shift->shiftTechnicalName), shift->toJson());

  // Opening a unit that has its shift returns it and queues nothing.
  auto again = runTask(state->openShift(unit("bu1"), sales::Number(1000)));
  EXPECT_EQ((*again)->shiftTechnicalName, shift->shiftTechnicalName);
  EXPECT_EQ(queuedOfType("OPEN_SHIFT").size(), 1u);

  auto second = runTask(state->openShift(unit("bu2"), sales::Number(1000)));
  EXPECT_EQ((*second)->startedCash->toInt(), 1000);
  EXPECT_EQ(queuedOfType("OPEN_SHIFT").size(), 2u);
  EXPECT_TRUE(state->getBusinessUnitsWithoutOpenedShift().empty());
  EXPECT_TRUE(state->areShiftsForAllBusinessUnitsOpened());
}

TEST_F(ShiftStore, AShiftIsNeverStoredWhenItsOpeningIsNotOnDisk) {
  // A queue that cannot be written: the opening fails and stores no shift.
  ASSERT_TRUE(runVoidTask(store->closeBox(QString::fromLatin1(store::boxes::pendingOperationsBox))));
  EXPECT_ANY_THROW(runTask(state->openShift(unit("bu1"))));
  // openShift queues before it stores, so the exception leaves it before the box is touched.
  EXPECT_TRUE(shiftKeys().empty());
}

TEST_F(ShiftStore, OpeningTheFirstShiftForgetsTheCurrentCheckQuietly) {
  auto check = storeCheck(QStringLiteral("demo_c1"), {});
  ASSERT_TRUE(runVoidTask(state->setCurrentCheck(check, true)));
  const QString currentKey = QStringLiteral("terminal_") + QString::fromLatin1(standin::demo::terminalId);
  // Without this the null below would prove nothing.
  ASSERT_FALSE(box(store::boxes::currentChecksBox).get(currentKey).isNull());
  ASSERT_TRUE(runTask(state->openShift(unit("bu1"))));
  EXPECT_TRUE(box(store::boxes::currentChecksBox).get(currentKey).isNull());
  EXPECT_FALSE(state->currentCheckInMemory());

  // A second unit's opening leaves the current check alone.
  ASSERT_TRUE(runVoidTask(state->setCurrentCheck(check, true)));
  // bu1 still has its shift, so this opening is not the first one.
  ASSERT_TRUE(runTask(state->openShift(unit("bu2"))));
  EXPECT_FALSE(box(store::boxes::currentChecksBox).get(currentKey).isNull());
}

TEST_F(ShiftStore, ClosingQueuesTheShiftAsPassedAndRemovesIt) {
  auto opened = *runTask(state->openShift(unit("bu1")));
  opened->totalTransactionsOut = sales::Number(-300);  // already negative: still minus the size
  opened->closedCash = sales::Number(1200);
  opened->closedBy = QStringLiteral("Анна");
  ASSERT_TRUE(runVoidTask(state->updateInCurrentShifts(opened)));
  zelmora::testing::awaitCallsBeforeFakeStep();
  // A minute passes so that the closing time cannot be mistaken for the start time.
  clock.advanceMs(60000);
  DebugLogCapture log;
  auto result = runTask(state->closeShift(opened));
  ASSERT_TRUE(result);
  const auto& closed = result->shift;
  // Money paid out leaves as minus its size: -300 stays -300, and 300.5 below becomes -300.5.
  EXPECT_EQ(closed->totalTransactionsOut.toInt(), -300);
  EXPECT_EQ(closed->closedDateTime, clock.nowUtc());
  EXPECT_FALSE(log.contains(QStringLiteral("Could not cache closed shift reports: ")));
  ASSERT_EQ(state->getLatestClosedShifts().size(), 1u);
  EXPECT_EQ(state->getLatestClosedShifts()[0]->shiftTechnicalName, opened->shiftTechnicalName);

  const auto ops = queuedOfType("CLOSE_SHIFT");
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_TRUE(ops[0].data()["shift"]["closedDateTime"].is_null()) << "the closing time stays on the terminal";
  EXPECT_EQ(ops[0].data()["shift"]["closedCash"], 1200);
  EXPECT_TRUE(shiftKeys().empty());
  EXPECT_FALSE(state->getCurrentShift(QStringLiteral("bu1")));

  opened->totalTransactionsOut = sales::Number(300);
  auto other = *runTask(state->openShift(unit("bu1")));
  other->totalTransactionsOut = sales::Number(300.5);
  EXPECT_EQ(runTask(state->closeShift(other))->shift->totalTransactionsOut.toDouble(), -300.5);
}

TEST_F(ShiftStore, AClosingThatCannotBeQueuedChangesNothing) {
  auto opened = *runTask(state->openShift(unit("bu1")));
  auto empty = storeCheck(QStringLiteral("demo_empty"), {});
  // With its box closed the queue cannot take CLOSE_SHIFT, which makes closeShift throw.
  ASSERT_TRUE(runVoidTask(store->closeBox(QString::fromLatin1(store::boxes::pendingOperationsBox))));
  EXPECT_ANY_THROW(runTask(state->closeShift(opened)));
  EXPECT_EQ(shiftKeys().size(), 1u) << "the shift stays open";
  // Empty checks are deleted after the closing is queued, so a failed closing leaves them too.
  EXPECT_FALSE(state->getLocalCheckByTechnicalName(QStringLiteral("demo_empty"))->deleted.value_or(false));
}

TEST_F(ShiftStore, ClosingDeletesEmptyChecksAndFinishesWhenADeletionIsRefused) {
  auto opened = *runTask(state->openShift(unit("bu1")));
  storeCheck(QStringLiteral("demo_empty"), {});
  storeCheck(QStringLiteral("demo_other_unit"), {QStringLiteral("bu2")});
  // An empty check whose gift payment is under way: the check store refuses to delete it.
  auto refused = storeCheck(QStringLiteral("demo_refused"), {});
  refused->fiscalGroups[0]->giftRedemptionRequestId = QStringLiteral("gift-1");
  ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(refused, true)));
  // Decides by lines: the checks without a unit have none, while demo_other_unit has one of bu2.
  EXPECT_FALSE(state->checkIfNotEmptyLocalChecksExist(QStringLiteral("bu1")));
  EXPECT_TRUE(state->checkIfNotEmptyLocalChecksExist(QStringLiteral("bu2")));

  DebugLogCapture log;
  // A refused deletion is logged and passed over; it must not stop the closing, because
  // CLOSE_SHIFT is already queued by then.
  ASSERT_TRUE(runTask(state->closeShift(opened)));
  auto deleted = [&](const char* name) {
    return state->getLocalCheckByTechnicalName(QString::fromLatin1(name))->deleted.value_or(false);
  };
  EXPECT_TRUE(deleted("demo_empty"));
  EXPECT_FALSE(deleted("demo_other_unit")) << "its lines belong to a shift that stays open";
  EXPECT_FALSE(deleted("demo_refused")) << "left as it is";
  EXPECT_TRUE(log.contains(QStringLiteral("Could not delete the empty check demo_refused")));
  EXPECT_EQ(queuedOfType("MARK_CHECK_DELETED").size(), 1u);
  EXPECT_TRUE(shiftKeys().empty()) << "the shift leaves the store even so";
  EXPECT_EQ(queuedOfType("CLOSE_SHIFT").size(), 1u);
}

TEST_F(ShiftStore, AnInterruptedClosingIsFinishedAfterARestart) {
  auto open = *runTask(state->openShift(unit("bu1")));
  auto closing = *runTask(state->openShift(unit("bu2")));
  // As a crash leaves it: CLOSE_SHIFT on disk, the shift still stored.
  const PendingOperation op = PendingOperation::generateNewPendingOperation(
      Json{{"shiftTechnicalName", u8(closing->shiftTechnicalName)}, {"shift", closing->toJson()}},
      closing->shiftTechnicalName, state->getTerminalId(), QStringLiteral("CLOSE_SHIFT"));
  // Queued by hand, without closeShift, so the shift is still in the box.
  ASSERT_TRUE(runVoidTask(state->addToPendingOperationsDurable(op)));
  // Takes the queued CLOSE_SHIFT operations as the record of what was closed and removes those
  // shifts; the other unit's shift has only OPEN_SHIFT queued and stays.
  ASSERT_TRUE(runVoidTask(state->finishInterruptedShiftClosings()));
  EXPECT_EQ(shiftKeys(), (std::vector<QString>{kShiftsOrg + u'_' + open->shiftTechnicalName}));
}

TEST_F(ShiftStore, SearchTransactions) {
  const DateTime now = clock.now();
  // Ages of 30, 10 and 20 s follow neither name nor amount, so the order below can come from time
  // alone.
  storeTransaction(QStringLiteral("a"), 150, QStringLiteral("in"), QStringLiteral("размен"), now.addSeconds(-30));
  storeTransaction(QStringLiteral("b"), 20, QStringLiteral("out"), QStringLiteral("курьер 50 руб"), now.addSeconds(-10));
  storeTransaction(QStringLiteral("c"), 7.5, QStringLiteral("out"), QStringLiteral("Такси"), now.addSeconds(-20));
  auto names = [](const std::vector<std::shared_ptr<sales::Transaction>>& list) {
    std::vector<QString> out;
    for (const auto& t : list) out.push_back(*t->transactionTechnicalName);
    return out;
  };
  EXPECT_EQ(names(state->searchTransactions(QString())), (std::vector<QString>{"b", "c", "a"})) << "newest first";
  // Text is looked for inside the amount and the comment: 150 contains 50, and so does the comment
  // of b.
  EXPECT_EQ(names(state->searchTransactions(QStringLiteral("50"))), (std::vector<QString>{"b", "a"}));
  // Case is ignored for Cyrillic letters too.
  EXPECT_EQ(names(state->searchTransactions(QStringLiteral("ТАКСИ"))), (std::vector<QString>{"c"}));
  EXPECT_EQ(names(state->searchTransactions(QStringLiteral("7.5"))), (std::vector<QString>{"c"}));
}

TEST_F(ShiftStore, BusinessUnitsWithoutAShift) {
  storeShift(QStringLiteral("s2"), QStringLiteral("bu2"), hoursAgo(clock, 1));
  const auto missing = state->getBusinessUnitsWithoutOpenedShift();
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0]->id, "bu1");
  EXPECT_FALSE(state->areShiftsForAllBusinessUnitsOpened());
  storeShift(QStringLiteral("s1"), QStringLiteral("bu1"), hoursAgo(clock, 1));
  EXPECT_TRUE(state->areShiftsForAllBusinessUnitsOpened());
  // A check-creation issue (a unit not loaded) answers false.
  state->setBusinessUnits({state->getBusinessUnitById(QStringLiteral("bu1"))});
  // bu1's shift is still open; the answer turns false because bu2 can no longer be found.
  EXPECT_FALSE(state->areShiftsForAllBusinessUnitsOpened());
}

TEST_F(ShiftStore, ShiftOperationsAreOnDiskBeforeTheStoreChanges) {
  // What a crash at the moment the store changes would leave on disk.
  auto onDisk = [this](const char* type) {
    // Reads the file itself, not the open box, whose contents could be in memory and not yet
    // written.
    QFile file(store->folder() + QStringLiteral("/pendingoperationsbox.hive"));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    const QString text = QString::fromLatin1(type);
    // Looks for the type as single bytes and as UTF-16, two bytes a character, so the check does
    // not depend on which of the two the box uses for text.
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes.contains(type) || bytes.contains(utf16);
  };
  // Watches the store while the flow runs, one event at a time.
  auto watch = [&](QCoro::Task<void> flow, bool storedAfter, const char* type) -> std::optional<bool> {
    bool done = false;
    auto finish = [](QCoro::Task<void> t, bool* flag) -> QCoro::Task<void> {
      co_await std::move(t);
      *flag = true;
    };
    auto running = finish(std::move(flow), &done);
    // Stays empty if the store does not change within ten seconds, which the ASSERT on both
    // results reports.
    std::optional<bool> seen;
    QDeadlineTimer timer(std::chrono::seconds(10));
    while (!timer.hasExpired()) {
      // Any key counts, so the box must hold no other shift: none before the opening, this one
      // alone before the closing.
      const bool stored = !box(store::boxes::currentShiftsBox).keys().empty();
      // Looks at the disk once, on the first turn where the store has changed. Later looks would
      // find the operation even if it had been written second.
      if (stored == storedAfter && !seen) seen = onDisk(type);
      // Goes on until the flow has ended too, so that the next watch does not overlap this one.
      if (done && seen) break;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return seen;
  };
  std::shared_ptr<sales::Shift> opened;
  const auto openedOnDisk = watch(
      [](AppStateModel* s, std::shared_ptr<sales::BusinessUnit> u, std::shared_ptr<sales::Shift>* out) -> QCoro::Task<void> {
        *out = co_await s->openShift(u);
      }(state.get(), unit("bu1"), &opened),
      true, "OPEN_SHIFT");
  ASSERT_TRUE(opened);
  const auto closedOnDisk = watch(
      [](AppStateModel* s, std::shared_ptr<sales::Shift> shift) -> QCoro::Task<void> {
        co_await s->closeShift(shift);
      }(state.get(), opened),
      false, "CLOSE_SHIFT");
  ASSERT_TRUE(openedOnDisk && closedOnDisk);
  EXPECT_TRUE(*openedOnDisk) << "OPEN_SHIFT was not on disk when the shift was stored";
  EXPECT_TRUE(*closedOnDisk) << "CLOSE_SHIFT was not on disk when the shift was removed";
}

TEST_F(ShiftStore, IncomeRecalculationWritesTheBreakdownRoundedToCents) {
  auto shift = *runTask(state->openShift(unit("bu1")));
  shift->totalTransactionsIn = sales::Number(40);
  // A stale total that the recalculation has to replace; the sum below is 200.26.
  shift->totalCheckSum = sales::Number(99);
  ASSERT_TRUE(runVoidTask(state->updateInCurrentShifts(shift)));

  // One paid group of the shift: card counts as income here, a third of the
  // paid amount was returned, and a gift certificate was applied.
  for (const auto& method : state->getPaymentMethods()) method->countAsIncome = true;
  auto check = storeCheck(QStringLiteral("paid"), {QStringLiteral("bu1")});
  auto paid = check->makeCopy();
  const auto& group = paid->fiscalGroups[0];
  group->shiftTechnicalName = shift->shiftTechnicalName;
  // Equals card and cash together, 100.125 + 200.265; less the 100.13 returned below, 200.26
  // remain.
  group->paidTotal = sales::Number(300.39);
  group->paymentMethods = sales::TenderMap{};
  group->paymentMethods->set(QStringLiteral("card"), sales::Number(100.125));
  group->paymentMethods->set(QStringLiteral("cash"), sales::Number(200.265));
  group->fiscalReturnAmount = sales::Number(100.13);
  // Has more than two decimals, so the stored 10.0 shows the rounding.
  group->appliedCertificate = sales::Number(10.0049);
  paid->closedDateTime = clock.nowUtc();
  ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(paid)));

  ASSERT_TRUE(runVoidTask(state->recalculateCurrentShiftIncome(shift->makeCopy())));
  const Json stored = storedShift(shift->shiftTechnicalName);
  // card: 100.125 × 200.26 / 300.39 = 66.75; cash: the rest of the net 200.26.
  EXPECT_EQ(stored["income"]["card"], 66.75);
  EXPECT_EQ(stored["income"]["cash"], 133.51);
  EXPECT_EQ(stored["totalCheckSum"], 200.26);
  // The net cash alone: the deposit of 40 is not added in.
  EXPECT_EQ(stored["totalCashPlan"], 133.51);
  EXPECT_EQ(stored["nonFiscalRevenue"], 0);
  EXPECT_EQ(stored["totalAppliedCertificate"], 10.0);
  EXPECT_EQ(stored["totalPrepayments"], 0);
  EXPECT_EQ(stored["totalTransactionsIn"], 40) << "deposits are not the income's";
}
