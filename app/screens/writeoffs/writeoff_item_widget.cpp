/*
 * Builds one editable row of the write-off form and keeps its widgets in step with a draft item
 * shared with the form. Taps and choices end in `selectMode`, `pick`, `amountTyped` or
 * `chooseUnit`, which let the stock functions edit the draft and, except for typing, put the text
 * they return into the amount field. `changed()` then repaints the row from the draft and notifies
 * the form. Values from the form come in through the setters, which repaint without notifying it.
 * The item picker is replaced rather than updated, so the mode, the draft and the warehouse must
 * be set before `buildPicker()` runs.
 */
#include "screens/writeoffs/writeoff_item_widget.h"

#include "components/bottom_sheet.h"
#include "components/kitchen_item/kitchen_card_paint.h"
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
#include "l10n/terminal_messages.h"
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "state/app_state_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

constexpr int kWideRow = 440;     // from here the photo button is 104 pixels, else 72
constexpr int kWideFields = 270;  // from here amount and unit stand side by side

// A small camera: body, lens and the bump of the viewfinder.
void paintCameraGlyph(QPainter& p, const QRectF& box, const QColor& color) {
  // The caller's pen and brush come back at the end. All offsets, the vertical ones too, are
  // fractions of the box's width, so the box should be roughly square.
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  const double w = box.width();
  const QRectF body(box.left() + w * 0.12, box.top() + w * 0.32, w * 0.76, w * 0.50);
  QPainterPath path;
  path.addRoundedRect(body, w * 0.08, w * 0.08);
  path.addRect(QRectF(box.left() + w * 0.36, box.top() + w * 0.22, w * 0.28, w * 0.12));
  p.drawPath(path);
  p.setBrush(theme::transparent);
  // The lens takes a colour that stands out from the body: green on a light body, white on a dark
  // one.
  p.setPen(QPen(color.lightness() > 128 ? theme::green : theme::white, w * 0.07));
  p.setBrush(color.lightness() > 128 ? theme::green : theme::white);
  p.drawEllipse(body.center(), w * 0.13, w * 0.13);
  p.restore();
}

}  // namespace

// ---- the photo button ----------------------------------------------------------------------

WriteoffPhotoButton::WriteoffPhotoButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFixedSize(_side, _side);
}

// The fixed size and `sizeHint()` both follow `_side`, and `placeFields()` subtracts it from the
// row's width, so the side must change only through here.
void WriteoffPhotoButton::setSide(int side) {
  if (side == _side) return;
  _side = side;
  setFixedSize(side, side);
  update();
}

// Pictures are compared by path alone: a new picture has to come under a new path to be read. An
// empty path clears the image and brings the placeholder back.
void WriteoffPhotoButton::setPhoto(const std::optional<QString>& path) {
  if (path == _path) return;
  _path = path;
  _image = QImage();
  if (path) {
    // Read at a small size: a camera picture is megabytes, the button 104 pixels.
    QImageReader reader(*path);
    // Turns the picture as its orientation data says. A quarter turn swaps the sides, but the
    // shorter one stays the shorter, so the scale below still holds.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 0 && full.height() > 0) {
      // The larger factor brings the shorter side to about 320 pixels, so the cropped square stays
      // sharp. A 4000 by 3000 picture gives 0.08 and 0.107, so 0.107 is used and it is read at
      // about 426 by 320. Smaller pictures are not enlarged.
      const double scale = std::max(320.0 / full.width(), 320.0 / full.height());
      if (scale < 1) reader.setScaledSize(QSize(int(full.width() * scale), int(full.height() * scale)));
    }
    // A file that cannot be read gives a null image, which the painting treats like no photo. If
    // the size was unknown, the picture is read in full.
    _image = reader.read();
  }
  update();
}

void WriteoffPhotoButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(rect());
  QPainterPath clip;
  clip.addRoundedRect(box, 12, 12);
  p.setClipPath(clip);
  const bool dark = theme::isDarkMode();
  if (_image.isNull()) {
    p.fillRect(box, dark ? theme::pictureWellDark : theme::pictureWell);
    const double inset = box.width() * 0.15;
    kitchen_card::paintPlaceholderBowl(p, box.adjusted(inset, inset, -inset, -inset), dark);
  } else {
    // The larger factor makes the picture cover the button, and the clip cuts off the rest. At 104
    // pixels a 426 by 320 image is drawn about 138 by 104, losing some 17 pixels at the left and
    // at the right.
    const double scale = std::max(box.width() / _image.width(), box.height() / _image.height());
    const QSizeF shown(_image.width() * scale, _image.height() * scale);
    p.drawImage(QRectF(box.center().x() - shown.width() / 2, box.center().y() - shown.height() / 2, shown.width(),
                       shown.height()),
                _image);
  }
  p.setClipping(false);
  // The badge grows with the button but keeps at least 22 pixels: about 29 on the 104 pixel
  // button, and 22 instead of about 20 on the 72 pixel one.
  const double badge = std::max(22.0, box.width() * 0.28);
  const QRectF circle(box.right() - badge - 4, box.bottom() - badge - 4, badge, badge);
  p.setPen(Qt::NoPen);
  p.setBrush(_image.isNull() ? theme::green : theme::shade(140));
  p.drawEllipse(circle);
  paintCameraGlyph(p, circle.adjusted(badge * 0.18, badge * 0.14, -badge * 0.18, -badge * 0.22), theme::white);
}

// ---- the mode switch ----------------------------------------------------------------------

WriteoffModeSwitch::WriteoffModeSwitch(QString text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  // Being checkable, the button flips its own state on a click before `clicked` is sent. The row's
  // `refresh()` then sets both switches to the real mode.
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFont(theme::font(14));
}

// Measured in bold even while the switch is off, so turning it on does not widen it and push its
// neighbour. The 40 and 8 are the track and the gap, which put the text at 48 in `paintEvent`.
QSize WriteoffModeSwitch::sizeHint() const {
  QFont bold = font();
  bold.setWeight(QFont::Bold);
  return {40 + 8 + QFontMetrics(bold).horizontalAdvance(text()) + 4, 32};
}

void WriteoffModeSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track(0, (height() - 22) / 2.0, 40, 22);
  p.setPen(Qt::NoPen);
  p.setBrush(isChecked() ? theme::green : theme::lightGrey);
  p.drawRoundedRect(track, 11, 11);
  p.setBrush(theme::white);
  // The knob is 18 pixels wide and keeps 2 pixels from the track's ends: it spans 2 to 20 when off
  // and 20 to 38 when on.
  const double knobX = isChecked() ? track.right() - 20 : track.left() + 2;
  p.drawEllipse(QRectF(knobX, track.top() + 2, 18, 18));
  QFont f = font();
  f.setWeight(isChecked() ? QFont::Bold : QFont::Normal);
  p.setFont(f);
  p.setPen(isEnabled() ? palette().color(QPalette::WindowText) : theme::grey);
  p.drawText(QRectF(48, 0, width() - 48, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- the row ------------------------------------------------------------------------------

WriteoffItemWidget::WriteoffItemWidget(AppStateModel& model, std::shared_ptr<stock::WriteoffDraftItem> item, int index,
                                       WriteoffPickerLists lists, Callbacks callbacks, QWidget* parent)
    : QWidget(parent),
      _model(model),
      _item(std::move(item)),
      _index(index),
      _lists(std::move(lists)),
      _callbacks(std::move(callbacks)),
      _amount(new keyboard::KeyboardTextController(this)) {
  setObjectName(QStringLiteral("writeoffItemRow"));
  // The start: the field from the kept values, recipe mode for a product.
  _amount->setText(stock::writeoffFieldText(_item->data));
  _recipeMode = stock::writeoffText(_item->data, "type") == u"product";

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 10, 0, 10);
  row->setSpacing(12);
  _photo = new WriteoffPhotoButton(this);
  // The callbacks hold this guarded pointer instead of a bare `this`, so one that runs after the
  // row is gone does nothing.
  QPointer<WriteoffItemWidget> self(this);
  connect(_photo, &QAbstractButton::clicked, this, [self] {
    if (self && !self->_locked && self->_callbacks.onPhoto) self->_callbacks.onPhoto();
  });
  row->addWidget(_photo, 0, Qt::AlignTop);

  _column = new QWidget(this);
  auto* column = new QVBoxLayout(_column);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  row->addWidget(_column, 1);

  auto* switches = new QWidget(_column);
  auto* switchRow = new QHBoxLayout(switches);
  switchRow->setContentsMargins(0, 0, 0, 0);
  switchRow->setSpacing(14);
  _ingredientSwitch = new WriteoffModeSwitch(l10n::localizeTerminalMessage(this, QStringLiteral("Сырьё или П/Ф")), switches);
  _recipeSwitch = new WriteoffModeSwitch(l10n::localizeTerminalMessage(this, QStringLiteral("Техкарта")), switches);
  connect(_ingredientSwitch, &QAbstractButton::clicked, this, [self] {
    if (self) self->selectMode(false);
  });
  connect(_recipeSwitch, &QAbstractButton::clicked, this, [self] {
    if (self) self->selectMode(true);
  });
  switchRow->addWidget(_ingredientSwitch);
  switchRow->addWidget(_recipeSwitch);
  switchRow->addStretch(1);
  column->addWidget(switches);

  // Needs `_column` with its layout in place, and `_recipeMode` already read from the draft, since
  // the mode chooses the list.
  buildPicker();

  auto* fields = new QWidget(_column);
  _fields = new QGridLayout(fields);
  _fields->setContentsMargins(0, 0, 0, 0);
  _fields->setHorizontalSpacing(10);
  _fields->setVerticalSpacing(8);
  _amountField = stockQuantityField({.context = this,
                                     .controller = _amount,
                                     .name = QStringLiteral("writeoffAmountField"),
                                     .onTyped =
                                         [self](const QString& text) {
                                           if (self) self->amountTyped(text);
                                         },
                                     .readOnly = true,  // no clear button
                                     .fontSize = 16,
                                     .prefix = new BarIconView(BarIcon::Grid, 20, theme::green)},
                                    fields);
  _unitBox = new StockUnitBox(QStringLiteral("writeoff"), [self] {
    if (!self || self->_locked) return;
    // The coroutine starts at this call and goes on after the task object is dropped. It checks
    // for itself whether the row still exists when the sheet closes.
    QCoro::Task<void> sheet = self->openUnitSheet();
    Q_UNUSED(sheet);
  }, fields);
  // Narrow minimums: the row's own width decides whether the fields stand side by side.
  _amountField->setMinimumWidth(100);
  _unitBox->setMinimumWidth(100);
  switches->setMinimumWidth(120);
  column->addWidget(fields);
  placeFields();

  _availability = stockAvailabilityLine(QStringLiteral("writeoffAvailability"), _column);
  column->addWidget(_availability);
  // These two come last because they use the picker, both fields and the availability line without
  // creating them. The numbered object names set here replace the plain ones given above.
  setIndex(index);
  refresh();
}

WriteoffItemWidget::~WriteoffItemWidget() = default;

// `QPointer` casts from `QObject`, which needs the full class; the header only declares it.
LongListSelectorWidget* WriteoffItemWidget::picker() const { return _picker.data(); }

std::shared_ptr<const Json> WriteoffItemWidget::pickerItems() const {
  return _recipeMode ? _lists.products : _lists.ingredientsAndPreparations;
}

// Bundles the model lookups that the stock functions need. The lambdas hold the model and not the
// row, so the result stays usable as long as the model lives.
stock::WriteoffRowUnits WriteoffItemWidget::units() const {
  const AppStateModel* m = &_model;
  return stock::WriteoffRowUnits{
      [m](const Json& data, bool portions, std::optional<double> weight) {
        // The model gets just the type and the id of the item; a missing one is passed as null.
        Json probe = Json::object();
        probe["type"] = data.is_object() ? data.value("type", Json()) : Json();
        probe["itemId"] = data.is_object() ? data.value("itemId", Json()) : Json();
        return m->getAvailableMeasurementItemsForItem(&probe, portions, weight);
      },
      m->getMeasurementItemByName(QStringLiteral("гр")),
      [m](const QString& id) -> std::optional<double> {
        const auto preparation = m->getPreparationById(id);
        return preparation ? preparation->portionWeight() : std::nullopt;
      }};
}

// Makes a new picker from the current mode, draft and warehouse and puts it in place of the old
// one. It neither edits the draft nor notifies the form.
void WriteoffItemWidget::buildPicker() {
  auto* column = static_cast<QVBoxLayout*>(_column->layout());
  const auto& t = l10n::l10n(this);
  LongListSelectorOptions o;
  o.items = pickerItems();
  o.title = _recipeMode ? t.terminalfd5deb4215() : t.terminal23a1c99330();  // "Выбор техкарты" / "Выбор сырья или П/Ф"
  o.placeholder = _recipeMode ? QStringLiteral("Техкарта") : QStringLiteral("Сырьё или П/Ф");
  o.icon = BarIcon::Grid;
  o.selectedItemId = stock::writeoffText(_item->data, "itemId");
  o.selectedItemName = stock::writeoffText(_item->data, "itemName");
  o.warehouseId = _warehouseId;
  o.showClearButton = true;
  o.boldName = true;
  QPointer<WriteoffItemWidget> self(this);
  // The picker's clear button asks the form to remove the whole row; it does not just empty the
  // selection.
  o.onClear = [self] {
    if (self && !self->_locked && self->_callbacks.onRemove) self->_callbacks.onRemove();
  };
  o.onItemSelected = [self](const Json& item) {
    if (self && !self->_locked) self->pick(item);
  };
  auto* picker = new LongListSelectorWidget(std::move(o), _column);
  picker->setObjectName(QStringLiteral("writeoffItemPicker_%1").arg(_index));
  // A picker built while the row is locked must start disabled, because `setLocked()` returns
  // early when the lock has not changed.
  picker->setEnabled(!_locked);
  picker->setMinimumWidth(120);
  placeStockRowPicker(column, _picker, picker, 1);
}

void WriteoffItemWidget::placeFields() {
  // The column's width: the row's less the photo and the gap.
  const int width = this->width() > 0 ? this->width() - _photo->side() - 12 : 400;
  // Below 440 pixels the photo takes 72, so the fields go side by side from a row width of 354:
  // 354 - 72 - 12 = 270. At 353 they are stacked.
  const bool side = width >= kWideFields;
  // The flag starts as true while the grid is still empty, so the count is what lets the first
  // call place the fields.
  if (side == _sideBySide && _fields->count() == 2) return;
  _sideBySide = side;
  _fields->removeWidget(_amountField);
  _fields->removeWidget(_unitBox);
  if (side) {
    _fields->addWidget(_amountField, 0, 0);
    _fields->addWidget(_unitBox, 0, 1);
    _fields->setColumnStretch(0, 1);
    _fields->setColumnStretch(1, 1);
  } else {
    _fields->addWidget(_amountField, 0, 0);
    _fields->addWidget(_unitBox, 1, 0);
    _fields->setColumnStretch(0, 1);
    // The grid remembers stretches. Without this reset the empty second column would go on taking
    // half the width after a change from side by side to stacked.
    _fields->setColumnStretch(1, 0);
  }
}

// Object names count from 0, while the photo's accessible name counts from 1, which is why the
// photo is refreshed as well.
void WriteoffItemWidget::setIndex(int index) {
  _index = index;
  _photo->setObjectName(QStringLiteral("writeoff-photo-%1").arg(index));
  // The fields of each row by name (a finger and the keyboard find them so).
  if (_picker) _picker->setObjectName(QStringLiteral("writeoffItemPicker_%1").arg(index));
  _amountField->setObjectName(QStringLiteral("writeoffAmountField_%1").arg(index));
  _unitBox->setObjectName(QStringLiteral("writeoffUnitBox_%1").arg(index));
  _availability->setObjectName(QStringLiteral("writeoffAvailability_%1").arg(index));
  refreshPhoto();
}

void WriteoffItemWidget::refreshPhoto() {
  _photo->setPhoto(_item->photo);
  const auto& t = l10n::l10n(this);
  // "Сфотографировать позицию {n}" / "Переснять фото позиции {n}"
  _photo->setAccessibleName(_item->photo ? t.terminal5ac2d61423(QString::number(_index + 1))  // "Переснять фото позиции {0}"
                                         : t.terminala32f16b0c3(QString::number(_index + 1)));  // "Сфотографировать позицию {0}"
}

// A picker learns its warehouse only when it is built, so a change means a new one. The form calls
// this at every repaint, and the comparison keeps the open picker in place when nothing changed.
void WriteoffItemWidget::setWarehouseId(const std::optional<QString>& warehouseId) {
  if (warehouseId == _warehouseId) return;
  _warehouseId = warehouseId;
  buildPicker();
}

// Calls `refresh()` and not `changed()`: the form sets this during its own repaint, and a
// notification would lead straight back there. No value means the limit is unknown.
void WriteoffItemWidget::setAvailable(std::optional<double> available) {
  if (available == _available) return;
  _available = available;
  refresh();
}

void WriteoffItemWidget::setLocked(bool locked) {
  if (locked == _locked) return;
  _locked = locked;
  _ingredientSwitch->setEnabled(!locked);
  _recipeSwitch->setEnabled(!locked);
  if (_picker) _picker->setEnabled(!locked);
  _amountField->setEnabled(!locked);
  _unitBox->setEnabled(!locked);
  _photo->setEnabled(!locked);
}

void WriteoffItemWidget::selectMode(bool recipe) {
  if (_locked) return;
  if (recipe == _recipeMode) {
    // The click has already unchecked the active switch, so its state has to be set again. The
    // draft and the form are left alone.
    refresh();  // a tap on the switch that is on leaves it on
    return;
  }
  // The order matters: the new mode selects the list, and the cleared draft keeps the old item
  // from showing up as selected in the new picker.
  _recipeMode = recipe;
  _amount->setText(stock::writeoffClearForMode(*_item));
  buildPicker();
  changed();
}

void WriteoffItemWidget::pick(const Json& picked) {
  _amount->setText(stock::writeoffPickItem(*_item, picked, units()));
  // This can run inside a callback of the very picker that is being replaced here.
  buildPicker();
  changed();
  // Comes after the rebuild, so the user can type the amount right after choosing an item.
  _amountField->setFocus(Qt::OtherFocusReason);
}

// The text is not written back into the field, as the other edits do, so what the user is typing
// is not replaced under the cursor.
void WriteoffItemWidget::amountTyped(const QString& text) {
  stock::writeoffAmountTyped(*_item, text);
  changed();
}

// The list is fetched again instead of being kept from the sheet, so the id is checked against the
// row's present item. An unknown id changes nothing and does not notify the form.
void WriteoffItemWidget::chooseUnit(const QString& unitId) {
  const auto list = units().available(_item->data, true, stock::writeoffNumber(_item->data, "portionWeight"));
  for (const auto& unit : list) {
    if (unit->id != unitId) continue;
    _amount->setText(stock::writeoffChooseUnit(*_item, *unit, units()));
    changed();
    return;
  }
}

QCoro::Task<void> WriteoffItemWidget::openUnitSheet() {
  QPointer<WriteoffItemWidget> self(this);
  const auto list = units().available(_item->data, true, stock::writeoffNumber(_item->data, "portionWeight"));
  // With no units to offer, as can happen before an item is picked, no sheet opens.
  if (list.empty()) co_return;
  QCoro::Task<std::optional<QString>> sheet = chooseStockUnit(this, stockUnitChoices(this, list), QString());
  const std::optional<QString> chosen = co_await std::move(sheet);
  // The row may have been deleted while the sheet was open, so from here on it is reached only
  // through `self`. Closing without a choice leaves the draft as it was.
  if (!self || !chosen) co_return;
  self->chooseUnit(*chosen);
}

// The row is repainted first, so the form finds it up to date. `pick()` still uses the row
// afterwards, so `onChanged` must not delete it on the spot.
void WriteoffItemWidget::changed() {
  refresh();
  if (_callbacks.onChanged) _callbacks.onChanged();
}

// Sets the switches, the unit box and the availability line from `_recipeMode`, the draft and
// `_available`. It leaves the amount text alone and does not notify the form, so it may be called
// at any time once the widgets exist.
void WriteoffItemWidget::refresh() {
  _ingredientSwitch->setChecked(!_recipeMode);
  _recipeSwitch->setChecked(_recipeMode);
  const auto& t = l10n::l10n(this);
  const Json& data = _item->data;
  const bool portions = _item->inPortions();
  const std::optional<QString> unitName = stock::writeoffText(data, "measurementItemName");
  const bool unitSet = stock::writeoffText(data, "measurementItemId").has_value();
  StockUnitShown unitShown{.chosen = unitSet, .unsetSize = 15};
  // Portions win over the unit name kept in the draft; without either, the box shows its caption.
  // Whether the unit counts as chosen depends on the id, not on the name.
  if (portions) {
    unitShown.name = l10n::localizeDefaultName(this, QStringLiteral("порц."), u"measurementItem");
  } else if (unitName) {
    unitShown.name = l10n::localizeDefaultName(this, *unitName, u"measurementItem");
  } else {
    unitShown.name = t.terminalbf5df12543();  // "Ед. изм."
  }
  unitShown.color = unitSet ? palette().color(QPalette::WindowText) : theme::grey;
  const std::optional<double> amount = stock::writeoffNumber(data, "amount");
  // In portions the draft's amount is handed on as grams, so the box can show the weight next to
  // the portion unit.
  if (portions && amount) unitShown.grams = *amount;
  _unitBox->showUnit(unitShown);

  // Needs both a known limit and a picked item. A limit of 0 is still a known one and shows the
  // line.
  const bool line = _available && stock::writeoffText(data, "itemId");
  _availability->setVisible(line);
  // Worked out even while the line is hidden, so `availabilityRed()` does not keep an old answer.
  _red = stock::writeoffOverLimit(data, _available);
  if (line) {
    // In portions the unit text also carries the whole limit in grams. Without a unit name it
    // stays empty and the number stands alone.
    QString unit;
    if (portions) {
      unit = l10n::localizeDefaultName(this, QStringLiteral("порц."), u"measurementItem") + u' ' +
             stockDocumentGrams(this, *_available);
    } else if (unitName) {
      unit = l10n::localizeDefaultName(this, *unitName, u"measurementItem");
    }
    showStockAvailability(_availability, t.terminal078a18265c(stock::writeoffAvailableValue(data, *_available), unit),  // "Макс. {0} {1}"
                          _red);
  }
}

QSize WriteoffItemWidget::sizeHint() const {
  if (!layout()) return QWidget::sizeHint();
  // Narrow enough for a phone's column: the fields go one above the other there.
  const int width = parentWidget() ? parentWidget()->contentsRect().width() : 0;
  const int height = layout()->totalHeightForWidth(width > 0 ? width : layout()->sizeHint().width());
  // The width stays at 240 because this is also the minimum size: less a 72 pixel photo and the
  // gap it leaves 156, enough for the picker's 120. The 20 is the row's top and bottom margin, so
  // the photo always fits.
  return {240, std::max(height, _photo->side() + 20)};
}

void WriteoffItemWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the width affects the arrangement. Skipping pure height changes also stops the row from
  // answering the resize that its own `updateGeometry()` causes.
  if (event->size().width() == event->oldSize().width()) return;
  // The photo comes before the fields, because `placeFields()` subtracts its side from the width.
  _photo->setSide(event->size().width() >= kWideRow ? 104 : 72);
  placeFields();
  // Stacking the fields or resizing the photo changes the height hint, and the parent layout asks
  // for it again only when told.
  updateGeometry();
}

void WriteoffItemWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(QPen(theme::divider, 1));
  // The divider lies on the row's last pixel line, inside the widget, so it is not cut off.
  p.drawLine(0, height() - 1, width(), height() - 1);
}

}  // namespace zelmora::ui
