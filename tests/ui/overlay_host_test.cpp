/*
 * Checks how the overlay host stacks and places what lies over the pages, and which widget a tap
 * then reaches. Dialogs and sheets arrive as navigator routes, while the keyboard layer is filled
 * by inserting widgets into the host directly. Taps are sent at fixed points of a 1024 by 768
 * host, so the box sizes decide whether a tap lands on the content or on the barrier around it.
 */
#include "ui_fixture.h"

#include "components/modal_barrier.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace zelmora::ui::testing {
namespace {

using zelmora::testing::pumpEvents;

// The fixed size keeps the content from growing over the barrier, so a point such as (20, 20)
// stays outside a 300 by 200 dialog.
QWidget* fixedBox(QSize size) {
  auto* w = new QLabel(QStringLiteral("box"));
  w->setFixedSize(size);
  return w;
}

TEST_F(UiFixture, ADialogThatMustStayStaysOnATapOutsideAndTheTapReachesNothingBelow) {
  auto* page = new QPushButton(QStringLiteral("page button"));
  QSignalSpy pageClicks(page, &QPushButton::clicked);
  nav->setRoot(page);
  Route* dialog = nav->push(fixedBox({300, 200}), {.kind = RouteKind::Dialog});
  EXPECT_TRUE(page->isVisible()) << "the page stays visible under a dialog";

  tap(QPoint(20, 20));
  pumpEvents();
  EXPECT_EQ(nav->top(), dialog);
  EXPECT_TRUE(dialog->content()->isVisible());
  EXPECT_EQ(pageClicks.count(), 0);
  EXPECT_EQ(widgetAt(QPoint(20, 20)), dialog->entry());
}

TEST_F(UiFixture, ADismissibleSheetClosesOnATapOutside) {
  nav->setRoot(new QLabel);
  Route* sheet = nav->push(fixedBox({1024, 300}), {.kind = RouteKind::Sheet, .barrierDismissible = true});
  // The sheet is 300 high in a host of 768, so it covers y from 468 down: a tap at y 700 hits it
  // and one at y 100 hits the barrier.
  EXPECT_EQ(sheet->content()->geometry().bottom(), host->rect().bottom()) << "a sheet sits on the bottom edge";
  // A tap on the sheet itself does not close it.
  tap(QPoint(500, 700));
  EXPECT_EQ(nav->top(), sheet);
  tap(QPoint(500, 100));
  EXPECT_EQ(nav->routes().size(), 1u);

  // A sheet that blocks leaving (its page saving) stays through a tap outside, as through a back request.
  Route* busy = nav->push(fixedBox({1024, 300}), {.kind = RouteKind::Sheet, .barrierDismissible = true});
  busy->setBlocksPop(true);
  tap(QPoint(500, 100));
  EXPECT_EQ(nav->top(), busy);
  busy->setBlocksPop(false);
  tap(QPoint(500, 100));
  EXPECT_EQ(nav->routes().size(), 1u);
}

TEST_F(UiFixture, AFullHeightSheetFillsTheWindow) {
  nav->setRoot(new QLabel);
  Route* sheet = nav->push(new QLabel, {.kind = RouteKind::Sheet, .fullHeight = true});
  EXPECT_EQ(sheet->content()->geometry(), host->rect());
}

TEST_F(UiFixture, TheKeyboardLayerLiesAboveDialogsOpenedLater) {
  nav->setRoot(new QLabel);
  auto* keyboard = new QPushButton(QStringLiteral("key"));
  QSignalSpy keyClicks(keyboard, &QPushButton::clicked);
  // Manual placement leaves the geometry to the caller, which sets it on the next line to the
  // bottom 200 pixels.
  host->insert(keyboard, OverlayLayer::Keyboard, OverlayPlacement::Manual);
  keyboard->setGeometry(0, 568, 1024, 200);
  // A dialog opened while the keyboard is up still lies under it.
  Route* dialog = nav->push(fixedBox({600, 700}), {.kind = RouteKind::Dialog});
  const QList<QWidget*> order = host->allEntries();
  ASSERT_EQ(order.size(), 3);
  EXPECT_EQ(order.back(), keyboard);
  EXPECT_EQ(order[1], dialog->entry());
  // A box 700 high inside a host of 768 must overlap the keyboard, so this point tells which layer
  // is on top.
  EXPECT_EQ(widgetAt(QPoint(512, 700)), keyboard);
  tap(QPoint(512, 700));
  EXPECT_EQ(keyClicks.count(), 1);
  EXPECT_EQ(nav->top(), dialog);
}

TEST_F(UiFixture, BottomPlacementFollowsTheHostSizeAndDeletedEntriesLeave) {
  auto* panel = new QLabel;
  panel->setFixedHeight(250);
  host->insert(panel, OverlayLayer::Keyboard, OverlayPlacement::Bottom);
  EXPECT_EQ(panel->geometry(), QRect(0, 768 - 250, 1024, 250));
  // The resize alone must move the panel: its top goes from 768 - 250 = 518 to 600 - 250 = 350 and
  // its width from 1024 to 800.
  window->resize(800, 600);
  EXPECT_EQ(host->size(), QSize(800, 600));
  EXPECT_EQ(panel->geometry(), QRect(0, 600 - 250, 800, 250));
  // Deleted behind the host's back, without a remove call; the host must drop the entry by itself,
  // or the list would hold a dangling pointer.
  delete panel;
  EXPECT_TRUE(host->entries(OverlayLayer::Keyboard).isEmpty());
}

TEST_F(UiFixture, StackedDialogsCloseFromTheTop) {
  nav->setRoot(new QLabel);
  Route* first = nav->push(fixedBox({300, 200}), {.kind = RouteKind::Dialog});
  Route* second = nav->push(fixedBox({300, 200}), {.kind = RouteKind::Dialog});
  // Entries are listed from the bottom up, in the order the dialogs were opened.
  EXPECT_EQ(host->entries(OverlayLayer::Modal), (QList<QWidget*>{first->entry(), second->entry()}));
  nav->pop();
  EXPECT_EQ(nav->top(), first);
  EXPECT_EQ(host->entries(OverlayLayer::Modal), (QList<QWidget*>{first->entry()}));
}

TEST_F(UiFixture, OfFindsTheHostAndTheNavigatorOfANestedWidget) {
  auto* page = new QWidget;
  auto* inner = new QLabel(page);
  nav->setRoot(page);
  EXPECT_EQ(OverlayHost::of(inner), host);
  EXPECT_EQ(Navigator::of(inner), nav);
  EXPECT_EQ(nav->routeOf(inner), nav->rootRoute());
  EXPECT_EQ(Navigator::of(nullptr), nav) << "without a context the root navigator answers";
}

}  // namespace
}  // namespace zelmora::ui::testing
