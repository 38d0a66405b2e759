#pragma once
// The panel's animated holder in the host's top layer, and the watcher that
// tells a tap outside the panel from a drag.

#include "utils/clock.h"

#include <QHash>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zelmora::keyboard {

class VirtualKeyboard;

class KeyboardOverlay final : public QWidget {
  Q_OBJECT
 public:
  // Becomes a child of `host`, along its bottom edge, above its other children.
  KeyboardOverlay(QWidget* host, VirtualKeyboard* keyboard);
  ~KeyboardOverlay() override;

  VirtualKeyboard* keyboard() const { return _keyboard; }
  bool isShownFlag() const { return _shown; }
  // Both answer the new value; the panel slides over 200 ms.
  bool showPanel();
  bool hidePanel();
  // 0 hidden below its place, 1 in place.
  double slideProgress() const { return _progress; }
  // The laid-out height of the whole panel (the slide does not change it).
  int panelHeight() const { return height(); }

  static bool isOnAnyPanel(QWidget* w);

 Q_SIGNALS:
  void panelSizeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void setShown(bool shown);
  void tick();
  void place();
  void syncSize();

  QPointer<QWidget> _host;
  VirtualKeyboard* _keyboard;
  bool _inOverlayHost = false;
  bool _shown = false;
  double _progress = 0;
  double _fromProgress = 0;
  qint64 _slideStartMs = 0;
  ClockTimer _slideTimer;
};

// Watches the pointers of the host's window without taking them: a press and
// release within the slop outside every panel is a tap; a drag is not.
class OutsideTapWatcher final : public QObject {
  Q_OBJECT
 public:
  OutsideTapWatcher(QWidget* host, std::function<void()> onTap, double touchSlop = 18);
  ~OutsideTapWatcher() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct Press {
    QPointF position;
    double slop;
  };
  void down(quint64 id, const QPointF& windowPos, double slop);
  void move(quint64 id, const QPointF& windowPos);
  void up(quint64 id, const QPointF& windowPos);

  QPointer<QWidget> _window;
  std::function<void()> _onTap;
  double _touchSlop;
  QHash<quint64, Press> _presses;
};

}  // namespace zelmora::keyboard
