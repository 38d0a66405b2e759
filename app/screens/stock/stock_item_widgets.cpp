/*
 * Drives one item row of a stock form: the item picker, the quantity, the unit and the line with
 * the available maximum. The values live in _row; an edit changes _row first, then refresh redraws
 * the second line from it, and report hands the row's map to the page. The page in turn pushes the
 * source warehouse, items and leftovers report down through setContext. The constructor only reads
 * the map, so build has to run before the row is used. Transfers and realizations differ here only
 * in how they word the maximum.
 */
#include "screens/stock/stock_item_widgets.h"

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
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "services/stock/stock_document_form.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// Two decimals with a point whatever the locale, so 2.5 gives 2.50.
QString fixed2(double v) { return QString::number(v, 'f', 2); }

}  // namespace

// The callbacks keep the model's address, so the result must not outlive the model. The gram unit
// is looked up once, here, while units and portion weights are looked up at each call. An unknown
// preparation has no portion weight.
stock::StockRowUnits stockRowUnits(const AppStateModel& model) {
  const AppStateModel* m = &model;
  return stock::StockRowUnits{
      [m](const QString& id) { return m->getMeasurementItemById(id); },
      m->getMeasurementItemByName(QStringLiteral("гр")),
      [m](const QString& id) -> std::optional<double> {
        const auto preparation = m->getPreparationById(id);
        return preparation ? preparation->portionWeight() : std::nullopt;
      }};
}

// No child widgets are made yet. refresh needs availabilityText, which the two row kinds
// implement, and a base constructor cannot reach a derived override.
StockItemWidget::StockItemWidget(AppStateModel& model, const Json& map, StockItemRowContext context, OnChange onChange,
                                 std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _context(std::move(context)),
      _onChange(std::move(onChange)),
      _onDelete(std::move(onDelete)),
      _quantity(new keyboard::KeyboardTextController(this)) {
  setObjectName(QStringLiteral("stockItemRow"));
  QString shown;
  _row = stock::StockItemRow::fromMap(map, &shown);
  _quantity->setText(shown);
  _deleted = stock::isHiddenRow(map);
}

StockItemWidget::~StockItemWidget() = default;

stock::StockRowUnits StockItemWidget::units() const { return stockRowUnits(_model); }

LongListSelectorWidget* StockItemWidget::picker() const { return _picker; }

// The column comes first because buildPicker works on layout(). A row that arrives deleted is
// hidden before refresh, which then returns at once.
void StockItemWidget::build() {
  auto* column = stockRowColumn(this);
  buildPicker();
  _second = new QWidget(this);
  column->addWidget(_second);
  buildSecondLine();
  if (_deleted) setHidden(true);
  refresh();
}

// Called again when the item or the source warehouse changes, since the picker gets its items and
// selection only through its options. The new one goes to index 0, above the second line. Clearing
// the picker asks the page to delete the row and leaves _row as it is.
void StockItemWidget::buildPicker() {
  LongListSelectorOptions o = stockRowPickerOptions(_context.items, _row.itemId, _row.itemName, _context.sourceWarehouseId);
  QPointer<StockItemWidget> self(this);
  o.onClear = [self] {
    if (self && self->_onDelete) self->_onDelete();
  };
  o.onItemSelected = [self](const Json& item) {
    if (self) self->pick(item);
  };
  auto* picker = new LongListSelectorWidget(std::move(o), this);
  picker->setObjectName(QStringLiteral("stockItemPicker") + _suffix);
  placeStockRowPicker(static_cast<QVBoxLayout*>(layout()), _picker, picker, 0);
}

void StockItemWidget::buildSecondLine() {
  QPointer<StockItemWidget> self(this);
  _quantityField = stockQuantityField({.context = this,
                                       .controller = _quantity,
                                       .name = QStringLiteral("stockQuantityField"),
                                       .onTyped =
                                           [self](const QString& text) {
                                             if (self) self->quantityChanged(text);
                                           },
                                       .readOnly = true});  // no clear button
  _unitBox = new StockUnitBox(QStringLiteral("stock"), [self] {
    if (!self) return;
    QCoro::Task<void> sheet = self->openUnitSheet();
    Q_UNUSED(sheet);
  });
  QHBoxLayout* row = stockQuantityLine(_second, _quantityField, _unitBox);
  _availability = stockAvailabilityLine(QStringLiteral("stockAvailability"));
  row->addWidget(_availability, 2);
}

// Only the height is worked out anew, because it depends on the width. In a column 360 wide the
// height is the layout's height for 360; with no parent, or a parent of zero width, the layout's
// own hinted width is used.
QSize StockItemWidget::sizeHint() const {
  if (!layout()) return QWidget::sizeHint();
  QSize size = layout()->sizeHint();
  // Laid out across its column: the column's width before the row's own first placement.
  const int width = parentWidget() ? parentWidget()->contentsRect().width() : size.width();
  size.setHeight(layout()->totalHeightForWidth(width > 0 ? width : size.width()));
  return size;
}

// A change of height alone is skipped, as it cannot alter the hint.
void StockItemWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (event->size().width() != event->oldSize().width()) updateGeometry();  // its height follows its width
}

// Needs build to have run, since the second line's widgets are used without a test. The suffix is
// stored because a picker made later has to carry it too.
void StockItemWidget::setNameSuffix(const QString& suffix) {
  _suffix = suffix;
  if (_picker) _picker->setObjectName(QStringLiteral("stockItemPicker") + suffix);
  _quantityField->setObjectName(QStringLiteral("stockQuantityField") + suffix);
  _unitBox->setObjectName(QStringLiteral("stockUnitBox") + suffix);
  _availability->setObjectName(QStringLiteral("stockAvailability") + suffix);
}

// _context is replaced before buildPicker, which reads it. When the source stays the same, the
// picker is left alone and only the second line is refreshed.
void StockItemWidget::setContext(const StockItemRowContext& context) {
  const bool sourceChanged = context.sourceWarehouseId != _context.sourceWarehouseId;
  _context = context;
  if (sourceChanged && !_deleted) buildPicker();
  refresh();
}

// Hides QWidget::setHidden, which is not virtual: a call through a QWidget pointer would change
// the visibility but not _deleted, and refresh and setContext go by _deleted.
void StockItemWidget::setHidden(bool hidden) {
  _deleted = hidden;
  setVisible(!hidden);
}

double StockItemWidget::availability() const {
  return stock::stockRowAvailability(_row.toMap(), _context.report.get(), units());
}

// The maximum is taken first, as both the line's text and its red state rest on it. A row without
// an item shows no second line.
void StockItemWidget::refresh() {
  if (_deleted) return;
  _row.maximumQuantity = availability();
  const bool picked = _row.itemId.has_value();
  _second->setVisible(picked);
  if (!picked) return;
  // The unit box.
  const auto& t = l10n::l10n(this);
  StockUnitShown unitShown{.chosen = _row.measurementItemId && !_row.measurementItemId->isEmpty()};
  const auto unit = unitShown.chosen ? _model.getMeasurementItemById(*_row.measurementItemId) : nullptr;
  // Portions are tested before the unit, so a row in portions shows the portion name even if its
  // unit is known. A unit id the model does not know falls back to the placeholder and counts as
  // not chosen.
  if (_row.inPortions()) {
    unitShown.name = l10n::localizeDefaultName(this, QStringLiteral("порц."), u"measurementItem");
  } else if (unit) {
    unitShown.name = l10n::localizeDefaultName(this, unit->name, u"measurementItem");
  } else {
    unitShown.name = t.terminalbf5df12543();  // "Ед. изм."
    unitShown.chosen = false;
  }
  if (_row.inPortions() && _row.quantity) unitShown.grams = *_row.quantity;
  _unitBox->showUnit(unitShown);
  // The availability line, only where the source keeps to its leftovers.
  const auto warehouse = _model.getWarehouseById(_context.sourceWarehouseId);
  // A warehouse the model does not know counts as one that keeps to its leftovers, so the line is
  // shown once there is a report.
  const bool shown = _context.report && !(warehouse && warehouse->allowsNegativeMoves());
  _availability->setVisible(shown);
  // Only more than the maximum is red: with 5 available, 5 is not and 5.01 is. An empty quantity
  // never is.
  _red = _row.quantity && *_row.quantity > _row.maximumQuantity;
  if (shown) showStockAvailability(_availability, availabilityText(_row.maximumQuantity), _red);
}

// The callers refresh first, so the maximum in _row is current when the map is made.
void StockItemWidget::report() {
  if (_onChange) _onChange(_row.toMap(), false);
}

// The row decides which quantity text goes with the new item, and the picker is remade to show the
// choice. The count then sets how often the same map is reported: 2 sends it twice, 0 not at all.
void StockItemWidget::pick(const Json& item) {
  const QString shown = _row.pick(item, units());
  _quantity->setText(shown);
  buildPicker();
  refresh();
  // Ingredients, preparations and products are each looked up once.
  if (_row.itemId && _row.itemName)
    for (int lists = stockPickedListCount(_model, *_row.itemId, false); lists > 0; --lists) report();
  if (_quantityField) _quantityField->setFocus(Qt::OtherFocusReason);
}

// The text came from the field, so it is not written back.
void StockItemWidget::quantityChanged(const QString& text) {
  _row.quantityChanged(text);
  refresh();
  report();
}

// The field is rewritten only when the row returns a new text for the unit; otherwise the typed
// text stays.
void StockItemWidget::measurementItemChanged(const QString& unitId) {
  if (const std::optional<QString> shown = _row.measurementItemChanged(unitId, units())) _quantity->setText(*shown);
  refresh();
  report();
}

// The row may be deleted while the sheet is open, hence the check of self after the wait. A sheet
// closed without a choice leaves the unit as it was.
QCoro::Task<void> StockItemWidget::openUnitSheet() {
  QPointer<StockItemWidget> self(this);
  Json item = Json::object();
  item["type"] = textOrNull(_row.type);
  item["itemId"] = textOrNull(_row.itemId);
  std::vector<std::pair<QString, QString>> choices =
      stockUnitChoices(this, _model.getAvailableMeasurementItemsForItem(&item, true, _row.portionWeight));
  QCoro::Task<std::optional<QString>> sheet = chooseStockUnit(this, std::move(choices), l10n::l10n(this).terminal0ec753be8d());  // "Отмена"
  const std::optional<QString> chosen = co_await std::move(sheet);
  if (!self || !chosen) co_return;
  self->measurementItemChanged(*chosen);
}

// ---- the two row kinds ---------------------------------------------------------------------

QString TransferItemWidget::availabilityText(double available) const {
  // With 500 available and a portion weight of 250, the line holds 2 portions and a quantity of
  // 500. A missing or zero weight skips the division and gives the plain number, without a unit.
  QString value;
  if (_row.inPortions() && _row.portionWeight && *_row.portionWeight != 0) {
    Json line = Json::object();
    line["quantityUnit"] = "portion";
    line["portionQuantity"] = available / *_row.portionWeight;
    line["quantity"] = available;
    value = stockDocumentQuantity(this, line);
  } else {
    value = fixed2(available);
  }
  return l10n::l10n(this).terminalefabc27ceb(value);  // "Макс. {0}"
}

// Unlike a transfer, this names the unit as well. With 500 available and a portion weight of 250
// the value is 2.00 and the unit is the portion name followed by the 500 in grams.
QString RealizationItemWidget::availabilityText(double available) const {
  const bool portions = _row.inPortions() && _row.portionWeight && *_row.portionWeight != 0;
  const QString value = fixed2(portions ? available / *_row.portionWeight : available);
  QString unit;
  if (portions) {
    unit = l10n::localizeDefaultName(this, QStringLiteral("порц."), u"measurementItem") + u' ' +
           stockDocumentGrams(this, available);
  } else if (_row.measurementItemId) {
    unit = l10n::localizeDefaultName(this, _model.getMeasurementItemNameById(*_row.measurementItemId), u"measurementItem");
  } else {
    // A row without a unit is shown in grams, and the literal name stands in when the model has no
    // such unit.
    const auto gram = _model.getMeasurementItemByName(QStringLiteral("гр"));
    unit = l10n::localizeDefaultName(this, gram ? gram->name : QStringLiteral("гр"), u"measurementItem");
  }
  return l10n::l10n(this).terminal747d805a4c(value, unit);  // "Макс. {0} {1}."
}

}  // namespace zelmora::ui
