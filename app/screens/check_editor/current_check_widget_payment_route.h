#pragma once
// The way from the check editor to the payment screen. Until the payment
// screen registers its page, a page with the check number and a close button
// stands in for it.

#include "records/sales_fwd.h"
#include "utils/task_fwd.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace zelmora::ui {

// Pushes the payment page as a full page and answers when it is closed.
using PaymentPageRoute =
    std::function<QCoro::Task<void>(QWidget* context, std::shared_ptr<sales::Check> check, QString paymentMethod)>;
PaymentPageRoute& paymentPageRoute();

class PaymentPlaceholderPage final : public QWidget {
  Q_OBJECT

 public:
  PaymentPlaceholderPage(const QString& checkHumanName, const QString& paymentMethod, QWidget* parent = nullptr);
  const QString& paymentMethod() const { return _paymentMethod; }

 Q_SIGNALS:
  void closeRequested();

 private:
  QString _paymentMethod;
};

}  // namespace zelmora::ui
