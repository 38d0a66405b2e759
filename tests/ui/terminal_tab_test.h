#pragma once
// A tab of the whole terminal with a pulled list of checks (the checks tab,
// the kitchen tab) against the stand-in cloud's demo venue: the cashier
// signed in on a screen of a given size, local checks stored, the tab opened
// once it comes, its list waited for, pulls past its edges, the settle after
// a pull and the screenshots. The application palette goes back to the
// default after each test.

#include "ui/demo_venue_app_test.h"
#include "ui/scroll_pull_gestures.h"

#include "support/screenshot.h"

#include <QGuiApplication>
#include <QPalette>

#include <functional>

namespace zelmora::ui::testing {

class TerminalTabTest : public DemoSessionTest {
 protected:
  void TearDown() override {
    closeApp();
    QGuiApplication::setPalette(QPalette());
    AppTest::TearDown();
  }

  // The demo cashier signed in on a screen of `size`.
  void signInCashier(QSize size = {1280, 800}) { signInAt(standin::demo::cashier.pin, size); }

  // `count` checks made by `make(i)` stored as the terminal's own, written once at the last.
  void storeLocalChecks(int count, const std::function<CheckPtr(int)>& make) {
    for (int i = 0; i < count; ++i) zelmora::testing::runVoidTask(state->updateInLocalChecks(make(i), i + 1 < count));
  }

  // The list `list()` gives once `shows()` holds (the clock moving), or whatever it gives by then.
  template <typename List>
  List* shownOnceLoaded(const std::function<List*()>& list, const std::function<bool(List&)>& shows) {
    waitWhileTicking([&] {
      List* l = list();
      return l && shows(*l);
    }, 100);
    zelmora::testing::pumpEvents();
    return list();
  }

  // A pull of the list's scroll view past its edge (positive: the finger moves up).
  template <typename List>
  void pullBy(List* list, double pull, bool release = true) {
    pullScrollView(list->scrollView(), pull, release);
  }
  // Spring-back, load, loaded pill and settle wait, on the fake clock.
  void settle() { advance(2500, 16); }

  void shoot(const QString& name) { zelmora::testing::saveScreenshot(window.get(), name); }
};

}  // namespace zelmora::ui::testing
