/*
 * Exercises a navigator that keeps routes in a stack over real widgets, and the notifier that
 * screens repaint from. Routes enter through setRoot, push and replace and leave through the pops,
 * while a coroutine may be awaiting a route's result. Two small helpers carry the lifetime tests:
 * a counter whose notices are triggered by hand, and a screen that holds one subscription and one
 * periodic timer, so the listener and timer counts show what a pop has released. Widgets are
 * deleted later than the pop, so events are pumped before a QPointer is expected to be null.
 */
#include "ui_fixture.h"

#include "support/fake_clock_drive.h"
#include "utils/change_notifier.h"
#include "components/screen.h"

#include <QLabel>
#include <QPointer>

namespace zelmora::ui::testing {
namespace {

using zelmora::testing::pumpEvents;
using zelmora::testing::runTask;

class Counter final : public ChangeNotifier {
 public:
  void bump() {
    // The value changes before the notice goes out, so a listener that reads it during the call
    // already sees the new number.
    ++value;
    notifyListeners();
  }
  int value = 0;
};

// A screen that ticks every second and repaints on the counter's notices.
class TickingScreen final : public Screen {
 public:
  // The screen keeps a reference to the counter and its timer a raw pointer to ticks, so both must
  // outlive the screen; the tests declare them first.
  explicit TickingScreen(Counter& counter, int* ticks) : _counter(counter) {
    listenTo(counter);
    state().timer().startPeriodic(1000, [ticks]() { ++*ticks; });
    label = new QLabel(this);
  }
  // Reads the counter at repaint time, so several notices merged into one repaint still show the
  // latest value.
  void rebuild() override { label->setText(QString::number(_counter.value)); }
  QLabel* label;

 private:
  Counter& _counter;
};

TEST_F(UiFixture, PushShowsOnlyTheTopPageAndPopReturnsToThePageBelow) {
  auto* home = new QLabel(QStringLiteral("home"));
  nav->setRoot(home);
  auto* second = new QLabel(QStringLiteral("second"));
  Route* r = nav->push(second, {.name = QStringLiteral("/second")});
  EXPECT_EQ(nav->routes().size(), 2u);
  EXPECT_EQ(nav->top(), r);
  EXPECT_EQ(r->name(), QStringLiteral("/second"));
  EXPECT_TRUE(second->isVisible());
  EXPECT_FALSE(home->isVisible());
  EXPECT_EQ(second->geometry(), host->rect());

  // A raw pointer could not tell whether the page is gone; the QPointer turns null when the widget
  // is destroyed.
  QPointer<QLabel> gone(second);
  EXPECT_TRUE(nav->pop(42));
  EXPECT_TRUE(home->isVisible());
  pumpEvents();
  EXPECT_TRUE(gone.isNull()) << "a popped page is deleted";
  EXPECT_FALSE(nav->pop()) << "the bottom route is never popped";
  EXPECT_EQ(nav->routes().size(), 1u);
}

TEST_F(UiFixture, TheAwaitingCoroutineGetsThePoppedValue) {
  nav->setRoot(new QLabel);
  Route* r = nav->push(new QLabel);
  auto waiter = [](Route* route) -> QCoro::Task<QVariant> { co_return co_await route->result(); };
  // A QCoro task starts running when it is called, so the coroutine is already suspended on the
  // result when the pop delivers "done".
  auto task = waiter(r);
  nav->pop(QStringLiteral("done"));
  auto v = runTask(std::move(task));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->toString(), QStringLiteral("done"));
}

TEST_F(UiFixture, ReplaceAndPopUntilKeepTheStackInOrder) {
  nav->setRoot(new QLabel, {.name = QStringLiteral("/")});
  nav->push(new QLabel, {.name = QStringLiteral("/a")});
  Route* b = nav->push(new QLabel, {.name = QStringLiteral("/b")});
  auto waiter = [](Route* route) -> QCoro::Task<QVariant> { co_return co_await route->result(); };
  auto task = waiter(b);
  // Replaces the top route: "/", "/a", "/b" becomes "/", "/a", "/c", and whoever awaited "/b"
  // resumes with an invalid QVariant.
  nav->replace(new QLabel, {.name = QStringLiteral("/c")});
  auto v = runTask(std::move(task));
  ASSERT_TRUE(v);
  EXPECT_FALSE(v->isValid()) << "a replaced route completes with null";
  nav->push(new QLabel, {.name = QStringLiteral("/d")});

  QStringList names;
  for (Route* r : nav->routes()) names << r->name();
  EXPECT_EQ(names, (QStringList{"/", "/a", "/c", "/d"}));

  // The matching route itself stays: "/d" and "/c" leave and "/a" becomes the top.
  nav->popUntil([](const Route& r) { return r.name() == QStringLiteral("/a"); });
  ASSERT_EQ(nav->routes().size(), 2u);
  EXPECT_EQ(nav->top()->name(), QStringLiteral("/a"));
  nav->popToRoot();
  EXPECT_EQ(nav->routes().size(), 1u);
  EXPECT_EQ(nav->top()->name(), QStringLiteral("/"));
}

TEST_F(UiFixture, SetRootReplacesTheHomeAndKeepsTheRoutesAbove) {
  auto* firstHome = new QLabel;
  nav->setRoot(firstHome);
  Route* page = nav->push(new QLabel);
  QPointer<QLabel> oldHome(firstHome);
  auto* newHome = new QLabel;
  nav->setRoot(newHome);
  pumpEvents();
  EXPECT_TRUE(oldHome.isNull());
  ASSERT_EQ(nav->routes().size(), 2u);
  EXPECT_EQ(nav->top(), page);
  EXPECT_EQ(nav->rootRoute()->content(), newHome);
  EXPECT_FALSE(newHome->isVisible()) << "the home stays under the pushed page";
}

TEST_F(UiFixture, APoppedScreenReleasesItsTimersAndSubscriptions) {
  Counter counter;
  int ticks = 0;
  nav->setRoot(new QLabel);
  auto* screen = new TickingScreen(counter, &ticks);
  nav->push(screen);
  QPointer<TickingScreen> alive(screen);

  counter.bump();
  // No events run between the two bumps, so both notices fall into one repaint that shows 2.
  counter.bump();
  pumpEvents();
  EXPECT_EQ(screen->label->text(), QStringLiteral("2"));
  EXPECT_EQ(screen->rebuildCount(), 1) << "two notices in a row repaint once";
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(3000);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(counter.listenerCount(), 1);
  EXPECT_EQ(clock.pendingTimers(), 1);

  nav->pop();
  // Released at the pop, before the widget itself is deleted.
  EXPECT_EQ(counter.listenerCount(), 0);
  EXPECT_EQ(clock.pendingTimers(), 0);
  zelmora::testing::awaitCallsBeforeFakeStep();
  // A timer still alive would add five ticks here and bring the count to 8.
  clock.advanceMs(5000);
  counter.bump();
  EXPECT_EQ(ticks, 3);
  pumpEvents();
  EXPECT_TRUE(alive.isNull());
}

TEST_F(UiFixture, ScreensNestedInAPageAreReleasedWithIt) {
  Counter counter;
  int ticks = 0;
  nav->setRoot(new QLabel);
  auto* page = new QWidget;
  auto* inner = new TickingScreen(counter, &ticks);
  // The pushed page is a plain QWidget, so the release has to reach screens further down its
  // widget tree.
  inner->setParent(page);
  nav->push(page);
  EXPECT_EQ(counter.listenerCount(), 1);
  nav->pop();
  EXPECT_EQ(counter.listenerCount(), 0);
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(UiFixture, ADestroyedScreenReleasesItsStateToo) {
  Counter counter;
  int ticks = 0;
  {
    TickingScreen screen(counter, &ticks);
    EXPECT_EQ(counter.listenerCount(), 1);
  }
  EXPECT_EQ(counter.listenerCount(), 0);
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(UiFixture, AwaitersOfOpenRoutesResumeWhenTheNavigatorGoes) {
  nav->setRoot(new QLabel);
  Route* r = nav->push(new QLabel);
  // Returning a bool keeps two outcomes apart: an empty optional from runTask means the coroutine
  // did not finish, while true means it resumed with an invalid value.
  auto waiter = [](Route* route) -> QCoro::Task<bool> {
    const QVariant v = co_await route->result();
    co_return !v.isValid();
  };
  auto task = waiter(r);
  window.reset();
  auto v = runTask(std::move(task));
  ASSERT_TRUE(v);
  EXPECT_TRUE(*v);
}

TEST_F(UiFixture, CanExitIsFalseWhileARouteBlocksPopping) {
  nav->setRoot(new QLabel);
  EXPECT_TRUE(nav->canExit());
  Route* blocking = nav->push(new QLabel, {.blocksPop = true});
  EXPECT_FALSE(nav->canExit());
  EXPECT_FALSE(nav->maybePop());
  blocking->setBlocksPop(false);
  EXPECT_TRUE(nav->maybePop());
  EXPECT_TRUE(nav->canExit());
}

TEST(ChangeNotifierTest, AListenerRemovedDuringANoticeIsSkippedAndOneAddedWaits) {
  Counter counter;
  QStringList calls;
  ChangeNotifier::ListenerId second = 0;
  Subscription added;
  // Trace: the first bump runs "first", which removes "second" before its turn and adds "added"
  // too late for this notice. The second bump runs "first" and then "added". It also removes the
  // id of "second" once more, which must do no harm.
  auto first = listen(counter, [&]() {
    calls << QStringLiteral("first");
    counter.removeListener(second);
    // Without the isActive check the second notice would subscribe again and replace the listener
    // that it is about to call.
    if (!added.isActive()) added = listen(counter, [&]() { calls << QStringLiteral("added"); });
  });
  second = counter.addListener([&]() { calls << QStringLiteral("second"); });
  int changedSignals = 0;
  QObject::connect(&counter, &ChangeNotifier::changed, [&]() { ++changedSignals; });
  counter.bump();
  EXPECT_EQ(calls, (QStringList{"first"}));
  counter.bump();
  EXPECT_EQ(calls, (QStringList{"first", "first", "added"}));
  EXPECT_EQ(changedSignals, 2);
  first.cancel();
  added.cancel();
  EXPECT_EQ(counter.listenerCount(), 0);
}

}  // namespace
}  // namespace zelmora::ui::testing
