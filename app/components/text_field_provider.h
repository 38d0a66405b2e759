#pragma once
// The app-wide holder of the SMS-code field's text controller, made once at
// start-up and offered beside the state object. The code page edits it; the
// page empties it when it goes, so a code never outlives its page.

#include "utils/change_notifier.h"

namespace zelmora::keyboard {
class KeyboardTextController;
}

namespace zelmora::ui {

class TextFieldProvider final : public ChangeNotifier {
  Q_OBJECT

 public:
  explicit TextFieldProvider(QObject* parent = nullptr);
  ~TextFieldProvider() override;

  static TextFieldProvider* instance();
  static void setInstance(TextFieldProvider* provider);

  keyboard::KeyboardTextController& controller() { return *_controller; }

 private:
  keyboard::KeyboardTextController* _controller;
};

}  // namespace zelmora::ui
