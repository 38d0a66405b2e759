/*
 * Edits one produced item as a row of widgets kept over a stock::ProducedItemRow. A pick, a typed
 * quantity or a unit choice changes that value first; refresh() then redraws the unit box from it,
 * and the resulting map goes out through _onChange. Clearing the picker only calls _onRemove, so
 * the owner decides what removal means. Callbacks given to child widgets hold a QPointer to the
 * row and do nothing once it is gone.
 */
#include "screens/production/produced_item_widget.h"

#include "components/bottom_sheet.h"
#include "components/long_list_selector.h"
#include "components/stock/stock_form_controls.h"
#include "components/stock/stock_form_parts.h"
#include "components/stock/stock_row_parts.h"
#include "components/stock_document_presentation.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "records/product.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

std::optional<double> numberOrNone(const Json& n) {
  return n.is_number() ? std::optional<double>(n.get<double>()) : std::nullopt;
}

}  // namespace

// A snapshot that rows share read-only, so a form with many rows holds one list; records that
// reach the model later are not in it.
std::shared_ptr<const Json> ProducedItemWidget::pickerItems(const AppStateModel& model) {
  auto items = std::make_shared<Json>(Json::array());
  for (const auto& preparation : model.preparations()) items->push_back(preparation->toItemMap());
  for (const auto& product : model.getProducts(true)) items->push_back(product->toItemMap());
  return items;
}

ProducedItemWidget::ProducedItemWidget(AppStateModel& model, QString warehouseId, Json map,
                                       std::function<void(const Json&)> onChange, std::function<void()> onRemove,
                                       QString organizationId, std::shared_ptr<const Json> items, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _warehouseId(std::move(warehouseId)),
      _organizationId(std::move(organizationId)),
      _items(std::move(items)),
      _onChange(std::move(onChange)),
      _onRemove(std::move(onRemove)),
      _quantity(new keyboard::KeyboardTextController(this)) {
  setObjectName(QStringLiteral("producedItemRow"));
  QString shown;
  // fromMap() also gives the text to show. It goes into the controller before the field and its
  // onTyped callback exist, so filling the row is not reported as an edit.
  _row = stock::ProducedItemRow::fromMap(map, &shown);
  _quantity->setText(shown);

  // buildPicker() casts layout() to a QVBoxLayout, so the column has to be there first.
  auto* column = stockRowColumn(this);
  buildPicker();

  _second = new QWidget(this);
  column->addWidget(_second);
  QPointer<ProducedItemWidget> self(this);
  _quantityField = stockQuantityField({.context = this,
                                       .controller = _quantity,
                                       .name = QStringLiteral("producedQuantityField"),
                                       .onTyped =
                                           [self](const QString& text) {
                                             if (self) self->quantityChanged(text);
                                           },
                                       .showClearButton = false});
  _unitBox = new StockUnitBox(QStringLiteral("produced"), [self] {
    if (!self) return;
    // A QCoro task starts at once and runs on after its handle is dropped, so the click returns
    // while the sheet is open.
    QCoro::Task<void> sheet = self->openUnitSheet();
    Q_UNUSED(sheet);
  });
  stockQuantityLine(_second, _quantityField, _unitBox);
  refresh();
}

ProducedItemWidget::~ProducedItemWidget() = default;

LongListSelectorWidget* ProducedItemWidget::picker() const { return _picker; }

void ProducedItemWidget::setNameSuffix(const QString& suffix) {
  // Stored because buildPicker() makes a new picker on each pick and must name it again.
  _suffix = suffix;
  if (_picker) _picker->setObjectName(QStringLiteral("producedItemPicker") + suffix);
  _quantityField->setObjectName(QStringLiteral("producedQuantityField") + suffix);
  _unitBox->setObjectName(QStringLiteral("producedUnitBox") + suffix);
}

stock::ProducedItemUnits ProducedItemWidget::units() const {
  stock::ProducedItemUnits u;
  if (const auto gram = _model.getMeasurementItemByName(QStringLiteral("гр"))) u.gramId = gram->id;
  if (const auto piece = _model.getMeasurementItemByName(QStringLiteral("шт"))) u.pieceId = piece->id;
  const AppStateModel* m = &_model;
  // Captures the model and not the widget, so a copy of the units does not depend on the row's
  // lifetime.
  u.preparationPortionWeight = [m](const QString& id) -> std::optional<double> {
    const auto preparation = m->getPreparationById(id);
    return preparation ? preparation->portionWeight() : std::nullopt;
  };
  return u;
}

void ProducedItemWidget::buildPicker() {
  LongListSelectorOptions o = stockRowPickerOptions(_items, _row.itemId, _row.name, _warehouseId);
  o.organizationId = _organizationId;
  QPointer<ProducedItemWidget> self(this);
  o.onClear = [self] {
    if (self && self->_onRemove) self->_onRemove();
  };
  o.onItemSelected = [self](const Json& item) {
    if (self) self->pick(item);
  };
  auto* picker = new LongListSelectorWidget(std::move(o), this);
  picker->setObjectName(QStringLiteral("producedItemPicker") + _suffix);
  placeStockRowPicker(static_cast<QVBoxLayout*>(layout()), _picker, picker, 0);
}

void ProducedItemWidget::refresh() {
  const bool picked = _row.itemId.has_value();
  _second->setVisible(picked);
  if (!picked) return;
  const auto& t = l10n::l10n(this);
  const auto unit = _row.measurementItemId ? _model.getMeasurementItemById(*_row.measurementItemId) : nullptr;
  StockUnitShown shown{.chosen = true};
  // Portions are tested before the unit record, so such a row reads "порц." even if its unit id is
  // also found. An id the model does not know ends in the grey placeholder, like no id at all.
  if (_row.inPortions()) {
    shown.name = l10n::localizeDefaultName(this, QStringLiteral("порц."), u"measurementItem");
  } else if (unit) {
    shown.name = l10n::localizeDefaultName(this, unit->name, u"measurementItem");
  } else {
    shown.name = t.terminalbf5df12543();  // "Ед. изм."
    shown.chosen = false;
  }
  shown.color = shown.chosen ? (theme::isDarkMode() ? theme::white : theme::black) : theme::grey;
  // For a row in portions the quantity itself is passed as grams: a stored 450 is handed over as
  // 450. Other units pass none.
  shown.grams = _row.inPortions() ? numberOrNone(_row.quantity) : std::nullopt;
  _unitBox->showUnit(shown);
}

void ProducedItemWidget::updateParent() {
  if (_row.name && _onChange) _onChange(_row.toMap());
}

void ProducedItemWidget::pick(const Json& item) {
  // The item may belong to the picker that buildPicker() replaces below, so it is used up here,
  // before that call.
  _row.pick(item, units());
  _quantity->setText(_row.quantityText());
  buildPicker();
  refresh();
  // Reported once for each list the chosen id is found in.
  if (_row.itemId)
    for (int lists = stockPickedListCount(_model, *_row.itemId, true); lists > 0; --lists) updateParent();
  if (_quantityField) _quantityField->setFocus(Qt::OtherFocusReason);
}

void ProducedItemWidget::quantityChanged(const QString& text) {
  // The text is not written back here, unlike after a pick or a unit choice: that would change the
  // field under the user's typing.
  _row.quantityChanged(stock::readProducedQuantity(text));
  refresh();
  if (_onChange) _onChange(_row.toMap());
}

void ProducedItemWidget::measurementItemChanged(const QString& unitId) {
  _row.measurementItemChanged(unitId, units());
  // The row decides what the quantity is under the new unit, so the text is read back from it.
  _quantity->setText(_row.quantityText());
  refresh();
  if (_onChange) _onChange(_row.toMap());
}

std::vector<std::pair<QString, QString>> ProducedItemWidget::unitChoices() const {
  // The query needs only the type and the id, with json null for an absent one; the portion weight
  // goes beside them.
  Json item = Json::object();
  item["type"] = _row.type ? Json(u8(*_row.type)) : Json();
  item["itemId"] = _row.itemId ? Json(u8(*_row.itemId)) : Json();
  return stockUnitChoices(this, _model.getAvailableMeasurementItemsForItem(&item, true, numberOrNone(_row.portionWeight)));
}

QCoro::Task<void> ProducedItemWidget::openUnitSheet() {
  QPointer<ProducedItemWidget> self(this);
  QCoro::Task<std::optional<QString>> sheet = chooseStockUnit(this, unitChoices(), l10n::l10n(this).terminal0ec753be8d());  // "Отмена"
  const std::optional<QString> chosen = co_await std::move(sheet);
  // The row may be destroyed while the sheet is open; without a chosen id the unit stays as it
  // was.
  if (!self || !chosen) co_return;
  self->measurementItemChanged(*chosen);
}

}  // namespace zelmora::ui
