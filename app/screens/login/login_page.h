#pragma once
// The screen of a signed-out terminal: sign-in by phone number (an SMS code
// follows on its own page) or as a cash terminal with the cloud prefix and the
// terminal's password. A terminal sign-in stores the session, runs the first
// load and sends "REBUILD_APP_AUTHENTICATED_TRUE".

#include "components/loading_button.h"
#include "screens/common/session_page.h"
#include "screens/login/sign_in_forward.h"

#include <memory>
#include <optional>

class QCheckBox;

namespace zelmora::ui {

class ScrollingForm;
class SegmentedControl;

class LoginPage final : public SessionPage {
  Q_OBJECT

 public:
  LoginPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  ~LoginPage() override;

  int mode() const { return _mode; }
  bool isLoading() const { return _loading; }
  bool agreement() const { return _agreement; }
  const std::optional<QString>& error() const { return _error; }
  bool unknownError() const;
  bool signInEnabled() const;

  // The parts, for whoever drives the page.
  SegmentedControl* modeControl() const { return _modeControl; }
  keyboard::VirtualKeyboardTextField* phoneField() const { return _phoneField; }
  keyboard::VirtualKeyboardTextField* cloudPrefixField() const { return _cloudPrefixField; }
  keyboard::VirtualKeyboardTextField* passwordField() const { return _passwordField; }
  keyboard::KeyboardTextController& phoneController() const { return *_phone; }
  keyboard::KeyboardTextController& cloudPrefixController() const { return *_cloudPrefix; }
  keyboard::KeyboardTextController& passwordController() const { return *_password; }
  QLabel* errorLabel() const { return _errorLabel; }
  QCheckBox* agreementSwitch() const { return _agreementSwitch; }
  LoadingButton* signInButton() const { return _signIn; }
  QPushButton* privacyLink() const { return _privacyLink; }
  QPushButton* websiteLink() const { return _websiteLink; }
  ScrollingForm* form() const { return _form; }

 protected:
  void rebuild() override;

 private:
  QWidget* buildForm();
  void onModeChanged(int mode);
  void onSignInPressed();
  void unfocusAll();
  void setLoading(bool loading);
  void setError(std::optional<QString> code);
  void openPrivacyPolicy();
  void afterFirstFrame();
  QCoro::Task<void> _startCloudAuth();
  QCoro::Task<void> _startPhoneAuth();

  std::unique_ptr<signin::UsersRepository> _users;

  int _mode = 0;
  bool _agreement = true;
  bool _phoneValid = false;
  bool _cloudPrefixValid = false;
  bool _passwordValid = false;
  bool _loading = false;
  std::optional<QString> _error;

  keyboard::KeyboardTextController* _phone;
  keyboard::KeyboardTextController* _cloudPrefix;
  keyboard::KeyboardTextController* _password;
  ScrollingForm* _form = nullptr;
  SegmentedControl* _modeControl = nullptr;
  keyboard::VirtualKeyboardTextField* _phoneField = nullptr;
  keyboard::VirtualKeyboardTextField* _cloudPrefixField = nullptr;
  keyboard::VirtualKeyboardTextField* _passwordField = nullptr;
  QLabel* _errorLabel = nullptr;
  QWidget* _agreementRow = nullptr;
  QCheckBox* _agreementSwitch = nullptr;
  QPushButton* _privacyLink = nullptr;
  LoadingButton* _signIn = nullptr;
  QPushButton* _websiteLink = nullptr;
  QWidget* _illustrationBox = nullptr;
};

// Settings of the sign-in page: the cloud's domain shown after the prefix
// (ZELMORA_CLOUD_DOMAIN) and the maker's web site of the footer (the public site).
QString cloudDomainName();
QUrl makerWebsiteUrl();

}  // namespace zelmora::ui
