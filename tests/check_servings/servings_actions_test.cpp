// The servings list's actions on a table check: numbering, adding a serving
// with the guests of the others, guests and servings added and deleted, a line
// moved to another guest, a sent serving reopened, and preorder mode.

#include "servings_fixture.h"

#include "services/checks/kitchen_side.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

using namespace zelmora;
using namespace zelmora::ui;
using namespace zelmora::testing;

namespace {

// Runs the list's actions without a window. A test builds a check with tableCheck, runs one or
// more tasks from actionsOf to their end, then compares three results: the check changed in
// memory, the selection held in the state, and the operations left in the queue.
class ServingsActions : public ServingsFixture {
 protected:
  // This check's operations of the servings list, oldest first.
  std::vector<PendingOperation> servingOps() {
    // The filter goes by type and not by check, so operations of an earlier check in the same test
    // come back too. A test that builds several checks has to count from where it began.
    static const char* const types[] = {"ADD_SERVING_TO_CHECK", "ADD_TABLE_PERSON_TO_SERVING",
                                        "DELETE_TABLE_PERSON_FROM_SERVING", "DELETE_SERVING_FROM_CHECK",
                                        "ADD_PRODUCT_TO_CHECK", "MAKE_CHECK_EDITABLE"};
    std::vector<PendingOperation> found;
    // Queue order is kept, and the types in the list differ, so an operation is taken once at
    // most.
    for (auto& op : queued())
      for (const char* t : types)
        if (op.type == QLatin1String(t)) found.push_back(op);
    return found;
  }
  // Needs an operation that carries data, because nothing is tested before the dereference. The
  // result refers into the operation's data, so keep the operation alive while it is used.
  static const Json& dataOf(const PendingOperation& op) { return *op.operationData; }
};

}  // namespace

// Each case builds a new check and runs addServing once. The expected batch is one operation for
// the serving and then one per guest, numbered without gaps.
TEST_F(ServingsActions, AddingAServingTakesTheGuestsOfTheOthersInOneBatch) {
  struct Case {
    const char* what;
    std::vector<ServingShape> servings;
    qint64 newNumber;
    std::vector<qint64> newGuests;
  };
  // In the third case the servings are 1, 2 and 5, so the new one is 6 and not 4: the highest
  // number counts, not how many there are. Its guests are 2 and 4, since the second 2 is a repeat.
  // In the last case the highest is 0, which gives 1 as for an empty check, yet the guest of
  // serving 0 is still taken over.
  const Case cases[] = {
      {"no servings", {}, 1, {}},
      {"guests of all servings once, first occurrence first", {{1, {1, 2}}, {2, {1, 3}}}, 3, {1, 2, 3}},
      {"the highest number plus one", {{1, {2}}, {2, {}}, {5, {4, 2}}}, 6, {2, 4}},
      {"a serving 0 alone counts as none", {{0, {1}}}, 1, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The queue is not emptied between cases, so the length before the action marks where this
    // case's operations start.
    const auto before = servingOps().size();
    auto check = tableCheck(c.servings);
    // Set beforehand so that the test can see addServing clear it: a check with a new unsent
    // serving no longer counts as sent.
    check->sentToKitchenDateTime = appClock().nowUtc();
    check->checkOperationNumber = sales::Number(qint64(10));
    runVoidTask(actionsOf(check).addServing());

    ASSERT_EQ(check->servings.size(), c.servings.size() + 1);
    const auto& added = *check->servings.back();
    EXPECT_EQ(added.servingNumber.toInt(), c.newNumber);
    EXPECT_EQ(guestsOf(added), c.newGuests);
    EXPECT_FALSE(added.sentToKitchen.has_value());
    EXPECT_FALSE(check->sentToKitchenDateTime);
    // The check's number rises by one per queued operation. With guests 1, 2 and 3 it goes from 10
    // to 14: 11 for the serving, then 12, 13 and 14.
    EXPECT_EQ(check->checkOperationNumber->toInt(), 10 + 1 + qint64(c.newGuests.size()));
    EXPECT_EQ(state->getSelectedServingNumber(), double(c.newNumber));
    EXPECT_EQ(state->getSelectedTablePersonNumber(), 1.0) << "guest 1 even when the serving has none";
    EXPECT_EQ(state->getCurrentCheck(), check);

    const auto all = servingOps();
    // Must hold before the slice below, which steps past the first `before` entries and then reads
    // ops[0].
    ASSERT_EQ(all.size(), before + 1 + c.newGuests.size());
    const std::vector<PendingOperation> ops(all.begin() + qint64(before), all.end());
    EXPECT_EQ(ops[0].type, "ADD_SERVING_TO_CHECK");
    const Json& serving = dataOf(ops[0]);
    // Compared as a vector, so a missing, extra or reordered key fails.
    EXPECT_EQ(keysOf(serving), (std::vector<std::string>{"check", "checkTechnicalName", "servingNumber",
                                                          "tablePersonsNumbers"}));
    EXPECT_EQ(serving["servingNumber"], c.newNumber);
    EXPECT_EQ(serving["tablePersonsNumbers"], Json(c.newGuests));
    EXPECT_EQ(ops[0].checkOperationNumber->toInt(), 11);
    ASSERT_EQ(serving["check"]["servings"].size(), c.servings.size() + 1) << "the snapshot holds the new serving";
    EXPECT_EQ(serving["check"]["servings"].back()["servingNumber"], c.newNumber);
    for (size_t i = 0; i < c.newGuests.size(); ++i) {
      const auto& op = ops[i + 1];
      EXPECT_EQ(op.type, "ADD_TABLE_PERSON_TO_SERVING");
      EXPECT_EQ(op.checkOperationNumber->toInt(), qint64(12 + i));
      const Json& d = dataOf(op);
      EXPECT_EQ(keysOf(d), (std::vector<std::string>{"check", "checkTechnicalName", "tablePersonNumber",
                                                      "servingNumber", "sentToKitchen"}));
      EXPECT_EQ(d["tablePersonNumber"], c.newGuests[i]);
      EXPECT_EQ(d["servingNumber"], c.newNumber);
      EXPECT_TRUE(d["sentToKitchen"].is_null());
      // Each guest operation holds the check as it stood right after that guest was added. For
      // guests 1, 2 and 3 the last serving in the snapshots has one, two and three guests, while
      // the serving's own operation already names all three in tablePersonsNumbers.
      EXPECT_EQ(d["check"]["servings"].back()["tablePersonsNumbers"].size(), i + 1) << "the guests so far";
    }
  }
}

TEST_F(ServingsActions, NumbersAreGivenAgainAfterTheHighestGoes) {
  auto check = tableCheck({{1, {1, 3}}, {2, {}}, {5, {}}});
  // The highest guest plus one: guests 1 and 3 give 4, and the gap at 2 stays open. A serving
  // without guests starts at 1.
  EXPECT_EQ(servings::getNewTablePersonNumber(*check->servings[0]), 4);
  EXPECT_EQ(servings::getNewTablePersonNumber(*check->servings[1]), 1);
  const auto actions = actionsOf(check);
  runVoidTask(actions.addServing());
  EXPECT_EQ(check->servings.back()->servingNumber.toInt(), 6);
  // Serving 6 took guests 1 and 3: they go one by one, then the serving.
  const auto six = check->servings.back();
  // `six` is a shared pointer of its own, so the serving stays alive after deleteServing takes it
  // off the check. The guests go first, which leaves the serving empty, the state in which the
  // list offers to delete it.
  runVoidTask(actions.deleteTablePerson(six, 1));
  runVoidTask(actions.deleteTablePerson(six, 3));
  runVoidTask(actions.deleteServing(six));
  // With 6 gone the highest is 5 again, so the same number comes up a second time. A serving
  // number is therefore no lasting identity.
  EXPECT_EQ(servings::getNewServingNumber(*check), 6);
  EXPECT_FALSE(state->getSelectedServingNumber());

  const auto ops = servingOps();
  ASSERT_GE(ops.size(), 3u);
  const auto& deleted = ops.back();
  EXPECT_EQ(deleted.type, "DELETE_SERVING_FROM_CHECK");
  EXPECT_EQ(keysOf(dataOf(deleted)), (std::vector<std::string>{"check", "checkTechnicalName", "servingNumber"}));
  EXPECT_EQ(dataOf(deleted)["servingNumber"], 6);
  // The snapshot is taken after the removal: three servings at first, four with serving 6, three
  // again.
  EXPECT_EQ(dataOf(deleted)["check"]["servings"].size(), 3u);
  const auto& guestGone = ops[ops.size() - 2];
  EXPECT_EQ(guestGone.type, "DELETE_TABLE_PERSON_FROM_SERVING");
  EXPECT_EQ(keysOf(dataOf(guestGone)),
            (std::vector<std::string>{"check", "checkTechnicalName", "tablePersonNumber", "servingNumber"}));
  EXPECT_EQ(dataOf(guestGone)["tablePersonNumber"], 3);
  // The comparison above would also pass for 3.0, because nlohmann compares numbers by value
  // across integer and floating types. The type needs a check of its own.
  EXPECT_TRUE(dataOf(guestGone)["tablePersonNumber"].is_number_integer());
}

// The new guest is 4, one above the highest, and is selected at once. The operation says true for
// a sent serving, where the batch for an unsent one carries null.
TEST_F(ServingsActions, AGuestAddedToASentServingCarriesTheFlag) {
  auto check = tableCheck({{1, {1, 3}, true}});
  runVoidTask(actionsOf(check).addTablePerson(check->servings[0]));
  EXPECT_EQ(guestsOf(*check->servings[0]), (std::vector<qint64>{1, 3, 4}));
  EXPECT_EQ(state->getSelectedTablePersonNumber(), 4.0);
  const auto ops = servingOps();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(dataOf(ops[0])["tablePersonNumber"], 4);
  EXPECT_EQ(dataOf(ops[0])["sentToKitchen"], true);
}

// A guest block takes a line from another place unless the line would cross
// the kitchen line: from a sent serving into an unsent one or back.
TEST_F(ServingsActions, DropRule) {
  // Two places are the same when both serving and guest match. The last case repeats an accepted
  // move, from 3/1 to 4/1, with a precheck printed, so nothing but the precheck turns the answer.
  struct Case {
    const char* what;
    double fromServing, fromGuest, toServing, toGuest;
    bool precheck;
    bool accepted;
  };
  // Servings 1 and 2 sent, 3 and 4 not.
  const Case cases[] = {
      {"its own place", 3, 1, 3, 1, false, false},
      {"another guest of an unsent serving", 3, 1, 3, 2, false, true},
      {"another guest of a sent serving", 1, 1, 1, 2, false, true},
      {"between two unsent servings", 3, 1, 4, 1, false, true},
      {"between two sent servings", 1, 1, 2, 2, false, true},
      {"out of a sent serving into an unsent one", 1, 1, 3, 1, false, false},
      {"into a sent serving from an unsent one", 4, 1, 2, 1, false, false},
      {"a printed precheck stops every drop", 3, 1, 4, 1, true, false},
  };
  // The check has no lines at all, yet some drops are accepted: the rule goes by the numbers in
  // the payload and the servings' flags, not by looking the line up.
  auto check = tableCheck({{1, {1, 2}, true}, {2, {1, 2}, true}, {3, {1, 2}}, {4, {1}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one check, so a precheck set by one case has to be cleared before the next.
    check->precheckPrintedDateTime.reset();
    if (c.precheck) check->precheckPrintedDateTime = appClock().nowUtc();
    const servings::DraggedCheckProduct dragged{QStringLiteral("soup"), c.fromServing, c.fromGuest};
    EXPECT_EQ(servings::acceptsDroppedLine(*check, dragged, c.toServing, c.toGuest), c.accepted);
    // The payload travels through the drag in encoded form, so both numbers and the id must
    // survive the round trip.
    const auto decoded = servings::DraggedCheckProduct::decode(dragged.encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->uniqueIdInCheck, "soup");
    EXPECT_EQ(decoded->servingNumber, c.fromServing);
    EXPECT_EQ(decoded->tablePersonNumber, c.fromGuest);
  }
}

TEST_F(ServingsActions, SwipeRules) {
  auto check = tableCheck({{1, {1, 2}}, {2, {1}, true}, {3, {}}});
  // The soup sits with guest 2 of serving 1, which makes that guest occupied and leaves guest 1
  // empty.
  check->productsOrdered = {placedLine("soup", 1, 2)};
  struct Case {
    const char* what;
    // An index into check->servings, one less than the serving number here. `guest` and the
    // selection hold numbers, so index 1 goes with selection {2, 1}.
    size_t serving;
    double guest;
    servings::Selection selection;
    bool guestSwipe;
    bool servingSwipe;
  };
  const Case cases[] = {
      {"the selected empty guest of an unsent serving", 0, 1, {1, 1}, true, false},
      {"a guest that is not selected", 0, 1, {1, 2}, false, false},
      {"the selected guest with a line", 0, 2, {1, 2}, false, false},
      {"the selected guest of a sent serving", 1, 1, {2, 1}, false, false},
      {"the selected serving without guests", 2, 1, {3, std::nullopt}, false, true},
      {"a serving without guests that is not selected", 2, 1, {1, std::nullopt}, false, false},
  };
  // Both rules are asked in each case, so a case that allows one swipe also proves that the other
  // is refused. An empty guest in the selection means that the serving itself is selected.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& s = *check->servings[c.serving];
    EXPECT_EQ(servings::guestCanBeSwiped(*check, s, c.guest, c.selection), c.guestSwipe);
    EXPECT_EQ(servings::servingCanBeSwiped(s, c.selection), c.servingSwipe);
  }
}

TEST_F(ServingsActions, ALineMovesWholeToAnotherGuest) {
  auto check = tableCheck({{1, {1, 2}, true}, {2, {1, 2}, true}});
  auto soup = placedLine("soup", 1, 1);
  soup->productComments = QStringLiteral("без лука");
  check->productsOrdered = {placedLine("tea", 1, 1), soup};
  // The line already in the check is this same object, so the change reaches it. An id unlike
  // "soup" lets the checks below tell uniqueIdInCheck from realId.
  soup->uniqueIdInCheck = QStringLiteral("u-soup");
  check->checkOperationNumber.reset();
  std::optional<QString> selectedId;
  CurrentCheckWidgetInputs inputs;
  inputs.onLineSelected = [&](std::optional<QString> id, std::shared_ptr<sales::Product>) { selectedId = id; };
  const auto actions = actionsOf(check, inputs);

  // A payload that no longer matches changes nothing.
  runVoidTask(actions.moveProductToTablePerson({QStringLiteral("u-soup"), 1, 2}, 2, 1));
  // This payload does match the line, but the target is the place it already has, so nothing may
  // be queued here either.
  runVoidTask(actions.moveProductToTablePerson({QStringLiteral("u-soup"), 1, 1}, 1, 1));
  EXPECT_TRUE(servingOps().empty());

  // Both servings are sent, so the move does not cross the kitchen line. The line object itself is
  // changed, which is why `soup` shows the new place and still has its comment.
  runVoidTask(actions.moveProductToTablePerson({QStringLiteral("u-soup"), 1, 1}, 2, 2));
  EXPECT_EQ(soup->servingNumber->toInt(), 2);
  EXPECT_EQ(soup->tablePersonNumber->toInt(), 2);
  EXPECT_EQ(soup->productComments, "без лука");
  EXPECT_EQ(check->checkOperationNumber->toInt(), 1) << "an empty number counts as 0";
  EXPECT_EQ(state->getSelectedServingNumber(), 2.0);
  EXPECT_EQ(state->getSelectedTablePersonNumber(), 2.0);
  EXPECT_EQ(selectedId, "u-soup");
  const auto ops = servingOps();
  ASSERT_EQ(ops.size(), 1u);
  const Json& d = dataOf(ops[0]);
  EXPECT_EQ(ops[0].type, "ADD_PRODUCT_TO_CHECK");
  EXPECT_EQ(keysOf(d), (std::vector<std::string>{"check", "checkTechnicalName", "product", "servingNumber",
                                                  "tablePersonNumber", "uniqueIdInCheck", "diff"}));
  EXPECT_EQ(d["product"]["servingNumber"], 2);
  EXPECT_EQ(d["uniqueIdInCheck"], "u-soup");
  EXPECT_EQ(d["diff"]["realId"], "soup");
  EXPECT_EQ(d["diff"]["servingNumber"], 2);
  EXPECT_EQ(d["diff"]["tablePersonNumber"], 2);
  // Equality with 2 would hold for 2.0 as well, so the stored type is tested separately.
  for (const Json* n : {&d["servingNumber"], &d["tablePersonNumber"], &d["product"]["tablePersonNumber"]})
    EXPECT_TRUE(n->is_number_integer()) << "whole numbers stay integers";
}

TEST_F(ServingsActions, ReopeningKeepsTheFirstKitchenSnapshot) {
  auto check = tableCheck({{1, {1}, true}, {2, {1}, true}});
  check->sentToKitchenDateTime = appClock().nowUtc();
  auto soup = placedLine("soup", 1, 1);
  soup->sentToKitchen = true;
  check->productsOrdered = {soup, placedLine("steak", 2, 1)};
  const auto actions = actionsOf(check);
  runVoidTask(actions.reopenServing(check->servings[0]));
  // The fallback of true makes an empty flag fail: reopening has to write an explicit false. For
  // serving 2 the fallback is the other way round, so an empty flag would not pass as sent.
  EXPECT_FALSE(check->servings[0]->sentToKitchen.value_or(true));
  EXPECT_TRUE(check->servings[1]->sentToKitchen.value_or(false));
  EXPECT_FALSE(check->sentToKitchenDateTime);

  // The bread is added and the serving marked as sent again by hand. If the second reopening
  // replaced the snapshot, it would hold soup and bread, two lines instead of one.
  check->productsOrdered.push_back(placedLine("bread", 1, 1));
  check->servings[0]->sentToKitchen = true;
  runVoidTask(actions.reopenServing(check->servings[0]));
  const auto& snapshots = *editorState->servingSnapshots();
  const auto found = snapshots.find(checks::servingKitchenSnapshotKey(*check, sales::Number(qint64(1))));
  ASSERT_NE(found, snapshots.end());
  ASSERT_EQ(found->second.size(), 1u) << "the second reopening keeps the first copy";
  EXPECT_EQ(found->second[0]->id, "soup");
  // Compares pointers: a shared line would let later edits change what the snapshot says the
  // kitchen got.
  EXPECT_NE(found->second[0], soup) << "a copy, not the line";

  const auto ops = servingOps();
  // Both reopenings are queued, even though the second leaves the stored snapshot as it was.
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].type, "MAKE_CHECK_EDITABLE");
  EXPECT_EQ(keysOf(dataOf(ops[0])), (std::vector<std::string>{"checkTechnicalName", "servingNumber", "check"}));
  EXPECT_EQ(dataOf(ops[0])["servingNumber"], 1);
}

TEST_F(ServingsActions, PreorderModeChangesTheOwnCheckAndTellsThePage) {
  // Stays the current check throughout, so that a change landing on the wrong check would show up
  // at the end.
  auto current = tableCheck({});
  auto own = create(AppStateCheckEditing::NewCheckOptions{.doNotSave = true});
  own->servings.clear();
  auto s1 = std::make_shared<sales::Serving>();
  s1->servingNumber = sales::Number(qint64(1));
  s1->tablePersonsNumbers->assign({sales::Number(qint64(2)), sales::Number(qint64(3))});
  own->servings.push_back(s1);
  // The soup belongs to guest 2, which leaves guest 3 of serving 1 empty for the deletion below.
  own->productsOrdered = {placedLine("soup", 1, 2)};
  editorState->preorderMode = true;
  std::vector<std::pair<std::optional<double>, std::optional<double>>> selections;
  int changes = 0;
  CurrentCheckWidgetInputs inputs;
  inputs.ownCheck = own;
  inputs.onPreorderSelection = [&](std::optional<double> s, std::optional<double> g) { selections.emplace_back(s, g); };
  inputs.onChange = [&] { ++changes; };
  const auto actions = actionsOf(own, inputs);
  const auto before = servingOps().size();

  runVoidTask(actions.addServing());
  ASSERT_EQ(own->servings.size(), 2u);
  EXPECT_EQ(guestsOf(*own->servings[1]), (std::vector<qint64>{2, 3}));
  runVoidTask(actions.addTablePerson(own->servings[1]));
  runVoidTask(actions.moveProductToTablePerson({QStringLiteral("soup"), 1, 2}, 2, 4));
  runVoidTask(actions.deleteTablePerson(own->servings[0], 3));

  using Sel = std::pair<std::optional<double>, std::optional<double>>;
  // One entry per action. The new serving reports its first guest, 2, where a table check selects
  // guest 1 regardless. Then come the new guest 4, the line's new place 2/4, and serving 1 with no
  // guest after the deletion.
  EXPECT_EQ(selections, (std::vector<Sel>{{2, 2}, {2, 4}, {2, 4}, {1, std::nullopt}}));
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(own->productsOrdered[0]->servingNumber->toInt(), 2);
  EXPECT_EQ(servingOps().size(), before) << "nothing is queued";
  EXPECT_TRUE(current->servings.empty()) << "the current check is not touched";
  // In this mode the selection goes out through the callback, and the one in the shared state
  // stays empty.
  EXPECT_FALSE(state->getSelectedServingNumber());
}
