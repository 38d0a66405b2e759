/*
 * Edits one shipment line held as JSON: the ingredient, quantity, unit, cost, VAT rate and total,
 * with a price-change hint beside the ingredient. Values read from the line live in optional
 * members; an edit changes one of them and calls recalculateTotalCost(), which applies the members
 * to a copy of the line, has ShipmentCosts recompute it, reads the results back, refreshes the
 * widgets and reports the copy through onChanged. The report may destroy the editor, so it comes
 * last there, and callers that go on afterwards check a QPointer. Text being typed is left alone
 * until its keyboard closes.
 */
#include "screens/shipments/shipment_item_widget.h"

#include "components/bottom_sheet.h"
#include "components/long_list_selector.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/default_names.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "screens/shipments/shipment_recognition_hints.h"
#include "screens/shipments/shipments_theme.h"
#include "services/shipments/shipment_costs.h"
#include "state/app_state_model.h"
#include "utils/money.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace zelmora::ui {

// A box of the three-part rows that opens a sheet: the unit and the VAT rate.
class ShipmentSegmentBox final : public QWidget {
 public:
  explicit ShipmentSegmentBox(std::function<void()> onTap, QWidget* parent = nullptr)
      : QWidget(parent), _onTap(std::move(onTap)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    _label = new QLabel(this);
    _label->setAlignment(Qt::AlignCenter);
    _label->setFont(theme::font(15));
    row->addWidget(_label);
    setMinimumHeight(44);
    setCursor(Qt::PointingHandCursor);
  }
  void setText(const QString& text, bool muted) {
    const QString style = QStringLiteral("color:%1;").arg(
        muted ? theme::grey.name() : (theme::isDarkMode() ? theme::white.name() : theme::ink.name()));
    // Compares with the full text, not the label's, because the label may hold an elided form. The
    // style is part of the test so that a theme or muted change still gets through with the same
    // text.
    if (text == _full && style == _style) return;  // a restyle costs more than the whole keystroke
    // The 20 is the layout's left and right margins of 10 each. The floor of 40 keeps some room
    // for text while the box has no real width yet; resizeEvent() elides again from the full text.
    _label->setText(_label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(40, width() - 20)));
    _full = text;
    if (style != _style) _label->setStyleSheet(style);
    _style = style;
  }
  QString text() const { return _full; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::isDarkMode() ? theme::mutedText : shipments_theme::itemBorder, 1));
    p.setBrush(theme::isDarkMode() ? theme::darkSurface : theme::white);
    // The half-pixel inset puts the centre of the 1 px pen in the middle of the edge pixels, so
    // the border is sharp and is not cut off at the widget's edge.
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  }
  void resizeEvent(QResizeEvent*) override {
    _label->setText(_label->fontMetrics().elidedText(_full, Qt::ElideRight, std::max(40, width() - 20)));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap) {
      // Runs a copy, so the function being executed stays alive even if the tap leads to this box
      // being destroyed.
      const auto run = _onTap;
      run();
    }
  }

 private:
  std::function<void()> _onTap;
  QLabel* _label;
  // The text before eliding; text() returns it and a resize starts from it.
  QString _full;
  QString _style;
};

namespace {

// Null for a line that is not an object, so the readers below need no check of their own.
const Json* editorMember(const Json& line, const char* key) {
  return line.is_object() ? json::member(line, key) : nullptr;
}

// A missing key, a null and a value of another type all give no text; an empty string is still a
// text.
std::optional<QString> editorText(const Json& line, const char* key) {
  const Json* v = editorMember(line, key);
  if (!v || !v->is_string()) return std::nullopt;
  return qs(v->get<std::string>());
}

// An unset value becomes a JSON null, so the key stays in the line. The quantity is handled apart
// in recalculateTotalCost().
Json editorTextJson(const std::optional<QString>& v) { return v ? Json(u8(*v)) : Json(); }
Json editorNumberJson(const std::optional<double>& v) { return v ? Json(*v) : Json(); }

// The text as a number, a comma read as the decimal point.
std::optional<double> editorNumber(const QString& text) {
  QString s = text.trimmed();
  s.replace(u',', u'.');
  bool ok = false;
  const double v = s.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// A field of the three-part rows inside its segment's border.
QWidget* editorSegment(QWidget* field, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QStringLiteral("shipmentFieldSegment"));
  // The selector names the frame's object, so the border is not inherited by the field inside. The
  // layout margin of 1 keeps the field from covering that border.
  frame->setStyleSheet(QStringLiteral("#shipmentFieldSegment{border:1px solid %1;}")
                           .arg(theme::isDarkMode() ? theme::mutedText.name() : shipments_theme::itemBorder.name()));
  auto* box = new QVBoxLayout(frame);
  box->setContentsMargins(1, 1, 1, 1);
  field->setParent(frame);
  box->addWidget(field);
  return frame;
}

// A number's plain text: a whole number as given, a real with its decimals (12 but 12.0).
QString editorValueText(const Json* v) {
  if (!v || !v->is_number()) return QString();
  return v->is_number_integer() ? numberText(v->get<qint64>()) : numberText(v->get<double>());
}

// The picker's list of the model's ingredients, one for all the editors of a
// form while the list stays the same: each editor making its own held 500
// copies of the catalog in a form of 500 lines, made again on every notice.
std::shared_ptr<const Json> editorIngredientItems(const AppStateModel& model) {
  struct Made {
    const AppStateModel* model = nullptr;
    // Weak pointers, so the cache does not keep ingredients alive after the catalog drops them.
    std::vector<std::weak_ptr<catalog::Ingredient>> from;
    std::weak_ptr<const Json> items;
  };
  static Made made;
  const catalog::IngredientList now = model.getIngredients();
  const auto same = [](const std::shared_ptr<catalog::Ingredient>& a, const std::weak_ptr<catalog::Ingredient>& b) {
    // Equal ownership means the same object, compared without locking. An expired weak pointer
    // still holds its control block, so a new ingredient that happens to get an old one's address
    // is not taken for it.
    return !a.owner_before(b) && !b.owner_before(a);
  };
  // The list is reused while some editor still holds it and the model has the same ingredient
  // objects in the same order. Once the last holder lets go, lock() gives null and the next call
  // builds the list anew.
  if (auto items = made.items.lock(); items && made.model == &model &&
                                      std::equal(now.begin(), now.end(), made.from.begin(), made.from.end(), same)) {
    return items;
  }
  auto items = std::make_shared<Json>(Json::array());
  for (const auto& ingredient : now) items->push_back(ingredient->toItemMap());
  made = {.model = &model, .from = {now.begin(), now.end()}, .items = items};
  return items;
}

}  // namespace

// ---- the price-change hint -----------------------------------------------------------------

QString ShipmentPriceHint::text() const {
  if (!computed) return QStringLiteral("+0 %");
  // Turns a negative zero into a plain one; otherwise it would pass the sign test and print as
  // "+-0.0 %". A rise of 12.5 reads "+12.5 %", and a fall brings its own minus.
  const double shown = difference == 0 ? 0.0 : difference;
  return (shown >= 0 ? QStringLiteral("+") : QString()) + QString::number(shown, 'f', 1) + QStringLiteral(" %");
}

QColor ShipmentPriceHint::color() const { return difference <= 0 ? theme::green : theme::red; }

// An index built in one pass, for a caller that asks shipmentPriceHint() about many lines and
// would otherwise search the model by name for each.
ShipmentIngredientsByName shipmentIngredientsByName(const AppStateModel& model) {
  ShipmentIngredientsByName out;
  for (const auto& ingredient : model.getIngredients()) out.insert(ingredient->name, ingredient);
  return out;
}

// Compares the line's unit price, tax included, with the previous cost, after bringing it to the
// ingredient's own unit. No hint comes back when either price is missing or the previous one is
// zero, since the change is divided by it.
std::optional<ShipmentPriceHint> shipmentPriceHint(const AppStateModel& model, const ShipmentPriceInputs& in,
                                                   const ShipmentIngredientsByName* ingredients) {
  if (!in.cost || !in.previousCost || *in.previousCost == 0) return std::nullopt;
  double q = *in.cost;
  // The tax is for the whole line, so its share per unit is added: a cost of 100 with a tax of 40
  // on 2 units gives 120. A zero quantity makes this infinite or NaN, which the finite check below
  // catches.
  if (in.tax && in.quantity) q += *in.tax / *in.quantity;
  if (in.name) {
    if (const auto ingredient = ingredients ? ingredients->value(*in.name) : model.getIngredientByName(*in.name)) {
      const auto own = model.getMeasurementItemById(ingredient->measurementItemId);
      const auto lineUnit = in.measurementItemId ? model.getMeasurementItemById(*in.measurementItemId) : nullptr;
      if (own && lineUnit && own->id != lineUnit->id) {
        // A unit is a root when it names no root or names itself. Conversion happens just between
        // a unit and its direct root; two units under a common root, or unrelated ones, leave the
        // price as it is.
        const bool lineIsRoot = !lineUnit->rootMeasurementItemId || lineUnit->rootMeasurementItemId == lineUnit->id;
        const bool ownIsRoot = !own->rootMeasurementItemId || own->rootMeasurementItemId == own->id;
        // A box of 10 kg priced per box becomes a price per kg, and back.
        if (!lineIsRoot && lineUnit->rootMeasurementItemId == own->id && lineUnit->weightInRoot) {
          q /= lineUnit->weightInRoot->toDouble();
        }
        // The opposite case: the line is priced per root unit and the ingredient is kept in a
        // larger one. At 12 per kg, an ingredient kept in boxes of 10 kg is compared at 120.
        if (!ownIsRoot && own->rootMeasurementItemId == lineUnit->id && own->weightInRoot) {
          q *= own->weightInRoot->toDouble();
        }
      }
    }
  }
  ShipmentPriceHint hint;
  const double previous = *in.previousCost;
  // The change in tenths of a percent: 100 against a previous 80 is 20 / 80 * 100 * 10 = 250,
  // which ends as a difference of 25.
  const double raw = (q - previous) / previous * 100 * 10;
  if (!std::isfinite(previous) || !std::isfinite(q) || !std::isfinite(raw)) {
    // A change that cannot be worked out still gives a hint, shown as "+0 %". The test stands
    // before the rounding so that no infinity or NaN gets there.
    hint.computed = false;
    return hint;
  }
  hint.difference = money::roundToWholeUnits(raw) / 10;
  return hint;
}

// ---- the editor ----------------------------------------------------------------------------

ShipmentItemWidget::ShipmentItemWidget(AppStateModel& model, Inputs inputs, QWidget* parent)
    : Screen(parent),
      _model(model),
      _in(std::move(inputs)),
      _quantityText(std::make_unique<keyboard::KeyboardTextController>()),
      _costText(std::make_unique<keyboard::KeyboardTextController>()),
      _taxText(std::make_unique<keyboard::KeyboardTextController>()),
      _totalText(std::make_unique<keyboard::KeyboardTextController>()) {
  setObjectName(QStringLiteral("shipmentItemWidget"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // always the height of its content
  // The rest of the class dereferences the line without a check, so a missing one is replaced by
  // an empty object here.
  if (!_in.line) _in.line = std::make_shared<Json>(Json::object());
  const auto& t = l10n::l10n(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _content = new QWidget(this);
  _content->setObjectName(QStringLiteral("shipmentItemContent"));
  outer->addWidget(_content);
  _column = new QVBoxLayout(_content);
  _column->setContentsMargins(0, 8, 0, 12);
  _column->setSpacing(8);

  _pickerRow = new QWidget(_content);
  auto* pickerRow = new QHBoxLayout(_pickerRow);
  pickerRow->setContentsMargins(0, 0, 0, 0);
  pickerRow->setSpacing(10);
  _priceHint = new QLabel(_pickerRow);
  _priceHint->setObjectName(QStringLiteral("shipmentPriceHint"));
  _priceHint->setFont(theme::font(18, QFont::Bold));
  pickerRow->addWidget(_priceHint, 0, Qt::AlignVCenter);
  _column->addWidget(_pickerRow);

  // The boxes' handlers and the sheets they open can outlast this widget, so they hold a guarded
  // pointer rather than `this`.
  QPointer<ShipmentItemWidget> self(this);
  auto* first = new QWidget(_content);
  auto* firstRow = new QHBoxLayout(first);
  firstRow->setContentsMargins(0, 0, 0, 0);
  firstRow->setSpacing(0);
  // Tracking is off for the quantity because its text is never rewritten from the calculated line,
  // so there is no typing to protect from it.
  _quantityField = makeField(_quantityText.get(), t.terminal5ae5e234e7(),  // "Кол-во"
                             [this](const QString& s) { quantityTextChanged(s); }, false, true);
  _unitBox = new ShipmentSegmentBox([self] {
    if (self) self->openMeasurementItemSheet();
  }, first);
  _unitBox->setObjectName(QStringLiteral("shipmentUnitBox"));
  _costField = makeField(_costText.get(), t.terminal2da1d17d10(),  // "Стоимость"
                         [this](const QString& s) { costTextChanged(s); }, true, true);
  firstRow->addWidget(editorSegment(_quantityField, first), 1);
  firstRow->addWidget(_unitBox, 1);
  firstRow->addWidget(editorSegment(_costField, first), 1);
  _column->addWidget(first);

  auto* second = new QWidget(_content);
  auto* secondRow = new QHBoxLayout(second);
  secondRow->setContentsMargins(0, 0, 0, 0);
  secondRow->setSpacing(0);
  // The tax is a result, not an input: the field is disabled, its change handler does nothing, and
  // _syncController() fills it after each recalculation.
  _taxField = makeField(_taxText.get(), t.terminal580e285c8e(), [](const QString&) {}, false, false);  // "Налог"
  _taxTypeBox = new ShipmentSegmentBox([self] {
    if (self) self->openTaxTypeSheet();
  }, second);
  _taxTypeBox->setObjectName(QStringLiteral("shipmentTaxTypeBox"));
  _totalField = makeField(_totalText.get(), t.terminal3b5143902e(),  // "Всего"
                          [this](const QString& s) { totalTextChanged(s); }, true, true);
  secondRow->addWidget(editorSegment(_taxField, second), 1);
  secondRow->addWidget(_taxTypeBox, 1);
  secondRow->addWidget(editorSegment(_totalField, second), 1);
  _column->addWidget(second);

  auto* rule = new QWidget(_content);
  rule->setFixedHeight(1);
  rule->setAttribute(Qt::WA_StyledBackground);
  rule->setStyleSheet(QStringLiteral("background:%1;")
      .arg(theme::isDarkMode() ? theme::glint(0x33).name(QColor::HexArgb)
                                                                              : theme::divider.name(QColor::HexArgb)));
  _column->addWidget(rule);

  _quantityField->setObjectName(QStringLiteral("shipmentQuantityField"));
  _costField->setObjectName(QStringLiteral("shipmentCostField"));
  _taxField->setObjectName(QStringLiteral("shipmentTaxField"));
  _totalField->setObjectName(QStringLiteral("shipmentTotalField"));

  // Must follow the creation of the fields: it ends in _syncCostControllers(), which asks the cost
  // and total fields whether they have the keyboard.
  _readItem();
  // The quantity text is written once; typing owns it from then on.
  _quantityText->setText(editorValueText(editorMember(*_in.line, "quantity")));
  // The ingredients and units the row names and prices by (catalog), the language (session); the picker and
  // hints are made again only when what they show changes, the rest is set in place.
  listenTo(model, area::catalog | area::session);
  rebuild();
}

// Members are destroyed before the QWidget base deletes the children, so without the explicit
// delete the fields would outlive the controllers owned by the unique_ptr members.
ShipmentItemWidget::~ShipmentItemWidget() {
  // The fields refer to the controllers: they go first.
  delete _content;
  // rebuild() returns at once while this is null.
  _content = nullptr;
}

// Builds a numeric field on a controller owned by the editor. The controller is brought up to date
// before `changed` runs, because the recalculation that follows reads the controllers' texts. With
// `editingTracked`, the controller is in _editing from the keyboard's opening to its closing,
// which holds back _syncController().
keyboard::VirtualKeyboardTextField* ShipmentItemWidget::makeField(keyboard::KeyboardTextController* controller,
                                                                  const QString& placeholder,
                                                                  std::function<void(const QString&)> changed,
                                                                  bool editingTracked, bool enabled) {
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = controller;
  o.onChanged = [controller, changed](const QString& text, const keyboard::TextValue& value) {
    if (controller->text() != text) controller->setValue(value);
    changed(text);
  };
  o.onClear = [controller, changed] {
    controller->clear();
    changed(QString());
  };
  o.placeholder = placeholder;
  // Digits must come first, then at most one point or comma: "12", "12," and "12,5" match, ",5"
  // and "-3" do not. The trailing separator has to be allowed, as it is a step on the way to
  // "12,5".
  o.numberInputRegex = QStringLiteral("^[0-9]+([.,]?[0-9]*)?$");
  o.showClearButton = false;
  o.enabled = enabled;
  o.flat = true;
  o.fontSize = 15;
  o.margin = QMargins();
  if (editingTracked) {
    QPointer<ShipmentItemWidget> self(this);
    o.onKeyboardShown = [self, controller] {
      if (self) self->_editing.insert(controller);
    };
    o.onKeyboardHidden = [self, controller] {
      if (self && !self->isDisposed()) self->_finishKeyboardEditing(controller);
    };
  }
  return new keyboard::VirtualKeyboardTextField(std::move(o), _content);
}

QSize ShipmentItemWidget::sizeHint() const {
  const QLayout* outer = layout();
  QSize hint = outer->totalSizeHint();
  // The vertical size policy is fixed, so this hint decides the height. Wrapped content needs a
  // height for the width actually given, which is known after the first resize; until then the
  // layout's own hint serves.
  if (_laidOutWidth > 0 && outer->hasHeightForWidth()) hint.setHeight(outer->totalHeightForWidth(_laidOutWidth));
  return hint;
}

void ShipmentItemWidget::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  // Our own updateGeometry() may bring a resize that changes just the height. Stopping here keeps
  // that from asking for another layout round.
  if (width() == _laidOutWidth) return;
  _laidOutWidth = width();
  updateGeometry();  // the height at the new width
}

// Takes a new line from the form; a null keeps the present one and reads it again. The quantity
// text is not rewritten, so a half-typed "12," survives the form handing the line back.
void ShipmentItemWidget::setLine(std::shared_ptr<Json> line) {
  if (line) _in.line = std::move(line);
  _readItem();
  rebuild();
}

void ShipmentItemWidget::_readItem() {
  const Json& line = *_in.line;
  _name = editorText(line, "ingredientName");
  _ingredientId = editorText(line, "ingredientId");
  _measurementItemId = editorText(line, "measurementItemId");
  _quantity = shipments::ShipmentCosts::number(line, "quantity");
  _cost = shipments::ShipmentCosts::number(line, "cost");
  _baseCost = shipments::ShipmentCosts::number(line, "baseCost");
  // A line without a base cost starts from its cost, so the first recalculation has a price to
  // work from.
  if (!_baseCost) _baseCost = _cost;
  _spreadDeliveryCost = shipments::ShipmentCosts::number(line, "spreadedDeliveryCost").value_or(0.0);
  _previousCost = shipments::ShipmentCosts::number(line, "previousCost");
  _taxType = shipments::ShipmentCosts::number(line, "taxType");
  _tax = shipments::ShipmentCosts::number(line, "tax");
  _totalItemCost = shipments::ShipmentCosts::number(line, "totalItemCost");
  // Has to be set before the two syncs below, which take their values from _shown and not from the
  // members.
  _shown = line;
  _syncCostControllers();
  _syncController(_taxText.get(), "tax", nullptr);
}

// The common end of the edits. It works on a copy, so _in.line is not changed here and the new
// state reaches the form through the report. Keys the editor does not know stay in the copy as
// they were.
void ShipmentItemWidget::recalculateTotalCost() {
  Json copy = *_in.line;
  if (!copy.is_object()) copy = Json::object();
  copy["ingredientId"] = editorTextJson(_ingredientId);
  copy["ingredientName"] = editorTextJson(_name);
  copy["measurementItemId"] = editorTextJson(_measurementItemId);
  // An emptied quantity is no quantity: no key, rather than a null.
  if (_quantity) {
    copy["quantity"] = *_quantity;
  } else {
    copy.erase("quantity");
  }
  copy["baseCost"] = editorNumberJson(_baseCost);
  copy["spreadedDeliveryCost"] = _spreadDeliveryCost;
  copy["taxType"] = editorNumberJson(_taxType);
  copy["previousCost"] = editorNumberJson(_previousCost);
  shipments::ShipmentCosts::recalculateItem(copy);
  _baseCost = shipments::ShipmentCosts::number(copy, "baseCost");
  _cost = shipments::ShipmentCosts::number(copy, "cost");
  _tax = shipments::ShipmentCosts::number(copy, "tax");
  _totalItemCost = shipments::ShipmentCosts::number(copy, "totalItemCost");
  // Set before the syncs, which read it. The cost the user is typing is not overwritten by them,
  // while the tax and the other amounts follow at once.
  _shown = copy;
  rebuild();
  _syncCostControllers();
  _syncController(_taxText.get(), "tax", nullptr);
  if (_in.onChanged) {
    const auto report = _in.onChanged;  // the form may rebuild this editor
    report(std::move(copy));
  }
}

// Writes a calculated value into a field unless the user is busy in it. `focus` may be null, as
// for the tax, which cannot be typed. A value that is missing or not a number empties the text.
void ShipmentItemWidget::_syncController(keyboard::KeyboardTextController* controller, const char* key,
                                         keyboard::VirtualKeyboardTextField* focus) {
  if (_editing.contains(controller)) return;
  if (focus && focus->hasKeyboardFocus()) return;
  const Json* v = editorMember(_shown, key);
  if (v && v->is_number()) {
    const std::optional<double> shown = editorNumber(controller->text());
    if (shown && *shown == v->get<double>()) return;  // 12,5 stays for 12.5
  }
  const QString text = editorValueText(v);
  if (controller->text() != text) controller->setText(text);
}

void ShipmentItemWidget::_syncCostControllers() {
  _syncController(_costText.get(), "cost", _costField);
  _syncController(_totalText.get(), "totalItemCost", _totalField);
}

void ShipmentItemWidget::_finishKeyboardEditing(keyboard::KeyboardTextController* controller) {
  // Removed first, or the sync would still skip this controller. The typed text then gives way to
  // the calculated value where the two differ as numbers.
  _editing.remove(controller);
  _syncCostControllers();
}

void ShipmentItemWidget::quantityTextChanged(const QString& text) {
  // Not a number (the empty text too): no quantity.
  _quantity = editorNumber(text);
  recalculateTotalCost();
}

void ShipmentItemWidget::costTextChanged(const QString& text) {
  const double p = editorNumber(text).value_or(0.0);
  const double q = _quantity.value_or(0.0);
  // The typed cost includes the unit's share of delivery, which is taken off to get the base cost:
  // 110 typed with a delivery of 20 on 2 units gives 110 - 10 = 100. Without a positive quantity
  // there is no share, and the base cost does not go below zero.
  const double deliveryPerUnit = q > 0 ? _spreadDeliveryCost / q : 0.0;
  _baseCost = std::max(0.0, p - deliveryPerUnit);
  recalculateTotalCost();
}

void ShipmentItemWidget::totalTextChanged(const QString& text) {
  if (_quantity && *_quantity == 0) return;  // nothing to divide by: the text only shows
  const double p = editorNumber(text).value_or(0.0);
  // A missing quantity counts as one unit, unlike a zero, which has returned above.
  const double q = _quantity.value_or(1.0);
  const double t = _taxType.value_or(0.0);
  // Works back from the total to the price of one unit before delivery and tax, the rate being a
  // fraction. A total of 260 with a delivery of 20, 2 units and a rate of 0.2 gives 240 / 2.4 =
  // 100.
  _baseCost = std::max(0.0, (p - _spreadDeliveryCost) / (q * (1 + t)));
  recalculateTotalCost();
}

void ShipmentItemWidget::taxTypeChanged(std::optional<double> value) {
  _taxType = value;
  recalculateTotalCost();
}

void ShipmentItemWidget::measurementItemChosen(std::optional<QString> id) {
  if (id) {
    // The unit's id and name go into the shared line itself, not just the member:
    // recalculateTotalCost() copies that line and does not write "measurementItem", so the name
    // reaches the report this way. A unit the model does not know gets an empty name.
    _measurementItemId = id;
    QString name;
    if (const auto unit = _model.getMeasurementItemById(*id)) name = unit->name;
    if (!_in.line->is_object()) *_in.line = Json::object();
    (*_in.line)["measurementItemId"] = u8(*id);
    (*_in.line)["measurementItem"] = u8(name);
  }
  recalculateTotalCost();
}

void ShipmentItemWidget::ingredientChosen(const Json& item) {
  const std::optional<QString> itemId = editorText(item, "itemId");
  std::shared_ptr<catalog::Ingredient> found;
  if (itemId) {
    for (const auto& ingredient : _model.getIngredients()) {
      if (ingredient->id == itemId) {
        found = ingredient;
        break;
      }
    }
  }
  QPointer<ShipmentItemWidget> self(this);
  if (found) {
    _name = editorText(item, "itemName");
    _ingredientId = itemId;
    // The old ingredient's price must not be compared with the new one's. Without an organization,
    // or without a cost for it, the previous cost stays unset and the price hint is hidden.
    _previousCost.reset();
    if (_in.organizationId) {
      if (const auto* cost = found->costsPerOrganization.find(*_in.organizationId); cost && *cost) {
        _previousCost = (*cost)->toDouble();
      }
    }
    recalculateTotalCost();
  }
  // The report inside recalculateTotalCost() may have destroyed this editor, hence the check. An
  // item the model does not list changes nothing, but the keyboard still opens on the quantity.
  if (self && _quantityField) _quantityField->showKeyboard();
}

QCoro::Task<void> ShipmentItemWidget::openTaxTypeSheet() {
  // Kept in the coroutine's own copy: the names are made in the same order, so the index the sheet
  // returns points at the right rate after the wait.
  const Json rates = AppStateModel::getTaxTypes();
  QStringList names;
  for (const Json& rate : rates) names << l10n::localizeTerminalMessage(this, qs(rate.value("name", std::string())));
  QPointer<ShipmentItemWidget> self(this);
  const auto& t = l10n::l10n(this);
  QCoro::Task<int> sheet = showActionSheet(this, t.terminal3d6200ec18(), names, t.terminal0ec753be8d());  // "Ставка налогообложения", "Отмена"
  const int chosen = co_await std::move(sheet);
  // The editor may be gone or disposed by the time the sheet closes. An index outside the list
  // means no rate was picked, and the line is left as it is.
  if (!self || self->isDisposed() || chosen < 0 || chosen >= int(rates.size())) co_return;
  self->taxTypeChanged(rates[std::size_t(chosen)]["value"].get<double>());
}

QCoro::Task<void> ShipmentItemWidget::openMeasurementItemSheet() {
  // The units on offer depend on the ingredient, so there is nothing to open before one is named.
  if (!_name || _name->isEmpty()) co_return;
  const auto ingredient = _model.getIngredientByName(*_name);
  const auto units = _model.getAvailableMeasurementItemsForIngredient(ingredient.get());
  QStringList names;
  for (const auto& unit : units) names << l10n::localizeDefaultName(this, unit->name, u"measurementItem");
  QPointer<ShipmentItemWidget> self(this);
  const auto& t = l10n::l10n(this);
  QCoro::Task<int> sheet = showActionSheet(this, t.terminalf0da59cd72(), names, t.terminal0ec753be8d());  // "Единица измерения", "Отмена"
  const int chosen = co_await std::move(sheet);
  if (!self || self->isDisposed()) co_return;
  std::optional<QString> id;
  if (chosen >= 0 && chosen < int(units.size())) id = units[std::size_t(chosen)]->id;
  // Dismissed or not, the line is recomputed and reported.
  self->measurementItemChosen(id);
}

void ShipmentItemWidget::refreshPicker() {
  // A line that carries a recognition index but has no ingredient id yet asks the user to choose
  // one; other lines get the neutral placeholder.
  const bool recognised = [&] {
    const Json* v = editorMember(*_in.line, "recognitionSourceIndex");
    return v && v->is_number_integer();
  }();
  PickerShown shown{.ingredientId = _ingredientId,
                    .name = _name && !_name->isEmpty() ? _name : std::nullopt,
                    .placeholder = recognised && !_ingredientId ? QStringLiteral("Выберите ингредиент")
                                                                : QStringLiteral("Ингредиент"),
                    .items = editorIngredientItems(_model),
                    .warehouseId = _in.warehouseId,
                    .organizationId = _in.organizationId};
  // rebuild() runs on each keystroke, so the picker is replaced only when something it shows has
  // changed.
  if (_picker && _pickerShown == shown) return;
  LongListSelectorOptions o;
  o.items = shown.items;
  o.title = QStringLiteral("Выбор ингредиента");
  QPointer<ShipmentItemWidget> self(this);
  o.onItemSelected = [self](const Json& item) {
    if (self) self->ingredientChosen(item);
  };
  // The picker's clear button removes the whole line instead of emptying the ingredient. The
  // handler is copied first, because removing the line may destroy this editor and _in with it.
  o.onClear = [self] {
    if (self && self->_in.onRemove) {
      const auto remove = self->_in.onRemove;
      remove(self->_in.line);
    }
  };
  o.selectedItemId = shown.ingredientId;
  o.selectedItemName = shown.name;
  o.warehouseId = _in.warehouseId;
  o.organizationId = _in.organizationId;
  o.placeholder = shown.placeholder;
  o.showClearButton = true;
  o.showChevron = false;
  o.boldName = true;
  auto* picker = new LongListSelectorWidget(std::move(o), _pickerRow);
  picker->setObjectName(QStringLiteral("shipmentIngredientPicker"));
  auto* row = static_cast<QHBoxLayout*>(_pickerRow->layout());
  if (_picker) {
    row->removeWidget(_picker);
    _picker->hide();
    // Deleted later, not now: choosing an ingredient leads through recalculateTotalCost() and
    // rebuild() to this place while the old picker's own callback is still running.
    _picker->deleteLater();
  }
  _picker = picker;
  _pickerShown = std::move(shown);
  row->insertWidget(0, picker, 1);
}

void ShipmentItemWidget::refreshHints() {
  // The pills are worked out first and compared together with the theme, so the hints widget is
  // made again just when its content or colours would differ.
  HintsShown shown{ShipmentRecognitionHints::pills(_model, _content, *_in.line, _in.recognitionOperationId),
                   theme::isDarkMode()};
  if (_hints && _hintsShown == shown) return;
  auto* hints = new ShipmentRecognitionHints(_model, *_in.line, _in.recognitionOperationId, _content);
  if (_hints) {
    _column->removeWidget(_hints);
    _hints->hide();
    _hints->deleteLater();
  }
  _hints = hints;
  _hintsShown = std::move(shown);
  // Index 1 is the place right under the picker row and above the quantity row.
  _column->insertWidget(1, hints);
}

void ShipmentItemWidget::refreshPriceHint() {
  // The values are given by position and must keep the order of the fields in ShipmentPriceInputs.
  const auto hint = shipmentPriceHint(_model, {_name, _measurementItemId, _cost, _tax, _quantity, _previousCost});
  _priceHint->setVisible(bool(hint));
  if (!hint) return;
  _priceHint->setText(hint->text());
  const QString style = QStringLiteral("color:%1;").arg(hint->color().name());
  // The colour depends on the change's direction and the theme, so most keystrokes leave it alone
  // and the costly restyle is skipped.
  if (style == _priceHintStyle) return;
  _priceHint->setStyleSheet(style);
  _priceHintStyle = style;
}

void ShipmentItemWidget::rebuild() {
  if (!_content) return;
  const bool hidden = shipments::ShipmentCosts::isHidden(*_in.line);
  _content->setVisible(!hidden);
  // A hidden line takes no height in the form but keeps its editor. Its widgets are not refreshed
  // meanwhile; the first rebuild after it is shown again catches up.
  setMaximumHeight(hidden ? 0 : QWIDGETSIZE_MAX);
  if (hidden) return;
  refreshPicker();
  refreshPriceHint();
  refreshHints();

  // The unit and the rate as named in the lists, grey while unset.
  QString unit;
  if (_measurementItemId && !_measurementItemId->isEmpty()) {
    for (const auto& item : _model.getMeasurementItems()) {
      if (item->id == _measurementItemId) {
        unit = item->name;
        break;
      }
    }
  }
  const bool unitUnset = !_measurementItemId || _measurementItemId->isEmpty();
  _unitBox->setText(unit.isEmpty() ? l10n::l10n(this).terminalbf5df12543()  // "Ед. изм."
                                    : l10n::localizeDefaultName(this, unit, u"measurementItem"),
                    unitUnset);
  QString rate = QStringLiteral("Ставка");
  if (_taxType) {
    for (const Json& entry : AppStateModel::getTaxTypes()) {
      const Json& v = entry["value"];
      // The rate is matched by exact value, and one that is not in the list keeps the general
      // caption set above.
      if (v.is_number() && v.get<double>() == *_taxType) {
        rate = qs(entry.value("name", std::string()));
        break;
      }
    }
  }
  _taxTypeBox->setText(l10n::localizeTerminalMessage(this, rate), !_taxType);
}

QString ShipmentItemWidget::quantityText() const { return _quantityText->text(); }
QString ShipmentItemWidget::costText() const { return _costText->text(); }
QString ShipmentItemWidget::taxText() const { return _taxText->text(); }
QString ShipmentItemWidget::totalText() const { return _totalText->text(); }
// The boxes give their full text here, even when the label shows an elided one.
QString ShipmentItemWidget::unitText() const { return _unitBox->text(); }
QString ShipmentItemWidget::taxTypeText() const { return _taxTypeBox->text(); }

}  // namespace zelmora::ui
