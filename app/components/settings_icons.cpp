/*
 * Draws the settings glyphs as vector shapes on a 24 by 24 grid and serves them as pixmaps.
 * paintSettingsGlyph enters the grid for the wanted box, runs the drawing switch and restores the
 * painter. settingsGlyphPixmap does this on a pixmap and keeps the result in a map shared by its
 * callers, and SettingsGlyphView takes its picture from there at each paint. Some glyphs cut holes
 * by clearing pixels, so they need a transparent surface of their own.
 */
#include "components/settings_icons.h"

#include "components/glyph_strokes.h"
#include "components/icons.h"
#include "components/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <map>
#include <tuple>

namespace zelmora::ui {

namespace {

// The round cap matters beyond line ends: drawPoint with this pen leaves a dot as wide as the pen,
// which several glyphs use.
QPen glyphStroke(const QColor& c, qreal w = 1.8) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Sets both pen and brush, and they stay set for the shapes that follow. A glyph that mixes
// outlines and solid parts switches between this and glyphFillOnly, and the order of its calls
// decides how each shape looks.
void glyphStrokeOnly(QPainter& p, const QColor& c, qreal w = 1.8) {
  p.setPen(glyphStroke(c, w));
  p.setBrush(Qt::NoBrush);
}

void glyphFillOnly(QPainter& p, const QColor& c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
}

// Leaves the painter in fill mode, so outlines drawn after a wheel need glyphStrokeOnly again.
void drawGlyphWheel(QPainter& p, const QColor& c, QPointF at, qreal r) {
  glyphFillOnly(p, c);
  p.drawEllipse(at, r, r);
}

void drawSettingsGlyph(QPainter& p, SettingsGlyph glyph, const QColor& c) {
  // There is no default case: a glyph added to the enum draws nothing until it gets a case here.
  switch (glyph) {
    case SettingsGlyph::Printer:
      glyphStrokeOnly(p, c);
      p.drawRect(QRectF(7, 3, 10, 5));
      p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
      glyphFillOnly(p, c);
      p.drawRect(QRectF(7, 14, 10, 7));
      // The pen is still off from the fill above, so this lays a plain white sheet inside the
      // solid one, with a 1.5 margin left and right.
      p.setBrush(theme::white);
      p.drawRect(QRectF(8.5, 15.5, 7, 4));
      break;
    case SettingsGlyph::Barcode: {
      glyphFillOnly(p, c);
      const qreal widths[] = {1.5, 0.8, 2, 0.8, 1.2, 2, 0.8, 1.5, 0.8, 2};
      qreal x = 3;
      for (int i = 0; i < 10; ++i) {
        p.drawRect(QRectF(x, 5, widths[i], 14));
        // Moves past the bar and a gap of 0.9: the first bar covers 3 to 4.5 and the second starts
        // at 5.4.
        x += widths[i] + 0.9;
      }
      break;
    }
    case SettingsGlyph::Table:
      glyphStrokeOnly(p, c);
      p.drawRoundedRect(QRectF(3, 4, 18, 16), 1.5, 1.5);
      // The two upright lines start at y = 9, on the first rule, so the top row stays undivided
      // like a header.
      drawGlyphStrokes(p, {{3, 9, 21, 9}, {3, 14.5, 21, 14.5}, {9, 9, 9, 20}, {15, 9, 15, 20}});
      break;
    case SettingsGlyph::Checklist:
      glyphStrokeOnly(p, c);
      for (int i = 0; i < 3; ++i) {
        // Rows lie at y = 6, 12 and 18. Each tick is drawn around its row's y: for the second it
        // runs from 12 down to 13.8 and up to 10.5.
        const qreal y = 6 + i * 6;
        p.drawPolyline(QPolygonF({QPointF(3, y), QPointF(4.8, y + 1.8), QPointF(8, y - 1.5)}));
        p.drawLine(QPointF(11, y), QPointF(21, y));
      }
      break;
    case SettingsGlyph::BarcodeReader:
      glyphStrokeOnly(p, c);
      p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(3, 4), QPointF(7, 4)}));
      p.drawPolyline(QPolygonF({QPointF(17, 4), QPointF(21, 4), QPointF(21, 8)}));
      p.drawPolyline(QPolygonF({QPointF(3, 16), QPointF(3, 20), QPointF(7, 20)}));
      p.drawPolyline(QPolygonF({QPointF(17, 20), QPointF(21, 20), QPointF(21, 16)}));
      // Five bars at x = 7, 9.5, 12, 14.5 and 17, inside the four corner brackets.
      for (int i = 0; i < 5; ++i) p.drawLine(QPointF(7 + i * 2.5, 8), QPointF(7 + i * 2.5, 16));
      break;
    case SettingsGlyph::QrCode:
      glyphStrokeOnly(p, c);
      p.drawRect(QRectF(3, 3, 7, 7));
      p.drawRect(QRectF(14, 3, 7, 7));
      p.drawRect(QRectF(3, 14, 7, 7));
      // The three corner squares stay outlines; from here on the parts are solid. Each centre dot
      // shares its square's middle: 3 + 3.5 and 5.5 + 1 are both 6.5.
      glyphFillOnly(p, c);
      p.drawRect(QRectF(5.5, 5.5, 2, 2));
      p.drawRect(QRectF(16.5, 5.5, 2, 2));
      p.drawRect(QRectF(5.5, 16.5, 2, 2));
      p.drawRect(QRectF(14, 14, 3, 3));
      p.drawRect(QRectF(18, 18, 3, 3));
      p.drawRect(QRectF(18, 14, 3, 2));
      p.drawRect(QRectF(14, 18.5, 2.5, 2.5));
      break;
    case SettingsGlyph::PhotoFrame:
      glyphStrokeOnly(p, c);
      p.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
      glyphFillOnly(p, c);
      p.drawPolygon(QPolygonF({QPointF(5, 18), QPointF(10, 11), QPointF(13, 15), QPointF(15.5, 12.5),
                               QPointF(19, 18)}));
      p.drawEllipse(QPointF(16, 8), 1.6, 1.6);
      break;
    case SettingsGlyph::ConveyorBelt:
      glyphFillOnly(p, c);
      p.drawRect(QRectF(5, 5, 6, 6));
      p.drawRect(QRectF(13, 7, 5, 4));
      glyphStrokeOnly(p, c);
      p.drawRoundedRect(QRectF(2.5, 13, 19, 6), 3, 3);
      // Dots at x = 6, 10, 14 and 18. They need the stroke pen, since drawPoint draws with the pen
      // and not the brush.
      for (int i = 0; i < 4; ++i) p.drawPoint(QPointF(6 + i * 4, 16));
      break;
    case SettingsGlyph::Trolley:
      glyphStrokeOnly(p, c);
      p.drawPolyline(QPolygonF({QPointF(2.5, 4), QPointF(5, 4), QPointF(8, 16), QPointF(20, 16)}));
      glyphFillOnly(p, c);
      p.drawRect(QRectF(9, 7, 5, 7));
      p.drawRect(QRectF(14.5, 9, 4.5, 5));
      drawGlyphWheel(p, c, {9, 19}, 1.8);
      drawGlyphWheel(p, c, {18, 19}, 1.8);
      break;
    case SettingsGlyph::DeliveryTruck:
      glyphFillOnly(p, c);
      p.drawRect(QRectF(2, 6, 12, 10));
      p.drawPolygon(QPolygonF({QPointF(14.5, 9), QPointF(19, 9), QPointF(22, 12.5), QPointF(22, 16),
                               QPointF(14.5, 16)}));
      drawGlyphWheel(p, c, {6.5, 18}, 2.2);
      drawGlyphWheel(p, c, {18, 18}, 2.2);
      break;
    case SettingsGlyph::Box:
      glyphFillOnly(p, c);
      // The three faces do not touch: the left one ends at x = 11.2 and the right one starts at
      // 12.8, and the gaps show as the box's edges.
      p.drawPolygon(QPolygonF({QPointF(12, 2.5), QPointF(21, 7), QPointF(12, 11.5), QPointF(3, 7)}));
      p.drawPolygon(QPolygonF({QPointF(3, 8.5), QPointF(11.2, 12.8), QPointF(11.2, 21.5), QPointF(3, 17)}));
      p.drawPolygon(QPolygonF({QPointF(21, 8.5), QPointF(12.8, 12.8), QPointF(12.8, 21.5), QPointF(21, 17)}));
      break;
    case SettingsGlyph::SquareList:
      glyphStrokeOnly(p, c);
      p.drawRoundedRect(QRectF(3, 3, 18, 18), 2.5, 2.5);
      for (int i = 0; i < 3; ++i) {
        const qreal y = 8 + i * 4;
        p.drawPoint(QPointF(7.5, y));
        p.drawLine(QPointF(10.5, y), QPointF(17, y));
      }
      break;
    case SettingsGlyph::Refrigerator:
      glyphStrokeOnly(p, c);
      p.drawRoundedRect(QRectF(6, 2.5, 12, 19), 2, 2);
      drawGlyphStrokes(p, {{6, 9.5, 18, 9.5}, {9, 5, 9, 7.5}, {9, 12, 9, 16}});
      break;
    case SettingsGlyph::Bin:
      glyphStrokeOnly(p, c);
      p.drawLine(QPointF(4, 6), QPointF(20, 6));
      p.drawPolyline(QPolygonF({QPointF(9.5, 6), QPointF(10, 3.5), QPointF(14, 3.5), QPointF(14.5, 6)}));
      // A polygon closes itself, so its last edge runs along the lid line at y = 6.
      p.drawPolygon(QPolygonF({QPointF(6, 6), QPointF(7.2, 21), QPointF(16.8, 21), QPointF(18, 6)}));
      drawGlyphStrokes(p, {{10, 10, 10.3, 17.5}, {14, 10, 13.7, 17.5}});
      break;
    case SettingsGlyph::ArchiveBox:
      glyphFillOnly(p, c);
      p.drawRoundedRect(QRectF(2.5, 3.5, 19, 5), 1, 1);
      p.drawRect(QRectF(4, 9.5, 16, 11));
      // Clear erases what is already drawn, so the slot has to come after the solid box. The mode
      // stays on until the painter is restored.
      p.setCompositionMode(QPainter::CompositionMode_Clear);
      p.drawRoundedRect(QRectF(9, 11.5, 6, 2), 1, 1);
      break;
    case SettingsGlyph::MobilePhone:
      // Taken from the shared icon set; the box is the whole grid, so it fills the same square as
      // the glyphs drawn here.
      paintIcon(p, Icon::PhoneUpright, QRectF(0, 0, 24, 24), c);
      break;
    case SettingsGlyph::Car:
      glyphFillOnly(p, c);
      p.drawPolygon(QPolygonF({QPointF(6.5, 6), QPointF(17.5, 6), QPointF(20, 11), QPointF(4, 11)}));
      p.drawRoundedRect(QRectF(2.5, 10.5, 19, 6.5), 2, 2);
      p.drawRect(QRectF(4, 16, 3, 3));
      p.drawRect(QRectF(17, 16, 3, 3));
      // From here the shapes are holes: two lamps and the windscreen. They must follow the body,
      // or its fill would cover them again.
      p.setCompositionMode(QPainter::CompositionMode_Clear);
      p.drawEllipse(QPointF(6.5, 13.5), 1.4, 1.4);
      p.drawEllipse(QPointF(17.5, 13.5), 1.4, 1.4);
      p.drawPolygon(QPolygonF({QPointF(7.5, 7.5), QPointF(16.5, 7.5), QPointF(17.8, 10), QPointF(6.2, 10)}));
      break;
    case SettingsGlyph::Gear:
      paintIcon(p, Icon::Settings, QRectF(0, 0, 24, 24), c);
      break;
    case SettingsGlyph::OpenBook: {
      glyphStrokeOnly(p, c);
      // Both pages start at the top of the spine and end at its foot, mirrored about x = 12 (2.5
      // against 21.5). The paths are left open; the straight line drawn last closes them along the
      // spine.
      QPainterPath left;
      left.moveTo(12, 6.5);
      left.cubicTo(9, 4.5, 5, 4.5, 2.5, 5.5);
      left.lineTo(2.5, 19);
      left.cubicTo(5, 18, 9, 18, 12, 20);
      QPainterPath right;
      right.moveTo(12, 6.5);
      right.cubicTo(15, 4.5, 19, 4.5, 21.5, 5.5);
      right.lineTo(21.5, 19);
      right.cubicTo(19, 18, 15, 18, 12, 20);
      p.drawPath(left);
      p.drawPath(right);
      p.drawLine(QPointF(12, 6.5), QPointF(12, 20));
      break;
    }
    case SettingsGlyph::Cloud:
      paintIcon(p, Icon::CloudDone, QRectF(0, 0, 24, 24), c);
      break;
    case SettingsGlyph::Logout:
      paintIcon(p, Icon::Logout, QRectF(0, 0, 24, 24), c);
      break;
    case SettingsGlyph::RoubleCoin:
      paintIcon(p, Icon::RoubleCoin, QRectF(0, 0, 24, 24), c);
      break;
    case SettingsGlyph::MusicNote:
      glyphFillOnly(p, c);
      p.drawEllipse(QPointF(7.5, 18), 3, 2.4);
      p.drawEllipse(QPointF(17.5, 16), 3, 2.4);
      p.drawRect(QRectF(9.2, 5, 1.8, 13));
      p.drawRect(QRectF(19.2, 3, 1.8, 13));
      // The beam overlaps the tops of both stems and slants up to the right, joining the two
      // notes.
      p.drawPolygon(QPolygonF({QPointF(9.2, 5), QPointF(21, 2.5), QPointF(21, 6), QPointF(9.2, 8.5)}));
      break;
    case SettingsGlyph::ChevronDown:
      glyphStrokeOnly(p, c, 2.2);
      p.drawPolyline(QPolygonF({QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)}));
      break;
    case SettingsGlyph::Sync:
      paintIcon(p, Icon::Sync, QRectF(0, 0, 24, 24), c);
      break;
    case SettingsGlyph::DownloadCircle:
      glyphStrokeOnly(p, c, 1.8);
      p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
      p.drawLine(QPointF(12, 6.5), QPointF(12, 16.5));
      p.drawPolyline(QPolygonF({QPointF(8, 12.8), QPointF(12, 16.8), QPointF(16, 12.8)}));
      break;
    case SettingsGlyph::ArrowUpRight:
      glyphStrokeOnly(p, c, 2.0);
      p.drawLine(QPointF(6, 18), QPointF(18, 6));
      p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(18, 6), QPointF(18, 15)}));
      break;
  }
}

}  // namespace

void paintSettingsGlyph(QPainter& painter, SettingsGlyph glyph, const QRectF& box, const QColor& color) {
  // Has to leave a saved painter state behind, because the restore() below takes it off again.
  // That restore also undoes the pen, the brush and the clearing mode a glyph has set.
  enterGlyphSquare(painter, box);
  drawSettingsGlyph(painter, glyph, color);
  painter.restore();
}

QPixmap settingsGlyphPixmap(SettingsGlyph glyph, int size, const QColor& color, qreal devicePixelRatio) {
  // Drawn from their strokes once per glyph, size, colour and pixel ratio: a settings page
  // repaints its cards on a press and a resize, not its icons.
  using Key = std::tuple<int, int, QRgb, qint64>;
  // One map for the whole program, with no lock: call this from the GUI thread, where pixmaps are
  // used.
  static std::map<Key, QPixmap> drawn;
  // The ratio is kept as a whole number of thousandths, 1.25 as 1250, so equal ratios compare
  // equal. The colour goes in with its alpha, so a faded glyph has its own entry.
  const Key key{int(glyph), size, color.rgba(), qRound64(devicePixelRatio * 1000)};
  if (const auto it = drawn.find(key); it != drawn.end()) return it->second;
  // Empties the whole map rather than the oldest entries. Pixmaps already handed out stay valid,
  // as QPixmap shares its data by reference count.
  if (drawn.size() >= 512) drawn.clear();  // a bound for sizes that keep changing
  QPixmap pm = glyphPixmap(size, devicePixelRatio,
                           [&](QPainter& p, const QRectF& box) { paintSettingsGlyph(p, glyph, box, color); });
  drawn.emplace(key, pm);
  return pm;
}

SettingsGlyphView::SettingsGlyphView(SettingsGlyph glyph, int size, const QColor& color, QWidget* parent)
    : QWidget(parent), _glyph(glyph), _size(size), _color(color) {
  setFixedSize(size, size);
  // Presses pass through to the widget beneath, so an icon does not block a tap on its card.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SettingsGlyphView::setColor(const QColor& color) {
  _color = color;
  update();
}

void SettingsGlyphView::paintEvent(QPaintEvent*) {
  // Through a pixmap: the cut-outs clear to transparent, not to the window.
  QPainter p(this);
  // The pixel ratio is read at each paint, so a window moved to a screen of another density gets a
  // picture drawn for it.
  p.drawPixmap(0, 0, settingsGlyphPixmap(_glyph, _size, _color, devicePixelRatioF()));
}

}  // namespace zelmora::ui
