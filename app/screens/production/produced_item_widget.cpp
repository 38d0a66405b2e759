#include "screens/production/produced_item_widget.h"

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

constexpr const char* kQuantityFilter = "^[0-9]+([.,]?[0-9]*)?$";

std::optional<double> numberOrNone(const Json& n) {
  return n.is_number() ? std::optional<double>(n.get<double>()) : std::nullopt;
}

}  // namespace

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
  _row = stock::ProducedItemRow::fromMap(map, &shown);
  _quantity->setText(shown);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 6, 0, 6);
  column->setSpacing(8);
  buildPicker();

  _second = new QWidget(this);
  column->addWidget(_second);
  auto* line = new QHBoxLayout(_second);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = _quantity;
  o.placeholder = l10n::l10n(this).terminal5ae5e234e7();  // "Кол-во"
  o.numberInputRegex = QString::fromLatin1(kQuantityFilter);
  o.showClearButton = false;
  QPointer<ProducedItemWidget> self(this);
  o.onChanged = [self](const QString& text, const keyboard::TextValue&) {
    if (self) self->quantityChanged(text);
  };
  o.onClear = [] {};
  _quantityField = new keyboard::VirtualKeyboardTextField(std::move(o));
  _quantityField->setObjectName(QStringLiteral("producedQuantityField"));
  line->addWidget(_quantityField, 3);
  auto* unitBox = new StockUnitBox(QStringLiteral("produced"), [self] {
    if (!self) return;
    QCoro::Task<void> sheet = self->openUnitSheet();
    Q_UNUSED(sheet);
  });
  _unitBox = unitBox;
  _unitName = unitBox->nameLabel();
  _unitGrams = unitBox->gramsLabel();
  line->addWidget(_unitBox, 2);
  refresh();
}

ProducedItemWidget::~ProducedItemWidget() = default;

LongListSelectorWidget* ProducedItemWidget::picker() const { return _picker; }

void ProducedItemWidget::setNameSuffix(const QString& suffix) {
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
  u.preparationPortionWeight = [m](const QString& id) -> std::optional<double> {
    const auto preparation = m->getPreparationById(id);
    return preparation ? preparation->portionWeight() : std::nullopt;
  };
  return u;
}

void ProducedItemWidget::buildPicker() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  LongListSelectorOptions o;
  o.items = _items;
  o.title = QStringLiteral("Выбор позиции");
  o.placeholder = QStringLiteral("Позиция");
  o.icon = BarIcon::BulletList;
  o.selectedItemId = _row.itemId;
  o.selectedItemName = _row.name;
  o.warehouseId = _warehouseId;
  o.organizationId = _organizationId;
  o.showClearButton = true;
  o.boldName = true;
  QPointer<ProducedItemWidget> self(this);
  o.onClear = [self] {
    if (self && self->_onRemove) self->_onRemove();
  };
  o.onItemSelected = [self](const Json& item) {
    if (self) self->pick(item);
  };
  auto* picker = new LongListSelectorWidget(std::move(o), this);
  picker->setObjectName(QStringLiteral("producedItemPicker") + _suffix);
  if (_picker) {
    column->replaceWidget(_picker, picker);
    _picker->hide();
    _picker->deleteLater();
  } else {
    column->insertWidget(0, picker);
  }
  _picker = picker;
}

void ProducedItemWidget::refresh() {
  const bool picked = _row.itemId.has_value();
  _second->setVisible(picked);
  if (!picked) return;
  const auto& t = l10n::l10n(this);
  const auto unit = _row.measurementItemId ? _model.getMeasurementItemById(*_row.measurementItemId) : nullptr;
  bool chosen = true;
  if (_row.inPortions()) {
    _unitName->setText(l10n::localizeDefaultName(this, QStringLiteral("порц."), u"measurementItem"));
  } else if (unit) {
    _unitName->setText(l10n::localizeDefaultName(this, unit->name, u"measurementItem"));
  } else {
    _unitName->setText(t.terminalbf5df12543());  // "Ед. изм."
    chosen = false;
  }
  _unitName->setFont(chosen ? theme::font(16, QFont::Bold) : theme::font(14));
  QPalette pal = _unitName->palette();
  pal.setColor(QPalette::WindowText, chosen ? (theme::isDarkMode() ? theme::white : theme::black) : theme::grey);
  _unitName->setPalette(pal);
  const std::optional<double> grams = _row.inPortions() ? numberOrNone(_row.quantity) : std::nullopt;
  _unitGrams->setVisible(grams.has_value());
  if (grams) _unitGrams->setText(stockDocumentGrams(this, *grams));
}

void ProducedItemWidget::updateParent() {
  if (_row.name && _onChange) _onChange(_row.toMap());
}

void ProducedItemWidget::pick(const Json& item) {
  _row.pick(item, units());
  _quantity->setText(_row.quantityText());
  buildPicker();
  refresh();
  if (_row.itemId) {
    // Reported once for each list the chosen id is found in.
    const QString id = *_row.itemId;
    for (const auto& ingredient : _model.getIngredients())
      if (ingredient->id == id) {
        updateParent();
        break;
      }
    if (_model.getPreparationById(id)) updateParent();
    for (const auto& product : _model.getProducts(true))
      if (product->realId == id) {
        updateParent();
        break;
      }
  }
  if (_quantityField) _quantityField->setFocus(Qt::OtherFocusReason);
}

void ProducedItemWidget::quantityChanged(const QString& text) {
  _row.quantityChanged(stock::readProducedQuantity(text));
  refresh();
  if (_onChange) _onChange(_row.toMap());
}

void ProducedItemWidget::measurementItemChanged(const QString& unitId) {
  _row.measurementItemChanged(unitId, units());
  _quantity->setText(_row.quantityText());
  refresh();
  if (_onChange) _onChange(_row.toMap());
}

std::vector<std::pair<QString, QString>> ProducedItemWidget::unitChoices() const {
  Json item = Json::object();
  item["type"] = _row.type ? Json(u8(*_row.type)) : Json();
  item["itemId"] = _row.itemId ? Json(u8(*_row.itemId)) : Json();
  std::vector<std::pair<QString, QString>> out;
  for (const auto& unit : _model.getAvailableMeasurementItemsForItem(&item, true, numberOrNone(_row.portionWeight)))
    out.emplace_back(unit->id.value_or(QString()), l10n::localizeDefaultName(this, unit->name, u"measurementItem"));
  return out;
}

QCoro::Task<void> ProducedItemWidget::openUnitSheet() {
  QPointer<ProducedItemWidget> self(this);
  const auto choices = unitChoices();
  QStringList names;
  for (const auto& [id, name] : choices) names << name;
  const auto& t = l10n::l10n(this);
  QCoro::Task<int> sheet = showActionSheet(this, t.terminalf0da59cd72(), names, t.terminal0ec753be8d());  // "Единица измерения", "Отмена"
  const int chosen = co_await std::move(sheet);
  if (!self || chosen < 0 || chosen >= int(choices.size())) co_return;
  self->measurementItemChanged(choices[std::size_t(chosen)].first);
}

}  // namespace zelmora::ui
