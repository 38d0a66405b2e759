#pragma once
// The sheet that adds a hall: a name, then the cloud creates the hall, which
// joins the halls and becomes the current hall. A failure keeps the sheet
// open with the typed name.

#include "components/screen.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

namespace zelmora::keyboard {
class KeyboardTextController;
class VirtualKeyboardTextField;
}  // namespace zelmora::keyboard

namespace zelmora::ui {

class LoadingButton;

class AddHallWidget final : public Screen {
  Q_OBJECT

 public:
  static constexpr int sheetHeight = 370;
  explicit AddHallWidget(AppStateModel& model, QWidget* parent = nullptr);

  keyboard::VirtualKeyboardTextField* nameField() const { return _field; }
  keyboard::KeyboardTextController* nameController() const { return _name; }
  LoadingButton* confirmButton() const { return _confirm; }
  bool nameValid() const { return _nameValid; }
  bool busy() const { return _busy; }

  QCoro::Task<void> confirm();

 protected:
  void rebuild() override;

 private:
  void close();
  // The answer of the add request: close, or show the form again.
  void finishRequest(bool added);

  AppStateModel& _model;
  keyboard::KeyboardTextController* _name;
  keyboard::VirtualKeyboardTextField* _field;
  LoadingButton* _confirm;
  bool _nameValid = false;
  bool _busy = false;
};

}  // namespace zelmora::ui
