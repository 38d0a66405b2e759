/*
 * Lets the cashier open a shift from the check editor: choose a business unit, enter the cash in
 * the drawer and press the button. ShiftOpeningState holds the entered amount and the flags,
 * ShiftOpeningPanel draws them, and the chosen unit itself lives in the model. User input goes to
 * the state, which then calls the panel's refresh, so the widgets do not decide anything
 * themselves. The editor reaches this code through the callbacks registered in its parts. State
 * and panel are both children of the editor and are destroyed with it.
 */
#include "screens/check_editor/shift_opening_panel.h"

#include "components/dialog_manager.h"
#include "components/icons.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "screens/check_editor/current_check_widget.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "screens/common/entered_amount.h"
#include "state/app_state_model.h"
#include "state/shifts/shift_opening_routine.h"
#include "utils/clock.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// Digits, then at most one point or comma with more digits or none. "1500", "1500," and "1500.50"
// match, ",5" and empty text do not. The bare trailing separator has to pass, or nobody could type
// on to the decimals.
const char* const cashPatternOfShiftOpening = "^[0-9]+([.,]?[0-9]*)?$";

QPushButton* shiftOpeningButton(QWidget* parent, const char* name, const QColor& colour, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setMinimumHeight(48);
  button->setCursor(Qt::PointingHandCursor);
  // The disabled look is the same colour at alpha 110 of 255. It is written with HexArgb because
  // the plain name() drops the alpha, and the button would look enabled.
  QColor faded = colour;
  faded.setAlpha(110);
  button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:10px;"
                                       "padding:0 18px;font-weight:bold;font-size:15px;}"
                                       "QPushButton:disabled{background:%2;}")
                            .arg(colour.name(QColor::HexArgb), faded.name(QColor::HexArgb), theme::white.name()));
  return button;
}

// The list's face with a chevron of our own (the style's arrow box clashes with the rounded face).
class BusinessUnitsDropdownBox final : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  // Draws the box through the style, then the text and the arrow by hand.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The face is centred like the rows: the chosen unit's name, else the prompt.
    const QString face = currentIndex() >= 0 ? currentText() : placeholderText();
    // The text is drawn separately below, so the style option is left without any.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Equal margins of 36 on both sides keep the text centred in the whole box. The chevron fits
    // in the right one: it is centred 20 from the edge and reaches 5 to each side, from 25 to 15.
    const QRect textBox = rect().adjusted(36, 0, -36, 0);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(textBox, Qt::AlignCenter, fontMetrics().elidedText(face, Qt::ElideRight, textBox.width()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme::grey, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF centre(width() - 20, height() / 2.0);
    const QPointF chevron[] = {centre + QPointF(-5, -2.5), centre + QPointF(0, 2.5), centre + QPointF(5, -2.5)};
    painter.drawPolyline(chevron, 3);
  }
};

// Filled once: the check editor asks for its shift-opening parts here.
const bool shiftOpeningPartsRegistered = [] {
  CurrentCheckWidget::Parts& parts = CurrentCheckWidget::parts();
  // The same panel is handed out on each request, so a half-typed amount survives a rebuild of the
  // editor. It is refreshed first, as the loading flag or the selection may have changed since.
  parts.shiftOpening = [](CurrentCheckWidget& editor) -> QWidget* {
    ShiftOpeningPanel* panel = ShiftOpeningState::of(editor).panel();
    panel->refresh();
    return panel;
  };
  // Unlike the panel, the list is built anew on each request, so it shows the units that lack a
  // shift at that moment.
  parts.businessUnitList = [](CurrentCheckWidget& editor) -> QWidget* { return buildBusinessUnitsDropdown(editor); };
  parts.shiftOpeningPanelOpen = [](CurrentCheckWidget& editor) { return ShiftOpeningState::of(editor).openingPanel; };
  return true;
}();

}  // namespace

// ---- ShiftOpeningState ----------------------------------------------------------

ShiftOpeningState& ShiftOpeningState::of(CurrentCheckWidget& editor) {
  (void)shiftOpeningPartsRegistered;
  // One state for each editor, found among its direct children. No separate registry is needed,
  // and nothing has to be cleared when an editor closes.
  if (auto* found = editor.findChild<ShiftOpeningState*>(QString(), Qt::FindDirectChildrenOnly)) return *found;
  // The constructor makes the editor its parent, so the next call finds this object and the editor
  // deletes it.
  return *new ShiftOpeningState(editor);
}

ShiftOpeningState::ShiftOpeningState(CurrentCheckWidget& editor)
    : QObject(&editor), _editor(editor), _cashText(new keyboard::KeyboardTextController(this)) {
  setObjectName(QStringLiteral("shiftOpeningState"));
}

// Built on first use. Until then _changedPanel does nothing, so the state can be used before there
// is a panel.
ShiftOpeningPanel* ShiftOpeningState::panel() {
  if (!_panel) _panel = new ShiftOpeningPanel(_editor, *this);
  return _panel;
}

std::optional<sales::Number> ShiftOpeningState::readAmount(const QString& text) { return readEnteredAmount(text); }

// Amount and validity are set together, so canOpen never sees one without the other. Text that
// cannot be read as an amount clears both and disables the button.
void ShiftOpeningState::setCashText(const QString& text) {
  enteredAmount = readAmount(text);
  openingValid = enteredAmount.has_value();
  _changedPanel();
}

// The model may still hold a unit whose shift has been opened since, or one no longer in the list.
// Such a choice counts as none here, which is why callers use this and not selectedBusinessUnitId
// directly.
std::optional<QString> ShiftOpeningState::offeredSelection(const AppStateModel& model) {
  const std::optional<QString>& selected = model.selectedBusinessUnitId();
  if (!selected) return std::nullopt;
  for (const auto& unit : model.getBusinessUnitsWithoutOpenedShift())
    if (unit && unit->id == *selected) return selected;
  return std::nullopt;
}

namespace {

// The first unit still without a shift becomes the choice once the chosen one has its shift.
void chooseFirstUnitWithoutShift(AppStateModel& model) {
  // When no unit is left, first stays empty and the selection is cleared. The model is written
  // only if the choice really changes.
  const auto left = model.getBusinessUnitsWithoutOpenedShift();
  std::optional<QString> first;
  for (const auto& unit : left)
    if (unit) {
      first = unit->id;
      break;
    }
  if (model.selectedBusinessUnitId() != first) model.setSelectedBusinessUnitId(first);
}

}  // namespace

// The loading test blocks a second press while an opening is running. All three conditions are
// read afresh on each call, so refresh must run after any of them changes.
bool ShiftOpeningState::canOpen() const {
  return openingValid && !_editor.editorState().loading() && offeredSelection(_editor.editorState().model());
}

// A choice that is still on offer is kept; only a missing or outdated one is replaced.
void ShiftOpeningState::showPanel() {
  AppStateModel& model = _editor.editorState().model();
  // Nothing chosen yet, or a unit whose shift is open: the first unit still without one.
  if (!offeredSelection(model)) chooseFirstUnitWithoutShift(model);
  openingPanel = true;
  _stampLocalEdit();
  _repaintEditor();
}

// Cancel and a successful opening both end here. Amount and validity are reset directly, so the
// next opening starts empty whether or not clearing the text field reports a change.
void ShiftOpeningState::closePanel() {
  if (_panel) _panel->removeFocus();
  openingPanel = false;
  _cashText->clear();
  enteredAmount.reset();
  openingValid = false;
  _repaintEditor();
}

// The id makes the choice; the name is only kept beside it.
void ShiftOpeningState::chooseBusinessUnit(const QString& id, const QString& name) {
  chosenUnitName = name;
  // The offered unit itself: a unit of another organization may bear the same name.
  _editor.editorState().model().setSelectedBusinessUnitId(id);
  _changedPanel();
}

// Opens the shift for the selected unit with the entered amount. A unit that still has open
// checklists leaves the panel up with a warning. A success closes the panel and moves the
// selection to the next unit without a shift.
QCoro::Task<void> ShiftOpeningState::open() {
  // Tested again although the button is disabled in this case, since the button only reflects the
  // last refresh.
  if (!canOpen()) co_return;
  // The editor, and this state with it, may be closed while the opening runs. Code after a wait
  // must test this pointer before it touches any member.
  QPointer<ShiftOpeningState> alive(this);
  CurrentCheckWidgetState& editorState = _editor.editorState();
  AppStateModel& model = editorState.model();
  // The lambda is itself a coroutine and reads its captures after each wait. It stays a local of
  // open(), which waits for it to finish, so the captures last long enough.
  auto opening = [alive, &model]() -> QCoro::Task<void> {
    if (!alive) co_return;
    // A warning from an earlier attempt is hidden before the new one, which raises it again if
    // checklists are still open.
    alive->checklistWarning = false;
    if (alive->_panel) alive->_panel->removeFocus();
    alive->_stampLocalEdit();
    alive->_changedPanel();
    // A cancel while the opening runs clears the field, not the amount of this press.
    const std::optional<sales::Number> amount = alive->enteredAmount;
    const std::optional<QString> unitId = model.selectedBusinessUnitId();
    // Null when nothing is selected or the unit is no longer loaded.
    std::shared_ptr<sales::BusinessUnit> unit = unitId ? model.getBusinessUnitById(*unitId) : nullptr;
    QCoro::Task<shift_opening::ShiftOpeningResult> routine = shift_opening::openShiftWithRegister(model, unit, amount);
    const shift_opening::ShiftOpeningResult result = co_await std::move(routine);
    if (alive) {
      if (result.checklistsOpen) {
        // The amount and the selection are left alone, so the cashier can press the button again
        // once the checklists are done.
        alive->checklistWarning = true;
        alive->_changedPanel();
        co_return;
      }
      alive->_stampLocalEdit();
      // A unit gone from the loaded list opened nothing: the panel keeps the amount.
      if (result.shift) alive->closePanel();
    }
    // Stands outside the test of alive: the shift is open even if the editor was closed meanwhile,
    // and the model's selection has to move on. For example, with units A and B and a shift just
    // opened for A, B becomes the choice.
    if (result.shift) chooseFirstUnitWithoutShift(model);
    // Told once the shift is open in the books; nothing of it is undone.
    for (const QString& failure : result.registerFailures) {
      // Each dialog is awaited before the next one is shown, so several failures appear one after
      // another and not on top of each other.
      QCoro::Task<void> dialog = DialogManager::showErrorDialog(failure);
      co_await std::move(dialog);
    }
  };
  QCoro::Task<void> guarded = editorState._runWithLoading(opening);
  co_await std::move(guarded);
}

void ShiftOpeningState::_changedPanel() {
  if (_panel) _panel->refresh();
}

// For changes that concern more than the panel: openingPanel is also read by the editor through
// its parts, so the editor is told to repaint.
void ShiftOpeningState::_repaintEditor() {
  _changedPanel();
  Q_EMIT _editor.editorState().changed();
}

void ShiftOpeningState::_stampLocalEdit() { _editor.editorState().model().setLastUpdateTime(appClock().now()); }

// ---- ShiftOpeningPanel -----------------------------------------------------------

ShiftOpeningPanel::ShiftOpeningPanel(CurrentCheckWidget& editor, ShiftOpeningState& state)
    : QWidget(&editor), _editor(editor), _state(state) {
  setObjectName(QStringLiteral("shiftOpeningPanel"));
  const auto& t = l10n::l10n(&editor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = state.cashText();
  o.placeholder = t.terminal1ae285dffc();  // "Наличными в кассе"
  // The layout holds all parts at once, and refresh decides which are visible, so opening and
  // closing the panel creates no widgets.
  o.prefix = new IconView(Icon::RoubleCoin, 24, theme::grey);
  o.numberInputRegex = QString::fromLatin1(cashPatternOfShiftOpening);
  ShiftOpeningState* s = &state;
  o.onChanged = [s](const QString& text, const keyboard::TextValue&) { s->setCashText(text); };
  // setCashText is called with empty text after the field is cleared, so the stored amount goes
  // along with the text and the button is updated.
  o.onClear = [this, s] {
    s->cashText()->clear();
    removeFocus();
    s->setCashText(QString());
  };
  _cashField = new keyboard::VirtualKeyboardTextField(std::move(o), this);
  _cashField->setObjectName(QStringLiteral("openingCashField"));
  column->addWidget(_cashField);

  _buttons = new QWidget(this);
  auto* row = new QHBoxLayout(_buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto* cancel = shiftOpeningButton(_buttons, "cancelShiftOpening", theme::grey, t.terminald634739e48());  // "ОТМЕНИТЬ"
  connect(cancel, &QPushButton::clicked, this, [s] { s->closePanel(); });
  _open = shiftOpeningButton(_buttons, "openShiftButton", theme::green, t.terminal498810972b());  // "ОТКРЫТЬ СМЕНУ"
  // The button gets a layout of its own so the spinner sits in its middle; refresh blanks the
  // label while the spinner shows.
  auto* spinnerRow = new QHBoxLayout(_open);
  spinnerRow->setContentsMargins(0, 0, 0, 0);
  _spinner = new LoadingWidget(20, 0, theme::white, _open);
  spinnerRow->addWidget(_spinner, 0, Qt::AlignCenter);
  connect(_open, &QPushButton::clicked, this, [s] { s->open(); });
  row->addWidget(cancel, 1);
  row->addWidget(_open, 1);
  column->addWidget(_buttons);

  _warning = new QFrame(this);
  _warning->setObjectName(QStringLiteral("openChecklistsWarning"));
  _warning->setStyleSheet(QStringLiteral("#openChecklistsWarning{background:%1;border-radius:10px;}")
                              .arg(theme::red.name()));
  auto* warningLayout = new QVBoxLayout(_warning);
  warningLayout->setContentsMargins(14, 12, 14, 12);
  auto* warningText = new QLabel(t.terminal24af785dc1(), _warning);  // "Обнаружены непройденные чек-листы открытия смены! Пройдите их перед открытием смены."
  // "Обнаружены непройденные чек-листы открытия смены! Пройдите их перед открытием смены."
  warningText->setWordWrap(true);
  warningText->setAlignment(Qt::AlignCenter);
  warningText->setFont(theme::font(theme::bodyTextSize, QFont::Black));
  warningText->setStyleSheet(QStringLiteral("color:%1;").arg(theme::white.name()));
  warningLayout->addWidget(warningText);
  column->addWidget(_warning);

  _showPanel = shiftOpeningButton(this, "showShiftOpening", theme::green, t.terminala7a305cc97());  // "ОТКРЫТЬ КАССОВУЮ СМЕНУ"
  // "ОТКРЫТЬ КАССОВУЮ СМЕНУ"
  connect(_showPanel, &QPushButton::clicked, this, [s] { s->showPanel(); });
  column->addWidget(_showPanel);
  // Without this first call all parts would be visible at once until the next change.
  refresh();
}

// Derives visibility, label and enabled state from the state object and writes nothing back, so it
// can be called at any time and any number of times. With the panel closed only the button that
// opens it remains.
void ShiftOpeningPanel::refresh() {
  const bool open = _state.openingPanel;
  const bool loading = _editor.editorState().loading();
  _cashField->setVisible(open);
  _buttons->setVisible(open);
  _warning->setVisible(open && _state.checklistWarning);
  _showPanel->setVisible(!open);
  _open->setEnabled(_state.canOpen());
  // The label is set again each time, because loading empties it.
  _open->setText(loading ? QString() : l10n::l10n(&_editor).terminal498810972b());  // "ОТКРЫТЬ СМЕНУ"
  _spinner->setVisible(loading);
}

void ShiftOpeningPanel::removeFocus() { _cashField->hideKeyboard(); }

// ---- The business-unit list -------------------------------------------------------

QWidget* buildBusinessUnitsDropdown(CurrentCheckWidget& editor) {
  // Lists the units still without a shift and passes the user's pick to the state.
  AppStateModel& model = editor.editorState().model();
  ShiftOpeningState* state = &ShiftOpeningState::of(editor);
  auto* list = new BusinessUnitsDropdownBox(&editor);
  list->setObjectName(QStringLiteral("businessUnitsDropdown"));
  list->setMinimumHeight(44);
  list->setFont(theme::font(theme::bodyTextSize));
  // The style's own arrow is shrunk to nothing, leaving room for the chevron from paintEvent. The
  // side padding of 36 matches the text margins used there.
  list->setStyleSheet(QStringLiteral("QComboBox{background:%2;border:1px solid %1;border-radius:10px;padding:0 36px;}"
                                     "QComboBox::drop-down{border:none;width:0;}"
                                     "QComboBox::down-arrow{image:none;width:0;}")
                          .arg(theme::lightGrey.name(), theme::white.name()));
  const std::optional<QString> selected = ShiftOpeningState::offeredSelection(model);
  const std::shared_ptr<sales::BusinessUnit> chosen = selected ? model.getBusinessUnitById(*selected) : nullptr;
  // Stays -1 when there is no valid choice, and the box then shows the prompt.
  int chosenIndex = -1;
  for (const auto& unit : model.getBusinessUnitsWithoutOpenedShift()) {
    if (!unit) continue;
    // count() before addItem is the row this unit is about to get. It can differ from the position
    // in the model's list, because null entries are skipped: with null, A and B, and B chosen, the
    // index is 1 and not 2.
    if (chosen && unit->id == chosen->id) chosenIndex = list->count();
    list->addItem(unit->name, unit->id);
    list->setItemData(list->count() - 1, int(Qt::AlignCenter), Qt::TextAlignmentRole);
  }
  list->setPlaceholderText(l10n::l10n(&editor).terminalb4e8bb45ed());  // "Выберите юрлицо"
  list->setCurrentIndex(chosenIndex);
  // activated is sent only when the user picks a row, not by setCurrentIndex above, so building
  // the list does not change the model's selection. With the list as context, the connection ends
  // when the list is destroyed.
  QObject::connect(list, &QComboBox::activated, list, [list, state](int index) {
    if (index < 0) return;
    state->chooseBusinessUnit(list->itemData(index).toString(), list->itemText(index));
  });
  return list;
}

}  // namespace zelmora::ui
