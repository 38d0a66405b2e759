/*
 * Runs the payment screen: one shared payment state holds the figures and choices, and the page
 * draws itself from it and writes every tap and edit back. A change ends in the state's
 * setState(), the page is marked for rebuild, and rebuild() picks a view, builds its widgets if
 * the view or window size changed, then refreshes what they show. Dialogs, the bank sheet and
 * closing go the other way, through callbacks that the constructor puts into the state before
 * opening it. Because payment work can outlast the page, callbacks and coroutines hold the state
 * by shared pointer or the page by QPointer and look before touching it.
 */
#include "screens/payment/payment_page.h"

#include "components/account_currency.h"
#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/bottom_sheet.h"
#include "components/device_mode.h"
#include "components/dialog_manager.h"
#include "components/elided_label.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/payment_method_item.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/default_names.h"
#include "l10n/discount_description.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/cloud_information.h"
#include "records/fiscal_group.h"
#include "records/payment_method.h"
#include "records/reservation.h"
#include "screens/bank/bank_payment_sheet.h"
#include "screens/bank/pending_check_payment.h"
#include "screens/check_editor/current_check_widget_blocked.h"
#include "screens/payment/payment_keypad.h"
#include "screens/payment/payment_page_rules.h"
#include "screens/payment/payment_switch.h"
#include "screens/payment/payment_theme.h"
#include "services/fiscal_registers/routed_register_operations.h"
#include "services/payment/gift_payment_steps.h"
#include "state/app_state_model.h"
#include "state/payment/state_payment_host.h"
#include "utils/money.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cmath>

namespace zelmora::ui {

namespace {

constexpr int ppPanelRadius = 16;

// Wraps content in a frameless, transparent area that scrolls only vertically. The fill of the
// content is switched off after setWidget() on purpose, since QScrollArea::setWidget() turns
// autoFillBackground on; done earlier, the palette colour would cover the panel behind.
QScrollArea* ppScroll(QWidget* content, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidget(content);
  area->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
  area->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  return area;
}

QString ppMoney(double amount) { return moneyTwoDecimals(amount); }

}  // namespace

PaymentPage::PaymentPage(AppStateModel& model, payment::PaymentPageInputs inputs, QWidget* parent)
    : PageScreen(parent),
      _model(model),
      _host(std::make_shared<StatePaymentHost>(model)),
      _state(std::make_shared<payment::PaymentPageState>(std::shared_ptr<payment::PaymentHost>(_host), std::move(inputs))),
      _keys(*_state),
      _lookup([this](const QString& sign) { return _model.getLocalCheckByFiscalSign(sign); },
              [this] {
                // Copies the lookup's outcome into the state. The state's flag is a plain yes or
                // no, so "not searched yet" and "searched, not found" look the same there; code
                // that must tell them apart, such as _updateOptions() and the pay button rule, is
                // given _lookup.found() instead.
                _state->fiscalSignEntered = _lookup.fiscalSignEntered();
                _state->correctionSourceSearching = _lookup.searching();
                _state->correctionSourceFound = _lookup.found() == payment::CorrectionSourceFound::found;
                _state->correctionSourceCheck = _lookup.sourceCheck();
                _state->setState();
              }) {
  setObjectName(QStringLiteral("paymentPage"));
  // A pay action under way keeps the state after the screen went, and the state shares the host.
  for (auto& controller : _controllers) controller = new keyboard::KeyboardTextController(this);
  // Every key reaches the state at once; the keyboard tells the rest after its debounce. A state
  // change landing inside that debounce would otherwise put back the text from before the key.
  for (int i = 0; i < fieldCount; ++i) {
    connect(_controllers[i], &keyboard::KeyboardTextController::changed, this,
            [this, f = Field(i)] { _stateText(f) = _controllers[f]->text(); });
  }

  // The callbacks below are stored in the state, which can live longer than the page. Each one
  // that needs the page captures this guarded pointer and returns its harmless answer (close,
  // cancel, false or nothing) when the page is gone. New callbacks must not capture a bare this.
  QPointer<PaymentPage> self(this);
  _state->ui.showErrorDialog = [](QString text) -> QCoro::Task<void> {
    auto dialog = DialogManager::showErrorDialog(std::move(text));
    co_await std::move(dialog);
  };
  // The interrupted gift-and-bank attempt: the cashier reads the bank terminal and answers.
  _state->ui.askBankResult = [self](QString title, QString text) -> QCoro::Task<payment::BankResultAnswer> {
    if (!self) co_return payment::BankResultAnswer::close;
    const auto tr = [&](const char* russian) { return l10n::localizeTerminalMessage(self, QString::fromUtf8(russian)); };
    const QString heading = l10n::localizeTerminalMessage(self, title) + QLatin1Char('\n') +
                            l10n::localizeTerminalMessage(self, text);
    // The answer comes back as an index into this list: 0 means paid, 1 means not paid, and any
    // other value closes the question without deciding. All texts are resolved before the await,
    // because the page may be destroyed while the sheet is open and self is not read again
    // afterwards.
    const QStringList actions{tr(payment::giftBankWentThroughText), tr(payment::giftBankFailedText)};
    const QString close = tr(payment::giftBankCloseText);
    QCoro::Task<int> asking = showActionSheet(self, heading, actions, close);
    const int chosen = co_await std::move(asking);
    if (chosen == 0) co_return payment::BankResultAnswer::paid;
    if (chosen == 1) co_return payment::BankResultAnswer::notPaid;
    co_return payment::BankResultAnswer::close;
  };
  _state->ui.closePage = [self] {
    if (self) self->_close();
  };
  // The cashier answers for an advance step whose result was not recorded.
  _state->ui.askAdvanceCheck = [self](bool refund, QString amount,
                                      QString method) -> QCoro::Task<payment::AdvanceCheckAnswer> {
    if (!self) co_return payment::AdvanceCheckAnswer::cancel;
    const auto& tt = l10n::l10n(self);
    const QString symbol = self->_currencySymbol();
    const QString shownMethod = l10n::localizeDefaultName(self, method, u"paymentMethod");
    const QString title = refund ? tt.terminalc8bf226cf9()   // "Проверка возврата"
                                 : tt.terminalf42482401c();  // "Проверка предоплаты"
    const QString text = refund ? tt.terminal42269ef5ae(amount, symbol)                // "Возвращены {0} {1} клиенту?"
                                : tt.terminala3e26c7a9a(amount, symbol, shownMethod);  // "Проверьте получение …"
    // The order of the labels carries the meaning: index 0 says the money moved, 1 that it did
    // not, and 2, like any other result, cancels. The colours passed to the dialog follow the same
    // order, so a reordered label needs its colour and its branch below moved with it.
    const QStringList actions{refund ? tt.terminald06d7252f7() : tt.terminal8e3a423439(),  // "Деньги возвращены" / "Деньги получены"
                              refund ? tt.terminalcab5d35e41() : tt.terminal07640769de(),  // "Деньги не возвращены" / "Деньги не получены"
                              tt.terminal0ec753be8d()};                                    // "Отмена"
    QCoro::Task<int> asking = DialogManager::showChoiceDialog(
        self.data(), title, text, actions, {theme::green, theme::orange, theme::red},
        refund ? QStringLiteral("advanceRefundCheckDialog") : QStringLiteral("advancePaymentCheckDialog"));
    const int chosen = co_await std::move(asking);
    if (chosen == 0) co_return payment::AdvanceCheckAnswer::moneyMoved;
    if (chosen == 1) co_return payment::AdvanceCheckAnswer::moneyNotMoved;
    co_return payment::AdvanceCheckAnswer::cancel;
  };
  // Only the first choice returns true and lets the receipt be printed. Cancel, any other result
  // of the dialog and a page that no longer exists all return false, so printing needs an explicit
  // yes.
  _state->ui.confirmReceiptMissing = [self](QString text) -> QCoro::Task<bool> {
    if (!self) co_return false;
    const auto& tt = l10n::l10n(self);
    const QStringList actions{tt.terminala52e97548d(),   // "Чека нет — напечатать"
                              tt.terminal0ec753be8d()};  // "Отмена"
    QCoro::Task<int> asking =
        DialogManager::showChoiceDialog(self.data(), tt.terminala8306c06c6(),  // "Проверка чека"
                                        l10n::localizeTerminalMessage(self, text), actions, {theme::orange, theme::red},
                                        QStringLiteral("advanceReceiptDialog"));
    co_return co_await std::move(asking) == 0;
  };
  _state->ui.showWarningDialog = [self](QString text) -> QCoro::Task<void> {
    if (!self) co_return;
    auto shown = DialogManager::showInfoDialog(self, std::move(text));
    co_await std::move(shown);
  };
  // Carries the state's request over to the sheet's settings field by field. The request's
  // callbacks report the outcome back to the state, so the page itself keeps nothing about the
  // bank operation.
  _state->ui.openBankSheet = [self](payment::BankSheetRequest request) {
    if (!self) return;
    Navigator* navigator = Navigator::of(self);
    if (!navigator) return;
    bank::BankPaymentSheet config;
    config.paymentAmount = request.amount;
    config.operationCode = request.operationCode;
    config.terminalDevice = request.bankTerminal;
    config.paymentCheck = request.check;
    config.fiscalGroup = request.group;
    config.givenOperationUid = request.requestId;
    config.advanceReservationId = request.advanceReservationId;
    config.recoverOnly = request.recoverOnly;
    config.isTrellionCheckPayment = request.throughRelayBox;
    config.onApproved = request.approved;
    // The sheet wants a coroutine here, so the handler is wrapped in one that waits for it to
    // finish. Without a declined handler, onFailed keeps its default value instead of a wrapper
    // that would call an empty function.
    if (request.declined) {
      auto declined = request.declined;
      config.onFailed = [declined]() -> QCoro::Task<void> {
        auto run = declined();
        co_await std::move(run);
      };
    }
    config.afterFailed = request.failed;
    config.onClosed = request.closed;
    bank::showBankPaymentSheet(navigator, std::move(config), request.dismissible);
  };
  // Runs fn once control is back in the event loop. The page is the timer's context object, so Qt
  // drops the call if the page is destroyed first.
  _state->ui.afterNextFrame = [self](std::function<void()> fn) {
    QTimer::singleShot(0, self.data(), [self, fn = std::move(fn)] {
      if (self) fn();
    });
  };
  // Opening comes after all ui callbacks are in place, so the state finds them from its first
  // step. The text fields are filled next, and the cash drawer test below relies on the active
  // group, the held card operation and the default method as they stand after opening.
  _state->open();
  _syncFieldsFromState();

  // Opening with cash preselected opens the drawer (check payment only).
  if (!_state->advanceMode() && !_state->paymentMethodChange() && _state->activeFiscalGroup &&
      !_state->heldCardOperation && _state->defaultPaymentMethod() == QLatin1String("cash") &&
      _host->terminalOpenCashDrawerEnabled()) {
    // The task is not awaited: the constructor goes on while the drawer works. Meanwhile
    // openDrawer() keeps paymentInProgress set, so the screen may first appear in its busy form.
    auto drawer = openDrawer(_state->activeFiscalGroup);
    Q_UNUSED(drawer);
  }

  auto* back = appBarBackButton(this);
  // Drops every handler the button already has for a click. The one connected next asks
  // _goingBackAllowed() first; an older handler left in place would leave the page without that
  // question.
  QObject::disconnect(back, &QPushButton::clicked, nullptr, nullptr);
  connect(back, &QPushButton::clicked, this, [this] {
    if (_goingBackAllowed()) _close();
  });
  // The title row: the back control in its 80, the terminal's name, then the title centred.
  auto* leading = new QWidget;
  auto* leadingRow = new QHBoxLayout(leading);
  leadingRow->setContentsMargins(0, 0, 0, 0);
  leadingRow->setSpacing(0);
  auto* backArea = new QWidget(leading);
  backArea->setFixedWidth(80);
  auto* backRow = new QHBoxLayout(backArea);
  backRow->setContentsMargins(0, 0, 0, 0);
  backRow->addWidget(back);
  backRow->addStretch(1);
  leadingRow->addWidget(backArea);
  _terminalLabel = new QLabel(leading);
  _terminalLabel->setObjectName(QStringLiteral("paymentTerminalName"));
  _terminalLabel->setFont(theme::font(16, QFont::Light));
  _terminalLabel->setStyleSheet(QStringLiteral("color:%1;").arg(theme::white.name()));
  leadingRow->addWidget(_terminalLabel);
  appBar()->setLeading(leading);
  appBar()->titleLabel()->setAlignment(Qt::AlignCenter);

  // The page's own paint is its background: each row, label and switch repaints itself when
  // what it shows changes.
  setRepaintsOnRebuild(false);
  listenTo(*_state);
  // From the state the page shows whether the check is blocked or held by a card payment (checks,
  // payments, the venue's organizations and business units, the cloud and tokens), the terminal's
  // name and the devices its methods and drawer need.
  listenTo(_model, area::session | area::references | area::devices | area::checks | area::payments);
  // Built once the page is in its route, so the blocked view knows whether it can go back.
  markNeedsRebuild();
  // A card operation the bank may already have charged is settled before anything else is offered.
  if (_state->settlesHeldCardOperationAtOnce()) {
    // Waits for the event loop so that the constructor has finished and the page can be placed in
    // its route before payment starts. The condition is asked again because the state may have
    // changed in between, and pressPay() still applies its own checks.
    QTimer::singleShot(0, this, [self] {
      if (self && self->_state->settlesHeldCardOperationAtOnce()) self->pressPay();
    });
  }
}

// The state may still be held by a running coroutine such as openDrawer(), so it is disposed of
// rather than assumed to die here. Clearing ui releases the captured callbacks; since calling an
// empty std::function throws, code that resumes later has to check mounted() before it uses the
// page side.
PaymentPage::~PaymentPage() {
  _state->dispose();
  _state->ui = {};
}

bool PaymentPage::_wide() const {
  const QWidget* w = window();
  const int width = w ? w->width() : this->width();
  const int height = w ? w->height() : this->height();
  // Wide means landscape, or a shorter side above 1000. For example, 1280x800 is wide because it
  // is landscape, 1080x1920 is wide because its shorter side is 1080, and 800x1280 is not. A
  // square window counts only when its side exceeds 1000. The window is measured rather than the
  // page, which may not have its final size yet.
  return std::min(width, height) > 1000 || width > height;
}

// Holds the back button only while a prepayment or its refund is in progress. A check payment may
// be left midway, as the running action keeps the state alive. The state's closePage callback
// calls _close() directly and does not ask this.
bool PaymentPage::_goingBackAllowed() const { return !(_state->advanceMode() && _state->paymentInProgress); }

// Pops this page's own route, which need not be the top one. _closing is set only after the
// navigator, the route and the possibility to pop are confirmed: an attempt that fails can be
// repeated, while a successful one makes later calls and rebuilds return at once.
void PaymentPage::_close() {
  if (_closing) return;
  Navigator* navigator = Navigator::of(this);
  if (!navigator) return;
  Route* route = navigator->routeOf(this);
  if (!route || !navigator->canPop()) return;
  _closing = true;
  navigator->popRoute(route);
}

QString PaymentPage::_currencySymbol() const { return accountCurrencySymbol(_model); }

// Picks the view by priority: a pending payment hides everything else, then a problem with the
// check, then a reservation that is still loading, and finally the payment form. It also changes
// the state, because a finished gift cancellation is taken over here before the choice is made.
PaymentPage::View PaymentPage::_chooseView() {
  auto& s = *_state;
  // A gift cancellation finished in the background shows at once.
  if (!s.paymentInProgress && s.activeFiscalGroup) {
    const auto* gift = payment::giftGroupOf(s);
    if (gift && gift->giftCancellationPending) {
      if (auto stored = _host->localCheck(s.check()->checkTechnicalName)) {
        // The preview check is replaced by a fresh copy of the stored one, so the old active group
        // pointer would refer to a group outside the new check. The group with the same number is
        // looked up in the copy and made active; with no such number the active group becomes
        // null, which the header and options code accept.
        s.paymentPreviewCheck = stored->makeCopy();
        payment::FiscalGroupPtr same;
        for (const auto& g : s.paymentPreviewCheck->fiscalGroups) {
          if (g && g->fiscalGroupNumber == s.activeFiscalGroup->fiscalGroupNumber) same = g;
        }
        s.activeFiscalGroup = same;
      }
    }
  }
  if (s.paymentPending) return View::waiting;
  if (!s.advanceMode()) {
    // Asks the host about the check as it is now. A current issue blocks the page; when the host
    // reports none but the state still holds one, the restored view tells the cashier to open
    // payment again. Prepayments skip both questions.
    const auto issue = _host->checkIssue(*s.check());
    if (issue) return View::blocked;
    if (s.checkIssue) return View::restored;
  }
  if (s.reservationLoading) return View::loading;
  return View::payment;
}

// Brings the screen in line with the state. Widgets are created only when the view or, for the
// payment form, the layout has changed; otherwise the existing ones are updated, which keeps the
// fields and the row under a finger alive through frequent notices.
void PaymentPage::rebuild() {
  if (_closing) return;
  _state->darkMode = theme::isDarkMode();
  const View view = _chooseView();
  // The waiting view closes the page once the payment is resolved; a payment
  // booked meanwhile first gets its receipt.
  if (view == View::waiting && !_host->isCheckPaymentPending(_state->_paymentCheckTechnicalName())) {
    // The page must not be popped from inside its own rebuild, so closing waits for the event
    // loop. By then a payment may have started or been booked, hence the fresh look at
    // paymentInProgress and the call that handles a booked payment; the page closes only if
    // neither applies.
    QPointer<PaymentPage> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self && !self->_state->paymentInProgress && !self->_state->finishRelayPaymentBookedMeanwhile())
        self->_close();
    });
  }
  const bool phone = isShownOnPhone(*this);
  const bool wide = _wide();
  // Key sizes, row widths and margins are worked out from the window size at build time, so any
  // change of size means a new payment form. The other views adapt through their layouts and are
  // not rebuilt. The remembered width is used again by _updateRows(), so the rows match the form
  // they sit in.
  const bool layoutChanged = phone != _phone || wide != _wideBuilt || window()->height() != _builtHeight ||
                             window()->width() != _builtWidth;
  if (view != _view || (view == View::payment && layoutChanged)) {
    _phone = phone;
    _wideBuilt = wide;
    _builtHeight = window()->height();
    _builtWidth = window()->width();
    _buildView(view);
  }
  _updateTitle();
  // The widgets touched by this update exist only in the payment view; in the other views their
  // pointers are null.
  if (_view == View::payment) _updatePaymentView();
}

void PaymentPage::resizeEvent(QResizeEvent* event) {
  PageScreen::resizeEvent(event);
  // Only asks for a rebuild. rebuild() compares the window size with the built one and decides
  // whether the form has to be made again.
  markNeedsRebuild();
}

void PaymentPage::_updateTitle() {
  const auto& t = l10n::l10n(this);
  const auto& s = *_state;
  _terminalLabel->setText(_model.getTerminalName().value_or(QString()));
  if (_view == View::blocked || _view == View::restored) {
    appBar()->setTitle(l10n::localizeTerminalMessage(this, QStringLiteral("Чек № ")) + s.check()->checkHumanName);
    return;
  }
  QString title;
  if (!s.advanceMode()) {
    title = t.terminal613f40915d(s.check()->checkHumanName);  // "Оплата заказа №{0}"
  } else {
    const QString number =
        s.advanceReservation && s.advanceReservation->reservationNumber ? *s.advanceReservation->reservationNumber
                                                                        : QString();
    title = (s.inputs().returnPrepayment ? t.terminalcc32f7ccc7()   // "Возврат предоплаты"
                                         : t.terminalaebff3f0cd())  // "Предоплата"
            + QStringLiteral(" ") + number;
  }
  appBar()->setTitle(title);
}

// Replaces the page body. The pointers to the previous body's widgets are cleared first, so that a
// widget the new view does not create reads as null, not as a leftover. The text controllers are
// not among them: they belong to the page and carry the typed text over to the new fields.
void PaymentPage::_buildView(View view) {
  _view = view;
  _keypad = nullptr;
  _unitName = nullptr;
  _unitButton = nullptr;
  _prepaid = _dueLabel = _splitLabel = _advanceRest = nullptr;
  _advanceCancel = nullptr;
  _split = nullptr;
  _rowsHost = nullptr;
  _rowsLayout = nullptr;
  _options = nullptr;
  _smsRow = _emailRow = _fiscalRow = _correctionRow = _acceptRow = nullptr;
  _fiscalSignMark = nullptr;
  _fiscalSignSpinner = nullptr;
  _fiscalSignResult = nullptr;
  _payButton = nullptr;
  _paySpinner = nullptr;
  _fields = {};
  _fieldBoxes = {};

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(7, 0, 7, 0);
  switch (view) {
    // The periodic tick only asks for a rebuild. rebuild() then checks with the host whether the
    // payment is still pending and schedules the closing once it is not.
    case View::waiting: {
      // The relay-box payment resolves without a notice of the state object: look again.
      state().timer().startPeriodic(waitingRecheckMs, [this] { markNeedsRebuild(); });
      column->addStretch(1);
      column->addWidget(new bank::PendingCheckPayment(body));
      column->addStretch(1);
      break;
    }
    case View::blocked: {
      // Dereferenced below without a test: this view is built in the same rebuild in which
      // _chooseView() got an issue for the same check. Building it from anywhere else would need a
      // check for an empty result.
      const auto issue = _host->checkIssue(*_state->check());
      Navigator* navigator = Navigator::of(this);
      std::function<void()> back;
      // back stays an empty function when there is nowhere to return to, which is how the blocked
      // view learns that it has no way back to offer.
      if (navigator && navigator->canPop()) {
        QPointer<PaymentPage> self(this);
        back = [self] {
          if (self) self->_close();
        };
      }
      auto* blocked = new BlockedCheck(_model, _state->check(), *issue, back, body);
      blocked->setObjectName(QStringLiteral("paymentBlockedCheck"));
      column->addWidget(blocked, 1);
      break;
    }
    case View::restored: {
      const auto& t = l10n::l10n(this);
      auto* text = new QLabel(t.terminala54824ce4e(), body);  // "Настройки восстановлены. Откройте оплату повторно."
      text->setObjectName(QStringLiteral("paymentSettingsRestored"));
      text->setAlignment(Qt::AlignCenter);
      text->setWordWrap(true);
      text->setFont(theme::font(theme::bodyTextSize));
      column->addStretch(1);
      column->addWidget(text);
      column->addStretch(1);
      break;
    }
    case View::loading: {
      column->addStretch(1);
      column->addWidget(new LoadingWidget(40, std::nullopt, std::nullopt, body), 0, Qt::AlignCenter);
      column->addStretch(1);
      break;
    }
    case View::payment:
      column->addWidget(_buildPaymentBody(), 1);
      break;
    case View::none:
      break;
  }
  setBody(body);
}

// Lays out the form. A phone gets one scrolling column; any other device gets two columns that
// scroll separately, the keypad on the left and the panel on the right. Both branches must set
// _keypad and _rowsAvailable, since _updateRows() divides the tender rows into lines by that
// width.
QWidget* PaymentPage::_buildPaymentBody() {
  const bool wide = _wideBuilt;
  const int screenWidth = std::max(1, _builtWidth);
  // A key is a tenth of the window height but at least 40: a height of 768 gives 76, a height of
  // 360 gives 40.
  const int keySide = std::max(40, _builtHeight / 10);
  const bool advance = _state->advanceMode();
  // Points to a member of the page, so the key handlers stay valid as long as the page that holds
  // the keypad. A key press goes straight to this object, which works on the shared state.
  payment::PaymentTenderKeys* keys = &_keys;
  PaymentKeypadActions actions;
  actions.digit = [keys](int d) { keys->digit(d); };
  actions.quickAmount = [keys](int v) { keys->quickAmount(v); };
  actions.separator = [keys] { keys->separator(); };
  actions.backspace = [keys] { keys->backspace(); };
  actions.clear = [keys] { keys->clear(); };

  auto* root = new QWidget;
  if (_phone) {
    auto* outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("paymentPanel"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(5, 10, 5, 10);
    _keypad = new PaymentKeypad(keySide, true, actions, content, screenWidth - 30);
    // Width left for tender rows: the body's margins take 14, the column's take 10, and 20 are
    // kept for the scroll bar. A 400 wide window leaves 356.
    _rowsAvailable = screenWidth - 14 - 10 - 20;
    // A prepayment shows the header, with its choice of business unit or its refund controls,
    // above the keypad. For a check the keypad comes first.
    if (advance) {
      column->addWidget(_buildHeader(wide));
      column->addWidget(_keypad, 0, Qt::AlignHCenter);
    } else {
      column->addWidget(_keypad, 0, Qt::AlignHCenter);
      column->addWidget(_buildHeader(wide));
    }
    column->addWidget(_buildFiscalGroup(wide));
    column->addStretch(1);
    outer->addWidget(ppScroll(content, root));
    return root;
  }
  auto* row = new QHBoxLayout(root);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(15);
  auto* keypadHost = new QWidget;
  auto* keypadColumn = new QVBoxLayout(keypadHost);
  keypadColumn->setContentsMargins(0, 20, 0, 0);
  // The keypad column takes 40 percent of a wide window and half of a narrower one, less the 15
  // gap, and is never under 200. For a width of 1280 that is 512 - 15 = 497, and the rows below
  // get 1280 - 14 - 497 - 15 - 32 - 20 = 702.
  const int keypadWidth = std::max(200, int(screenWidth * (wide ? 0.4 : 0.5)) - 15);
  _keypad = new PaymentKeypad(keySide, false, actions, keypadHost, keypadWidth - 20);
  keypadColumn->addWidget(_keypad, 0, Qt::AlignHCenter);
  keypadColumn->addStretch(1);
  auto* keypadScroll = ppScroll(keypadHost, root);
  keypadScroll->setFixedWidth(keypadWidth);
  // Body margins, the gap, the panel's margins and its scroll bar.
  _rowsAvailable = screenWidth - 14 - keypadWidth - 15 - 32 - 20;
  row->addWidget(keypadScroll);

  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("paymentPanel"));
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(16, 16, 16, 16);
  panelColumn->addWidget(_buildHeader(wide));
  panelColumn->addWidget(_buildFiscalGroup(wide));
  panelColumn->addSpacing(300);
  panelColumn->addStretch(1);
  auto* frame = new QWidget;
  frame->setObjectName(QStringLiteral("paymentPanelFrame"));
  frame->setAttribute(Qt::WA_StyledBackground, true);
  // The id selector limits the background and rounded corners to the frame. A rule without a
  // selector would be inherited by every widget inside it.
  frame->setStyleSheet(QStringLiteral("#paymentPanelFrame{background:%1;border-radius:%2px;}")
                           .arg((theme::isDarkMode() ? theme::darkControl : theme::white).name())
                           .arg(ppPanelRadius));
  auto* frameColumn = new QVBoxLayout(frame);
  frameColumn->setContentsMargins(0, 0, 0, 0);
  frameColumn->addWidget(ppScroll(panel, frame));
  row->addWidget(frame, 1);
  return root;
}

// Builds the header's widgets with no figures in them; _updateHeader() fills them in at each
// update. Which optional widgets exist is fixed here, so _updateHeader() tests _unitName,
// _unitButton and _advanceRest for null.
QWidget* PaymentPage::_buildHeader(bool wide) {
  const auto& t = l10n::l10n(this);
  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("paymentHeader"));
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 8);
  column->setSpacing(6);
  // A choice makes sense only for a prepayment on a terminal with at least two business units. In
  // every other case a plain label names the unit, so exactly one of _unitButton and _unitName is
  // set.
  const bool chooser = _state->advanceMode() && _model.getBusinessUnitsForTerminal().size() >= 2;
  if (chooser) {
    auto* label = new QLabel(t.terminal1ffa5bc3ce(), header);  // "Юридическое лицо"
    label->setStyleSheet(QStringLiteral("color:%1;").arg(payment_theme::captionGrey.name()));
    column->addWidget(label);
    _unitButton = new QPushButton(header);
    _unitButton->setObjectName(QStringLiteral("advance-business-unit"));
    _unitButton->setFlat(true);
    _unitButton->setStyleSheet(QStringLiteral("QPushButton{color:%1;text-align:left;border:none;}").arg(theme::green.name()));
    _unitButton->setFont(theme::font(wide ? 22 : 18, QFont::DemiBold));
    connect(_unitButton, &QPushButton::clicked, this, [this] {
      const auto& tt = l10n::l10n(this);
      // The menu lives on the stack: exec() keeps this handler running until a choice is made or
      // the menu closes, and the actions with their connections go away with it. The unit's id is
      // copied into the handler, so it does not depend on the list of units staying unchanged.
      QMenu menu(this);
      menu.setTitle(tt.terminal1ffa5bc3ce());  // "Юридическое лицо"
      for (const auto& unit : _model.getBusinessUnitsForTerminal()) {
        if (!unit) continue;
        QAction* action = menu.addAction(unit->name);
        const QString id = unit->id;
        connect(action, &QAction::triggered, this, [this, id] {
          // Another unit means a new fiscal group, not an edit of the current one, so whatever was
          // set on the old group is left behind. The group is made active before the fiscalization
          // reset, because the reset works on the active group.
          auto group = sales::FiscalGroup::generateNewFiscalGroup(id, std::nullopt, std::nullopt, std::nullopt,
                                                                  sales::Number(1), std::nullopt, std::nullopt);
          _state->activeFiscalGroup = group;
          _state->resetFiscalizationForActiveGroup();
          _state->setState();
        });
      }
      menu.addSeparator();
      // Has no handler: choosing it just closes the menu and leaves the group as it was.
      menu.addAction(tt.terminal0ec753be8d());  // "Отмена"
      menu.exec(_unitButton->mapToGlobal(QPoint(0, _unitButton->height())));
    });
    column->addWidget(_unitButton);
  } else {
    _unitName = new QLabel(header);
    _unitName->setObjectName(QStringLiteral("paymentBusinessUnit"));
    _unitName->setFont(theme::font(wide ? 30 : 20, QFont::DemiBold));
    _unitName->setWordWrap(true);
    column->addWidget(_unitName);
  }
  if (_state->advanceMode() && _state->inputs().returnPrepayment) {
    // The refund panel: what is left of the prepayment, and the way out of a started refund.
    _advanceRest = new QLabel(header);
    _advanceRest->setObjectName(QStringLiteral("advanceRest"));
    _advanceRest->setFont(theme::font(wide ? 18 : 15, QFont::Medium));
    column->addWidget(_advanceRest);
    _advanceCancel = new QPushButton(header);
    _advanceCancel->setObjectName(QStringLiteral("advanceRefundCancel"));
    _advanceCancel->setFlat(true);
    _advanceCancel->setFont(theme::font(wide ? 16 : 14, QFont::DemiBold));
    _advanceCancel->setStyleSheet(QStringLiteral("QPushButton{color:%1;text-align:left;border:none;padding:4px 0;}"
                                                 "QPushButton:disabled{color:%2;}")
                                      .arg(theme::red.name(), theme::lightGrey.name()));
    // Starts the cancellation without waiting for it; the result reaches the screen through the
    // state's notices.
    connect(_advanceCancel, &QPushButton::clicked, this, [this] {
      auto run = _state->cancelAdvanceRefund();
      Q_UNUSED(run);
    });
    column->addWidget(_advanceCancel, 0, Qt::AlignLeft);
  }
  _prepaid = new QLabel(header);
  _prepaid->setObjectName(QStringLiteral("paymentPrepaid"));
  _prepaid->setStyleSheet(QStringLiteral("color:%1;").arg(theme::green.name()));
  _prepaid->setFont(theme::font(wide ? 18 : 15, QFont::Medium));
  column->addWidget(_prepaid);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  _dueLabel = new QLabel(header);
  _dueLabel->setObjectName(QStringLiteral("paymentAmountDue"));
  // _updateHeader() fills this label with HTML, so every text put into it has to be escaped there.
  _dueLabel->setTextFormat(Qt::RichText);
  row->addWidget(_dueLabel, 2);
  _splitLabel = new ElidedLabel(t.terminal4cee192006(), header);  // "Разбить сумму"
  _splitLabel->setObjectName(QStringLiteral("paymentSplitLabel"));
  _splitLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  _splitLabel->setFont(theme::font(wide ? 16 : 14));
  row->addWidget(_splitLabel, 1);
  // The switch row gets no caption of its own and its label is hidden; _splitLabel beside it
  // carries the text and can be shortened when space is tight.
  _split = new PaymentSwitchRow(QStringLiteral("paymentSplit"), QString(), 14, header);
  _split->label()->hide();
  // Turning the split on only raises the flag, while turning it off goes through a rule that works
  // on the whole state. Either way the notice comes last, so the screen shows the finished change.
  _split->toggle()->onToggled = [this](bool on) {
    if (on) {
      _state->divideSumMode = true;
    } else {
      payment::splitSwitchTurnedOff(*_state);
    }
    _state->setState();
  };
  row->addWidget(_split, 0);
  column->addLayout(row);
  return header;
}

QWidget* PaymentPage::_buildFiscalGroup(bool) {
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("paymentFiscalGroup"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // The new rows host is empty, so the snapshot of the last drawn rows has to go as well. If it
  // stayed, _updateRows() could find nothing changed and return, leaving the form without tender
  // rows.
  _rowsShown.reset();
  _rowsHost = new QWidget(panel);
  _rowsHost->setObjectName(QStringLiteral("paymentMethods"));
  _rowsLayout = new QVBoxLayout(_rowsHost);
  _rowsLayout->setContentsMargins(0, 0, 0, 0);
  _rowsLayout->setSpacing(8);
  column->addWidget(_rowsHost);
  _options = _buildElectronicCheckOptions();
  _options->setParent(panel);
  column->addWidget(_options);

  auto* buttonHost = new QWidget(panel);
  auto* buttonColumn = new QVBoxLayout(buttonHost);
  buttonColumn->setContentsMargins(20, 20, 20, 40);
  _payButton = new QPushButton(buttonHost);
  _payButton->setObjectName(QStringLiteral("payButton"));
  _payButton->setMinimumHeight(56);
  _payButton->setFont(theme::font(18, QFont::DemiBold));
  _payButton->setStyleSheet(
      QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:12px;padding:0 16px;}"
                     "QPushButton:disabled{background:%3;color:%2;}")
          .arg(theme::green.name(), theme::white.name(), theme::lightGrey.name()));
  // The spinner lies in the middle of the button, on top of its text. _updatePaymentView() empties
  // the caption while the spinner is visible so that they do not overlap.
  auto* spinnerRow = new QHBoxLayout(_payButton);
  spinnerRow->setContentsMargins(0, 0, 0, 0);
  _paySpinner = new LoadingWidget(26, std::nullopt, theme::white, _payButton);
  spinnerRow->addWidget(_paySpinner, 0, Qt::AlignCenter);
  connect(_payButton, &QPushButton::clicked, this, &PaymentPage::pressPay);
  buttonColumn->addWidget(_payButton);
  column->addWidget(buttonHost);
  return panel;
}

// Makes one text field with its caption and returns the box around both, which _updateOptions()
// shows or hides as a unit. The field is tied to the page's lasting controller, so rebuilding the
// form does not lose what was typed.
QWidget* PaymentPage::_buildField(Field f, const QString& label, bool enabled, bool readOnly) {
  keyboard::VirtualKeyboardTextFieldOptions options;
  options.controller = _controllers[f];
  options.placeholder = label;
  options.enabled = enabled;
  options.readOnly = readOnly;
  options.showClearButton = !readOnly;
  options.flat = true;
  options.backgroundColor = theme::isDarkMode() ? QColor::fromRgb(0x4A, 0x4A, 0x4A) : QColor::fromRgb(0xF2, 0xF2, 0xF2);
  options.margin = QMargins(0, 2, 0, 4);
  QPointer<PaymentPage> self(this);
  options.onChanged = [self, f](const QString& text, const keyboard::TextValue&) {
    if (self) self->_onFieldEdited(f, text);
  };
  // Emptying the controller is not enough: the link from its changed signal only copies text into
  // the state. _onFieldEdited() also informs the fiscal sign lookup where it applies and sends the
  // notice that redraws the page.
  options.onClear = [self, f] {
    if (!self) return;
    self->_controllers[f]->clear();
    self->_onFieldEdited(f, QString());
  };
  // The prefix is a separate label in front of the input, so the controller holds only what is
  // typed after it. The pattern limits typing; text set through editField() is held to the
  // matching check there.
  if (f == phoneField) {
    auto* prefix = new QLabel(payment::receiptPhonePrefix);
    prefix->setFont(theme::font(17));
    options.prefix = prefix;
    options.numberInputRegex = payment::receiptPhonePattern;
  }
  if (f == fiscalSignField) {
    // The mark at the field's end holds both a spinner and a result sign. _updateOptions() shows
    // one of them or neither, depending on how far the search has come.
    auto* mark = new QWidget;
    auto* markRow = new QHBoxLayout(mark);
    markRow->setContentsMargins(0, 0, 0, 0);
    _fiscalSignSpinner = new LoadingWidget(16, 0, std::nullopt, mark);
    _fiscalSignSpinner->setObjectName(QStringLiteral("fiscalSignSearching"));
    _fiscalSignResult = new QLabel(mark);
    _fiscalSignResult->setObjectName(QStringLiteral("fiscalSignResult"));
    _fiscalSignResult->setFont(theme::font(18, QFont::Bold));
    markRow->addWidget(_fiscalSignSpinner);
    markRow->addWidget(_fiscalSignResult);
    _fiscalSignMark = mark;
    options.suffix = mark;
  }
  auto* field = new keyboard::VirtualKeyboardTextField(std::move(options));
  // Indexed by Field, so the order must follow the enum. A new field needs an entry here, one in
  // the list of _syncFieldsFromState() and a case in _stateText().
  static const char* names[] = {"receiptPhoneField", "receiptEmailField", "correctionTypeField",
                                "correctionFnsNumberField", "correctionFiscalSignField"};
  field->setObjectName(QString::fromLatin1(names[f]));
  _fields[f] = field;
  // The label stays above the field while it holds text.
  auto* box = new QWidget;
  auto* boxColumn = new QVBoxLayout(box);
  boxColumn->setContentsMargins(0, 4, 0, 0);
  boxColumn->setSpacing(0);
  auto* caption = new QLabel(label, box);
  caption->setWordWrap(true);
  caption->setFont(theme::font(12));
  caption->setStyleSheet(QStringLiteral("color:%1;").arg(payment_theme::captionGrey.name()));
  boxColumn->addWidget(caption);
  field->setParent(box);
  boxColumn->addWidget(field);
  _fieldBoxes[f] = box;
  return box;
}

// Creates every switch and field at once, whatever the check needs; _updateOptions() decides which
// are visible and which can be used. The switch handlers write to the state and end with
// setState(), so the visible position follows from the state at the next update.
QWidget* PaymentPage::_buildElectronicCheckOptions() {
  const auto& t = l10n::l10n(this);
  // When only the payment method of a check is being changed, the correction fields are built
  // disabled, and _updateOptions() makes the receipt and correction switches inert.
  const bool change = _state->paymentMethodChange();
  auto* block = new QWidget;
  block->setObjectName(QStringLiteral("receiptOptions"));
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(4);
  auto* first = new QHBoxLayout;
  _smsRow = new PaymentSwitchRow(QStringLiteral("receiptSms"), t.terminalaa32e41a07(), 14, block);  // "Отправить чек по SMS"
  _emailRow = new PaymentSwitchRow(QStringLiteral("receiptEmail"), t.terminal82295380f0(), 14, block);  // "Отправить чек по Email"
  first->addWidget(_smsRow, 1);
  first->addWidget(_emailRow, 1);
  column->addLayout(first);
  column->addWidget(_buildField(phoneField, t.terminalc7f3596fca(), true, false));   // "Номер телефона гостя"
  column->addWidget(_buildField(emailField, t.terminal1366673740(), true, false));   // "Адрес эл. почты гостя"
  auto* second = new QHBoxLayout;
  _fiscalRow = new PaymentSwitchRow(QStringLiteral("receiptFiscalization"), t.terminal455cf5982e(), 14, block);  // "Фискализация"
  _correctionRow = new PaymentSwitchRow(QStringLiteral("receiptCorrection"), t.terminald97e01bb7e(), 14, block);  // "Чек коррекции"
  second->addWidget(_fiscalRow, 1);
  second->addWidget(_correctionRow, 1);
  column->addLayout(second);
  _acceptRow = new PaymentSwitchRow(QStringLiteral("accept-payment"), t.terminal52c443b2d0(), 14, block);  // "Принять оплату"
  _acceptRow->toggle()->setScale(0.9);
  column->addWidget(_acceptRow);
  column->addWidget(_buildField(correctionTypeField, t.terminal340a8e639e(), !change, change));  // "Тип коррекции (0 - сами, 1 - по предписанию ФНС)"
  column->addWidget(_buildField(fnsNumberField, t.terminal060f1b2a66(), !change, false));  // "Номер предписания налогового органа"
  column->addWidget(_buildField(fiscalSignField, t.terminal16ee9bd867(), !change, true));  // "ФП (фискальный признак корректируемого чека)"

  auto& s = *_state;
  // The choice is stored in the check and, if there is one, in its preview copy, so the two do not
  // disagree. Switching off also erases the number in the state; the next _syncFieldsFromState()
  // then empties the visible field, and an old number does not come back when the switch is turned
  // on again.
  _smsRow->toggle()->onToggled = [this](bool on) {
    _state->check()->sendFiscalSMS = on;
    if (_state->paymentPreviewCheck) _state->paymentPreviewCheck->sendFiscalSMS = on;
    if (!on) _state->phoneController.text.clear();
    _state->setState();
  };
  _emailRow->toggle()->onToggled = [this](bool on) {
    _state->check()->sendFiscalEmail = on;
    if (_state->paymentPreviewCheck) _state->paymentPreviewCheck->sendFiscalEmail = on;
    if (!on) _state->emailController.text.clear();
    _state->setState();
  };
  _fiscalRow->toggle()->onToggled = [this](bool on) {
    _state->fiscalizationEnabled = on;
    _state->setState();
  };
  // Turning correction on only sets the flag. Turning it off undoes what a correction may have put
  // in: the three texts, the lookup, the source check, the bonuses (back to those applied to the
  // check, or 0 if absent) and the amount due. The applied total is worked out last, when the
  // values before it are back in place.
  _correctionRow->toggle()->onToggled = [this](bool on) {
    auto& st = *_state;
    st.correctionMode = on;
    if (!on) {
      st.fiscalCorrectionTypeController.text.clear();
      st.fiscalFnsNumberController.text.clear();
      st.fiscalSignController.text.clear();
      _lookup.reset();
      st.correctionSourceCheck = nullptr;
      st.bonusesAmount = sales::valueOr0(st.check()->appliedBonus);
      st.amountDueText = st.getCheckTotal(st.check());
      st.calculateTotalAppliedAmount();
    }
    st.setState();
  };
  _acceptRow->toggle()->onToggled = [this](bool on) {
    _state->acceptPaymentOption = on;
    _state->setState();
  };
  Q_UNUSED(s);
  return block;
}

// Returns a reference, so callers can assign through it. fieldCount is a bound and not a field; it
// shares the final return only to keep the switch complete, and callers must not pass it.
QString& PaymentPage::_stateText(Field f) {
  auto& s = *_state;
  switch (f) {
    case phoneField:
      return s.phoneController.text;
    case emailField:
      return s.emailController.text;
    case correctionTypeField:
      return s.fiscalCorrectionTypeController.text;
    case fnsNumberField:
      return s.fiscalFnsNumberController.text;
    case fiscalSignField:
    case fieldCount:
      break;
  }
  return s.fiscalSignController.text;
}

// The common end of every edit. The text is stored first, so the state is already up to date when
// the lookup reports back through its callback; the notice that redraws the page comes last.
void PaymentPage::_onFieldEdited(Field f, const QString& text) {
  _stateText(f) = text;
  if (f == fiscalSignField) _lookup.edit(text);
  _state->setState();
}

// Enters a text as if the cashier had typed it. A phone text that breaks the rule is refused
// before anything is touched, so the field and the state keep their old value.
void PaymentPage::editField(Field f, const QString& text) {
  if (f == phoneField && !payment::receiptPhoneTextAccepted(text)) return;
  _controllers[f]->setText(text);
  _onFieldEdited(f, text);
}

// Carries texts changed by the state, such as those erased by a switch, into the fields. Equal
// texts are skipped so that an update in the middle of typing does not disturb the field. The list
// follows the order of Field.
void PaymentPage::_syncFieldsFromState() {
  const auto& s = *_state;
  const QString texts[] = {s.phoneController.text, s.emailController.text, s.fiscalCorrectionTypeController.text,
                           s.fiscalFnsNumberController.text, s.fiscalSignController.text};
  for (int i = 0; i < fieldCount; ++i) {
    if (_controllers[i]->text() != texts[i]) _controllers[i]->setText(texts[i]);
  }
}

void PaymentPage::_updatePaymentView() {
  _syncFieldsFromState();
  _updateHeader();
  _updateRows();
  _updateOptions();
  auto& s = *_state;
  const bool busy = s.paymentInProgress;
  // _payPressed covers the short pause between the press and the start of payment, so the button
  // stays off for that time whatever the general rule says.
  const bool enabled = payment::payButtonEnabled(s, _lookup.found()) && !_payPressed;
  const QString caption = payCaptionText();
  _payButton->setText(busy ? QString() : caption);
  _payButton->setEnabled(enabled);
  _paySpinner->setVisible(busy);
  const auto* gift = payment::giftGroupOf(s);
  const bool giftPending = gift && gift->giftBankPending;
  // Tenders are locked during a payment, while the bank part of a gift payment is unresolved and
  // while a card operation is held, since each of these depends on the amounts already chosen.
  // _tapTender() repeats the same three tests for a tap that arrives before this update.
  _rowsHost->setEnabled(!busy && !giftPending && !s.heldCardOperation);
}

QString PaymentPage::payCaptionText() const {
  // The caption alone is a text of the catalog; the group count " (1/2)" follows it in any language.
  return l10n::localizeTerminalMessage(this, payment::payButtonCaption(*_state)) + _state->getFiscalGroupProgressText();
}

void PaymentPage::_updateHeader() {
  const auto& t = l10n::l10n(this);
  auto& s = *_state;
  const auto& group = s.activeFiscalGroup;
  // A missing group, a group without a unit id or an unknown id all give null, and the name is
  // then shown empty.
  auto unit = group && group->businessUnitId ? _host->businessUnitById(*group->businessUnitId) : nullptr;
  const QString unitName = unit ? unit->name : QString();
  if (_unitName) _unitName->setText(unitName);
  if (_unitButton) {
    _unitButton->setText(unitName + QStringLiteral("  ▾"));
    // The unit is fixed once a payment is running or a prepayment record exists.
    _unitButton->setEnabled(!s.paymentInProgress && !s.advancePrepayment);
  }
  if (_advanceRest) {
    _advanceRest->setText(t.terminal08aec09db2(ppMoney(money::centsToUnits(s.advanceAvailableCents())),  // "Остаток предоплаты: {0} {1}"
                                               _currencySymbol()));  // "Остаток предоплаты: {0} {1}"
    const std::optional<Json> refund = s.advanceRefund();
    // Decides what the button promises. With no refund record or less than one cent handed out,
    // the refund can be cancelled outright; once any cent has been returned, the button instead
    // offers to finish with the amount already paid back.
    const bool nothingPaidOut = !refund || sales::ReservationPrepayment::refundCollectedCents(*refund) < 1;
    _advanceCancel->setVisible(s.advanceRefundCancellable());
    _advanceCancel->setText(nothingPaidOut ? t.terminald06b4b34ee()    // "ОТМЕНИТЬ ВОЗВРАТ"
                                           : t.terminalffec0ba178());  // "ЗАВЕРШИТЬ НА ВОЗВРАЩЁННОЙ СУММЕ"
    _advanceCancel->setEnabled(!s.paymentInProgress);
  }
  const qint64 prepaid = group ? s.getAppliedPrepaymentCents(*group) : 0;
  _prepaid->setVisible(prepaid > 0);
  if (prepaid > 0) _prepaid->setText(t.terminal62170d0512(ppMoney(money::centsToUnits(prepaid)), _currencySymbol()));  // "Учтена предоплата: {0} {1}"
  const bool wide = _wideBuilt;
  const QString label = s.advanceMode() && s.inputs().returnPrepayment ? t.terminal5762779626()   // "К возврату:  "
                                                                        : t.terminalf830de93e9();  // "К оплате:  "
  const QString ink = (theme::isDarkMode() ? theme::white : theme::black).name();
  // QString::arg() fills the lowest numbered marker that is left, so the calls follow the numbers:
  // the label's size, then its colour and text, then the amount's size, then the amount and
  // currency. The colour marker appears twice and is filled in both places at once. Label, amount
  // and symbol are escaped because the label reads HTML.
  _dueLabel->setText(QStringLiteral("<span style=\"font-size:%1px;font-weight:300;color:%2\">%3</span>"
                                    "<span style=\"font-size:%4px;font-weight:600;color:%2\">%5 %6</span>")
                         .arg(wide ? 28 : 16)
                         .arg(ink, label.toHtmlEscaped())
                         .arg(wide ? 34 : 22)
                         .arg(s.amountDueText.toHtmlEscaped(), _currencySymbol().toHtmlEscaped()));
  const bool splitShown = payment::splitSwitchShown(s);
  _splitLabel->setVisible(splitShown);
  _split->setVisible(splitShown);
  _split->toggle()->setOn(s.divideSumMode);
  _split->toggle()->setInert(!payment::splitSwitchEnabled(s));
}

// Draws the tender rows and, for a check, the bonus row. Everything that affects their look is
// first gathered into a snapshot; only a difference from the last one leads to new rows. A new
// property that changes how a row looks has to join the snapshot, or the rows will not follow it.
void PaymentPage::_updateRows() {
  auto& s = *_state;
  const auto& t = l10n::l10n(this);
  const int screenWidth = std::max(1, _builtWidth);
  // About five and a half rows fit across a wide window and a little over two across a narrow one:
  // 1280 / 5.6 gives 228, 400 / 2.3 gives 173, both cut to whole pixels.
  const int rowWidth = int(screenWidth / (_wideBuilt ? 5.6 : 2.3));
  const double payable = s.getActiveFiscalGroupTotalNum();
  const QString selected = s.selectedPaymentMethod.value_or(QString());
  const auto rules = _keys.rowRules();
  // A notice that changes nothing the rows show leaves them be: rows built anew under a finger
  // would drop the tap pressed on the old one.
  RowsShown shown{selected, rowWidth, _rowsAvailable, s.totalAppliedAmount, payable, {}, {}, std::nullopt};
  for (const auto& tender : s.paymentMethods)
    if (tender)
      shown.tenders.push_back({tender, l10n::localizeDefaultName(this, tender->name, u"paymentMethod"), tender->icon,
                               payment::tenderRowDisabled(*tender, rules)});
  if (!s.advanceMode()) {
    shown.bonusTitle = t.terminalf9d9edd30f();  // "Бонусами"
    shown.bonus = std::pair(s.bonusesAmount, payment::bonusRowEnabled(rules));
  }
  if (_rowsShown == shown) {
    // The rows read their tenders' amounts as they paint: only a row whose amount moved repaints.
    for (PaymentMethodItem* row : _rowsHost->findChildren<PaymentMethodItem*>()) row->refreshAmount();
    return;
  }
  _rowsShown = std::move(shown);
  // Rows are drawn afresh from the state.
  while (QLayoutItem* item = _rowsLayout->takeAt(0)) {
    // Deleting a layout does not delete the widgets it arranges, so each line is emptied first,
    // widget and item. The stretches at both ends of a line have no widget; deleting their null
    // pointer does nothing.
    if (QLayout* line = item->layout()) {
      while (QLayoutItem* inner = line->takeAt(0)) {
        delete inner->widget();
        delete inner;
      }
    }
    delete item->widget();
    delete item;
  }
  std::vector<QWidget*> rows;
  QPointer<PaymentPage> self(this);
  for (const auto& tender : s.paymentMethods) {
    if (!tender) continue;
    const bool disabled = payment::tenderRowDisabled(*tender, rules);
    auto* item = new PaymentMethodItem(
        tender, selected,
        [self](std::shared_ptr<sales::PaymentMethod> tapped) {
          if (self && tapped) self->_tapTender(tapped->technicalName);
        },
        s.totalAppliedAmount, payable, disabled, rowWidth);
    // The row works out the change itself from the amounts given to it, so its texts can be set
    // only after it has been created.
    const double change = item->_countChange();
    item->setTexts(l10n::localizeDefaultName(this, tender->name, u"paymentMethod"),
                   t.terminalf9a6d43b17(ppMoney(change), _currencySymbol()));  // "Сдача: {0} {1}"
    rows.push_back(item);
  }
  if (!s.advanceMode()) {
    auto* bonuses = new PaymentMethodItemBonuses(
        s.bonusesAmount, selected,
        [self](QString) {
          if (self && !self->_state->paymentInProgress) self->_keys.selectBonuses();
        },
        !payment::bonusRowEnabled(rules), rowWidth, t.terminalf9d9edd30f());  // "Бонусами"
    rows.push_back(bonuses);
  }
  const int available = std::max(rowWidth, _rowsAvailable);
  // The last row in a line needs no gap after it, so one gap of 8 is added to the width before
  // dividing. With 702 available and rows of 228, 710 / 236 gives 3, which take 3 * 228 + 16 =
  // 700. With 356 and rows of 173, 364 / 181 gives 2. At least one row is placed even in a very
  // narrow window.
  const int perLine = std::max(1, (available + 8) / (rowWidth + 8));
  for (size_t i = 0; i < rows.size(); i += size_t(perLine)) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addStretch(1);
    for (size_t j = i; j < std::min(rows.size(), i + size_t(perLine)); ++j) line->addWidget(rows[j]);
    line->addStretch(1);
    _rowsLayout->addLayout(line);
  }
  for (auto* row : rows) row->setParent(_rowsHost);
  // Qt does not show a widget by itself when it is added to a parent that is already visible, so
  // rows made during an update must be shown explicitly.
  for (auto* row : rows) row->show();
}

// Sets the visibility, position and usability of the receipt options from the state alone. Receipt
// switches appear only for a check whose business unit has fiscalization on; the accept switch
// follows its own rule, and the block is hidden when neither applies.
void PaymentPage::_updateOptions() {
  auto& s = *_state;
  const auto& group = s.activeFiscalGroup;
  auto unit = group && group->businessUnitId ? _host->businessUnitById(*group->businessUnitId) : nullptr;
  const bool fiscalUnit = !s.advanceMode() && unit && unit->fiscalization.value_or(false);
  const bool accept = payment::showAcceptPaymentOption(s);
  const bool change = s.paymentMethodChange();
  const bool busy = s.paymentInProgress;
  _options->setVisible(fiscalUnit || accept);
  const auto& check = *s.check();
  const bool sms = check.sendFiscalSMS.value_or(false);
  const bool email = check.sendFiscalEmail.value_or(false);
  // When fiscalization is disabled for this cash payment, the switch is shown off and cannot be
  // moved. The cashier's own choice in fiscalizationEnabled is left alone, so it shows again once
  // the restriction no longer applies.
  const bool cashOff = group && s.cashFiscalizationDisabled(*group);
  for (auto* row : {_smsRow, _emailRow, _fiscalRow, _correctionRow}) row->setVisible(fiscalUnit);
  // Comes after the loop because it narrows what the loop has just set: a check with a kiosk key
  // does not offer the correction switch.
  _correctionRow->setVisible(fiscalUnit && !check.kioskApiKey);
  _smsRow->toggle()->setOn(sms);
  _smsRow->toggle()->setInert(change);
  _emailRow->toggle()->setOn(email);
  _emailRow->toggle()->setInert(change);
  _fiscalRow->toggle()->setOn(s.fiscalizationEnabled && !cashOff);
  _fiscalRow->toggle()->setInert(change || cashOff);
  _correctionRow->toggle()->setOn(s.correctionMode);
  _correctionRow->toggle()->setInert(change);
  _acceptRow->setVisible(accept);
  _acceptRow->toggle()->setOn(s.acceptPaymentOption);
  _acceptRow->toggle()->setInert(busy);
  _fieldBoxes[phoneField]->setVisible(fiscalUnit && sms);
  _fieldBoxes[emailField]->setVisible(fiscalUnit && email);
  const auto correction = payment::correctionFieldsOf(s, _lookup.found());
  _fieldBoxes[correctionTypeField]->setVisible(fiscalUnit && s.correctionMode);
  _fieldBoxes[fnsNumberField]->setVisible(fiscalUnit && payment::fnsNumberFieldShown(correction));
  _fieldBoxes[fiscalSignField]->setVisible(fiscalUnit && s.correctionMode);
  _fiscalSignSpinner->setVisible(s.correctionSourceSearching);
  // The mark has four states: nothing before any search, a spinner during one, a green tick when
  // the source check was found and a red sign when it was not. An earlier result stays hidden
  // while a new search runs.
  const bool searched = correction.sourceFound != payment::CorrectionSourceFound::unset;
  _fiscalSignResult->setVisible(!s.correctionSourceSearching && searched);
  const bool found = correction.sourceFound == payment::CorrectionSourceFound::found;
  _fiscalSignResult->setText(found ? QStringLiteral("✓") : QStringLiteral("⊘"));
  _fiscalSignResult->setStyleSheet(
      QStringLiteral("color:%1;").arg(found ? theme::green.name() : theme::red.name()));
  _fiscalSignResult->setProperty("found", found);
}

// Selects a tender unless something already under way fixes the amounts. Tapping cash also opens
// the drawer if the terminal is set to do so, after the selection, so the state already names cash
// by the time the drawer coroutine reads it.
void PaymentPage::_tapTender(const QString& technicalName) {
  auto& s = *_state;
  if (s.paymentInProgress) return;
  const auto* gift = payment::giftGroupOf(s);
  if (gift && gift->giftBankPending) return;
  if (s.heldCardOperation) return;  // the card operation decides the tenders
  _keys.selectTender(technicalName);
  if (technicalName == QLatin1String("cash") && _host->terminalOpenCashDrawerEnabled() && s.activeFiscalGroup) {
    auto drawer = openDrawer(s.activeFiscalGroup);
    Q_UNUSED(drawer);
  }
}

// Starts the payment. The entry test turns away a second press, a payment in progress and a state
// that does not allow paying. Prepayments go straight to their own operation, while check payments
// first show the busy state for a short pause.
void PaymentPage::pressPay() {
  auto& s = *_state;
  if (_payPressed || s.paymentInProgress || !payment::payButtonEnabled(s, _lookup.found())) return;
  if (s.advanceMode()) {
    auto run = s.payReservationAdvance();
    Q_UNUSED(run);
    return;
  }
  // Both flags are raised before the pause: paymentInProgress shows the spinner and locks the
  // tenders, and _payPressed turns away another press. If the page goes away during the pause,
  // startPayment() is not called.
  s.paymentInProgress = true;
  _payPressed = true;
  s.setState();
  QPointer<PaymentPage> self(this);
  appClock().callAfter(
      payPauseMs,
      [self] {
        if (!self) return;
        self->_payPressed = false;
        self->_state->startPayment();
      },
      this);
}

// Opens the drawer of the group's register and keeps the screen busy meanwhile. The group is taken
// by value because the caller passes the state's active group, which may be replaced while the
// coroutine waits. Without a group nothing happens.
QCoro::Task<void> PaymentPage::openDrawer(payment::FiscalGroupPtr group) {
  if (!group) co_return;
  QPointer<PaymentPage> self(this);
  // Keeps the state alive across the await even if the page is destroyed. The page's own members
  // are used only before the await.
  std::shared_ptr<payment::PaymentPageState> state = _state;
  state->paymentInProgress = true;
  state->setState();
  auto device = payment::drawerRegisterFor(*state, *group);
  const bool allowed = payment::drawerAllowed(*state, *group);
  // Counts only the calls made with a register present and opening allowed; the operation below is
  // called in either case and is told whether it is allowed.
  if (device && allowed) ++_drawerCommands;
  auto route = _host->registerRoute();
  auto run = fiscal_registers::openDrawer(std::move(route), device, allowed);
  try {
    auto answer = co_await std::move(run);
    Q_UNUSED(answer);
  } catch (const std::exception&) {
    // The drawer reports nothing.
  }
  // After the wait, the busy flag is lowered only if the page still exists and the state is
  // mounted. A failed command arrives here too, as its exception is swallowed above, so a drawer
  // that does not answer properly does not leave the screen locked.
  if (!self || !state->mounted()) co_return;
  state->paymentInProgress = false;
  state->setState();
}

// Shows the payment page and finishes when its route closes, so a caller can await it and then
// read the outcome. Without a context, or when no navigator surrounds it, the root navigator is
// used. With no navigator or no check it returns at once, before a page is created.
QCoro::Task<void> pushPaymentPage(QWidget* context, AppStateModel& model, payment::PaymentPageInputs inputs) {
  Navigator* navigator = context ? Navigator::of(context) : nullptr;
  if (!navigator) navigator = Navigator::root();
  if (!navigator || !inputs.check) co_return;
  auto* page = new PaymentPage(model, std::move(inputs));
  Route* route = navigator->push(page, {.name = QStringLiteral("/payment")});
  auto closed = route->result();
  co_await std::move(closed);
}

}  // namespace zelmora::ui
