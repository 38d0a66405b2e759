/*
 * Checks the path from label text to printer dots: text is laid out and drawn into an RGBA
 * picture, and _rgbaToTspl1bpp packs that picture into one bit per dot. The helpers at the top
 * build plain pictures and read single dots back, so the tests can look at either form. Sizes, bit
 * order and scale steps are compared exactly, while drawn text is checked through ranges, row
 * counts or comparison with another picture. The tests share no mutable state and can run in any
 * order.
 */
#include "services/labels/label_printer_failure.h"
#include "services/labels/label_raster.h"
#include "services/labels/product_labels.h"
#include "services/labels/tspl_commands.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace zelmora::labels;

namespace {

// With 384 × 230 dots this is 88320 pixels, hence the sizes expected below: 353280 bytes of RGBA
// at four per pixel and 11040 bytes of bitmap at eight pixels per byte.
constexpr int kPixels = kLabelWidthDots * kLabelHeightDots;

QByteArray rgbaFilled(quint8 r, quint8 g, quint8 b, quint8 a = 255) {
  QByteArray out(kPixels * 4, Qt::Uninitialized);
  for (int p = 0; p < kPixels; ++p) {
    out[p * 4] = char(r);
    out[p * 4 + 1] = char(g);
    out[p * 4 + 2] = char(b);
    out[p * 4 + 3] = char(a);
  }
  return out;
}

// A cleared bit is a printed dot, and the highest bit of a byte is its leftmost dot. For x 9, y 0
// the index is 9, so byte 1 is shifted right by 6 and its 0x40 bit is read. x and y must lie on
// the label, since nothing here checks them.
bool dotPrinted(const QByteArray& bitmap, int x, int y) {
  const int p = y * kLabelWidthDots + x;
  return ((quint8(bitmap[p / 8]) >> (7 - p % 8)) & 1) == 0;
}

// Integer division drops the fraction before the comparison: pure red gives 7650 / 100 = 76 and
// counts as dark, while grey 170 gives exactly 170 and counts as light. Alpha is not read.
bool rgbaDark(const QByteArray& rgba, int x, int y) {
  const int at = (y * kLabelWidthDots + x) * 4;
  return (30 * quint8(rgba[at]) + 59 * quint8(rgba[at + 1]) + 11 * quint8(rgba[at + 2])) / 100 < 170;
}

// Counts rows rather than pixels: the break leaves a row at its first dark pixel, so a row adds at
// most one.
int darkRowsFrom(const QByteArray& rgba, int firstRow) {
  int rows = 0;
  for (int y = firstRow; y < kLabelHeightDots; ++y) {
    for (int x = 0; x < kLabelWidthDots; ++x) {
      if (rgbaDark(rgba, x, y)) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

QStringList repeatedLines(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines.push_back(QStringLiteral("x"));
  return lines;
}

TEST(LabelRaster, OneBitConversion) {
  struct Case {
    const char* name;
    quint8 r, g, b, a;
    char everyByte;
  };
  // Greys 169 and 170 sit on either side of the threshold, and the two colours show that the
  // channels are weighted. The last two cases differ from white and black in alpha alone and must
  // give the same bytes as those.
  const Case cases[] = {
      {"white is blank", 255, 255, 255, 255, '\xFF'},
      {"black prints", 0, 0, 0, 255, '\x00'},
      {"grey 170 is light", 170, 170, 170, 255, '\xFF'},
      {"grey 169 is dark", 169, 169, 169, 255, '\x00'},
      {"red: luma 76 prints", 255, 0, 0, 255, '\x00'},
      {"yellow: luma 226 stays blank", 255, 255, 0, 255, '\xFF'},
      {"alpha is ignored", 255, 255, 255, 0, '\xFF'},
      {"transparent black still prints", 0, 0, 0, 0, '\x00'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bitmap = _rgbaToTspl1bpp(rgbaFilled(c.r, c.g, c.b, c.a));
    ASSERT_EQ(bitmap.size(), 11040);
    EXPECT_EQ(bitmap, QByteArray(11040, c.everyByte));
  }
}

TEST(LabelRaster, LeftmostPixelIsTheMostSignificantBit) {
  QByteArray rgba = rgbaFilled(0, 0, 0);
  const int light[] = {0, 9, 383, 384, kPixels - 1};
  // Only three of the four bytes are replaced, so alpha keeps its value. Pixel 9 falls in byte 1
  // as its second bit from the left, which gives 0x40; pixel 383 is the last bit of byte 47.
  for (int p : light) rgba.replace(p * 4, 3, QByteArray(3, '\xFF'));
  const QByteArray bitmap = _rgbaToTspl1bpp(rgba);
  EXPECT_EQ(quint8(bitmap[0]), 0x80);
  EXPECT_EQ(quint8(bitmap[1]), 0x40);
  EXPECT_EQ(quint8(bitmap[47]), 0x01);  // the last dot of the first row
  EXPECT_EQ(quint8(bitmap[48]), 0x80);  // the first of the second
  EXPECT_EQ(quint8(bitmap[11039]), 0x01);
  // The five light pixels lie in five different bytes, so the rest of the bitmap must still be
  // zero, meaning printed.
  EXPECT_EQ(bitmap.count('\0'), 11040 - 5);
}

TEST(LabelRaster, TheTestStickerIs110RowsWithItsTextInTheMiddle) {
  // The converter over the sticker's 110 rows: 5280 bytes, a row of light dots then a dark one.
  QByteArray rgba(384 * 110 * 4, '\xFF');
  for (int x = 0; x < 384; ++x) rgba.replace((384 + x) * 4, 3, QByteArray(3, '\xA9'));  // grey 169
  for (int x = 0; x < 384; ++x) rgba.replace((2 * 384 + x) * 4, 3, QByteArray(3, '\xAA'));  // grey 170
  const QByteArray bitmap = _rgbaToTspl1bpp(rgba, 110);
  ASSERT_EQ(bitmap.size(), 5280);
  EXPECT_EQ(bitmap.mid(0, 48), QByteArray(48, '\xFF'));
  EXPECT_EQ(bitmap.mid(48, 48), QByteArray(48, '\0'));
  EXPECT_EQ(bitmap.mid(96, 48), QByteArray(48, '\xFF'));

  struct Case {
    const char* name;
    QString text;
    int minRows, maxRows;  // rows holding dots
  };
  const Case cases[] = {
      {"one line", QStringLiteral("Тестовый чек"), 12, 32},
      {"a long text wraps to two lines and no more",
       QStringLiteral("Тестовый чек очень длинный текст который не помещается в одну строку и даже в две строки никак"), 40, 62},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray picture = _renderTextToRgba(c.text);
    ASSERT_EQ(picture.size(), 384 * 110 * 4);
    const QByteArray dots = _rgbaToTspl1bpp(picture, 110);
    int first = -1, last = -1;
    for (int y = 0; y < 110; ++y) {
      // 48 bytes are one row of 384 dots, and a row of nothing but 0xFF has no printed dot. The
      // loop thus finds the first and last rows that hold ink.
      if (dots.mid(y * 48, 48) != QByteArray(48, '\xFF')) {
        if (first < 0) first = y;
        last = y;
      }
    }
    // An empty picture leaves first at -1. Stopping here matters because the height formula below
    // would then give 1 for no ink at all.
    ASSERT_GE(first, 0);
    EXPECT_GE(last - first + 1, c.minRows);
    EXPECT_LE(last - first + 1, c.maxRows);
    // first is the number of blank rows above the ink and 109 - last the number below. Ink in rows
    // 45 to 66, for example, leaves 45 and 43, a difference of 2.
    EXPECT_LE(std::abs(first - (109 - last)), 10) << first << " " << last;  // centred
  }
}

TEST(LabelRaster, PinnedFontsComeFromTheAppResources) {
  EXPECT_EQ(labelFontFamily(), QStringLiteral("RevuMainFont"));
  EXPECT_EQ(stickerFontFamily(), QStringLiteral("ZelmoraStickerSans"));
  for (const QString& family : {labelFontFamily(), stickerFontFamily()}) {
    EXPECT_TRUE(QFontDatabase::families().contains(family)) << family.toStdString();
    QFont font(family);
    // Font merging would let Qt take missing glyphs from other families. QFontInfo reports the
    // family really matched rather than the one asked for, so a silent fallback shows up as a
    // different name.
    font.setStyleStrategy(QFont::NoFontMerging);
    EXPECT_EQ(QFontInfo(font).family(), family);
  }
}

TEST(LabelRaster, LabelLinesShrinkUntilTheyFit) {
  // Every line here wraps to one line, whose box is 1.08 × its font size.
  struct Case {
    const char* name;
    QStringList lines;
    bool fits;
    double scale;
    int layouts;
    double contentHeight;  // < 0: not checked
  };
  double s = 1.0;
  double scales[11];
  // Repeated subtraction gathers rounding error, so these values are not the literals 0.95, 0.9
  // and so on. Entry n is the scale after n steps and belongs to layout n + 1: scales[5] goes with
  // 6 layouts.
  for (double& v : scales) {
    v = s;
    s -= 0.05;
  }
  // For one line, 22 × 1.08 = 23.76 is raised to 40, and 2 more make 42. With two lines the first
  // keeps its 23.76 + 2 and the last takes 40 + 2, together 67.76. Sixteen lines report the scale
  // and count of the last layout tried.
  const Case cases[] = {
      {"one short line keeps 1.0 over the 40-dot floor", {"Борщ"}, true, 1.0, 1, 42.0},
      {"two lines", {"Борщ", "x"}, true, 1.0, 1, 22 * 1.08 + 2 + 40 + 2},
      {"an empty line still takes one line", {"", "x"}, true, 1.0, 1, 22 * 1.08 + 2 + 40 + 2},
      {"nine lines fit at 1.0", repeatedLines(9), true, 1.0, 1, -1},
      {"ten lines need 0.95", repeatedLines(10), true, scales[1], 2, -1},
      {"twelve lines need 0.75", repeatedLines(12), true, scales[5], 6, -1},
      {"fifteen lines need 0.55, the tenth layout", repeatedLines(15), true, scales[9], 10, -1},
      {"sixteen lines would fit only at 0.5", repeatedLines(16), false, scales[9], 10, -1},
      {"a long last line wraps at 284",
       {"Салат", "12:40, 15.12.26", "Годен до: 18:40, 15.12.26",
        "Состав: томаты, огурцы, лук, масло подсолнечное, соль, перец чёрный молотый, зелень"},
       true, 1.0, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LabelFit fit = fitLabelLines(c.lines);
    EXPECT_EQ(fit.fits, c.fits);
    EXPECT_EQ(fit.scale, c.scale);  // the very value of repeated subtraction
    EXPECT_EQ(fit.layouts, c.layouts);
    if (c.contentHeight >= 0) {
      EXPECT_NEAR(fit.contentHeight, c.contentHeight, 1e-9);
    }
    if (c.fits) {
      EXPECT_LE(fit.contentHeight, 218);
    }
  }
  EXPECT_EQ(scales[9], 0.5499999999999996);
  EXPECT_LT(scales[10], 0.5);
}

TEST(LabelRaster, LabelThatDoesNotFitFailsBeforeAnythingIsDrawn) {
  try {
    ProductLabels::render(repeatedLines(16));
    // Reached only when render returns normally, so a missing exception fails the test instead of
    // passing unnoticed.
    FAIL() << "rendered";
  } catch (const LabelPrinterException& e) {
    EXPECT_EQ(e.text(), QStringLiteral("Exception: Текст маркировки не помещается на этикетке"));
  }
}

TEST(LabelRaster, LabelCarriesItsTextAndTheConformityMark) {
  const QByteArray bitmap = ProductLabels::render({QStringLiteral("Борщ")});
  ASSERT_EQ(bitmap.size(), 11040);
  const double cell = 40.0 / 7.0;
  struct Dot {
    const char* name;
    double x, y;
    bool printed;
  };
  // j picks the letter, k the row and l the column of a cell. Letters start six cells apart and
  // half a cell is added to hit the middle: (1, 6, 4) gives x = 282 + 10.5 × 40 / 7 = 342 and y ≈
  // 221.1. Cells are over five dots wide, so cutting to int stays inside the cell.
  const auto centre = [cell](int j, int k, int l) { return std::pair{282 + (6 * j + l + 0.5) * cell, 184 + (k + 0.5) * cell}; };
  const auto [e0x, e0y] = centre(0, 0, 0);
  const auto [e1x, e1y] = centre(0, 1, 1);
  const auto [gapx, gapy] = centre(0, 0, 5);
  const auto [a6x, a6y] = centre(1, 6, 4);
  const auto [a6mx, a6my] = centre(1, 6, 2);
  const auto [c6x, c6y] = centre(2, 6, 4);
  const auto [c3x, c3y] = centre(2, 3, 4);
  const Dot dots[] = {
      {"letter 1, top left", e0x, e0y, true},      {"letter 1, row 2 is only its stem", e1x, e1y, false},
      {"gap between the letters", gapx, gapy, false}, {"letter 2, bottom right leg", a6x, a6y, true},
      {"letter 2, open at the bottom", a6mx, a6my, false}, {"letter 3, bottom bar", c6x, c6y, true},
      {"letter 3, open on the right", c3x, c3y, false}, {"below the mark", 300, 227, false},
  };
  for (const Dot& d : dots) {
    SCOPED_TRACE(d.name);
    EXPECT_EQ(dotPrinted(bitmap, int(d.x), int(d.y)), d.printed);
  }
  // The text stands in the top left corner, from x 6 and y 6 on.
  int textDots = 0;
  // This window ends at x 200, well left of the mark at x 282, so the dots counted here belong to
  // the text.
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (dotPrinted(bitmap, x, y)) {
        ++textDots;
        EXPECT_GE(x, 6);
        EXPECT_GE(y, 6);
      }
    }
  }
  EXPECT_GT(textDots, 50);
}

TEST(LabelRaster, StickerTextsStackAndStopAtTheBottom) {
  ProductionStickerTexts normal{QStringLiteral("Соус томатный, 500г."), QStringLiteral("Дата изготовления: 10:00, 15.12.26"),
                                QStringLiteral("Годен до: 10:00, 18.12.26"), QStringLiteral("Усл. хранения: от +2 до +6°C"),
                                QStringLiteral("Состав: томаты, соль"), QStringLiteral("")};
  const QByteArray withoutNutrition = renderStickerRgba(normal);
  ASSERT_EQ(withoutNutrition.size(), 353280);
  normal.nutrition = QStringLiteral("Пищевая ценность на 100г: 80.0 ккал");
  EXPECT_NE(renderStickerRgba(normal), withoutNutrition);

  // A title that fills the whole height leaves no room for the rest.
  QString longTitle;
  for (int i = 0; i < 40; ++i) longTitle += QStringLiteral("Заготовка ");
  const ProductionStickerTexts titleOnly{longTitle, {}, {}, {}, {}, {}};
  ProductionStickerTexts full = normal;
  full.title = longTitle;
  const QByteArray titleRgba = renderStickerRgba(titleOnly);
  // The other texts are present in full but absent from titleOnly, so equal pictures mean that
  // they drew nothing once the title had used up the height.
  EXPECT_EQ(renderStickerRgba(full), titleRgba);
  EXPECT_EQ(darkRowsFrom(titleRgba, 224), 0);  // clipped at y 224
  // Needed beside the check above, which a short title would pass too. Since rows from 224 on are
  // clear, this ink must lie in rows 200 to 223.
  EXPECT_GT(darkRowsFrom(titleRgba, 200), 0);

  const RawMaterialStickerTexts raw{QStringLiteral("Мука, 1кг."), QStringLiteral("Дата фасовки: 10:00, 15.12.26"),
                                    QStringLiteral("Усл. хранения: -"), {}};
  EXPECT_EQ(renderStickerRgba(raw).size(), 353280);
}

TEST(LabelRaster, DrawLineTakesTheParagraphHeight) {
  QImage image(kLabelWidthDots, kLabelHeightDots, QImage::Format_RGBA8888_Premultiplied);
  // 2835 dots per metre is about 72 per inch (2835 × 0.0254 ≈ 72.01), at which one font point is
  // about one pixel.
  image.setDotsPerMeterX(2835);
  image.setDotsPerMeterY(2835);
  image.fill(Qt::white);
  // Declared after the image so that it is destroyed first; a painter must not outlive the device
  // it paints on.
  QPainter painter(&image);
  QString many;
  for (int i = 0; i < 150; ++i) many += QStringLiteral("слово ");
  struct Case {
    const char* name;
    QString text;
    double size;
    double top;
    double height;
  };
  // A line is 1.2 × its size high: 16 gives 19.2, and ten lines give 192. At top 200 only 24 dots
  // remain above the limit of 224, yet the full 10 × 28.8 = 288 is returned, so a caller adding it
  // to its top ends up past the limit, where the next text takes 0.
  const Case cases[] = {
      {"one line of 20", QStringLiteral("Годен до: -"), 20, 6, 24},
      {"one line of 16", QStringLiteral("Состав: соль"), 16, 100, 19.2},
      {"cut after ten lines", many, 16, 100, 192},
      {"full height also when clipped", many, 24, 200, 288},
      {"nothing at the bottom limit", QStringLiteral("x"), 20, 224, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(_drawLine(painter, c.text, false, c.size, 372, 224, c.top), c.height, 1e-9);
  }
}

}  // namespace
