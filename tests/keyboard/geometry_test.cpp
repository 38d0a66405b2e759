/*
 * Pins the numbers that size the on-screen keyboard: the device mode of a screen, the height of
 * the keys and the whole panel, and the width of each key in a row. Rows built from a layout
 * supply both the row count behind a height and the keys to be measured, and the device mode
 * string chooses between phone and tablet rules. The tests share no state, so their order does not
 * matter.
 */
#include "keyboard/keyboard_geometry.h"
#include "keyboard/layout_keys.h"

#include <gtest/gtest.h>

namespace zelmora::keyboard {
namespace {

using L = VirtualKeyboardDefaultLayouts;

TEST(KeyboardGeometry, DeviceMode) {
  struct Case {
    double w, h;
    const char* mode;
  };
  // 900 by 600 is wider than tall yet expected as phonePortrait, so the mode cannot come from
  // comparing the two sides alone.
  const Case cases[] = {{400, 800, "phonePortrait"},   {800, 400, "phoneLandscape"}, {600, 900, "phonePortrait"},
                        {900, 600, "phonePortrait"},   {800, 1280, "tabletPortrait"}, {1280, 800, "tabletLandscape"}};
  for (const auto& c : cases) EXPECT_EQ(deviceModeForSize(c.w, c.h), QString::fromLatin1(c.mode)) << c.w << "x" << c.h;
}

TEST(KeyboardGeometry, KeyboardHeights) {
  struct Case {
    const char* mode;
    double height, top, bottom, percent;
    bool chip;
    int rows;
    double keyboard, bottomSpace;
  };
  // On a tablet 35 percent of 800 gives 280 for four rows, and six rows grow it to 280 / 4 × 6 =
  // 420. The last case leaves 100 - 20 - 50 - 56 = -26, which must come out as 0. A bottom inset
  // of 30 replaces the phone's bottom space of 8 instead of adding to it.
  const Case cases[] = {
      {"tabletLandscape", 800, 0, 0, 35, false, 4, 280, 60},
      {"tabletLandscape", 800, 0, 0, 35, false, 6, 420, 60},  // French
      {"tabletPortrait", 800, 0, 0, 35, true, 4, 280, 60},
      {"phonePortrait", 700, 24, 0, 26, true, 4, 216, 8},
      {"phoneLandscape", 360, 0, 0, 35, false, 5, 220, 8},
      {"phonePortrait", 300, 20, 30, 26, true, 4, 144, 30},  // limited: 300 - 20 - 30 - 50 - 56
      {"phonePortrait", 100, 20, 0, 26, true, 4, 0, 8},
  };
  for (const auto& c : cases) {
    PanelInputs in;
    in.deviceMode = QString::fromLatin1(c.mode);
    in.screenWidth = 400;
    in.screenHeight = c.height;
    in.topInset = c.top;
    in.bottomInset = c.bottom;
    in.heightInPercent = c.percent;
    in.pasteChip = c.chip;
    in.rows = c.rows;
    EXPECT_DOUBLE_EQ(keyboardHeight(in), c.keyboard) << c.mode << " " << c.height;
    EXPECT_DOUBLE_EQ(bottomSpace(in), c.bottomSpace) << c.mode << " " << c.height;
  }
  // The French layout's six rows on a tablet.
  PanelInputs french{"tabletLandscape", 1280, 800, 0, 0, 35, false,
                     int(getKeyboardRows(VirtualKeyboardDefaultLayoutKeys({L::french})).size())};
  EXPECT_DOUBLE_EQ(keyboardHeight(french), 420);
}

TEST(KeyboardGeometry, PhoneRowWidths) {
  const auto english = getKeyboardRows(VirtualKeyboardDefaultLayoutKeys({L::english}));
  const auto spanish = getKeyboardRows(VirtualKeyboardDefaultLayoutKeys({L::spanish}));
  const auto digits = getKeyboardRowsNumeric();
  const auto letters = VirtualKeyboardType::alphanumeric;
  struct Case {
    const char* name;
    KeyboardRows rows;
    int row;
    VirtualKeyboardType page;
    double width;
    QList<double> widths;
  };
  const QList<double> e40(7, 40.0);
  // At width 400 shift takes 60 and a letter 40; at 300 they shrink to 45 and 30. The same share
  // of 280 would give shift 42, but 44 is expected, and the seven letters split the remaining 192.
  // The digits page has no language key, so its space key gets 206 + 46 = 252.
  const Case cases[] = {
      {"bottom row", english, 3, letters, 400, {52, 46, 206, 96}},
      {"shift row 400", english, 2, letters, 400, QList<double>{60} + e40 + QList<double>{60}},
      {"shift row 300", english, 2, letters, 300, QList<double>{45} + QList<double>(7, 30) + QList<double>{45}},
      {"shift row 280", english, 2, letters, 280,
       QList<double>{44} + QList<double>(7, (280.0 - 88) / 7) + QList<double>{44}},
      {"letter row", english, 1, letters, 400, QList<double>(9, 40)},
      {"spanish accents", spanish, 0, letters, 400, QList<double>(8, 40)},
      {"digits row 3", digits, 2, VirtualKeyboardType::numeric, 400,
       QList<double>{60} + QList<double>(5, 56) + QList<double>{60}},
      {"digits bottom", digits, 3, VirtualKeyboardType::numeric, 400, {52, 252, 96}},
  };
  for (const auto& c : cases) {
    const auto got = rowKeyWidths(c.rows, c.row, c.page, c.width, QStringLiteral("phonePortrait"));
    // A different key count ends the test here, because the loop indexes both lists with the same
    // i.
    ASSERT_EQ(got.size(), c.widths.size()) << c.name;
    for (int i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.widths[i], 1e-9) << c.name << " key " << i;
  }
}

TEST(KeyboardGeometry, TabletRowsShareTheWidthByWeight) {
  const auto english = getKeyboardRows(VirtualKeyboardDefaultLayoutKeys({L::english}));
  // switchNumeric 2, switchLanguage 1, space 6, enter 2 → 11 parts.
  const auto bottom = rowKeyWidths(english, 3, VirtualKeyboardType::alphanumeric, 1100, "tabletLandscape");
  // 1100 / 11 makes 100 a part, so space gets 6 × 100.
  EXPECT_EQ(bottom, (QList<double>{200, 100, 600, 200}));
  const auto top = rowKeyWidths(english, 0, VirtualKeyboardType::alphanumeric, 1000, "tabletLandscape");
  EXPECT_EQ(top, QList<double>(10, 100));
}

TEST(KeyboardGeometry, PanelHeightAddsInsetChipAndBottomSpace) {
  // The bottom inset of 10 lies within the tablet's bottom space of 60 and adds nothing to the
  // sum.
  PanelInputs tablet{"tabletLandscape", 1280, 800, 24, 10, 35, true, 4};
  // Inset 24, chip 30 + 2 × 7, gap 2, keys 280, bottom space 60.
  EXPECT_DOUBLE_EQ(panelHeight(tablet, 30), 24 + 44 + 2 + 280 + 60);
  // The chip is off, so the chip height of 30 passed below must not count.
  PanelInputs phone{"phonePortrait", 400, 700, 24, 0, 26, false, 4};
  // Phones do not keep clear of the top inset.
  EXPECT_DOUBLE_EQ(panelHeight(phone, 30), 2 + 216 + 8);
}

}  // namespace
}  // namespace zelmora::keyboard
