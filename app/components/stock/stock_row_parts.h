#pragma once
// The stock row family: what every item row of a stock form (transfer,
// realization, production, write-off) is made of, so that a row only lays
// them out and keeps its values. The item picker with its delete button, the
// quantity field, the unit box beside it (`StockUnitBox` in stock_form_parts.h)
// with its unit sheet, and the availability line under the source's leftovers.

#include "components/long_list_selector.h"
#include "keyboard/keyboard_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace zelmora::sales {
class MeasurementItem;
}

namespace zelmora::ui {

// The column of a row: its picker on top, then what the row puts below.
QVBoxLayout* stockRowColumn(QWidget* row);

// The picker of a row: "Позиция", its sheet "Выбор позиции", the chosen item
// in bold and the delete button. The row adds what the picker reports to.
LongListSelectorOptions stockRowPickerOptions(std::shared_ptr<const Json> items, std::optional<QString> itemId,
                                              std::optional<QString> itemName, std::optional<QString> warehouseId);
// Puts `picker` in the place of `current` in `column` (the old one hidden, so it
// is not drawn under the new one until it goes), or at `index` for the first.
void placeStockRowPicker(QVBoxLayout* column, QPointer<LongListSelectorWidget>& current, LongListSelectorWidget* picker,
                         int index);

// The quantity field of a row: "Кол-во", digits with one decimal mark.
struct StockQuantityFieldInputs {
  const QObject* context = nullptr;  // the row, whose language the placeholder is in
  keyboard::KeyboardTextController* controller = nullptr;
  QString name;
  std::function<void(const QString& text)> onTyped;
  bool readOnly = false;  // no clear button, the field's own way
  bool showClearButton = true;
  double fontSize = 17;
  QWidget* prefix = nullptr;
};
keyboard::VirtualKeyboardTextField* stockQuantityField(StockQuantityFieldInputs inputs, QWidget* parent = nullptr);
// A row's line of the quantity field and the unit box, 3 to 2, ten apart, on `line`.
QHBoxLayout* stockQuantityLine(QWidget* line, QWidget* field, QWidget* unitBox);

// The availability line of a row, named `name`; it wraps.
QLabel* stockAvailabilityLine(const QString& name, QWidget* parent = nullptr);
// Its text, bold red while the row asks for more than there is, else grey.
void showStockAvailability(QLabel* line, const QString& text, bool red);

// The units a row's sheet offers, as {id, shown name}.
std::vector<std::pair<QString, QString>> stockUnitChoices(
    const QObject* context, const std::vector<std::shared_ptr<sales::MeasurementItem>>& units);
// The unit sheet "Единица измерения": the id chosen, none when it closes without one.
QCoro::Task<std::optional<QString>> chooseStockUnit(QWidget* context, std::vector<std::pair<QString, QString>> choices,
                                                    QString cancel);

// How many of the catalog's lists (ingredients, preparations, products) hold
// the item `id`, a product by its real id when `productByRealId`: a row
// reports a pick once for each.
int stockPickedListCount(const AppStateModel& model, const QString& id, bool productByRealId);

}  // namespace zelmora::ui
