#pragma once
// The kitchen card's palettes and its small pictures (check-type icons, clock,
// speech bubble, info, label, the placeholder bowl), drawn here at any size.

#include <QColor>
#include <QImage>
#include <QString>
#include <QRectF>

class QPainter;

namespace zelmora::ui::kitchen_card {

struct Palette {
  QColor card;        // the card's and the lines' background
  QColor cardBorder;
  QColor text;
  QColor grey;
  QColor rule;
  QColor badge;
};
Palette palette(bool dark);

// 2 delivery (car), 1 takeaway (bag), else in the hall (fork and knife).
void paintTypeIcon(QPainter& p, int type, const QRectF& box, const QColor& color);
void paintClockIcon(QPainter& p, const QRectF& box, const QColor& color);
void paintBubbleIcon(QPainter& p, const QRectF& box, const QColor& color);
// A filled circle with an "i" cut out in `background`.
void paintInfoIcon(QPainter& p, const QRectF& box, const QColor& color, const QColor& background);
void paintLabelIcon(QPainter& p, const QRectF& box, const QColor& color);
void paintPlaceholderBowl(QPainter& p, const QRectF& box, bool dark);
// `picture` (or the placeholder bowl when null) at `side` with rounded corners,
// drawn once per size, palette and pixel ratio (pictures by `key`) and kept.
QImage roundedPicture(const QString& key, const QImage& picture, int side, bool dark, qreal dpr);

}  // namespace zelmora::ui::kitchen_card
