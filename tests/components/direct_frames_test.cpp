// A frame copied straight onto the window must never land over another widget:
// the rectangle is free only while nothing of the window lies over it.

#include "components/direct_frames.h"

#include "support/run_task.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zelmora::ui {
namespace {

// A window with a page holding a bar along its bottom; the rectangle asked for is the bar's first quarter.
struct Scene {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  QWidget* page = new QWidget(window.get());
  QWidget* bar = nullptr;
  Scene() {
    window->resize(400, 300);
    page->setGeometry(0, 0, 400, 300);
    bar = new QWidget(page);
    bar->setGeometry(0, 250, 400, 50);
  }
  QRect asked() const { return QRect(0, 0, 100, 50); }
};

TEST(DirectFrames, TheRectangleIsFreeOnlyWhileNothingOfTheWindowLiesOverIt) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> arrange;
    bool free;
  };
  const Case cases[] = {
      {"nothing over it", [](Scene&) {}, true},
      {"a later sibling over it", [](Scene& s) { (new QWidget(s.page))->setGeometry(50, 260, 80, 20); }, false},
      {"a later sibling beside it", [](Scene& s) { (new QWidget(s.page))->setGeometry(150, 260, 80, 20); }, true},
      {"a hidden sibling over it",
       [](Scene& s) {
         auto* w = new QWidget(s.page);
         w->setGeometry(50, 260, 80, 20);
         w->hide();
       },
       true},
      {"a sibling over it, lowered below the bar",
       [](Scene& s) {
         auto* w = new QWidget(s.page);
         w->setGeometry(0, 200, 400, 100);
         w->lower();
       },
       true},
      {"a sheet of the window over the page", [](Scene& s) { (new QWidget(s.window.get()))->setGeometry(0, 100, 400, 200); }, false},
      {"a child of the bar over it", [](Scene& s) { (new QWidget(s.bar))->setGeometry(10, 10, 20, 20); }, false},
      {"the bar pushed partly out of the page", [](Scene& s) { s.bar->move(-50, 250); }, false},
      {"an effect on the page", [](Scene& s) { s.page->setGraphicsEffect(new QGraphicsOpacityEffect); }, false},
      {"the bar hidden", [](Scene& s) { s.bar->hide(); }, false},
  };
  for (const Case& c : cases) {
    Scene scene;
    c.arrange(scene);
    scene.window->show();
    ASSERT_TRUE(zelmora::testing::waitUntil([&] { return scene.window->isVisible(); }));
    EXPECT_EQ(DirectFrames::unobstructed(scene.bar, scene.asked()), c.free) << c.name;
  }
}

}  // namespace
}  // namespace zelmora::ui
