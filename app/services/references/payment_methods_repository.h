#pragma once
// The tender kinds of the cloud: from the cloud ("/paymentMethod", list
// "paymentMethods", each row with its `_id`) and the copy under
// "paymentMethods" of `dataBox`.

#include "records/payment_method.h"
#include "services/references/reference_repository.h"

namespace zelmora::references {

class PaymentMethodsRepository final : public ReferenceListRepository<sales::PaymentMethod> {
 public:
  PaymentMethodsRepository();

  QCoro::Task<ListAnswer<sales::PaymentMethod>> loadPaymentMethodsWithToken(QString host,
                                                                           std::optional<qint64> deadlineMs) {
    return _loadList(std::move(host), deadlineMs);
  }
  QCoro::Task<void> savePaymentMethodsToLocalStorage(Items items) { return _saveList(std::move(items)); }
  Items loadPaymentMethodsFromLocalStorage() const { return _loadStoredList(); }
};

}  // namespace zelmora::references
