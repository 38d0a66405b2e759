#pragma once
// A page body (or a scroll content) without a layout of its own whose owner
// places its children: `layout` runs on every resize and, with
// `followChildren`, whenever a child asks for another size (a bar that fills
// once its data comes).

#include <QEvent>
#include <QWidget>

#include <functional>

namespace zelmora::ui {

class ResizingBody final : public QWidget {
 public:
  explicit ResizingBody(std::function<void()> layout, bool followChildren = false)
      : _layout(std::move(layout)), _followChildren(followChildren) {}

 protected:
  void resizeEvent(QResizeEvent*) override { _layout(); }
  bool event(QEvent* e) override {
    if (_followChildren && e->type() == QEvent::LayoutRequest) _layout();
    return QWidget::event(e);
  }

 private:
  std::function<void()> _layout;
  const bool _followChildren;
};

}  // namespace zelmora::ui
