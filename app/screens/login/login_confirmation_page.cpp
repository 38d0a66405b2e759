#include "screens/login/login_confirmation_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/icons.h"
#include "components/loading_button.h"
#include "components/navigator.h"
#include "components/rebuild_events.h"
#include "components/scrolling_form.h"
#include "components/text_field_provider.h"
#include "components/theme.h"
#include "keyboard/text_controller.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/localization.h"
#include "state/app_state_model.h"
#include "screens/login/sign_in_errors.h"
#include "services/signin/users_repository.h"
#include "utils/debug_log.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

std::optional<QStringList> textList(const Json& reply, const char* key) {
  const auto it = reply.find(key);
  if (it == reply.end() || !it->is_array()) return std::nullopt;
  QStringList out;
  for (const Json& v : *it)
    if (v.is_string()) out.push_back(qs(v.get<std::string>()));
  return out;
}

}  // namespace

LoginConfirmationPage::LoginConfirmationPage(AppStateModel& model, RebuildEvents* rebuildEvents, QString phoneNumber,
                                             std::optional<QString> pushToken, QWidget* parent)
    : SessionPage(model, rebuildEvents, parent),
      _phoneNumber(std::move(phoneNumber)),
      _pushToken(std::move(pushToken)),
      _users(std::make_unique<signin::UsersRepository>()) {
  setObjectName(QStringLiteral("loginConfirmationPage"));
  const auto& t = l10n::l10n(this);
  appBar()->setLeading(appBarBackButton(this));
  appBar()->setTitle(t.terminal149103c481());  // "Вход и регистрация"

  auto* form = new ScrollingForm(0.5, 0.8);
  QVBoxLayout* column = form->column();
  auto* prompt = new QLabel(t.terminal1d81b97afc());  // "Введите код подтверждения."
  prompt->setObjectName(QStringLiteral("codePrompt"));
  prompt->setAlignment(Qt::AlignHCenter);
  prompt->setWordWrap(true);
  prompt->setFont(theme::font(20, QFont::Light));
  column->addWidget(prompt);

  keyboard::VirtualKeyboardTextFieldOptions o;
  o.controller = &codeController();
  o.placeholder = t.terminalbfee5d1b49();  // "Код подтверждения"
  o.prefix = new IconView(Icon::Mail, 24, theme::grey);
  o.numberInputRegex = QStringLiteral("[0-9]");
  o.onChanged = [](const QString&, const keyboard::TextValue&) {};  // the controller's own notice drives the page
  o.onClear = [this] { codeController().clear(); };
  _codeField = new keyboard::VirtualKeyboardTextField(std::move(o));
  _codeField->setObjectName(QStringLiteral("smsCodeField"));
  column->addWidget(_codeField);

  _errorLabel = makeSignInErrorLabel("smsCodeError");
  column->addWidget(_errorLabel);

  _confirm = new LoadingButton("confirmButton");
  connect(_confirm, &QPushButton::clicked, this, [this] {
    if (!_loading && _codeComplete) confirmLogin();
  });
  column->addWidget(_confirm);

  _resend = new QPushButton;
  _resend->setObjectName(QStringLiteral("resendButton"));
  _resend->setFlat(true);
  _resend->setCursor(Qt::PointingHandCursor);
  _resend->setFont(theme::font(15));
  connect(_resend, &QPushButton::clicked, this, [this] {
    if (!_loading && _countdown <= 0) _startPhoneAuth();
  });
  column->addWidget(_resend);
  column->addStretch(1);
  setBody(form);

  _codeWatch = connect(&codeController(), &keyboard::KeyboardTextController::changed, this,
                       [this] { _checkTextLength(); });
  state().timer().startPeriodic(1000, [this] { tick(); });
  // The code must not outlive its page: the shared field is emptied when the page goes.
  state().onRelease([this] {
    disconnect(_codeWatch);
    if (auto* provider = TextFieldProvider::instance()) provider->controller().clear();
  });
  rebuild();
  QPointer<LoginConfirmationPage> self(this);
  QMetaObject::invokeMethod(
      this,
      [self] {
        if (self && !self->isDisposed()) self->_codeField->showKeyboard();
      },
      Qt::QueuedConnection);
}

LoginConfirmationPage::~LoginConfirmationPage() { dispose(); }

keyboard::KeyboardTextController& LoginConfirmationPage::codeController() const {
  return TextFieldProvider::instance()->controller();
}

bool LoginConfirmationPage::unknownError() const { return _error && isUnknownSmsCodeError(*_error); }

void LoginConfirmationPage::rebuild() {
  if (isDisposed()) return;
  const auto& t = l10n::l10n(this);
  _errorLabel->setVisible(_error.has_value());
  _errorLabel->setText(_error ? smsCodeErrorLine(this, *_error) : QString());
  _confirm->setEnabled(!_loading && _codeComplete);
  _confirm->setState(t.terminal0467ae4bb8(), _loading);  // "Подтвердить"
  _resend->setText(t.terminal1a44eb6cba(_countdown > 0 ? QStringLiteral("(%1)").arg(_countdown) : QString()));  // "Отправить код повторно {0}"
  _resend->setEnabled(!_loading && _countdown <= 0);
  _resend->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; }"
                                        " QPushButton:disabled { color: %2; }")
                             .arg(theme::green.name(), theme::grey.name()));
}

void LoginConfirmationPage::tick() {
  if (_countdown > 0) {
    --_countdown;
    rebuild();
  }
}

void LoginConfirmationPage::setLoading(bool loading) {
  _loading = loading;
  rebuild();
}

void LoginConfirmationPage::_checkTextLength() {
  if (isDisposed()) return;
  _error.reset();
  if (codeController().text().size() == 6) {
    _codeComplete = true;
    confirmLogin();  // not waited for
    _submitting = true;
  } else {
    _codeComplete = false;
  }
  rebuild();
}

QCoro::Task<void> LoginConfirmationPage::confirmLogin() {
  if (_submitting) co_return;
  QPointer<LoginConfirmationPage> self(this);
  _loading = true;
  _error.reset();
  rebuild();
  AppStateModel& model = _model;
  RebuildEvents* events = _rebuildEvents;
  const QString host = model.publicApiHost();
  const QString apiType = model.apiType();
  const QString code = codeController().text();
  const Json reply = co_await _users->signInWithOTP(host, apiType, _phoneNumber, code, _pushToken);
  if (!self || self->isDisposed()) co_return;
  if (signin::hasError(reply)) {
    QString code = signin::replyError(reply);
    if (code.isEmpty()) code = QString::fromLatin1(signin::kUnknown);
    self->_error = code;
    self->_loading = false;
    self->_submitting = false;
    self->rebuild();
    co_return;
  }
  try {
    // Values are made before each co_await: temporaries inside one are not safe with this compiler.
    std::optional<QString> staffToken;
    if (const auto it = reply.find("staffToken"); it != reply.end() && it->is_string())
      staffToken = qs(it->get<std::string>());
    co_await model.setStaffToken(staffToken);
    std::optional<QStringList> prefixes = textList(reply, "staffCloudPrefixes");
    co_await model.setStaffAvailableCloudPrefixes(prefixes);
    model.loadCloudPrefixFromStorage();
    if (!model.getCloudPrefix()) {
      const auto stored = model.getStaffAvailableCloudPrefixes();
      if (stored && !stored->isEmpty()) {
        std::optional<QString> first = stored->front();
        co_await model.saveCloudPrefixToStorage(first);
        model.loadCloudPrefixFromStorage();
      }
    }
    co_await model.loadAll(nullptr);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("phone sign-in failed: ") + QString::fromUtf8(e.what()));
    if (self && !self->isDisposed()) {
      self->_error = QString::fromLatin1(signin::kUnknown);
      self->_loading = false;
      self->_submitting = false;
      self->rebuild();
    }
    co_return;
  }
  if (self && !self->isDisposed()) self->setLoading(false);
  if (events) events->add(QString::fromLatin1(kRebuildAuthenticatedPhone));
  if (!self || self->isDisposed()) co_return;
  self->_submitting = false;
  if (Navigator* nav = Navigator::of(self)) {
    if (Route* route = nav->routeOf(self); route && nav->canPop()) nav->popRoute(route);
  }
}

QCoro::Task<void> LoginConfirmationPage::_startPhoneAuth() {
  QPointer<LoginConfirmationPage> self(this);
  _loading = true;
  _countdown = resendCountdownSeconds;
  rebuild();
  AppStateModel& model = _model;
  const QString host = model.publicApiHost();
  const QString apiType = model.apiType();
  co_await _users->sendOTP(host, apiType, _phoneNumber, std::nullopt, true);
  // A failed resend is silent; the countdown runs on.
  if (self && !self->isDisposed()) self->setLoading(false);
}

}  // namespace zelmora::ui
