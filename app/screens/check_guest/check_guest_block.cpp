/*
 * Builds a small column showing the guest of a check with one button that either attaches or
 * removes the guest, and carries out both changes. Attaching opens the guest sheet, whose callback
 * goes to the static writeGuest, while removing calls the state directly. Both changes pass
 * through changeCheckGuestOrTell, which turns a refusal into an error dialog. Before a change the
 * check is compared with the state's current check by technical name, so that the newer record is
 * the one written. The widgets are built once in the constructor and are not updated afterwards.
 */
#include "screens/check_guest/check_guest_block.h"

#include "components/dialog_manager.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/guest.h"
#include "screens/check_guest/guest_attachment_sheet.h"
#include "screens/check_guest/guest_texts.h"
#include "services/checks/check_guards.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zelmora::ui {

namespace {

QLabel* checkGuestBlockLabel(const QString& text, int size, QFont::Weight weight, const char* name) {
  auto* label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(theme::font(size, weight));
  label->setAlignment(Qt::AlignHCenter);
  label->setWordWrap(true);
  return label;
}

// Runs one guest change of a check; a refusal is told in the error dialog,
// any other failure only logged after `failure`.
QCoro::Task<void> changeCheckGuestOrTell(std::function<QCoro::Task<void>()> change, const char* failure) {
  // The refusal is carried out of the handlers in this variable because co_await is not allowed
  // inside a catch block, and the dialog has to be awaited.
  std::optional<QString> refusal;
  try {
    // `change` is a by-value parameter, so the callable and its captures live in this coroutine's
    // frame until the awaited write has ended.
    QCoro::Task<void> writing = change();
    co_await std::move(writing);
  } catch (const checks::CheckBlockedException& blocked) {
    refusal = blocked.userText();
  } catch (const checks::CheckStateError& e) {
    refusal = e.userText();
  } catch (const std::exception& e) {
    // The failure ends here: the task completes normally, and the caller cannot tell it from a
    // successful change.
    debugLog(QString::fromUtf8(failure) + QString::fromUtf8(e.what()));
  }
  if (refusal) {
    auto dialog = DialogManager::showErrorDialog(*refusal);
    co_await std::move(dialog);
  }
}

}  // namespace

CheckGuestBlock::CheckGuestBlock(AppStateModel& state, std::shared_ptr<sales::Check> check, bool discountsBelow,
                                 QWidget* parent)
    : QWidget(parent), _state(state), _check(std::move(check)), _discountsBelow(discountsBelow) {
  setObjectName(QStringLiteral("checkGuestBlock"));
  _build();
}

void CheckGuestBlock::_build() {
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(8);
  column->addWidget(checkGuestBlockLabel(t.terminal64fd919e64(), 16, QFont::Bold,  // "КАРТА ЛОЯЛЬНОСТИ"
                                         "checkGuestTitle"));  // "КАРТА ЛОЯЛЬНОСТИ"
  // Without a check the default texts are used, and the button further down is disabled.
  const CheckGuestBlockTexts texts = _check ? checkGuestBlockTexts(*_check) : CheckGuestBlockTexts{};
  if (texts.phone) column->addWidget(checkGuestBlockLabel(*texts.phone, 18, QFont::ExtraBold, "checkGuestPhone"));
  if (texts.name) column->addWidget(checkGuestBlockLabel(*texts.name, 18, QFont::ExtraBold, "checkGuestName"));
  auto* button = new QPushButton(texts.hasGuest ? QStringLiteral("✕  ") + t.terminal428c19e4a7()   // "ОТВЯЗАТЬ"
                                                : QStringLiteral("🎁  ") + t.terminal3c3f9cb0ff());  // "ПРИВЯЗАТЬ"
  button->setObjectName(texts.hasGuest ? QStringLiteral("checkGuestRemoveButton")
                                       : QStringLiteral("checkGuestAttachButton"));
  button->setMinimumHeight(44);
  button->setFont(theme::font(15, QFont::Bold));
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                       " padding: 0 22px; }")
                            .arg((texts.hasGuest ? theme::red : theme::green).name(), theme::white.name()));
  button->setEnabled(_check != nullptr);
  // The slot drops the returned task. A QCoro task starts at once and runs on without its handle,
  // so the change still finishes.
  if (texts.hasGuest)
    connect(button, &QPushButton::clicked, this, [this] { remove(); });
  else
    connect(button, &QPushButton::clicked, this, [this] { attach(); });
  column->addWidget(button, 0, Qt::AlignHCenter);
  if (_discountsBelow) {
    column->addSpacing(15);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: %1;").arg(theme::divider.name(QColor::HexArgb)));
    column->addWidget(rule);
  }
}

std::shared_ptr<sales::Check> CheckGuestBlock::_openCheck() const {
  // The stored record of the same check, when the check store has a newer one.
  const auto current = _state.getCurrentCheck();
  // Two records count as the same check when their technical names match. If the state has moved
  // on to another check, the block keeps the one it was built with.
  if (current && _check && current->checkTechnicalName == _check->checkTechnicalName) return current;
  return _check;
}

void CheckGuestBlock::attach() {
  const auto check = _openCheck();
  if (!check) return;
  // The callback captures the state and the check but not `this`, so it stays usable after the
  // block is deleted. The state must outlive the sheet.
  AppStateModel* state = &_state;
  // The block may be rebuilt while the sheet is open: the result goes to the check, not to this widget.
  GuestAttachmentSheet::show(_state, check,
                             [state, check](std::shared_ptr<sales::Guest> guest, qint64 bonusPoints, qint64 giftCents) {
                               writeGuest(state, check, std::move(guest), bonusPoints, giftCents);
                             });
}

QCoro::Task<void> CheckGuestBlock::onSheetResult(std::shared_ptr<sales::Guest> guest, qint64 bonusPoints,
                                                 qint64 giftCents) {
  auto writing = writeGuest(&_state, _openCheck(), std::move(guest), bonusPoints, giftCents);
  co_await std::move(writing);
}

QCoro::Task<void> CheckGuestBlock::writeGuest(AppStateModel* state, std::shared_ptr<sales::Check> check,
                                              std::shared_ptr<sales::Guest> guest, qint64 bonusPoints,
                                              qint64 giftCents) {
  // A result without a guest, or without a check to write to, changes nothing and shows no
  // message.
  if (!guest || !check) co_return;
  // The same check as the store holds it now.
  const auto current = state->getCurrentCheck();
  // The check was captured when the sheet opened and may have been replaced in the store since, so
  // it is looked up again just before writing.
  if (current && current->checkTechnicalName == check->checkTechnicalName) check = current;
  // The lambda is mutable because it moves the guest out, which means it can be called only once.
  QCoro::Task<void> changing = changeCheckGuestOrTell(
      [state, check, guest = std::move(guest), bonusPoints, giftCents]() mutable {
        return state->updateCheckGuest(check, std::move(guest), bonusPoints, giftCents);
      },
      "Could not attach the guest: ");
  co_await std::move(changing);
}

QCoro::Task<void> CheckGuestBlock::remove() {
  // The state reference is taken before the first suspension, so the steps after it do not read a
  // member of a block that may have been rebuilt.
  AppStateModel& state = _state;
  const auto check = _openCheck();
  if (!check) co_return;
  QCoro::Task<void> changing = changeCheckGuestOrTell(
      [&state, check] { return state.deleteCheckGuest(check); }, "Could not remove the guest: ");
  co_await std::move(changing);
}

}  // namespace zelmora::ui
