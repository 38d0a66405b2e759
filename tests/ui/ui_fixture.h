#pragma once
// A main window with an overlay host and a root navigator, on a fake clock.

#include "components/navigator.h"
#include "components/overlay_host.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace zelmora::ui::testing {

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setClock(&clock);
    window = std::make_unique<QWidget>();
    window->resize(1024, 768);
    host = new OverlayHost(window.get());
    nav = new Navigator(host);
    Navigator::setRootNavigator(nav);
    window->show();
  }
  void TearDown() override {
    window.reset();
    zelmora::testing::pumpEvents();
    setClock(nullptr);
  }
  // The widget that a click at `pos` (window coordinates) reaches.
  QWidget* widgetAt(QPoint pos) const { return window->childAt(pos); }
  // A tap where a finger would land: delivered to the widget on top there.
  void tap(QPoint pos) {
    QWidget* target = widgetAt(pos);
    if (!target) target = window.get();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window.get(), pos));
    zelmora::testing::pumpEvents();
  }

  FakeClock clock;
  std::unique_ptr<QWidget> window;
  OverlayHost* host = nullptr;
  Navigator* nav = nullptr;
};

}  // namespace zelmora::ui::testing
