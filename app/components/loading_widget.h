#pragma once
// The spinner used all over the app: a square box of the given size (with an
// optional margin around it) filled by a turning arc, accent green by default.
// It only animates while it is visible.

#include "utils/clock.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace zelmora::ui {

class LoadingWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit LoadingWidget(qreal size, std::optional<int> margin = std::nullopt,
                         std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
  qreal spinnerSize() const { return _size; }
  QColor color() const { return _color; }
  int margin() const { return _margin; }
  bool isAnimating() const { return _frames.isActive(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  qreal _size;
  int _margin;
  QColor _color;
  ClockTimer _frames;
};

}  // namespace zelmora::ui
