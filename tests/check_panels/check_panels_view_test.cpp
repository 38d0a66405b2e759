// The check editor's comment fields and comment sheet, and the
// discount-and-move panel tapped through: the pickers' tables, the line
// choice and a move.

#include "check_panels_fixture.h"
#include "check_servings/current_check_view.h"

#include "components/long_list_selector.h"
#include "keyboard/text_controller.h"
#include "records/discount.h"
#include "screens/check_editor/check_comment.h"
#include "screens/check_editor/check_panel.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_editor/servings_list.h"
#include "support/screenshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace zelmora;
using namespace zelmora::ui;
using namespace zelmora::testing;

namespace {

// Drives the check editor in a window: tests tap widgets by object name, then read the outcome
// from the widgets, the current check, the local store and the queue of operations. Saves and
// moves finish asynchronously, so the tests wait for their effects before comparing. The comment
// sheet is the exception, built directly on the state and a check. The tests set the current check
// before calling show().
class CheckPanelsView : public CurrentCheckView<CheckPanelsFixture> {
 protected:
  void SetUp() override {
    // The base set-up comes first because it creates the signed-in state and the tables that the
    // tests rely on.
    CurrentCheckView::SetUp();
    ServingsList::registerParts();
    registerCheckCommentParts();
    registerCheckPanelParts();
    settleTime = std::chrono::milliseconds(30);
    openWindow(720, 1100);
  }
};

TEST_F(CheckPanelsView, TheCommentAndIdentifierReachTheQueue) {
  // A check without servings shows the identifier field too.
  auto check = tableCheck({});
  check->productsOrdered = {dish("soup", "Суп дня", 1, 300)};
  check->comments = QStringLiteral("старый");
  runVoidTask(state->setCurrentCheck(check));
  show();
  // One button does both jobs: this tap opens the fields and loads them from the check, and the
  // second tap saves them.
  tap(QStringLiteral("commentButton"));
  ASSERT_TRUE(editor->editorState().commentEditing);
  auto& fields = CheckCommentFields::of(editor->editorState());
  EXPECT_EQ(fields.comment()->text(), QStringLiteral("старый")) << "loaded afresh from the check";
  EXPECT_EQ(fields.badge()->text(), QString());
  ASSERT_TRUE(find(QStringLiteral("checkCommentField")));
  ASSERT_TRUE(find(QStringLiteral("checkBadgeField")));
  fields.comment()->setText(QStringLiteral("Без лука, принести вместе"));
  fields.badge()->setText(QStringLiteral("A-12"));
  settle();
  shot("check_panels_comment_fields");

  tap(QStringLiteral("commentButton"));
  // The save queues the change, then closes the fields.
  ASSERT_TRUE(waitUntil([&] {
    return !editor->editorState().commentEditing && !operationsOfType("UPDATE_CHECK_COMMENT").empty();
  }));
  settle();
  // Read again after settling, so that a second operation queued late by the same save would break
  // the count of one.
  const auto ops = operationsOfType("UPDATE_CHECK_COMMENT");
  ASSERT_EQ(ops.size(), 1u);
  // The keys are compared in order, and the order is not alphabetical, so it is part of what the
  // payload must keep.
  EXPECT_EQ(keysOf(ops[0].data()), (std::vector<std::string>{"check", "checkTechnicalName", "comments", "badgeString"}));
  EXPECT_EQ(ops[0].data()["comments"], "Без лука, принести вместе");
  EXPECT_EQ(ops[0].data()["badgeString"], "A-12");
  // The copy of the check inside the operation must already carry the new value, not the state
  // before the edit.
  EXPECT_EQ(ops[0].data()["check"]["badgeString"], "A-12");
  EXPECT_FALSE(editor->editorState().commentEditing);
  EXPECT_EQ(fields.comment()->text(), QString()) << "both fields emptied after the save";
  auto* shown = find<QLabel>(QStringLiteral("checkComment"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->text(), QStringLiteral("Комментарий: Без лука, принести вместе"));
}

TEST_F(CheckPanelsView, TheCommentSheetStoresWhatItQueues) {
  struct Case {
    const char* name;
    bool current;
    bool refused;
  };
  const Case cases[] = {{"another check", false, false}, {"the current check", true, false}, {"a refused check", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass makes a fresh current check; the cases that are not about it edit a second check
    // from openCheck().
    auto current = threeLines();
    auto check = c.current ? current : openCheck();
    check->checkOperationNumber.reset();  // an absent counter counts as 0
    runVoidTask(state->updateInLocalChecks(check, true));
    if (c.refused) boxPaymentPendingFor = check->checkTechnicalName;
    // The queue carries over from one pass to the next, so each pass compares with its own
    // starting count.
    const size_t before = operationsOfType("UPDATE_CHECK_COMMENT").size();
    CheckCommentSheet sheet(*state, check);
    sheet.resize(600, 270);
    sheet.field()->setText(QStringLiteral("Гость ждёт у бара"));
    if (!c.refused && !c.current) saveScreenshot(&sheet, QStringLiteral("check_panels_comment_sheet"));
    runVoidTask(sheet.save());
    pumpEvents(std::chrono::milliseconds(30));
    const auto ops = operationsOfType("UPDATE_CHECK_COMMENT");
    // Holds for the refused save as well: the sheet must not stay in its saving state after a
    // refusal.
    EXPECT_FALSE(sheet.saving());
    if (c.refused) {
      EXPECT_EQ(ops.size(), before);
      EXPECT_TRUE(storedCheck(check->checkTechnicalName)["comments"].is_null());
      // The fixture member outlives the pass, so it is cleared before leaving it.
      boxPaymentPendingFor.clear();
      continue;
    }
    ASSERT_EQ(ops.size(), before + 1);
    const auto& op = ops.back();
    EXPECT_EQ(keysOf(op.data()), (std::vector<std::string>{"check", "checkTechnicalName", "comments"}));
    // The counter was reset above, so the first operation gets 0 + 1, and the stored check below
    // must show the same number.
    EXPECT_EQ(op.checkOperationNumber->toInt(), 1);
    EXPECT_EQ(storedCheck(check->checkTechnicalName)["comments"], "Гость ждёт у бара");
    EXPECT_EQ(storedCheck(check->checkTechnicalName)["checkOperationNumber"], 1);
    EXPECT_EQ(state->getCurrentCheck()->checkTechnicalName, current->checkTechnicalName)
        << "the current check stays the current one";
    if (c.current) {
      EXPECT_EQ(state->getCurrentCheck()->comments, QStringLiteral("Гость ждёт у бара"));
    }
  }
}

TEST_F(CheckPanelsView, TablePickersOfferTheTerminalOrganizationsTables) {
  // Builds the list anew on each call, so the same lambda shows the tables before and after the
  // token is saved. Table x9 belongs to org2 and is the one that drops out.
  auto names = [this] {
    std::vector<std::string> out;
    for (const auto& item : tablesOfCheckPanel(*state)) out.push_back(item["itemId"].get<std::string>());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"t1", "t2", "x9"})) << "without a terminal token, every table";
  runVoidTask(state->saveTerminalTokenToStorage(QStringLiteral("terminal-token")));
  EXPECT_EQ(names(), (std::vector<std::string>{"t1", "t2"}));
  threeLines();
  show();
  tap(QStringLiteral("panelButton"));
  // The source and target pickers must both apply the organization filter: two options each,
  // without x9.
  for (const char* picker : {"checkPanelTablePicker", "checkPanelTargetTablePicker"}) {
    auto* field = find<LongListSelectorWidget>(QString::fromLatin1(picker));
    ASSERT_TRUE(field) << picker;
    EXPECT_EQ(field->options().items->size(), 2u) << picker;
  }
}

TEST_F(CheckPanelsView, ChoosesLinesAndMovesThemToANewCheck) {
  // A 10 percent check discount, offered before the editor is shown so that the panel has a switch
  // to tap.
  auto offer = std::make_shared<sales::Discount>();
  offer->id = QStringLiteral("d10");
  offer->name = QStringLiteral("Счастливые часы");
  offer->type = QStringLiteral("check_percentage");
  offer->amount = sales::Number(qint64(10));
  offer->available = true;
  state->setDiscounts({offer});
  auto check = threeLines();
  show();
  tap(QStringLiteral("panelButton"));
  ASSERT_TRUE(editor->editorState().discountPanelOpen);
  ASSERT_TRUE(find(QStringLiteral("discountsAndCheckMove")));
  ASSERT_TRUE(editor->editorState().checkCopy);
  EXPECT_FALSE(find(QStringLiteral("checkPanelMoveButton"))) << "no line chosen yet";
  // The check discount's switch re-prices and records the check.
  tap(find<QAbstractButton>(QStringLiteral("checkPanelDiscountSwitch")));
  // The queued operation and the re-priced current check are separate effects, so the wait covers
  // both.
  ASSERT_TRUE(waitUntil([&] {
    return !operationsOfType("UPDATE_CHECK_DISCOUNT").empty() && state->getCurrentCheck()->appliedDiscount;
  }));
  settle();
  ASSERT_EQ(operationsOfType("UPDATE_CHECK_DISCOUNT").size(), 1u);
  ASSERT_TRUE(state->getCurrentCheck()->appliedDiscount);
  EXPECT_EQ(state->getCurrentCheck()->appliedDiscount->id, QStringLiteral("d10"));
  auto* applied = find<QAbstractButton>(QStringLiteral("checkPanelDiscountSwitch"));
  ASSERT_TRUE(applied);
  EXPECT_TRUE(applied->isChecked());
  shot("check_panels_panel");
  check = state->getCurrentCheck();  // the re-priced check is the one edited now

  auto rows = editor->findChildren<QCheckBox*>(QStringLiteral("checkPanelLineCheck"));
  ASSERT_EQ(rows.size(), 3);
  // Ticking the soup line chooses 1 of its 3, and the plus makes it 2. The chosen quantity is read
  // through `check`, which is why it had to be pointed at the re-priced check first.
  tap(rows[0]);
  tap(QStringLiteral("checkPanelLinePlus"));
  EXPECT_DOUBLE_EQ(check->productsOrdered[0]->selectedQuantity.toDouble(), 2);
  auto texts = editor->findChildren<QLabel*>(QStringLiteral("checkPanelLineText"));
  ASSERT_EQ(texts.size(), 3);
  EXPECT_EQ(texts[0]->text(), QStringLiteral("2 x Суп дня"));
  auto* move = find<QPushButton>(QStringLiteral("checkPanelMoveButton"));
  ASSERT_TRUE(move);
  EXPECT_FALSE(move->isEnabled()) << "no target table chosen";

  // The target is written straight into the panel's state instead of being picked, so the panel
  // has to be repainted by hand before the move button can reflect it.
  auto& choices = CheckPanelMoveState::of(editor->editorState());
  choices.targetTableId = QStringLiteral("t2");
  choices.targetTableName = QStringLiteral("Стол 2");
  choices.targetHallName = QStringLiteral("Веранда");
  static_cast<CheckDiscountsAndMovePanel*>(find(QStringLiteral("discountsAndCheckMove")))->repaintPanel();
  pumpEvents();
  // A widget released with deleteLater stays a child of its parent until this event is delivered,
  // and a lookup by name could return the old button. The button is therefore looked up again only
  // after the flush.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  move = find<QPushButton>(QStringLiteral("checkPanelMoveButton"));
  ASSERT_TRUE(move);
  EXPECT_TRUE(move->isEnabled());
  shot("check_panels_line_choice");

  tap(move);
  // The move writes its batch to disk, serving the UI thread between operations: wait for it.
  EXPECT_TRUE(waitUntil([this] { return !editor->editorState().discountPanelOpen; }, std::chrono::seconds(20)));
  settle();
  EXPECT_FALSE(editor->editorState().discountPanelOpen);
  const auto current = state->getCurrentCheck();
  ASSERT_TRUE(current);
  // The new check has become the current one and holds the 2 chosen portions of soup, not the
  // line's full 3.
  EXPECT_NE(current->checkTechnicalName, check->checkTechnicalName);
  EXPECT_EQ(current->tableName, QStringLiteral("Стол 2"));
  ASSERT_EQ(current->productsOrdered.size(), 1u);
  EXPECT_DOUBLE_EQ(current->productsOrdered[0]->quantityValue(), 2);
  EXPECT_EQ(choices.targetTableId, QStringLiteral("t2")) << "the choices stay between moves";
}

}  // namespace
