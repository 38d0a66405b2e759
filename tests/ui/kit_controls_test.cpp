/*
 * Tests the action sheet, the modal bottom sheet and the segmented control through mouse input.
 * The sheets are routes on the fixture's navigator, so the route count and the top route tell
 * whether one is open; the segmented control is tested alone, without a navigator.
 */
#include "ui_fixture.h"

#include "components/bottom_sheet.h"
#include "components/segmented_control.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <qcoro/qcorotask.h>

namespace zelmora::ui::testing {
namespace {

using zelmora::testing::pumpEvents;
using zelmora::testing::runTask;

QPushButton* buttonIn(QWidget* root, const QString& text) {
  for (auto* b : root->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST_F(UiFixture, ActionSheetAnswersTheChosenActionOrMinusOne) {
  auto* page = new QLabel;
  nav->setRoot(page);
  struct Case {
    const char* press;  // null: a tap outside
    int answer;
  };
  // The answer is the index in the list of actions; the cancel button and a tap outside both give
  // -1.
  const Case cases[] = {{"Печать", 0}, {"Удалить", 1}, {"Отмена", -1}, {nullptr, -1}};
  for (const Case& c : cases) {
    auto task = showActionSheet(page, QStringLiteral("Чек 12"), {QStringLiteral("Печать"), QStringLiteral("Удалить")},
                                QStringLiteral("Отмена"));
    pumpEvents();
    // The page and the sheet; back to 1 after the answer, so no sheet is left for the next case.
    ASSERT_EQ(nav->routes().size(), 2u);
    EXPECT_EQ(nav->top()->kind(), RouteKind::Sheet);
    if (c.press) {
      QPushButton* b = buttonIn(nav->top()->content(), QString::fromUtf8(c.press));
      ASSERT_NE(b, nullptr);
      QTest::mouseClick(b, Qt::LeftButton);
    } else {
      tap(QPoint(10, 10));
    }
    auto answer = runTask(std::move(task));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, c.answer) << (c.press ? c.press : "outside");
    EXPECT_EQ(nav->routes().size(), 1u);
  }
}

TEST_F(UiFixture, ANonDismissibleSheetStaysOnAnOutsideTap) {
  nav->setRoot(new QLabel);
  auto* content = new QLabel(QStringLiteral("sheet"));
  content->setFixedHeight(200);
  Route* r = showModalBottomSheet(nav, content, {.fullHeight = false, .dismissible = false});
  ASSERT_NE(r, nullptr);
  tap(QPoint(10, 10));
  EXPECT_EQ(nav->top(), r);
  // The lower edge of the content, taken through global coordinates into those of the route's
  // entry, meets the host's lower edge: the sheet sits at the bottom.
  EXPECT_EQ(r->entry()->mapFromGlobal(content->mapToGlobal(QPoint(0, content->height()))).y(), host->height());
}

TEST(SegmentedControlTest, TapsChooseAndReport) {
  SegmentedControl control({QStringLiteral("День"), QStringLiteral("Неделя"), QStringLiteral("Месяц")}, 1);
  QSignalSpy spy(&control, &SegmentedControl::currentChanged);
  EXPECT_EQ(control.currentIndex(), 1);
  QTest::mouseClick(control.segment(2), Qt::LeftButton);
  EXPECT_EQ(control.currentIndex(), 2);
  QTest::mouseClick(control.segment(2), Qt::LeftButton);
  ASSERT_EQ(spy.count(), 1) << "tapping the chosen segment again reports nothing";
  EXPECT_EQ(spy[0][0].toInt(), 2);
  EXPECT_TRUE(control.segment(2)->isChecked());
  EXPECT_FALSE(control.segment(1)->isChecked());
  // A change made from code moves the selection but sends no signal, so the count stays at 1.
  control.setCurrentIndex(0);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_TRUE(control.segment(0)->isChecked());
}

}  // namespace
}  // namespace zelmora::ui::testing
