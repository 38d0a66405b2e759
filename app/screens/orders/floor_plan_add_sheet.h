#pragma once
// What the sheets that add a hall or a table share: the name field, the
// confirm button with its busy state, and the end of the add request, which
// closes the sheet or shows its form again with the typed name.

#include "components/screen.h"
#include "keyboard/keyboard_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

namespace zelmora::ui {

class LoadingButton;

class FloorPlanAddSheet : public Screen {
  Q_OBJECT

 public:
  keyboard::VirtualKeyboardTextField* nameField() const { return _field; }
  keyboard::KeyboardTextController* nameController() const { return _name; }
  LoadingButton* confirmButton() const { return _confirm; }
  bool busy() const { return _busy; }

  virtual QCoro::Task<void> confirm() = 0;

 protected:
  FloorPlanAddSheet(AppStateModel& model, QWidget* parent);

  // The name field with its text-bubble icon; a name of blanks counts.
  keyboard::VirtualKeyboardTextField* makeNameField(const QString& placeholder, const char* objectName);
  LoadingButton* makeConfirmButton(const char* objectName);
  // How an add request ends: the sheet, while still shown, closes on success
  // and shows its form again otherwise; a refusal is told in the error dialog.
  static QCoro::Task<void> endAdd(QPointer<FloorPlanAddSheet> sheet, bool added, QString error);

  AppStateModel& _model;
  keyboard::KeyboardTextController* _name;
  keyboard::VirtualKeyboardTextField* _field = nullptr;
  LoadingButton* _confirm = nullptr;
  bool _nameValid = false;
  bool _busy = false;

 private:
  void finishRequest(bool added);
  void close();
};

}  // namespace zelmora::ui
