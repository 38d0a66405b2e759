#pragma once
// A widget drawn as one at a lower opacity, as QGraphicsOpacityEffect draws
// it, but only the part being painted is rendered: Qt's own effect renders
// the whole widget into a new pixmap at every paint, so a scroll step or a
// pulsing badge inside a tall card cost the whole card. Into a picture in
// memory (the window's backing store) the widget paints in place and what lay
// under it is mixed back in, so a faded card costs what a plain one does;
// elsewhere the part is rendered apart and drawn at the opacity.

#include <QGraphicsEffect>
#include <QPointer>

class QWidget;

namespace zelmora::ui {

class PartFadeEffect final : public QGraphicsEffect {
  Q_OBJECT

 public:
  // `widget` is the one the effect is set on.
  PartFadeEffect(QWidget* widget, qreal opacity);
  ~PartFadeEffect() override;
  qreal opacity() const { return _opacity; }

  // The part of `widget` (its own coordinates) that `painter` is about to paint:
  // the paint engine's clip mapped back, or the whole widget when that cannot be read.
  static QRect paintedPart(const QPainter& painter, const QWidget& widget);

 protected:
  void draw(QPainter* painter) override;

 private:
  QPointer<QWidget> _widget;
  qreal _opacity;
};

}  // namespace zelmora::ui
