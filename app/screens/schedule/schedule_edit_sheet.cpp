/*
 * Edits one shift form for all the selected schedule cells and posts the resulting cells to the
 * cloud. The widgets are created on the first show; after that, user input is written to _form and
 * rebuild() repaints what changed. Saving and deleting derive their cells differently but meet in
 * _send(), where _saving keeps out a second request. An accepted request hands the cells to the
 * callback and pops the sheet, while a refused one keeps the form and shows an error. Keyboard
 * heights become a bottom inset, and the resize that follows scrolls the edited field into view.
 */
#include "screens/schedule/schedule_edit_sheet.h"

#include "components/bottom_sheet.h"
#include "components/dialog_manager.h"
#include "components/icons.h"
#include "components/loading_button.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/scroll_area_keyboard_inset.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/app_localizations.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/cooking_place.h"
#include "records/organization.h"
#include "screens/payment/payment_switch.h"
#include "services/staff/schedule_repository.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmora::ui {

const char* const ScheduleEditSheet::saveFailedText =
    "Не удалось сохранить смены: облако не приняло изменения. Значения остались в форме, попробуйте ещё раз.";

namespace {

enum class SheetGlyph { Clock, Check, ChevronDown };

// The shapes are laid out around a centre of (12, 12): the clock's circle of radius 9 spans 3 to
// 21 on both axes.
QPixmap sheetGlyph(SheetGlyph glyph, int size, const QColor& colour) {
  return glyphPixmap(size, 2.0, [glyph, colour](QPainter& p, const QRectF& box) {
    p.setRenderHint(QPainter::Antialiasing);
    enterGlyphSquare(p, box);
    QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
      case SheetGlyph::Clock:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15.5, 14)}));
        break;
      case SheetGlyph::Check:
        p.drawPolyline(QPolygonF({QPointF(5, 12.5), QPointF(10, 17.5), QPointF(19, 7)}));
        break;
      case SheetGlyph::ChevronDown:
        p.drawPolyline(QPolygonF({QPointF(6, 9), QPointF(12, 15), QPointF(18, 9)}));
        break;
    }
    p.restore();
  });
}

QLabel* glyphLabel(SheetGlyph glyph, const QColor& colour) {
  auto* l = new QLabel;
  l->setFixedSize(24, 24);
  l->setPixmap(sheetGlyph(glyph, 24, colour));
  return l;
}

// The left padding of 44 clears the chooser's icon, which starts at 12 and is 24 wide: it ends at
// 36, leaving a gap of 8 before the text.
QString chooserStyle(bool dark) {
  return QStringLiteral("QPushButton { text-align: left; padding: 0 12px 0 44px; border: 1px solid %1;"
                        " border-radius: 10px; background: %2; }")
      .arg(dark ? theme::darkControl.name() : theme::lineLight.name(),
           dark ? theme::darkSurface.name() : theme::white.name());
}

}  // namespace

ScheduleEditSheet::ScheduleEditSheet(AppStateModel& model, std::vector<staff::ScheduleSelectedCell> cells,
                                     ChangedCallback onChanged, QWidget* parent)
    : Screen(parent),
      _model(model),
      _cells(std::move(cells)),
      _onChanged(std::move(onChanged)),
      _repository(std::make_shared<staff::ScheduleRepository>()) {
  setObjectName(QStringLiteral("scheduleEditSheet"));
  try {
    // Reads the member, because the parameter has already been moved from. If this throws, the
    // form keeps its default values and the sheet still opens.
    _form = staff::prefilledScheduleForm(_cells);
  } catch (...) {
    debugLog(u"Could not read the selected shift: " + errorText(std::current_exception()));
  }
  _dark = theme::isDarkMode();
  // Its widgets repaint themselves when set to something new.
  setRepaintsOnRebuild(false);
  // The names of the venue and the cooking place chosen, the language.
  listenTo(_model, area::references | area::session);
}

void ScheduleEditSheet::showEvent(QShowEvent* event) {
  // Built once shown: only then does the sheet read the catalog of its window's language.
  if (!_built) _build();
  Screen::showEvent(event);
}

void ScheduleEditSheet::_build() {
  // Set before the widgets exist, and from here on rebuild() no longer returns early. Nothing
  // below may therefore trigger rebuild() until the last widget is created, since it uses the
  // choosers, _delete and _save without null checks.
  _built = true;
  const auto& t = l10n::l10n(this);
  // The handlers hold this guarded pointer, which turns null when the sheet is destroyed, so a
  // late callback does nothing.
  QPointer<ScheduleEditSheet> self(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(0);

  // Title bar.
  auto* bar = new QWidget;
  bar->setObjectName(QStringLiteral("scheduleEditBar"));
  bar->setFixedHeight(52);
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setStyleSheet(QStringLiteral("#scheduleEditBar { background: %1; border-top-left-radius: 16px;"
                                    " border-top-right-radius: 16px; }")
                         .arg(theme::green.name()));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(16, 0, 8, 0);
  _title = new QLabel;
  _title->setObjectName(QStringLiteral("scheduleEditTitle"));
  _title->setFont(theme::font(17, QFont::DemiBold));
  _title->setStyleSheet(QStringLiteral("color: %1;").arg(theme::white.name()));
  barRow->addWidget(_title, 1);
  _delete = new QPushButton;
  _delete->setObjectName(QStringLiteral("scheduleEditDelete"));
  _delete->setCursor(Qt::PointingHandCursor);
  _delete->setFont(theme::font(16, QFont::DemiBold));
  connect(_delete, &QPushButton::clicked, this, [self] {
    if (!self || self->_saving) return;
    // A QCoro task starts running at once and carries on after its task object is dropped, so the
    // click handler returns at the first suspension while the request continues. The other
    // handlers here start their tasks the same way.
    QCoro::Task<std::optional<std::vector<staff::ScheduleChangedCell>>> clearing = self->clearShiftAndSaveChanges();
    Q_UNUSED(clearing);
  });
  barRow->addWidget(_delete);
  column->addWidget(bar);

  // The form scrolls when the window, less the keyboard, is shorter than the sheet; SAVE stays below it.
  _scroll = new QScrollArea;
  _scroll->setObjectName(QStringLiteral("scheduleEditScroll"));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  auto* formBox = new QWidget;
  formBox->setAutoFillBackground(false);
  auto* form = new QVBoxLayout(formBox);
  form->setContentsMargins(16, 10, 16, 0);
  form->setSpacing(4);
  _scroll->setWidget(formBox);
  // The stretch gives the form whatever height the title bar and the SAVE row leave over.
  column->addWidget(_scroll, 1);

  auto label = [&](const QString& text, bool required) {
    auto* l = new QLabel;
    l->setTextFormat(Qt::RichText);
    l->setFont(theme::font(14, QFont::DemiBold));
    // The label is rich text for the sake of the red asterisk, so the caption is escaped first.
    // The plainText property keeps the caption without markup or asterisk.
    l->setText(text.toHtmlEscaped() + (required ? QStringLiteral("<span style=\"color: %1;\"> *</span>").arg(theme::red.name())
                                                : QString()));
    l->setProperty("plainText", text);
    _labels.push_back(l);
    form->addWidget(l);
  };
  auto chooser = [&](const char* name) {
    auto* b = new QPushButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(44);
    b->setFont(theme::font(15));
    auto* icon = new QLabel(b);
    // rebuild() finds the icon by this name to swap its glyph. At 10 from the top and 24 high it
    // is centred in the 44 high button, and it lets mouse events through so that a tap on it still
    // presses the button.
    icon->setObjectName(QStringLiteral("chooserIcon"));
    icon->setGeometry(12, 10, 24, 24);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    form->addWidget(b);
    return b;
  };
  // Adds an hour field and a minute field side by side. timeRow(0) makes fields 0 and 1 for the
  // start, timeRow(2) makes 2 and 3 for the end. These indexes are also the positions in
  // _controllers, _fields and _panelHeights, so the rows must be built in this order.
  auto timeRow = [&](int first) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (int i = first; i < first + 2; ++i) {
      auto* controller = new keyboard::KeyboardTextController(this);
      const QString initial = i == 0 ? _form.startHour : i == 1 ? _form.startMinute : i == 2 ? _form.endHour : _form.endMinute;
      // Filled before the connection below, so the prefilled text does not start a rebuild() while
      // later widgets are still to be created.
      controller->setText(initial);
      // Every change of a field repaints the sheet, so SAVE follows the form at once.
      connect(controller, &keyboard::KeyboardTextController::changed, this, [self] {
        if (!self) return;
        self->_readFields();
        self->rebuild();
      });
      keyboard::VirtualKeyboardTextFieldOptions o;
      o.controller = controller;
      o.onChanged = [](const QString&, const keyboard::TextValue&) {};  // the controller reports it
      o.onClear = [controller] { controller->clear(); };
      // The panel opens over the sheet's lower half: the sheet stands on it, so the field and SAVE stay above it.
      o.onKeyboardHeightChanged = [self, i](double height) {
        if (self) self->_keyboardInset(int(height), i);
      };
      o.numberInputRegex = QStringLiteral("[0-9]");
      o.placeholder = (i % 2 == 0) ? t.terminal9ce65a67b3() : t.terminal47e71575fe();  // "Час" : "Минута"
      o.prefix = glyphLabel(SheetGlyph::Clock, theme::grey);
      o.fontSize = 16;
      auto* field = new keyboard::VirtualKeyboardTextField(std::move(o));
      field->setObjectName(QStringLiteral("scheduleTimeField%1").arg(i));
      _controllers.push_back(controller);
      _fields.push_back(field);
      row->addWidget(field, 1);
    }
    form->addLayout(row);
  };

  label(t.terminal878a1b0071(), true);  // "Заведение"
  _organizationChooser = chooser("scheduleOrganizationChooser");
  connect(_organizationChooser, &QPushButton::clicked, this, [self] {
    if (!self || self->_saving) return;
    QCoro::Task<void> picking = self->_pickOrganization();
    Q_UNUSED(picking);
  });
  label(t.terminal3660863bfd(), true);  // "Начало смены"
  timeRow(0);
  label(t.terminalc22819aad8(), true);  // "Конец смены"
  timeRow(2);
  label(t.terminal03f251ba35(), false);  // "Цех"
  _cookingPlaceChooser = chooser("scheduleCookingPlaceChooser");
  connect(_cookingPlaceChooser, &QPushButton::clicked, this, [self] {
    if (!self || self->_saving) return;
    QCoro::Task<void> picking = self->_pickCookingPlace();
    Q_UNUSED(picking);
  });

  auto* switches = new QHBoxLayout;
  switches->setContentsMargins(0, 8, 0, 4);
  auto* leaderRow = new PaymentSwitchRow(QStringLiteral("scheduleLeaderSwitch"), t.terminalfb25eb2276(), 15);  // "Лидер смены"
  auto* vacationRow = new PaymentSwitchRow(QStringLiteral("scheduleVacationSwitch"), t.terminalaf37f95c41(), 15);  // "Отпуск"
  _leader = leaderRow->toggle();
  _vacation = vacationRow->toggle();
  // Both switches get their initial value before their handlers are attached, for the same reason
  // as the time fields: setLeader() and setVacation() call rebuild(), and _save does not exist
  // yet.
  _leader->setOn(_form.leader);
  _vacation->setOn(_form.vacation);
  _leader->onToggled = [self](bool on) {
    if (self) self->setLeader(on);
  };
  _vacation->onToggled = [self](bool on) {
    if (self) self->setVacation(on);
  };
  switches->addWidget(leaderRow, 1);
  switches->addWidget(vacationRow, 1);
  form->addLayout(switches);
  form->addStretch(1);

  _save = new LoadingButton("scheduleEditSave");
  _save->setFixedHeight(50);
  _save->setFont(theme::font(16, QFont::DemiBold));
  connect(_save, &QPushButton::clicked, this, [self] {
    // Checks the form again at the moment of the click, as saveChanges() itself does not.
    if (!self || self->_saving || !self->formValid()) return;
    QCoro::Task<std::optional<std::vector<staff::ScheduleChangedCell>>> saving = self->saveChanges();
    Q_UNUSED(saving);
  });
  auto* saveRow = new QHBoxLayout;
  saveRow->setContentsMargins(16, 0, 16, 0);
  saveRow->addWidget(_save);
  column->addLayout(saveRow);

  state().onRelease([self] {
    // The fields' controllers go with the sheet; a late change finds none.
    if (self) self->_controllers.clear();
  });
  // The title, the button texts, the chooser texts and the colours that depend on the theme are
  // first set here.
  rebuild();
}

// Released while the sheet is whole: its release actions touch its own members.
ScheduleEditSheet::~ScheduleEditSheet() { dispose(); }

QPushButton* ScheduleEditSheet::saveButton() const { return _save; }

QString ScheduleEditSheet::title() const {
  return l10n::localizeTerminalMessage(this, staff::scheduleEditTitle(int(_cells.size())));
}

void ScheduleEditSheet::chooseOrganization(const QString& id) {
  _form.organizationId = id;
  rebuild();
}

void ScheduleEditSheet::chooseCookingPlace(const QString& id) {
  _form.cookingPlaceId = id;
  rebuild();
}

void ScheduleEditSheet::setLeader(bool on) {
  _form.leader = on;
  // Reached from the switch as well as from code. A switch that already shows the value is not set
  // again, so a toggle cannot feed back into itself; setVacation() follows the same pattern.
  if (_leader && _leader->isOn() != on) _leader->setOn(on);
  rebuild();
}

void ScheduleEditSheet::setVacation(bool on) {
  _form.vacation = on;
  if (_vacation && _vacation->isOn() != on) _vacation->setOn(on);
  rebuild();
}

QSize ScheduleEditSheet::sizeHint() const {
  // The sheet's page and the keyboard's room below it; the barrier keeps the whole within the window.
  return {Screen::sizeHint().width(), scheduleEditSheetHeight + _inset};
}

// Takes the height reported for one field's panel, 0 once closed, and reserves the largest of the
// four below the form. Example: field 0 has 300 and the user moves to field 1. Field 1 reports 300
// and becomes _keyboardField; field 0 then reports 0, but the maximum is still 300 and field 1
// stays current. When field 1 reports 0, _keyboardField becomes -1 and the room returns to 0.
void ScheduleEditSheet::_keyboardInset(int height, int field) {
  // A panel closing behind the next field's one reports last: the open one keeps its room.
  _panelHeights[std::size_t(field)] = height;
  if (height > 0) _keyboardField = field;
  else if (_keyboardField == field) _keyboardField = -1;
  const int room = *std::max_element(_panelHeights.begin(), _panelHeights.end());
  if (room == _inset || !layout()) return;
  _inset = room;
  // The 12 repeats the bottom margin set in _build(), so closing the keyboard restores the
  // original layout.
  layout()->setContentsMargins(0, 0, 0, 12 + room);
  // sizeHint() includes _inset, so the parent layout has to be told that the hint changed.
  updateGeometry();
}

void ScheduleEditSheet::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  // Done after the base class has handled the new size, because the panel's position relative to
  // the form is settled by the resize and not by the inset change that led to it.
  _keepFieldInSight();
}

void ScheduleEditSheet::_keepFieldInSight() {
  if (_keyboardField < 0 || std::size_t(_keyboardField) >= _fields.size() || !_scroll) return;
  keyboard::VirtualKeyboardTextField* field = _fields[std::size_t(_keyboardField)];
  keyboard::KeyboardOverlay* panel = field->overlay();
  QWidget* host = panel ? panel->parentWidget() : nullptr;
  // The panel's top edge in global coordinates, assuming it sits at the bottom of its host: with a
  // host 800 high and a panel of 300, it is the host's row 500 mapped to the screen.
  if (!host) return;
  // Where the sheet now stands the panel covers none of the form: the field only scrolls into view.
  const int panelTop = host->mapToGlobal(QPoint(0, host->height() - panel->panelHeight())).y();
  keyboard::ScrollAreaKeyboardInset::of(_scroll)->keepAbove(field, panelTop);
}

void ScheduleEditSheet::_readFields() {
  // Fewer than four controllers exist while the sheet is being built, and none after release.
  // Reading then would index past the end.
  if (_controllers.size() != 4) return;
  _form.startHour = _controllers[0]->text();
  _form.startMinute = _controllers[1]->text();
  _form.endHour = _controllers[2]->text();
  _form.endMinute = _controllers[3]->text();
}

QCoro::Task<void> ScheduleEditSheet::_pickOrganization() {
  QPointer<ScheduleEditSheet> self(this);
  const auto& t = l10n::l10n(this);
  QStringList names;
  QStringList ids;
  // Names and ids are filled in step, so the index the popup answers selects the matching id. Both
  // are copies taken before the wait, so a model update while the popup is open cannot shift them.
  for (const auto& organization : _model.organizations()) {
    names << organization->spotName;
    ids << organization->id;
  }
  // No cancel entry: a tap outside closes the popup unchanged.
  QCoro::Task<int> asking = showActionSheet(this, t.terminal6d92c22446(), names, QString());  // "Выбор заведения"
  const int chosen = co_await std::move(asking);
  // The sheet may have been destroyed or disposed while the popup was open, so self is tested
  // before anything else. A negative index means no choice was made.
  if (!self || self->isDisposed() || chosen < 0 || chosen >= ids.size()) co_return;
  self->chooseOrganization(ids[chosen]);
}

QCoro::Task<void> ScheduleEditSheet::_pickCookingPlace() {
  QPointer<ScheduleEditSheet> self(this);
  const auto& t = l10n::l10n(this);
  QStringList names;
  QStringList ids;
  for (const auto& place : _model.cookingPlaces()) {
    names << place->name;
    // A place without an id still takes a slot, which keeps the two lists aligned. Choosing it
    // stores an empty id, which rebuild() shows as no place chosen.
    ids << place->id.value_or(QString());
  }
  QCoro::Task<int> asking = showActionSheet(this, t.terminalb820f47f00(), names, QString());  // "Выбор цеха"
  const int chosen = co_await std::move(asking);
  if (!self || self->isDisposed() || chosen < 0 || chosen >= ids.size()) co_return;
  self->chooseCookingPlace(ids[chosen]);
}

QCoro::Task<std::optional<std::vector<staff::ScheduleChangedCell>>> ScheduleEditSheet::saveChanges() {
  // The selected cells and the form are combined into new cells here, before any suspension, so
  // the request carries the values as they were at the tap.
  std::vector<staff::ScheduleChangedCell> cells = staff::savedScheduleCells(_cells, _form);
  QCoro::Task<std::optional<std::vector<staff::ScheduleChangedCell>>> sending = _send(std::move(cells));
  co_return co_await std::move(sending);
}

QCoro::Task<std::optional<std::vector<staff::ScheduleChangedCell>>> ScheduleEditSheet::clearShiftAndSaveChanges() {
  // Built from the selected cells alone; the form is not consulted, so deleting works even when
  // the form is not valid.
  std::vector<staff::ScheduleChangedCell> cells = staff::clearedScheduleCells(_cells);
  QCoro::Task<std::optional<std::vector<staff::ScheduleChangedCell>>> sending = _send(std::move(cells));
  co_return co_await std::move(sending);
}

// Posts the cells and answers them once the cloud has accepted them. An empty answer means either
// that a request was already running, which shows no message, or that the save failed, which shows
// the error dialog. The cells are taken by value, so they live in the coroutine while the request
// is pending.
QCoro::Task<std::optional<std::vector<staff::ScheduleChangedCell>>> ScheduleEditSheet::_send(
    std::vector<staff::ScheduleChangedCell> cells) {
  if (_saving) co_return std::nullopt;
  QPointer<ScheduleEditSheet> self(this);
  // The request and the grid's callback outlive a sheet swiped away meanwhile.
  const std::shared_ptr<staff::ScheduleRepository> repository = _repository;
  const ChangedCallback onChanged = _onChanged;
  // Set before the first suspension, so a second tap finds it already true; the rebuild() that
  // follows disables the buttons and choosers.
  _saving = true;
  rebuild();
  QCoro::Task<std::optional<Json>> posting = repository->saveChangedScheduleByToken(_model.getCloudApiUrl(), cells);
  const std::optional<Json> answer = co_await std::move(posting);
  if (!staff::ScheduleRepository::saveSucceeded(answer)) {
    // Not kept: the grid and its selection stay, the sheet keeps its values.
    if (self && !self->isDisposed()) {
      self->_saving = false;
      self->rebuild();
    }
    // Shown even when the sheet has gone, since the dialog needs nothing from it and the user
    // should still learn that the shifts were not saved.
    QCoro::Task<void> telling = DialogManager::showErrorDialog(QString::fromUtf8(saveFailedText));
    Q_UNUSED(telling);
    co_return std::nullopt;
  }
  // Runs before the sheet closes and whether or not it still exists, so the grid receives the
  // accepted cells either way. The sheet is tested again afterwards, as the callback could have
  // led to its removal.
  if (onChanged) onChanged(cells);
  if (self && !self->isDisposed()) {
    self->_saving = false;
    self->_close();
  }
  co_return cells;
}

void ScheduleEditSheet::_close() {
  Navigator* navigator = Navigator::of(this);
  // Looks up the sheet's own route instead of popping whichever is on top. Outside a navigator
  // nothing happens.
  Route* route = navigator ? navigator->routeOf(this) : nullptr;
  if (route) navigator->popRoute(route);
}

// Gathers the values that decide the look into a Shown and returns when they equal the last ones
// painted, which keeps the call on each keystroke cheap. A new value that affects the painting
// must also become part of Shown, or a change in it alone would not appear.
void ScheduleEditSheet::rebuild() {
  if (!_built) return;
  const auto& t = l10n::l10n(this);
  const bool dark = theme::isDarkMode();
  Shown now;
  now.title = title();
  if (!_form.organizationId.isEmpty()) now.venue = _model.getOrganizationNameById(_form.organizationId);
  if (!_form.cookingPlaceId.isEmpty())
    if (const auto p = _model.getCookingPlaceById(_form.cookingPlaceId)) now.place = p->name;
  now.saving = _saving;
  now.valid = formValid();
  now.dark = dark;
  // The catalogue's address stands for the language: a different catalogue object makes the
  // comparison fail, and the texts below are set again.
  now.texts = &t;
  if (_shown == now) return;
  _shown = now;
  _dark = dark;
  const QColor text = dark ? theme::white : theme::darkText;
  _title->setText(title());
  _delete->setText(t.deleteAction());  // "Удалить"
  _delete->setEnabled(!_saving);
  _delete->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 6px 8px; }")
                             .arg(_saving ? theme::lightGrey.name() : theme::red.name()));
  for (QLabel* l : _labels) l->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));

  // Goes by the name and not the id, so an id whose name cannot be found looks like no choice:
  // placeholder, grey text and the chevron in place of the tick.
  auto showChooser = [&](QPushButton* b, const QString& chosenName, const QString& placeholder) {
    const bool chosen = !chosenName.isEmpty();
    b->setStyleSheet(chooserStyle(dark) + QStringLiteral(" QPushButton { color: %1; }")
                                              .arg(chosen ? text.name() : theme::grey.name()));
    b->setText(chosen ? chosenName : placeholder);
    b->setEnabled(!_saving);
    if (auto* icon = b->findChild<QLabel*>(QStringLiteral("chooserIcon")))
      icon->setPixmap(chosen ? sheetGlyph(SheetGlyph::Check, 24, dark ? theme::white : theme::green)
                             : sheetGlyph(SheetGlyph::ChevronDown, 24, theme::grey));
  };
  showChooser(_organizationChooser, now.venue, t.terminalcfa929303c());  // "Выберите заведение"
  showChooser(_cookingPlaceChooser, now.place, t.terminal1789809145());  // "Выберите цех"
  _save->setState(t.terminal0bf0774d8d(), _saving);  // "СОХРАНИТЬ"
  // Typing reaches this through the controllers' change signal: a keystroke that makes the form
  // valid or invalid changes Shown, and SAVE follows at once.
  _save->setEnabled(formValid() && !_saving);
}

}  // namespace zelmora::ui
