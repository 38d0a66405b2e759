#pragma once
// The tender kinds of the cloud: from the cloud and the local copy.

#include "records/payment_method.h"
#include "services/references/list_answer.h"

#include <QString>

#include <memory>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::references {

class PaymentMethodsRepository final {
 public:
  PaymentMethodsRepository();
  ~PaymentMethodsRepository();

  // GET "/paymentMethod": the body's "paymentMethods" read as records.
  QCoro::Task<ListAnswer<sales::PaymentMethod>> loadPaymentMethodsWithToken(QString host, std::optional<qint64> deadlineMs);
  // Writes the list under "paymentMethods" of `dataBox`; finishes when it is on disk.
  QCoro::Task<void> savePaymentMethodsToLocalStorage(std::vector<std::shared_ptr<sales::PaymentMethod>> items);
  // The stored list; empty when absent; a row that cannot be read raises.
  std::vector<std::shared_ptr<sales::PaymentMethod>> loadPaymentMethodsFromLocalStorage() const;

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::references
