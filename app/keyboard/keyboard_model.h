#pragma once
// What the on-screen keyboard does with its keys, without any widget: the
// edits of the field's text, shift and caps lock, the page and the layout,
// the paste chip and the debounced key reports.

#include "keyboard/key.h"
#include "keyboard/layout_keys.h"
#include "keyboard/text_editing.h"
#include "keyboard/type.h"
#include "utils/clock.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace zelmora::keyboard {

class KeyboardTextController;

// Shift and caps lock; caps lock is only ever on together with shift.
struct ShiftState {
  bool shift = false;
  bool alwaysCaps = false;

  void pressShift();
  // After a character was typed: a single shift is used up.
  void afterCharacter() {
    if (!alwaysCaps) shift = false;
  }
  bool upper() const { return shift || alwaysCaps; }
};

class VirtualKeyboardModel final {
 public:
  using KeyCallback = std::function<void(const VirtualKeyboardKey&)>;
  using PasteCallback = std::function<void(const QString&)>;
  using ClipboardWriter = std::function<void(const QString&)>;

  static constexpr int debounceMs = 120;

  VirtualKeyboardModel(KeyboardTextController* controller, InputFilter filter, KeyCallback onKey,
                       PasteCallback onPaste, std::optional<QString> clipboardText);
  ~VirtualKeyboardModel();
  VirtualKeyboardModel(const VirtualKeyboardModel&) = delete;
  VirtualKeyboardModel& operator=(const VirtualKeyboardModel&) = delete;

  // Applies one key to the controller and schedules its report.
  void onKeyPress(const VirtualKeyboardKey& key);
  // What a key's press does: switch keys switch first, then every key is applied.
  void pressKey(const VirtualKeyboardKey& key);
  void pastePressed();
  // Picks the layouts for the cloud's language; the same list keeps the active layout.
  void updateLayouts(const std::optional<QString>& language);

  // Reports a pending key at once.
  void flushPostKeyIfScheduled();
  // Drops a pending report (the panel goes away).
  void cancelPendingReport();

  KeyboardRows rows() const;
  VirtualKeyboardType keyboardType() const { return _type; }
  const ShiftState& shiftState() const { return _shift; }
  void setCapsLockOff() { _shift.alwaysCaps = false; }
  const VirtualKeyboardDefaultLayoutKeys& layoutKeys() const { return _layoutKeys; }
  bool languageSwitchEnabled() const { return _layoutKeys.layouts().size() > 1; }
  const std::optional<QString>& clipboardText() const { return _clipboardText; }
  bool hasPendingReport() const { return _debounce.isActive(); }

  // Tells the panel to repaint its keys after a state change.
  void setOnRepaint(std::function<void()> fn) { _onRepaint = std::move(fn); }
  // Writes the system clipboard; tests put a stand-in here.
  void setClipboardWriter(ClipboardWriter fn) { _writeClipboard = std::move(fn); }

 private:
  void insert(const QString& text);
  void deleteBackwards();
  void schedulePostKeyDebounced(const VirtualKeyboardKey& key);
  void repaint();

  QPointer<KeyboardTextController> _controller;
  InputFilter _filter;
  KeyCallback _onKey;
  PasteCallback _onPaste;
  std::optional<QString> _clipboardText;
  ClipboardWriter _writeClipboard;
  std::function<void()> _onRepaint;

  VirtualKeyboardType _type = VirtualKeyboardType::alphanumeric;
  ShiftState _shift;
  VirtualKeyboardDefaultLayoutKeys _layoutKeys;
  ClockTimer _debounce;
  std::optional<VirtualKeyboardKey> _pendingKey;
};

void writeSystemClipboard(const QString& text);

}  // namespace zelmora::keyboard
