#pragma once
// One bottle of a waybill position: a small bottle drawing in the colour of
// what happened to it, with its excise mark as a tiny DataMatrix over the
// body; a tap opens the mark enlarged. The code-only form shows just the
// mark's DataMatrix (a keg's marking code in the tap form).

#include "services/egais/egais_bottle_progress.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

namespace zelmora::ui {

// The DataMatrix of `text`, one pixel per module, black on white without a
// margin; a null image when the text cannot be encoded. Kept by text.
QImage egaisDataMatrix(const QString& text);
// The cache off (benchmarks) or on; clearing empties it.
void setEgaisDataMatrixCacheEnabled(bool on);
void clearEgaisDataMatrixCache();
// Draws a DataMatrix image into `box` over a white ground with `margin` on every side.
void paintEgaisDataMatrix(QPainter& painter, const QImage& matrix, const QRectF& box, double margin);

// The bottle drawing on its 20 x 40 grid, scaled to `box`.
void paintEgaisBottleShape(QPainter& painter, const QRectF& box, const QColor& color, bool unmarked, bool writtenOff);

QColor egaisBottleColor(egais::EgaisBottleState state);

// The bottle drawing, redrawn only when colour, kind or written-off mark change.
class _BottlePainter {
 public:
  void paint(QPainter& painter, const QRectF& box, const QColor& color, bool unmarked, bool writtenOff);
  int paints() const { return _paints; }

 private:
  QPixmap _cache;
  QColor _color;
  bool _unmarked = false;
  bool _writtenOff = false;
  QSizeF _size;
  int _paints = 0;
};

class EgaisBottle final : public QWidget {
  Q_OBJECT

 public:
  EgaisBottle(QString mark, QString name, bool unmarked, bool codeOnly, egais::EgaisBottleState state,
              QWidget* parent = nullptr);

  bool hasCode() const { return _hasCode; }
  const QString& mark() const { return _mark; }
  egais::EgaisBottleState bottleState() const { return _state; }
  bool unmarked() const { return _unmarked; }
  bool codeOnly() const { return _codeOnly; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  // Opens the mark dialog (a tap does it for a bottle with a code).
  void showMarkDialog();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString _mark;
  QString _name;
  bool _unmarked;
  bool _codeOnly;
  egais::EgaisBottleState _state;
  bool _hasCode = false;
  bool _pressed = false;
  _BottlePainter _painter;
};

}  // namespace zelmora::ui
