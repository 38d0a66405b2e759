/*
 * Draws every icon from vector shapes given on a 24-unit grid, so one set of coordinates serves
 * all sizes. The two local helpers map grid units to the target square, and each case picks stroke
 * or fill for its shapes. The widget only holds an icon, a size and a colour and hands them to the
 * paint function.
 */
#include "components/list_bar_icons.h"

#include "components/glyph_strokes.h"

#include <QPainter>

namespace zelmora::ui {

void paintBarIcon(QPainter& p, BarIcon icon, const QRectF& area, const QColor& color) {
  const QRectF box = glyphSquareIn(area);
  const double u = box.width() / 24.0;  // drawn on a 24-unit grid
  auto at = [&](double x, double y) { return QPointF(box.left() + x * u, box.top() + y * u); };
  auto rect = [&](double x, double y, double w, double h) { return QRectF(at(x, y), QSizeF(w * u, h * u)); };
  // Cases change pen and brush freely; the restore at the end gives the caller its painter back
  // unchanged.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Two grid units wide but never under 1: a 24-wide box gives 2, a 9-wide box would give 0.75 and
  // gets 1.
  QPen pen(color, std::max(1.0, 2 * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case BarIcon::BulletList:
      for (int i = 0; i < 3; ++i) {
        const double y = 6 + i * 6;
        // Rows lie at y = 6, 12 and 18. The dot is filled without an outline, so the pen goes off
        // for it and comes back for the line.
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(at(4.5, y), 1.6 * u, 1.6 * u);
        p.setPen(pen);
        p.drawLine(at(9, y), at(21, y));
      }
      break;
    case BarIcon::BarChart:
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      // The three bars share the base line y = 20: 12 + 8, 6 + 14 and 9 + 11.
      p.drawRect(rect(4, 12, 4, 8));
      p.drawRect(rect(10, 6, 4, 14));
      p.drawRect(rect(16, 9, 4, 11));
      break;
    case BarIcon::House:
      p.drawPath(glyphPath(at, {{3, 11}, {12, 3.5}, {21, 11}}, false));
      p.drawRect(rect(6, 10.5, 12, 10));
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      // The door ends at 14 + 6.5 = 20.5, level with the foot of the walls at 10.5 + 10.
      p.drawRect(rect(10, 14, 4, 6.5));
      break;
    case BarIcon::Grid:
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      for (int r = 0; r < 2; ++r) {
        // Cells start at 4 and 13 and are 7 wide, which leaves a gap of 2 between them.
        for (int c = 0; c < 2; ++c) p.drawRoundedRect(rect(4 + c * 9, 4 + r * 9, 7, 7), 1.5 * u, 1.5 * u);
      }
      break;
    case BarIcon::Document:
      p.drawPath(glyphPath(at, {{6, 3}, {14, 3}, {19, 8}, {19, 21}, {6, 21}}, true));
      drawGlyphStrokes(p, at, {{9, 12, 16, 12}, {9, 16, 16, 16}});
      break;
    case BarIcon::Person:
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(at(12, 8), 4 * u, 4 * u);
      // Qt counts angles in sixteenths of a degree; 0 to 180 keeps the upper half of the ellipse,
      // flat edge at y = 20.5.
      p.drawChord(rect(4, 13.5, 16, 14), 0, 180 * 16);
      break;
    case BarIcon::Search:
      p.drawEllipse(at(10, 10), 6 * u, 6 * u);
      // The ring's edge on the diagonal is near 14.2, so the handle starts just outside it.
      p.drawLine(at(14.5, 14.5), at(20.5, 20.5));
      break;
    case BarIcon::ArrowUp:
      drawGlyphStrokes(p, at, {{12, 20, 12, 5}, {5.5, 11.5, 12, 5}, {18.5, 11.5, 12, 5}});
      break;
    case BarIcon::Check:
      drawGlyphStrokes(p, at, {{4, 12.5, 9.5, 18}, {9.5, 18, 20, 6.5}});
      break;
    case BarIcon::Table:
      drawGlyphStrokes(p, at, {{3, 9, 21, 9}, {6, 9, 6, 20}, {18, 9, 18, 20}, {6, 14, 18, 14}});
      break;
    case BarIcon::Trash:
      drawGlyphStrokes(p, at, {{4, 6.5, 20, 6.5}, {9.5, 6.5, 10, 3.5}, {10, 3.5, 14, 3.5}, {14, 3.5, 14.5, 6.5}});
      // The can's top edge lies on the lid line at y = 6.5.
      p.drawRoundedRect(rect(6.5, 6.5, 11, 14), 1.5 * u, 1.5 * u);
      drawGlyphStrokes(p, at, {{10, 10, 10, 17}, {14, 10, 14, 17}});
      break;
    case BarIcon::ChevronDown:
      drawGlyphStrokes(p, at, {{6, 9, 12, 15}, {12, 15, 18, 9}});
      break;
  }
  p.restore();
}

BarIconView::BarIconView(BarIcon icon, int size, const QColor& color, QWidget* parent)
    : QWidget(parent), _icon(icon), _size(size), _color(color) {
  setObjectName(QStringLiteral("barIcon"));
  setFixedSize(size, size);
  // Clicks pass through to the widget beneath the icon.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BarIconView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintBarIcon(p, _icon, QRectF(rect()), _color);
}

}  // namespace zelmora::ui
