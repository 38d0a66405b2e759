/*
 * Rows for switching products and modifier options on and off for one organization. A row keeps no
 * copy of the availability: refresh() reads it from the shared records each time and can be called
 * as often as needed. A click runs toggle(), which starts the edit in the app state, redraws the
 * row, tells the page through the callback and then waits for the result. If the edit fails, the
 * row and the page are drawn again before the error dialog opens. The static rowHeight() functions
 * repeat the constructors' layout as arithmetic, so a change to one has to be made in the other.
 */
#include "components/availability/goods_item.h"

#include "components/availability/availability_theme.h"
#include "components/dialog_manager.h"
#include "components/elided_label.h"
#include "components/product_expiry_pills.h"
#include "components/theme.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/organization.h"
#include "records/product.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

constexpr int availabilityRowPadY = 8;
constexpr int availabilityRowPadX = 12;
constexpr int availabilityRowRadius = 12;

// Both the fixed label heights and the rowHeight() sums come from here, which keeps the computed
// height and the laid-out row in agreement.
int availabilityLineHeight(int size, QFont::Weight weight = QFont::Normal) { return QFontMetrics(theme::font(size, weight)).height(); }

// The boolean stored for the organization; false when anything is missing.
bool availabilityFlagIn(const sales::JsonPtr& map, const QString& organizationId) {
  if (!map || !map->is_object() || organizationId.isEmpty()) return false;
  const auto it = map->find(u8(organizationId));
  // Nothing but a JSON boolean counts: a stored 1 or "true" reads as false.
  return it != map->end() && it->is_boolean() && it->get<bool>();
}

QString availabilityQuantityText(const sales::JsonPtr& map, const QString& organizationId) {
  // A missing map, organization or entry shows as 0, the same as a null value.
  if (!map || !map->is_object() || organizationId.isEmpty()) return QStringLiteral("0");
  const auto it = map->find(u8(organizationId));
  if (it == map->end() || it->is_null()) return QStringLiteral("0");
  if (it->is_string()) return qs(it->get<std::string>());
  // Integers are tested before numbers in general, because is_number() holds for them too and the
  // double form keeps six significant digits: 1234567 would show as 1.23457e+06.
  if (it->is_number_integer()) return QString::number(it->get<qint64>());
  if (it->is_number()) return QString::number(it->get<double>());
  // Whatever else is stored, such as a boolean or an object, shows as its JSON text.
  return qs(it->dump());
}

void paintAvailabilityRowCard(QWidget* row) {
  QPainter p(row);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = theme::isDarkMode();
  p.setPen(QPen(dark ? availability_theme::rowBorderDark : availability_theme::rowBorder, 1));
  p.setBrush(dark ? availability_theme::rowFillDark : theme::white);
  p.drawRoundedRect(QRectF(row->rect()).adjusted(0.5, 0.5, -0.5, -0.5), availabilityRowRadius, availabilityRowRadius);
}

// One line, cut with an ellipsis.
QLabel* availabilityRowLabel(int size, QFont::Weight weight, QWidget* parent) {
  auto* label = new ElidedLabel(QString(), parent);
  label->setFont(theme::font(size, weight));
  // The Ignored policy leaves the text's own width out of the layout: a long name is cut instead
  // of widening the row or pushing the switch out.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  label->setFixedHeight(availabilityLineHeight(size, weight));
  return label;
}

QString availabilityTextColor() { return availability_theme::text().name(); }

// A kept row is refreshed at every keystroke: an unchanged sheet would polish its label again.
void setAvailabilityTextColor(QWidget* widget, const QString& color) {
  const QString sheet = QStringLiteral("color: %1;").arg(color);
  if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

}  // namespace

// ---- switch --------------------------------------------------------------------------------

AvailabilitySwitch::AvailabilitySwitch(double scale, QWidget* parent) : QAbstractButton(parent), _scale(scale) {
  setObjectName(QStringLiteral("availabilitySwitch"));
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

// 52 by 32 at full scale; at 0.8 the fractions are dropped, giving 41 by 25.
QSize AvailabilitySwitch::sizeHint() const { return {int(52 * _scale), int(32 * _scale)}; }

void AvailabilitySwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.45);
  const qreal inset = 4 * _scale;
  // At scale 1 the track spans x 2 to 50 and y 4 to 28. The knob is 20 wide and sits at x 6 when
  // off and at x 26 when on, so 4 pixels of track stay visible around it at either end.
  const QRectF track(2 * _scale, inset, width() - 4 * _scale, height() - 2 * inset);
  p.setPen(Qt::NoPen);
  p.setBrush(isChecked() ? theme::green : (theme::isDarkMode() ? availability_theme::switchTrackDark : theme::lightGrey));
  p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  const qreal d = height() - 12 * _scale;
  const qreal x = isChecked() ? width() - d - 6 * _scale : 6 * _scale;
  p.setBrush(theme::white);
  p.drawEllipse(QRectF(x, 6 * _scale, d, d));
}

// ---- product row ---------------------------------------------------------------------------

int GoodsItem::rowHeight(AvailabilityRowSizes sizes, int expiryLines) {
  // One line for the name and one for the categories, plus the expiry lines if there are some. The
  // categories line counts even when the product has none, as its label has a fixed height.
  int h = 2 * availabilityRowPadY + availabilityLineHeight(sizes.nameSize()) + availabilityLineHeight(sizes.categorySize());
  if (expiryLines > 0) h += ProductExpiryPills::textLinesHeight(expiryLines, sizes.expirySize());
  // At least 48: the 32-pixel switch and 8 pixels of padding above and below, for fonts whose text
  // is lower than the switch.
  return std::max(h, int(32 + 2 * availabilityRowPadY));
}

GoodsItem::GoodsItem(AppStateModel& model, std::shared_ptr<sales::Organization> organization,
                     std::shared_ptr<sales::Product> product, std::function<void()> onChanged,
                     AvailabilityRowSizes sizes, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _organization(std::move(organization)),
      _product(std::move(product)),
      _onChanged(std::move(onChanged)),
      _sizes(sizes) {
  setObjectName(QStringLiteral("goodsItem"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(availabilityRowPadX, availabilityRowPadY, availabilityRowPadX, availabilityRowPadY);
  row->setSpacing(10);
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(0);
  _name = availabilityRowLabel(_sizes.nameSize(), QFont::Normal, this);
  _name->setObjectName(QStringLiteral("goodsItemName"));
  texts->addWidget(_name);
  _expiry = new ProductExpiryPills(_model, _product->realId.value_or(QString()), _organizationId(), this,
                                   ProductExpiryPills::Form::TextLines, _sizes.expirySize());
  texts->addWidget(_expiry);
  _categories = availabilityRowLabel(_sizes.categorySize(), QFont::Normal, this);
  _categories->setObjectName(QStringLiteral("goodsItemCategories"));
  texts->addWidget(_categories);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  // A product with a restricted quantity shows its number and has no switch. The choice is made
  // once, here; refresh() fills whichever of the two exists and never swaps them.
  if (_product->restrictedQuantity) {
    _quantity = new QLabel(this);
    _quantity->setObjectName(QStringLiteral("goodsItemQuantity"));
    _quantity->setAlignment(Qt::AlignCenter);
    _quantity->setFont(theme::font(_sizes.nameSize(), QFont::Bold));
    _quantity->setFixedWidth(_sizes.phone ? 30 : 40);
    row->addWidget(_quantity, 0, Qt::AlignVCenter);
  } else {
    _switch = new AvailabilitySwitch(1.0, this);
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    // The signal is clicked and not toggled, because refresh() calls setChecked(): toggled would
    // fire there as well and start another edit. The button has already flipped when this runs,
    // and `on` is its new state.
    connect(_switch, &QAbstractButton::clicked, this, [this](bool on) { toggle(on); });
  }
  refresh();
}

QString GoodsItem::_organizationId() const { return _organization ? _organization->id : QString(); }

void GoodsItem::refresh() {
  const QString color = availabilityTextColor();
  _name->setText(_product->name);
  _name->setToolTip(_product->name);
  setAvailabilityTextColor(_name, color);
  const QString categories = _model.getProductCategoryNames(*_product).join(QStringLiteral(", "));
  _categories->setText(categories);
  setAvailabilityTextColor(_categories, theme::secondaryText.name());
  const QString organizationId = _organizationId();
  if (_switch) {
    // Also undoes the flip a click has made if the record holds another value.
    _switch->setChecked(availabilityFlagIn(_product->availableMap, organizationId));
    _switch->setEnabled(!organizationId.isEmpty());
  }
  if (_quantity) {
    _quantity->setText(availabilityQuantityText(_product->quantityAvailableMap, organizationId));
    setAvailabilityTextColor(_quantity, color);
  }
  // The labels and the switch repaint on their own change; the card only with the appearance.
  if (color != _shownColor) update();
  _shownColor = color;
}

QCoro::Task<void> GoodsItem::toggle(bool value) {
  // The row may be deleted while the coroutine waits, so what is needed is copied to locals first.
  // The QPointer turns null with the row, and after the wait members are reached through it alone.
  QPointer<GoodsItem> self(this);
  AppStateModel& model = _model;
  const std::shared_ptr<sales::Product> product = _product;
  const QString organizationId = _organizationId();
  const std::function<void()> changed = _onChanged;
  if (organizationId.isEmpty()) {
    // The click has already moved the switch; this puts it back in line with the record.
    refresh();
    co_return;
  }
  // Counts the edits still waiting for an answer: two quick clicks bring it to 2, and it returns
  // to 0 when both have ended. It is raised after the early return, so that path has nothing to
  // take back.
  ++_edits;
  // The state sets the value at once; the row draws what the state holds.
  auto editing = model.setProductAvailability(product, organizationId, value);
  refresh();
  if (changed) changed();
  // A QCoro task runs from the moment it is created, so the edit is already under way; waiting for
  // it this late lets the row and the page show the new value first.
  const AvailabilityEditResult result = co_await std::move(editing);
  if (self) {
    --self->_edits;
    self->refresh();
  }
  // The error is shown even when the row is gone, since the user's change was lost all the same.
  // The page's callback, however, is called only through a living row.
  if (!result.ok) {
    // The page repaints with the value put back, then the message shows.
    if (self && self->_onChanged) self->_onChanged();
    auto showing = DialogManager::showErrorDialog(result.message);
    co_await std::move(showing);
  }
}

void GoodsItem::paintEvent(QPaintEvent*) { paintAvailabilityRowCard(this); }

// ---- modifier row --------------------------------------------------------------------------

int ModifierGoodsItem::rowHeight(AvailabilityRowSizes sizes, int options) {
  // An option line is as high as its text or its switch at 0.8 scale, whichever is more. The
  // switch counts as 25, the same truncation as in its sizeHint(). The constructor repeats this
  // expression.
  const int optionLine = std::max(availabilityLineHeight(sizes.optionSize()), int(32 * 0.8));
  // The 4 is the gap under the group's name. With option lines of 25 pixels, three options add 75
  // to the padding, the name and that gap.
  return 2 * availabilityRowPadY + availabilityLineHeight(sizes.nameSize(), QFont::Medium) + 4 + options * optionLine;
}

ModifierGoodsItem::ModifierGoodsItem(AppStateModel& model, std::shared_ptr<sales::Modifier> group,
                                     std::vector<std::shared_ptr<sales::ModifierOption>> options,
                                     std::shared_ptr<sales::Organization> organization,
                                     std::function<void()> onChanged, AvailabilityRowSizes sizes, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _group(std::move(group)),
      _options(std::move(options)),
      _organization(std::move(organization)),
      _onChanged(std::move(onChanged)),
      _sizes(sizes) {
  setObjectName(QStringLiteral("modifierGoodsItem"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(availabilityRowPadX, availabilityRowPadY, availabilityRowPadX, availabilityRowPadY);
  column->setSpacing(0);
  _name = availabilityRowLabel(_sizes.nameSize(), QFont::Medium, this);
  _name->setObjectName(QStringLiteral("modifierGoodsItemName"));
  column->addWidget(_name);
  column->addSpacing(4);
  const int optionLine = std::max(availabilityLineHeight(_sizes.optionSize()), int(32 * 0.8));
  // Labels and switches are added in the order of `_options`, one of each per option, and
  // refresh() relies on the shared index.
  for (std::size_t i = 0; i < _options.size(); ++i) {
    auto* line = new QWidget(this);
    line->setFixedHeight(optionLine);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = availabilityRowLabel(_sizes.optionSize(), QFont::Normal, line);
    row->addWidget(label, 1, Qt::AlignVCenter);
    auto* sw = new AvailabilitySwitch(0.8, line);
    row->addWidget(sw, 0, Qt::AlignVCenter);
    // The index is captured by value and later looked up in `_options`, so that list must keep its
    // order for as long as the row lives.
    connect(sw, &QAbstractButton::clicked, this, [this, i](bool on) { toggle(i, on); });
    _labels.push_back(label);
    _switches.push_back(sw);
    column->addWidget(line);
  }
  // Spare height goes below the options, which keeps the lines together at the top.
  column->addStretch(1);
  refresh();
}

QString ModifierGoodsItem::_organizationId() const { return _organization ? _organization->id : QString(); }

void ModifierGoodsItem::refresh() {
  const QString color = availabilityTextColor();
  _name->setText(_group->name);
  setAvailabilityTextColor(_name, color);
  const QString organizationId = _organizationId();
  for (std::size_t i = 0; i < _options.size(); ++i) {
    _labels[i]->setText(_options[i]->name);
    setAvailabilityTextColor(_labels[i], color);
    // setChecked() does not emit clicked, so drawing the stored value starts no edit.
    _switches[i]->setChecked(availabilityFlagIn(_options[i]->availableMap, organizationId));
    _switches[i]->setEnabled(!organizationId.isEmpty());
  }
  if (color != _shownColor) update();
  _shownColor = color;
}

QCoro::Task<void> ModifierGoodsItem::toggle(std::size_t index, bool value) {
  QPointer<ModifierGoodsItem> self(this);
  AppStateModel& model = _model;
  const std::shared_ptr<sales::Modifier> group = _group;
  // The shared pointers keep the group and the option alive during the wait, even if the row is
  // deleted meanwhile. An index out of range gives null and ends in the early return below.
  const std::shared_ptr<sales::ModifierOption> option = index < _options.size() ? _options[index] : nullptr;
  const QString organizationId = _organizationId();
  const std::function<void()> changed = _onChanged;
  if (!option || organizationId.isEmpty()) {
    refresh();
    co_return;
  }
  auto editing = model.setModifierOptionAvailability(group, option, organizationId, value);
  // Drawn from the record right after the edit has started, before its result is known.
  refresh();
  if (changed) changed();
  const AvailabilityEditResult result = co_await std::move(editing);
  // Draws whatever the record holds after the answer, whether the edit went through or failed.
  if (self) self->refresh();
  if (!result.ok) {
    // The page hears of a failed edit a second time, before the dialog, so that it does not keep
    // showing the attempted value behind the message.
    if (self && self->_onChanged) self->_onChanged();
    auto showing = DialogManager::showErrorDialog(result.message);
    co_await std::move(showing);
  }
}

void ModifierGoodsItem::paintEvent(QPaintEvent*) { paintAvailabilityRowCard(this); }

}  // namespace zelmora::ui
