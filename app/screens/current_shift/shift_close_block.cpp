#include "screens/current_shift/shift_close_block.h"

#include "components/dialog_manager.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/shift.h"
#include "screens/common/button_spinner.h"
#include "screens/current_shift/current_shift_item.h"
#include "screens/current_shift/current_shift_style.h"
#include "screens/current_shift/shift_block_field.h"
#include "state/app_state_model.h"
#include "state/shifts/shift_closing_run.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmora::ui {

namespace {

namespace close_style = current_shift_style;

void showCloseBlockError(const QString& text) {
  // Shown, not awaited: several failures of one closing stack their dialogs.
  QCoro::Task<void> shown = DialogManager::showErrorDialog(text);
  (void)shown;
}

keyboard::VirtualKeyboardTextField* closeBlockField(QWidget* parent, keyboard::KeyboardTextController* controller,
                                                    const QString& label, const QString& icon, const char* name,
                                                    std::function<void(const QString&)> onText) {
  return makeShiftBlockField({.controller = controller,
                              .placeholder = label,
                              .icon = shiftBlockFieldIcon(icon),
                              .numberInputRegex = QString::fromLatin1(cashCountPattern),
                              .objectName = name,
                              .onText = std::move(onText)},
                             parent);
}

const bool closeShiftBlockRegistered = [] {
  CurrentShiftItem::parts().closeShiftBlock = [](CurrentShiftItem& card) -> QWidget* {
    return new ShiftCloseBlock(card);
  };
  return true;
}();

}  // namespace

ShiftCloseBlock::ShiftCloseBlock(CurrentShiftItem& card, QWidget* parent) : QWidget(parent), _card(&card) {
  setObjectName(QStringLiteral("shiftCloseBlock"));
  const auto& t = l10n::l10n(&card);
  _integrated = shift_closing::hasIntegratedBankTerminals(card.model());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(10);

  _cashText = new keyboard::KeyboardTextController(this);
  _cardText = new keyboard::KeyboardTextController(this);
  _cashField = closeBlockField(
      this, _cashText, t.terminal1ae285dffc(), QStringLiteral("💵"), "closedCashField",  // "Наличными в кассе"
      [this](const QString& text) { setCashText(text); });
  column->addWidget(_cashField);  // "Наличными в кассе"
  if (!_integrated) {
    _cardField = closeBlockField(
        this, _cardText, t.terminal892aaa1416(), QStringLiteral("💳"), "closedCardField",  // "Безналичными по сверке итогов"
        [this](const QString& text) { setCardText(text); });
    column->addWidget(_cardField);  // "Безналичными по сверке итогов"
  }

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  _cancelButton = new QPushButton(t.terminald634739e48(), this);  // "ОТМЕНИТЬ"
  _cancelButton->setObjectName(QStringLiteral("cancelCloseShiftButton"));
  _closeButton = new QPushButton(this);
  _closeButton->setObjectName(QStringLiteral("closeShiftConfirmButton"));
  for (QPushButton* button : {_cancelButton, _closeButton}) {
    button->setMinimumHeight(close_style::buttonHeight);
    button->setFont(theme::font(close_style::buttonTextWide, QFont::Bold));
    button->setCursor(Qt::PointingHandCursor);
  }
  _cancelButton->setStyleSheet(shiftBlockButtonStyle(close_style::cancelGrey, 12));
  _closeButton->setStyleSheet(shiftBlockButtonStyle(theme::red, 12));
  _spinner = addButtonSpinner(_closeButton);
  connect(_cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
  connect(_closeButton, &QPushButton::clicked, this, [this] { close(); });
  buttons->addWidget(_cancelButton, 1);
  buttons->addWidget(_closeButton, 1);
  column->addLayout(buttons);
  refresh();
}

ShiftCloseBlock::~ShiftCloseBlock() = default;

void ShiftCloseBlock::setCashText(const QString& text) {
  if (_cashText->text() != text) _cashText->setText(text);
  _enteredClosedCash = shift_closing::parseMoneyEntry(text);
  checkClosingValidity();
}

void ShiftCloseBlock::setCardText(const QString& text) {
  if (_cardText->text() != text) _cardText->setText(text);
  _enteredClosedCard = shift_closing::parseMoneyEntry(text);
  checkClosingValidity();
}

void ShiftCloseBlock::checkClosingValidity() {
  _isClosingValid = shift_closing::checkClosingValidity(_enteredClosedCash, _enteredClosedCard, _integrated);
  refresh();
}

void ShiftCloseBlock::removeFocus() {
  _cashField->hideKeyboard();
  if (_cardField) _cardField->hideKeyboard();
}

void ShiftCloseBlock::refresh() {
  const bool loading = _card && _card->isLoading();
  const auto& t = l10n::l10n(this);
  _cancelButton->setVisible(!loading);
  _closeButton->setText(loading ? QString() : t.terminal2cddec4542());  // "ЗАКРЫТЬ СМЕНУ"
  _closeButton->setEnabled(_isClosingValid && !loading);
  _spinner->setVisible(loading);
}

void ShiftCloseBlock::cancel() {
  if (!_card) return;
  removeFocus();
  _cashText->clear();
  if (_cardText) _cardText->clear();
  _enteredClosedCash.reset();
  _enteredClosedCard.reset();
  _isClosingValid = false;
  _card->showStaffInnWarning = _card->showChecksWithProductsWarning = _card->showClosingChecklistsWarning =
      _card->showInternetRequiredWarning = false;
  _card->leaveCloseShiftMode();
}

void ShiftCloseBlock::close() {
  if (!_card || !_isClosingValid || _card->isLoading()) return;
  CurrentShiftItem& card = *_card;
  card.model().setLastUpdateTime(appClock().now());
  removeFocus();
  card.showStaffInnWarning = card.showChecksWithProductsWarning = card.showClosingChecklistsWarning =
      card.showInternetRequiredWarning = false;

  QPointer<ShiftCloseBlock> self(this);
  QPointer<CurrentShiftItem> cardGuard(&card);
  shift_closing::ShiftClosingRun::Hooks hooks;
  hooks.stillShown = [cardGuard] { return cardGuard && !cardGuard->isDisposed(); };
  hooks.setLoading = [cardGuard, self](bool on) {
    if (!cardGuard) return;
    cardGuard->setLoading(on);
    if (self) self->refresh();
  };
  hooks.refused = [cardGuard](shift_closing::ClosingRefusal refusal) {
    if (!cardGuard) return;
    using R = shift_closing::ClosingRefusal;
    cardGuard->showStaffInnWarning = refusal == R::staffInnMissing;
    cardGuard->showChecksWithProductsWarning = refusal == R::checksWithProducts;
    cardGuard->showClosingChecklistsWarning = refusal == R::closingChecklistsOpen;
    cardGuard->repaintNow();
  };
  hooks.internetRequired = [cardGuard] {
    if (!cardGuard) return;
    cardGuard->showInternetRequiredWarning = true;
    cardGuard->repaintNow();
  };
  hooks.showError = [](const QString& text) { showCloseBlockError(text); };
  hooks.showSuccess = [cardGuard](const QString& message, const QString& details) {
    QCoro::Task<void> shown = DialogManager::showMaterialSuccessDialog(cardGuard, message, details);
    (void)shown;
  };
  hooks.closed = [cardGuard, self](const shift_closing::ClosingResult& result) {
    if (!cardGuard) return;
    CurrentShiftItem::OnShiftClosed callback = cardGuard->onShiftClosed();
    if (self) {
      self->_cashText->clear();
      if (self->_cardText) self->_cardText->clear();
      self->_enteredClosedCash.reset();
      self->_enteredClosedCard.reset();
    }
    // The block (and the run with it) goes with the close mode.
    cardGuard->leaveCloseShiftMode();
    if (callback) {
      Json closing = Json::object();
      closing["shift"] = result.closedShift ? result.closedShift->toJson() : Json();
      closing["lack"] = result.lack;
      callback(closing);
    }
  };
  shift_closing::ClosingOptions options;
  options.channel = card.printingChannel();
  auto* run = new shift_closing::ShiftClosingRun(card.model(), card.shift(),
                                                 {_enteredClosedCash, _enteredClosedCard}, std::move(hooks),
                                                 std::move(options), this);
  _run = run;
  QCoro::Task<void> closing = run->start();
  (void)closing;
}

}  // namespace zelmora::ui
