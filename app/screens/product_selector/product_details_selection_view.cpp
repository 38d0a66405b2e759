// The product selector's widgets: the two top rows, the scrolling body and
// the modifier and discount sections.

#include "screens/product_selector/product_details_selection_widget.h"

#include "components/key_flash.h"
#include "components/round_icon_box_widget.h"
#include "components/theme.h"
#include "screens/scanning/marking_panel.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "screens/product_selector/gift_certificate_purchase_fields.h"
#include "components/product_expiry_pills.h"
#include "screens/product_selector/product_portions_widget.h"
#include "screens/product_selector/product_selector_rules.h"
#include "screens/product_selector/selector_icons.h"
#include "services/pricing/pricing_engine.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// Side in pixels of the delete and confirm keys. setActionButtonState rounds the corners by half
// the button's width, 56 / 2 = 28, which turns the square into a circle.
constexpr int kSelectorActionSide = 56;

// The icon is a child widget placed by hand, not by a layout: a side of 40 asks for an icon of
// int(40 * 0.62) = 24, and the leftover space is halved on both axes. The enabled look is settled
// here, so changing the button's state later would leave the icon's colour as it was.
QPushButton* viewIconButton(QWidget* parent, const QString& name, SelectorIcon icon, int side, const QColor& color,
                            bool enabled) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setFixedSize(side, side);
  button->setFlat(true);
  button->setEnabled(enabled);
  button->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
  auto* view = new SelectorIconView(icon, int(side * 0.62), enabled ? color : theme::lightGrey, button);
  view->move((side - view->width()) / 2, (side - view->height()) / 2);
  return button;
}

// Leaves the button without a fill or cursor. setActionButtonState has to run on it afterwards, as
// _rebuildKeys does, because the white icon needs the coloured circle behind it.
QPushButton* viewActionButton(QWidget* parent, const QString& name, SelectorIcon icon, int side, const QColor& color) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setFixedSize(side, side);
  auto* view = new SelectorIconView(icon, int(side * 0.5), theme::white, button);
  view->setObjectName(name + QStringLiteral("Icon"));
  view->move((side - view->width()) / 2, (side - view->height()) / 2);
  Q_UNUSED(color);
  return button;
}

// Can be called again on the same button: the whole style sheet is replaced, so nothing of the
// previous state lingers. The radius comes from the button's current width, so the fixed size must
// be set first.
void setActionButtonState(QPushButton* button, const QColor& color, bool enabled) {
  button->setEnabled(enabled);
  button->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  const QColor fill = enabled ? color : theme::lightGrey;
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: %2px; }")
                            .arg(fill.name())
                            .arg(button->width() / 2));
}

// The host must already have a layout. Widgets are removed with deleteLater because a rebuild can
// start from a tap on a widget being removed, whose handler is then still running. They are hidden
// first, since they would otherwise stay visible until the event loop deletes them. takeAt hands
// over the layout item, so that is deleted at once.
void emptyHostOfSelector(QWidget* host) {
  QLayout* layout = host->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
}

// A bar with a bold white title on the accent colour.
QLabel* sectionTitleBar(QWidget* parent, const QString& text, const char* name) {
  auto* bar = new QLabel(text, parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setAlignment(Qt::AlignCenter);
  bar->setFont(theme::font(15, QFont::Bold));
  bar->setContentsMargins(8, 8, 8, 8);
  bar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; }")
                         .arg(theme::green.name(), theme::white.name()));
  return bar;
}

// A section of the selector: its title bar over the list `content` builds.
QWidget* selectorTitledSection(QWidget* host, const char* name, const QString& title, const char* titleName,
                       const std::function<QWidget*()>& content) {
  auto* wrapper = new QWidget(host);
  wrapper->setObjectName(QString::fromLatin1(name));
  auto* column = new QVBoxLayout(wrapper);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(sectionTitleBar(wrapper, title, titleName));
  // `content` runs before this function returns, which is why callers may pass lambdas that
  // capture their locals by reference. The list it returns may have no parent yet; adding it to
  // the layout gives it one.
  column->addWidget(content());
  return wrapper;
}

// A row that acts on a tap anywhere in it.
class TapRowOfSelector final : public QWidget {
 public:
  explicit TapRowOfSelector(std::function<void()> onTap, QWidget* parent = nullptr)
      : QWidget(parent), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }
  // Calls a copy of the callback, and touches no member afterwards, so the running function does
  // not depend on this row still holding it. A tap may well lead to the list being rebuilt without
  // this row.
  void tap() {
    if (_onTap) {
      auto fn = _onTap;
      fn();
    }
  }

 protected:
  // Acts on release and checks the position, so pressing the row and dragging off it before
  // letting go does nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (rect().contains(event->position().toPoint())) tap();
  }

 private:
  std::function<void()> _onTap;
};

// A small round minus or plus: accent colour when enabled, grey and inert when not.
RoundIconBoxWidget* smallRoundKey(bool plus, bool enabled, std::function<void()> onTap, const QString& name,
                                  QWidget* parent) {
  const SelectorIcon icon = plus ? SelectorIcon::plus : SelectorIcon::minus;
  // A disabled key gets an empty callback as well as the disabled flag, so no tap action is stored
  // in it. The painter captures the icon by value because painting happens long after this
  // function has returned.
  auto* key = new RoundIconBoxWidget(
      [icon](QPainter& p, const QRectF& box, const QColor& color) { paintSelectorIcon(p, icon, box, color); },
      enabled ? std::move(onTap) : std::function<void()>(), 26, enabled ? theme::green : theme::lightGrey, {},
      !enabled, parent);
  key->setObjectName(name);
  return key;
}

// Escaping must come before the spaces are replaced; the other way round, the ampersand of each
// &nbsp; would itself be escaped and show as text. "A & B" becomes "A &amp; B" and then
// "A&nbsp;&amp;&nbsp;B".
QString htmlOfSelector(const QString& text) { return text.toHtmlEscaped().replace(u' ', QStringLiteral("&nbsp;")); }

// "1 x NAME  50₽": the count bold, the name light, the amount bold in the accent colour.
QString choiceRowHtml(const QString& count, const QString& name, const QString& amount) {
  // The name is uppercased before it is escaped, so entities such as &lt; keep their lower case.
  // All four values go into one arg call, which fills the places in a single pass; with chained
  // calls, a "%4" inside a product's name would be taken for a placeholder.
  return QStringLiteral("<b>%1&nbsp;x&nbsp;</b><span style=\"font-weight:300\">%2&nbsp;&nbsp;</span>"
                        "<b style=\"color:%3\">%4</b>")
      .arg(htmlOfSelector(count), htmlOfSelector(name.toUpper()), theme::green.name(), htmlOfSelector(amount));
}

// A row of a choice list: "−", the count with its name and amount, "+"; a
// key's tap calls `step(raise)`. Its parts are named "<kind>Minus:<key>",
// "<kind>Text:<key>" and "<kind>Plus:<key>".
QWidget* selectorChoiceRow(const QString& kind, const QString& key, const QString& html, bool canLower,
                           bool canRaise, const std::function<void(bool raise)>& step, bool wide,
                           const QColor& text) {
  // The row is made without a parent and gets one when the caller adds it to a layout. The caller
  // decides both limits, canLower and canRaise; the row itself keeps no count and shows a new one
  // only when it is built again.
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(4, 0, 4, 0);
  // `step` is captured by value in both keys because the parameter is a reference that ends with
  // this call, while the taps come later.
  h->addWidget(smallRoundKey(false, canLower, [step] { step(false); }, kind + QStringLiteral("Minus:") + key, row));
  auto* label = new QLabel(html);
  label->setObjectName(kind + QStringLiteral("Text:") + key);
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(theme::font(wide ? 17 : 13));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
  h->addWidget(label, 1);
  h->addWidget(smallRoundKey(true, canRaise, [step] { step(true); }, kind + QStringLiteral("Plus:") + key, row));
  return row;
}

}  // namespace

// Builds the lasting frame: the title row, the keys row and the scroll area, with empty hosts in
// them. _recreateLineParts fills the hosts that depend on the line, while _rebuildKeys and
// _rebuildSections refill the others on a rebuild. The quantity and comment controllers must exist
// before this runs, because the fields made here take their pointers.
void ProductDetailsSelectionWidget::_buildSkeleton() {
  const auto& t = l10n::l10n(this);
  _root = new QVBoxLayout(this);
  _root->setContentsMargins(8, 8, 8, 8);
  _card = new QWidget(this);
  _card->setObjectName(QStringLiteral("productSelectorCard"));
  _card->setAttribute(Qt::WA_StyledBackground);
  const QColor cardColour = theme::isDarkMode() ? keycolors::grey800 : theme::white;
  // The rule is bound to the object name so that the background and rounded corners apply to the
  // card alone and are not inherited by the widgets inside it.
  _card->setStyleSheet(QStringLiteral("#productSelectorCard { background: %1; border-radius: 14px; }")
                           .arg(cardColour.name()));
  _root->addWidget(_card);
  auto* column = new QVBoxLayout(_card);
  // There is no bottom margin, so the scrolling body runs down to the card's lower edge.
  column->setContentsMargins(12, 8, 12, 0);
  column->setSpacing(6);

  // First row: name and price, the product page, close.
  auto* first = new QHBoxLayout;
  first->setSpacing(4);
  _title = new QLabel(_card);
  _title->setObjectName(QStringLiteral("selectorTitle"));
  _title->setWordWrap(true);
  first->addWidget(_title, 1);
  auto* info = viewIconButton(_card, QStringLiteral("productInfoButton"), SelectorIcon::info, 40, theme::green, true);
  connect(info, &QPushButton::clicked, this, [this] { openProductPage(); });
  first->addWidget(info);
  first->addStretch(0);
  auto* closeButton =
      viewIconButton(_card, QStringLiteral("selectorCloseButton"), SelectorIcon::close, 40, theme::grey, true);
  connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
  first->addWidget(closeButton);
  column->addLayout(first);

  // Second row: delete, minus, the quantity, plus, confirm.
  _keysRow = new QWidget(_card);
  _keysRow->setObjectName(QStringLiteral("quantityRow"));
  auto* keys = new QHBoxLayout(_keysRow);
  keys->setContentsMargins(0, 0, 0, 0);
  keys->setSpacing(2);
  _deleteButton = viewActionButton(_keysRow, QStringLiteral("deleteLineButton"), SelectorIcon::bin,
                                   kSelectorActionSide, theme::red);
  connect(_deleteButton, &QPushButton::clicked, this, [this] { deleteLine(); });
  keys->addWidget(_deleteButton);
  keys->addStretch(1);
  // The minus and plus keys are recreated on every _rebuildKeys. These hosts hold their places in
  // the row, so the new keys land on the correct side of the quantity without any index being
  // tracked.
  _minusHost = new QWidget(_keysRow);
  _minusHost->setLayout(new QHBoxLayout);
  _minusHost->layout()->setContentsMargins(0, 0, 0, 0);
  keys->addWidget(_minusHost);

  // Starts with the narrow font. If the layout turns out to be wide, _rebuildKeys sees the
  // difference in _quantityFieldWide and swaps the field.
  _quantityField = _buildQuantityField(false);
  keys->addWidget(_quantityField);

  _plusHost = new QWidget(_keysRow);
  _plusHost->setLayout(new QHBoxLayout);
  _plusHost->layout()->setContentsMargins(0, 0, 0, 0);
  keys->addWidget(_plusHost);
  keys->addStretch(1);
  _confirmButton = viewActionButton(_keysRow, QStringLiteral("confirmLineButton"), SelectorIcon::check,
                                    kSelectorActionSide, theme::green);
  // The click handler does not wait for the task that confirm() returns, and nothing here looks at
  // its outcome. Whatever must follow a confirmation therefore belongs inside confirm().
  connect(_confirmButton, &QPushButton::clicked, this, [this] {
    auto task = confirm();
    Q_UNUSED(task);
  });
  keys->addWidget(_confirmButton);
  column->addWidget(_keysRow);

  // The scrolling body.
  _scroll = new QScrollArea(_card);
  _scroll->setObjectName(QStringLiteral("selectorBody"));
  // The body follows the viewport's width, which lets its labels wrap. With the horizontal bar
  // switched off, anything wider than the viewport could not be reached.
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("selectorBodyContent"));
  // The list has the card's colour.
  body->setAttribute(Qt::WA_StyledBackground);
  body->setStyleSheet(QStringLiteral("#selectorBodyContent { background: %1; }").arg(cardColour.name()));
  _body = new QVBoxLayout(body);
  _body->setContentsMargins(0, 4, 0, 0);
  _body->setSpacing(10);
  // The order of the addWidget calls below is the order on screen: pills, line comment, buyer
  // form, sections. The separate hosts let each part be emptied and refilled without moving the
  // others.
  _pillsHost = new QWidget(body);
  _pillsHost->setLayout(new QVBoxLayout);
  _pillsHost->layout()->setContentsMargins(0, 0, 0, 0);
  _body->addWidget(_pillsHost);
  _body->addWidget(_buildProductComments());
  _giftHost = new QWidget(body);
  _giftHost->setLayout(new QVBoxLayout);
  _giftHost->layout()->setContentsMargins(0, 0, 0, 0);
  _body->addWidget(_giftHost);
  _sectionsHost = new QWidget(body);
  _sectionsHost->setObjectName(QStringLiteral("selectorSections"));
  _sectionsHost->setLayout(new QVBoxLayout);
  _sectionsHost->layout()->setContentsMargins(0, 0, 0, 0);
  static_cast<QVBoxLayout*>(_sectionsHost->layout())->setSpacing(12);
  _body->addWidget(_sectionsHost);
  // Any height given to this empty widget lengthens the scrolled content below the last section.
  // The stretch after it takes up spare room, so short content stays at the top.
  _bottomPad = new QWidget(body);
  _body->addWidget(_bottomPad);
  _body->addStretch(1);
  _scroll->setWidget(body);
  column->addWidget(_scroll, 1);
  Q_UNUSED(t);
}

// Every field made here uses the same _quantityController, so the text survives when _rebuildKeys
// replaces one field with another. _keysRow must already exist, as it becomes the parent. The
// caller places the field in the row.
keyboard::VirtualKeyboardTextField* ProductDetailsSelectionWidget::_buildQuantityField(bool wide) {
  keyboard::VirtualKeyboardTextFieldOptions q;
  q.controller = _quantityController.get();
  // Typing and clearing both go through setQuantityText, with clearing passed as an empty string,
  // so the quantity has one way in.
  q.onChanged = [this](const QString& text, const keyboard::TextValue&) { setQuantityText(text); };
  q.onClear = [this] { setQuantityText(QString()); };
  q.numberInputRegex = QString::fromLatin1(selector::quantityPattern);
  q.readOnly = true;
  q.showClearButton = false;
  q.textAlign = Qt::AlignCenter;
  q.fontSize = wide ? 38 : 34;
  q.flat = true;
  auto* field = new keyboard::VirtualKeyboardTextField(std::move(q), _keysRow);
  field->setObjectName(QStringLiteral("quantityField"));
  field->setFixedWidth(165);
  // Remembers which font size this field was built with; _rebuildKeys compares it with the current
  // layout to decide on a swap.
  _quantityFieldWide = wide;
  return field;
}

QWidget* ProductDetailsSelectionWidget::_buildProductComments() {
  const auto& t = l10n::l10n(this);
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = _commentController.get();
  // Typing just copies the text, since the controller already holds it. Clearing goes through
  // setCommentText instead.
  o.onChanged = [this](const QString& text, const keyboard::TextValue&) { _commentText = text; };
  o.onClear = [this] { setCommentText(QString()); };
  o.placeholder = t.terminale8b65db99d();  // "Комментарий к позиции"
  o.prefix = new SelectorIconView(SelectorIcon::chatBubble, 20, theme::grey);
  o.fontSize = 14;
  _commentField = new keyboard::VirtualKeyboardTextField(std::move(o));
  _commentField->setObjectName(QStringLiteral("lineCommentField"));
  return _commentField;
}

// The parts keyed by the line: a new line gets a new buyer form and pills.
void ProductDetailsSelectionWidget::_recreateLineParts() {
  // Does nothing until the skeleton exists. The hosts are emptied before the line is checked, so
  // with no line being edited the previous line's form and pills still go away.
  if (!_giftHost) return;
  emptyHostOfSelector(_giftHost);
  emptyHostOfSelector(_pillsHost);
  const ProductPtr line = _productBeingEdited;
  if (!line) return;
  QString organization;
  // The check being edited comes first, then the model's current check, then the terminal. The
  // first two differ when the organization is missing: _check then yields an empty string, while a
  // current check without one falls through to the terminal's.
  if (_check)
    organization = _check->organizationId.value_or(QString());
  else if (const CheckPtr current = _model.getCurrentCheck(); current && current->organizationId)
    organization = *current->organizationId;
  else
    organization = _terminalOrganizationId();
  auto* pills = new ProductExpiryPills(_model, line->realId.value_or(QString()), organization, _pillsHost);
  pills->setObjectName(QStringLiteral("productExpiryPills"));
  _pillsHost->layout()->addWidget(pills);
  // The form needs both the gift certificate kind and an existing purchase record, because it is
  // built from that record. The record is not created here.
  if (line->isGiftCertificate() && line->giftCertificatePurchase) {
    QPointer<ProductDetailsSelectionWidget> self(this);
    auto* form = new GiftCertificatePurchaseFields(
        _model, *line->giftCertificatePurchase,
        [self](const sales::GiftCertificatePurchase& purchase) {
          // The callback looks up _productBeingEdited at the time of the edit, so it must allow
          // for the widget being gone or no line being open. The line gets its own copy of the
          // record.
          if (!self || !self->_productBeingEdited) return;
          self->_productBeingEdited->giftCertificatePurchase = purchase.makeCopy();
          // Neither _rebuildKeys nor _rebuildSections empties _giftHost, so the rebuild asked for
          // on each edit does not replace the form while someone is typing in it.
          self->markNeedsRebuild();
        },
        _giftHost);
    form->setObjectName(QStringLiteral("giftCertificatePurchaseFields"));
    _giftHost->layout()->addWidget(form);
  }
}

// Needs a line: _productBeingEdited is dereferenced without a check. The round keys are made anew
// because their size, callback and enabled state are given at construction, while the delete and
// confirm buttons are kept and restyled.
void ProductDetailsSelectionWidget::_rebuildKeys() {
  const bool wide = _wide();
  const bool marking = markingOnly();
  const sales::Product& line = *_productBeingEdited;
  emptyHostOfSelector(_minusHost);
  emptyHostOfSelector(_plusHost);
  const int diameter = wide ? 80 : 50;
  const std::vector<KeyShadow> shadows{KeyShadow{theme::shade(60), 2, 0.5, QPointF(0, 1)}};
  // Minus works above one: it is off for a missing quantity and for 1, and on for 1.5 or 2. In
  // marking-only mode both keys are off whatever the quantity.
  const bool minusOn = !marking && line.quantity && line.quantityValue() > 1;
  auto* minus = new RoundIconBoxWidget(
      [](QPainter& p, const QRectF& box, const QColor& c) { paintSelectorIcon(p, SelectorIcon::minus, box, c); },
      [this] { decreaseQuantity(); }, diameter, theme::green, shadows, !minusOn, _minusHost);
  minus->setObjectName(QStringLiteral("quantityMinus"));
  _minusHost->layout()->addWidget(minus);
  // When _check is set, plus is on without asking the model; otherwise the model decides whether
  // more of this line may be added.
  const bool plusOn = !marking && (_check || _model.isAllowedToAddMore(line));
  auto* plus = new RoundIconBoxWidget(
      [](QPainter& p, const QRectF& box, const QColor& c) { paintSelectorIcon(p, SelectorIcon::plus, box, c); },
      [this] { increaseQuantity(); }, diameter, theme::green, shadows, !plusOn, _plusHost);
  plus->setObjectName(QStringLiteral("quantityPlus"));
  _plusHost->layout()->addWidget(plus);

  if (_quantityField && _quantityFieldWide != wide && !_quantityField->hasPanel()) {
    // The font follows the layout; the field is replaced only while its keyboard is closed.
    auto* keys = static_cast<QHBoxLayout*>(_keysRow->layout());
    auto* replacement = _buildQuantityField(wide);
    // replaceWidget puts the new field at the old one's position and returns the old layout item,
    // which the caller then owns, hence the delete. The old field itself is hidden and deleted
    // later. If its keyboard is open, the swap is skipped and the flag still differs, so a later
    // _rebuildKeys tries again.
    delete keys->replaceWidget(_quantityField, replacement);
    _quantityField->hide();
    _quantityField->deleteLater();
    _quantityField = replacement;
  }
  if (_quantityField) {
    // Set on every rebuild because a freshly swapped field comes with a width of 165, which a
    // phone layout narrows to 100.
    _quantityField->setFixedWidth(_phone() ? 100 : 165);
    _quantityField->setEnabled(!marking);
  }
  if (_commentField) _commentField->setEnabled(!marking);
  setActionButtonState(_deleteButton, theme::red, canRemoveProductsFromCheck());
  setActionButtonState(_confirmButton, theme::green, canAddProductsToCheck());
}

void ProductDetailsSelectionWidget::_rebuildSections() {
  // The marking box is kept between rebuilds, so it has to leave the layout first;
  // emptyHostOfSelector would otherwise schedule it for deletion along with the other sections and
  // leave _markingBox pointing at a dead widget. It stays a child of the host, and _placeMarking
  // puts it back or hides it.
  if (_markingBox) _sectionsHost->layout()->removeWidget(_markingBox);
  emptyHostOfSelector(_sectionsHost);
  const bool wide = _wide();
  auto* layout = static_cast<QVBoxLayout*>(_sectionsHost->layout());
  const ProductPtr line = _productBeingEdited;
  if (line->sellByParts) {
    QPointer<ProductDetailsSelectionWidget> self(this);
    auto* portions = new ProductPortionsWidget(
        line->quantity ? line->quantity->toDouble() : 0.0, theme::isDarkMode(),
        [self](double portion) {
          if (self) self->pickPortion(portion);
        },
        [self] {
          if (!self || !self->_quantityField) return;
          // Selects the whole quantity before the keyboard opens, so the first key typed replaces
          // the old number instead of adding to it.
          self->_quantityController->setSelection(0, int(self->_quantityController->text().size()));
          self->_quantityField->showKeyboard();
        },
        !markingOnly(), _sectionsHost);
    layout->addWidget(portions);
  }
  // Sections are added from top to bottom: portions, marking, modifiers, discounts. Since the host
  // was just emptied, moving this call moves the marking section on screen.
  _placeMarking(layout);
  if (!line->modifiers.empty()) layout->addWidget(_buildModifiersWithWrapper(wide));
  if (_discountsShown()) layout->addWidget(_buildDiscountsWithWrapper(wide));
}

void ProductDetailsSelectionWidget::_placeMarking(QVBoxLayout* layout) {
  const sales::Product& line = *_productBeingEdited;
  const bool tapSale = tapSaleEnabled();
  // The panel is for lines outside a check, the list for any line with scanned codes. A line in a
  // check that needs a mark and has one code shows the list without the panel; the same line
  // outside a check, with no codes and not marked by GTIN, gets the panel.
  const bool panelShown = !_check && (tapSale || (line.needCheckMark && !line.checkMarkByGtin));
  const bool listShown = (line.needCheckMark || tapSale) && !_scannedCodes.empty();
  if (!panelShown && !listShown) {
    // _rebuildSections has already taken the box out of the layout, but it is still a visible
    // child of the host. Without hiding, it would be drawn over the other sections at its old
    // position.
    if (_markingBox) _markingBox->hide();
    return;
  }
  // Made on first need and then reused, so the panel and the code list are not rebuilt with the
  // sections around them.
  if (!_markingBox) {
    _markingBox = new QWidget(_sectionsHost);
    _markingBox->setObjectName(QStringLiteral("markingSection"));
    auto* column = new QVBoxLayout(_markingBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new MarkingPanel(*_marking, _markingBox));
    column->addWidget(new CheckedCodesList(*_marking, _markingBox));
  }
  _markingBox->findChild<MarkingPanel*>()->setVisible(panelShown);
  layout->addWidget(_markingBox);
  // Undoes the hide() of an earlier call in which there was nothing to show; adding the box to the
  // layout would not bring back an explicitly hidden widget.
  _markingBox->show();
}

// ---- Modifier groups -------------------------------------------------------------------

QWidget* ProductDetailsSelectionWidget::_buildModifiersWithWrapper(bool wide) {
  return selectorTitledSection(_sectionsHost, "modifiersSection", l10n::l10n(this).terminal3139fa2193(),  // "МОДИФИКАТОРЫ"
                       "modifiersTitle", [&] { return _buildAvailableModifiers(wide); });
}

// Builds the list afresh from the line's groups on each call. Taps do not alter these widgets:
// they go to toggleGroup or changeOption, and a new build shows the result. The returned list has
// no parent until selectorTitledSection adds it.
QWidget* ProductDetailsSelectionWidget::_buildAvailableModifiers(bool wide) {
  const auto& t = l10n::l10n(this);
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const bool marking = markingOnly();
  const QString currency = _currencySymbol();
  const QString organization = _terminalOrganizationId();
  const QColor text = theme::isDarkMode() ? theme::white : theme::black;
  for (const auto& group : _productBeingEdited->modifiers) {
    if (!group) continue;
    const bool valid = selector::isNumberOfGroupModifiersCorrect(*group);
    const bool required = selector::isRequiredGroup(*group);
    QPointer<ProductDetailsSelectionWidget> self(this);
    auto* header = new TapRowOfSelector([self, group] {
      if (self) self->toggleGroup(group);
    });
    header->setObjectName(QStringLiteral("groupHeader:") + group->realId);
    auto* row = new QHBoxLayout(header);
    // Required groups have a second line of text under the name, so they take 10 pixels above and
    // below instead of 15 to keep the headers closer in height.
    row->setContentsMargins(6, required ? 10 : 15, 6, required ? 10 : 15);
    QWidget* mark;
    // An invalid count is tested before a choice. A group with options picked but the wrong number
    // of them therefore shows the red sign, not the green tick.
    if (!valid) {
      mark = new SelectorIconView(SelectorIcon::stopSign, 24, theme::red);
      mark->setObjectName(QStringLiteral("groupInvalid:") + group->realId);
    } else if (selector::groupHasChoice(*group)) {
      mark = new SelectorIconView(SelectorIcon::checkCircle, 24, theme::green);
      mark->setObjectName(QStringLiteral("groupChosen:") + group->realId);
    } else {
      // An empty widget the size of the icons keeps the group names aligned whether or not there
      // is a mark.
      mark = new QWidget;
      mark->setFixedSize(24, 24);
      mark->setObjectName(QStringLiteral("groupEmpty:") + group->realId);
    }
    row->addWidget(mark);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new QLabel(group->name.toUpper());
    name->setObjectName(QStringLiteral("groupName:") + group->realId);
    name->setFont(theme::font(17, QFont::Normal));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    names->addWidget(name);
    if (required) {
      // minGroupAllowed is dereferenced here on the strength of isRequiredGroup, so that rule must
      // not report a group as required when the minimum is unset.
      auto* need = new QLabel(t.terminalcd615c2ef7(group->minGroupAllowed->toString()));  // "Необходимо выбрать: {0}"
      need->setObjectName(QStringLiteral("groupRequirement:") + group->realId);
      need->setFont(theme::font(13, QFont::Light));
      need->setAlignment(Qt::AlignCenter);
      need->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
      names->addWidget(need);
    }
    row->addLayout(names, 1);
    row->addWidget(new SelectorIconView(group->expanded.value_or(false) ? SelectorIcon::chevronUp
                                                                         : SelectorIcon::chevronDown,
                                        24, theme::green));
    column->addWidget(header);
    if (group->expanded.value_or(false)) {
      for (const auto& option : group->options) {
        if (!option) continue;
        // Writes the zero into the option itself, not into a copy, so building an expanded group
        // changes the line's data. The row below dereferences the quantity and needs it to be
        // present.
        if (!option->appliedQuantity) option->appliedQuantity = sales::Number(0);
        const double price = selector::shownOptionPrice(*option, bool(_check), organization);
        column->addWidget(selectorChoiceRow(
            QStringLiteral("option"), group->realId + u':' + option->name,
            choiceRowHtml(option->appliedQuantity->toString(), option->name,
                          sales::quantityNumber(price).toString() + currency),
            selector::canLowerOption(*option, marking), selector::canRaiseOption(*option, marking),
            [self, group, option](bool raise) {
              // Each tap asks for a change of one, up or down. The group and option are captured
              // by value because the loop's references do not outlive this method.
              if (self) self->changeOption(group, option, raise ? 1 : -1);
            },
            wide, text));
      }
    }
  }
  return list;
}

// ---- Discounts --------------------------------------------------------------------------

QWidget* ProductDetailsSelectionWidget::_buildDiscountsWithWrapper(bool wide) {
  return selectorTitledSection(_sectionsHost, "discountsSection", l10n::l10n(this).terminal60f669de6a(),  // "СКИДКИ / НАЦЕНКИ"
                       "discountsTitle", [&] { return _buildAvailableDiscounts(wide); });
}

QWidget* ProductDetailsSelectionWidget::_buildAvailableDiscounts(bool wide) {
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(0);
  const CheckPtr check = _model.getCurrentCheck();
  // The stacked mode is read from the model's current check, and without one it is false. The same
  // value goes to both the offer and the applied test, so the two follow the same rule.
  const bool stacked = check && pricing::PricingEngine::usesStackedDiscounts(*check);
  const auto offered = selector::offeredDiscounts(_availableDiscounts, stacked);
  const bool editing = _discountEditingAllowed();
  const QString currency = _currencySymbol();
  const QColor text = theme::isDarkMode() ? theme::white : theme::black;
  QPointer<ProductDetailsSelectionWidget> self(this);
  for (const auto& discount : offered) {
    const bool applied = selector::isDiscountApplied(*_productBeingEdited, *discount, stacked);
    // A discount is a switch shown as a count: when not applied it reads 0 with only plus active,
    // when applied it reads 1 with only minus active. If editing is not allowed, both keys are off
    // but the count still shows the state. The row's key is the id, or the name when there is no
    // id.
    column->addWidget(selectorChoiceRow(
        QStringLiteral("discount"), discount->id.value_or(discount->name),
        choiceRowHtml(applied ? QStringLiteral("1") : QStringLiteral("0"), discount->name,
                      selector::discountAmountText(*discount, currency)),
        editing && applied, editing && !applied,
        [self, discount](bool raise) {
          // `raise` doubles as the wanted state: plus passes true to select the discount and minus
          // passes false to take it off.
          if (self) self->selectDiscount(discount, raise);
        },
        wide, text));
  }
  return list;
}

}  // namespace zelmora::ui
