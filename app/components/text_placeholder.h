#pragma once
// While loading, a shimmering grey bar stands in for a text; afterwards the
// text (the child) itself.

#include "utils/clock.h"

#include <QWidget>

class QStackedLayout;

namespace zelmora::ui {

class TextPlaceholder final : public QWidget {
  Q_OBJECT

 public:
  TextPlaceholder(bool loading, QWidget* child, QWidget* parent = nullptr);
  void setLoading(bool loading);
  bool isLoading() const { return _loading; }
  QWidget* child() const { return _child; }
  // The bar's opacity now (between 0.30 and 0.45).
  qreal shimmerOpacity() const { return _shimmer; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void frame();
  void updateTimer();
  bool _loading;
  QWidget* _child;
  QWidget* _bar;
  QStackedLayout* _stack;
  qreal _shimmer = 0.30;
  qint64 _startedMs = 0;
  ClockTimer _frames;
};

}  // namespace zelmora::ui
