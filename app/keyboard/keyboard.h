#pragma once
// The on-screen keyboard panel: the paste chip and the rows of key widgets,
// laid out for the host's device mode and size.

#include "components/theme.h"
#include "keyboard/key_button.h"
#include "keyboard/keyboard_geometry.h"
#include "keyboard/keyboard_model.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace zelmora::keyboard {

class KeyboardTextController;

struct VirtualKeyboardConfig {
  KeyboardTextController* controller = nullptr;
  InputFilter numberInputRegex;
  VirtualKeyboardModel::KeyCallback onKey;
  VirtualKeyboardModel::PasteCallback onPaste;
  double heightInPercent = 35;
  QColor textColor = ui::theme::black;
  double fontSize = 28;
  std::optional<QString> clipboardText;
};

class PasteChip final : public QWidget {
  Q_OBJECT
 public:
  explicit PasteChip(QWidget* parent = nullptr);
  void setDark(bool dark);
  void setTextColor(const QColor& c);
  QSize pillSize() const;
  void setOnPress(std::function<void()> fn) { _onPress = std::move(fn); }

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  QFont labelFont() const;
  bool _dark = false;
  QColor _textColor = ui::theme::black;
  std::function<void()> _onPress;
};

class VirtualKeyboard final : public QWidget {
  Q_OBJECT
 public:
  // `host` gives the screen size; the panel is as wide as the host.
  VirtualKeyboard(VirtualKeyboardConfig config, QWidget* host, QWidget* parent = nullptr);
  ~VirtualKeyboard() override;

  VirtualKeyboardModel& model() { return *_model; }
  const VirtualKeyboardModel& model() const { return *_model; }
  // The whole panel's height for the host as it is now.
  int panelHeight() const;
  PanelInputs panelInputs() const;
  double keyboardHeight() const { return _keyboardHeight; }
  QList<KeyboardKeyButton*> keyButtons() const;
  // The first key whose label is `label` (letters, digits, "123", "ABC", …).
  KeyboardKeyButton* keyWithLabel(const QString& label) const;
  KeyboardKeyButton* actionKey(VirtualKeyboardKeyAction action) const;
  PasteChip* pasteChip() const { return _chip; }
  // Re-reads the host size, the device mode and the dark mode.
  void relayout();

 Q_SIGNALS:
  void panelHeightChanged();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void refresh();
  void rebuildKeys();
  KeyFace faceFor(const VirtualKeyboardKey& key, const QString& mode) const;
  QString labelFor(const VirtualKeyboardKey& key) const;

  VirtualKeyboardConfig _config;
  QPointer<QWidget> _host;
  std::unique_ptr<VirtualKeyboardModel> _model;
  PasteChip* _chip = nullptr;
  KeyboardRows _rows;
  QList<QList<KeyboardKeyButton*>> _buttons;
  bool _dark = false;
  double _keyboardHeight = 0;
  int _lastPanelHeight = -1;
};

}  // namespace zelmora::keyboard
