#include "screens/stock/stock_item_widgets.h"

#include "components/bottom_sheet.h"
#include "components/long_list_selector.h"
#include "components/stock/stock_form_controls.h"
#include "components/stock/stock_form_parts.h"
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

constexpr const char* kQuantityFilter = "^[0-9]+([.,]?[0-9]*)?$";

QString fixed2(double v) { return QString::number(v, 'f', 2); }

}  // namespace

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

void StockItemWidget::build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 6, 0, 6);
  column->setSpacing(8);
  buildPicker();
  _second = new QWidget(this);
  column->addWidget(_second);
  buildSecondLine();
  if (_deleted) setHidden(true);
  refresh();
}

void StockItemWidget::buildPicker() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  LongListSelectorOptions o;
  o.items = _context.items;
  o.title = QStringLiteral("Выбор позиции");
  o.placeholder = QStringLiteral("Позиция");
  o.icon = BarIcon::BulletList;
  o.selectedItemId = _row.itemId;
  o.selectedItemName = _row.itemName;
  o.warehouseId = _context.sourceWarehouseId;
  o.showClearButton = true;
  o.boldName = true;
  QPointer<StockItemWidget> self(this);
  o.onClear = [self] {
    if (self && self->_onDelete) self->_onDelete();
  };
  o.onItemSelected = [self](const Json& item) {
    if (self) self->pick(item);
  };
  auto* picker = new LongListSelectorWidget(std::move(o), this);
  picker->setObjectName(QStringLiteral("stockItemPicker") + _suffix);
  if (_picker) {
    column->replaceWidget(_picker, picker);
    _picker->hide();  // not drawn under the new one until it goes
    _picker->deleteLater();
  } else {
    column->insertWidget(0, picker);
  }
  _picker = picker;
}

void StockItemWidget::buildSecondLine() {
  auto* row = new QHBoxLayout(_second);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = _quantity;
  o.placeholder = l10n::l10n(this).terminal5ae5e234e7();  // "Кол-во"
  o.numberInputRegex = QString::fromLatin1(kQuantityFilter);
  o.readOnly = true;  // no clear button
  QPointer<StockItemWidget> self(this);
  o.onChanged = [self](const QString& text, const keyboard::TextValue&) {
    if (self) self->quantityChanged(text);
  };
  o.onClear = [] {};
  _quantityField = new keyboard::VirtualKeyboardTextField(std::move(o));
  _quantityField->setObjectName(QStringLiteral("stockQuantityField"));
  row->addWidget(_quantityField, 3);
  auto* unitBox = new StockUnitBox(QStringLiteral("stock"), [self] {
    if (!self) return;
    QCoro::Task<void> sheet = self->openUnitSheet();
    Q_UNUSED(sheet);
  });
  _unitBox = unitBox;
  _unitName = unitBox->nameLabel();
  _unitGrams = unitBox->gramsLabel();
  row->addWidget(_unitBox, 2);
  _availability = new QLabel;
  _availability->setObjectName(QStringLiteral("stockAvailability"));
  _availability->setWordWrap(true);
  row->addWidget(_availability, 2);
}

QSize StockItemWidget::sizeHint() const {
  if (!layout()) return QWidget::sizeHint();
  QSize size = layout()->sizeHint();
  // Laid out across its column: the column's width before the row's own first placement.
  const int width = parentWidget() ? parentWidget()->contentsRect().width() : size.width();
  size.setHeight(layout()->totalHeightForWidth(width > 0 ? width : size.width()));
  return size;
}

void StockItemWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (event->size().width() != event->oldSize().width()) updateGeometry();  // its height follows its width
}

void StockItemWidget::setNameSuffix(const QString& suffix) {
  _suffix = suffix;
  if (_picker) _picker->setObjectName(QStringLiteral("stockItemPicker") + suffix);
  _quantityField->setObjectName(QStringLiteral("stockQuantityField") + suffix);
  _unitBox->setObjectName(QStringLiteral("stockUnitBox") + suffix);
  _availability->setObjectName(QStringLiteral("stockAvailability") + suffix);
}

void StockItemWidget::setContext(const StockItemRowContext& context) {
  const bool sourceChanged = context.sourceWarehouseId != _context.sourceWarehouseId;
  _context = context;
  if (sourceChanged && !_deleted) buildPicker();
  refresh();
}

void StockItemWidget::setHidden(bool hidden) {
  _deleted = hidden;
  setVisible(!hidden);
}

double StockItemWidget::availability() const {
  return stock::stockRowAvailability(_row.toMap(), _context.report.get(), units());
}

void StockItemWidget::refresh() {
  if (_deleted) return;
  _row.maximumQuantity = availability();
  const bool picked = _row.itemId.has_value();
  _second->setVisible(picked);
  if (!picked) return;
  // The unit box.
  const auto& t = l10n::l10n(this);
  QString unitText;
  bool unitSet = _row.measurementItemId && !_row.measurementItemId->isEmpty();
  const auto unit = unitSet ? _model.getMeasurementItemById(*_row.measurementItemId) : nullptr;
  if (_row.inPortions()) {
    unitText = QStringLiteral("порц.");
  } else if (unit) {
    unitText = unit->name;
  } else {
    unitText = t.terminalbf5df12543();  // "Ед. изм."
    unitSet = false;
  }
  _unitName->setText(_row.inPortions() || unit ? l10n::localizeDefaultName(this, unitText, u"measurementItem") : unitText);
  _unitName->setFont(unitSet ? theme::font(16, QFont::Bold) : theme::font(14));
  const bool grams = _row.inPortions() && _row.quantity;
  _unitGrams->setVisible(grams);
  if (grams) _unitGrams->setText(stockDocumentGrams(this, *_row.quantity));
  // The availability line, only where the source keeps to its leftovers.
  const auto warehouse = _model.getWarehouseById(_context.sourceWarehouseId);
  const bool shown = _context.report && !(warehouse && warehouse->allowsNegativeMoves());
  _availability->setVisible(shown);
  _red = _row.quantity && *_row.quantity > _row.maximumQuantity;
  if (shown) {
    _availability->setText(availabilityText(_row.maximumQuantity));
    _availability->setFont(theme::font(13, _red ? QFont::Bold : QFont::Normal));
    QPalette pal = _availability->palette();
    pal.setColor(QPalette::WindowText, _red ? theme::red : theme::grey);
    _availability->setPalette(pal);
  }
}

void StockItemWidget::report() {
  if (_onChange) _onChange(_row.toMap(), false);
}

void StockItemWidget::pick(const Json& item) {
  const QString shown = _row.pick(item, units());
  _quantity->setText(shown);
  buildPicker();
  refresh();
  // Ingredients, preparations and products are each looked up once.
  if (_row.itemId) {
    const QString id = *_row.itemId;
    const auto ingredients = _model.getIngredients();
    for (const auto& i : ingredients)
      if (i->id == id) {
        if (_row.itemName) report();
        break;
      }
    if (_model.getPreparationById(id) && _row.itemName) report();
    for (const auto& p : _model.getProducts(true))
      if (p->id == id) {
        if (_row.itemName) report();
        break;
      }
  }
  if (_quantityField) _quantityField->setFocus(Qt::OtherFocusReason);
}

void StockItemWidget::quantityChanged(const QString& text) {
  _row.quantityChanged(text);
  refresh();
  report();
}

void StockItemWidget::measurementItemChanged(const QString& unitId) {
  if (const std::optional<QString> shown = _row.measurementItemChanged(unitId, units())) _quantity->setText(*shown);
  refresh();
  report();
}

QCoro::Task<void> StockItemWidget::openUnitSheet() {
  QPointer<StockItemWidget> self(this);
  Json item = Json::object();
  item["type"] = textOrNull(_row.type);
  item["itemId"] = textOrNull(_row.itemId);
  const auto options = _model.getAvailableMeasurementItemsForItem(&item, true, _row.portionWeight);
  QStringList names;
  QStringList ids;
  for (const auto& unit : options) {
    names << l10n::localizeDefaultName(this, unit->name, u"measurementItem");
    ids << unit->id.value_or(QString());
  }
  const auto& t = l10n::l10n(this);
  QCoro::Task<int> sheet = showActionSheet(this, t.terminalf0da59cd72(), names, t.terminal0ec753be8d());  // "Единица измерения", "Отмена"
  const int chosen = co_await std::move(sheet);
  if (!self || chosen < 0 || chosen >= ids.size()) co_return;
  self->measurementItemChanged(ids[chosen]);
}

// ---- the two row kinds ---------------------------------------------------------------------

QString TransferItemWidget::availabilityText(double available) const {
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
    const auto gram = _model.getMeasurementItemByName(QStringLiteral("гр"));
    unit = l10n::localizeDefaultName(this, gram ? gram->name : QStringLiteral("гр"), u"measurementItem");
  }
  return l10n::l10n(this).terminal747d805a4c(value, unit);  // "Макс. {0} {1}."
}

}  // namespace zelmora::ui
