/*
 * Applies key presses to the text held by the controller and keeps the shift state, the page and
 * the active layout. A press enters through pressKey, which changes page or layout for switch keys
 * and hands over to onKeyPress for edits and shift. Edits reach the controller at once, while key
 * reports go through one debounce timer that holds a single pending key. Changes to what the keys
 * show call the repaint callback.
 */
#include "keyboard/keyboard_model.h"

#include "keyboard/text_controller.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zelmora::keyboard {

using A = VirtualKeyboardKeyAction;

// Presses cycle through off, single shift, caps lock and off again.
void ShiftState::pressShift() {
  if (!shift) {
    shift = true;
  } else if (!alwaysCaps) {
    alwaysCaps = true;
  } else {
    shift = false;
    alwaysCaps = false;
  }
}

void writeSystemClipboard(const QString& text) {
  if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text, QClipboard::Clipboard);
}

VirtualKeyboardModel::VirtualKeyboardModel(KeyboardTextController* controller, InputFilter filter, KeyCallback onKey,
                                           PasteCallback onPaste, std::optional<QString> clipboardText)
    : _controller(controller),
      _filter(std::move(filter)),
      _onKey(std::move(onKey)),
      _onPaste(std::move(onPaste)),
      _clipboardText(std::move(clipboardText)),
      _writeClipboard(&writeSystemClipboard) {}

VirtualKeyboardModel::~VirtualKeyboardModel() = default;

void VirtualKeyboardModel::repaint() {
  if (_onRepaint) _onRepaint();
}

// When insertText yields no value the controller is not touched. The controller pointer goes null
// once its object is destroyed, and edits then do nothing.
void VirtualKeyboardModel::insert(const QString& text) {
  if (!_controller) return;
  if (auto next = insertText(_controller->value(), text, _filter)) _controller->setValue(*next);
}

void VirtualKeyboardModel::deleteBackwards() {
  if (!_controller) return;
  _controller->setValue(backspace(_controller->value()));
}

void VirtualKeyboardModel::onKeyPress(const VirtualKeyboardKey& key) {
  if (key.keyType == VirtualKeyboardKeyType::string) {
    if (_shift.shift) {
      insert(key.capsText.value_or(QString()));
      if (!_shift.alwaysCaps) {
        _shift.shift = false;
        repaint();
      }
    } else {
      insert(key.text.value_or(QString()));
    }
    schedulePostKeyDebounced(key);
    return;
  }
  if (!key.action) return;
  switch (*key.action) {
    case A::backspace:
      deleteBackwards();
      break;
    case A::enter:
      // The previous key's report must go out first; scheduling Enter below would otherwise
      // overwrite it and it would be lost.
      flushPostKeyIfScheduled();
      // Enter changes the text only while shift is on; otherwise it is just reported.
      if (_shift.shift) insert(QStringLiteral("\n"));
      break;
    case A::space:
      insert(key.text.value_or(QStringLiteral(" ")));
      break;
    case A::shift:
      _shift.pressShift();
      repaint();
      // Returning here skips the report, and a report already pending keeps its time.
      return;
    case A::switchLanguage:
    case A::switchNumeric:
    case A::switchSymbols:
      return;
  }
  schedulePostKeyDebounced(key);
}

void VirtualKeyboardModel::pressKey(const VirtualKeyboardKey& key) {
  if (key.keyType == VirtualKeyboardKeyType::action && key.action) {
    switch (*key.action) {
      case A::switchLanguage:
        // The key is dead when there is nothing to switch to.
        if (!languageSwitchEnabled()) return;
        _layoutKeys.switchLanguage();
        repaint();
        break;
      case A::switchNumeric:
        // From the symbols page this leads back to the letters, just as from the numeric page.
        _type = _type == VirtualKeyboardType::alphanumeric ? VirtualKeyboardType::numeric
                                                           : VirtualKeyboardType::alphanumeric;
        repaint();
        break;
      case A::switchSymbols:
        _type = _type == VirtualKeyboardType::numeric ? VirtualKeyboardType::symbols : VirtualKeyboardType::numeric;
        repaint();
        break;
      default:
        break;
    }
  }
  onKeyPress(key);
}

void VirtualKeyboardModel::pastePressed() {
  if (!_clipboardText) return;
  const QString text = *_clipboardText;
  insert(text);
  // A paste schedules no key report; this callback is told instead, even if the filter refused the
  // text.
  if (_onPaste) _onPaste(text);
  // The clipboard is emptied whether or not the filter let the text in.
  if (_writeClipboard) _writeClipboard(QStringLiteral(""));
}

void VirtualKeyboardModel::updateLayouts(const std::optional<QString>& language) {
  const auto layouts = keyboardLayoutsForCloudLanguage(language);
  if (layouts == _layoutKeys.layouts()) return;
  // A fresh object starts at index 0, so a changed list activates its first layout. Shift and page
  // stay as they are.
  _layoutKeys = VirtualKeyboardDefaultLayoutKeys(layouts);
  repaint();
}

// Each key replaces the pending one and restarts the wait. Keys at 0, 100 and 200 ms give one
// report, at about 320 ms, for the third key.
void VirtualKeyboardModel::schedulePostKeyDebounced(const VirtualKeyboardKey& key) {
  _pendingKey = key;
  _debounce.stop();
  _debounce.startSingleShot(debounceMs, [this] {
    auto key = _pendingKey;
    if (_onKey && key) _onKey(*key);
  });
}

void VirtualKeyboardModel::flushPostKeyIfScheduled() {
  if (!_debounce.isActive()) return;
  _debounce.stop();
  auto key = _pendingKey;
  if (_onKey && key) _onKey(*key);
}

// The pending key stays stored, but flushing checks the timer first and so will not report it.
void VirtualKeyboardModel::cancelPendingReport() { _debounce.stop(); }

KeyboardRows VirtualKeyboardModel::rows() const {
  switch (_type) {
    case VirtualKeyboardType::numeric:
      return getKeyboardRowsNumeric();
    case VirtualKeyboardType::symbols:
      return getKeyboardRowsSymbols();
    case VirtualKeyboardType::alphanumeric:
      break;
  }
  return getKeyboardRows(_layoutKeys);
}

}  // namespace zelmora::keyboard
