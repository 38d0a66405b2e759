#pragma once
// Long-press drag and drop inside one window, without the platform's drag
// loop (which is modal and absent on some platforms): a press held for
// `pressMs` on the source lifts a picture of it into a floating layer, the
// picture follows the pointer keeping its offset, and the release hands the
// source's data to the innermost visible drop target under the pointer.
//
//   auto* drag = new LongPressDrag(tile, [tile] { return tile->id(); });
//   drag->setFeedback([tile] { return tile->feedbackPixmap(); });
//   connect(drag, &LongPressDrag::dragEnded, ...);   // global top-left of the picture
//   auto* bin = new DropTarget(binWidget, [](const QString& id) { deleteTable(id); });

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace zelmora {
class ClockTimer;
}

namespace zelmora::ui {

class DropTarget;

class LongPressDrag final : public QObject {
  Q_OBJECT

 public:
  static constexpr int defaultPressMs = 500;

  // Watches `source` (and is parented to it); `data` is read when the drag starts.
  LongPressDrag(QWidget* source, std::function<QString()> data, QObject* parent = nullptr);
  ~LongPressDrag() override;

  // The picture that follows the pointer; by default a grab of the source.
  void setFeedback(std::function<QPixmap()> feedback) { _feedback = std::move(feedback); }
  void setPressMs(int ms) { _pressMs = ms; }
  // A press that moves farther than this before the long press is a scroll, not a drag.
  void setSlop(int pixels) { _slop = pixels; }

  bool isDragging() const { return _dragging; }
  // Where the last press went down, in global coordinates.
  QPoint pressGlobal() const { return _pressGlobal; }
  // The floating picture while dragging (a child of the window).
  QWidget* feedbackWidget() const { return _floating; }

  // The one drag of the application that runs now, if any.
  static LongPressDrag* active();

 Q_SIGNALS:
  // A press was released before it became a drag.
  void tapped();
  void dragStarted();
  // The picture moved; its top-left in global coordinates.
  void dragMoved(QPoint globalTopLeft);
  // The drag ended (wherever it was released; also when cancelled): the
  // picture's global top-left at that moment.
  void dragEnded(QPoint globalTopLeft);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startDrag();
  void moveTo(QPoint global);
  void finish(QPoint global, bool drop);

  QPointer<QWidget> _source;
  std::function<QString()> _data;
  std::function<QPixmap()> _feedback;
  std::unique_ptr<ClockTimer> _timer;
  int _pressMs = defaultPressMs;
  int _slop = 12;
  bool _pressed = false;
  bool _dragging = false;
  QPoint _pressGlobal;
  QPoint _lastGlobal;
  QPoint _grabOffset;  // pointer minus the picture's top-left
  QString _payload;
  QPointer<QWidget> _floating;
};

// A widget that accepts dropped data. The innermost visible target under the
// release point receives it; `accepts` may refuse (an empty id, say) and the
// drop then goes to the next target out.
class DropTarget final : public QObject {
  Q_OBJECT

 public:
  DropTarget(QWidget* widget, std::function<void(const QString&)> onDrop,
             std::function<bool(const QString&)> accepts = {});
  ~DropTarget() override;
  QWidget* widget() const { return _widget; }
  bool accepts(const QString& data) const { return _accepts ? _accepts(data) : true; }
  void drop(const QString& data) { if (_onDrop) _onDrop(data); }

  // The target that a release at `global` with `data` reaches, or null.
  static DropTarget* at(QPoint global, const QString& data);

 private:
  QPointer<QWidget> _widget;
  std::function<void(const QString&)> _onDrop;
  std::function<bool(const QString&)> _accepts;
};

}  // namespace zelmora::ui
