#pragma once
// The staff PIN page of a signed-in terminal: four digit boxes and a keypad.
// The PIN is checked against the terminal's staff list stored at sign-in (no
// request to the cloud); a match signs that staff member in and sends
// "REBUILD_APP_AUTHENTICATED_WITH_PIN_TRUE". A wrong PIN turns the boxes red;
// after five wrong PINs in a row the check waits longer and longer.

#include "screens/common/session_page.h"
#include "screens/login/sign_in_forward.h"

#include <array>
#include <optional>

namespace zelmora::ui {

class LoadingWidget;
class PinKeypad;
class RoundNumberBoxWidget;

class LoginTerminalPage final : public SessionPage {
  Q_OBJECT

 public:
  static constexpr const char* kInvalidPinCode = "ERROR_INVALID_PIN_CODE";
  static constexpr const char* kTooManyAttempts = "TOO_MANY_ATTEMPTS";
  static constexpr qint64 successDelayMs = 400;

  LoginTerminalPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  ~LoginTerminalPage() override;

  // The PIN typed so far ("" to "1234").
  QString typedPin() const;
  const std::optional<QString>& error() const { return _error; }
  bool isSuccess() const { return _success; }
  bool isLoading() const { return _loading; }

  void tapDigit(int digit);
  void tapBackspace();

  RoundNumberBoxWidget* digitKey(int digit) const;
  QPushButton* backspaceKey() const;
  QPushButton* cloudExitButton() const { return _cloudExit; }
  QLabel* digitBox(int slot) const;
  QLabel* lockLabel() const { return _lockLabel; }
  LoadingWidget* spinner() const;
  // The colour the boxes show now: red on error, green after a match, else none.
  QColor boxColour() const;

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void confirmCloudExit();
  QCoro::Task<void> _startPinCodeAuth();
  QCoro::Task<void> _signOutOfCloud();

  std::optional<QString> _error;
  bool _success = false;
  bool _loading = false;

  PinKeypad* _pad = nullptr;
  QPushButton* _cloudExit = nullptr;
  QLabel* _lockLabel = nullptr;
};

}  // namespace zelmora::ui
