#pragma once
// One row of the production form: the item picker with its delete button,
// then, once an item is chosen, the quantity field and the unit selector
// (grams or portions for a preparation, pieces for a product). The row
// reports its eight-key map to the form on every change.

#include "components/stock/stock_form_parts.h"
#include "keyboard/keyboard_fwd.h"
#include "services/stock/produced_item_row.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace zelmora::ui {

class LongListSelectorWidget;

class ProducedItemWidget final : public QWidget {
  Q_OBJECT

 public:
  ProducedItemWidget(AppStateModel& model, QString warehouseId, Json map, std::function<void(const Json&)> onChange,
                     std::function<void()> onRemove, QString organizationId,
                     std::shared_ptr<const Json> items, QWidget* parent = nullptr);
  ~ProducedItemWidget() override;

  // The picker's items: every preparation, then the products with hidden ones.
  static std::shared_ptr<const Json> pickerItems(const AppStateModel& model);

  const stock::ProducedItemRow& row() const { return _row; }
  LongListSelectorWidget* picker() const;
  keyboard::VirtualKeyboardTextField* quantityField() const { return _quantityField; }
  keyboard::KeyboardTextController* quantityController() const { return _quantity; }
  QWidget* unitBox() const { return _unitBox; }
  QLabel* unitName() const { return _unitBox->nameLabel(); }
  QLabel* unitGrams() const { return _unitBox->gramsLabel(); }
  void setNameSuffix(const QString& suffix);

  // The row's changes, as a pick, a keystroke and a unit choice make them.
  void pick(const Json& item);
  void quantityChanged(const QString& text);
  void measurementItemChanged(const QString& unitId);
  // The units the sheet offers, as {id, shown name}.
  std::vector<std::pair<QString, QString>> unitChoices() const;
  QCoro::Task<void> openUnitSheet();

 private:
  void buildPicker();
  void refresh();
  void updateParent();
  stock::ProducedItemUnits units() const;

  AppStateModel& _model;
  QString _warehouseId;
  QString _organizationId;
  std::shared_ptr<const Json> _items;
  std::function<void(const Json&)> _onChange;
  std::function<void()> _onRemove;
  stock::ProducedItemRow _row;
  QString _suffix;
  QPointer<LongListSelectorWidget> _picker;
  keyboard::KeyboardTextController* _quantity;
  keyboard::VirtualKeyboardTextField* _quantityField = nullptr;
  QWidget* _second = nullptr;
  StockUnitBox* _unitBox = nullptr;
};

}  // namespace zelmora::ui
