/*
 * Runs long-press dragging from an event filter on the source widget and finds the drop target at
 * release. A left press starts a timer; if it fires before a release or too much movement,
 * startDrag() reads the data and floats the picture. Moves then go through moveTo(), and finish()
 * delivers the data and emits dragEnded. The objects share two pieces of state without locks, the
 * active drag and the list of targets, so they belong on the GUI thread like other widget code.
 */
#include "components/long_press_drag.h"

#include "utils/clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace zelmora::ui {

namespace {

// Set in startDrag() and cleared in finish() and the destructor, so it does not outlive the drag
// it points to.
LongPressDrag* gActiveDrag = nullptr;

std::vector<DropTarget*>& dropTargets() {
  static std::vector<DropTarget*> targets;
  return targets;
}

// The lifted picture; never takes the pointer, so releases reach the source.
class DragPicture final : public QWidget {
 public:
  DragPicture(QPixmap pixmap, QWidget* parent) : QWidget(parent), _pixmap(std::move(pixmap)) {
    setObjectName(QStringLiteral("dragFeedback"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Uses logical pixels: a 200x100 pixmap with a device pixel ratio of 2 gives a 100x50 widget.
    resize(_pixmap.deviceIndependentSize().toSize());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawPixmap(0, 0, _pixmap);
  }

 private:
  QPixmap _pixmap;
};

bool visibleUnder(QWidget* w, QPoint global) {
  if (!w || !w->isVisible() || !w->window()) return false;
  return w->rect().contains(w->mapFromGlobal(global));
}

}  // namespace

LongPressDrag::LongPressDrag(QWidget* source, std::function<QString()> data, QObject* parent)
    : QObject(parent ? parent : source), _source(source), _data(std::move(data)),
      _timer(std::make_unique<ClockTimer>()) {
  source->installEventFilter(this);
}

LongPressDrag::~LongPressDrag() {
  if (gActiveDrag == this) gActiveDrag = nullptr;
  if (_floating) delete _floating.data();
}

LongPressDrag* LongPressDrag::active() { return gActiveDrag; }

bool LongPressDrag::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _source) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton || _dragging) return false;
      _pressed = true;
      _pressGlobal = _lastGlobal = e->globalPosition().toPoint();
      _timer->startSingleShot(_pressMs, [this] { startDrag(); });
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      const QPoint global = e->globalPosition().toPoint();
      _lastGlobal = global;
      if (_dragging) {
        moveTo(global);
        return true;
      }
      // With a slop of 12, a move by (7, 5) sums to 12 and keeps the press, while (8, 5) sums to
      // 13 and gives it up. From then on the source gets the moves and the release itself, and no
      // tap is reported.
      if (_pressed && (global - _pressGlobal).manhattanLength() > _slop) {
        _pressed = false;
        _timer->stop();
      }
      return _pressed;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) return false;
      const QPoint global = e->globalPosition().toPoint();
      if (_dragging) {
        finish(global, true);
        return true;
      }
      const bool wasPressed = _pressed;
      _pressed = false;
      _timer->stop();
      if (wasPressed) {
        Q_EMIT tapped();
        return true;
      }
      return false;
    }
    case QEvent::Hide:
    case QEvent::Destroy:
      // Hiding the source cancels the drag: dragEnded is still emitted, but no target receives the
      // data.
      if (_dragging) finish(_lastGlobal, false);
      _pressed = false;
      _timer->stop();
      return false;
    default:
      return false;
  }
}

void LongPressDrag::startDrag() {
  // If another drag is running, _pressed stays set, so the release still counts as a tap.
  if (!_pressed || !_source || gActiveDrag) return;
  _pressed = false;
  _dragging = true;
  gActiveDrag = this;
  _payload = _data ? _data() : QString();
  QPixmap picture = _feedback ? _feedback() : _source->grab();
  const QPoint sourceTopLeft = _source->mapToGlobal(QPoint(0, 0));
  // Measured from the press point, not the current pointer. A press at (130, 240) on a source at
  // (100, 200) gives (30, 40), so a pointer at (200, 300) puts the picture at (170, 260).
  _grabOffset = _pressGlobal - sourceTopLeft;
  auto* lifted = new DragPicture(std::move(picture), _source->window());
  _floating = lifted;
  lifted->show();
  lifted->raise();
  Q_EMIT dragStarted();
  moveTo(_lastGlobal);
}

void LongPressDrag::moveTo(QPoint global) {
  const QPoint topLeft = global - _grabOffset;
  if (_floating) _floating->move(_floating->parentWidget()->mapFromGlobal(topLeft));
  Q_EMIT dragMoved(topLeft);
}

void LongPressDrag::finish(QPoint global, bool drop) {
  const QPoint topLeft = global - _grabOffset;
  // The drag state and the picture are cleared before outside code runs, so handlers see no active
  // drag.
  _dragging = false;
  if (gActiveDrag == this) gActiveDrag = nullptr;
  if (_floating) delete _floating.data();
  // The drop handler may delete the source and this object with it, so the data is copied to a
  // local and self is tested before the last signal.
  const QString payload = _payload;
  QPointer<LongPressDrag> self(this);
  // The target first, then the source's end: a source that stores where it
  // landed still finds itself in its stack when the target removed it.
  if (drop) {
    if (DropTarget* target = DropTarget::at(global, payload)) target->drop(payload);
  }
  if (self) Q_EMIT dragEnded(topLeft);
}

DropTarget::DropTarget(QWidget* widget, std::function<void(const QString&)> onDrop,
                       std::function<bool(const QString&)> accepts)
    : QObject(widget), _widget(widget), _onDrop(std::move(onDrop)), _accepts(std::move(accepts)) {
  dropTargets().push_back(this);
}

DropTarget::~DropTarget() {
  auto& all = dropTargets();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

DropTarget* DropTarget::at(QPoint global, const QString& data) {
  std::vector<DropTarget*> under;
  for (DropTarget* t : dropTargets())
    if (visibleUnder(t->widget(), global)) under.push_back(t);
  // Innermost first: a target inside another takes the drop before it.
  auto depth = [](const QWidget* w) {
    int d = 0;
    for (; w; w = w->parentWidget()) ++d;
    return d;
  };
  std::stable_sort(under.begin(), under.end(),
                   [&](DropTarget* a, DropTarget* b) { return depth(a->widget()) > depth(b->widget()); });
  for (DropTarget* t : under)
    if (t->accepts(data)) return t;
  return nullptr;
}

}  // namespace zelmora::ui
