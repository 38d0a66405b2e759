#pragma once
// One row of the write-off form: the photo button at the left; at the right
// the two mode switches ("Сырьё или П/Ф", "Техкарта"), the item picker with
// its trash icon, the amount and unit fields (side by side from 270 pixels,
// else one above the other) and the availability line. Every edit goes into
// the row's `WriteoffDraftItem` and then to the form through `onChanged`.

#include "components/stock/stock_form_parts.h"
#include "keyboard/keyboard_fwd.h"
#include "services/stock/writeoff_draft_item.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QLabel;

namespace zelmora::ui {

class LongListSelectorWidget;

// The picker lists the form makes once and every row shares.
struct WriteoffPickerLists {
  std::shared_ptr<const Json> ingredientsAndPreparations;
  std::shared_ptr<const Json> products;
};

// The square photo button: the row's photo cropped to cover it, or the bowl
// placeholder on grey, with a camera badge at its lower right.
class WriteoffPhotoButton final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit WriteoffPhotoButton(QWidget* parent = nullptr);
  void setPhoto(const std::optional<QString>& path);
  void setSide(int side);
  int side() const { return _side; }
  bool showsPhoto() const { return !_image.isNull(); }
  QSize sizeHint() const override { return {_side, _side}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<QString> _path;
  QImage _image;
  int _side = 104;
};

// A labelled switch; a tap on it or its label asks for its mode.
class WriteoffModeSwitch final : public QAbstractButton {
  Q_OBJECT

 public:
  WriteoffModeSwitch(QString text, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class WriteoffItemWidget final : public QWidget {
  Q_OBJECT

 public:
  struct Callbacks {
    std::function<void()> onChanged;
    std::function<void()> onRemove;
    std::function<void()> onPhoto;
  };
  WriteoffItemWidget(AppStateModel& model, std::shared_ptr<stock::WriteoffDraftItem> item, int index,
                     WriteoffPickerLists lists, Callbacks callbacks, QWidget* parent = nullptr);
  ~WriteoffItemWidget() override;

  // What the form hands the row at every repaint.
  void setIndex(int index);
  void setWarehouseId(const std::optional<QString>& warehouseId);
  void setAvailable(std::optional<double> available);
  // Locked rows take no input (the form is sending).
  void setLocked(bool locked);
  // The photo file may have changed.
  void refreshPhoto();

  const std::shared_ptr<stock::WriteoffDraftItem>& item() const { return _item; }
  int index() const { return _index; }
  bool isRecipeMode() const { return _recipeMode; }
  void selectMode(bool recipe);
  void pick(const Json& picked);
  void amountTyped(const QString& text);
  // The unit of that id among the row's units (portions included).
  void chooseUnit(const QString& unitId);
  QCoro::Task<void> openUnitSheet();

  WriteoffPhotoButton* photoButton() const { return _photo; }
  WriteoffModeSwitch* ingredientSwitch() const { return _ingredientSwitch; }
  WriteoffModeSwitch* recipeSwitch() const { return _recipeSwitch; }
  LongListSelectorWidget* picker() const;
  keyboard::VirtualKeyboardTextField* amountField() const { return _amountField; }
  keyboard::KeyboardTextController* amountController() const { return _amount; }
  QWidget* unitBox() const { return _unitBox; }
  QLabel* unitLabel() const { return _unitBox->nameLabel(); }
  QLabel* unitGrams() const { return _unitBox->gramsLabel(); }
  QLabel* availabilityLine() const { return _availability; }
  bool availabilityRed() const { return _red; }
  bool fieldsSideBySide() const { return _sideBySide; }
  std::shared_ptr<const Json> pickerItems() const;
  stock::WriteoffRowUnits units() const;

  bool hasHeightForWidth() const override { return false; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildPicker();
  void placeFields();
  void refresh();
  void changed();

  AppStateModel& _model;
  std::shared_ptr<stock::WriteoffDraftItem> _item;
  int _index = 0;
  WriteoffPickerLists _lists;
  Callbacks _callbacks;
  std::optional<QString> _warehouseId;
  std::optional<double> _available;
  bool _recipeMode = false;
  bool _locked = false;
  bool _red = false;
  bool _sideBySide = true;

  keyboard::KeyboardTextController* _amount;
  WriteoffPhotoButton* _photo = nullptr;
  WriteoffModeSwitch* _ingredientSwitch = nullptr;
  WriteoffModeSwitch* _recipeSwitch = nullptr;
  QWidget* _column = nullptr;
  QPointer<LongListSelectorWidget> _picker;
  QGridLayout* _fields = nullptr;
  keyboard::VirtualKeyboardTextField* _amountField = nullptr;
  StockUnitBox* _unitBox = nullptr;
  QLabel* _availability = nullptr;
};

}  // namespace zelmora::ui
