/*
 * Supplies the pieces from which an item row is put together, as free functions that keep no state
 * between calls. A row makes its column, fills in the shared picker options with its own callbacks
 * and places the picker, replacing it through the same call when it has to be built anew. Below go
 * the quantity field and unit box on one line and the availability text. A tap on the unit box
 * leads to stockUnitChoices, whose pairs chooseStockUnit offers in a sheet and turns back into an
 * id.
 */
#include "components/stock/stock_row_parts.h"

#include "components/bottom_sheet.h"
#include "components/theme.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "records/product.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// Digits first, then at most one point or comma and further digits. "12", "12." and "12,5" match,
// the unfinished "12." so that a fraction can be typed through it; ",5" and "1.2.3" do not. A
// reader of the text has to expect a comma as well as a point, and a mark with nothing behind it.
constexpr const char* kQuantityFilter = "^[0-9]+([.,]?[0-9]*)?$";

}  // namespace

QVBoxLayout* stockRowColumn(QWidget* row) {
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 6, 0, 6);
  column->setSpacing(8);
  return column;
}

LongListSelectorOptions stockRowPickerOptions(std::shared_ptr<const Json> items, std::optional<QString> itemId,
                                              std::optional<QString> itemName, std::optional<QString> warehouseId) {
  LongListSelectorOptions o;
  o.items = std::move(items);
  o.title = QStringLiteral("Выбор позиции");
  o.placeholder = QStringLiteral("Позиция");
  o.icon = BarIcon::BulletList;
  o.selectedItemId = std::move(itemId);
  o.selectedItemName = std::move(itemName);
  o.warehouseId = std::move(warehouseId);
  o.showClearButton = true;
  o.boldName = true;
  return o;
}

// `index` counts only while there is no live picker; a replacement takes the old one's position.
// `current` is a QPointer, so a picker destroyed elsewhere reads as null and the new one is
// inserted instead. deleteLater lets the old picker finish when the swap was started from one of
// its own callbacks.
void placeStockRowPicker(QVBoxLayout* column, QPointer<LongListSelectorWidget>& current, LongListSelectorWidget* picker,
                         int index) {
  if (current) {
    column->replaceWidget(current, picker);
    current->hide();
    current->deleteLater();
  } else {
    column->insertWidget(index, picker);
  }
  current = picker;
}

// The placeholder's language is read from `context` once, at this call. `onTyped` may be empty; it
// gets just the text, without the cursor and selection state. It is moved out of `inputs`, so it
// must not be used further down.
keyboard::VirtualKeyboardTextField* stockQuantityField(StockQuantityFieldInputs inputs, QWidget* parent) {
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = inputs.controller;
  o.placeholder = l10n::l10n(inputs.context).terminal5ae5e234e7();  // "Кол-во"
  o.numberInputRegex = QString::fromLatin1(kQuantityFilter);
  o.readOnly = inputs.readOnly;
  o.showClearButton = inputs.showClearButton;
  o.fontSize = inputs.fontSize;
  o.prefix = inputs.prefix;
  o.onChanged = [onTyped = std::move(inputs.onTyped)](const QString& text, const keyboard::TextValue&) {
    if (onTyped) onTyped(text);
  };
  o.onClear = [] {};
  auto* field = new keyboard::VirtualKeyboardTextField(std::move(o), parent);
  field->setObjectName(inputs.name);
  return field;
}

QHBoxLayout* stockQuantityLine(QWidget* line, QWidget* field, QWidget* unitBox) {
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(field, 3);
  row->addWidget(unitBox, 2);
  return row;
}

QLabel* stockAvailabilityLine(const QString& name, QWidget* parent) {
  auto* line = new QLabel(parent);
  line->setObjectName(name);
  line->setWordWrap(true);
  return line;
}

// Sets the font and the colour on each call, in both directions, so a line that was red returns to
// plain grey once the quantity fits again.
void showStockAvailability(QLabel* line, const QString& text, bool red) {
  line->setText(text);
  line->setFont(theme::font(13, red ? QFont::Bold : QFont::Normal));
  QPalette pal = line->palette();
  pal.setColor(QPalette::WindowText, red ? theme::red : theme::grey);
  line->setPalette(pal);
}

// Keeps the order of `units`. A unit without an id gets an empty string as its id, so a choice
// made from these pairs can be an empty id, which is not the same as no choice.
std::vector<std::pair<QString, QString>> stockUnitChoices(
    const QObject* context, const std::vector<std::shared_ptr<sales::MeasurementItem>>& units) {
  std::vector<std::pair<QString, QString>> out;
  for (const auto& unit : units)
    out.emplace_back(unit->id.value_or(QString()), l10n::localizeDefaultName(context, unit->name, u"measurementItem"));
  return out;
}

// The choices are taken by value so that they live in the coroutine's frame while the sheet is
// open.
QCoro::Task<std::optional<QString>> chooseStockUnit(QWidget* context, std::vector<std::pair<QString, QString>> choices,
                                                    QString cancel) {
  QStringList names;
  for (const auto& [id, name] : choices) names << name;
  QCoro::Task<int> sheet = showActionSheet(context, l10n::l10n(context).terminalf0da59cd72(), names, cancel);  // "Единица измерения"
  const int chosen = co_await std::move(sheet);
  // The sheet answers with a position in `names`, which has the same order as `choices`. A
  // negative or too large position means that nothing was chosen: with three units, 0 to 2 give an
  // id, and -1 gives none.
  if (chosen < 0 || chosen >= int(choices.size())) co_return std::nullopt;
  co_return choices[std::size_t(chosen)].first;
}

// The result runs from 0 to 3, because each list counts once however often it holds the id; the
// breaks see to that. An id found twice among the ingredients and once among the products gives 2.
int stockPickedListCount(const AppStateModel& model, const QString& id, bool productByRealId) {
  int lists = 0;
  for (const auto& ingredient : model.getIngredients())
    if (ingredient->id == id) {
      ++lists;
      break;
    }
  if (model.getPreparationById(id)) ++lists;
  for (const auto& product : model.getProducts(true))
    if (productByRealId ? product->realId == id : product->id == id) {
      ++lists;
      break;
    }
  return lists;
}

}  // namespace zelmora::ui
