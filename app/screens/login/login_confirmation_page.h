#pragma once
// The SMS-code page of a phone sign-in: the staff member types the six-digit
// code; the sixth character submits it by itself. A confirmed code stores the
// staff session, runs the first load and sends "REBUILD_APP_AUTHENTICATED_PHONE".
// The code may be sent again once the countdown (30 s, then 120 s) runs out.

#include "components/loading_button.h"
#include "screens/common/session_page.h"
#include "screens/login/sign_in_forward.h"

#include <QMetaObject>

#include <memory>
#include <optional>

namespace zelmora::ui {

class LoginConfirmationPage final : public SessionPage {
  Q_OBJECT

 public:
  static constexpr int firstCountdownSeconds = 30;
  static constexpr int resendCountdownSeconds = 120;

  LoginConfirmationPage(AppStateModel& model, RebuildEvents* rebuildEvents, QString phoneNumber,
                        std::optional<QString> pushToken, QWidget* parent = nullptr);
  ~LoginConfirmationPage() override;

  bool codeComplete() const { return _codeComplete; }
  bool isLoading() const { return _loading; }
  bool isSubmitting() const { return _submitting; }
  int countdown() const { return _countdown; }
  const std::optional<QString>& error() const { return _error; }
  bool unknownError() const;
  const QString& phoneNumber() const { return _phoneNumber; }

  keyboard::VirtualKeyboardTextField* codeField() const { return _codeField; }
  keyboard::KeyboardTextController& codeController() const;
  LoadingButton* confirmButton() const { return _confirm; }
  QPushButton* resendButton() const { return _resend; }
  QLabel* errorLabel() const { return _errorLabel; }

 protected:
  void rebuild() override;

 private:
  void _checkTextLength();
  void tick();
  void setLoading(bool loading);
  QCoro::Task<void> confirmLogin();
  QCoro::Task<void> _startPhoneAuth();

  QString _phoneNumber;
  std::optional<QString> _pushToken;
  std::unique_ptr<signin::UsersRepository> _users;

  bool _codeComplete = false;
  bool _loading = false;
  bool _submitting = false;
  std::optional<QString> _error;
  int _countdown = firstCountdownSeconds;

  QMetaObject::Connection _codeWatch;
  keyboard::VirtualKeyboardTextField* _codeField = nullptr;
  QLabel* _errorLabel = nullptr;
  LoadingButton* _confirm = nullptr;
  QPushButton* _resend = nullptr;
};

}  // namespace zelmora::ui
