#pragma once
// The sheet that adds a table to the current hall: a name, one of four shapes
// and one of three textures; the cloud creates the table, which joins the
// tables (and their local copy). The button stays disabled while the hall is
// not the current, known hall with an id.

#include "components/screen.h"
#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QStringList>

#include <memory>

namespace zelmora::keyboard {
class KeyboardTextController;
class VirtualKeyboardTextField;
}  // namespace zelmora::keyboard

namespace zelmora::ui {

class LoadingButton;
class SegmentedControl;

class AddTableWidget final : public Screen {
  Q_OBJECT

 public:
  static constexpr int sheetHeight = 430;
  static const QStringList& shapeTypes();     // "square", "circle", "longHorizontal", "longVertical"
  static const QStringList& textureColors();  // "oak", "dark_oak", "marble"

  AddTableWidget(AppStateModel& model, std::shared_ptr<sales::GuestHall> hall, QWidget* parent = nullptr);

  keyboard::VirtualKeyboardTextField* nameField() const { return _field; }
  keyboard::KeyboardTextController* nameController() const { return _name; }
  SegmentedControl* shapeControl() const { return _shapes; }
  SegmentedControl* textureControl() const { return _textures; }
  LoadingButton* confirmButton() const { return _confirm; }
  int shapeIndex() const { return _shape; }
  int textureIndex() const { return _texture; }
  bool busy() const { return _busy; }
  bool canConfirm() const;

  QCoro::Task<void> confirm();

 protected:
  void rebuild() override;

 private:
  void close();
  // The answer of the add request: close, or show the form again.
  void finishRequest(bool added);

  AppStateModel& _model;
  std::shared_ptr<sales::GuestHall> _hall;
  keyboard::KeyboardTextController* _name;
  keyboard::VirtualKeyboardTextField* _field;
  SegmentedControl* _shapes;
  SegmentedControl* _textures;
  LoadingButton* _confirm;
  int _shape = 0;
  int _texture = 0;
  bool _nameValid = false;
  bool _busy = false;
};

}  // namespace zelmora::ui
