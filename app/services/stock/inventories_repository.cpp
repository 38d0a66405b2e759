#include "services/stock/inventories_repository.h"

#include "records/record_json.h"
#include "services/cloud/interceptor_http_client.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QUrl>

namespace zelmora::stock {

namespace rj = sales::rj;

namespace {

QUrl inventoryUrl(const QString& host, const char* path) {
  QString origin = host;
  if (!origin.contains(QStringLiteral("://"))) origin.prepend(QStringLiteral("https://"));
  return QUrl(origin + QLatin1String(path));
}

template <typename T>
Json optionalJson(const std::optional<T>& v) {
  return v ? Json(*v) : Json();
}

}  // namespace

Json inventoryUpdateBody(const InventoryChecklist& checklist, const QString& staffName, const QString& flag,
                         const InventoryUpdate& update) {
  rj::ObjectWriter w(7);
  w.put("staffName", u8(staffName));
  w.put("inventoryChecklist", checklist.toJson());
  w.put("ingredientIdForLatestValue", rj::text(update.ingredientIdForLatestValue));
  w.put("ingredientAmount", optionalJson(update.ingredientAmount));
  w.put("inventoryItemResult", update.inventoryItemResult ? update.inventoryItemResult->toJson() : Json());
  w.put("shouldSkip", optionalJson(update.shouldSkip));
  if (!flag.isEmpty()) w.put(u8(flag), true);
  return w.take();
}

InventoryChecklistList inventoriesFromAnswer(const QByteArray& body) {
  InventoryChecklistList out;
  const std::optional<Json> answer = tryParseJson(std::string_view(body.constData(), size_t(body.size())));
  if (!answer || !answer->is_object()) return out;
  const Json* list = json::member(*answer, "inventories");
  if (!list || !list->is_array()) return out;
  try {
    out.reserve(list->size());
    for (const Json& row : *list) {
      std::optional<QString> id;
      if (row.is_object()) id = rj::optText(row, "_id");
      out.push_back(InventoryChecklist::fromJson(row, std::move(id)));
    }
  } catch (...) {
    // One unreadable checklist empties the whole answer.
    debugLog(u"Could not read the inventory checklists: " + errorText(std::current_exception()));
    out.clear();
  }
  return out;
}

InventoriesRepository::~InventoriesRepository() { client().close(); }

QCoro::Task<InventoryChecklistList> InventoriesRepository::loadInventories(QString host) {
  QCoro::Task<cloud::HttpResponse> getting = client().get(inventoryUrl(host, "/inventory"));
  const cloud::HttpResponse answer = co_await std::move(getting);
  if (answer.statusCode != 200) co_return InventoryChecklistList{};
  co_return inventoriesFromAnswer(answer.body);
}

QCoro::Task<Json> InventoriesRepository::updateInventoryChecklistState(QString host, InventoryChecklist checklist,
                                                                       QString staffName, QString flag,
                                                                       InventoryUpdate update) {
  const QByteArray body = jsonBytes(inventoryUpdateBody(checklist, staffName, flag, update));
  QCoro::Task<cloud::HttpResponse> posting = client().post(inventoryUrl(host, "/inventoryUpdate"), body);
  const cloud::HttpResponse answer = co_await std::move(posting);
  if (answer.statusCode == 200) co_return Json{{"result", "OK"}};
  co_return Json{{"error", "CONNECTION_ERROR"}};
}

}  // namespace zelmora::stock
