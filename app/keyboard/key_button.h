#pragma once
// One key of the panel: acts on the press (not the release), repeats while
// held when it has a repeat callback, and draws its face.

#include "components/theme.h"
#include "keyboard/key.h"
#include "utils/clock.h"

#include <QColor>
#include <QMarginsF>
#include <QWidget>

#include <functional>

namespace zelmora::keyboard {

struct KeyFace {
  QString label;           // text drawn on character keys and labelled action keys
  bool dark = false;
  QColor textColor = ui::theme::black;
  bool phone = true;
  bool phoneLandscape = false;
  double letterSize = 28;
  bool shiftOn = false;
  bool capsLock = false;
  bool dimmed = false;     // the language key with one layout
  QMarginsF margins;
};

class KeyboardKeyButton final : public QWidget {
  Q_OBJECT
 public:
  KeyboardKeyButton(VirtualKeyboardKey key, QWidget* parent = nullptr);
  ~KeyboardKeyButton() override;

  const VirtualKeyboardKey& key() const { return _key; }
  void setFace(const KeyFace& face);
  const KeyFace& face() const { return _face; }
  // No press callback: the key does nothing at all.
  void setOnTap(std::function<void()> fn) { _onTap = std::move(fn); }
  void setOnRepeat(std::function<void()> fn) { _onRepeat = std::move(fn); }
  bool isPressed() const { return _pressed; }

 protected:
  bool event(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void press();
  void release();
  void paintIcon(QPainter& p, const QRectF& area);
  void animatePress();

  VirtualKeyboardKey _key;
  KeyFace _face;
  std::function<void()> _onTap;
  std::function<void()> _onRepeat;
  bool _pressed = false;
  double _pressLook = 0;  // 0 at rest, 1 fully pressed
  double _pressLookFrom = 0;
  qint64 _pressLookStartMs = 0;
  ClockTimer _pressLookTimer;
  ClockTimer _delayTimer;
  ClockTimer _repeatTimer;
};

}  // namespace zelmora::keyboard
