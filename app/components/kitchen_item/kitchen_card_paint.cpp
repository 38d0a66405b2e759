/*
 * Draws the kitchen card's icons and pictures with QPainter and picks the card's colours for dark
 * or light. The icons are laid out on a 24-unit grid scaled to the box, so the coordinates below
 * are grid units, and the icon functions restore the painter's state when done. roundedPicture()
 * renders a picture, or the bowl when there is none, for a given size, pixel ratio and theme, and
 * serves later calls from a cache while the entry lasts.
 */
#include "components/kitchen_item/kitchen_card_paint.h"

#include "components/glyph_strokes.h"
#include "components/kitchen_item/kitchen_card_theme.h"
#include "components/theme.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>

namespace zelmora::ui::kitchen_card {

Palette palette(bool dark) {
  if (dark)
    return Palette{cardDark, theme::cardDark, theme::plainButtonFill, theme::systemGrey, ruleDark, theme::cardDark};
  return Palette{theme::white, borderLight, theme::nearBlack, theme::systemGrey, ruleLight, theme::plainButtonFill};
}

namespace {

// A point of the icon's 24-unit grid in its square.
QPointF atOfKitchenIcon(const QRectF& sq, double x, double y) {
  return {sq.left() + sq.width() * x / 24.0, sq.top() + sq.height() * y / 24.0};
}

// An icon's 24-unit square in a box, with the painter saved and set to stroke
// in the icon's colour until the icon is done.
class KitchenIconStroke {
 public:
  KitchenIconStroke(QPainter& p, const QRectF& box, const QColor& color, Qt::PenJoinStyle join = Qt::RoundJoin)
      : sq(glyphSquareIn(box)), u(sq.width() / 24.0), _p(p) {
    p.save();
    p.setPen(QPen(color, 2 * u, Qt::SolidLine, Qt::RoundCap, join));
    p.setBrush(Qt::NoBrush);
  }
  ~KitchenIconStroke() { _p.restore(); }
  // A copy would restore the painter a second time.
  KitchenIconStroke(const KitchenIconStroke&) = delete;
  KitchenIconStroke& operator=(const KitchenIconStroke&) = delete;

  QPointF operator()(double x, double y) const { return atOfKitchenIcon(sq, x, y); }

  // Must stay declared before u, whose initializer reads it.
  const QRectF sq;
  const double u;

 private:
  QPainter& _p;
};

}  // namespace

// Any type other than 1 and 2 gets the fork and knife.
void paintTypeIcon(QPainter& p, int type, const QRectF& box, const QColor& color) {
  const KitchenIconStroke at(p, box, color);
  const double u = at.u;
  p.setRenderHint(QPainter::Antialiasing);
  if (type == 2) {
    p.drawPath(glyphPath(at, {{3, 16}, {3, 11}, {6, 6}, {18, 6}, {21, 11}, {21, 16}}, true));
    p.drawLine(at(3, 11), at(21, 11));
    // The pen still strokes the discs, so a radius of 2 comes out as 3.
    p.setBrush(color);
    p.drawEllipse(at(7, 17.5), 2 * u, 2 * u);
    p.drawEllipse(at(17, 17.5), 2 * u, 2 * u);
  } else if (type == 1) {
    p.drawRoundedRect(QRectF(at(4, 8), at(20, 21)), 2 * u, 2 * u);
    QPainterPath handle;
    handle.moveTo(at(8.5, 10));
    handle.lineTo(at(8.5, 6.5));
    // Starts at the left middle of its square, (8.5, 6.5), where the line ended; the negative
    // sweep runs clockwise over the top to (15.5, 6.5).
    handle.arcTo(QRectF(at(8.5, 3), at(15.5, 10)), 180, -180);
    handle.lineTo(at(15.5, 10));
    p.drawPath(handle);
  } else {
    // Fork.
    drawGlyphStrokes(p, at, {{7, 3, 7, 21}, {4, 3, 4, 8}, {10, 3, 10, 8}});
    QPainterPath cup;
    cup.moveTo(at(4, 8));
    cup.quadTo(at(7, 12), at(10, 8));
    p.drawPath(cup);
    // Knife.
    QPainterPath blade;
    blade.moveTo(at(17, 21));
    blade.lineTo(at(17, 3));
    blade.quadTo(at(21, 6), at(20, 13));
    blade.lineTo(at(17, 13));
    p.drawPath(blade);
  }
}

void paintClockIcon(QPainter& p, const QRectF& box, const QColor& color) {
  const KitchenIconStroke at(p, box, color, Qt::BevelJoin);
  const double u = at.u;
  // Inset by 2 so that the stroke, 1 on either side of the circle, stays inside the square.
  p.drawEllipse(at.sq.adjusted(2 * u, 2 * u, -2 * u, -2 * u));
  drawGlyphStrokes(p, at, {{12, 12, 12, 7}, {12, 12, 16, 14}});
}

void paintBubbleIcon(QPainter& p, const QRectF& box, const QColor& color) {
  const KitchenIconStroke at(p, box, color);
  QPainterPath bubble;
  bubble.addRoundedRect(QRectF(at(3, 4), at(21, 17)), 4 * at.u, 4 * at.u);
  // United into one outline, so no line crosses where the tail meets the body; the tail starts at
  // 16.5, half a unit inside the body, to make the two overlap.
  p.drawPath(bubble.united(glyphPath(at, {{7, 16.5}, {6, 21}, {12, 16.5}}, false)));
}

// Painted in layers: a background disc, a smaller coloured disc that leaves a ring 2 wide, then
// the dot and stem in the background colour, which look cut out.
void paintInfoIcon(QPainter& p, const QRectF& box, const QColor& color, const QColor& background) {
  const QRectF sq = glyphSquareIn(box);
  const double u = sq.width() / 24.0;
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(background);
  p.drawEllipse(sq);
  p.setBrush(color);
  p.drawEllipse(sq.adjusted(2 * u, 2 * u, -2 * u, -2 * u));
  p.setBrush(background);
  p.drawEllipse(atOfKitchenIcon(sq, 12, 7.5), 1.6 * u, 1.6 * u);
  p.drawRoundedRect(QRectF(atOfKitchenIcon(sq, 10.4, 10.5), atOfKitchenIcon(sq, 13.6, 18)), 1 * u, 1 * u);
  p.restore();
}

void paintLabelIcon(QPainter& p, const QRectF& box, const QColor& color) {
  const KitchenIconStroke at(p, box, color);
  p.drawPath(glyphPath(at, {{3, 5}, {15, 5}, {21, 12}, {15, 19}, {3, 19}}, true));
  p.drawEllipse(at(15, 12), 1.5 * at.u, 1.5 * at.u);
}

void paintPlaceholderBowl(QPainter& p, const QRectF& box, bool dark) {
  // Taken from the width and used for heights too, so the box should be square.
  const double u = box.width() / 24.0;
  p.save();
  p.fillRect(box, dark ? theme::pictureWellDark : theme::pictureWell);
  const QColor ink = dark ? theme::dimGrey : pictureInkLight;
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  QPainterPath bowl;
  const QPointF o = box.topLeft();
  bowl.moveTo(o + QPointF(4 * u, 12 * u));
  bowl.lineTo(o + QPointF(20 * u, 12 * u));
  bowl.arcTo(QRectF(o + QPointF(4 * u, 4 * u), QSizeF(16 * u, 16 * u)), 0, -180);
  p.drawPath(bowl);
  p.drawRect(QRectF(o + QPointF(9 * u, 19.5 * u), QSizeF(6 * u, 1.5 * u)));
  p.setPen(QPen(ink, 1.2 * u, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  for (double x : {9.0, 12.0, 15.0}) {
    QPainterPath steam;
    steam.moveTo(o + QPointF(x * u, 10 * u));
    steam.cubicTo(o + QPointF((x - 1.2) * u, 8.5 * u), o + QPointF((x + 1.2) * u, 7 * u),
                  o + QPointF(x * u, 5 * u));
    p.drawPath(steam);
  }
  p.restore();
}

QImage roundedPicture(const QString& key, const QImage& picture, int side, bool dark, qreal dpr) {
  // About 400 small pictures.
  static QCache<QString, QImage> cache(16 * 1024 * 1024);
  // Without a picture the key is left out, so such cards share one placeholder, and a picture
  // arriving later gets its own entry. With one, a changed image under the same key is not redrawn
  // while its entry lasts, so the key must change with the picture.
  const QString name = (picture.isNull() ? QStringLiteral("placeholder") : key) + u'|' + QString::number(side) + u'|' +
                       QString::number(dpr) + (dark ? u"|dark" : u"|light");
  if (const QImage* kept = cache.object(name)) return *kept;
  const int pixels = qMax(1, qRound(side * dpr));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(theme::transparent);
  // Set before painting starts, so the painter works in logical units: side 80 at ratio 2 has 160
  // pixels but is drawn as 80.
  image.setDevicePixelRatio(dpr);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, side, side), 8, 8);
  p.setClipPath(clip);
  if (picture.isNull()) {
    paintPlaceholderBowl(p, QRectF(0, 0, side, side), dark);
  } else {
    p.drawImage(QRectF(0, 0, side, side), picture);
  }
  p.end();
  // The cache owns the new copy and may delete it at once if it costs more than the limit, so the
  // local image is what gets returned.
  cache.insert(name, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
  return image;
}

}  // namespace zelmora::ui::kitchen_card
