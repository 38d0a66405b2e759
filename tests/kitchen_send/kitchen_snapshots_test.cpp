// Change tickets after a check or serving was made editable: the snapshots
// they compare against, kept in the store across restarts and dropped by
// the send that printed them or with their check.

#include "kitchen_send/kitchen_send_fixture.h"

#include "services/checks/kitchen_side.h"

namespace zelmora::testing {
namespace {

// Walks a check through sent, made editable, changed and sent again, then looks at which tickets
// the relay received and whether the snapshot is gone. The fixture supplies the shared parts:
// `state`, the list `received` and the `script` of relay answers. Quick-mode tests start with
// sentQuickCheck and call makeEditable before changing a line, because the ticket prints the
// difference between the snapshot and the lines at the send. Snapshots are checked twice, through
// the getters on `state` and through the key in the store's data box, and a restart shows that the
// stored copy is enough.
class KitchenSnapshotsTest : public KitchenSendFixture {
 protected:
  void SetUp() override {
    KitchenSendFixture::SetUp();
    useDevices({relayBoxDevice(), registerDevice(QStringLiteral("R1"))});
  }
  // A quick-mode check whose one line went to the kitchen at quantity 2.
  std::shared_ptr<sales::Check> sentQuickCheck() {
    auto check = makeKitchenCheck(QStringLiteral("Q-7"));
    auto line = kitchenLine(QStringLiteral("a"), 2);
    line->sentToKitchen = true;
    check->productsOrdered = {line};
    // The line's mark and the check's sent time are set together, so the check looks fully sent
    // before makeEditable undoes both.
    check->sentToKitchenDateTime = clock.nowUtc();
    runVoidTask(state->setCurrentCheck(check));
    return check;
  }
  // What the editor's make-editable does.
  void makeEditable(sales::Check& check) {
    // The snapshot is taken first, while the check still carries its sent time and marks, so it
    // records the lines as the kitchen last got them.
    state->saveQuickKitchenSnapshot(check);
    check.sentToKitchenDateTime.reset();
    checks::markProductsSent(check, false);
  }
  bool storedKey(const QString& key) {
    // Runs the event loop for 20 ms, so a write or removal still queued there can reach the box
    // before the key is looked up.
    pumpEvents(std::chrono::milliseconds(20));
    return box(store::boxes::dataBox).containsKey(key);
  }
};

TEST_F(KitchenSnapshotsTest, ARaisedQuantityPrintsOneAddTicketAndTheSnapshotGoes) {
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "across a restart" : "in one run");
    // Both passes share one fixture and the same check id, so tickets from the first pass would
    // spoil the counts of the second.
    received.clear();
    auto check = sentQuickCheck();
    makeEditable(*check);
    // Goes from 2 in the snapshot to 3 on the check, so the ticket must carry the difference, 1,
    // and not the new total.
    check->productsOrdered[0]->setQuantity(sales::Number(qint64(3)));
    EXPECT_TRUE(storedKey(QStringLiteral("kitchenQuickSnapshot:Q-7")));
    if (restart) {
      restartState();
      // Checked before anything is saved again, so the snapshot found here can only have come from
      // the store.
      ASSERT_NE(state->getQuickKitchenSnapshot(QStringLiteral("Q-7")), nullptr);
      runVoidTask(state->setCurrentCheck(check));
    }
    send(check);

    // The sent time was cleared, yet no full ticket may print: while a snapshot exists, the send
    // prints only changes.
    EXPECT_TRUE(receivedTo(QStringLiteral("/printKitchenCheck")).empty());
    const auto got = receivedTo(QStringLiteral("/printKitchenNotification"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body["notificationTitle"], "ДОБАВИТЬ ПОЗИЦИИ!");
    // A quick-mode check has no servings, so its change ticket carries 0 for both the serving and
    // the guests.
    EXPECT_EQ(got[0].body["servingNumber"], 0);
    EXPECT_EQ(got[0].body["guestsNumber"], 0);
    const Json lines = linesOf(got[0]);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["quantity"], 1);
    EXPECT_EQ(state->getQuickKitchenSnapshot(QStringLiteral("Q-7")), nullptr);
    EXPECT_FALSE(storedKey(QStringLiteral("kitchenQuickSnapshot:Q-7")));
    // A successful send marks the line as sent again, undoing what makeEditable cleared.
    EXPECT_TRUE(check->productsOrdered[0]->sentToKitchen);
  }
}

TEST_F(KitchenSnapshotsTest, ARemovedLineIsCancelledBeforeTheNewOneIsAdded) {
  auto check = sentQuickCheck();
  makeEditable(*check);
  // Line "a" is gone and "b" is new, so one send has to print two tickets. The cancel takes its
  // quantity, 2, from the snapshot, since the check no longer holds that line.
  check->productsOrdered = {kitchenLine(QStringLiteral("b"))};
  send(check);
  const auto got = receivedTo(QStringLiteral("/printKitchenNotification"));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].body["notificationTitle"], "ОТМЕНА ПОЗИЦИИ!");
  EXPECT_EQ(linesOf(got[0])[0]["realId"], "a");
  EXPECT_EQ(linesOf(got[0])[0]["quantity"], 2);
  EXPECT_EQ(got[1].body["notificationTitle"], "ДОБАВИТЬ ПОЗИЦИИ!");
  // The pause is compared exactly: the add ticket arrives 2000 ms after the cancel by the times
  // the fixture records.
  EXPECT_EQ(got[1].atMs - got[0].atMs, 2000);
}

TEST_F(KitchenSnapshotsTest, AFailedChangeTicketKeepsTheSnapshotForTheNextSend) {
  auto check = sentQuickCheck();
  makeEditable(*check);
  check->productsOrdered[0]->setQuantity(sales::Number(qint64(3)));
  // The register answers this send with an error. The snapshot must survive, and neither the line
  // nor the check may count as sent, or the change would never reach the kitchen.
  script[QStringLiteral("R1")] = RelayKitchenAnswer::errorString;
  send(check);
  EXPECT_NE(state->getQuickKitchenSnapshot(QStringLiteral("Q-7")), nullptr);
  EXPECT_FALSE(check->productsOrdered[0]->sentToKitchen);
  EXPECT_FALSE(check->sentToKitchenDateTime.has_value());
  // The relay goes back to its normal answer and the failed attempt is forgotten, so the count
  // below covers the second send alone.
  script.clear();
  received.clear();
  send(check);
  ASSERT_EQ(receivedTo(QStringLiteral("/printKitchenNotification")).size(), 1u);
  EXPECT_EQ(state->getQuickKitchenSnapshot(QStringLiteral("Q-7")), nullptr);
}

TEST_F(KitchenSnapshotsTest, AReopenedServingPrintsItsChangesAfterARestart) {
  auto check = makeKitchenCheck(QStringLiteral("S-7"));
  check->tableName = QStringLiteral("Стол 2");
  // Serving 1 has been sent and serving 2 has not, so the send later owes changes for the first
  // and a full ticket for the second.
  check->servings = {serving(1, true), serving(2, false)};
  auto kept = kitchenLine(QStringLiteral("a"), 1, 1);
  auto removed = kitchenLine(QStringLiteral("b"), 1, 1);
  kept->sentToKitchen = removed->sentToKitchen = true;
  check->productsOrdered = {kept, removed, kitchenLine(QStringLiteral("c"), 1, 2)};
  runVoidTask(state->setCurrentCheck(check));
  // The editor reopens serving 1: a copy of its lines goes into the shared map.
  const QString key = checks::servingKitchenSnapshotKey(*check, sales::Number(qint64(1)));
  (*state->servingKitchenSnapshots())[key] = checks::copyServingProductsForKitchenSnapshot(check.get(), sales::Number(qint64(1)));
  // Writing into the shared map changes memory only; this call puts the entry under its key in the
  // store, where the restart can find it.
  state->persistServingKitchenSnapshot(key);
  check->servings[0]->sentToKitchen = false;
  // Takes out the second line, "b". Line "a" stays as it was in the snapshot and so must not
  // print.
  check->productsOrdered.erase(check->productsOrdered.begin() + 1);
  // The stored key is a prefix, the check id, two colons and the serving number.
  EXPECT_TRUE(storedKey(QStringLiteral("kitchenServingSnapshot:S-7::1")));

  restartState();
  ASSERT_NE(state->getServingKitchenSnapshot(key), nullptr);
  runVoidTask(state->setCurrentCheck(check));
  send(check);

  const auto cancels = receivedTo(QStringLiteral("/printKitchenNotification"));
  ASSERT_EQ(cancels.size(), 1u);
  // The title for a serving is its own string, plural with two exclamation marks, unlike the one
  // for a quick check.
  EXPECT_EQ(cancels[0].body["notificationTitle"], "ОТМЕНА ПОЗИЦИЙ!!");
  EXPECT_EQ(cancels[0].body["servingNumber"], 1);
  EXPECT_EQ(linesOf(cancels[0])[0]["realId"], "b");
  // Serving 1 took number 1, so serving 2's full ticket carries 2.
  const auto full = receivedTo(QStringLiteral("/printKitchenCheck"));
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0].body["servingNumber"], 2);
  EXPECT_EQ(state->getServingKitchenSnapshot(key), nullptr);
  EXPECT_FALSE(storedKey(QStringLiteral("kitchenServingSnapshot:S-7::1")));
}

TEST_F(KitchenSnapshotsTest, SnapshotsGoWithTheirCheck) {
  auto check = sentQuickCheck();
  makeEditable(*check);
  const QString key = checks::servingKitchenSnapshotKey(*check, sales::Number(qint64(2)));
  (*state->servingKitchenSnapshots())[key] = {};
  // An empty list is stored too, so the check now owns one snapshot of each kind and removal has
  // to drop both.
  state->persistServingKitchenSnapshot(key);
  // The id "Q-70" begins with "Q-7". Removal that matched keys by the bare start of the id would
  // take this snapshot as well, which the last expectation rules out.
  auto other = makeKitchenCheck(QStringLiteral("Q-70"));
  state->saveQuickKitchenSnapshot(*other);
  runVoidTask(state->removeFromLocalChecks(check));
  EXPECT_EQ(state->getQuickKitchenSnapshot(QStringLiteral("Q-7")), nullptr);
  EXPECT_EQ(state->getServingKitchenSnapshot(key), nullptr);
  EXPECT_FALSE(storedKey(QStringLiteral("kitchenQuickSnapshot:Q-7")));
  EXPECT_FALSE(storedKey(QStringLiteral("kitchenServingSnapshot:Q-7::2")));
  EXPECT_NE(state->getQuickKitchenSnapshot(QStringLiteral("Q-70")), nullptr);
}

TEST_F(KitchenSnapshotsTest, TheFirstQuickSnapshotWins) {
  auto check = sentQuickCheck();
  makeEditable(*check);
  check->productsOrdered[0]->setQuantity(sales::Number(qint64(5)));
  // A second save while one snapshot exists must change nothing. If 5 replaced 2, the next send
  // would compare 5 with 5 and the kitchen would miss the three added.
  state->saveQuickKitchenSnapshot(*check);
  const auto* snapshot = state->getQuickKitchenSnapshot(QStringLiteral("Q-7"));
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->front()->quantityValue(), 2.0);
  restartState();
  // The pointer is fetched again after the restart, because the earlier one pointed at data held
  // before it.
  snapshot = state->getQuickKitchenSnapshot(QStringLiteral("Q-7"));
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(snapshot->front()->quantityValue(), 2.0);
}

}  // namespace
}  // namespace zelmora::testing
