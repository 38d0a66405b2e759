#pragma once
// One vertical scroll view that may be pulled past either end and springs
// back, for touch and mouse drags alike (Qt's scroll areas stop at their
// ends). It reports the start, every move and the end of a scroll, with
// whether the finger (or mouse) drags; the kitchen grid reads the pull from it.

#include "utils/clock.h"

#include <QWidget>

#include <functional>

namespace zelmora::ui {

struct KitchenScrollEvent {
  enum class Kind { start, update, end };
  Kind kind = Kind::update;
  bool dragging = false;
};

class KitchenScrollView final : public QWidget {
  Q_OBJECT

 public:
  explicit KitchenScrollView(QWidget* parent = nullptr);
  ~KitchenScrollView() override;

  // The scrolled content (its height is the scroll extent plus the view's height).
  QWidget* content() const { return _content; }
  void setContentHeight(int height);

  double offset() const { return _offset; }
  double minExtent() const { return 0; }
  double maxExtent() const;
  // Moves without animation (no end is reported).
  void jumpTo(double offset);
  // At rest: not dragged and not springing back.
  bool isScrolling() const { return _dragging || _springTimer.isActive(); }
  bool isDragging() const { return _dragging; }

  void setOnScroll(std::function<void(const KitchenScrollEvent&)> onScroll) { _onScroll = std::move(onScroll); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void place();
  void report(KitchenScrollEvent::Kind kind, bool dragging);
  void press(double globalY);
  bool move(double globalY);
  void release();
  void springBack();
  void springTick();

  QWidget* _content;
  int _contentHeight = 0;
  double _offset = 0;
  bool _pressed = false;
  bool _dragging = false;
  double _pressY = 0;
  double _pressOffset = 0;
  ClockTimer _springTimer;
  double _springFrom = 0;
  double _springTo = 0;
  qint64 _springStartMs = 0;
  std::function<void(const KitchenScrollEvent&)> _onScroll;
};

}  // namespace zelmora::ui
