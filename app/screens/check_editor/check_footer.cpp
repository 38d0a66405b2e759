/*
 * Builds the bottom of the check editor: the amount to pay with its optional lines, the cancel
 * buttons and one main button. The static functions decide what to show from the check and the
 * editor state, and the constructor turns their answers into widgets. Texts and enabled states are
 * read once while building, so they show the moment of construction. Clicks go back to the editor
 * state, or to the callbacks in the preorder inputs for paying and saving a preorder.
 */
#include "screens/check_editor/check_footer.h"

#include "components/account_currency.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "records/cloud_information.h"
#include "records/serving.h"
#include "screens/check_editor/check_editor_style.h"
#include "screens/check_editor/editor_button.h"
#include "screens/check_editor/current_check_widget_state.h"
#include "services/pricing/pricing_engine.h"
#include "state/app_state_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

QString footerCurrencySign(const AppStateModel& model) { return accountCurrencySymbol(model); }

// Fixed notation with two decimals and no digit grouping: 1234.5 gives 1234.50.
QString twoDecimalsOfFooter(double value) { return QString::number(value, 'f', 2); }

// A footer button: its text, or a small spinner in its place.
QPushButton* footerButton(QWidget* parent, const char* name, const QColor& colour, const QString& text, bool spinning,
                          bool enabled) {
  return editorButton(parent, name, colour, text, spinning, enabled, 14);
}

}  // namespace

QString checkFooterCentsText(qint64 cents) {
  const bool negative = cents < 0;
  // Negating in unsigned arithmetic also works for the smallest qint64, whose positive counterpart
  // does not fit in a signed value.
  const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
  // The sign is written separately, because -5 cents has a whole part of 0 and would otherwise
  // lose it: the result is -0.05. The remainder is padded to two digits, so 1205 becomes 12.05.
  return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.' +
         QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// Collects the footer's texts without making widgets. The optional ones stay unset when there is
// nothing to tell, and the constructor then adds no line for them.
CheckFooterTexts CheckFooter::texts(CurrentCheckWidgetState& state, const sales::Check& check) {
  AppStateModel& model = state.model();
  const auto& t = l10n::l10n();
  const QString sign = footerCurrencySign(model);
  CheckFooterTexts out;
  if (!state.preorderMode) out.markingWarning = model.getCheckMarkingError(check);
  const pricing::PricingEngine engine = model.checkEditingPricingEngine();
  // The total is asked for with a shared pointer, while this function has a const reference, so
  // the engine is given a copy of the check.
  const auto shared = std::make_shared<sales::Check>(check);
  const double total = engine.getCheckTotal(shared);
  // For an online check the total stands in for the price without discounts, so both arguments
  // below are the same number.
  const double withoutDiscounts = check.online == true ? total : engine.getCheckTotalWithoutDiscounts(check);
  const checks::FooterAmounts amounts =
      checks::footerAmounts(total, withoutDiscounts, check.appliedGiftCents, check.online == true);
  out.amount = checkFooterCentsText(amounts.toPayCents) + u' ' + sign;
  // A negative difference brings its own minus: -50 fills the discount text as -50.00. The markup
  // text has its plus in the template. A difference of exactly 0 gives neither line.
  if (amounts.difference < 0)
    out.discount = t.terminal38cd225238(twoDecimalsOfFooter(amounts.difference), sign);  // "Скидка: {0} {1}"
  else if (amounts.difference > 0)
    out.discount = t.terminal7455e00da4(twoDecimalsOfFooter(amounts.difference), sign);  // "Наценка: +{0} {1}"
  // An applied bonus of zero is treated like none at all.
  if (check.appliedBonus && check.appliedBonus->toDouble() > 0)
    out.bonus = t.terminal893bf623d4(twoDecimalsOfFooter(check.appliedBonus->toDouble()),  // "Баллы в чеке: {0} {1}"
                                     sign);  // "Баллы в чеке: {0} {1}"
  if (amounts.giftCents > 0)
    out.gift = t.terminald61bd123fd(checkFooterCentsText(amounts.giftCents), sign);  // "Сертификатом: {0} {1}"
  return out;
}

// Later tests overwrite earlier ones, so the order sets the priority: sending to the kitchen wins
// over the precheck, and the precheck over paying. If both tests hold, the kitchen button is
// shown. A preorder returns before any of them.
CheckFooterMainButton CheckFooter::mainButton(CurrentCheckWidgetState& state, const sales::Check& check) {
  if (state.preorderMode) return CheckFooterMainButton::savePreorder;
  CheckFooterMainButton kind = CheckFooterMainButton::pay;
  if (state.shouldBuildPrecheckButton(check)) kind = CheckFooterMainButton::precheck;
  if (state.shouldBuildKitchenButton(check)) kind = CheckFooterMainButton::sendToKitchen;
  return kind;
}

// Offered for a check that went to the kitchen but has no servings, as long as no precheck was
// printed and it is neither closed nor online.
bool CheckFooter::showsCancelKitchen(const sales::Check& check) {
  return check.servings.empty() && check.sentToKitchenDateTime && !check.precheckPrintedDateTime &&
         !check.closedDateTime && check.online != true;
}

// Needs both a printed precheck and a staff member with access to the cash desk administration.
bool CheckFooter::showsCancelPrecheck(CurrentCheckWidgetState& state, const sales::Check& check) {
  return check.precheckPrintedDateTime && state.model().staffHasAccessToKassaAdmin();
}

// Serving number 0 never gets the call button. Unset flags count as false, so a serving with no
// sent mark shows no button, while one with no notified mark can still show it.
bool CheckFooter::showsServingCall(const sales::Check& check, const sales::Serving& serving) {
  return serving.servingNumber.toDouble() != 0 && serving.sentToKitchen.value_or(false) &&
         !serving.kitchenNotifiedToStartCooking.value_or(false) && !check.precheckPrintedDateTime;
}

QWidget* CheckFooter::buildNotifyServingShouldBeStartedButton(CurrentCheckWidgetState& state,
                                                              std::shared_ptr<sales::Serving> serving,
                                                              QWidget* parent) {
  auto* bell = new QPushButton(QStringLiteral("🔔"), parent);
  bell->setObjectName(QStringLiteral("servingCallButton"));
  // The radius of 20 in the style is half of this side, which makes the button a circle.
  bell->setFixedSize(40, 40);
  bell->setEnabled(!state.loading());
  // The placeholders are matched by number and not by position: %2, the disabled background, comes
  // last in the text but takes the second argument.
  bell->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:20px;"
                                     "font-size:18px;}QPushButton:disabled{background:%2;}")
                          .arg(theme::orange.name(), theme::lightGrey.name(), theme::white.name()));
  QPointer<CurrentCheckWidgetState> guarded(&state);
  // The click handler shares ownership of the serving, so the serving lives as long as the
  // connection. The state is only watched, and a click after its end does nothing.
  QObject::connect(bell, &QPushButton::clicked, bell, [guarded, serving] {
    if (!guarded) return;
    // A function that makes the task is passed on, not the task itself: a QCoro task starts as
    // soon as it is created, so the work begins when _runWithLoading calls this.
    std::function<QCoro::Task<void>()> action = [guarded, serving]() {
      return guarded->notifyServingShouldBeStarted(serving);
    };
    guarded->_runWithLoading(std::move(action));
  });
  return bell;
}

// The state is kept by reference and has to outlive the footer. The check is shared, and is
// dereferenced here without a test, so it must not be null.
CheckFooter::CheckFooter(CurrentCheckWidgetState& state, std::shared_ptr<sales::Check> check, PreorderInputs preorder,
                         QWidget* parent)
    : QWidget(parent), _state(state), _check(std::move(check)), _preorder(std::move(preorder)) {
  setObjectName(QStringLiteral("checkFooter"));
  const auto& t = l10n::l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 12, 12);
  column->setSpacing(4);
  const CheckFooterTexts shown = texts(_state, *_check);
  // Lines appear from top to bottom in the order of these calls.
  auto addLine = [&](const char* name, const QString& text, int size, bool bold, const QColor& colour) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(theme::font(size, bold ? QFont::Bold : QFont::Normal));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette p = label->palette();
    // A label draws its text with the WindowText role, so the colour is set there.
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    column->addWidget(label);
  };
  if (shown.markingWarning) addLine("footerMarkingWarning", *shown.markingWarning, 13, false, check_editor_style::warningOrange);
  addLine("footerAmount", shown.amount, 26, true, theme::black);
  if (shown.discount) addLine("footerDiscount", *shown.discount, 13, false, check_editor_style::secondaryText);
  if (shown.bonus) addLine("footerBonus", *shown.bonus, 13, false, check_editor_style::secondaryText);
  if (shown.gift) addLine("footerGift", *shown.gift, 13, false, check_editor_style::secondaryText);

  auto* row = new QHBoxLayout();
  row->setSpacing(8);
  column->addSpacing(4);
  column->addLayout(row);
  // The two cancel buttons never appear together: this one needs a printed precheck, and the
  // kitchen one needs that there is none.
  if (!_state.preorderMode && showsCancelPrecheck(_state, *_check)) {
    auto* cancel = footerButton(this, "cancelPrecheckButton", check_editor_style::indigo, t.terminal40fe255834(),  // "ОТМЕНА"
                                false, true);  // "ОТМЕНА"
    connect(cancel, &QPushButton::clicked, this, [this] { _state.cancelPrecheck(); });
    row->addWidget(cancel);
  }
  if (!_state.preorderMode && showsCancelKitchen(*_check)) {
    auto* cancel = footerButton(this, "cancelKitchenButton", theme::orange, t.terminal40fe255834(), false,  // "ОТМЕНА"
                                true);  // "ОТМЕНА"
    connect(cancel, &QPushButton::clicked, this, [this] { _state.cancelKitchen(); });
    row->addWidget(cancel);
  }
  // The stretch gives the main button the width left beside a cancel button, or the whole row when
  // there is none.
  row->addWidget(mainButtonWidget(mainButton(_state, *_check)), 1);
}

QWidget* CheckFooter::mainButtonWidget(CheckFooterMainButton kind) {
  const auto& t = l10n::l10n(this);
  AppStateModel& model = _state.model();
  const bool loading = _state.loading();
  // A marking error disables the precheck and pay buttons below, but not sending to the kitchen or
  // saving a preorder.
  const bool markingError = model.getCheckMarkingError(*_check).has_value();
  // The kitchen and precheck handlers capture this guarded pointer, so a click after the state is
  // destroyed is ignored.
  QPointer<CurrentCheckWidgetState> state(&_state);
  switch (kind) {
    // This button follows the saving flag of the preorder inputs, not the loading flag of the
    // state.
    case CheckFooterMainButton::savePreorder: {
      auto* b = footerButton(this, "savePreorderButton", theme::green, t.terminal027d3bf6ad(), _preorder.saving,  // "СОХРАНИТЬ ПРЕДЗАКАЗ"
                             !_preorder.saving);  // "СОХРАНИТЬ ПРЕДЗАКАЗ"
      connect(b, &QPushButton::clicked, this, [this] {
        // The callback may be unset, and the click then does nothing.
        if (_preorder.onSave) _preorder.onSave();
      });
      return b;
    }
    case CheckFooterMainButton::sendToKitchen: {
      // The spinner shows loading alone. An empty unsent serving also disables the button but
      // leaves its text in place.
      auto* b = footerButton(this, "sendToKitchenButton", theme::orange, t.terminale074d44219(), loading,  // "ОТПРАВИТЬ НА КУХНЮ"
                             !loading && !_state.hasEmptyUnsentServing(*_check));  // "ОТПРАВИТЬ НА КУХНЮ"
      connect(b, &QPushButton::clicked, this, [state] {
        if (!state) return;
        std::function<QCoro::Task<void>()> action = [state]() { return state->sendToKitchen(); };
        state->_runWithLoading(std::move(action));
      });
      return b;
    }
    case CheckFooterMainButton::precheck: {
      // The model has a loading flag of its own for prechecks, so the button is also busy when the
      // state itself is idle.
      const bool busy = loading || model.getPrecheckLoading();
      auto* b = footerButton(this, "precheckButton", check_editor_style::indigo, t.terminal7bdb3d0f7b(), busy,  // "ПРЕЧЕК"
                             !busy && !markingError);  // "ПРЕЧЕК"
      connect(b, &QPushButton::clicked, this, [state] {
        if (!state) return;
        std::function<QCoro::Task<void>()> action = [state]() { return state->precheck(); };
        state->_runWithLoading(std::move(action));
      });
      return b;
    }
    // Payment is built after the switch, so the function also returns a button if no case matches.
    case CheckFooterMainButton::pay:
      break;
  }
  // A scanned QR code being processed also blocks payment, in addition to the editor's own
  // loading.
  const bool busy = loading || model.processingScannedQr();
  auto* b = footerButton(this, "payButton", theme::green, t.terminal61b1d812af(), busy,  // "ОПЛАТИТЬ "
                         !busy && !markingError);  // "ОПЛАТИТЬ "
  connect(b, &QPushButton::clicked, this, [this] {
    // Payment itself is left to the callback, which receives the shared check.
    if (_preorder.onPay) _preorder.onPay(_check);
  });
  return b;
}

}  // namespace zelmora::ui
