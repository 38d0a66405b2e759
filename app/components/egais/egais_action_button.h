#pragma once
// A button of the EGAIS cards: an icon and the label on a coloured ground;
// without a callback it is drawn in the disabled grey and does nothing.

#include <QColor>
#include <QPushButton>

#include <functional>

namespace zelmora::ui {

enum class EgaisButtonIcon { BarcodeReader, TickCircle, CrossCircle, Tick, Cross };

class EgaisActionButton final : public QPushButton {
  Q_OBJECT

 public:
  EgaisActionButton(const QString& text, EgaisButtonIcon icon, const QColor& color, QWidget* parent = nullptr);
  // None: disabled and grey.
  void setAction(std::function<void()> action);
  void setColor(const QColor& color);
  bool hasAction() const { return bool(_action); }
  QColor color() const { return _color; }
  void setGlyph(EgaisButtonIcon icon) {
    _icon = icon;
    update();
  }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  EgaisButtonIcon _icon;
  QColor _color;
  std::function<void()> _action;
};

void paintEgaisButtonIcon(QPainter& painter, EgaisButtonIcon icon, const QRectF& box, const QColor& color);

}  // namespace zelmora::ui
