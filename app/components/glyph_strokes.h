#pragma once
// The kit's 24-unit glyphs: where their design square sits in a box, and
// their line work as lists of design coordinates, so that each glyph says
// where its strokes go and the drawing is written once. `at` maps design
// units to the painter's (the painters that draw in a scaled design square
// use the plain overloads).

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <initializer_list>

namespace zelmora::ui {

// The largest square centred in `box`: where a glyph's design square goes.
inline QRectF glyphSquareIn(const QRectF& box) {
  const qreal side = std::min(box.width(), box.height());
  return QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

// One straight stroke from (x1, y1) to (x2, y2).
struct GlyphStroke {
  qreal x1, y1, x2, y2;
};

// Each stroke is its own line, in the order given: overlapping strokes of a
// translucent colour blend as they always have.
template <class At>
void drawGlyphStrokes(QPainter& p, const At& at, std::initializer_list<GlyphStroke> strokes) {
  for (const GlyphStroke& s : strokes) p.drawLine(at(s.x1, s.y1), at(s.x2, s.y2));
}

inline void drawGlyphStrokes(QPainter& p, std::initializer_list<GlyphStroke> strokes) {
  for (const GlyphStroke& s : strokes) p.drawLine(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2));
}

// A path from the first point through the others, closed back to the first
// when `closed`.
template <class At>
QPainterPath glyphPath(const At& at, std::initializer_list<QPointF> points, bool closed) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& pt : points) {
    if (first) {
      path.moveTo(at(pt.x(), pt.y()));
      first = false;
    } else {
      path.lineTo(at(pt.x(), pt.y()));
    }
  }
  if (closed) path.closeSubpath();
  return path;
}

inline QPainterPath glyphPath(std::initializer_list<QPointF> points, bool closed) {
  return glyphPath([](qreal x, qreal y) { return QPointF(x, y); }, points, closed);
}

}  // namespace zelmora::ui
