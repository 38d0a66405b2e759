// The servings list in the check editor: a table check with two servings and
// their guests, a serving and a guest added by taps, a line dragged to
// another guest, and the refusal of a drop across the kitchen line.

#include "current_check_view.h"
#include "servings_fixture.h"

#include "components/drop_highlight_frame.h"
#include "components/long_press_drag.h"
#include "components/swipe_action_row.h"
#include "components/theme.h"
#include "records/staff_member.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_editor/servings_list.h"
#include "support/fake_clock_drive.h"
#include "support/screenshot.h"
#include "utils/clock.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace zelmora;
using namespace zelmora::ui;
using namespace zelmora::testing;

namespace {

// Drives the real editor widget with mouse events and checks the widgets, the check and the queue
// together. Two kinds of time are in play: settle() lets real event-loop time pass, while the long
// press and the highlight's fade follow the fake clock and need it moved by hand.
class ServingsListView : public CurrentCheckView<ServingsFixture> {
 protected:
  void SetUp() override {
    // The base goes first because signInManager uses the state it sets up. The window has to exist
    // before show(), which puts the editor into its layout.
    CurrentCheckView::SetUp();
    ServingsList::registerParts();
    signInManager();
    openWindow(720, 980);
  }

  // Serving 1 sent with guests 1 and 2, serving 2 with guests 1 and 2; serving 2, guest 1 selected.
  std::shared_ptr<sales::Check> twoServings() {
    auto check = tableCheck({{1, {1, 2}, true}, {2, {1, 2}}});
    auto place = [](std::shared_ptr<sales::Product> l, qint64 serving, qint64 guest, bool sent) {
      l->servingNumber = sales::Number(serving);
      l->tablePersonNumber = sales::Number(guest);
      l->sentToKitchen = sent;
      return l;
    };
    // The order matters: tests reach the borsch as productsOrdered[0] and the steak as
    // productsOrdered[2]. Guest 2 of serving 2 is left without lines on purpose, for the
    // placeholder and as a drop target.
    check->productsOrdered = {place(dish("borsch", "Борщ", 1, 350), 1, 1, true),
                              place(dish("salad", "Салат «Цезарь»", 2, 420), 1, 2, true),
                              place(dish("steak", "Стейк рибай", 1, 1890), 2, 1, false),
                              place(dish("wine", "Вино красное, бокал", 2, 450), 2, 1, false)};
    // Set again now that the check has its lines. The selection is written afterwards, so whatever
    // this call does to it has no effect on the tests.
    runVoidTask(state->setCurrentCheck(check));
    state->setSelectedServingNumber(2.0);
    state->setSelectedTablePersonNumber(1.0);
    return check;
  }

  // Holds the line down for the long press, moves it over `target` and, when `release`, lets go there.
  void dragLine(QWidget* line, QWidget* target, bool release = true) {
    QTest::mousePress(line, Qt::LeftButton, {}, QPoint(20, 10));
    zelmora::testing::awaitCallsBeforeFakeStep();
    // The press has to last the full time on the fake clock before the move, or the gesture is no
    // long press. Calls still waiting are let through first, so that the step does not overtake
    // them.
    clock.advanceMs(LongPressDrag::defaultPressMs);
    pumpEvents();
    // The events go to the line that took the press, so the target point is turned into the line's
    // own coordinates and may lie outside it. With the line at global (100, 500) and a target 600
    // wide at (100, 300), the point (300, 12) is global (400, 312) and becomes (300, -188).
    const QPoint over = line->mapFromGlobal(target->mapToGlobal(QPoint(target->width() / 2, 12)));
    QTest::mouseMove(line, over);
    pumpEvents();
    // Without `release` the button stays down, and the caller has to send the release to the same
    // line later.
    if (release) QTest::mouseRelease(line, Qt::LeftButton, {}, over);
  }
  std::vector<PendingOperation> opsOf(const char* type) { return operationsOfType(type); }
};

}  // namespace

TEST_F(ServingsListView, AddsAServingAndAGuestAndDragsALineToAnotherGuest) {
  auto check = twoServings();
  show();
  ASSERT_TRUE(find(QStringLiteral("servingsList")));
  const auto guestTitles = editor->findChildren<QLabel*>(QStringLiteral("guestTitle"));
  // Two servings with two guests each. The assertion also guards the indexing that follows.
  ASSERT_EQ(guestTitles.size(), 4);
  EXPECT_EQ(guestTitles[0]->text(), "Гость 1:");
  const auto servingTitles = editor->findChildren<QLabel*>(QStringLiteral("servingTitle"));
  ASSERT_EQ(servingTitles.size(), 2);
  EXPECT_EQ(servingTitles[1]->text(), "Подача №2");
  // A precondition for the reopen button: without this right its absence would say nothing about
  // the serving.
  ASSERT_TRUE(state->staffHasAccessToKassaDangerous());
  EXPECT_EQ(editor->findChildren<QPushButton*>(QStringLiteral("editServingButton")).size(), 1)
      << "the reopen button of the sent serving only";
  EXPECT_TRUE(find(QStringLiteral("servingCallButton"))) << "the sent serving's call";
  auto* selectedGuest = find<DropHighlightFrame>(QStringLiteral("guest_2_1"));
  ASSERT_TRUE(selectedGuest);
  EXPECT_EQ(selectedGuest->barColour(), theme::orange);
  EXPECT_EQ(editor->findChildren<QLabel*>(QStringLiteral("addLinesToGuestPlaceholder")).size(), 1)
      << "serving 2's guest 2 has no lines";
  shot("check_servings_table_two_servings");

  // "+ Добавить подачу": serving 3 with guests 1 and 2.
  tap(QStringLiteral("addServingButton"));
  // Serving 3 takes guests 1 and 2, which both other servings share, once each.
  ASSERT_EQ(check->servings.size(), 3u);
  EXPECT_EQ(guestsOf(*check->servings[2]), (std::vector<qint64>{1, 2}));
  EXPECT_EQ(state->getSelectedServingNumber(), 3.0);
  ASSERT_TRUE(find(QStringLiteral("guest_3_2")));

  // "+ Добавить гостя" of the selected serving 3: guest 3.
  tap(QStringLiteral("addTablePersonButton"));
  EXPECT_EQ(guestsOf(*check->servings[2]), (std::vector<qint64>{1, 2, 3}));
  EXPECT_EQ(state->getSelectedTablePersonNumber(), 3.0);
  auto* newGuest = find<SwipeActionRow>(QStringLiteral("guestRow_3_3"));
  ASSERT_TRUE(newGuest);
  EXPECT_TRUE(newGuest->swipeEnabled()) << "the selected empty guest of an unsent serving";
  // Guest 1 of serving 3 is just as empty, but guest 3 is the selected one.
  EXPECT_FALSE(find<SwipeActionRow>(QStringLiteral("guestRow_3_1"))->swipeEnabled());

  // The steak of serving 2, guest 1, goes to guest 2 of the same serving.
  auto* steak = find(QStringLiteral("steak"));
  // Looked up after the taps: settle() carries out deferred deletes, so pointers taken earlier
  // could be dangling.
  auto* target = find<DropHighlightFrame>(QStringLiteral("guest_2_2"));
  ASSERT_TRUE(steak && target);
  // Held without release so that the highlight can be examined in mid-drag.
  dragLine(steak, target, false);
  zelmora::testing::awaitCallsBeforeFakeStep();
  // The highlight fades in on the fake clock. After the whole fade the bar must show full green,
  // not a blend.
  clock.advanceMs(DropHighlightFrame::fadeMs);
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_TRUE(target->dragHover()) << "the guest that takes the line lights up";
  EXPECT_EQ(target->shownBarColour().rgb(), theme::green.rgb());
  EXPECT_GT(target->hoverProgress(), 0.0);
  shot("check_servings_dragging_a_line");
  // The same point as in dragLine, worked out again because the release is sent from here.
  const QPoint over = steak->mapFromGlobal(target->mapToGlobal(QPoint(target->width() / 2, 12)));
  QTest::mouseRelease(steak, Qt::LeftButton, {}, over);
  pumpEvents(std::chrono::milliseconds(20));
  settle();
  const auto& moved = check->productsOrdered[2];
  EXPECT_EQ(moved->servingNumber->toInt(), 2);
  EXPECT_EQ(moved->tablePersonNumber->toInt(), 2);
  EXPECT_EQ(state->getSelectedTablePersonNumber(), 2.0);

  // The first three come from the added serving and its guests 1 and 2, the fourth from guest 3,
  // the last from the steak's move.
  const std::vector<const char*> expected = {"ADD_SERVING_TO_CHECK", "ADD_TABLE_PERSON_TO_SERVING",
                                             "ADD_TABLE_PERSON_TO_SERVING", "ADD_TABLE_PERSON_TO_SERVING",
                                             "ADD_PRODUCT_TO_CHECK"};
  std::vector<QString> types;
  for (const auto& op : queued())
    for (const char* t : expected)
      if (op.type == QLatin1String(t)) {
        // The break after this is needed because the guest type stands three times in `expected`.
        // Without it each of the three guest operations would be recorded three times, 11 entries
        // in all instead of 5.
        types.push_back(op.type);
        break;
      }
  ASSERT_EQ(types.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(types[i], QString::fromLatin1(expected[i]));
  shot("check_servings_after_moves");

  // The pencil reopens serving 1 and keeps what the kitchen got.
  tap(QStringLiteral("editServingButton"));
  EXPECT_FALSE(check->servings[0]->sentToKitchen.value_or(true));
  EXPECT_EQ(opsOf("MAKE_CHECK_EDITABLE").size(), 1u);
  EXPECT_EQ(editor->editorState().servingSnapshots()->size(), 1u);
  // Serving 1 was the one sent serving, so no reopen button is left.
  EXPECT_FALSE(find(QStringLiteral("editServingButton")));
}

TEST_F(ServingsListView, TapsSelectAndSwipesDeleteAnEmptyGuestThenItsServing) {
  auto check = tableCheck({{1, {1, 2}}, {2, {1}}});
  check->productsOrdered = {placedLine("soup", 1, 1)};
  // The line was added after tableCheck had set the check, so it is set once more before the
  // editor is built.
  runVoidTask(state->setCurrentCheck(check));
  show();
  auto* guest = find<DropHighlightFrame>(QStringLiteral("guest_1_2"));
  ASSERT_TRUE(guest);
  QTest::mouseClick(guest, Qt::LeftButton, {}, QPoint(guest->width() - 20, 10));
  settle();
  EXPECT_EQ(state->getSelectedServingNumber(), 1.0);
  EXPECT_EQ(state->getSelectedTablePersonNumber(), 2.0);
  auto* servingBlock = find(QStringLiteral("serving_2"));
  ASSERT_TRUE(servingBlock);
  QTest::mouseClick(servingBlock, Qt::LeftButton, {}, QPoint(servingBlock->width() - 20, 10));
  settle();
  EXPECT_EQ(state->getSelectedServingNumber(), 2.0);
  // A tap on the serving's block selects the serving with no guest, where a tap on a guest block
  // selects both.
  EXPECT_FALSE(state->getSelectedTablePersonNumber());
  EXPECT_FALSE(find<SwipeActionRow>(QStringLiteral("guestRow_2_1"))->swipeEnabled()) << "not the selected guest";
  EXPECT_FALSE(find<SwipeActionRow>(QStringLiteral("servingRow_2"))->swipeEnabled()) << "it still has a guest";

  // Selects the guest first, because a guest that is not selected cannot be swiped.
  QTest::mouseClick(find(QStringLiteral("guest_2_1")), Qt::LeftButton, {}, QPoint(200, 10));
  settle();
  auto* row = find<SwipeActionRow>(QStringLiteral("guestRow_2_1"));
  ASSERT_TRUE(row->swipeEnabled());
  // Opens the row directly instead of imitating the swipe. After the click on its button the row
  // may be deleted, so the pointer is not used again.
  row->open();
  pumpEvents();
  QTest::mouseClick(row->actionButton(), Qt::LeftButton);
  pumpEvents(std::chrono::milliseconds(20));
  settle();
  EXPECT_TRUE(check->servings[1]->tablePersonsNumbers->empty());
  EXPECT_EQ(opsOf("DELETE_TABLE_PERSON_FROM_SERVING").size(), 1u);
  EXPECT_TRUE(find(QStringLiteral("addGuestPlaceholder")));  // "Добавьте гостя в подачу."

  auto* servingRow = find<SwipeActionRow>(QStringLiteral("servingRow_2"));
  // No tap is needed in between: serving 2 is still selected and has just lost its last guest.
  ASSERT_TRUE(servingRow->swipeEnabled());
  servingRow->open();
  pumpEvents();
  QTest::mouseClick(servingRow->actionButton(), Qt::LeftButton);
  pumpEvents(std::chrono::milliseconds(20));
  settle();
  ASSERT_EQ(check->servings.size(), 1u);
  EXPECT_EQ(opsOf("DELETE_SERVING_FROM_CHECK").size(), 1u);
  EXPECT_FALSE(state->getSelectedServingNumber());
  EXPECT_FALSE(find(QStringLiteral("serving_2")));
}

TEST_F(ServingsListView, ALineDoesNotCrossTheKitchenLine) {
  auto check = twoServings();
  show();
  // The unsent steak over a guest of the sent serving 1: no light, no move.
  auto* steak = find(QStringLiteral("steak"));
  auto* sentGuest = find<DropHighlightFrame>(QStringLiteral("guest_1_2"));
  ASSERT_TRUE(steak && sentGuest);
  // Asks the drop rule directly with the payload of the steak's place, serving 2 guest 1. The drag
  // after it shows that the mouse path refuses as well.
  EXPECT_FALSE(sentGuest->accepts(servings::DraggedCheckProduct{QStringLiteral("steak"), 2, 1}.encode()));
  dragLine(steak, sentGuest);
  pumpEvents(std::chrono::milliseconds(20));
  settle();
  EXPECT_EQ(check->productsOrdered[2]->servingNumber->toInt(), 2);
  EXPECT_EQ(check->productsOrdered[2]->tablePersonNumber->toInt(), 1);
  // No operation may be queued by the refused drop. This also makes the count of one at the end
  // belong to the borsch alone.
  EXPECT_TRUE(opsOf("ADD_PRODUCT_TO_CHECK").empty());

  // Within the sent serving the borsch may change guests.
  auto* borsch = find(QStringLiteral("borsch"));
  ASSERT_TRUE(borsch);
  // Source and target are both in sent serving 1, so the kitchen line is not crossed. The target
  // is looked up anew after settle().
  dragLine(borsch, find<DropHighlightFrame>(QStringLiteral("guest_1_2")));
  pumpEvents(std::chrono::milliseconds(20));
  settle();
  EXPECT_EQ(check->productsOrdered[0]->tablePersonNumber->toInt(), 2);
  EXPECT_EQ(opsOf("ADD_PRODUCT_TO_CHECK").size(), 1u);
}

TEST_F(ServingsListView, APrintedPrecheckStopsAdditionsAndDrags) {
  auto check = twoServings();
  // Set after twoServings, so the check has to be made current again before show() builds the
  // editor from it.
  check->precheckPrintedDateTime = appClock().nowUtc();
  runVoidTask(state->setCurrentCheck(check));
  show();
  EXPECT_FALSE(find(QStringLiteral("addServingButton")));
  EXPECT_FALSE(find(QStringLiteral("addTablePersonButton")));
  // Serving 1 is sent and a manager is signed in, so the reopen button and the call would be there
  // but for the precheck. The buttons are left out altogether, not merely disabled.
  EXPECT_FALSE(find(QStringLiteral("editServingButton")));
  EXPECT_FALSE(find(QStringLiteral("servingCallButton")));
  // The line itself is still shown, but has no drag helper among its children, so a long press has
  // nothing to start.
  EXPECT_FALSE(find(QStringLiteral("steak"))->findChild<LongPressDrag*>()) << "no drag on a line";
}
