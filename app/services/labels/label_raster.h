#pragma once
// Drawing labels and stickers: text on a white 384 × 230 dot picture, read
// back as RGBA pixels and reduced to the printer's 1-bit bitmap.

#include "services/labels/tspl_commands.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QPainter;

namespace zelmora::labels {

// The pinned font families, loaded from the app's resources on first use.
QString labelFontFamily();    // kitchen labels: "RevuMainFont"
QString stickerFontFamily();  // stickers' default font

// RGBA pixels (4 bytes a pixel, rows from the top, 384 a row) to the bitmap
// of 48 bytes a row: a light pixel (luma ≥ 170) sets its bit, the leftmost in
// bit 7. A label has 230 rows (11,040 bytes), the test sticker 110 (5,280).
QByteArray _rgbaToTspl1bpp(const uchar* rgba, int rows = kLabelHeightDots);
QByteArray _rgbaToTspl1bpp(const QByteArray& rgba, int rows = kLabelHeightDots);

// The test sticker: the text as one paragraph of at most two lines, centred,
// in the sticker font at size 24, in the middle of a white 384 × 110 picture;
// its RGBA pixels.
QByteArray _renderTextToRgba(const QString& text);

// How the lines of a kitchen label fit: the scale kept, the content height at
// that scale and the number of layouts tried. `fits` is false when even the
// smallest scale is too tall.
struct LabelFit {
  bool fits = false;
  double scale = 1.0;
  double contentHeight = 0;
  int layouts = 0;
};
LabelFit fitLabelLines(const QStringList& lines);
// The label's RGBA pixels; LabelPrinterException when the lines do not fit.
QByteArray renderLabelRgba(const QStringList& lines);

// The texts of the two stickers; an empty text other than the title is left out.
struct ProductionStickerTexts {
  QString title;
  QString manufactured;
  QString useBy;
  QString storage;
  QString composition;
  QString nutrition;
};
struct RawMaterialStickerTexts {
  QString title;
  QString packingDate;
  QString storage;
  QString nutrition;
};
QByteArray renderStickerRgba(const ProductionStickerTexts& texts);
QByteArray renderStickerRgba(const RawMaterialStickerTexts& texts);

// Draws `text` as a paragraph of at most 10 lines at (6, top), clipped at the
// bottom limit; answers the paragraph's full height, 0 when `top` is already
// at or below the limit.
double _drawLine(QPainter& canvas, const QString& text, bool bold, double fontSize, double width,
                 double bottomLimit, double top);

}  // namespace zelmora::labels
