#pragma once
// The kit's icons, drawn here with QPainter at any size and colour.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <functional>

class QPainter;

namespace zelmora::ui {

enum class Icon {
  Router, CloudDone, CloudOff, Settings, WifiOff, Sync, CheckCircle, Close,
  Mail, Logout, Backspace,
  // The tab bar's kinds.
  PhoneUpright, GraphCircle, RoomService, Calendar, PointOfSale, Document, RoubleCoin, CubeBox,
  // Work that runs by itself (the online-order automation).
  AutoMode,
};

// Paints `icon` into `box` (a square is used, centred) in `color`.
void paintIcon(QPainter& painter, Icon icon, const QRectF& box, const QColor& color);
QPixmap iconPixmap(Icon icon, int size, const QColor& color, qreal devicePixelRatio = 1.0);
QIcon makeIcon(Icon icon, int size, const QColor& color);

// The kit's glyphs are drawn in a 24 x 24 design square: this saves the
// painter and sets it up to draw that square centred in `box` (the caller
// restores it).
void enterGlyphSquare(QPainter& painter, const QRectF& box);
// A transparent `size` square at `devicePixelRatio` with `paint` drawn over
// all of it. Glyphs cut holes with CompositionMode_Clear, so they are drawn
// on an image of their own.
QPixmap glyphPixmap(int size, qreal devicePixelRatio, const std::function<void(QPainter&, const QRectF&)>& paint);

// A widget that shows one icon at a fixed size; tests read what it shows.
class IconView final : public QWidget {
  Q_OBJECT

 public:
  IconView(Icon icon, int size, const QColor& color, QWidget* parent = nullptr);
  void set(Icon icon, const QColor& color);
  Icon icon() const { return _icon; }
  QColor color() const { return _color; }
  int iconSize() const { return _size; }
  QSize sizeHint() const override { return {_size, _size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Icon _icon;
  int _size;
  QColor _color;
};

}  // namespace zelmora::ui
