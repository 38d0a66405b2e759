#include "services/references/payment_methods_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/references/reference_http.h"
#include "services/store/store.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::references {

PaymentMethodsRepository::PaymentMethodsRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}
PaymentMethodsRepository::~PaymentMethodsRepository() = default;

QCoro::Task<ListAnswer<sales::PaymentMethod>> PaymentMethodsRepository::loadPaymentMethodsWithToken(QString host,
                                                                                     std::optional<qint64> deadlineMs) {
  const Json body = co_await getReferenceJson(*_client, std::move(host), QStringLiteral("/paymentMethod"), deadlineMs);
  if (hasError(body)) co_return ListAnswer<sales::PaymentMethod>::failed();
  try {
    ListAnswer<sales::PaymentMethod> answer;
    for (const Json& row : json::reqArray(body, "paymentMethods")) {
      answer.items.push_back(sales::PaymentMethod::fromJson(row, json::reqString(row, "_id")));
    }
    co_return answer;
  } catch (...) {
    co_return ListAnswer<sales::PaymentMethod>::failed();
  }
}

QCoro::Task<void> PaymentMethodsRepository::savePaymentMethodsToLocalStorage(
    std::vector<std::shared_ptr<sales::PaymentMethod>> items) {
  Json rows = Json::array();
  for (const auto& t : items) rows.push_back(t->toJson());
  co_await store::HiveWriteProtector::safePut(appDataBox(), store::Key("paymentMethods"), store::Value::fromJson(rows));
}

std::vector<std::shared_ptr<sales::PaymentMethod>> PaymentMethodsRepository::loadPaymentMethodsFromLocalStorage() const {
  std::vector<std::shared_ptr<sales::PaymentMethod>> out;
  const Json rows = appDataBox().getJson(store::Key("paymentMethods"));
  if (rows.is_null()) return out;
  if (!rows.is_array()) json::fail("paymentMethods", "a list");
  for (const Json& row : rows) out.push_back(sales::PaymentMethod::fromJson(row, json::optString(row, "_id")));
  return out;
}

}  // namespace zelmora::references
