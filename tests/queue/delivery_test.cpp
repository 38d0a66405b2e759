#include "queue_fixture.h"

#include "state/app_state_model.h"
#include "records/printer_device.h"
#include "relay_box/check_endpoints.h"
#include "services/queue/operations_repository.h"
#include "support/fake_clock_drive.h"

namespace zelmora::testing {
namespace {

using standin::HttpAnswer;

class DeliveryTest : public QueueFixture {
 protected:
  static std::shared_ptr<sales::PrinterDevice> device(const char* type, const char* organization, quint16 port) {
    auto d = std::make_shared<sales::PrinterDevice>();
    d->type = QString::fromLatin1(type);
    d->organizationId = QString::fromLatin1(organization);
    d->ipAddress = QStringLiteral("127.0.0.1");
    d->port = port;
    return d;
  }
};

// Three operations meet the answers success and ok. A is removed, B is put back because ok is not
// success, and C is not tried at all, which leaves two requests and the queue B, C.
TEST_F(DeliveryTest, RefusalPutsTheOperationBackAndStopsTheRun) {
  const auto a = addDurable();
  const auto b = addDurable();
  const auto c = addDurable();
  cloudApi.http().queue("POST", QStringLiteral("/operation"), HttpAnswer::json(R"({"result":"success"})"));
  cloudApi.http().queue("POST", QStringLiteral("/operation"), HttpAnswer::json(R"({"result":"ok"})"));
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));

  const auto sent = cloudApi.http().requestsTo(QStringLiteral("/operation"));
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(bodyOf(sent[0])["operation"]["operationTechnicalName"], u8(a.operationTechnicalName));
  EXPECT_EQ(bodyOf(sent[1])["operation"]["operationTechnicalName"], u8(b.operationTechnicalName));
  // The entry is sent with the status loading. After the refusal the stored copy has to be pending
  // again, which is checked below.
  EXPECT_EQ(bodyOf(sent[0])["operation"]["status"], "loading");
  EXPECT_EQ(sent[0].query.queryItemValue(QStringLiteral("targetCloudPrefix")), QStringLiteral("demo"));
  EXPECT_EQ(queuedNames(), (std::vector<QString>{b.operationTechnicalName, c.operationTechnicalName}));
  // An entry's key is the terminal id, an underscore and the operation's technical name. The
  // prefix is what separates the terminals that share the box.
  const Json stored = box("pendingOperationsBox").getJson(QString(QStringLiteral("T-1_") + b.operationTechnicalName));
  EXPECT_EQ(stored["status"], "pending");
  // Putting an operation back also clears its execution time, so the stored entry carries no trace
  // of the failed attempt.
  EXPECT_TRUE(stored["executionDateTime"].is_null());
  EXPECT_FALSE(state->boxConnectionAlive());
  // The running mark has to be gone after a failure too, or the next run would take this one for
  // still active and return at once.
  EXPECT_FALSE(state->uploadRunning());

  // The next run starts again from the oldest: B, then C.
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  EXPECT_TRUE(queuedNames().empty());
  // Two and not three: A was answered by the script in the first run and never reached the
  // receiver.
  ASSERT_EQ(cloudReceiver->received.size(), 2u);
  EXPECT_EQ(cloudReceiver->received[0]["operationTechnicalName"], u8(b.operationTechnicalName));
  EXPECT_EQ(cloudReceiver->received[1]["operationTechnicalName"], u8(c.operationTechnicalName));
}

// Walks through answers that look nearly right. An operation leaves the queue on status 200 with a
// JSON object whose result is exactly "success" and whose error is missing or null.
TEST_F(DeliveryTest, OnlyAnExplicitSuccessRemovesAnOperation) {
  struct Case {
    const char* body;
    int status;
    bool accepted;
  };
  // Extra keys do no harm, but an error of false already refuses, since it is neither missing nor
  // null. The comparison is case-sensitive, and a bare string or an array around the right object
  // does not count. Status 500 or 404 refuses even with a perfect body.
  const Case cases[] = {
      {R"({"result":"success"})", 200, true},
      {R"({"result":"success","error":null})", 200, true},
      {R"({"error":null,"result":"success","extra":[1]})", 200, true},
      {R"({"result":"ok"})", 200, false},
      {R"({"result":"SUCCESS"})", 200, false},
      {R"({"result":"success","error":"X"})", 200, false},
      {R"({"result":"success","error":false})", 200, false},
      {R"({})", 200, false},
      {R"("success")", 200, false},
      {R"("CONNECTION_ERROR")", 200, false},
      {R"(null)", 200, false},
      {R"([{"result":"success"}])", 200, false},
      {R"(not json)", 200, false},
      {R"({"result":"success"})", 500, false},
      {R"({"result":"success"})", 404, false},
  };
  for (const Case& c : cases) {
    // A refused operation of the case before is still queued and older, so without the wipe it
    // would be sent first and take this case's answer.
    runVoidTask(state->wipeAllPendingOperations());
    const auto op = addDurable();
    cloudApi.http().clearRequests();
    cloudApi.http().queue("POST", QStringLiteral("/operation"), HttpAnswer::json(c.body, c.status));
    // The flag is raised before each run because a refused case leaves it down. That way a lowered
    // flag can be put down to this answer.
    state->setBoxConnectionAlive(true);
    ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
    EXPECT_EQ(state->pendingOperationsExist(), !c.accepted) << c.status << " " << c.body;
    EXPECT_EQ(state->boxConnectionAlive(), c.accepted) << c.body;
    // Sent once: the client never repeats an operation behind the queue's back.
    EXPECT_EQ(cloudApi.http().requestsTo(QStringLiteral("/operation")).size(), 1) << c.status << " " << c.body;
  }
}

// The peer takes the request and never answers. The run must end by its deadline, keep the
// operation as pending and not send it a second time within the same run.
TEST_F(DeliveryTest, DeadlineAbortsTheRequestAndEndsTheRun) {
  const auto op = addDurable();
  HttpAnswer silent;
  silent.neverAnswer = true;
  cloudApi.http().queue("POST", QStringLiteral("/operation"), silent);
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  EXPECT_EQ(queuedNames(), std::vector<QString>{op.operationTechnicalName});
  EXPECT_EQ(box("pendingOperationsBox").getJson(QString(QStringLiteral("T-1_") + op.operationTechnicalName))["status"],
            "pending");
  EXPECT_EQ(cloudApi.http().requestsTo(QStringLiteral("/operation")).size(), 1);
  // The silent scripted answer stood in for the receiver, so nothing was recorded as delivered.
  EXPECT_TRUE(cloudReceiver->received.empty());
}

TEST_F(DeliveryTest, EmptyQueueAndOverlappingRuns) {
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  EXPECT_TRUE(cloudApi.http().requestsTo(QStringLiteral("/operation")).isEmpty());

  addDurable();
  addDurable();
  HttpAnswer slow = HttpAnswer::json(R"({"result":"success"})");
  // Keeps the first request open long enough for a second run to be started in the meantime.
  slow.delayMs = 200;
  cloudApi.http().queue("POST", QStringLiteral("/operation"), slow);
  // A QCoro task starts running when it is called, not when it is awaited, so the running mark can
  // be checked on the next line.
  QCoro::Task<void> first = state->completePendingOperations();
  EXPECT_TRUE(state->uploadRunning());
  // A run started meanwhile returns at once and sends nothing of its own.
  ASSERT_TRUE(runVoidTask(state->completePendingOperations(), std::chrono::milliseconds(100)));
  ASSERT_TRUE(runAdvancing(std::move(first)));
  // One request for each of the two operations. The overlapping run added none, and the first run
  // carried on to the second operation after the slow answer.
  EXPECT_EQ(cloudApi.http().requestsTo(QStringLiteral("/operation")).size(), 2);
  EXPECT_FALSE(state->pendingOperationsExist());
}

// The box holds the entries of several terminals. Listing and sending keep to the current
// terminal's key prefix, while a full wipe empties the box for all of them.
TEST_F(DeliveryTest, OtherTerminalsEntriesAreNeitherListedNorSentButWiped) {
  const auto mine = addDurable();
  // Changing the stored terminal id makes addDurable write under T-2. It must be set back before
  // the queue is listed, or the test would see the other terminal's side.
  putText("terminalId", "T-2");
  const auto theirs = addDurable();
  putText("terminalId", "T-1");
  EXPECT_EQ(queuedNames(), std::vector<QString>{mine.operationTechnicalName});
  cloudApi.http().queue("POST", QStringLiteral("/operation"), HttpAnswer::json(R"({"result":"ok"})"));
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  // The first run was refused and left the operation in place, so this second run delivers it. The
  // T-2 entry has to survive both.
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  EXPECT_FALSE(state->pendingOperationsExist());
  EXPECT_TRUE(box("pendingOperationsBox").containsKey(QString(QStringLiteral("T-2_") + theirs.operationTechnicalName)));
  runVoidTask(state->wipeAllPendingOperations());
  EXPECT_EQ(box("pendingOperationsBox").length(), 0);
}

// A refusal normally writes the operation back as pending. If the entry was wiped while its
// request was under way, that write would bring a deleted operation back to life.
TEST_F(DeliveryTest, RemovedOperationIsNotWrittenBackByTheRun) {
  const auto op = addDurable();
  HttpAnswer slow = HttpAnswer::json(R"({"result":"ok"})");
  slow.delayMs = 150;
  cloudApi.http().queue("POST", QStringLiteral("/operation"), slow);
  QCoro::Task<void> run = state->completePendingOperations();
  // The wipe has to fall between the request and its answer. Wiping earlier could empty the queue
  // before anything was sent, and the case would not be tested.
  ASSERT_TRUE(waitUntil([&] { return !cloudApi.http().requestsTo(QStringLiteral("/operation")).isEmpty(); }));
  runVoidTask(state->wipeAllPendingOperations());
  ASSERT_TRUE(runAdvancing(std::move(run)));
  EXPECT_EQ(box("pendingOperationsBox").length(), 0);
}

TEST_F(DeliveryTest, StoredEntriesGoOutUndatedFirstThenByTimeEqualTimesInKeyOrder) {
  // Entries written by an older version can share a creation time or have none.
  const PendingOperation model = makeOperation("EXECUTE_TRANSACTION");
  // Writes an entry straight into the box under a chosen name and time, which addDurable does not
  // offer. The rest comes from a valid model, so the entry can still be decoded and sent.
  const auto write = [&](const char* name, Json created) {
    Json entry = model.toJson();
    entry["operationTechnicalName"] = name;
    entry["localCreatedDateTime"] = std::move(created);
    runVoidTask(box("pendingOperationsBox").safePut(QString(QStringLiteral("T-1_") + QString::fromLatin1(name)),
                                                    store::Value::fromJson(entry)));
  };
  // The writing order differs from the expected one on purpose. same-b is written before same-a
  // with an equal time, so a tie settled by insertion order instead of by key would be noticed.
  write("late", "2024-03-05T12:00:09.000");
  write("same-b", "2024-03-05T12:00:01.000");
  write("same-a", "2024-03-05T12:00:01.000");
  write("undated", nullptr);
  write("early", "2024-03-05T11:59:00.000");
  EXPECT_EQ(state->pendingOperationKeysOldestFirst(),
            (std::vector<QString>{"T-1_undated", "T-1_early", "T-1_same-a", "T-1_same-b", "T-1_late"}));
  // The run has to follow the same order as the key list above, with the undated entry first.
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  std::vector<std::string> order;
  for (const Json& op : cloudReceiver->received) order.push_back(op["operationTechnicalName"].get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"undated", "early", "same-a", "same-b", "late"}));
}

// The start-up's walks of a long queue run on a store thread from copies of
// the stored entries; short and long, they read what the walk in place reads.
TEST_F(DeliveryTest, TheQueueWalkedOffTheUiThreadReadsWhatTheWalkInPlaceReads) {
  const PendingOperation model = makeOperation("CHECK_PAY");
  // With 3 entries neither the unreadable time at index 5 nor a repeated time occurs. With 150
  // both do, so the two lengths differ in content as well as in size.
  for (const int count : {3, 150}) {
    SCOPED_TRACE(count);
    runVoidTask(state->wipeAllPendingOperations());
    // The minutes fall as the index grows, so time order runs against key order. They also repeat
    // every 40 entries: with a count of 150, indexes 1 and 41 both give minute 29, and the key has
    // to settle the tie.
    for (int i = 0; i < count; ++i) {
      Json entry = model.toJson();
      // Padding to three digits makes the text order of the keys match their number order;
      // otherwise op-10 would sort before op-2.
      const QString name = QStringLiteral("op-%1").arg(i, 3, 10, QLatin1Char('0'));
      entry["operationTechnicalName"] = u8(name);
      // Every third entry is a shift closing, which gives the filtered walk below something to
      // keep and something to leave out.
      entry["type"] = i % 3 == 0 ? "CLOSE_SHIFT" : "CHECK_PAY";
      // Equal, missing and unreadable creation times among them.
      if (i % 7 == 0) entry["localCreatedDateTime"] = nullptr;
      else if (i == 5) entry["localCreatedDateTime"] = "not a time";
      else entry["localCreatedDateTime"] = u8(QStringLiteral("2024-03-05T12:%1:00.000").arg((count - i) % 40, 2, 10, QLatin1Char('0')));
      // Odd entries carry no check, so the marks are compared both with a check's name and number
      // and without them.
      if (i % 2 == 0) entry["operationData"] = Json{{"check", {{"checkTechnicalName", "c" + std::to_string(i)}, {"checkOperationNumber", i}}}};
      runVoidTask(box("pendingOperationsBox").safePut(QString(QStringLiteral("T-1_") + name), store::Value::fromJson(entry)));
    }
    // Turns the marks into tuples, which can be compared as a whole. A field added to the marks
    // has to be added here too, or a difference in it would go unnoticed.
    const auto shown = [](const std::vector<AppStateQueue::QueuedOperationMarks>& marks) {
      std::vector<std::tuple<QString, QString, bool, std::optional<QString>, std::optional<double>, std::optional<qint64>>> out;
      for (const auto& m : marks) {
        out.emplace_back(m.key, m.type, m.carriesCheck, m.carriedCheckTechnicalName, m.carriedCheckOperationNumber, m.createdUs);
      }
      return out;
    };
    const std::optional<std::vector<AppStateQueue::QueuedOperationMarks>> walked = runTask(state->queuedOperationMarksOffUi());
    ASSERT_TRUE(walked);
    EXPECT_EQ(shown(*walked), shown(state->queuedOperationMarks()));
    // For 150 entries this is 149 and for 3 it stays 3. An entry with a null time is still listed,
    // with its time left empty; the one with unreadable text drops out.
    EXPECT_EQ(walked->size(), size_t(count > 5 ? count - 1 : count)) << "the unreadable time is passed over";

    // A filter that accepts everything must give the same list, in the same order, as the walk in
    // place.
    const std::optional<std::vector<QString>> all = runTask(state->queuedKeysOldestFirstOffUi([](const store::Value&) { return true; }));
    ASSERT_TRUE(all);
    const std::vector<QString> inPlace = state->pendingOperationKeysOldestFirst();
    EXPECT_EQ(*all, inPlace);
    // The filter gets the raw stored value, not a decoded operation. It checks that the type
    // exists and is text before reading it, since a stored entry may have any shape. It may run
    // off the UI thread, so it touches nothing but its argument.
    const std::optional<std::vector<QString>> closings = runTask(state->queuedKeysOldestFirstOffUi([](const store::Value& v) {
      const store::Value* type = v.find(QStringLiteral("type"));
      return type && type->isText() && type->toText() == QLatin1String("CLOSE_SHIFT");
    }));
    ASSERT_TRUE(closings);
    // The expected list is filtered from the order of the walk in place, so this checks the choice
    // of entries and their order together.
    std::vector<QString> expected;
    for (const QString& key : inPlace) {
      if (state->pendingOperationType(key) == QStringLiteral("CLOSE_SHIFT")) expected.push_back(key);
    }
    EXPECT_EQ(*closings, expected);
  }
}

// A long queue costs the UI thread little: a run decodes the operation it sends
// on a store thread, writes only its delivery marks, and the oldest-first order
// reads each stored entry's creation time once.
TEST_F(DeliveryTest, ARunDecodesOffTheUiThreadAndTheOrderReadsEachEntryOnce) {
  const auto a = addDurable();
  const auto b = addDurable();
  const auto c = addDurable();
  // The counters are shared by the whole process and are not reset, so differences are compared
  // and not absolute values.
  const qint64 marksBefore = AppStateQueue::creationMarksRead();
  const std::vector<QString> order = state->pendingOperationKeysOldestFirst();
  // An upper bound, because adding the operations may already have read some of the marks. Three
  // entries allow at most three reads.
  EXPECT_LE(AppStateQueue::creationMarksRead() - marksBefore, 3);
  const qint64 marksKept = AppStateQueue::creationMarksRead();
  EXPECT_EQ(state->pendingOperationKeysOldestFirst(), order);
  EXPECT_EQ(AppStateQueue::creationMarksRead(), marksKept) << "nothing changed: nothing read again";
  // The change touches the tag and not the creation time, so the order stays the same. The entry
  // was written again, though, and its kept mark can no longer be relied on: exactly one more
  // read.
  PendingOperation changed = b;
  changed.operationTag = QStringLiteral("tagged");
  runVoidTask(state->updatePendingOperation(changed));
  EXPECT_EQ(state->pendingOperationKeysOldestFirst(), order);
  EXPECT_EQ(AppStateQueue::creationMarksRead(), marksKept + 1) << "only the entry written again";

  // The whole run over three operations must not raise the count of operations decoded in place.
  const qint64 decodedBefore = AppStateQueue::operationsDecodedInPlace();
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  EXPECT_EQ(AppStateQueue::operationsDecodedInPlace(), decodedBefore);
  std::vector<std::string> sent;
  for (const Json& op : cloudReceiver->received) sent.push_back(op["operationTechnicalName"].get<std::string>());
  EXPECT_EQ(sent, (std::vector<std::string>{u8(a.operationTechnicalName), u8(b.operationTechnicalName),
                                            u8(c.operationTechnicalName)}));
  ASSERT_EQ(cloudReceiver->received.size(), 3u);
  // The tag was set after B was added, so this shows that the run sends the entry as it is stored
  // now and not as it was first queued.
  EXPECT_EQ(cloudReceiver->received[1]["operationTag"], "tagged");
  EXPECT_EQ(cloudReceiver->received[1]["status"], "loading");
  EXPECT_FALSE(state->pendingOperationsExist());
}

// While A waits for its slow answer, B is removed. The run has to look at the queue again before
// the next send; a list taken once at the start would still send B.
TEST_F(DeliveryTest, OperationRemovedDuringARunIsNotSent) {
  const auto a = addDurable();
  const auto b = addDurable();
  HttpAnswer slow = HttpAnswer::json(R"({"result":"success"})");
  slow.delayMs = 150;
  cloudApi.http().queue("POST", QStringLiteral("/operation"), slow);
  QCoro::Task<void> run = state->completePendingOperations();
  // Waits until A is really under way, so that B is removed in the middle of the run and not
  // before it.
  ASSERT_TRUE(waitUntil([&] { return !cloudApi.http().requestsTo(QStringLiteral("/operation")).isEmpty(); }));
  runVoidTask(state->removeFromPendingOperations(b));
  ASSERT_TRUE(runAdvancing(std::move(run)));
  const auto sent = cloudApi.http().requestsTo(QStringLiteral("/operation"));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(bodyOf(sent[0])["operation"]["operationTechnicalName"], u8(a.operationTechnicalName));
  EXPECT_FALSE(state->pendingOperationsExist());
}

TEST_F(DeliveryTest, UnreadableEntryDoesNotBlockTheQueue) {
  // The type is a number and the other fields are missing, so this cannot be read as an operation.
  // The key carries this terminal's prefix, so the entry is not passed over simply for belonging
  // to another terminal.
  runVoidTask(box("pendingOperationsBox").safePut(QStringLiteral("T-1_broken"), store::Value::fromJson(Json::parse(R"({"type":5})"))));
  const auto op = addDurable();
  EXPECT_EQ(queuedNames(), std::vector<QString>{op.operationTechnicalName});
  ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  EXPECT_EQ(cloudReceiver->received.size(), 1u);
  EXPECT_TRUE(box("pendingOperationsBox").containsKey(QStringLiteral("T-1_broken")));  // kept, not lost
}

// A relay box counts when its type is TRELLION and its organization is the terminal's. Among
// several the last in the list wins, and without one the cloud receives the operation.
TEST_F(DeliveryTest, ReceiverIsTheLastRelayBoxOfTheTerminalsOrganizationElseTheCloud) {
  standin::RelayBoxStandIn laterBox;
  ASSERT_NE(laterBox.start(), 0);
  // The second box needs a receiver of its own to accept operations, and its received list gives
  // the total checked at the end.
  auto laterReceiver = standin::OperationReceiver::install(laterBox.http());
  const quint16 earlier = relayBox.port();
  const quint16 later = laterBox.port();
  enum Receiver { Cloud, EarlierBox, LaterBox };
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<sales::PrinterDevice>> devices;
    Receiver receiver;
  };
  // The last two cases show that both conditions count together. Two boxes of org-1 give the later
  // one, but if the later box belongs to org-2 the choice falls back to the earlier one. Printers
  // of org-1 never count, wherever they stand in the list.
  const Case cases[] = {
      {"no device", {}, Cloud},
      {"printers only", {device("ATOL", "org-1", earlier), device("POS_PRINTER", "org-1", later)}, Cloud},
      {"relay box of another organization", {device("TRELLION", "org-2", earlier)}, Cloud},
      {"one relay box", {device("TRELLION", "org-1", earlier), device("ATOL", "org-1", later)}, EarlierBox},
      {"two relay boxes", {device("TRELLION", "org-1", earlier), device("TRELLION", "org-1", later)}, LaterBox},
      {"two, the later of another organization",
       {device("TRELLION", "org-1", earlier), device("TRELLION", "org-2", later)}, EarlierBox},
  };
  for (const Case& c : cases) {
    state->setDevices(c.devices);
    // The three peers are cleared together because each case checks the count on all of them. An
    // operation sent to two receivers would fail as surely as one sent to the wrong one.
    for (auto* http : {&cloudApi.http(), &relayBox.http(), &laterBox.http()}) http->clearRequests();
    const auto op = addDurable();
    ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
    EXPECT_FALSE(state->pendingOperationsExist()) << c.what;
    const auto toCloud = cloudApi.http().requestsTo(QStringLiteral("/operation"));
    EXPECT_EQ(toCloud.size(), c.receiver == Cloud ? 1 : 0) << c.what;
    EXPECT_EQ(relayBox.http().requestsTo(QStringLiteral("/operation")).size(), c.receiver == EarlierBox ? 1 : 0)
        << c.what;
    EXPECT_EQ(laterBox.http().requestsTo(QStringLiteral("/operation")).size(), c.receiver == LaterBox ? 1 : 0)
        << c.what;
    if (c.receiver == Cloud && !toCloud.isEmpty()) {
      EXPECT_EQ(toCloud[0].query.queryItemValue(QStringLiteral("targetCloudPrefix")), QStringLiteral("demo"));
    }
  }
  // Of the six cases just the one with two boxes of org-1 ends at the later box, hence a total of
  // one.
  EXPECT_EQ(laterReceiver->received.size(), 1u);
}

TEST_F(DeliveryTest, AFailingRelayBoxNeverHandsItsOperationsToTheCloud) {
  // A relay box that is listed but not listening.
  quint16 port = 0;
  {
    standin::RelayBoxStandIn gone;
    ASSERT_NE(gone.start(), 0);
    port = gone.port();
  }
  state->setDevices({device("TRELLION", "org-1", port)});
  const auto op = addDurable();
  // Repeated failures must not make the queue turn to the cloud. The operation waits for its relay
  // box through all three runs.
  for (int run = 0; run < 3; ++run) ASSERT_TRUE(runAdvancing(state->completePendingOperations()));
  EXPECT_EQ(queuedNames(), std::vector<QString>{op.operationTechnicalName});
  EXPECT_TRUE(cloudApi.http().requestsTo(QStringLiteral("/operation")).isEmpty());
  EXPECT_FALSE(state->boxConnectionAlive());
}

// The two lookups differ on purpose when an organization has several boxes: the one by
// organization takes the first, the terminal's own takes the last. The ports 1 to 4 serve as
// labels here; no run or notice is started in this test.
TEST_F(DeliveryTest, RelayBoxLookupsTakeTheirEndOfTheList) {
  const auto first = device("TRELLION", "org-1", 1);
  const auto second = device("TRELLION", "org-1", 2);
  state->setDevices({device("ATOL", "org-1", 3), first, device("TRELLION", "org-2", 4), second});
  EXPECT_EQ(state->getTrellionByOrganizationId(QStringLiteral("org-1")), first);
  const auto box = state->terminalRelayBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->port, 2);
  // The devices were built without a cloud prefix, so this value comes from the session and not
  // from the device record.
  EXPECT_EQ(box->cloudPrefix, "demo") << "the box serves the session's cloud";
  EXPECT_EQ(box->organizationId, "org-1");
  EXPECT_EQ(state->getTrellionByOrganizationId(QStringLiteral("org-3")), nullptr);
}

// Telling the box which check is open can lower the connection flag on a failure but never raises
// it. Raising it here would hide an earlier delivery failure that a notice says nothing about.
TEST_F(DeliveryTest, CurrentCheckNoticeReachesTheRelayBoxAndOnlyEverClearsTheFlag) {
  enum Box { None, Listening, Refusing, Silent };
  struct Case {
    Box box;
    std::optional<QString> check;
    bool flagBefore;
    bool flagAfter;
    bool marked;
  };
  // In the second case the flag is down and a good answer leaves it down. In the last two it is
  // up, and an error status or silence takes it down. Without a box nothing is tried, so the flag
  // stays as it was.
  const Case cases[] = {
      {None, QStringLiteral("check-1"), false, false, false},      // nothing sent, flag alone
      {Listening, QStringLiteral("check-1"), false, false, true},  // a good answer never sets it
      {Listening, std::nullopt, true, true, true},
      {Refusing, QStringLiteral("check-1"), true, false, false},
      {Silent, QStringLiteral("check-1"), true, false, false},
  };
  for (const Case& c : cases) {
    standin::relayBoxChecks(relayBox).currentMarks.clear();
    relayBox.http().clearRequests();
    state->setDevices(c.box == None ? std::vector<std::shared_ptr<sales::PrinterDevice>>{}
                                    : std::vector{device("TRELLION", "org-1", relayBox.port())});
    if (c.box == Refusing) {
      relayBox.http().queue("POST", QStringLiteral("/localCheckMarkAsCurrent"), HttpAnswer::json("{}", 500));
    }
    if (c.box == Silent) {
      HttpAnswer silent;
      silent.neverAnswer = true;
      relayBox.http().queue("POST", QStringLiteral("/localCheckMarkAsCurrent"), silent);
    }
    state->setBoxConnectionAlive(c.flagBefore);
    ASSERT_TRUE(runAdvancing(state->markCheckAsCurrentOnBox(c.check)));
    EXPECT_EQ(state->boxConnectionAlive(), c.flagAfter) << int(c.box);
    const auto& marks = standin::relayBoxChecks(relayBox).currentMarks;
    // An assertion and not an expectation, because the first mark is read right after it.
    ASSERT_EQ(marks.size(), c.marked ? 1u : 0u) << int(c.box);
    if (c.marked) {
      EXPECT_EQ(marks[0].first, QStringLiteral("T-1"));
      // No open check is still reported, as a JSON null, which lets the box tell a closed check
      // from a missing notice.
      EXPECT_EQ(marks[0].second, c.check ? Json(u8(*c.check)) : Json(nullptr));
    }
    if (c.box == None) {
      EXPECT_TRUE(relayBox.http().requests().isEmpty());
    }
  }
}

// The state object is destroyed while its request is open. The coroutine goes on when the answer
// comes and must not use the object by then.
TEST_F(DeliveryTest, ARunThatOutlivesTheStateObjectTouchesNothingOfIt) {
  addDurable();
  HttpAnswer slow = HttpAnswer::json(R"({"result":"success"})");
  slow.delayMs = 200;
  cloudApi.http().queue("POST", QStringLiteral("/operation"), slow);
  state->completePendingOperations();  // not awaited, as makers start it
  ASSERT_TRUE(waitUntil([&] { return !cloudApi.http().requestsTo(QStringLiteral("/operation")).isEmpty(); }));
  state.reset();
  // 400 ms of real time is longer than the 200 ms delay, so the answer arrives after the object is
  // gone.
  pumpEvents(std::chrono::milliseconds(400));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(11000);  // past every deadline and pause
  pumpEvents(std::chrono::milliseconds(100));
  // A new state object over the same store sees the operation still queued
  // or accepted, never half-written.
  state = std::make_unique<AppStateModel>();
  AppStateModel::setInstance(state.get());
  EXPECT_FALSE(state->uploadRunning());
  // The queue may also be empty here. An entry that is left still says loading, because no state
  // object was there to put it back to pending.
  for (const auto& op : state->getPendingOperations()) EXPECT_EQ(op.status, QStringLiteral("loading"));
}

// A peer that cannot be reached fails the run at once (a host that does not
// resolve, a closed port); the state object going meanwhile is never touched.
TEST_F(DeliveryTest, ARunFailingAtOnceNeverTouchesAStateObjectThatWent) {
  // A null cloudHost keeps the fixture's cloud settings and a null boxIp means that no relay box
  // is listed, so each case breaks exactly one peer.
  struct Case {
    const char* what;
    const char* cloudHost;  // the settings' mobile API host
    const char* boxIp;      // a relay box of the organization at this address; none: the cloud
    quint16 boxPort;
  };
  // Names under .invalid are reserved and do not resolve. This gives two kinds of failure, in the
  // name lookup and in the connection, for the cloud and for the relay box alike.
  const Case cases[] = {
      {"cloud host that does not resolve", "nonexistent.invalid:18443", nullptr, 0},
      {"cloud on a closed port", "127.0.0.1:1", nullptr, 0},
      {"relay box that does not resolve", nullptr, "nonexistent.invalid", 5001},
      {"relay box on a closed port", nullptr, "127.0.0.1", 1},
  };
  const cloud::CloudSettings fixtureSettings = cloud::cloudSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restored at the start of every case, so a broken cloud host does not carry over into the
    // relay box cases. Those come last and change no settings, so the loop also ends with the
    // fixture's own.
    cloud::setCloudSettings(fixtureSettings);
    if (c.cloudHost) {
      cloud::CloudSettings s = fixtureSettings;
      s.defaultMobileApiHost = QString::fromLatin1(c.cloudHost);
      s.reachabilityUrls = {QStringLiteral("https://") + s.defaultMobileApiHost + u'/'};
      cloud::setCloudSettings(s);
    }
    state = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(state.get());
    if (c.boxIp) {
      auto box = device("TRELLION", "org-1", c.boxPort);
      box->ipAddress = QString::fromLatin1(c.boxIp);
      state->setDevices({box});
    }
    runVoidTask(state->wipeAllPendingOperations());
    addDurable();
    state->completePendingOperations();  // not awaited, as makers start it
    // A very short turn of the event loop lets the run get going. The object is then taken away
    // close to the moment of failure.
    pumpEvents(std::chrono::milliseconds(1));
    state.reset();
    // Real time and the fake clock move in turn: 20 rounds give 400 ms of events and 20 seconds on
    // the clock, so both a late network error and a timer can still wake the run.
    for (int i = 0; i < 20; ++i) {
      pumpEvents(std::chrono::milliseconds(20));
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(1000);
    }
    state = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(state.get());
    EXPECT_FALSE(state->uploadRunning());
    // The failed delivery must leave its operation in the store, where a new state object finds
    // it.
    EXPECT_EQ(state->getPendingOperations().size(), 1u);
    runVoidTask(state->wipeAllPendingOperations());
  }
}

}  // namespace
}  // namespace zelmora::testing
