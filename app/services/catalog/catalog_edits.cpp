// Availability and barcode edits sent to the cloud.
#include "services/catalog/modifiers_repository.h"
#include "services/catalog/products_repository.h"
#include "services/cloud/interceptor_http_client.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::catalog {

namespace {

// An edit of one organization's item, POST {key: value, "organizationId": id}:
// the decoded answer of a 200, else null.
QCoro::Task<std::shared_ptr<Json>> postEdit(cloud::HttpClient& client, QString apiHost, QString path, const char* key,
                                            Json value, QString organizationId) {
  // The try spans building the body, the request and the parse, so an exception from any of them
  // ends as null, just as a non-200 status does. A caller cannot tell a lost connection from a
  // refused edit.
  try {
    Json body = Json::object();
    body[key] = std::move(value);
    body["organizationId"] = u8(organizationId);
    auto _aw1 = client.post(QUrl(u"https://" + apiHost + path), jsonBytes(body));
    cloud::HttpResponse r = co_await std::move(_aw1);
    if (r.statusCode != 200) co_return std::shared_ptr<Json>();
    co_return std::make_shared<Json>(parseJson(r.body));
  } catch (...) {
    co_return std::shared_ptr<Json>();
  }
}

}  // namespace

// Not a coroutine itself: the arguments move into postEdit's own frame and its task is handed
// back. That frame holds a reference to this repository's client, so the repository has to outlive
// the task.
QCoro::Task<std::shared_ptr<Json>> ProductsRepository::updateProduct(QString apiHost, QString organizationId,
                                                                      Json product) {
  return postEdit(client(), std::move(apiHost), QStringLiteral("/product"), "product", std::move(product),
                  std::move(organizationId));
}

// Takes the record before the organization id, the reverse of updateProduct.
QCoro::Task<std::shared_ptr<Json>> ModifiersRepository::updateModifier(QString apiHost, Json modifier,
                                                                        QString organizationId) {
  return postEdit(client(), std::move(apiHost), QStringLiteral("/modifier"), "modifier", std::move(modifier),
                  std::move(organizationId));
}

// Nullopt means the request threw or was not answered with 200; an empty vector means the set was
// accepted but brought back no usable rows.
QCoro::Task<std::optional<std::vector<Json>>> ProductsRepository::updateBarcodes(QString apiHost, Json barcodes,
                                                                                 QString organizationId) {
  // Declared outside the try so that the status and body can be read after it.
  cloud::HttpResponse r;
  try {
    Json body = Json::object();
    body["barcodes"] = std::move(barcodes);
    body["organizationId"] = u8(organizationId);
    auto _aw4 = client().post(QUrl(u"https://" + apiHost + u"/productBarcodes"), jsonBytes(body));
    r = co_await std::move(_aw4);
  } catch (...) {
    co_return std::nullopt;
  }
  if (r.statusCode != 200) co_return std::nullopt;
  // The set is saved; rows come back only when the answer is a list of maps.
  std::vector<Json> rows;
  // The edit has already been accepted here, so an unreadable body gives an empty list, not
  // nullopt.
  const std::optional<Json> answer = tryParseJson(std::string_view(r.body.constData(), size_t(r.body.size())));
  if (!answer || !answer->is_array()) co_return rows;
  for (const Json& row : *answer) {
    // One bad row drops those already gathered: [{...}, 5] gives an empty list, not one row.
    if (!row.is_object()) co_return std::vector<Json>{};
    rows.push_back(row);
  }
  co_return rows;
}

}  // namespace zelmora::catalog
