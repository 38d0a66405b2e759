/*
 * Turns a reservation's preorder JSON into a read-only block of product rows and, separately,
 * supplies a field for editing a price. ReservationPreorder parses the lines once in its
 * constructor, then lays out single products first and constructor groups after them, with the
 * applied modifier options under their product. Tapping a single product looks it up in the model
 * and passes it to a hook that other code installs. ReservationPreorderPriceInput reports typed
 * prices through onPriceChanged and leaves it to its owner to call setPrice().
 */
#include "components/reservations/reservation_preorder.h"

#include "components/account_currency.h"
#include "components/device_mode.h"
#include "components/elided_label.h"
#include "components/product_picture.h"
#include "components/reservations/reservation_theme.h"
#include "components/tap_area.h"
#include "components/reservations/reservation_card_hooks.h"
#include "components/reservations/reservation_price_text.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelmora::ui {

namespace s = zelmora::sales;

// One set of hooks shared by the whole program and created on first use, which avoids any
// dependence on the order of static initialisation.
ReservationCardHooks& ReservationCardHooks::instance() {
  static ReservationCardHooks hooks;
  return hooks;
}

namespace {

const QColor kPreorderGrey = theme::systemGrey;

QLabel* preorderLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, const char* name,
                      QWidget* parent = nullptr) {
  // The object name also decides the kind of label: a price must stay whole and is sized by
  // fitPrice(), while other texts may be elided. Renaming "preorderPrice" at a call would change
  // how that text is drawn.
  QLabel* l = QLatin1String(name) == QLatin1String("preorderPrice") ? new QLabel(text, parent) : new ElidedLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setFont(theme::font(size, weight));
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

ProductPicture* preorderPicture(QString url, bool dark) {
  auto* picture = new ProductPicture(std::move(url), dark);
  picture->setObjectName(QStringLiteral("preorderPicture"));
  return picture;
}

// The quantity in heavy type on a rounded badge.
class PreorderQuantityBadge final : public QLabel {
 public:
  PreorderQuantityBadge(const QString& text, bool compact, bool dark, QWidget* parent = nullptr) : QLabel(text, parent), _dark(dark) {
    setObjectName(QStringLiteral("preorderQuantityBadge"));
    setFont(theme::font(compact ? 11 : 13, QFont::Black));
    setAlignment(Qt::AlignCenter);
    setContentsMargins(compact ? 5 : 8, compact ? 1 : 3, compact ? 5 : 8, compact ? 1 : 3);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, dark ? theme::white : theme::nearBlack);
    setPalette(pal);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_dark ? theme::raisedDark : reservation_theme::lineFill);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    // Ends this painter before the base class opens its own on the same widget; Qt allows one
    // active painter per widget at a time.
    p.end();
    QLabel::paintEvent(e);
  }

 private:
  bool _dark;
};

// The rounded box of the block.
class PreorderBox final : public QWidget {
 public:
  PreorderBox(bool dark, QWidget* parent = nullptr) : QWidget(parent), _dark(dark) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_dark ? theme::cardDark : reservation_theme::boxFill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
  }

 private:
  bool _dark;
};

// A price keeps its whole text: it is shrunk to fit 200 px (156 on a phone held upright).
void fitPrice(QLabel* price, bool wide) {
  // The text and font must be set before this call, and the font in pixels: pixelSize() is -1 for
  // one set in points, and the loop would not run. It steps down 1 px at a time and stops at 8, so
  // a very long price can still exceed the cap.
  const int cap = wide ? 200 : 156;
  QFont f = price->font();
  while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(price->text()) > cap) f.setPixelSize(f.pixelSize() - 1);
  price->setFont(f);
  // A 120 px text gets a width of 122; one still wider than the cap at 8 px gets just the cap and
  // is cut off.
  price->setFixedWidth(std::min(cap, QFontMetrics(f).horizontalAdvance(price->text()) + 2));
}

double productQuantity(const s::Product& product) { return product.quantity ? product.quantity->toDouble() : 1.0; }

}  // namespace

ReservationPreorder::ReservationPreorder(AppStateModel& model, std::shared_ptr<const Json> preorder, bool isDark,
                                         QWidget* parent)
    : QWidget(parent), _model(model), _preorder(std::move(preorder)), _dark(isDark) {
  setObjectName(QStringLiteral("reservationPreorder"));
  _products = products(_preorder.get());
  build();
}

// Null, a value that is not an object and a missing or non-array "productsOrdered" all give an
// empty list. Entries are read one by one, so one that fromJson() throws on is logged and left out
// while the others stay.
std::vector<ReservationPreorder::ProductPtr> ReservationPreorder::products(const Json* preorder) {
  std::vector<ProductPtr> out;
  if (!preorder || !preorder->is_object()) return out;
  const auto it = preorder->find("productsOrdered");
  if (it == preorder->end() || !it->is_array()) return out;
  for (const Json& line : *it) {
    if (!line.is_object()) continue;
    try {
      const auto id = line.find("_id");
      const QString lineId = id != line.end() && id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString();
      out.push_back(s::Product::fromJson(line, lineId));
    } catch (...) {
      debugLog(u"Could not read a preorder line: " + errorText(std::current_exception()));
    }
  }
  return out;
}

// Groups keep the order in which their ids first appear, and products keep their order inside a
// group: ids A, B, A give A with the first and third product, then B with the second. Products
// without a constructor id are left out; build() gives them rows of their own.
std::vector<std::pair<QString, std::vector<ReservationPreorder::ProductPtr>>>
ReservationPreorder::getGroupedConstructorProducts(const std::vector<ProductPtr>& products) {
  std::vector<std::pair<QString, std::vector<ProductPtr>>> groups;
  for (const ProductPtr& p : products) {
    if (!p->constructorId) continue;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == *p->constructorId; });
    if (it == groups.end()) {
      groups.emplace_back(*p->constructorId, std::vector<ProductPtr>{});
      // emplace_back() may move the storage and invalidate the iterator, so it is taken afresh.
      it = std::prev(groups.end());
    }
    it->second.push_back(p);
  }
  return groups;
}

// An option with no applied quantity, or with zero, is dropped here, so callers may rely on a
// value above zero. Null groups and null options are skipped.
std::vector<std::shared_ptr<s::ModifierOption>> ReservationPreorder::appliedModifierOptions(const s::Product& product) {
  std::vector<std::shared_ptr<s::ModifierOption>> out;
  for (const auto& group : product.modifiers) {
    if (!group) continue;
    for (const auto& option : group->options)
      if (option && option->appliedQuantity && option->appliedQuantity->toDouble() > 0) out.push_back(option);
  }
  return out;
}

// An empty result means no badge, which covers a quantity of one as well as fractions such as 0.5.
// Three pieces give "×3"; a product sold by weight puts the number into the localized gram text
// instead.
QString ReservationPreorder::productQuantityLabel(const QObject* context, const s::Product& product) {
  const double quantity = productQuantity(product);
  if (quantity <= 1) return QString();
  const QString text = reservation_price::quantityText(quantity);
  if (product.sellByWeight) return l10n::l10n(context).terminal00e7f9b49a(text);  // "{0} г"
  return u"×" + text;
}

// Without an option this is the price of the product itself. With one, the option's surcharge is
// multiplied by both quantities: two products with an option applied 3 times at 50 pass on a price
// of 50 and a quantity of 6.
QString ReservationPreorder::preorderPriceText(const QObject* context, const QString& currencySign,
                                               const s::Product& product, const s::ModifierOption* option) {
  double price = 0;
  if (option)
    price = option->addPrice ? option->addPrice->toDouble() : 0.0;
  else
    price = product.price ? product.price->toDouble() : 0.0;
  double quantity = productQuantity(product);
  if (option) quantity *= option->appliedQuantity ? option->appliedQuantity->toDouble() : 1.0;
  const QString perGram = product.sellByWeight ? l10n::l10n(context).terminal43e3fb7f2f() : QString();  // "/г"
  return reservation_price::preorderPriceText(price, quantity, currencySign, perGram);
}

// Runs once, from the constructor: it installs the widget's layout and has no code to clear an
// earlier one. _wide has to be set before the rows are built, because they read it for badges and
// price widths.
void ReservationPreorder::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (_products.empty()) {
    hide();
    return;
  }
  const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
  _wide = !host || windowDeviceMode(*host) != QLatin1String("phonePortrait");
  const auto& t = l10n::l10n(this);
  const QString sign = accountCurrencySymbol(_model);

  auto* box = new PreorderBox(_dark, this);
  outer->addWidget(box);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(8);
  column->addWidget(preorderLabel(t.terminal8a47cf2641(), 14, QFont::Bold, _dark ? theme::white : theme::nearBlack,  // "Предзаказ"
                                  "preorderTitle"));  // "Предзаказ"
  // Both passes go by constructorId, so a product appears exactly once; the single products come
  // first whatever their place in the preorder.
  for (const ProductPtr& product : _products)
    if (!product->constructorId) column->addWidget(buildProductRow(product, sign));
  for (const auto& [id, group] : getGroupedConstructorProducts(_products)) column->addWidget(buildConstructorGroup(id, group, sign));
}

QWidget* ReservationPreorder::buildProductRow(const ProductPtr& product, const QString& sign) {
  auto* row = new TapArea([this, product] { openProductPage(product); });
  row->setObjectName(QStringLiteral("preorderProductRow"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  line->addWidget(preorderPicture(product->imageLink.value_or(QString()), _dark), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  const QString label = productQuantityLabel(this, *product);
  // On an upright phone the badge is left out; the quantity still goes into the price text.
  if (!label.isEmpty() && _wide) top->addWidget(new PreorderQuantityBadge(label, false, _dark));
  top->addWidget(preorderLabel(product->name, 14, QFont::DemiBold, _dark ? theme::white : theme::nearBlack,
                               "preorderProductName"), 1);
  auto* price = preorderLabel(preorderPriceText(this, sign, *product), 13, QFont::Medium, kPreorderGrey, "preorderPrice");
  price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  fitPrice(price, _wide);
  top->addWidget(price);
  texts->addLayout(top);
  addModifierRows(texts, *product, sign);
  line->addLayout(texts, 1);
  return row;
}

// A group shows one picture without a link for all its products, and its rows are not tappable,
// unlike those of buildProductRow().
QWidget* ReservationPreorder::buildConstructorGroup(const QString& constructorId, const std::vector<ProductPtr>& group,
                                                    const QString& sign) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("preorderConstructor"));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  line->addWidget(preorderPicture(QString(), _dark), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(3);
  column->addWidget(preorderLabel(l10n::l10n(this).terminal53be6b4852(constructorId), 14, QFont::DemiBold,  // "Конструктор №{0}:"
                                  _dark ? theme::white : theme::nearBlack, "preorderConstructorTitle"));  // "Конструктор №{0}:"
  for (const ProductPtr& product : group) {
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    const QString label = productQuantityLabel(this, *product);
    if (!label.isEmpty() && _wide)
      top->addWidget(new PreorderQuantityBadge(label, true, _dark));
    else
      top->addSpacing(4);
    top->addWidget(preorderLabel(product->name, 12, QFont::Normal, _dark ? theme::white : theme::nearBlack,
                                 "preorderProductName"), 1);
    auto* price = preorderLabel(preorderPriceText(this, sign, *product), 12, QFont::Medium, kPreorderGrey, "preorderPrice");
    price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fitPrice(price, _wide);
    top->addWidget(price);
    column->addLayout(top);
    addModifierRows(column, *product, sign);
  }
  line->addLayout(column, 1);
  return row;
}

void ReservationPreorder::addModifierRows(QVBoxLayout* column, const s::Product& product, const QString& sign) {
  for (const auto& option : appliedModifierOptions(product)) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    QString name = option->name;
    const double applied = option->appliedQuantity ? option->appliedQuantity->toDouble() : 0.0;
    // Applied twice, "cheese" becomes "CHEESE × 2"; applied once, the name stands alone.
    if (applied > 1) name += u" × " + reservation_price::quantityText(applied);
    row->addWidget(preorderLabel(name.toUpper(), 11, QFont::Normal, kPreorderGrey, "preorderOption"), 1);
    auto* price = preorderLabel(preorderPriceText(this, sign, product, option.get()), 11, QFont::Medium, kPreorderGrey,
                                "preorderPrice");
    price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fitPrice(price, _wide);
    row->addWidget(price);
    column->addLayout(row);
  }
}

// Opens the product found in the model by its realId, not the preorder line itself. A line with no
// realId, a product the model does not find and a hook nobody has set all make the tap do nothing.
void ReservationPreorder::openProductPage(const ProductPtr& line) {
  if (!line->realId) return;
  auto product = _model.getProductByRealId(*line->realId);
  if (!product) return;
  auto& hook = ReservationCardHooks::instance().openProductPage;
  if (hook) hook(this, _model, std::move(product));
}

QStringList ReservationPreorder::shownTexts() const {
  QStringList out;
  for (QLabel* l : findChildren<QLabel*>())
    if (!l->text().isEmpty()) out << l->text();
  return out;
}

// The price field.

ReservationPreorderPriceInput::ReservationPreorderPriceInput(AppStateModel& model, Inputs inputs, QWidget* parent)
    : QWidget(parent), _model(model), _inputs(std::move(inputs)),
      _priceText(std::make_unique<keyboard::KeyboardTextController>(reservation_price::fieldPriceText(_inputs.price))) {
  // The initialiser list builds the controller from _inputs.price, so _inputs must stay declared
  // ahead of _priceText in the class; members are initialised in declaration order.
  setObjectName(QStringLiteral("reservationPreorderPriceInput"));
  const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
  const bool wide = !host || windowDeviceMode(*host) != QLatin1String("phonePortrait");
  const bool dark = theme::isDarkMode();
  const auto& t = l10n::l10n(this);
  const QString sign = accountCurrencySymbol(_model);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = _priceText.get();
  o.onChanged = [this](const QString& text, const keyboard::TextValue&) { fieldChanged(text); };
  o.onClear = [this] { fieldCleared(); };
  o.placeholder = t.terminal367e2792c1();  // "Цена"
  o.textAlign = Qt::AlignRight;
  o.readOnly = false;
  o.enabled = _inputs.enabled;
  // Digits with at most one point or comma: "12", "12." and "12,5" match, ".5" and an empty text
  // do not.
  o.numberInputRegex = QStringLiteral("^[0-9]+([.,]?[0-9]*)?$");
  o.fontSize = wide ? 15 : 13;
  o.flat = true;
  if (dark) o.backgroundColor = theme::black;
  auto* suffix = new QLabel(_inputs.sellByWeight ? t.terminal7927c2f557(sign) : sign);  // "{0}/г"
  suffix->setObjectName(QStringLiteral("priceSuffix"));
  suffix->setFont(theme::font(12));
  QPalette pal = suffix->palette();
  pal.setColor(QPalette::WindowText, kPreorderGrey);
  suffix->setPalette(pal);
  o.suffix = suffix;
  _field = new keyboard::VirtualKeyboardTextField(std::move(o), this);
  _field->setObjectName(QStringLiteral("preorderPriceField"));
  _field->setFixedWidth(wide ? (_inputs.sellByWeight ? 170 : 140) : (_inputs.sellByWeight ? 130 : 110));
  row->addWidget(_field);
  _total = new QLabel(this);
  _total->setObjectName(QStringLiteral("preorderPriceTotal"));
  _total->setFont(theme::font(wide ? 14 : 12, QFont::Medium));
  QPalette totalPal = _total->palette();
  totalPal.setColor(QPalette::WindowText, kPreorderGrey);
  _total->setPalette(totalPal);
  row->addWidget(_total, 1);
  setPrice(_inputs.price);
}

// The destructor body runs before the members are destroyed, and QWidget deletes its children
// later still. Left to that order, _priceText would be freed while the field still pointed at it.
ReservationPreorderPriceInput::~ReservationPreorderPriceInput() {
  // The field refers to the controller: it goes first.
  delete _field;
  _field = nullptr;
}

// Updates the stored price and the total but not the field's text, so an owner that answers
// onPriceChanged with this call does not disturb what is being typed.
void ReservationPreorderPriceInput::setPrice(const s::Number& price) {
  _inputs.price = price;
  _total->setText(reservation_price::fieldTotalText(price.toDouble(), _inputs.quantity, accountCurrencySymbol(_model)));
}

// Text that does not read as a price is replaced by the last price given to setPrice() or the
// constructor. A valid one is just reported: neither _inputs.price nor the total changes until
// setPrice() is called.
void ReservationPreorderPriceInput::fieldChanged(const QString& text) {
  if (!_inputs.enabled) return;
  const auto value = reservation_price::fieldPriceValue(text);
  if (!value) {
    _priceText->setText(reservation_price::fieldPriceText(_inputs.price));
    return;
  }
  if (_priceText->text() != text) _priceText->setText(text);
  if (_inputs.onPriceChanged) _inputs.onPriceChanged(*value);
}

// Clearing reports a price of 0 but leaves the field empty instead of writing a zero into it.
void ReservationPreorderPriceInput::fieldCleared() {
  if (!_inputs.enabled) return;
  _priceText->clear();
  if (_inputs.onPriceChanged) _inputs.onPriceChanged(0);
}

QString ReservationPreorderPriceInput::fieldText() const { return _priceText->text(); }
QString ReservationPreorderPriceInput::totalText() const { return _total->text(); }

}  // namespace zelmora::ui
