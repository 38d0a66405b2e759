/*
 * Lays out text, paints it on a white canvas and packs the pixels into 1-bit rows for the printer.
 * Kitchen labels shrink their text step by step until it fits and are refused if it does not;
 * stickers keep fixed sizes and cut off what runs past the bottom. The render functions give RGBA
 * bytes, which _rgbaToTspl1bpp takes with the same row count. The pinned fonts are loaded once, on
 * first use, and shared by all drawing.
 */
#include "services/labels/label_raster.h"

#include "services/labels/label_printer_failure.h"
#include "services/labels/tspl_commands.h"
#include "utils/palette.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace zelmora::labels {

namespace {


// The canvas: 72 dots an inch, so that a font's point size is its size in dots.
QImage newCanvas(int heightDots = kLabelHeightDots) {
  QImage image(kLabelWidthDots, heightDots, QImage::Format_RGBA8888_Premultiplied);
  // 72 / 0.0254 is 2834.6 dots a metre, rounded up.
  image.setDotsPerMeterX(2835);
  image.setDotsPerMeterY(2835);
  image.fill(QColor::fromRgba(palette::white));
  return image;
}

struct PinnedFonts {
  QString label;
  QString sticker;
};

const PinnedFonts& pinnedFonts() {
  static const PinnedFonts fonts = []() {
    PinnedFonts out;
    const auto load = [](const char* file) {
      // A failed load answers -1, which leaves the family empty and brings in the fixed names
      // below.
      const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/") + QLatin1String(file));
      const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
      return families.value(0);
    };
    out.label = load("RevuMainFont-Regular.ttf");
    // The result is not needed: loading registers the face, and bold text then asks for it by
    // family and weight.
    load("RevuMainFont-Bold.ttf");
    out.sticker = load("ZelmoraStickerSans-Regular.ttf");
    load("ZelmoraStickerSans-Bold.ttf");
    if (out.label.isEmpty()) out.label = QStringLiteral("RevuMainFont");
    if (out.sticker.isEmpty()) out.sticker = QStringLiteral("ZelmoraStickerSans");
    return out;
  }();
  return fonts;
}

// One paragraph: wrapped lines, each line box `lineHeight` × the size tall
// with the glyphs placed in it in proportion to their ascent and descent.
class LabelParagraph {
 public:
  LabelParagraph(const QString& text, const QString& family, double size, bool bold, double width,
                 double lineHeight, int maxLines, QPaintDevice* device, Qt::Alignment align = Qt::AlignLeft)
      : _layout(text) {
    QFont font(family);
    font.setPointSizeF(size);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Without merging, a missing glyph is not borrowed from another installed font, so line widths
    // do not depend on what the machine has.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    font.setKerning(true);
    // Binding the font to the device makes point sizes follow the canvas resolution instead of the
    // screen's, so the paragraph must be painted on a device of the same resolution.
    _layout.setFont(QFont(font, device));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(align);
    _layout.setTextOption(option);

    const QFontMetricsF metrics(QFont(font, device));
    const double box = lineHeight * size;
    const double glyphs = metrics.ascent() + metrics.descent();
    // Example: size 24 with line height 1.2 gives a box of 28.8. With ascent 22 and descent 6 the
    // baseline lies 22 × 28.8 / 28 = 22.6 below the top of the box.
    const double baseline = glyphs > 0 ? metrics.ascent() * box / glyphs : box;
    _layout.beginLayout();
    // A limit of 0 means no limit. Text past the limit gets no line, so it is neither measured nor
    // painted.
    for (int n = 0; maxLines == 0 || n < maxLines; ++n) {
      QTextLine line = _layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width);
      // A line is positioned by its top, so its ascent is taken off to put the baseline where it
      // was computed.
      line.setPosition(QPointF(0, _height + baseline - line.ascent()));
      _height += box;
    }
    _layout.endLayout();
  }

  double height() const { return _height; }
  void paint(QPainter& painter, QPointF at) const { _layout.draw(&painter, at); }

 private:
  QTextLayout _layout;
  double _height = 0;
};

// Painting starts at y 6, so content of this height ends at 224, leaving 6 of the 230 rows free
// below.
constexpr double kLabelMaxContent = 218;
constexpr double kLabelScaleStep = 0.05;
constexpr double kLabelMinScale = 0.5;

std::vector<std::unique_ptr<LabelParagraph>> layoutLabelLines(const QStringList& lines, double scale,
                                                              QPaintDevice* device) {
  std::vector<std::unique_ptr<LabelParagraph>> out;
  const QString family = pinnedFonts().label;
  for (int i = 0; i < lines.size(); ++i) {
    const bool last = i == lines.size() - 1;
    // At scale 0.9 the first line has size 19.8 and the others 14.4. A single line counts as both
    // first and last: large, bold and with the narrower width.
    const double size = (i == 0 ? 22.0 : 16.0) * scale;
    const bool bold = i == 0 || i == 2;
    out.push_back(std::make_unique<LabelParagraph>(lines[i], family, size, bold, last ? 284.0 : 372.0, 1.08, 0,
                                                   device));
  }
  return out;
}

double labelContentHeight(const std::vector<std::unique_ptr<LabelParagraph>>& paragraphs) {
  double height = 0;
  for (size_t i = 0; i + 1 < paragraphs.size(); ++i) height += paragraphs[i]->height() + 2;
  // The last paragraph counts as at least 40, the height of the conformity mark. Heights 30, 20
  // and 18 give 32 + 22 + 40 + 2 = 96.
  height += std::max(paragraphs.empty() ? 0.0 : paragraphs.back()->height(), 40.0);
  return height + 2;
}

struct FittedLabel {
  LabelFit fit;
  std::vector<std::unique_ptr<LabelParagraph>> paragraphs;
};

FittedLabel fitLines(const QStringList& given, QPaintDevice* device) {
  // No lines are treated as one empty line, so there is a paragraph to lay out.
  const QStringList lines = given.isEmpty() ? QStringList{QString()} : given;
  FittedLabel out;
  double scale = 1.0;
  for (;;) {
    out.paragraphs = layoutLabelLines(lines, scale, device);
    ++out.fit.layouts;
    out.fit.scale = scale;
    out.fit.contentHeight = labelContentHeight(out.paragraphs);
    if (out.fit.contentHeight <= kLabelMaxContent) {
      out.fit.fits = true;
      return out;
    }
    out.paragraphs.clear();
    scale -= kLabelScaleStep;  // repeated subtraction: 0.95, 0.8999999999999999, …
    // The rounding drift matters here: the tenth subtraction lands just under 0.5, so the smallest
    // scale tried is about 0.55 and there are at most ten layouts.
    if (scale < kLabelMinScale) return out;
  }
}

// Three letters of 5 × 7 cells, cell side 40/7, at x 282, y 184.
void drawConformityMark(QPainter& painter) {
  static const char* const letters[3][7] = {
      {"11111", "10000", "10000", "11111", "10000", "10000", "11111"},
      {"11111", "10001", "10001", "11111", "10001", "10001", "10001"},
      {"11111", "10000", "10000", "10000", "10000", "10000", "11111"},
  };
  const double cell = 40.0 / 7.0;
  for (int j = 0; j < 3; ++j) {
    for (int k = 0; k < 7; ++k) {
      for (int l = 0; l < 5; ++l) {
        if (letters[j][k][l] != '1') continue;
        // A letter starts six cells after the one before, five for its width and one as the gap:
        // at x 282, 316.3 and 350.6.
        painter.fillRect(QRectF(282 + (6 * j + l) * cell, 184 + k * cell, cell, cell), QColor::fromRgba(palette::black));
      }
    }
  }
}

QByteArray rgbaOf(const QImage& image) {
  QByteArray out(qsizetype(kLabelWidthDots) * image.height() * 4, Qt::Uninitialized);
  const int rowBytes = kLabelWidthDots * 4;
  // Copied row by row, so the result holds no padding whatever the image's row stride is.
  for (int y = 0; y < image.height(); ++y) {
    std::copy_n(image.constScanLine(y), rowBytes, out.data() + qsizetype(y) * rowBytes);
  }
  return out;
}

void preparePainter(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setPen(QColor::fromRgba(palette::black));
}

struct StickerLine {
  // Not owned; the text must outlive the renderSticker call.
  const QString* text;
  double size;
  bool bold;
};

QByteArray renderSticker(std::initializer_list<StickerLine> lines) {
  QImage image = newCanvas();
  {
    // The inner block ends the painter before the pixels are read.
    QPainter painter(&image);
    preparePainter(painter);
    constexpr double bottom = 224;
    double top = 6;
    bool first = true;
    for (const StickerLine& line : lines) {
      // The title is exempt from both tests, so it is drawn even when empty.
      if (!first && (line.text->isEmpty() || top >= bottom)) continue;
      // The full height comes back even when the text was clipped, which pushes top past the
      // bottom and skips the rest. A one-line title of size 24 moves top from 6 to 6 + 28.8 + 1 =
      // 35.8.
      top += _drawLine(painter, *line.text, line.bold, line.size, 372, bottom, top) + 1;
      first = false;
    }
  }
  return rgbaOf(image);
}

}  // namespace

QString labelFontFamily() { return pinnedFonts().label; }
QString stickerFontFamily() { return pinnedFonts().sticker; }

QByteArray _rgbaToTspl1bpp(const uchar* rgba, int rows) {
  rows = std::max(rows, 0);
  QByteArray out(qsizetype(kBitmapRowBytes) * rows, '\0');
  uchar* bits = reinterpret_cast<uchar*>(out.data());
  const int pixels = kLabelWidthDots * rows;
  for (int p = 0; p < pixels; ++p) {
    const uchar* px = rgba + qsizetype(p) * 4;
    // Alpha is ignored. Pure red gives 30 × 255 / 100 = 76, which is below 170 and leaves the bit
    // clear.
    const int luma = (30 * px[0] + 59 * px[1] + 11 * px[2]) / 100;
    // Pixel 9 goes to byte 1 with mask 0x40. The width of 384 is a multiple of 8, so each row
    // starts on a fresh byte.
    if (luma >= 170) bits[p >> 3] |= uchar(0x80 >> (p & 7));
  }
  return out;
}

QByteArray _rgbaToTspl1bpp(const QByteArray& rgba, int rows) {
  const qsizetype needed = qsizetype(kLabelWidthDots) * std::max(rows, 0) * 4;
  // Short input is filled up with white pixels, so the conversion cannot read past its end;
  // surplus bytes are ignored.
  if (rgba.size() < needed) {
    QByteArray padded = rgba;
    padded.append(needed - rgba.size(), '\xFF');
    return _rgbaToTspl1bpp(reinterpret_cast<const uchar*>(padded.constData()), rows);
  }
  return _rgbaToTspl1bpp(reinterpret_cast<const uchar*>(rgba.constData()), rows);
}

QByteArray _renderTextToRgba(const QString& text) {
  QImage image = newCanvas(kTestStickerHeightDots);
  {
    QPainter painter(&image);
    preparePainter(painter);
    const LabelParagraph paragraph(text, pinnedFonts().sticker, 24, false, kLabelWidthDots, 1.2, 2, &image,
                                   Qt::AlignHCenter);
    // One line is 28.8 tall and starts at (110 - 28.8) / 2 = 40.6; two lines start at 26.2.
    const double top = std::max((kTestStickerHeightDots - paragraph.height()) / 2, 0.0);
    paragraph.paint(painter, QPointF(0, top));
  }
  return rgbaOf(image);
}

LabelFit fitLabelLines(const QStringList& lines) {
  // Nothing is painted here: the canvas supplies the resolution, so the answer matches what
  // renderLabelRgba will find.
  QImage device = newCanvas();
  return fitLines(lines, &device).fit;
}

QByteArray renderLabelRgba(const QStringList& lines) {
  QImage image = newCanvas();
  FittedLabel fitted = fitLines(lines, &image);
  if (!fitted.fit.fits) throw LabelPrinterException(QString::fromUtf8(printerMessages::labelTextDoesNotFit));
  {
    QPainter painter(&image);
    preparePainter(painter);
    double y = 6;
    for (const auto& paragraph : fitted.paragraphs) {
      paragraph->paint(painter, QPointF(6, y));
      // This gap of 2 must stay equal to the one in labelContentHeight, or the fit test no longer
      // describes what is painted.
      y += paragraph->height() + 2;
    }
    drawConformityMark(painter);
  }
  return rgbaOf(image);
}

double _drawLine(QPainter& canvas, const QString& text, bool bold, double fontSize, double width,
                 double bottomLimit, double top) {
  if (top >= bottomLimit) return 0;
  const LabelParagraph paragraph(text, pinnedFonts().sticker, fontSize, bold, width, 1.2, 10, canvas.device());
  // Save and restore keep this clip from limiting the next line drawn with the same painter.
  canvas.save();
  canvas.setClipRect(QRectF(6, top, 372, bottomLimit - top));
  paragraph.paint(canvas, QPointF(6, top));
  canvas.restore();
  return paragraph.height();
}

QByteArray renderStickerRgba(const ProductionStickerTexts& t) {
  return renderSticker({{&t.title, 24, true},
                        {&t.manufactured, 20, false},
                        {&t.useBy, 24, true},
                        {&t.storage, 20, false},
                        {&t.composition, 16, false},
                        {&t.nutrition, 16, false}});
}

QByteArray renderStickerRgba(const RawMaterialStickerTexts& t) {
  static const QString useBy = QStringLiteral("Годен до: см. сопр. док-ты на сырьё");
  return renderSticker({{&t.title, 26, true},
                        {&t.packingDate, 20, false},
                        {&useBy, 24, true},
                        {&t.storage, 20, false},
                        {&t.nutrition, 16, false}});
}

}  // namespace zelmora::labels
