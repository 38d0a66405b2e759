#pragma once
// The pictures of the inventory screens, drawn with QPainter in a 24 x 24
// design square: the status icons of a checklist's card and the unit switch's arrows.

#include <QColor>
#include <QWidget>

namespace zelmora::ui {

inline const QColor inventoryYellow = QColor::fromRgba(0xFFFFCC00);  // in progress, the continue button
inline const QColor inventoryDoneGrey = QColor::fromRgba(0xFF9E9E9E);

enum class InventoryGlyph { CheckCircle, Speedometer, Rocket, UpDownArrows };

class InventoryGlyphView final : public QWidget {
  Q_OBJECT

 public:
  InventoryGlyphView(InventoryGlyph glyph, int size, const QColor& color, QWidget* parent = nullptr);
  InventoryGlyph glyph() const { return _glyph; }
  QColor color() const { return _color; }
  QSize sizeHint() const override { return {_size, _size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  InventoryGlyph _glyph;
  int _size;
  QColor _color;
};

}  // namespace zelmora::ui
