/*
 * Tests the small widgets of the check editor on their own: a number wheel that wraps, a row that
 * swipes open to show an action, and a frame that lights up under a dragged item. Gestures are
 * sent as mouse events at computed positions, and the results are read from the widgets' accessors
 * and signals. Time comes from a fake clock, so a fade can be read part-way without real waiting.
 */
#include "components/drop_highlight_frame.h"
#include "components/long_press_drag.h"
#include "components/swipe_action_row.h"
#include "components/theme.h"
#include "components/wrapping_wheel_picker.h"

#include "support/run_task.h"
#include "support/screenshot.h"
#include "utils/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace zelmora;
using namespace zelmora::ui;

namespace {

// Installs its own clock for each test. The clock is a member, so it has to be uninstalled before
// the fixture goes, or the global pointer would outlive it.
class CheckEditorKit : public ::testing::Test {
 protected:
  void SetUp() override { setClock(&clock); }
  // Pending events are handled first, while the fake clock is still installed.
  void TearDown() override {
    zelmora::testing::pumpEvents();
    setClock(nullptr);
  }
  FakeClock clock;
};

}  // namespace

TEST_F(CheckEditorKit, WheelWrapsBothWays) {
  struct Case {
    int start;
    int rows;
    int value;
  };
  // The empty editor's guest picker: 1 to 15.
  const Case cases[] = {{15, 1, 1}, {1, -1, 15}, {7, 30, 7}, {14, 3, 2}, {2, -17, 15}, {1, 14, 15}};
  // The value is (start - 1 + rows) modulo 15, plus 1, with the remainder taken as non-negative.
  // From 14 by 3: 16 leaves 1, so 2. From 2 by -17: -16 leaves 14, so 15; the % operator alone
  // would give -1 there.
  for (const auto& c : cases) {
    WrappingWheelPicker wheel(1, 15, c.start);
    QSignalSpy spy(&wheel, &WrappingWheelPicker::valueChanged);
    wheel.turn(c.rows);
    EXPECT_EQ(wheel.value(), c.value) << c.start << " turned by " << c.rows;
    // A full circle lands where it started and reports nothing.
    EXPECT_EQ(spy.size(), c.value == c.start ? 0 : 1) << c.start << " turned by " << c.rows;
  }
  // 99 is not clamped to 15: 98 modulo 15 is 8, which makes 9.
  WrappingWheelPicker wheel(1, 15, 99);
  EXPECT_EQ(wheel.value(), 9) << "a start outside the range wraps onto it";
  EXPECT_EQ(wheel.first(), 1);
  EXPECT_EQ(wheel.last(), 15);
}

TEST_F(CheckEditorKit, WheelFollowsDragsAndTaps) {
  QWidget window;
  auto* wheel = new WrappingWheelPicker(1, 15, 1, &window);
  wheel->setGeometry(0, 0, 90, WrappingWheelPicker::rowHeight * 5);
  window.show();
  // The wheel is five rows high, so its middle lies in the third row, the band that holds the
  // value. Distances below are counted from there in whole rows.
  const int mid = wheel->height() / 2;
  // Dragging the rows down by two rows brings up the numbers before 1.
  QTest::mousePress(wheel, Qt::LeftButton, {}, QPoint(45, mid));
  QTest::mouseMove(wheel, QPoint(45, mid + WrappingWheelPicker::rowHeight));
  QTest::mouseMove(wheel, QPoint(45, mid + 2 * WrappingWheelPicker::rowHeight));
  // Released where the last move ended, so the release adds no travel: two rows back from 1 go
  // over 15 to 14.
  QTest::mouseRelease(wheel, Qt::LeftButton, {}, QPoint(45, mid + 2 * WrappingWheelPicker::rowHeight));
  EXPECT_EQ(wheel->value(), 14);
  // A tap one row below the band turns to that row.
  QTest::mouseClick(wheel, Qt::LeftButton, {}, QPoint(45, mid + WrappingWheelPicker::rowHeight));
  EXPECT_EQ(wheel->value(), 15);
  // The same tap again, now from the last number, shows that taps wrap as well.
  QTest::mouseClick(wheel, Qt::LeftButton, {}, QPoint(45, mid + WrappingWheelPicker::rowHeight));
  EXPECT_EQ(wheel->value(), 1);
  zelmora::testing::saveScreenshot(&window, QStringLiteral("check_editor_guest_wheel"));
}

TEST_F(CheckEditorKit, SwipeRevealsTheActionOnlyPastHalfAndWhenAllowed) {
  struct Case {
    const char* what;
    bool enabled;
    int dragTo;  // x of the release; the press is at 290
    bool open;
  };
  // The action is 30 % of 300, so 90 wide, and half of it is 45. From the press at 290, a release
  // at 240 has travelled 50 and opens the row; one at 270 has travelled 20 and does not.
  const Case cases[] = {
      {"a long swipe opens", true, 150, true},
      {"a swipe past half the action opens", true, 240, true},
      {"a short swipe springs back", true, 270, false},
      {"a swipe towards the trailing edge does nothing", true, 299, false},
      {"a row that may not be swiped stays shut", false, 100, false},
  };
  for (const auto& c : cases) {
    QWidget window;
    auto* content = new QLabel(QStringLiteral("Гость 2:"));
    auto* row = new SwipeActionRow(content, 0.3, theme::orange, &window);
    row->setGeometry(0, 0, 300, 40);
    row->setSwipeEnabled(c.enabled);
    window.show();
    EXPECT_EQ(row->actionWidth(), 90) << "30 % of the row";
    // Positions in the row's frame: the finger stays where it is while the content slides.
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(290, 20));
    // Moves in steps of 5 like a finger. For the release at 299 the loop body never runs, and the
    // single move after it makes the whole gesture.
    for (int x = 285; x >= c.dragTo; x -= 5) QTest::mouseMove(row, QPoint(x, 20));
    QTest::mouseMove(row, QPoint(c.dragTo, 20));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(c.dragTo, 20));
    EXPECT_EQ(row->isOpen(), c.open) << c.what;
    // The button is hidden while the row is shut, not merely covered by the content.
    EXPECT_EQ(row->actionButton()->isVisible(), c.open) << c.what;
  }
}

TEST_F(CheckEditorKit, TappingTheActionClosesTheRowThenReportsIt) {
  QWidget window;
  auto* content = new QLabel(QStringLiteral("Подача №2"));
  content->setAlignment(Qt::AlignCenter);
  content->setAutoFillBackground(true);
  auto* row = new SwipeActionRow(content, 0.2, theme::green, &window);
  row->setGeometry(0, 0, 400, 44);
  window.show();
  QSignalSpy spy(row, &SwipeActionRow::actionTriggered);
  row->open();
  ASSERT_TRUE(row->isOpen());
  // 20 % of 400 is 80, so the button takes x from 320 to 400 and the content slides left by the
  // same 80.
  EXPECT_EQ(row->actionButton()->geometry(), QRect(320, 0, 80, 44)) << "20 % at the trailing edge";
  EXPECT_EQ(content->geometry().left(), -80);
  zelmora::testing::saveScreenshot(&window, QStringLiteral("check_editor_swipe_open"));
  bool closedFirst = false;
  // Reads the row's state at the moment of the signal; looking after the click could not tell
  // whether the row closed before or after reporting.
  QObject::connect(row, &SwipeActionRow::actionTriggered, row, [&] { closedFirst = !row->isOpen(); });
  QTest::mouseClick(row->actionButton(), Qt::LeftButton);
  EXPECT_EQ(spy.size(), 1);
  EXPECT_TRUE(closedFirst);
  // A tap on the moved content closes the row without the action.
  row->open();
  QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(100, 20));
  EXPECT_FALSE(row->isOpen());
  EXPECT_EQ(spy.size(), 1);
  // Forbidding the swipe closes an open row.
  row->open();
  row->setSwipeEnabled(false);
  EXPECT_FALSE(row->isOpen());
  // While swiping is forbidden, open() called from code has no effect either.
  row->open();
  EXPECT_FALSE(row->isOpen());
}

// Rows are made anew at every repaint of the check: each drawing its bin
// afresh would leave one more picture in the application's pixmap cache.
TEST_F(CheckEditorKit, EveryRowShowsTheOneBinPicture) {
  QWidget window;
  auto* first = new SwipeActionRow(new QLabel(QStringLiteral("Подача №1")), 0.2, theme::orange, &window);
  auto* second = new SwipeActionRow(new QLabel(QStringLiteral("Подача №2")), 0.3, theme::orange, &window);
  // A null pixmap has cache key 0, so without the next check two missing pictures would count as
  // equal. Both rows are asked for the same size, since an icon may hold a separate pixmap for
  // each size.
  const qint64 picture = first->actionButton()->icon().pixmap(24).cacheKey();
  EXPECT_NE(picture, 0);
  EXPECT_EQ(second->actionButton()->icon().pixmap(24).cacheKey(), picture);
}

TEST_F(CheckEditorKit, DropFrameFadesItsHighlightIn120Ms) {
  DropHighlightFrame frame;
  frame.resize(200, 60);
  frame.setBarColour(theme::orange);
  EXPECT_EQ(frame.shownBarColour(), theme::orange);
  EXPECT_EQ(frame.shownBackground().alpha(), 0);
  frame.setDragHover(true);
  EXPECT_TRUE(frame.dragHover());
  // The hover flag changes at once, but the fade starts at 0 and moves only with the clock. The
  // frame is never shown here, so its progress must not depend on painting.
  EXPECT_DOUBLE_EQ(frame.hoverProgress(), 0.0);
  // 64 of 120 ms is about 0.53 if the fade is linear; the wide bounds leave room for an easing
  // curve. The second step reaches 128 ms, past the end, where progress must be exactly 1.
  clock.advanceMs(64);
  EXPECT_GT(frame.hoverProgress(), 0.3);
  EXPECT_LT(frame.hoverProgress(), 0.7);
  clock.advanceMs(64);
  EXPECT_DOUBLE_EQ(frame.hoverProgress(), 1.0);
  EXPECT_EQ(frame.shownBarColour().rgb(), theme::green.rgb());
  EXPECT_NEAR(frame.shownBackground().alphaF(), 0.08, 0.005);
  EXPECT_EQ(frame.shownBackground().rgb(), theme::green.rgb());
  // Leaving half-way back starts from where the fade stands.
  frame.setDragHover(false);
  clock.advanceMs(64);
  EXPECT_GT(frame.hoverProgress(), 0.3);
  EXPECT_LT(frame.hoverProgress(), 0.7);
  clock.advanceMs(64);
  EXPECT_DOUBLE_EQ(frame.hoverProgress(), 0.0);
  EXPECT_EQ(frame.shownBarColour(), theme::orange);
}

TEST_F(CheckEditorKit, FollowerLightsOnlyAFrameThatAcceptsTheDraggedItem) {
  QWidget window;
  window.resize(400, 200);
  auto* source = new QLabel(QStringLiteral("Борщ"), &window);
  source->setGeometry(0, 0, 100, 30);
  auto* accepting = new DropHighlightFrame(&window);
  accepting->setGeometry(0, 50, 400, 60);
  auto* refusing = new DropHighlightFrame(&window);
  refusing->setGeometry(0, 120, 400, 60);
  QStringList dropped;
  // The second function decides whether an item is accepted, the first receives it. The other
  // frame marks its drops with "refused:", so a wrong delivery would show in the list.
  accepting->setDropHandlers([&](const QString& d) { dropped << d; }, [](const QString& d) { return d == u"line1"; });
  refusing->setDropHandlers([&](const QString& d) { dropped << u"refused:" + d; }, [](const QString&) { return false; });
  window.show();
  auto* drag = new LongPressDrag(source, [] { return QStringLiteral("line1"); });
  auto* follower = new DropHoverFollower(drag, [] { return QStringLiteral("line1"); });
  // The signal is emitted by hand in place of a real long press, and pointerAt() then stands for
  // the moving pointer, in global coordinates.
  Q_EMIT drag->dragStarted();
  follower->pointerAt(accepting->mapToGlobal(QPoint(200, 30)));
  EXPECT_EQ(follower->hovered(), accepting);
  EXPECT_TRUE(accepting->dragHover());
  follower->pointerAt(refusing->mapToGlobal(QPoint(200, 30)));
  // Over a frame that refuses the item nothing is hovered, and the frame left behind goes dark
  // too.
  EXPECT_EQ(follower->hovered(), nullptr);
  EXPECT_FALSE(accepting->dragHover());
  EXPECT_FALSE(refusing->dragHover());
  follower->pointerAt(accepting->mapToGlobal(QPoint(10, 10)));
  // 130 ms is past the 120 ms fade, so the picture shows the full highlight.
  clock.advanceMs(130);
  zelmora::testing::saveScreenshot(&window, QStringLiteral("check_editor_drop_hover"));
  Q_EMIT drag->dragEnded(QPoint());
  EXPECT_FALSE(accepting->dragHover());
  // Ending the drag only put the light out; the drop is delivered here, through the target found
  // at that point for that item. A single entry in the list shows that the follower had not
  // dropped it already.
  DropTarget::at(accepting->mapToGlobal(QPoint(10, 10)), QStringLiteral("line1"))->drop(QStringLiteral("line1"));
  EXPECT_EQ(dropped, QStringList{QStringLiteral("line1")});
}
