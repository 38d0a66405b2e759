// The idle home costs no more than what it shows: a flicker frame repaints
// the flickering tab alone, no frame runs while a page lies over the home,
// and a notice of the app that changes nothing repaints nothing.

#include "ui/demo_venue_app_test.h"

#include "cloud/order_endpoints.h"

#include "components/assistant/assistant_button.h"
#include "components/navigator.h"
#include "components/trailing_buttons.h"
#include "components/theme.h"
#include "screens/home/home_tab_bar.h"
#include "screens/settings/settings_page.h"

#include <QPaintEvent>

#include <map>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;

// The regions a widget was asked to paint.
class PaintRegions final : public QObject {
 public:
  explicit PaintRegions(QWidget* widget) { widget->installEventFilter(this); }
  std::vector<QRegion> regions;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
};

class HomeIdleTest : public DemoSessionTest {
 protected:
  HomeTabBar* bar() { return app->home()->tabBar(); }
  // The rectangles of the items whose badge flickers.
  QRegion flickering() {
    QRegion r;
    for (int i = 0; i < int(bar()->items().size()); ++i)
      if (bar()->items()[size_t(i)].badgeVisible && bar()->items()[size_t(i)].flickers) r += bar()->itemRect(i);
    return r;
  }
};

TEST_F(HomeIdleTest, AFrameRepaintsOnlyTheFlickeringItemAndNoneRunsUnderAPage) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin, {1920, 1080}));
  // The first full pass brings the demo's online orders; one waits for acceptance.
  ASSERT_TRUE(waitWhileTicking([&] { return bar()->hasFlickeringItem(); }, 400));
  advance(1000);
  ASSERT_TRUE(app->home()->flickerFramesRunning());
  const QRegion items = flickering();
  ASSERT_FALSE(items.isEmpty());
  ASSERT_LT(items.boundingRect().width(), bar()->width() / 2) << "the test needs items that do not flicker";

  PaintRegions paints(bar());
  QSet<int> opacities;
  for (int step = 0; step < 20; ++step) {
    advance(40, 40);
    opacities.insert(qRound(bar()->flickerOpacity() * 100));
  }
  EXPECT_GE(opacities.size(), 3) << "the opacity runs through its cycle";
  EXPECT_LE(*std::min_element(opacities.begin(), opacities.end()), 20);
  EXPECT_GE(*std::max_element(opacities.begin(), opacities.end()), 90);
  ASSERT_FALSE(paints.regions.empty()) << "the flicker is drawn";
  for (const QRegion& region : paints.regions)
    EXPECT_EQ(region.subtracted(items), QRegion()) << "a frame repainted " << region.boundingRect().width() << " × "
                                                   << region.boundingRect().height() << " of the bar";

  // The settings page over the home: the bar is covered and its frames stop.
  auto* buttons = app->home()->currentTabPage()->findChild<TrailingButtons*>();
  ASSERT_NE(buttons, nullptr);
  click(buttons->settingsButton());
  ASSERT_TRUE(waitFor([&] { return page<SettingsPage>() != nullptr; }));
  advance(200);
  EXPECT_FALSE(app->home()->flickerFramesRunning());
  paints.regions.clear();
  advance(2000);
  EXPECT_TRUE(paints.regions.empty()) << paints.regions.size() << " paints of the covered bar";

  // Back on the home, the badge flickers again.
  ASSERT_TRUE(Navigator::root()->pop());
  advance(200);
  EXPECT_TRUE(app->home()->flickerFramesRunning());
}

TEST_F(HomeIdleTest, ANoticeThatChangesNothingRepaintsNeitherTheBarNorTheAssistantButton) {
  // No online order waits: nothing on the bar moves.
  standin::cloudOrders(mobile).orders.clear();
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin, {1920, 1080}));
  ASSERT_TRUE(openTill());
  advance(3000);
  auto* assistant = app->home()->currentTabPage()->findChild<AssistantButton*>();
  ASSERT_NE(assistant, nullptr);
  ASSERT_TRUE(assistant->isVisible());
  ASSERT_FALSE(bar()->hasFlickeringItem());
  // The first passes end, and a notice shows what they brought, before the count.
  ASSERT_TRUE(waitWhileTicking([&] {
    return !state->fullSyncRunning() && !state->syncTickRunning() && state->runningJobCount() == 0 &&
           zelmora::testing::callsOnTheirWay() <= 0;
  }));
  state->notify();
  zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
  PaintRegions barPaints(bar());
  PaintRegions assistantPaints(assistant);
  for (int i = 0; i < 5; ++i) {
    state->notify();
    zelmora::testing::pumpEvents();
  }
  EXPECT_EQ(barPaints.regions.size(), 0u);
  EXPECT_EQ(assistantPaints.regions.size(), 0u);
}

// Two items of four flicker; "Касса" is selected. The bar alone, on a white window.
std::vector<HomeTabItem> barItems(bool kitchenBadge) {
  std::vector<HomeTabItem> items(4);
  const char* labels[] = {"Заказы", "Касса", "Раздача", "Брони"};
  for (int i = 0; i < 4; ++i) items[size_t(i)].label = QString::fromUtf8(labels[i]);
  items[0].badgeVisible = true;
  items[0].badgeText = QStringLiteral("NEW!");
  items[0].badgeTextSize = 10;
  items[0].badgeColour = theme::red;
  items[0].flickers = true;
  items[2].badgeVisible = kitchenBadge;
  items[2].badgeText = QStringLiteral("4");
  items[2].badgeColour = theme::red;
  items[2].flickers = true;
  return items;
}

// The largest difference of one channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  return most;
}

TEST(HomeTabBarFlicker, AFrameLooksAsTheWholeBarDrawnAtThatOpacityAndABadgeChangeRepaintsItsItemAlone) {
  QWidget window;
  window.resize(960, 72);
  auto* bar = new HomeTabBar(&window);
  bar->setGeometry(0, 0, 960, 72);
  bar->setItems(barItems(true), 1);
  window.show();
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return bar->isVisible(); }));
  for (const double opacity : {0.1, 0.46, 1.0, 0.64}) {
    bar->setFlickerOpacity(opacity);
    // The whole bar draws every item from its picture; a frame asks for one item and copies its frame.
    const QImage whole = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const int item : {0, 2}) {
      const QRect box = bar->itemRect(item);
      const QImage frame = bar->grab(box).toImage().convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(frame.size(), box.size());
      EXPECT_LE(largestDifference(frame, whole.copy(box)), 1) << "item " << item << " at " << opacity;
      // The same frame again, now from the kept ones.
      EXPECT_EQ(bar->grab(box).toImage().convertToFormat(QImage::Format_RGB32), frame);
    }
  }
  // A poll that takes the kitchen's badge away repaints that item and nothing else.
  zelmora::testing::pumpEvents();
  PaintRegions paints(bar);
  bar->setItems(barItems(false), 1);
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return !paints.regions.empty(); }));
  for (const QRegion& region : paints.regions) EXPECT_EQ(region, QRegion(bar->itemRect(2)));
}

// Frames copied onto the window (as on X11; here allowed on the offscreen platform).
struct DirectFramesEverywhere {
  DirectFramesEverywhere() { DirectFrames::setEnabledOnEveryPlatform(true); }
  ~DirectFramesEverywhere() { DirectFrames::setEnabledOnEveryPlatform(false); }
};

TEST(HomeTabBarFlicker, AFrameIsTheBarsOwnPictureCopiedOnceAndTheBarRepaintsWhereSomethingLiesOverIt) {
  const DirectFramesEverywhere direct;
  QWidget window;
  window.resize(960, 200);
  auto* bar = new HomeTabBar(&window);
  bar->setGeometry(0, 128, 960, 72);
  bar->setItems(barItems(true), 1);
  window.show();
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return bar->isVisible() && window.windowHandle()->isExposed(); }));
  zelmora::testing::pumpEvents();
  PaintRegions paints(bar);
  const QRect kitchen = bar->itemRect(2);
  std::map<int, QRect> sources;
  for (const double opacity : {0.1, 0.55, 1.0, 0.55, 0.1, 0.55}) {
    const int before = bar->directFrames().presented();
    bar->setFlickerOpacity(opacity);
    zelmora::testing::pumpEvents();
    EXPECT_EQ(bar->directFrames().presented(), before + 2) << "both flickering items at " << opacity;
    EXPECT_TRUE(paints.regions.empty()) << "a frame repainted the bar at " << opacity;
    // What was shown is the frame a repaint of the item draws.
    const QImage shown = bar->directFrames().storedPicture().copy(bar->directFrames().lastSource()).convertToFormat(QImage::Format_RGB32);
    const QImage painted = bar->grab(kitchen).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), painted.size());
    EXPECT_LE(largestDifference(shown, painted), 1) << opacity;
    // A level met before is shown from where it was kept.
    const int level = qRound(opacity * 100);
    if (sources.count(level)) {
      EXPECT_EQ(bar->directFrames().lastSource(), sources[level]) << opacity;
    }
    sources[level] = bar->directFrames().lastSource();
    paints.regions.clear();  // the grab painted the item
  }

  // A toast over the kitchen's item: that item is repainted, the other still copied.
  auto* toast = new QWidget(&window);
  toast->setGeometry(kitchen.center().x(), 100, 80, 60);
  toast->show();
  const int before = bar->directFrames().presented();
  bar->setFlickerOpacity(1.0);
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return !paints.regions.empty(); }));
  EXPECT_EQ(bar->directFrames().presented(), before + 1);
  for (const QRegion& region : paints.regions) EXPECT_EQ(region, QRegion(kitchen));
}

TEST(HomeTabBarTap, ATabThatComesOrGoesUnderTheFingerDoesNotMoveTheTap) {
  QWidget window;
  window.resize(960, 72);
  auto* bar = new HomeTabBar(&window);
  bar->setGeometry(0, 0, 960, 72);
  const auto labelled = [](std::vector<const char*> labels) {
    std::vector<HomeTabItem> items(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) items[i].label = QString::fromUtf8(labels[i]);
    return items;
  };
  window.show();
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return bar->isVisible(); }));
  std::vector<int> taps;
  QObject::connect(bar, &HomeTabBar::tapped, bar, [&](int i) { taps.push_back(i); });
  struct Case {
    std::vector<const char*> atPress;
    int pressed;
    std::vector<const char*> atRelease;
    int releasedOver;  // the item under the finger when it lifts, in the tabs then
    int tapped;        // -1: nothing
  };
  const Case cases[] = {
      // The first load brings the orders tab in front of the finances one pressed.
      {{"Касса", "Финансы", "Чеки"}, 1, {"Заказы", "Касса", "Финансы", "Чеки"}, 1, 2},
      {{"Заказы", "Касса", "Финансы", "Чеки"}, 2, {"Касса", "Финансы", "Чеки"}, 2, 1},
      // The tab pressed went away: the tap opens nothing.
      {{"Касса", "Финансы", "Чеки"}, 1, {"Касса", "Чеки"}, 1, -1},
      // Unchanged tabs: the tap goes where the finger lifts, as before.
      {{"Касса", "Финансы", "Чеки"}, 0, {"Касса", "Финансы", "Чеки"}, 2, 2},
  };
  for (const Case& c : cases) {
    taps.clear();
    bar->setItems(labelled(c.atPress), 0);
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->itemRect(c.pressed).center());
    bar->setItems(labelled(c.atRelease), 0);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->itemRect(c.releasedOver).center());
    EXPECT_EQ(taps, c.tapped < 0 ? std::vector<int>{} : std::vector<int>{c.tapped}) << c.atRelease.size() << " tabs";
  }
}

}  // namespace
}  // namespace zelmora::ui::testing
