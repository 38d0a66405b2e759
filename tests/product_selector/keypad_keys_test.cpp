// The keys' flash on the injectable clock: 120 ms to the pressed colour, back
// 120 ms after the newest tap; disabled keys ignore taps; a key removed during
// its flash leaves nothing behind. And the portion circles' taps.

#include "components/ellipse_number_box_widget.h"
#include "components/key_flash.h"
#include "components/round_icon_box_widget.h"
#include "components/round_number_box_widget.h"
#include "components/theme.h"
#include "screens/product_selector/product_portions_widget.h"

#include "utils/clock.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zelmora::ui {
namespace {

// Time moves only through advanceMs, so flash values can be checked at exact moments. Keys are
// locals of the test bodies and are therefore gone before TearDown detaches the clock.
class KeypadKeys : public ::testing::Test {
 protected:
  void SetUp() override { setClock(&clock); }
  void TearDown() override { setClock(nullptr); }
  FakeClock clock;
};

// The key keeps the raw pointer in its callback, so the counter must outlive the key; the tests
// declare it first.
std::unique_ptr<RoundIconBoxWidget> iconKey(int* taps, bool disabled) {
  return std::make_unique<RoundIconBoxWidget>(
      nullptr, [taps] { ++*taps; }, 50, theme::green, std::vector<KeyShadow>{}, disabled);
}

// The way there and back is linear: 60 of 120 ms gives 0.5, 120 gives 1, 180 gives 0.5 again and
// 240 gives 0.
TEST_F(KeypadKeys, AFlashGoesToThePressedColourAndBack) {
  int taps = 0;
  auto key = iconKey(&taps, false);
  key->tap();
  EXPECT_EQ(taps, 1) << "the action runs at once";
  EXPECT_EQ(key->flashState().value(), 0);
  clock.advanceMs(60);
  EXPECT_DOUBLE_EQ(key->flashState().value(), 0.5);
  clock.advanceMs(60);
  EXPECT_DOUBLE_EQ(key->flashState().value(), 1);
  EXPECT_EQ(key->currentColor(), keycolors::grey400);
  clock.advanceMs(60);
  EXPECT_DOUBLE_EQ(key->flashState().value(), 0.5);
  clock.advanceMs(60);
  EXPECT_EQ(key->flashState().value(), 0);
  EXPECT_EQ(key->currentColor(), theme::green);
  clock.advanceMs(100);
  EXPECT_FALSE(key->flashState().isRunning()) << "no frames once back";
  // A timer left behind here would keep waking an idle key.
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(KeypadKeys, ABurstOfTapsEndsAtMost240MsAfterTheLast) {
  int taps = 0;
  auto key = iconKey(&taps, false);
  // Taps fall at 0, 100, 200 and 300 ms, and the loop ends at 400. Each tap puts off the return,
  // so after the last one it starts at 420. Had it been timed from the first tap, the key would
  // already be back at rest.
  for (int i = 0; i < 4; ++i) {
    key->tap();
    clock.advanceMs(100);
  }
  EXPECT_EQ(taps, 4);
  EXPECT_GT(key->flashState().value(), 0.9) << "still pressed while tapped";
  clock.advanceMs(140);  // 240 ms after the last tap
  EXPECT_EQ(key->flashState().value(), 0);
}

TEST_F(KeypadKeys, ADisabledKeyIgnoresTaps) {
  int taps = 0;
  auto key = iconKey(&taps, true);
  // The click goes through the widget's event handling and the next line calls tap directly, so
  // both ways in have to respect the disabled state.
  QTest::mouseClick(key.get(), Qt::LeftButton, {}, key->rect().center());
  key->tap();
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(key->flashState().isRunning());
  EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(KeypadKeys, NumberKeysFlashTooAndMayGoMidFlash) {
  int taps = 0;
  auto round = std::make_unique<RoundNumberBoxWidget>(7, [&taps] { ++taps; }, 60, 60);
  QTest::mouseClick(round.get(), Qt::LeftButton, {}, round->rect().center());
  EXPECT_EQ(taps, 1);
  clock.advanceMs(120);
  EXPECT_EQ(round->currentColor(), keycolors::grey400);
  EXPECT_EQ(round->fontSize(), 36) << "no phone flag: the large digits";
  // The last argument selects the phone digits. The callback is empty, which is fine here because
  // this key is never tapped.
  EXPECT_EQ(RoundNumberBoxWidget(1, {}, 40, 40, nullptr, true).fontSize(), 22);

  auto ellipse = std::make_unique<EllipseNumberBoxWidget>(500, std::nullopt, [&taps] { ++taps; });
  ellipse->tap();
  EXPECT_EQ(taps, 2);
  // The second key is now 30 ms into its flash and the first is 150 ms past its tap, on the way
  // back, so both are destroyed while animating.
  clock.advanceMs(30);
  EXPECT_GT(clock.pendingTimers(), 0);
  round.reset();
  ellipse.reset();
  EXPECT_EQ(clock.pendingTimers(), 0) << "the keys' timers go with them";
  // Any callback still aimed at a destroyed key would fire during this stretch.
  clock.advanceMs(500);
}

// The first three circles stand for a half, a quarter and an eighth. Any other fraction, such as
// 0.3, selects the custom circle and becomes its label; whole quantities select none.
TEST_F(KeypadKeys, PortionCircles) {
  struct Case {
    double quantity;
    int selected;  // index of the selected circle, -1 for none; 3 is the custom circle
    QString customLabel;
  };
  const Case cases[] = {{0.5, 0, {}}, {0.25, 1, {}}, {0.125, 2, {}}, {0.3, 3, QStringLiteral("0.3")}, {1, -1, {}},
                        {2, -1, {}}};
  for (const Case& c : cases) {
    ProductPortionsWidget w(c.quantity, false, {}, {}, true);
    // Fatal because the loop and the label check index the circles up to 3.
    ASSERT_EQ(w.circles().size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.circles()[size_t(i)]->isSelected(), i == c.selected) << c.quantity << " " << i;
    EXPECT_EQ(w.circles()[3]->label(), c.customLabel) << c.quantity;
  }

  std::vector<double> picked;
  int custom = 0;
  // The picker is built at 0.5 with its half circle selected, so clicking that one reports 1. The
  // custom circle reports no quantity and only runs its own callback.
  ProductPortionsWidget half(0.5, false, [&picked](double v) { picked.push_back(v); }, [&custom] { ++custom; }, true);
  QTest::mouseClick(half.circles()[0], Qt::LeftButton);
  QTest::mouseClick(half.circles()[2], Qt::LeftButton);
  QTest::mouseClick(half.circles()[3], Qt::LeftButton);
  EXPECT_EQ(picked, (std::vector<double>{1, 0.125})) << "a second tap on 1/2 returns to a whole unit";
  EXPECT_EQ(custom, 1);

  // The same vector and counter are reused, so any reaction would push them past the values
  // checked above.
  ProductPortionsWidget off(0.5, false, [&picked](double v) { picked.push_back(v); }, [&custom] { ++custom; }, false);
  for (auto* circle : off.circles()) QTest::mouseClick(circle, Qt::LeftButton);
  EXPECT_EQ(picked.size(), 2u) << "a disabled picker reacts to nothing";
  EXPECT_EQ(custom, 1);
}

}  // namespace
}  // namespace zelmora::ui
