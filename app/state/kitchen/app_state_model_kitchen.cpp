// The kitchen area: busy flag, stored kitchen snapshots and timing records.

#include "state/kitchen/app_state_model_kitchen.h"

#include "records/check.h"
#include "records/product.h"
#include "services/kitchen/kitchen_send.h"
#include "services/kitchen/kitchen_timing_records.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "state/kitchen/state_kitchen_send_host.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {

// One dataBox key per snapshot, after the snapshot's own key.
const QString quickSnapshotPrefixOfKitchen = QStringLiteral("kitchenQuickSnapshot:");
const QString servingSnapshotPrefixOfKitchen = QStringLiteral("kitchenServingSnapshot:");

store::Box* dataBoxOfKitchen() { return store::openedBox(store::boxes::dataBox); }

Json linesJsonOfKitchen(const checks::LineCopies& lines) {
  Json list = Json::array();
  for (const auto& line : lines)
    if (line) list.push_back(line->toJson());
  return list;
}

std::optional<checks::LineCopies> linesFromJsonOfKitchen(const Json& json) {
  if (!json.is_array()) return std::nullopt;
  checks::LineCopies lines;
  for (const Json& item : json) {
    if (!item.is_object()) return std::nullopt;
    const std::optional<QString> id = json::optString(item, "_id");
    lines.push_back(sales::Product::fromJson(item, id.value_or(QString())));
  }
  return lines;
}

void storeSnapshotOfKitchen(const QString& key, const checks::LineCopies& lines) {
  store::Box* box = dataBoxOfKitchen();
  if (!box) return;
  try {
    box->putJson(key, linesJsonOfKitchen(lines));  // written in the background
  } catch (const std::exception& e) {
    debugLog(u"Could not store the kitchen snapshot " + key + u": " + QString::fromUtf8(e.what()));
  }
}

void forgetSnapshotOfKitchen(const QString& key) {
  store::Box* box = dataBoxOfKitchen();
  if (!box || !box->containsKey(key)) return;
  try {
    box->remove(key);
  } catch (const std::exception& e) {
    debugLog(u"Could not remove the kitchen snapshot " + key + u": " + QString::fromUtf8(e.what()));
  }
}

}  // namespace

AppStateKitchen::AppStateKitchen() = default;
AppStateKitchen::~AppStateKitchen() = default;

AppStateModel& AppStateKitchen::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateKitchen::self() const { return static_cast<const AppStateModel&>(*this); }

void AppStateKitchen::_startKitchen() {
  _loadKitchenSnapshots();
  installKitchenPrinting(self());
  _installKitchenBill();
}

// ---- Busy flag ------------------------------------------------------------------

bool AppStateKitchen::getSendToKitchenLoading() const {
  return _sendToKitchenLoading || self().processingScannedQr();
}

void AppStateKitchen::setSendToKitchenLoading(bool loading) {
  _sendToKitchenLoading = loading;
  self().notify(area::kitchen);
}

// ---- Snapshots --------------------------------------------------------------------

void AppStateKitchen::_loadKitchenSnapshots() {
  _quickKitchenSnapshots.clear();
  _servingKitchenSnapshots->clear();
  store::Box* box = dataBoxOfKitchen();
  if (!box) return;
  for (const store::Key& key : box->keys()) {
    if (key.isInt()) continue;
    const QString& text = key.text();
    const bool quick = text.startsWith(quickSnapshotPrefixOfKitchen);
    if (!quick && !text.startsWith(servingSnapshotPrefixOfKitchen)) continue;
    std::optional<checks::LineCopies> lines;
    try {
      lines = linesFromJsonOfKitchen(box->getJson(key));
    } catch (const std::exception& e) {
      debugLog(u"Could not read the kitchen snapshot " + text + u": " + QString::fromUtf8(e.what()));
    }
    if (!lines) continue;
    if (quick) _quickKitchenSnapshots[text.mid(quickSnapshotPrefixOfKitchen.size())] = std::move(*lines);
    else (*_servingKitchenSnapshots)[text.mid(servingSnapshotPrefixOfKitchen.size())] = std::move(*lines);
  }
}

const checks::LineCopies* AppStateKitchen::getQuickKitchenSnapshot(const QString& checkTechnicalName) const {
  const auto it = _quickKitchenSnapshots.find(checkTechnicalName);
  return it == _quickKitchenSnapshots.end() ? nullptr : &it->second;
}

void AppStateKitchen::saveQuickKitchenSnapshot(const sales::Check& check) {
  if (_quickKitchenSnapshots.count(check.checkTechnicalName)) return;
  checks::LineCopies copies;
  for (const auto& line : check.productsOrdered)
    if (line) copies.push_back(line->makeCopy());
  storeSnapshotOfKitchen(quickSnapshotPrefixOfKitchen + check.checkTechnicalName, copies);
  _quickKitchenSnapshots.emplace(check.checkTechnicalName, std::move(copies));
}

void AppStateKitchen::removeQuickKitchenSnapshot(const QString& checkTechnicalName) {
  _quickKitchenSnapshots.erase(checkTechnicalName);
  forgetSnapshotOfKitchen(quickSnapshotPrefixOfKitchen + checkTechnicalName);
}

const checks::LineCopies* AppStateKitchen::getServingKitchenSnapshot(const QString& key) const {
  const auto it = _servingKitchenSnapshots->find(key);
  return it == _servingKitchenSnapshots->end() ? nullptr : &it->second;
}

void AppStateKitchen::persistServingKitchenSnapshot(const QString& key) {
  const auto it = _servingKitchenSnapshots->find(key);
  if (it == _servingKitchenSnapshots->end()) return;
  storeSnapshotOfKitchen(servingSnapshotPrefixOfKitchen + key, it->second);
}

void AppStateKitchen::removeServingKitchenSnapshot(const QString& key) {
  _servingKitchenSnapshots->erase(key);
  forgetSnapshotOfKitchen(servingSnapshotPrefixOfKitchen + key);
}

void AppStateKitchen::_dropKitchenSnapshotsOfCheck(const QString& checkTechnicalName) {
  removeQuickKitchenSnapshot(checkTechnicalName);
  const QString servingPrefix = checkTechnicalName + QStringLiteral("::");
  std::vector<QString> keys;
  for (const auto& [key, lines] : *_servingKitchenSnapshots)
    if (key.startsWith(servingPrefix)) keys.push_back(key);
  for (const QString& key : keys) removeServingKitchenSnapshot(key);
}

// ---- Timing records -------------------------------------------------------------------

sales::ProductDateTimesList AppStateKitchen::updateProductsSentToKitchenDatetimes(const sales::Check& check) const {
  return checks::rebuildKitchenTimingRecords(check, appClock().now());
}

QString AppStateKitchen::kitchenProductId(const sales::Product& line) { return checks::kitchenProductId(line); }

std::map<QString, sales::Number> AppStateKitchen::cancelReturnedKitchenProducts(
    sales::Check& check, const std::vector<std::shared_ptr<sales::Product>>& returned) {
  return kitchen::cancelReturnedKitchenProducts(check, returned);
}

// ---- The send ----------------------------------------------------------------------------

kitchen::KitchenSendHost& AppStateKitchen::kitchenSendHost() {
  if (!_kitchenSendHost) _kitchenSendHost = std::make_unique<StateKitchenSendHost>(self());
  return *_kitchenSendHost;
}

std::unique_ptr<kitchen::KitchenSend> AppStateKitchen::makeKitchenSend(std::shared_ptr<sales::Check> editedCheck, bool reservationMode) {
  return std::make_unique<kitchen::KitchenSend>(kitchenSendHost(), std::move(editedCheck), reservationMode);
}

void AppStateKitchen::setKitchenErrorTeller(std::function<QCoro::Task<void>(QString)> teller) {
  _kitchenErrorTeller = std::move(teller);
}

void AppStateKitchen::_clearKitchenOnSignOut() {
  _sendToKitchenLoading = false;
  // dataBox is emptied at sign-out; the copies in memory go with it.
  _quickKitchenSnapshots.clear();
  _servingKitchenSnapshots->clear();
}

}  // namespace zelmora
