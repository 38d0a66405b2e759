#include "services/references/payment_methods_repository.h"

namespace zelmora::references {

namespace {
std::shared_ptr<sales::PaymentMethod> readCloudRow(const Json& row) {
  return sales::PaymentMethod::fromJson(row, json::reqString(row, "_id"));
}
std::shared_ptr<sales::PaymentMethod> readStoredRow(const Json& row) {
  return sales::PaymentMethod::fromJson(row, json::optString(row, "_id"));
}
}  // namespace

PaymentMethodsRepository::PaymentMethodsRepository()
    : ReferenceListRepository(QStringLiteral("/paymentMethod"), "paymentMethods", readCloudRow, readStoredRow) {}

}  // namespace zelmora::references
