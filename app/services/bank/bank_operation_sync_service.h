#pragma once
// The upload of direct Sber bank operations to the cloud. One upload record
// per payment session lives in cloudInformationBox under
// "bankOperationSync_<cloud>_<organization>_<owner terminal>_<session>"; every
// journal write and every saved cancellation task is merged into it, changed
// records go to "/bankOperationSync" in batches of at most 100, acknowledged
// revisions drop their operation, and the cloud's closures settle
// cancellation tasks waiting for review.
//
//   co_await BankOperationSyncService::shared().record(device, journalRecord);
//   BankOperationSyncService::shared().sync(host, devices);   // the small pass, not awaited

#include "records/printer_device.h"
#include "utils/async_lock.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelmora::cloud {
class CloudKeyValues;
class InterceptorHttpClient;
}  // namespace zelmora::cloud

namespace zelmora::bank {

class BankOperationSyncService final {
 public:
  using Devices = std::vector<std::shared_ptr<sales::PrinterDevice>>;
  static constexpr qint64 syncPeriodUs = 10000000;
  static constexpr qint64 uploadDeadlineMs = 10000;
  static constexpr int batchSize = 100;

  static BankOperationSyncService& shared();

  QCoro::Task<void> record(sales::PrinterDevice device, Json record);
  QCoro::Task<void> recordCancellation(Json task);
  QCoro::Task<void> sync(QString apiHost, Devices devices);

  QCoro::Task<Json> _upload(QString apiHost, Json operations);
  QCoro::Task<void> _applyClosures(Json closures);
  QCoro::Task<void> _backfill(Devices devices);
  QString _owner(const QString& sessionId, const QString& cloudPrefix, const QString& organizationId) const;

  // The fingerprint of an operation: a version-5 UUID (URL namespace) of its
  // compact JSON with keys in ascending order.
  static QString fingerprint(const Json& operation);
  static QString recordKey(const QString& cloudPrefix, const QString& organizationId, const QString& terminalId,
                           const QString& sessionId);

  // Starts afresh, as after a restart of the app (tests).
  void resetForTests();
  bool isSyncing() const { return _syncing; }

 private:
  BankOperationSyncService() = default;

  // Owner terminal by session, cloud and organization: built from one walk
  // of the upload records, kept up to date by every record written here.
  std::optional<QString> _indexedOwner(const QString& sessionId, const QString& cloudPrefix,
                                       const QString& organizationId) const;
  void _indexOwner(const QString& key, const QString& sessionId, const QString& cloudPrefix,
                   const QString& organizationId, const QString& owner) const;

  // The upload's client, kept from pass to pass for the session it was made for: a fresh one every
  // 10 s cost a network thread, a TLS handshake and an internet check each time.
  std::shared_ptr<cloud::InterceptorHttpClient> _uploadClientFor(const std::shared_ptr<cloud::CloudKeyValues>& session);

  std::shared_ptr<cloud::InterceptorHttpClient> _uploadClient;
  std::weak_ptr<cloud::CloudKeyValues> _uploadSession;
  mutable bool _ownersIndexed = false;
  mutable std::map<QString, std::pair<QString, QString>> _owners;  // session/cloud/organization → (owner, key)
  bool _syncing = false;
  DateTime _nextSyncAt = DateTime::fromMicrosecondsSinceEpoch(0, true);
  std::set<QString> _backfilled;
  AsyncLock _writeLock;
};

}  // namespace zelmora::bank
