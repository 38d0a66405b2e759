#pragma once
// Counts the paint events of the widgets it watches: a screen that rebuilds
// nothing on a notice paints none of them again.

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>

namespace zelmora::testing {

class PaintCounter final : public QObject {
 public:
  void watch(QWidget* widget) {
    if (!widget) return;
    widget->installEventFilter(this);
    _counts.emplace(widget, 0);
  }
  int count(const QObject* widget) const {
    const auto it = _counts.find(widget);
    return it == _counts.end() ? 0 : it->second;
  }
  int total() const {
    int sum = 0;
    for (const auto& [widget, n] : _counts) sum += n;
    return sum;
  }
  void reset() {
    for (auto& [widget, n] : _counts) n = 0;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const auto it = _counts.find(watched);
      if (it != _counts.end()) ++it->second;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::map<const QObject*, int> _counts;
};

}  // namespace zelmora::testing
