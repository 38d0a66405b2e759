// Availability edits of products and modifier options (the stop list).
#include "state/app_state_model.h"
#include "services/catalog/modifiers_repository.h"
#include "services/catalog/products_repository.h"
#include "services/catalog/catalog_edit_queue.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>

namespace zelmora {

namespace {

const QString productRefused = QStringLiteral("Не удалось изменить доступность товара");
const QString optionRefused = QStringLiteral("Не удалось изменить доступность модификатора");

// The value stored for the organization: true, false, or none (absent / not a flag).
std::optional<bool> flagIn(const sales::JsonPtr& map, const QString& organizationId) {
  if (!map || !map->is_object()) return std::nullopt;
  auto it = map->find(u8(organizationId));
  if (it == map->end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

void putFlag(sales::JsonPtr& map, const QString& organizationId, bool value) {
  if (!map || !map->is_object()) map = std::make_shared<Json>(Json::object());
  (*map)[u8(organizationId)] = value;
}

void restoreFlag(sales::JsonPtr& map, const QString& organizationId, const std::optional<Json>& previous) {
  if (!map || !map->is_object()) return;
  if (previous) {
    (*map)[u8(organizationId)] = *previous;
  } else {
    map->erase(u8(organizationId));
  }
}

std::optional<Json> valueIn(const sales::JsonPtr& map, const QString& organizationId) {
  if (!map || !map->is_object()) return std::nullopt;
  auto it = map->find(u8(organizationId));
  if (it == map->end()) return std::nullopt;
  return *it;
}

// A 200 answer that carries an "error" is a refusal too.
bool accepted(const std::shared_ptr<Json>& answer) {
  if (!answer) return false;
  if (answer->is_object()) {
    const Json* e = json::member(*answer, "error");
    if (e && !e->is_null()) return false;
  }
  return true;
}

// One availability switch of a record: shown at once, sent after the earlier
// edits of the same record, put back when refused unless a later edit of the
// record was made meanwhile.
struct AvailabilityEdit {
  std::shared_ptr<catalog::CatalogEditQueue> queue;
  std::function<Json()> body;  // the record as it is once the switch is set
  std::function<QCoro::Task<std::shared_ptr<Json>>(Json)> send;
  const char* failure = "";
  QString refusal;
};

// `map` belongs to a record the caller holds until this returns.
QCoro::Task<AvailabilityEditResult> sendAvailabilityEdit(AppStateModel& state, sales::JsonPtr& map,
                                                         QString organizationId, bool value, AvailabilityEdit edit) {
  AvailabilityEditResult result;
  const std::optional<Json> previous = valueIn(map, organizationId);
  putFlag(map, organizationId, value);
  state.setLastUpdateTime(appClock().now());
  state.notify(area::catalog);
  Json body = edit.body();
  const std::shared_ptr<catalog::CatalogEditQueue> queue = edit.queue;
  const quint64 serial = ++queue->latestSerial;
  auto guard = co_await queue->lock.lock();
  auto sending = edit.send(std::move(body));
  auto answer = co_await std::move(sending);
  if (accepted(answer)) {
    result.ok = true;
    co_return result;
  }
  if (queue->latestSerial == serial && flagIn(map, organizationId) == value) restoreFlag(map, organizationId, previous);
  debugLog(QString::fromLatin1(edit.failure));
  state.notify(area::catalog);
  result.message = edit.refusal;
  co_return result;
}

}  // namespace

QCoro::Task<AvailabilityEditResult> AppStateCatalog::setProductAvailability(std::shared_ptr<sales::Product> product,
                                                                            QString organizationId, bool value) {
  if (!product || organizationId.isEmpty()) co_return AvailabilityEditResult{false, productRefused};
  AvailabilityEdit edit;
  edit.queue = _editQueueFor(u"product:" + (product->realId ? *product->realId : product->id));
  // The record as it is now; edits of one product are sent one after another.
  edit.body = [product] { return product->toJson(); };
  edit.send = [this, organizationId](Json body) {
    return productsRepository().updateProduct(self().mobileApiHost(), organizationId, std::move(body));
  };
  edit.failure = "Could not change the availability of a product";
  edit.refusal = productRefused;
  auto editing = sendAvailabilityEdit(self(), product->availableMap, organizationId, value, std::move(edit));
  co_return co_await std::move(editing);
}

QCoro::Task<AvailabilityEditResult> AppStateCatalog::setModifierOptionAvailability(
    std::shared_ptr<sales::Modifier> group, std::shared_ptr<sales::ModifierOption> option, QString organizationId,
    bool value) {
  if (!group || !option || organizationId.isEmpty()) co_return AvailabilityEditResult{false, optionRefused};
  AvailabilityEdit edit;
  edit.queue = _editQueueFor(u"modifier:" + group->realId);
  edit.body = [group] { return group->toJson(); };  // the whole group, every option
  edit.send = [this, organizationId](Json body) {
    return modifiersRepository().updateModifier(self().mobileApiHost(), std::move(body), organizationId);
  };
  edit.failure = "Could not change the availability of a modifier option";
  edit.refusal = optionRefused;
  auto editing = sendAvailabilityEdit(self(), option->availableMap, organizationId, value, std::move(edit));
  co_return co_await std::move(editing);
}

}  // namespace zelmora
