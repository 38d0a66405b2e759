/*
 * Binds four reference lists to their cloud paths and keys, and adds two warehouse queries that
 * hand raw JSON to the caller. The constructors just configure the shared list base, which does
 * the loading and the storing. Both queries turn a failure inside their try block into a return
 * value, so callers look at the value instead of catching. The report query keeps a refusal and a
 * failed call apart, while the moves query folds both into an empty array.
 */
#include "services/stock/stock_lists_repositories.h"

#include "services/cloud/interceptor_http_client.h"

#include <QUrl>

namespace zelmora::stock {

WarehousesRepository::WarehousesRepository()
    : ReferenceListRepository(QStringLiteral("/warehouse"), "warehouses", &Warehouse::fromRow, &Warehouse::fromRow) {}

CounteragentsRepository::CounteragentsRepository()
    : ReferenceListRepository(QStringLiteral("/counteragent"), "counteragents", &Counteragent::fromRow,
                              &Counteragent::fromRow) {}

ShipmentCategoriesRepository::ShipmentCategoriesRepository()
    : ReferenceListRepository(QStringLiteral("/shipmentCategory"), "shipmentCategories", &ShipmentCategory::fromRow,
                              &ShipmentCategory::fromRow) {}

WriteoffCategoriesRepository::WriteoffCategoriesRepository()
    : ReferenceListRepository(QStringLiteral("/writeoffCategory"), "writeoffCategories", &WriteoffCategory::fromRow,
                              &WriteoffCategory::fromRow) {}

QCoro::Task<Json> WarehousesRepository::loadLatestWarehouseReport(QString host, QString organizationId,
                                                                  std::optional<QString> warehouseId) {
  Json body = Json::object();
  body["organizationId"] = u8(organizationId);
  if (warehouseId) body["warehouseId"] = u8(*warehouseId);
  // Building the request sits inside the try as well, so a throw while starting the call ends as
  // the error value, just like a body that does not parse.
  try {
    QCoro::Task<cloud::HttpResponse> posting =
        client().post(QUrl(QStringLiteral("https://") + host + QStringLiteral("/warehouseLatestReport")), jsonBytes(body));
    const cloud::HttpResponse answer = co_await std::move(posting);
    // The status is checked before the body is parsed, so an error page that is not JSON gives
    // null here and not the connection error.
    if (answer.statusCode != 200) co_return Json(nullptr);
    const Json reply = parseJson(answer.body);
    if (!reply.is_object()) co_return references::connectionError();
    const auto report = reply.find("report");
    // A missing "report" and a null one look the same to the caller, and both look like a refused
    // request.
    co_return report == reply.end() ? Json(nullptr) : *report;
  } catch (...) {
    co_return references::connectionError();
  }
}

QCoro::Task<Json> WarehousesRepository::loadLatestWarehouseMoves(QString host, Json forDate, QString itemId,
                                                                 QString organizationId, QString warehouseId) {
  // Encoded by hand: a "+" in a date text must not reach the cloud as a blank.
  const QString day = forDate.is_string() ? qs(forDate.get<std::string>()) : QString::fromUtf8(jsonBytes(forDate));
  QByteArray query;
  const std::pair<const char*, QString> items[] = {
      {"ingredientId", itemId}, {"organizationId", organizationId}, {"warehouseId", warehouseId}, {"forDate", day}};
  for (const auto& [key, value] : items) {
    if (!query.isEmpty()) query += '&';
    query += key;
    query += '=';
    // A date such as "10:00+03:00" goes out as "10%3A00%2B03%3A00".
    query += QUrl::toPercentEncoding(value);
  }
  QUrl url(QStringLiteral("https://") + host + QStringLiteral("/warehouseMovesByIngredientId"));
  // The encoded bytes are plain ASCII, so Latin-1 loses nothing.
  url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  try {
    QCoro::Task<cloud::HttpResponse> getting = client().get(url);
    const cloud::HttpResponse answer = co_await std::move(getting);
    if (answer.statusCode != 200) co_return Json::array();
    const Json reply = parseJson(answer.body);
    // A reply that is not an object and one without the key both leave a null pointer, which the
    // next check catches before it is dereferenced.
    const Json* moves = reply.is_object() ? json::member(reply, "warehouseMoves") : nullptr;
    if (!moves || !moves->is_array()) co_return Json::array();
    co_return *moves;
  } catch (...) {
    co_return Json::array();
  }
}

}  // namespace zelmora::stock
