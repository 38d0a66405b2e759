/*
 * Holds the keyboard at the bottom edge of a host widget, slides it in and out, and separately
 * detects taps outside it. Showing or hiding sets a target and starts a timer; each tick derives
 * the progress from the clock and place turns it into a position. Host resizes arrive through an
 * event filter and lead to a new layout and size. The tap watcher filters events at application
 * level, follows each pointer by an id and never consumes an event.
 */
#include "keyboard/keyboard_overlay.h"

#include "components/overlay_host.h"
#include "keyboard/keyboard.h"
#include "keyboard/keyboard_style.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWindow>

#include <cmath>

namespace zelmora::keyboard {

KeyboardOverlay::KeyboardOverlay(QWidget* host, VirtualKeyboard* keyboard)
    : QWidget(host), _host(host), _keyboard(keyboard) {
  setObjectName(QStringLiteral("keyboardOverlay"));
  // Parenting hands ownership to this widget, which deletes the keyboard with itself.
  _keyboard->setParent(this);
  _keyboard->move(0, 0);
  connect(_keyboard, &VirtualKeyboard::panelHeightChanged, this, [this] { syncSize(); });
  host->installEventFilter(this);
  // The layout has to run before syncSize, which reads the panel height.
  _keyboard->relayout();
  syncSize();
  // In an overlay host the panel is an entry of its keyboard layer, above
  // pages and dialogs; in a bare window it keeps itself on top.
  if (auto* overlayHost = qobject_cast<ui::OverlayHost*>(host)) {
    overlayHost->insert(this, ui::OverlayLayer::Keyboard, ui::OverlayPlacement::Manual);
    _inOverlayHost = true;
  } else {
    raise();
  }
}

KeyboardOverlay::~KeyboardOverlay() {
  if (_host) _host->removeEventFilter(this);
}

bool KeyboardOverlay::isOnAnyPanel(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (qobject_cast<KeyboardOverlay*>(w)) return true;
  }
  return false;
}

bool KeyboardOverlay::showPanel() {
  setShown(true);
  return _shown;
}

bool KeyboardOverlay::hidePanel() {
  setShown(false);
  return _shown;
}

void KeyboardOverlay::setShown(bool shown) {
  // Asking for the current state again must not restart a slide that is under way.
  if (shown == _shown) return;
  _shown = shown;
  // Starting from the current progress avoids a jump when the direction turns midway: hiding at
  // 0.5 slides from 0.5 to 0, again over the full duration.
  _fromProgress = _progress;
  _slideStartMs = appClock().monotonicMs();
  _slideTimer.startPeriodic(16, [this] { tick(); });
}

void KeyboardOverlay::tick() {
  const double target = _shown ? 1.0 : 0.0;
  // Time comes from the clock and not from counting ticks, so late ticks do not make the slide
  // longer.
  const double t = std::clamp(double(appClock().monotonicMs() - _slideStartMs) / style::slideMs, 0.0, 1.0);
  static const QEasingCurve curve(QEasingCurve::InOutCubic);
  _progress = _fromProgress + (target - _fromProgress) * curve.valueForProgress(t);
  if (t >= 1.0) {
    // Landing on the exact target removes any rounding left by the curve.
    _progress = target;
    _slideTimer.stop();
  }
  place();
}

void KeyboardOverlay::place() {
  if (!_host) return;
  const int h = height();
  // With a host 800 high and a panel of 300, progress 0 gives y = 800, just below the edge, 0.5
  // gives 650 and 1 gives 500.
  const int y = _host->height() - h + int(std::lround((1.0 - _progress) * h));
  move(0, y);
}

void KeyboardOverlay::syncSize() {
  if (!_host) return;
  const QSize wanted(_host->width(), _keyboard->panelHeight());
  if (size() != wanted) resize(wanted);
  if (_keyboard->size() != wanted) _keyboard->resize(wanted);
  // Placing is needed even when the size did not change, since the host's height may have.
  place();
}

void KeyboardOverlay::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Q_EMIT panelSizeChanged();
}

bool KeyboardOverlay::eventFilter(QObject* watched, QEvent* e) {
  if (watched == _host) {
    switch (e->type()) {
      case QEvent::Resize:
        // A new screen size rebuilds the panel: caps lock goes off, shift,
        // page and layout stay.
        _keyboard->model().setCapsLockOff();
        _keyboard->relayout();
        syncSize();
        break;
      case QEvent::ChildAdded:
      case QEvent::ChildPolished:
        // Dialogs and sheets added later stay below the keyboard.
        if (!_inOverlayHost) raise();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, e);
}

OutsideTapWatcher::OutsideTapWatcher(QWidget* host, std::function<void()> onTap, double touchSlop)
    : _window(host ? host->window() : nullptr), _onTap(std::move(onTap)), _touchSlop(touchSlop) {
  qApp->installEventFilter(this);
}

OutsideTapWatcher::~OutsideTapWatcher() {
  if (qApp) qApp->removeEventFilter(this);
}

void OutsideTapWatcher::down(quint64 id, const QPointF& windowPos, double slop) {
  // No child under the point gives null, which counts as outside the panel.
  QWidget* under = _window->childAt(windowPos.toPoint());
  // The panel takes its own taps; they never reach the layer below it.
  if (KeyboardOverlay::isOnAnyPanel(under)) {
    _presses.remove(id);
    return;
  }
  _presses.insert(id, {windowPos, slop});
}

void OutsideTapWatcher::move(quint64 id, const QPointF& windowPos) {
  auto it = _presses.find(id);
  if (it == _presses.end()) return;
  // A press that once leaves the slop is forgotten, so coming back to the start does not make it a
  // tap.
  if (QLineF(it->position, windowPos).length() > it->slop) _presses.erase(it);
}

void OutsideTapWatcher::up(quint64 id, const QPointF& windowPos) {
  auto it = _presses.find(id);
  if (it == _presses.end()) return;
  // The distance is checked again because the release may lie farther away than the last move
  // seen.
  const bool tap = QLineF(it->position, windowPos).length() <= it->slop;
  _presses.erase(it);
  if (tap && _onTap) {
    // The copy keeps the function alive while it runs, even if the call destroys this watcher and
    // its member.
    auto fn = _onTap;
    fn();
  }
}

bool OutsideTapWatcher::eventFilter(QObject* watched, QEvent* e) {
  // Only events sent to the native window count. The same event passed on to widgets would
  // otherwise be handled again, with positions relative to those widgets.
  if (!_window || !watched->isWindowType() || watched != _window->windowHandle()) return false;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(e);
      const bool mouse = me->pointingDevice() == nullptr ||
                         me->pointingDevice()->type() == QInputDevice::DeviceType::Mouse;
      // Mouse, mouse events from other devices, and touch points use separate id ranges, so their
      // presses do not overwrite each other.
      const quint64 id = mouse ? 0 : (quint64(1) << 40);
      const QPointF pos = me->position();
      if (e->type() == QEvent::MouseButtonPress) {
        down(id, pos, mouse ? 1.0 : _touchSlop);
      } else if (e->type() == QEvent::MouseMove) {
        move(id, pos);
      } else {
        up(id, pos);
      }
      break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
      auto* te = static_cast<QTouchEvent*>(e);
      for (const auto& point : te->points()) {
        const quint64 id = (quint64(2) << 40) + quint64(point.id());
        if (e->type() == QEvent::TouchCancel) {
          // A cancelled touch is dropped without counting as a tap.
          _presses.remove(id);
          continue;
        }
        switch (point.state()) {
          case QEventPoint::Pressed:
            down(id, point.position(), _touchSlop);
            break;
          case QEventPoint::Updated:
            move(id, point.position());
            break;
          case QEventPoint::Released:
            up(id, point.position());
            break;
          default:
            break;
        }
      }
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace zelmora::keyboard
