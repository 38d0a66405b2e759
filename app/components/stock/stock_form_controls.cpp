/*
 * Provides the input controls of the stock forms: painted icons, captions with a required mark, a
 * date and time picker, a warehouse selector and a box that opens a sheet of choices. The picker
 * joins a date wheel and two text fields, and an edit in any of them goes through changed to the
 * owner's callback as one optional value. The warehouse selector rebuilds its inner field from the
 * model whenever its choice is set. The choice box only reports what was picked; its owner puts
 * the new name in with setShown.
 */
#include "components/stock/stock_form_controls.h"

#include "components/bottom_sheet.h"
#include "components/date_wheel_picker.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/formatting_locale.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "services/stock/stock_document_form.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmora::ui {

// The icon lets mouse events through, so a click on it reaches the field or box it decorates.
StockIconView::StockIconView(StockIcon icon, int size, const QColor& color, QWidget* parent)
    : QWidget(parent), _icon(icon), _color(color) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StockIconView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The shapes are drawn on a 24 by 24 grid and scaled to the widget: at 16 pixels one unit is 2/3
  // of a pixel and the pen is about 1.33 wide. The pen never gets thinner than one pixel, which
  // matters below a size of 12.
  const double u = std::min(width(), height()) / 24.0;
  auto at = [&](double x, double y) { return QPointF(x * u, y * u); };
  QPen pen(_color, std::max(1.0, 2 * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (_icon) {
    case StockIcon::House:
      p.drawPolyline(QPolygonF({at(3, 11), at(12, 3.5), at(21, 11)}));
      p.drawRect(QRectF(at(6, 10.5), at(18, 20.5)));
      p.fillRect(QRectF(at(10, 14), at(14, 20.5)), _color);
      break;
    case StockIcon::Truck:
      p.drawRect(QRectF(at(2.5, 6), at(14, 16)));
      p.drawPolyline(QPolygonF({at(14, 9), at(18.5, 9), at(21.5, 12.5), at(21.5, 16), at(14, 16)}));
      p.drawEllipse(at(7, 18), 2 * u, 2 * u);
      p.drawEllipse(at(17.5, 18), 2 * u, 2 * u);
      break;
    case StockIcon::Clock:
      p.drawEllipse(at(12, 12), 9 * u, 9 * u);
      p.drawPolyline(QPolygonF({at(12, 7), at(12, 12), at(15.5, 14)}));
      break;
    case StockIcon::UpDown:
      p.drawLine(at(8, 4), at(8, 20));
      p.drawPolyline(QPolygonF({at(4, 8), at(8, 4), at(12, 8)}));
      p.drawLine(at(16, 4), at(16, 20));
      p.drawPolyline(QPolygonF({at(12, 16), at(16, 20), at(20, 16)}));
      break;
  }
}

// The text is escaped before the mark's markup is added, so a name such as A<B shows as typed
// while the red star is still read as rich text.
QString stockRequiredLabelText(const QString& text, bool required) {
  QString html = text.toHtmlEscaped();
  if (required) html += QStringLiteral("<span style=\"color: %1;\"> *</span>").arg(theme::red.name());
  return html;
}

// The label has no parent yet; the caller must put it into a layout or otherwise own it. The rich
// text format is set explicitly because the escaped text has to be decoded even when no star is
// added.
QLabel* stockRequiredLabel(const QString& text, bool required) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::RichText);
  label->setFont(theme::font(15, QFont::Medium));
  label->setText(stockRequiredLabelText(text, required));
  return label;
}

// ---- date-time picker ----------------------------------------------------------------------

StockDocumentDateTimePicker::StockDocumentDateTimePicker(StockDocumentDateTimePickerOptions options, QWidget* parent)
    : QWidget(parent),
      _options(std::move(options)),
      _hourController(new keyboard::KeyboardTextController(this)),
      _minuteController(new keyboard::KeyboardTextController(this)) {
  setObjectName(QStringLiteral("stockDocumentDateTimePicker"));
  // Day, hour and minute are all taken from the local time, so they belong to the same moment even
  // when the given value is in another zone.
  const DateTime initial = _options.initialDateTime.toLocal();
  _date = QDate(initial.year(), initial.month(), initial.day());
  // The texts go in before timeField wires its onChanged, so the initial values are not reported
  // as an edit. They are not padded: 9:05 shows as 9 and 5.
  _hourController->setText(QString::number(initial.hour()));
  _minuteController->setText(QString::number(initial.minute()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  // The captions start empty; retranslate fills them once all of them exist.
  _label = stockRequiredLabel(QString());
  column->addWidget(_label);
  // The wheel above the two fields: the three fit a phone's narrowest form.
  _wheel = new DateWheelPicker(_date, l10n::formattingLocale(this), this);
  _wheel->setObjectName(QStringLiteral("stockDateWheel"));
  // Whole rows only: a height between them showed a sliver of the row beyond the edge.
  _wheel->setFixedHeight(WheelRows::rowHeight * (_options.isCompact ? 3 : 5));
  connect(_wheel, &DateWheelPicker::dateChanged, this, [this](QDate day) {
    // A wheel change that arrives while the picker is locked leaves _date as it was and reports
    // nothing.
    if (!_options.isEditable) return;
    _date = day;
    changed();
  });
  column->addWidget(_wheel);
  _fields = new QWidget;
  _fieldGrid = new QGridLayout(_fields);
  _fieldGrid->setContentsMargins(0, 0, 0, 0);
  _fieldGrid->setSpacing(8);
  _hourField = timeField(_hourController, &_hourLabel, "stockHourField");
  _minuteField = timeField(_minuteController, &_minuteLabel, "stockMinuteField");
  // The grid holds the box that timeField made around each field, so a caption moves together with
  // its field.
  _fieldGrid->addWidget(_hourField->parentWidget(), 0, 0);
  _fieldGrid->addWidget(_minuteField->parentWidget(), 0, 1);
  _fieldGrid->setColumnStretch(0, 1);
  _fieldGrid->setColumnStretch(1, 1);
  column->addWidget(_fields);
  // Must follow the creation of the wheel and both fields, because it writes to their labels and
  // to the wheel.
  retranslate();
  setEditable(_options.isEditable);
}

// The layout's own minimum would be the width of two fields side by side. A parent layout would
// then not squeeze the picker below it, and placeFields would get no narrower width at which to
// stack them.
QSize StockDocumentDateTimePicker::minimumSizeHint() const {
  // As narrow as the wheel or one field: below two fields' width they go one above the other.
  const int narrow = std::max({_wheel->minimumSizeHint().width(), _hourField->parentWidget()->minimumSizeHint().width(),
                               _minuteField->parentWidget()->minimumSizeHint().width()});
  return {narrow, QWidget::minimumSizeHint().height()};
}

void StockDocumentDateTimePicker::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the width decides the arrangement. Stacking changes the height, and that resize needs no
  // second look.
  if (event->size().width() != event->oldSize().width()) placeFields();
}

// Puts the minute field beside the hour field when both fit, otherwise under it. With boxes at
// least 120 wide and a spacing of 8, a width of 248 keeps them side by side and 247 stacks them.
void StockDocumentDateTimePicker::placeFields() {
  QWidget* hour = _hourField->parentWidget();
  QWidget* minute = _minuteField->parentWidget();
  const int both = hour->minimumSizeHint().width() + minute->minimumSizeHint().width() + _fieldGrid->horizontalSpacing();
  const bool side = width() >= both;
  // Leaving early when nothing changes spares the layout a new pass on every resize step.
  if (side == _sideBySide) return;
  _sideBySide = side;
  _fieldGrid->removeWidget(minute);
  _fieldGrid->addWidget(minute, side ? 0 : 1, side ? 1 : 0);
  // When stacked, the second column is empty; without its stretch the fields get the full width
  // instead of half.
  _fieldGrid->setColumnStretch(1, side ? 1 : 0);
  // The height differs between the two arrangements, so the parent layout has to ask for it again.
  updateGeometry();
}

// Safe to repeat, as it only replaces texts and the wheel's locale; the date, hour and minute
// entered stay.
void StockDocumentDateTimePicker::retranslate() {
  // Read again once placed: built before it, the picker saw only the app's language.
  const auto& t = l10n::l10n(this);
  _label->setText(stockRequiredLabelText(t.terminal0011621b7a()));       // "Дата и время"
  _hourLabel->setText(stockRequiredLabelText(t.terminal9ce65a67b3()));   // "Час"
  _minuteLabel->setText(stockRequiredLabelText(t.terminal47e71575fe()));  // "Минута"
  _wheel->setMonthLocale(l10n::formattingLocale(this));
}

// By the time it is shown the picker has its place in the window, so the language is read again
// before the first paint.
void StockDocumentDateTimePicker::showEvent(QShowEvent* event) {
  retranslate();
  QWidget::showEvent(event);
}

void StockDocumentDateTimePicker::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

StockDocumentDateTimePicker::~StockDocumentDateTimePicker() = default;

// Makes a captioned time field and returns the field, while the caption goes out through label.
// The box around both is reachable as the field's parentWidget, which the constructor, placeFields
// and minimumSizeHint rely on.
keyboard::VirtualKeyboardTextField* StockDocumentDateTimePicker::timeField(keyboard::KeyboardTextController* controller,
                                                                           QLabel** label, const char* name) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* caption = stockRequiredLabel(QString());
  caption->setFont(theme::font(13, QFont::Medium));
  column->addWidget(caption);
  *label = caption;
  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = controller;
  // Up to two digits, or none, so the field can be emptied while typing. The pattern does not
  // check the range: 99 passes and reaches stockPickerDateTime as text.
  o.numberInputRegex = QStringLiteral("^[0-9]{0,2}$");
  const int iconSize = _options.isCompact ? 16 : 24;
  o.prefix = new StockIconView(StockIcon::Clock, iconSize, _options.isCompact ? theme::grey : theme::green);
  o.innerPadding = _options.isCompact ? QMargins(8, 4, 8, 4) : QMargins(10, 8, 10, 8);
  o.fontSize = _options.isCompact ? 15 : 17;
  o.onChanged = [this](const QString&, const keyboard::TextValue&) { changed(); };
  // Clearing is reported like typing, so the owner learns that the time is now incomplete.
  o.onClear = [this, controller] {
    controller->clear();
    changed();
  };
  auto* field = new keyboard::VirtualKeyboardTextField(std::move(o), box);
  field->setObjectName(QString::fromLatin1(name));
  if (_options.isCompact) field->setFixedHeight(38);
  column->addWidget(field);
  return field;
}

// Measured against the application's clock at the moment of the call, the same source selected
// uses.
bool StockDocumentDateTimePicker::isValid(const DateTime& value) {
  return stock::stockDocumentDateValid(value, appClock().now());
}

// Locks or frees the wheel and the fields together. The flag is stored as well because the wheel's
// handler checks it.
void StockDocumentDateTimePicker::setEditable(bool editable) {
  _options.isEditable = editable;
  _wheel->setEnabled(editable);
  // While locked, the fields also let presses through to the widget behind them instead of taking
  // them.
  _fields->setAttribute(Qt::WA_TransparentForMouseEvents, !editable);
  _fields->setEnabled(editable);
}

QString StockDocumentDateTimePicker::hourText() const { return _hourController->text(); }
QString StockDocumentDateTimePicker::minuteText() const { return _minuteController->text(); }

// Worked out afresh from the wheel's day and the two texts on each call, so there is no stored
// result to keep in step. It is empty when stockPickerDateTime makes no value of them.
std::optional<DateTime> StockDocumentDateTimePicker::selected() const {
  return stock::stockPickerDateTime(_date, hourText(), minuteText(), appClock().now());
}

void StockDocumentDateTimePicker::changed() {
  update();
  // An empty result is passed on too, so the owner hears when an edit leaves no usable date.
  if (_options.onChanged) _options.onChanged(selected());
}

// ---- warehouse selector --------------------------------------------------------------------

StockWarehouseSelector::StockWarehouseSelector(AppStateModel& model, QString organizationId,
                                               std::optional<QString> warehouseId,
                                               std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _organizationId(std::move(organizationId)),
      _warehouseId(std::move(warehouseId)),
      _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("stockWarehouseSelector"));
  // rebuild adds the selector through layout(), so the column has to exist before the first call.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 8);
  rebuild();
}

// Shows another choice without calling _onChanged, so an owner may call it in answer to its own
// changes without starting a loop.
void StockWarehouseSelector::setWarehouseId(std::optional<QString> warehouseId) {
  _warehouseId = std::move(warehouseId);
  rebuild();
}

// Replaces the inner selector with one made from the organization's current warehouses. With none
// or one there is nothing to choose, so the control folds away and _selector stays empty.
void StockWarehouseSelector::rebuild() {
  delete _selector.data();
  const stock::WarehouseList warehouses = _model.getWarehousesByOrganizationId(_organizationId);
  if (warehouses.size() < 2) {
    setFixedHeight(0);
    hide();
    return;
  }
  // The folded state fixed both the minimum and the maximum height at 0. Both are released here,
  // or the control would stay flat once a second warehouse appears.
  setMinimumHeight(0);
  setMaximumHeight(QWIDGETSIZE_MAX);
  show();
  auto items = std::make_shared<Json>(Json::array());
  for (const auto& w : warehouses) {
    Json item = Json::object();
    item["itemId"] = u8(w->id);
    item["itemName"] = u8(w->name);
    item["type"] = "warehouse";
    items->push_back(std::move(item));
  }
  // Without a preset the selector shows its placeholder, and _warehouseId keeps what it had.
  const auto preset = _model.getStockWarehouse(_organizationId, _warehouseId);
  LongListSelectorOptions o;
  o.items = items;
  o.title = QStringLiteral("Склад");
  o.placeholder = QStringLiteral("Склад");
  o.icon = BarIcon::House;
  if (preset) {
    o.selectedItemId = preset->id;
    o.selectedItemName = preset->name;
  }
  o.boldName = true;
  o.onItemSelected = [self = QPointer<StockWarehouseSelector>(this)](const Json& item) {
    if (!self) return;
    // An item without an id is ignored and the earlier choice stands.
    const std::optional<QString> id = json::lenientText(item, "itemId");
    if (!id) return;
    self->_warehouseId = *id;
    if (self->_onChanged) self->_onChanged(*id);
    if (self) self->rebuild();
  };
  _selector = new LongListSelectorWidget(std::move(o), this);
  _selector->setObjectName(QStringLiteral("stockWarehouseSelectorField"));
  layout()->addWidget(_selector);
}

// ---- choice box ----------------------------------------------------------------------------

StockChoiceBox::StockChoiceBox(StockChoiceBoxOptions options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(48);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(10);
  row->addWidget(new StockIconView(_options.icon, 22, theme::green), 0, Qt::AlignVCenter);
  _name = new QLabel;
  _name->setObjectName(QStringLiteral("stockChoiceName"));
  _name->setFont(theme::font(16, QFont::Medium));
  _name->setWordWrap(true);
  row->addWidget(_name, 1, Qt::AlignVCenter);
  _chevron = new BarIconView(BarIcon::ChevronDown, 20, theme::grey);
  row->addWidget(_chevron, 0, Qt::AlignVCenter);
  // Comes last because it shows or hides the chevron, and it also settles the cursor.
  setOpenable(_options.openable);
}

// A chosen name gets the full text colour, a prompt the grey one. The colour is picked at the time
// of the call, so a change of theme shows here only after another call.
void StockChoiceBox::setShown(const QString& name, bool chosen) {
  _name->setText(name);
  QPalette pal = _name->palette();
  pal.setColor(QPalette::WindowText, chosen ? (theme::isDarkMode() ? theme::white : theme::black) : theme::grey);
  _name->setPalette(pal);
}

// A box that cannot be opened loses its chevron and hand cursor, and openSheet then returns null,
// while the name shown stays.
void StockChoiceBox::setOpenable(bool openable) {
  _options.openable = openable;
  _chevron->setVisible(openable);
  setCursor(openable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QString StockChoiceBox::shownText() const { return _name->text(); }

void StockChoiceBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme::lightGrey, 1));
  p.setBrush(theme::isDarkMode() ? theme::darkSurface : theme::white);
  // The half-pixel inset centres the one-pixel outline on whole pixels, so it is neither blurred
  // nor cut at the widget's edge.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void StockChoiceBox::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Dragging off the box before letting go opens nothing.
  if (rect().contains(event->position().toPoint())) openSheet();
}

// Opens the sheet and returns its route, or null when the box is not openable or has no navigator
// above it.
Route* StockChoiceBox::openSheet() {
  if (!_options.openable) return nullptr;
  Navigator* nav = Navigator::of(this);
  if (!nav) return nullptr;
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("stockChoiceSheet"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 16, 20, 20);
  column->setSpacing(4);
  auto* title = new QLabel(l10n::localizeTerminalMessage(this, _options.sheetTitle));
  title->setFont(theme::font(18, QFont::DemiBold));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* list = new QWidget;
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  QPointer<StockChoiceBox> self(this);
  // The buttons are wired before the route exists. They share this holder, which is filled once
  // the sheet is shown, so a click finds the route in it.
  auto route = std::make_shared<QPointer<Route>>();
  // The choices are asked for at each opening, so the sheet shows the current ones. With no
  // provider the list is empty and only the title appears.
  const std::vector<StockChoice> choices = _options.choices ? _options.choices() : std::vector<StockChoice>{};
  for (const StockChoice& choice : choices) {
    auto* entry = new QPushButton(choice.name);
    entry->setObjectName(QStringLiteral("stockChoice_") + choice.id);
    entry->setFlat(true);
    entry->setFont(theme::font(16));
    entry->setMinimumHeight(48);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 8px; border: none; "
                                        "border-bottom: 1px solid %1; }")
                             .arg(theme::divider.name(QColor::HexArgb)));
    // The choice is captured by copy because the vector is gone when openSheet returns, long
    // before a click.
    connect(entry, &QPushButton::clicked, entry, [self, route, choice] {
      if (self && self->_options.onChosen) self->_options.onChosen(choice);
      // The sheet closes even if the box is gone by now. Should onChosen have removed the route
      // already, the pointer or its navigator is null and nothing is popped twice.
      if (*route && (*route)->navigator()) (*route)->navigator()->popRoute(*route);
    });
    rows->addWidget(entry);
  }
  rows->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(list);
  // Room for 48 pixels per row plus 8, up to 420: three choices ask for 152, while nine would need
  // 440 and scroll instead if the sheet gives no more.
  scroll->setMinimumHeight(std::min(int(choices.size()) * 48 + 8, 420));
  column->addWidget(scroll, 1);
  *route = showModalBottomSheet(nav, content);
  return *route;
}

}  // namespace zelmora::ui
