// Availability edits of products and modifier options (the stop list).
#include "state/app_state_model.h"
#include "services/catalog/modifiers_repository.h"
#include "services/catalog/products_repository.h"
#include "services/catalog/catalog_edit_queue.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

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

}  // namespace

QCoro::Task<AvailabilityEditResult> AppStateCatalog::setProductAvailability(std::shared_ptr<sales::Product> product,
                                                                            QString organizationId, bool value) {
  AvailabilityEditResult result;
  if (!product || organizationId.isEmpty()) {
    result.message = productRefused;
    co_return result;
  }
  const std::optional<Json> previous = valueIn(product->availableMap, organizationId);
  putFlag(product->availableMap, organizationId, value);
  self().setLastUpdateTime(appClock().now());
  self().notify();
  // The record as it is now; edits of one product are sent one after another.
  const Json body = product->toJson();
  auto queue = _editQueueFor(u"product:" + (product->realId ? *product->realId : product->id));
  const quint64 serial = ++queue->latestSerial;
  auto guard = co_await queue->lock.lock();
  auto _aw37 = productsRepository().updateProduct(self().mobileApiHost(), organizationId, body);
  auto answer = co_await std::move(_aw37);
  if (accepted(answer)) {
    result.ok = true;
    co_return result;
  }
  // Put the switch back unless a later edit of the product was made meanwhile.
  if (queue->latestSerial == serial && flagIn(product->availableMap, organizationId) == value)
    restoreFlag(product->availableMap, organizationId, previous);
  debugLog(QStringLiteral("Could not change the availability of a product"));
  self().notify();
  result.message = productRefused;
  co_return result;
}

QCoro::Task<AvailabilityEditResult> AppStateCatalog::setModifierOptionAvailability(
    std::shared_ptr<sales::Modifier> group, std::shared_ptr<sales::ModifierOption> option, QString organizationId,
    bool value) {
  AvailabilityEditResult result;
  if (!group || !option || organizationId.isEmpty()) {
    result.message = optionRefused;
    co_return result;
  }
  const std::optional<Json> previous = valueIn(option->availableMap, organizationId);
  putFlag(option->availableMap, organizationId, value);
  self().setLastUpdateTime(appClock().now());
  self().notify();
  const Json body = group->toJson();  // the whole group, every option
  auto queue = _editQueueFor(u"modifier:" + group->realId);
  const quint64 serial = ++queue->latestSerial;
  auto guard = co_await queue->lock.lock();
  auto _aw38 = modifiersRepository().updateModifier(self().mobileApiHost(), body, organizationId);
  auto answer = co_await std::move(_aw38);
  if (accepted(answer)) {
    result.ok = true;
    co_return result;
  }
  if (queue->latestSerial == serial && flagIn(option->availableMap, organizationId) == value)
    restoreFlag(option->availableMap, organizationId, previous);
  debugLog(QStringLiteral("Could not change the availability of a modifier option"));
  self().notify();
  result.message = optionRefused;
  co_return result;
}

}  // namespace zelmora
