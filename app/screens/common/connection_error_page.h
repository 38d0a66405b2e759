#pragma once
// The no-connection page: the logo and the staff member's name in the app bar,
// a crossed-out Wi-Fi sign, the message and a retry button.

#include "components/page_screen.h"

#include <functional>

class QLabel;
class QPushButton;

namespace zelmora::ui {

class ConnectionErrorPage final : public PageScreen {
  Q_OBJECT

 public:
  // `message` is the Russian text; `staffName` the signed-in staff member's name (empty without one).
  ConnectionErrorPage(const QString& message, std::function<void()> retry, const QString& staffName = {},
                      QWidget* parent = nullptr);
  QLabel* messageLabel() const { return _message; }
  QPushButton* retryButton() const { return _retry; }

 private:
  QLabel* _message;
  QPushButton* _retry;
};

}  // namespace zelmora::ui
