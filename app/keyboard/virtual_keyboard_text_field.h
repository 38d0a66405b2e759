#pragma once
// The text field of every screen: a read-only input that the on-screen
// keyboard edits. The field opens the keyboard panel in the host's top layer
// (above every page and dialog), slides it in and out, closes it on a tap
// outside it or on enter, and reports the panel's height to its screen. The
// scroll area that holds the field scrolls it above the open panel.

#include "keyboard/key.h"
#include "keyboard/text_value.h"
#include "utils/clock.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace zelmora::keyboard {

class KeyboardOverlay;
class KeyboardTextController;
class KeyboardTextView;
class OutsideTapWatcher;
class ScrollAreaKeyboardInset;
class VirtualKeyboard;

struct VirtualKeyboardTextFieldOptions {
  KeyboardTextController* controller = nullptr;  // required; the screen owns it
  std::function<void(const QString& text, const TextValue& value)> onChanged;  // required
  std::function<void()> onClear;                                                // required
  std::function<void()> onKeyboardShown;
  std::function<void()> onKeyboardHidden;
  std::function<void(double height)> onKeyboardHeightChanged;
  std::function<void()> onSubmitted;  // the panel's enter key, once the panel has started to close
  QWidget* prefix = nullptr;  // the field takes ownership
  QWidget* suffix = nullptr;  // the field takes ownership
  std::optional<QString> placeholder;
  std::optional<QColor> placeholderColor;
  QMargins margin;
  std::optional<QMargins> padding;
  QMargins innerPadding{10, 8, 10, 8};
  std::optional<QString> numberInputRegex;
  int minLines = 1;
  int maxLines = 1;
  std::optional<QColor> decorationColor;
  std::optional<QColor> backgroundColor;
  bool flat = false;  // no shadow around the outer box
  double fontSize = 17;
  int fontWeight = 400;
  bool readOnly = false;
  double clearIconSize = 24;
  Qt::Alignment textAlign = Qt::AlignLeft;
  bool enabled = true;
  bool autofocus = false;
  bool showClearButton = true;  // false: the field has no clear button
  bool obscureText = false;     // passwords: bullets instead of the characters
};

class ClearButton;

class VirtualKeyboardTextField final : public QWidget {
  Q_OBJECT
 public:
  explicit VirtualKeyboardTextField(VirtualKeyboardTextFieldOptions options, QWidget* parent = nullptr);
  ~VirtualKeyboardTextField() override;

  // Opens the keyboard, or shows an open (or closing) panel again.
  void showKeyboard();
  void hideKeyboard();

  bool isOpening() const { return _opening; }
  bool isClosing() const { return _closing; }
  bool hasPanel() const;
  KeyboardOverlay* overlay() const;
  VirtualKeyboard* keyboard() const;
  KeyboardTextView* textView() const { return _view; }
  // The focus node of the field.
  bool hasKeyboardFocus() const;
  const VirtualKeyboardTextFieldOptions& options() const { return _options; }
  // The field's width that shows each of `texts` (and the placeholder) whole:
  // the text's own width with the padding, the prefix, the suffix and the clear button.
  int widthToHold(const QStringList& texts) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void onTap();
  void onKeyPress(const VirtualKeyboardKey& key);
  void onPaste(const QString& text);
  void reportKeyboardHeight();
  void reportHeightIfChanged();
  void keepAbovePanel();
  void releaseScrollArea();
  void removePanel();
  void finishClose();
  void updateClearButton();
  bool isDark() const;

  VirtualKeyboardTextFieldOptions _options;
  QPointer<KeyboardTextController> _controller;
  KeyboardTextView* _view = nullptr;
  ClearButton* _clear = nullptr;
  QWidget* _inner = nullptr;
  bool _closing = false;
  bool _opening = false;
  bool _autofocusDone = false;
  QPointer<KeyboardOverlay> _overlay;
  std::unique_ptr<OutsideTapWatcher> _watcher;
  Clock::TimerId _removalTimer = 0;
  Clock::TimerId _frameTimer = 0;
  double _lastReportedHeight = -1;
  QPointer<ScrollAreaKeyboardInset> _scrollInset;
};

}  // namespace zelmora::keyboard
