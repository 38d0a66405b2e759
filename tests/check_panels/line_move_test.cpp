// Moving lines between checks: the refusals, the all-or-nothing write, and
// the operations of a partial move to a new check on another table.

#include "check_panels_fixture.h"

#include "screens/check_editor/check_panel.h"
#include "state/check_editing/check_lines_move.h"
#include "services/check_editing/check_edit_error.h"

#include <set>

using namespace zelmora;
using namespace zelmora::testing;
namespace ce = zelmora::check_editing;

namespace {

// Calls moveProducts directly on the state, with no window. threeLines() supplies the source and
// its copy, choose() marks quantities through the panel's own functions, and refusalOf() turns a
// thrown refusal into text. The tests then compare the queue, the stored checks and the current
// check with snapshots taken just before the move. Selection works against editorState->checkCopy,
// so a test that edits the source after threeLines() has to renew that copy.
class LineMoveTest : public CheckPanelsFixture {
 protected:
  // Chooses `quantity` of the line `id` on the current check and answers the selected items.
  std::vector<ce::SelectedLineItem> choose(const std::shared_ptr<sales::Check>& check,
                                           std::vector<std::pair<const char*, double>> chosen) {
    for (auto& [id, quantity] : chosen)
      for (auto& l : check->productsOrdered)
        if (l->uniqueIdInCheck == QString::fromLatin1(id)) {
          // Ticking chooses one portion, or the whole line if it holds less, and the plus adds the
          // rest: 2 of soup takes one press. The quantity must not exceed the line's own, because
          // the plus stops there and the loop would not end.
          ui::checkLineOfCheckPanel(*l, true);
          while (l->selectedQuantity.toDouble() < quantity) ui::addOneOfCheckPanel(*l);
        }
    return ce::getSelectedItems(editorState->checkCopy.get(), *check);
  }

  // Gives the text of the refusal, or an empty string if the move went through. PricingError is
  // caught first because its userText() is the wording the cases expect.
  std::string refusalOf(std::vector<ce::SelectedLineItem> items, ce::LineMoveTarget target) {
    try {
      runTask(ce::moveProducts(*state, std::move(items), target));
    } catch (const pricing::PricingError& e) {
      return e.userText().toStdString();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
};

TEST_F(LineMoveTest, ChoosingQuantitiesFollowsTheLine) {
  struct Case {
    double quantity;
    int plusPresses;
    double selected;
    bool plusShown;
  };
  // The choice never passes the line's quantity: five presses on a line of 3 still give 3. A line
  // of 1 or 0.5 is chosen whole at once, so no plus is shown for it.
  const Case cases[] = {{3, 0, 1, true}, {3, 1, 2, true}, {3, 2, 3, false}, {3, 5, 3, false},
                        {0.5, 0, 0.5, false}, {1, 0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quantity);
    auto l = line("x", c.quantity, 10);
    ui::checkLineOfCheckPanel(*l, true);
    for (int i = 0; i < c.plusPresses; ++i) ui::addOneOfCheckPanel(*l);
    EXPECT_DOUBLE_EQ(l->selectedQuantity.toDouble(), c.selected);
    EXPECT_EQ(ui::showsPlusOfCheckPanel(*l), c.plusShown);
    ui::checkLineOfCheckPanel(*l, false);
    EXPECT_FALSE(l->selected);
    EXPECT_DOUBLE_EQ(l->selectedQuantity.toDouble(), 0);
  }
}

TEST_F(LineMoveTest, RefusedMovesChangeNothing) {
  enum class Target { gone, itself, otherMode, newCheck };
  struct Case {
    const char* name;
    Target target;
    bool chooseLines;
    const char* text;
  };
  const Case cases[] = {
      {"target gone", Target::gone, true, "Чек назначения больше не доступен"},
      {"the check itself", Target::itself, true, ce::texts::transferForbidden},
      {"another discount mode", Target::otherMode, true, ce::texts::differentModes},
      {"nothing chosen", Target::newCheck, false, ce::texts::nothingSelected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = threeLines();
    // With true, the move makes a new check on the table id that follows; with false, it goes to
    // the existing check whose technical name comes last.
    ce::LineMoveTarget target{true, QStringLiteral("t2"), {}};
    if (c.target == Target::gone) target = {false, {}, QStringLiteral("gone")};
    if (c.target == Target::itself) target = {false, {}, source->checkTechnicalName};
    if (c.target == Target::otherMode) {
      auto other = openCheck();
      other->discountCalculationMode = QString::fromLatin1(sales::Check::stackedDiscountMode);
      other->appliedDiscounts = sales::DiscountList{};
      // The other check has to be among the local checks, or the move would be refused as a
      // missing target before the modes mattered.
      runVoidTask(state->updateInLocalChecks(other, true));
      target = {false, {}, other->checkTechnicalName};
    }
    // Taken after the target is set up, so that only the move itself can cause a difference.
    const size_t queuedBefore = queued().size();
    const Json sourceBefore = storedCheck(source->checkTechnicalName);
    const size_t checksBefore = state->getLocalChecks().size();
    auto items = c.chooseLines ? choose(source, {{"soup", 1}}) : std::vector<ce::SelectedLineItem>{};
    EXPECT_EQ(refusalOf(items, target), c.text);
    EXPECT_EQ(queued().size(), queuedBefore);
    EXPECT_EQ(storedCheck(source->checkTechnicalName), sourceBefore);
    EXPECT_EQ(state->getLocalChecks().size(), checksBefore);
    EXPECT_EQ(state->getCurrentCheck()->checkTechnicalName, source->checkTechnicalName);
  }
}

TEST_F(LineMoveTest, AFailedQueueWriteQueuesNoneAndKeepsBothChecks) {
  auto source = threeLines();
  auto target = openCheck();
  target->tableName = QStringLiteral("Стол 2");
  target->hallName = QStringLiteral("Веранда");
  runVoidTask(state->updateInLocalChecks(target, true));
  pumpEvents(std::chrono::milliseconds(50));
  const size_t queuedBefore = queued().size();
  const Json sourceBefore = storedCheck(source->checkTechnicalName);
  const Json targetBefore = storedCheck(target->checkTechnicalName);
  // Two missing checks would compare equal below, so both snapshots must be real for the
  // comparison to prove anything.
  ASSERT_FALSE(sourceBefore.is_null());
  ASSERT_FALSE(targetBefore.is_null());
  // One line is moved in part, 2 of 3 soups, and one whole, so the failed write has both kinds of
  // change to leave undone.
  auto items = choose(source, {{"soup", 2}, {"bread", 1}});

  const QString pendingFile = QDir(dir.path()).filePath(QStringLiteral("pendingoperationsbox.hive"));
  bool failed = false;
  {
    // Leaves the queue's file room for 16 more bytes, too little for the move's operations, so the
    // write fails. The braces end the limit before the retry further down.
    FileSizeLimit limit(rlim_t(QFileInfo(pendingFile).size() + 16));
    ASSERT_TRUE(limit.set());
    try {
      runTask(ce::moveProducts(*state, items, {false, {}, target->checkTechnicalName}));
    } catch (const store::BoxError&) {
      failed = true;
    }
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(queued().size(), queuedBefore);
  EXPECT_EQ(storedCheck(source->checkTechnicalName), sourceBefore);
  EXPECT_EQ(storedCheck(target->checkTechnicalName), targetBefore);
  EXPECT_EQ(state->getCurrentCheck()->checkTechnicalName, source->checkTechnicalName);
  // The check in memory must keep its three lines too, not just the stored copy.
  EXPECT_EQ(state->getCurrentCheck()->productsOrdered.size(), 3u);

  // The same move goes through once the disk takes it.
  runTask(ce::moveProducts(*state, items, {false, {}, target->checkTechnicalName}));
  EXPECT_EQ(queued().size(), queuedBefore + 6);  // two source lines, two target lines, both discounts
}

TEST_F(LineMoveTest, OneOfThreeToANewCheckOnAnotherTable) {
  auto source = threeLines();
  pumpEvents(std::chrono::milliseconds(50));
  const size_t queuedBefore = queued().size();
  auto items = choose(source, {{"soup", 1}});
  auto moved = runTask(ce::moveProducts(*state, items, {true, QStringLiteral("t2"), {}}));
  ASSERT_TRUE(moved && *moved);
  const auto target = *moved;

  auto ops = queued();
  // Drops what was queued before the move, so the indexes below count the move's own operations.
  ops.erase(ops.begin(), ops.begin() + std::ptrdiff_t(queuedBefore));
  std::vector<std::string> types;
  for (const auto& op : ops) types.push_back(op.type.toStdString());
  // The order matters: the new check exists and has its table before any line changes, and its
  // serving is added before the line that goes into it. The discount operations close the batch,
  // the source's first.
  const std::vector<std::string> expected{"CREATE_NEW_CHECK",     "UPDATE_CHECK_TABLE",    "ADD_PRODUCT_TO_CHECK",
                                          "ADD_SERVING_TO_CHECK", "ADD_PRODUCT_TO_CHECK", "DELETE_CHECK_DISCOUNT",
                                          "DELETE_CHECK_DISCOUNT"};
  ASSERT_EQ(types, expected);
  const QString targetName = target->checkTechnicalName;
  EXPECT_EQ(ops[0].checkTechnicalName, targetName);
  EXPECT_EQ(ops[1].data()["tableName"], "Стол 2");
  EXPECT_EQ(ops[2].checkTechnicalName, source->checkTechnicalName);
  EXPECT_EQ(keysOf(ops[2].data()), (std::vector<std::string>{"check", "checkTechnicalName", "product", "transfer",
                                                              "servingNumber", "tablePersonNumber", "diff"}));
  // A partly moved line stays on the source with the remainder: 3 - 1 = 2. The operation carries
  // that new quantity, not the amount taken.
  EXPECT_EQ(ops[2].data()["product"]["quantity"], 2);
  EXPECT_EQ(keysOf(ops[3].data()), (std::vector<std::string>{"check", "checkTechnicalName", "servingNumber",
                                                              "sentToKitchen", "tablePersonsNumbers"}));
  EXPECT_EQ(ops[3].data()["tablePersonsNumbers"], Json::array({1}));
  EXPECT_EQ(keysOf(ops[4].data()),
            (std::vector<std::string>{"checkTechnicalName", "product", "transfer", "servingNumber", "tablePersonNumber",
                                      "diff", "check", "updateProductsDateTimes", "uniqueIdInCheck"}));
  EXPECT_EQ(ops[4].data()["product"]["quantity"], 1);
  // The moved portion gets an id of its own; the transfer below links it to "soup".
  EXPECT_NE(ops[4].data()["uniqueIdInCheck"], "soup");
  EXPECT_EQ(ops[5].checkTechnicalName, source->checkTechnicalName);
  EXPECT_EQ(ops[6].checkTechnicalName, targetName);
  EXPECT_EQ(ops[6].data()["afterTransfer"], true);
  // One transfer for the whole move, named after the real target.
  const Json& a = ops[2].data()["transfer"];
  const Json& b = ops[4].data()["transfer"];
  EXPECT_EQ(a, b);
  EXPECT_EQ(a["targetCheckTechnicalName"], targetName.toStdString());
  EXPECT_EQ(a["sourceLineId"], "soup");
  EXPECT_EQ(a["targetLineId"], ops[4].data()["uniqueIdInCheck"]);
  EXPECT_EQ(a["quantity"], 1);
  // Every operation of a check carries the next counter.
  std::map<QString, qint64> last;
  // The operations of the two checks are interleaved, so the last number is kept per check. A
  // check's first operation only sets the starting point, and each later one must be exactly one
  // higher.
  for (const auto& op : ops) {
    const qint64 n = op.checkOperationNumber ? op.checkOperationNumber->toInt() : 0;
    if (last.count(*op.checkTechnicalName)) {
      EXPECT_EQ(n, last[*op.checkTechnicalName] + 1) << op.type.toStdString();
    }
    last[*op.checkTechnicalName] = n;
  }

  EXPECT_EQ(state->getCurrentCheck()->checkTechnicalName, targetName);
  EXPECT_EQ(state->getCurrentTable()->id, QStringLiteral("t2"));
  const Json storedSource = storedCheck(source->checkTechnicalName);
  // Soup was split, not removed, so the source still has three lines.
  ASSERT_EQ(storedSource["productsOrdered"].size(), 3u);
  EXPECT_EQ(storedSource["productsOrdered"][0]["quantity"], 2);
  const Json storedTarget = storedCheck(targetName);
  ASSERT_EQ(storedTarget["productsOrdered"].size(), 1u);
  EXPECT_EQ(storedTarget["tableName"], "Стол 2");
  EXPECT_EQ(storedTarget["hallName"], "Веранда");
}

TEST_F(LineMoveTest, AKeptServingGetsTheMovedLinesGuest) {
  auto source = threeLines();
  source->servings[0]->tablePersonsNumbers->push_back(sales::Number(qint64(2)));
  source->productsOrdered[1]->tablePersonNumber = sales::Number(qint64(2));
  runVoidTask(state->setCurrentCheck(source));
  // threeLines() copied the check before the second guest was added, so the copy is renewed to
  // match what choose() will compare.
  editorState->checkCopy = source->makeCopy();
  auto target = openCheck();
  target->tableName = QStringLiteral("Стол 2");
  target->hallName = QStringLiteral("Веранда");
  auto serving = std::make_shared<sales::Serving>();
  serving->servingNumber = sales::Number(qint64(1));
  // The target already has serving 1, but with guest 1 alone, while the bread belongs to guest 2.
  serving->tablePersonsNumbers->push_back(sales::Number(qint64(1)));
  target->servings = {serving};
  runVoidTask(state->updateInLocalChecks(target, true));
  pumpEvents(std::chrono::milliseconds(50));
  const size_t queuedBefore = queued().size();
  auto items = choose(source, {{"bread", 1}});
  runTask(ce::moveProducts(*state, items, {false, {}, target->checkTechnicalName}));
  auto ops = queued();
  ops.erase(ops.begin(), ops.begin() + std::ptrdiff_t(queuedBefore));
  ASSERT_GE(ops.size(), 2u);
  // The only portion of bread leaves, so the source line is deleted instead of being queued with a
  // smaller quantity.
  EXPECT_EQ(ops[0].type, QStringLiteral("DELETE_PRODUCT_FROM_CHECK"));
  EXPECT_EQ(keysOf(ops[0].data()), (std::vector<std::string>{"check", "checkTechnicalName", "uniqueIdInCheck",
                                                              "productName", "transfer", "servingNumber",
                                                              "tablePersonNumber"}));
  // Serving 1 is kept on the target, so only the missing guest is added to it, giving 1 and 2,
  // with no new serving.
  EXPECT_EQ(ops[1].type, QStringLiteral("ADD_TABLE_PERSON_TO_SERVING"));
  EXPECT_EQ(ops[1].data()["check"]["servings"][0]["tablePersonsNumbers"], Json::array({1, 2}));
}

}  // namespace
