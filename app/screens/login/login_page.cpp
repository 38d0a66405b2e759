#include "screens/login/login_page.h"

#include "components/app_bar.h"
#include "components/ecosystem_animation.h"
#include "components/leading_logo.h"
#include "components/loading_button.h"
#include "components/navigator.h"
#include "components/rebuild_events.h"
#include "components/scrolling_form.h"
#include "components/segmented_control.h"
#include "components/theme.h"
#include "components/url_launcher.h"
#include "keyboard/text_controller.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/text_view.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/app_locale.h"
#include "l10n/localization.h"
#include "l10n/privacy_policy.h"
#include "state/app_state_model.h"
#include "records/cloud_information.h"
#include "utils/json.h"
#include "screens/login/login_confirmation_page.h"
#include "screens/login/sign_in_errors.h"
#include "services/cloud/cloud_settings.h"
#include "services/signin/users_repository.h"
#include "utils/debug_log.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

QLabel* centredLabel(const QString& text, int size, QFont::Weight weight, const char* name) {
  auto* label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter);
  label->setFont(theme::font(size, weight));
  return label;
}

QPushButton* linkButton(const QString& text, const char* name) {
  auto* b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(name));
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setFont(theme::font(14));
  b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 0; }")
                       .arg(theme::green.name()));
  return b;
}

}  // namespace

QString cloudDomainName() {
  const QString fromEnv = qEnvironmentVariable("ZELMORA_CLOUD_DOMAIN").trimmed();
  return fromEnv.isEmpty() ? QStringLiteral("zelmora.online") : fromEnv;
}

QUrl makerWebsiteUrl() { return QUrl(cloud::cloudSettings().publicSiteOrigin()); }

LoginPage::LoginPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : SessionPage(model, rebuildEvents, parent),
      _users(std::make_unique<signin::UsersRepository>()),
      _phone(new keyboard::KeyboardTextController(this)),
      _cloudPrefix(new keyboard::KeyboardTextController(this)),
      _password(new keyboard::KeyboardTextController(this)) {
  setObjectName(QStringLiteral("loginPage"));
  const auto& t = l10n::l10n(this);
  appBar()->setLeading(new LeadingLogo);
  appBar()->setTitle(t.terminal149103c481());  // "Вход и регистрация"
  setBody(buildForm());
  rebuild();
  // After the first frame: a second later, show the form's end and open the phone keyboard.
  QMetaObject::invokeMethod(this, [this] { afterFirstFrame(); }, Qt::QueuedConnection);
}

LoginPage::~LoginPage() = default;

QWidget* LoginPage::buildForm() {
  const auto& t = l10n::l10n(this);
  _form = new ScrollingForm(0.6, 1.0);
  QVBoxLayout* column = _form->column();

  column->addWidget(centredLabel(t.terminalc3a99c2c0f(), 26, QFont::Bold, "loginGreeting"));  // "Добро пожаловать в Zelmora."

  _illustrationBox = new QWidget;
  auto* illustrationRow = new QHBoxLayout(_illustrationBox);
  illustrationRow->setContentsMargins(0, 0, 0, 0);
  illustrationRow->addWidget(new EcosystemAnimation);
  column->addWidget(_illustrationBox);

  column->addWidget(centredLabel(t.terminalb82540e956(), 15, QFont::Light, "loginSubtitle"));  // "Войдите в терминал кассы или по номеру телефона."

  _modeControl = new SegmentedControl({t.terminalfff34e9e0b(), t.terminal0d87625d79()}, 0);  // "По номеру телефона" / "Терминал кассы"
  _modeControl->setObjectName(QStringLiteral("loginMode"));
  connect(_modeControl, &SegmentedControl::currentChanged, this, [this](int m) { onModeChanged(m); });
  column->addWidget(_modeControl);

  {
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = _cloudPrefix;
    o.placeholder = t.terminal7651ef63e8();  // "Облако"
    auto* suffix = new QLabel(QStringLiteral(".") + cloudDomainName());
    suffix->setObjectName(QStringLiteral("cloudDomainSuffix"));
    suffix->setFont(theme::font(17));
    suffix->setStyleSheet(QStringLiteral("color: %1;").arg(theme::grey.name()));
    o.suffix = suffix;
    o.showClearButton = false;
    o.onChanged = [this](const QString& text, const keyboard::TextValue&) {
      Q_UNUSED(text);
      _cloudPrefixValid = !_cloudPrefix->text().isEmpty();
      setError(std::nullopt);
      rebuild();
    };
    o.onClear = [] {};
    // Enter moves on to the password.
    o.onSubmitted = [this] {
      if (isDisposed() || _mode != 1) return;
      _passwordField->textView()->setFocus(Qt::OtherFocusReason);
      _passwordField->showKeyboard();
    };
    _cloudPrefixField = new keyboard::VirtualKeyboardTextField(std::move(o));
    _cloudPrefixField->setObjectName(QStringLiteral("cloudPrefixField"));
    column->addWidget(_cloudPrefixField);
  }
  {
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = _password;
    o.placeholder = t.terminal7d360cd377();  // "Пароль терминала"
    o.obscureText = true;
    o.onChanged = [this](const QString&, const keyboard::TextValue&) {
      if (isDisposed()) return;
      _passwordValid = !_password->text().isEmpty();
      setError(std::nullopt);
      rebuild();
    };
    o.onClear = [this] {
      _password->clear();
      _passwordValid = false;
      setError(std::nullopt);
      rebuild();
    };
    // Enter signs in with what the fields hold now.
    o.onSubmitted = [this] {
      if (isDisposed()) return;
      _cloudPrefixValid = !_cloudPrefix->text().isEmpty();
      _passwordValid = !_password->text().isEmpty();
      rebuild();
      onSignInPressed();
    };
    _passwordField = new keyboard::VirtualKeyboardTextField(std::move(o));
    _passwordField->setObjectName(QStringLiteral("passwordField"));
    column->addWidget(_passwordField);
  }
  {
    keyboard::VirtualKeyboardTextFieldOptions o;
    o.controller = _phone;
    o.placeholder = t.terminal755b89cb20();  // "Ваш номер телефона"
    auto* prefix = new QLabel(QStringLiteral("+7"));
    prefix->setObjectName(QStringLiteral("phonePrefix"));
    prefix->setFont(theme::font(17));
    o.prefix = prefix;
    o.numberInputRegex = QStringLiteral("^\\+?[0-9]*$");
    o.onChanged = [this](const QString&, const keyboard::TextValue&) {
      _phoneValid = !_phone->text().isEmpty();
      if (_phone->text().size() == 10) _phoneField->hideKeyboard();
      rebuild();
    };
    o.onClear = [this] {
      _phone->clear();
      _phoneValid = false;
      _phoneField->hideKeyboard();
      rebuild();
    };
    _phoneField = new keyboard::VirtualKeyboardTextField(std::move(o));
    _phoneField->setObjectName(QStringLiteral("phoneField"));
    column->addWidget(_phoneField);
  }

  _errorLabel = centredLabel(QString(), 15, QFont::Normal, "loginError");
  _errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme::red.name()));
  column->addWidget(_errorLabel);

  _agreementRow = new QWidget;
  {
    auto* row = new QHBoxLayout(_agreementRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QWidget;
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(0);
    auto* lead = new QLabel(t.terminal065b053fcc());  // "Подтверждаю ознакомление и своё согласие с "
    lead->setObjectName(QStringLiteral("agreementText"));
    lead->setWordWrap(true);
    lead->setFont(theme::font(14));
    textColumn->addWidget(lead);
    _privacyLink = linkButton(t.terminal66fc53537b(), "privacyPolicyLink");  // "Политикой конфиденциальности"
    connect(_privacyLink, &QPushButton::clicked, this, [this] { openPrivacyPolicy(); });
    textColumn->addWidget(_privacyLink, 0, Qt::AlignLeading);
    row->addWidget(texts, 1);
    _agreementSwitch = new QCheckBox;
    _agreementSwitch->setObjectName(QStringLiteral("agreementSwitch"));
    _agreementSwitch->setChecked(true);
    connect(_agreementSwitch, &QCheckBox::toggled, this, [this](bool on) {
      _agreement = on;
      rebuild();
    });
    row->addWidget(_agreementSwitch, 0, Qt::AlignVCenter);
  }
  column->addWidget(_agreementRow);

  _signIn = new LoadingButton("signInButton");
  connect(_signIn, &QPushButton::clicked, this, [this] { onSignInPressed(); });
  column->addWidget(_signIn);

  {
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    auto* made = new QLabel(t.terminal044d10920b() + QStringLiteral("🤓"));  // "Сделано "
    made->setObjectName(QStringLiteral("footerText"));
    made->setFont(theme::font(14));
    row->addWidget(made);
    _websiteLink = linkButton(QStringLiteral(" Zelmora for HoReCa."), "websiteLink");
    connect(_websiteLink, &QPushButton::clicked, this, [] { openExternalUrl(makerWebsiteUrl()); });
    row->addWidget(_websiteLink);
    row->addStretch(1);
    column->addWidget(footer);
  }
  column->addStretch(1);
  return _form;
}

bool LoginPage::unknownError() const { return _error && isUnknownSignInError(*_error); }

bool LoginPage::signInEnabled() const {
  if (_loading || !_agreement) return false;
  if (_mode == 0) return _phoneValid;
  return _cloudPrefixValid && _passwordValid;
}

void LoginPage::rebuild() {
  if (isDisposed()) return;
  const bool dark = theme::isDarkMode();
  const QString textColour = dark ? theme::white.name() : theme::black.name();
  for (auto* label : findChildren<QLabel*>()) {
    if (label == _errorLabel || label->objectName() == QLatin1String("cloudDomainSuffix") ||
        label->objectName() == QLatin1String("appBarTitle"))
      continue;
    label->setStyleSheet(QStringLiteral("color: %1;").arg(textColour));
  }
  _cloudPrefixField->setVisible(_mode == 1);
  _passwordField->setVisible(_mode == 1);
  _phoneField->setVisible(_mode == 0);
  _agreementRow->setVisible(_mode == 0);
  _errorLabel->setVisible(_error.has_value());
  _errorLabel->setText(_error ? signInErrorLine(this, *_error) : QString());
  _signIn->setEnabled(signInEnabled());
  _signIn->setState(l10n::l10n(this).terminal939e95a11d(), _loading);  // "Войти"
  // The illustration's inset follows the device mode.
  const QString deviceMode = AppStateModel::getDeviceMode(width(), height());
  const int inset = deviceMode.startsWith(QLatin1String("phone")) ? 70 : 200;
  _illustrationBox->layout()->setContentsMargins(inset, 0, inset, 0);
}

void LoginPage::afterFirstFrame() {
  QPointer<LoginPage> self(this);
  state().timer().startSingleShot(1000, [self] {
    if (!self || self->isDisposed()) return;
    if (self->_form->isScrollable()) self->_form->scrollToEnd();
    if (self->_mode == 0) self->_phoneField->showKeyboard();
  });
}

void LoginPage::onModeChanged(int mode) {
  if (_loading) {
    _modeControl->setCurrentIndex(_mode);  // ignored while a request runs
    return;
  }
  unfocusAll();
  _mode = mode;
  rebuild();
}

void LoginPage::unfocusAll() {
  _phoneField->hideKeyboard();
  _cloudPrefixField->hideKeyboard();
  _passwordField->hideKeyboard();
}

void LoginPage::setLoading(bool loading) {
  _loading = loading;
  rebuild();
}

void LoginPage::setError(std::optional<QString> code) {
  _error = std::move(code);
  rebuild();
}

void LoginPage::onSignInPressed() {
  if (!signInEnabled()) return;
  setError(std::nullopt);
  unfocusAll();
  if (_mode == 0) {
    _startPhoneAuth();
  } else {
    _startCloudAuth();
  }
}

void LoginPage::openPrivacyPolicy() {
  std::optional<QString> accountLanguage;
  if (auto info = _model.getCloudInformation()) accountLanguage = info->language.value_or(QStringLiteral("ru"));
  const l10n::Locale locale = l10n::AppLocale::appLocaleFor(_model.interfaceLanguage());
  openExternalUrl(l10n::privacyPolicyUri(accountLanguage, locale.languageTag()));
}

QCoro::Task<void> LoginPage::_startCloudAuth() {
  QPointer<LoginPage> self(this);
  setLoading(true);
  const QString typedPrefix = _cloudPrefix->text();
  const QString password = _password->text();
  AppStateModel& model = _model;
  try {
    // Values are made before each co_await: temporaries inside one are not safe with this compiler.
    std::optional<QString> trimmedPrefix = typedPrefix.trimmed();
    co_await model.saveCloudPrefixToStorage(trimmedPrefix);
    co_await model.initializeApiEndpoints();
    if (!self || self->isDisposed()) co_return;
    // The prefix goes out as typed; the cloud trims it itself.
    const QString publicHost = model.publicApiHost();
    const QString mobileHost = model.mobileApiHost();
    const QString apiType = model.apiType();
    const Json reply =
        co_await self->_users->cloudTerminalLogin(publicHost, mobileHost, apiType, typedPrefix, password, std::nullopt);
    if (!self || self->isDisposed()) co_return;
    if (signin::hasError(reply)) {
      QString code = signin::replyError(reply);
      if (code.isEmpty()) code = QString::fromLatin1(signin::kUnknown);
      self->_loading = false;
      self->setError(code);
      co_return;
    }
    AppStateModel::TerminalData data;
    data.terminalId = json::lenientText(reply, "terminalId");
    data.terminalName = json::lenientText(reply, "terminalName");
    data.terminalOrganization = json::lenientText(reply, "organizationId");
    data.canEditAvailabilityForAllOrganizations = json::lenientFlag(reply, "canEditAvailabilityForAllOrganizations");
    data.canGrabOrdersFromAllOrganizations = json::lenientFlag(reply, "canGrabOrdersFromAllOrganizations");
    data.useTableMode = json::lenientFlag(reply, "useTableMode");
    data.printPrecheck = json::lenientFlag(reply, "printPrecheck");
    data.printElectronicQueueNumberOnFiscalCheck = json::lenientFlag(reply, "printElectronicQueueNumberOnFiscalCheck");
    data.printProductInformationOnFiscalCheck = json::lenientFlag(reply, "printProductInformationOnFiscalCheck").value_or(false);
    data.openCashDrawer = json::lenientFlag(reply, "openCashDrawer");
    data.allowWriteoffsWithoutPhoto = json::lenientFlag(reply, "allowWriteoffsWithoutPhoto").value_or(false);
    data.displayMode = json::lenientFlag(reply, "displayMode");
    data.displayModeTerminalId = json::lenientText(reply, "displayModeTerminalId");
    co_await model.setTerminalData(std::move(data));

    AppStateModel::TokensAndCloudPrefix tokens;
    tokens.cloudPrefix = json::lenientText(reply, "cloudPrefix");
    tokens.terminalToken = json::lenientText(reply, "terminalToken");
    if (const auto it = reply.find("staffDataForTerminal"); it != reply.end() && !it->is_null())
      tokens.staffDataForTerminal = std::make_shared<const Json>(*it);
    std::optional<QString> apiToken = json::lenientText(reply, "apiToken");
    co_await model.setTokensAndCloudPrefix(apiToken, std::move(tokens));

    co_await model.loadAll(nullptr);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("terminal sign-in failed: ") + QString::fromUtf8(e.what()));
    if (self && !self->isDisposed()) {
      self->_loading = false;
      self->setError(QString::fromLatin1(signin::kUnknown));
    }
    co_return;
  }
  if (!self || self->isDisposed()) co_return;  // the page went: no event
  if (self->_rebuildEvents) self->_rebuildEvents->add(QString::fromLatin1(kRebuildAuthenticatedTrue));
  if (self && !self->isDisposed()) self->setLoading(false);
}

QCoro::Task<void> LoginPage::_startPhoneAuth() {
  QPointer<LoginPage> self(this);
  setLoading(true);
  const QString phoneNumber = QStringLiteral("+7") + _phone->text();
  AppStateModel& model = _model;
  const QString host = model.publicApiHost();
  const QString apiType = model.apiType();
  const Json reply = co_await _users->sendOTP(host, apiType, phoneNumber);
  if (!self || self->isDisposed()) co_return;
  self->setLoading(false);
  if (!signin::hasError(reply)) {
    if (Navigator* nav = Navigator::root() ? Navigator::root() : Navigator::of(self)) {
      nav->push(new LoginConfirmationPage(model, self->_rebuildEvents, phoneNumber, std::nullopt));
    }
    co_return;
  }
  QString code = signin::replyError(reply);
  if (code.isEmpty()) code = QString::fromLatin1(signin::kUnknown);
  self->setError(code);
}

}  // namespace zelmora::ui
