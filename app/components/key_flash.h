#pragma once
// The short flash of a touched key: its colour runs from the base colour to
// the pressed colour in 120 ms, and 120 ms after the tap it runs back, so a
// tap always shows even when the touch itself was shorter. A new tap during
// a flash runs forward again and restarts the return timer. The owner's
// timers stop with it, so a key removed mid-flash never touches its state.

#include "utils/clock.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;
class QPainterPath;

namespace zelmora::ui {

class KeyFlash final {
 public:
  static constexpr int durationMs = 120;
  static constexpr int frameMs = 16;

  explicit KeyFlash(QWidget* owner) : _owner(owner) {}
  KeyFlash(const KeyFlash&) = delete;
  KeyFlash& operator=(const KeyFlash&) = delete;

  void flash();
  // 0 at the base colour, 1 at the pressed colour.
  double value() const;
  bool isRunning() const { return _frames.isActive(); }
  bool returnPending() const { return _returnTimer.isActive(); }
  QColor color(const QColor& base, const QColor& pressed) const;

 private:
  void _runTo(double target);
  void _frame();

  QPointer<QWidget> _owner;
  double _from = 0;
  double _target = 0;
  qint64 _startMs = 0;
  ClockTimer _frames;
  ClockTimer _returnTimer;
};

// A soft shadow drawn around a key's shape.
struct KeyShadow {
  QColor color;
  double blur = 1;
  double spread = 0.5;
  QPointF offset;
};

// Colours of the Material palette the keys use.
namespace keycolors {
inline const QColor grey100 = QColor::fromRgb(0xF5, 0xF5, 0xF5);
inline const QColor grey300 = QColor::fromRgb(0xE0, 0xE0, 0xE0);
inline const QColor grey350 = QColor::fromRgb(0xD6, 0xD6, 0xD6);
inline const QColor grey400 = QColor::fromRgb(0xBD, 0xBD, 0xBD);
inline const QColor grey700 = QColor::fromRgb(0x61, 0x61, 0x61);
inline const QColor grey800 = QColor::fromRgb(0x42, 0x42, 0x42);
inline const QColor grey900 = QColor::fromRgb(0x21, 0x21, 0x21);
}  // namespace keycolors

// Paints `shadows` under `shape`, then leaves the painter as it was.
void paintKeyShadows(QPainter& p, const QPainterPath& shape, const std::vector<KeyShadow>& shadows);
// The one soft shadow of the keypad keys in the light or dark theme.
std::vector<KeyShadow> keypadKeyShadows(bool dark);
// A key's face: its shadows, then `shape` filled with `fill` and no outline.
void paintKeyFace(QPainter& p, const QPainterPath& shape, const std::vector<KeyShadow>& shadows, const QColor& fill);
// A circular keypad key of `size` (a tenth of the height in from the edges)
// filled with `fill`, `text` in its middle at `fontSize` at the most, smaller
// on small keys so it stays inside the circle.
void paintRoundTextKey(QPainter& p, const QSize& size, const QColor& fill, const QString& text, int fontSize);

// Flashes the key, then calls `action` (a copy: the action may delete the key).
void flashAndCall(KeyFlash& flash, std::function<void()> action);

}  // namespace zelmora::ui
