#pragma once
// The product selector's icons, drawn with QPainter at any size and colour.

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace zelmora::ui {

enum class SelectorIcon { minus, plus, bin, check, info, close, chatBubble, pencil, chevronDown, chevronUp, stopSign, checkCircle };

void paintSelectorIcon(QPainter& p, SelectorIcon icon, const QRectF& box, const QColor& color);

// A fixed-size view of one icon; tests read what it shows.
class SelectorIconView final : public QWidget {
  Q_OBJECT

 public:
  SelectorIconView(SelectorIcon icon, int size, QColor color, QWidget* parent = nullptr);
  SelectorIcon icon() const { return _icon; }
  QColor color() const { return _color; }
  QSize sizeHint() const override { return {_size, _size}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SelectorIcon _icon;
  int _size;
  QColor _color;
};

}  // namespace zelmora::ui
