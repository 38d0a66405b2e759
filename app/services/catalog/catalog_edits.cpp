// Availability and barcode edits sent to the cloud.
#include "services/catalog/modifiers_repository.h"
#include "services/catalog/products_repository.h"
#include "services/cloud/interceptor_http_client.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::catalog {

namespace {

QCoro::Task<std::shared_ptr<Json>> postForJson(cloud::HttpClient& client, QString apiHost, QString path, Json body) {
  try {
    auto _aw1 = client.post(QUrl(u"https://" + apiHost + path), jsonBytes(body));
    cloud::HttpResponse r = co_await std::move(_aw1);
    if (r.statusCode != 200) co_return std::shared_ptr<Json>();
    co_return std::make_shared<Json>(parseJson(r.body));
  } catch (...) {
    co_return std::shared_ptr<Json>();
  }
}

}  // namespace

QCoro::Task<std::shared_ptr<Json>> ProductsRepository::updateProduct(QString apiHost, QString organizationId,
                                                                      Json product) {
  Json body = Json::object();
  body["product"] = std::move(product);
  body["organizationId"] = u8(organizationId);
  auto _aw2 = postForJson(client(), apiHost, QStringLiteral("/product"), std::move(body));
  co_return co_await std::move(_aw2);
}

QCoro::Task<std::shared_ptr<Json>> ModifiersRepository::updateModifier(QString apiHost, Json modifier,
                                                                        QString organizationId) {
  Json body = Json::object();
  body["modifier"] = std::move(modifier);
  body["organizationId"] = u8(organizationId);
  auto _aw3 = postForJson(client(), apiHost, QStringLiteral("/modifier"), std::move(body));
  co_return co_await std::move(_aw3);
}

QCoro::Task<std::vector<Json>> ProductsRepository::updateBarcodes(QString apiHost, Json barcodes,
                                                                  QString organizationId) {
  Json body = Json::object();
  body["barcodes"] = std::move(barcodes);
  body["organizationId"] = u8(organizationId);
  auto _aw4 = postForJson(client(), apiHost, QStringLiteral("/productBarcodes"), body);
  std::shared_ptr<Json> answer = co_await std::move(_aw4);
  std::vector<Json> rows;
  if (!answer || !answer->is_array()) co_return rows;
  for (const Json& row : *answer) {
    if (!row.is_object()) co_return std::vector<Json>{};
    rows.push_back(row);
  }
  co_return rows;
}

}  // namespace zelmora::catalog
