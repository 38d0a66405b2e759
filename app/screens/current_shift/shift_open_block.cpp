#include "screens/current_shift/shift_open_block.h"

#include "components/dialog_manager.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "records/business_unit.h"
#include "records/shift.h"
#include "screens/common/button_spinner.h"
#include "screens/current_shift/current_shift_page.h"
#include "screens/current_shift/current_shift_rules.h"
#include "screens/current_shift/current_shift_style.h"
#include "screens/current_shift/shift_block_field.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"
#include "state/shifts/shift_closing.h"
#include "state/shifts/shift_opening_routine.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

namespace open_style = current_shift_style;

const bool shiftOpeningBlockRegistered = [] {
  CurrentShiftPage::parts().shiftOpeningBlock = [](CurrentShiftPage& page) -> QWidget* {
    return new ShiftOpenBlock(page.model());
  };
  return true;
}();

}  // namespace

ShiftOpenBlock::ShiftOpenBlock(AppStateModel& model, QWidget* parent) : Screen(parent), _model(model) {
  setObjectName(QStringLiteral("shiftOpenBlock"));
  // Its widgets repaint themselves when set to something new.
  setRepaintsOnRebuild(false);
  // Rights, the units without an open shift and the one chosen.
  listenTo(model, area::session | area::shifts | area::references);
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(12);

  _startButton = new QPushButton(this);
  _startButton->setObjectName(QStringLiteral("openCashShiftButton"));
  _startButton->setMinimumHeight(open_style::buttonHeight);
  _startButton->setFont(theme::font(open_style::buttonTextWide, QFont::Bold));
  _startButton->setStyleSheet(shiftBlockButtonStyle(theme::green, 16));
  connect(_startButton, &QPushButton::clicked, this, [this] { enterOpenShiftMode(); });
  column->addWidget(_startButton, 0, Qt::AlignHCenter);

  _form = new QWidget(this);
  auto* form = new QVBoxLayout(_form);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(12);
  _units = new QComboBox(_form);
  _units->setObjectName(QStringLiteral("businessUnitsDropdown"));
  _units->setMinimumHeight(open_style::buttonHeight);
  connect(_units, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) pickBusinessUnitName(_units->itemText(index));
  });
  form->addWidget(_units);
  _unitName = new QLabel(_form);
  _unitName->setObjectName(QStringLiteral("selectedBusinessUnitName"));
  _unitName->setWordWrap(true);
  _unitName->setAlignment(Qt::AlignCenter);
  form->addWidget(_unitName);

  _amountText = new keyboard::KeyboardTextController(this);
  _amountField = makeShiftBlockField({.controller = _amountText,
                                      .placeholder = t.terminal1ae285dffc(),  // "Наличными в кассе"
                                      .icon = shiftBlockFieldIcon(QStringLiteral("💵")),
                                      .numberInputRegex = QString::fromLatin1(cashCountPattern),
                                      .objectName = "openedCashField",
                                      .onText = [this](const QString& text) { setAmountText(text); }},
                                     _form);
  form->addWidget(_amountField);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  _cancelButton = new QPushButton(t.terminald634739e48(), _form);  // "ОТМЕНИТЬ"
  _cancelButton->setObjectName(QStringLiteral("cancelOpenShiftButton"));
  _openButton = new QPushButton(_form);
  _openButton->setObjectName(QStringLiteral("openShiftConfirmButton"));
  for (QPushButton* button : {_cancelButton, _openButton}) {
    button->setMinimumHeight(open_style::buttonHeight);
    button->setFont(theme::font(open_style::buttonTextWide, QFont::Bold));
  }
  _cancelButton->setStyleSheet(shiftBlockButtonStyle(open_style::cancelGrey, 16));
  _openButton->setStyleSheet(shiftBlockButtonStyle(theme::green, 16));
  _spinner = addButtonSpinner(_openButton);
  connect(_cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
  connect(_openButton, &QPushButton::clicked, this, [this] { open(); });
  buttons->addWidget(_cancelButton);
  buttons->addStretch(1);
  buttons->addWidget(_openButton);
  form->addLayout(buttons);

  _warning = new QLabel(t.terminal24af785dc1(), _form);  // "Обнаружены непройденные чек-листы открытия смены! …"
  _warning->setObjectName(QStringLiteral("openingChecklistsWarning"));
  _warning->setWordWrap(true);
  _warning->setAlignment(Qt::AlignCenter);
  _warning->setFont(theme::font(open_style::textSize, QFont::Bold));
  _warning->setStyleSheet(
      QStringLiteral("background:%1;color:%2;border-radius:10px;padding:12px;")
          .arg(theme::red.name(), theme::white.name()));
  form->addWidget(_warning);
  column->addWidget(_form);
  rebuild();
}

ShiftOpenBlock::~ShiftOpenBlock() = default;

void ShiftOpenBlock::rebuild() {
  const auto& t = l10n::l10n(this);
  const QWidget* top = window();
  const bool wide = current_shift::isWideLayout(top->width(), top->height());
  const auto without = _model.getBusinessUnitsWithoutOpenedShift();
  const auto& selectedId = _model.selectedBusinessUnitId();
  // A unit whose shift is already open is never the one to open.
  std::shared_ptr<sales::BusinessUnit> selected = selectedId ? _model.getBusinessUnitById(*selectedId) : nullptr;
  if (selected && std::none_of(without.begin(), without.end(), [&](const auto& u) { return u && u->id == selected->id; }))
    selected = nullptr;

  _startButton->setText(t.terminala7a305cc97());  // "ОТКРЫТЬ КАССОВУЮ СМЕНУ"
  _startButton->setVisible(!_isOpenShiftMode && _model.staffHasAccessToKassaAdmin());
  _form->setVisible(_isOpenShiftMode);

  QStringList names;
  for (const auto& unit : without)
    if (unit) names << unit->name;
  const QSignalBlocker quiet(_units);
  // Filled again only when the units change: an open list stays open under a notice.
  QStringList listed;
  for (int i = 0; i < _units->count(); ++i) listed << _units->itemText(i);
  if (listed != names) {
    _units->clear();
    _units->addItems(names);
  }
  _units->setPlaceholderText(t.terminalb4e8bb45ed());  // "Выберите юрлицо"
  const int current = selected ? int(names.indexOf(selected->name)) : -1;
  if (_units->currentIndex() != current) _units->setCurrentIndex(current);
  const QFont unitsFont = theme::font(wide ? 20 : 14);
  if (_units->font() != unitsFont) _units->setFont(unitsFont);
  _units->setVisible(names.size() >= 2);
  _unitName->setVisible(names.size() == 1 && selected);
  _unitName->setText(selected ? selected->name : QString());
  _unitName->setFont(theme::font(wide ? 20 : 14, QFont::DemiBold));

  _cancelButton->setVisible(!_isLoading);
  _openButton->setFixedWidth(wide ? 240 : 200);
  _openButton->setText(_isLoading ? QString() : t.terminal498810972b());  // "ОТКРЫТЬ СМЕНУ"
  _openButton->setEnabled(_isOpeningValid && !_isLoading && selected);
  _spinner->setVisible(_isLoading);
  _warning->setVisible(_showOpeningChecklistsWarning);
}

void ShiftOpenBlock::enterOpenShiftMode() {
  _model.setLastUpdateTime(appClock().now());
  _isOpenShiftMode = true;
  rebuild();
}

void ShiftOpenBlock::pickBusinessUnitName(const QString& name) {
  _selectedBusinessUnitName = name;
  rebuild();
  // Every loaded unit of the name is selected in turn: the last loaded one wins.
  for (const auto& unit : _model.businessUnits())
    if (unit && unit->name == name) _model.setSelectedBusinessUnitId(unit->id);
}

void ShiftOpenBlock::setAmountText(const QString& text) {
  if (_amountText->text() != text) _amountText->setText(text);
  _enteredOpenedCash = shift_closing::parseMoneyEntry(text);
  _isOpeningValid = shift_closing::checkOpeningValidity(_enteredOpenedCash);
  rebuild();
}

void ShiftOpenBlock::_clearForm() {
  _amountField->hideKeyboard();
  _isOpenShiftMode = false;
  _amountText->clear();
  _enteredOpenedCash.reset();
  _isOpeningValid = false;
}

void ShiftOpenBlock::cancel() {
  _clearForm();
  rebuild();
}

void ShiftOpenBlock::_tell(const QString& text) {
  _toldErrors << text;
  QCoro::Task<void> shown = DialogManager::showErrorDialog(text);
  (void)shown;
}

QCoro::Task<void> ShiftOpenBlock::open() {
  if (_isLoading || !_isOpeningValid) co_return;
  const auto& selectedId = _model.selectedBusinessUnitId();
  std::shared_ptr<sales::BusinessUnit> unit = selectedId ? _model.getBusinessUnitById(*selectedId) : nullptr;
  if (!unit) co_return;
  _isLoading = true;
  _showOpeningChecklistsWarning = false;
  rebuild();
  _amountField->hideKeyboard();
  _model.setLastUpdateTime(appClock().now());

  QPointer<ShiftOpenBlock> alive(this);
  AppStateModel& model = _model;
  const std::optional<sales::Number> cash = _enteredOpenedCash;
  shift_opening::ShiftOpeningResult result;
  bool failed = false;
  QString failure;
  try {
    QCoro::Task<shift_opening::ShiftOpeningResult> opening = shift_opening::openShiftWithRegister(
        model, unit, cash, _channel, shift_opening::OpeningOrder::registerShiftFirst);
    result = co_await std::move(opening);
  } catch (...) {
    failed = true;
    failure = errorText(std::current_exception());
    debugLog(u"Could not open the shift: " + failure);
  }
  if (!alive || alive->isDisposed()) co_return;
  if (failed) {
    // The form stays as it was, with the store's own words.
    _isLoading = false;
    rebuild();
    _tell(failure);
    co_return;
  }
  if (result.checklistsOpen) {
    _isLoading = false;
    _showOpeningChecklistsWarning = true;
    rebuild();
    co_return;
  }
  for (const QString& told : result.registerFailures) _tell(told);
  _isLoading = false;
  _clearForm();
  rebuild();
  const auto left = model.getBusinessUnitsWithoutOpenedShift();
  model.setSelectedBusinessUnitId(left.size() == 1 && left.front() ? std::optional<QString>(left.front()->id)
                                                                   : std::nullopt);
}

}  // namespace zelmora::ui
