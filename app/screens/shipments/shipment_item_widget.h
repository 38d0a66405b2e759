#pragma once
// The editor of one incoming-shipment line inside the shipment form: the
// ingredient picker with the price-change hint, the recognition pills, then
// quantity, unit and unit cost, then the line's VAT, rate and total. Every
// edit recomputes a copy of the form's line (ShipmentCosts) and hands it to
// the form; the form stores it and passes the line back (setLine). Only a
// unit choice writes into the form's own map ("measurementItemId" and
// "measurementItem").
//
// The texts follow the line, except a field whose keyboard is open or that
// has the focus, and a typed text that reads as the value (12,5 for 12.5).
// The quantity text is written once, when the editor starts. An emptied
// quantity is no quantity: the line's "quantity" becomes absent (it is priced
// as one unit until the form refuses to save it).

#include "components/screen.h"
#include "screens/shipments/shipment_recognition_hints.h"
#include "keyboard/keyboard_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace zelmora::catalog {
class Ingredient;
}

namespace zelmora::ui {

class LongListSelectorWidget;
class ShipmentRecognitionHints;
class ShipmentSegmentBox;

// The price-change hint of a line: none without a cost or a previous cost.
struct ShipmentPriceHint {
  double difference = 0;  // percent, one decimal
  bool computed = true;   // false: not a finite number (shown "+0 %")
  QString text() const;   // "+12.5 %", "-3.0 %", "+0.0 %"; "+0 %" when not computed
  QColor color() const;   // green at 0 or below, red above
};
struct ShipmentPriceInputs {
  std::optional<QString> name;               // the line's ingredient name
  std::optional<QString> measurementItemId;  // the line's unit
  std::optional<double> cost;                // with the delivery share, without VAT
  std::optional<double> tax;                 // of the whole line
  std::optional<double> quantity;
  std::optional<double> previousCost;  // per unit of the ingredient's own unit
};
// The ingredients by name, the last of a name winning, as the model finds them:
// made once when many lines are looked up.
using ShipmentIngredientsByName = QHash<QString, std::shared_ptr<catalog::Ingredient>>;
ShipmentIngredientsByName shipmentIngredientsByName(const AppStateModel& model);
std::optional<ShipmentPriceHint> shipmentPriceHint(const AppStateModel& model, const ShipmentPriceInputs& in,
                                                   const ShipmentIngredientsByName* ingredients = nullptr);

class ShipmentItemWidget final : public Screen {
  Q_OBJECT

 public:
  struct Inputs {
    std::shared_ptr<Json> line;  // the form's own map of the line
    std::optional<QString> warehouseId;
    std::optional<QString> organizationId;
    std::optional<QString> recognitionOperationId;
    std::function<void(Json line)> onChanged;                       // the recomputed copy
    std::function<void(const std::shared_ptr<Json>& line)> onRemove;  // the delete icon
  };

  ShipmentItemWidget(AppStateModel& model, Inputs inputs, QWidget* parent = nullptr);
  ~ShipmentItemWidget() override;

  // The form passes its line again (after storing a copy the editor handed it).
  void setLine(std::shared_ptr<Json> line);
  const std::shared_ptr<Json>& line() const { return _in.line; }

  // The edits, as the fields, sheets and picker make them.
  void quantityTextChanged(const QString& text);
  void costTextChanged(const QString& text);
  void totalTextChanged(const QString& text);
  void taxTypeChanged(std::optional<double> value);
  void measurementItemChosen(std::optional<QString> id);  // none: the sheet was dismissed
  void ingredientChosen(const Json& item);
  QCoro::Task<void> openTaxTypeSheet();
  QCoro::Task<void> openMeasurementItemSheet();

  // What the editor shows.
  keyboard::VirtualKeyboardTextField* quantityField() const { return _quantityField; }
  keyboard::VirtualKeyboardTextField* costField() const { return _costField; }
  keyboard::VirtualKeyboardTextField* taxField() const { return _taxField; }
  keyboard::VirtualKeyboardTextField* totalField() const { return _totalField; }
  QString quantityText() const;
  QString costText() const;
  QString taxText() const;
  QString totalText() const;
  QString unitText() const;
  QString taxTypeText() const;
  LongListSelectorWidget* picker() const { return _picker; }
  QLabel* priceHintLabel() const { return _priceHint; }
  ShipmentRecognitionHints* hints() const { return _hints; }
  std::optional<double> quantity() const { return _quantity; }
  std::optional<double> baseCost() const { return _baseCost; }

  // Sized by its own width, not by the width it is asked about: the form
  // relays its lines out on every keystroke and would otherwise measure every
  // label of every line again at each width it tries.
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return false; }

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _readItem();
  void recalculateTotalCost();
  // The text follows the number under `key` of the line last read or recomputed.
  void _syncController(keyboard::KeyboardTextController* controller, const char* key,
                       keyboard::VirtualKeyboardTextField* focus);
  void _syncCostControllers();
  void _finishKeyboardEditing(keyboard::KeyboardTextController* controller);
  keyboard::VirtualKeyboardTextField* makeField(keyboard::KeyboardTextController* controller, const QString& placeholder,
                                                std::function<void(const QString&)> changed, bool editingTracked,
                                                bool enabled);
  void refreshPicker();
  void refreshHints();
  void refreshPriceHint();

  AppStateModel& _model;
  Inputs _in;
  // The working copy of the line.
  std::optional<QString> _name;
  std::optional<QString> _ingredientId;
  std::optional<QString> _measurementItemId;
  std::optional<double> _quantity;
  std::optional<double> _cost;
  std::optional<double> _baseCost;
  double _spreadDeliveryCost = 0;
  std::optional<double> _previousCost;
  std::optional<double> _taxType;
  std::optional<double> _tax;
  std::optional<double> _totalItemCost;
  Json _shown;  // the line last read or recomputed: its numbers keep their kind in the texts
  int _laidOutWidth = 0;

  std::unique_ptr<keyboard::KeyboardTextController> _quantityText;
  std::unique_ptr<keyboard::KeyboardTextController> _costText;
  std::unique_ptr<keyboard::KeyboardTextController> _taxText;
  std::unique_ptr<keyboard::KeyboardTextController> _totalText;
  QSet<keyboard::KeyboardTextController*> _editing;  // cost and total while their keyboard is open

  QWidget* _content = nullptr;
  QVBoxLayout* _column = nullptr;
  QWidget* _pickerRow = nullptr;
  LongListSelectorWidget* _picker = nullptr;
  QLabel* _priceHint = nullptr;
  ShipmentRecognitionHints* _hints = nullptr;
  keyboard::VirtualKeyboardTextField* _quantityField = nullptr;
  keyboard::VirtualKeyboardTextField* _costField = nullptr;
  keyboard::VirtualKeyboardTextField* _taxField = nullptr;
  keyboard::VirtualKeyboardTextField* _totalField = nullptr;
  ShipmentSegmentBox* _unitBox = nullptr;
  ShipmentSegmentBox* _taxTypeBox = nullptr;

  // What the rebuilt parts show: a keystroke rebuilds the editor, and a part
  // that would show the same is left alone (no new widgets, no restyle, no
  // relayout of the form around it).
  // What the picker was made with; it is made again only when one of them changes, so a notice
  // of the model that leaves the catalog as it was does not take the picker from under a finger.
  struct PickerShown {
    std::optional<QString> ingredientId;
    std::optional<QString> name;
    QString placeholder;
    std::shared_ptr<const Json> items;  // one list for all editors while the catalog stays
    std::optional<QString> warehouseId;
    std::optional<QString> organizationId;
    bool operator==(const PickerShown&) const = default;
  };
  std::optional<PickerShown> _pickerShown;
  // The pills the hints show and the theme they are drawn in.
  struct HintsShown {
    std::vector<ShipmentRecognitionHints::Pill> pills;
    bool dark = false;
    bool operator==(const HintsShown&) const = default;
  };
  std::optional<HintsShown> _hintsShown;
  QString _priceHintStyle;
};

}  // namespace zelmora::ui
