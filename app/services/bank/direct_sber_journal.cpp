// The direct Sber operation journal: one record per bank terminal in
// cloudInformationBox, written before any byte reaches the terminal. Every
// write goes through the store's per-key lock and is on disk when it
// completes; every version replaced, updated or cleared goes to the upload.

#include "services/bank/bank_terminal_service.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "services/bank/bank_operation_sync_service.h"
#include "services/bank/bank_operation_sync_store.h"
#include "services/store/hive_write_protector.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

namespace zelmora::bank {

namespace {

// These fields together tell one operation from another. Status and result fields are left out, so
// a record still matches after it has progressed; a patch that changes one of these five makes it
// a different operation.
constexpr std::array<const char*, 5> journalIdentityKeys = {"sessionId", "requestId", "checkTechnicalName", "tag",
                                                            "operationAmountKopecks"};

}  // namespace

// The key names the terminal alone, so a new operation takes the place of the previous one.
QString BankTerminalService::_directSberOperationKey(const sales::PrinterDevice& device) {
  return QStringLiteral("directSberOperation_") + _directSberTerminalStorageKey(device);
}

// The session id in the key lets settled operations of one terminal lie side by side. With storage
// key T and session 7 it is "resolvedDirectSberOperation_T_7", next to the live
// "directSberOperation_T".
QString BankTerminalService::_resolvedDirectSberOperationKey(const sales::PrinterDevice& device,
                                                             const QString& sessionId) {
  return QStringLiteral("resolvedDirectSberOperation_") + _directSberTerminalStorageKey(device) + u'_' + sessionId;
}

std::optional<Json> BankTerminalService::loadDirectSberOperation(const sales::PrinterDevice& device) const {
  const store::Box* box = books::informationBox();
  if (!box) return std::nullopt;
  return books::boxMap(*box, _directSberOperationKey(device));
}

bool BankTerminalService::_sameDirectSberOperation(const std::optional<Json>& stored, const Json& operation) {
  if (!stored || !stored->is_object() || !operation.is_object()) return false;
  const Json& session = books::memberOrNull(operation, "sessionId");
  // Missing members read as null, and null equals null in the loop below. Without this test two
  // records that lack all five fields would pass for the same operation.
  if (session.is_null()) return false;
  for (const char* key : journalIdentityKeys) {
    if (!books::sameValue(books::memberOrNull(*stored, key), books::memberOrNull(operation, key))) return false;
  }
  return true;
}

bool BankTerminalService::isCurrentDirectSberOperation(const sales::PrinterDevice& device, const Json& operation) const {
  return _sameDirectSberOperation(loadDirectSberOperation(device), operation);
}

QCoro::Task<void> BankTerminalService::saveDirectSberOperation(const sales::PrinterDevice& deviceRef, Json record) const {
  // Copied into the coroutine because the caller's device may be gone after the first co_await.
  const sales::PrinterDevice device = deviceRef;
  const QString key = _directSberOperationKey(device);
  BankOperationSyncService& upload = BankOperationSyncService::shared();
  const std::optional<Json> stored = books::boxMap(books::requireInformationBox(), key);
  // The coming write replaces the one record under this key, so a record of another session is
  // handed to the upload first. A record of the same session is simply superseded by its newer
  // version.
  if (stored && !books::sameValue(books::memberOrNull(*stored, "sessionId"), books::memberOrNull(record, "sessionId"))) {
    QCoro::Task<void> handOver = upload.record(device, *stored);
    co_await std::move(handOver);
  }
  QCoro::Task<void> put =
      store::HiveWriteProtector::safePut(books::requireInformationBox(), store::Key(key), store::Value::fromJson(record));
  co_await std::move(put);
  // The new record is handed over after the put has completed, so the upload does not get a
  // version that the journal lacks.
  QCoro::Task<void> handNew = upload.record(device, record);
  co_await std::move(handNew);
}

// The patch is merged into whatever record the terminal has now, whichever operation that is. A
// caller that must not touch a later operation uses updateDirectSberOperationIfCurrent().
QCoro::Task<void> BankTerminalService::updateDirectSberOperation(const sales::PrinterDevice& deviceRef, Json patch) const {
  const sales::PrinterDevice device = deviceRef;
  Json record = BankTerminalService().loadDirectSberOperation(device).value_or(Json::object());
  // The merge is shallow: a nested object in the patch replaces the stored one whole, and a null
  // is stored as null instead of removing the member.
  for (auto it = patch.begin(); it != patch.end(); ++it) record[it.key()] = it.value();
  record["updatedDateTime"] = u8(books::nowText());
  QCoro::Task<void> save = BankTerminalService().saveDirectSberOperation(device, std::move(record));
  co_await std::move(save);
}

QCoro::Task<bool> BankTerminalService::updateDirectSberOperationIfCurrent(const sales::PrinterDevice& deviceRef,
                                                                          Json expected, Json patch) const {
  const sales::PrinterDevice device = deviceRef;
  // Carries the result out of the update callback. It stays empty when the stored record is
  // another operation, which is how the function knows to return false.
  auto written = std::make_shared<std::optional<Json>>();
  QCoro::Task<void> update = store::HiveWriteProtector::safeUpdate(
      books::requireInformationBox(), store::Key(_directSberOperationKey(device)),
      [written, expected, patch](const store::Value& value) {
        if (!value.isMap()) throw std::runtime_error("The direct Sber journal holds a value that is not a map");
        Json stored = value.toJson();
        // Comparison and merge happen inside one locked update, so no other write to this key can
        // slip in between. A mismatch puts the value back as it was.
        if (!_sameDirectSberOperation(stored, expected)) return value;
        for (auto it = patch.begin(); it != patch.end(); ++it) stored[it.key()] = it.value();
        stored["updatedDateTime"] = u8(books::nowText());
        *written = stored;
        return store::Value::fromJson(stored);
      });
  co_await std::move(update);
  if (!*written) co_return false;
  QCoro::Task<void> handOver = BankOperationSyncService::shared().record(device, **written);
  co_await std::move(handOver);
  co_return true;
}

QCoro::Task<void> BankTerminalService::clearDirectSberOperation(const sales::PrinterDevice& deviceRef) const {
  const sales::PrinterDevice device = deviceRef;
  const QString key = _directSberOperationKey(device);
  // The pointer leads into the box, so it is used up before the first suspension and not read
  // again after it.
  const store::Value* raw = books::requireInformationBox().peek(store::Key(key));
  if (raw && raw->isMap()) {
    QCoro::Task<void> handOver = BankOperationSyncService::shared().record(device, raw->toJson());
    co_await std::move(handOver);
  }
  // The delete follows the handover, so a failed handover leaves the record in the journal. A
  // value that is not a map is removed without being uploaded.
  QCoro::Task<void> remove = store::HiveWriteProtector::safeDelete(books::requireInformationBox(), store::Key(key));
  co_await std::move(remove);
}

QCoro::Task<bool> BankTerminalService::resolveDirectSberOperationForClosedCheck(const sales::PrinterDevice& deviceRef,
                                                                                Json operation,
                                                                                const sales::Check& check) const {
  const sales::PrinterDevice device = deviceRef;
  const QString status = books::textAt(operation, "status").value_or(QString());
  // Accepts one case: a purchase for exactly this closed check, without a reservation and with a
  // final status. Anything else throws, and the caller meets the exception when it awaits the
  // task.
  if (!check.closedDateTime || books::textAt(operation, "checkTechnicalName") != check.checkTechnicalName ||
      books::textAt(operation, "tag") != QStringLiteral("PUR") ||
      !books::memberOrNull(operation, "reservationId").is_null() ||
      (status != QStringLiteral("success") && status != QStringLiteral("failed"))) {
    throw std::invalid_argument("Expected a final purchase result for a closed check");
  }
  if (!isCurrentDirectSberOperation(device, operation)) co_return false;
  Json settled = operation;
  settled["pendingLocalCommit"] = false;
  settled["localResolution"] = "check_already_closed";
  settled["resolvedDateTime"] = u8(books::nowText());
  Json closed = Json::object();
  closed["checkTechnicalName"] = u8(check.checkTechnicalName);
  closed["closedDateTime"] = u8(check.closedDateTime->toUtc().toIso8601());
  closed["checkOperationNumber"] = check.checkOperationNumber ? check.checkOperationNumber->toJson() : Json();
  closed["checkPaidTotal"] = check.checkPaidTotal ? check.checkPaidTotal->toJson() : Json();
  Json groups = Json::array();
  // A missing group is written as null so that the others keep their positions. This is also the
  // last read of `check`, a reference that must not be used after the co_await below.
  for (const auto& group : check.fiscalGroups) groups.push_back(group ? group->toJson() : Json());
  closed["fiscalGroups"] = std::move(groups);
  settled["closedCheck"] = std::move(closed);
  const QString sessionId = books::textAt(operation, "sessionId").value_or(QString());
  // The archive is written before the journal changes. If the second step fails, the live record
  // is still unsettled and the call can be repeated; it then overwrites the same archive key.
  QCoro::Task<void> archive = store::HiveWriteProtector::safePut(
      books::requireInformationBox(), store::Key(_resolvedDirectSberOperationKey(device, sessionId)),
      store::Value::fromJson(settled));
  co_await std::move(archive);
  // False here means that another operation took the journal's place during the archive write. The
  // archived copy remains in that case.
  QCoro::Task<bool> update = BankTerminalService().updateDirectSberOperationIfCurrent(device, operation, settled);
  co_return co_await std::move(update);
}

}  // namespace zelmora::bank
