#pragma once
// The durable operation queue, its delivery and gift-payment cancellations: one area of AppStateModel's members.
// AppStateModel derives from this class; members reach the rest of the state
// object through self().
//
// Makers of operations:
//   auto op = PendingOperation::generateNewPendingOperationV3(...);
//   co_await state.addToPendingOperationsDurable(op);   // payments and the like: on disk first
//   state.addToPendingOperations(op);                   // the rest: written in the background
//   state.completePendingOperations();                  // start a delivery run, not waited for

#include "records/number.h"
#include "records/pending_operation.h"
#include "services/checks/relay_box_address.h"
#include "services/store/pending.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelmora {

class AppStateModel;

namespace queue {
class OperationsRepository;
class GiftCertificatesRepository;
}  // namespace queue

namespace store {
class Value;
}  // namespace store

namespace sales {
class Check;
class FiscalGroup;
class PrinterDevice;
class Product;
}  // namespace sales

class AppStateQueue {
 public:
  // Starts the guarded write of the operation without waiting for it; notifies.
  QCoro::Task<void> addToPendingOperations(PendingOperation operation);
  // Completes once the operation is on disk; then notifies. A failed write fails the call.
  QCoro::Task<void> addToPendingOperationsDurable(PendingOperation operation);
  // Starts the writes of all operations in list order; notifies once.
  void addMultiplePendingOps(const std::vector<PendingOperation>& operations);
  // This terminal's queued operations in the box's key order (not time order).
  std::vector<PendingOperation> getPendingOperations() const;
  // The same for a list on screen: of the operation data only what a line
  // shows (the transaction, the product's name, the payment and transfer marks).
  std::vector<PendingOperation> getPendingOperationsForListing() const;
  bool pendingOperationsExist() const;
  // The keys of this terminal's queued operations, oldest first (undated ones
  // first, equal times in key order), read from their creation times alone.
  std::vector<QString> pendingOperationKeysOldestFirst() const;
  // Diagnostics for tests and benchmarks: creation instants read from stored
  // entries so far, and operations decoded by readPendingOperation (on the
  // caller's thread, the UI thread) so far.
  static qint64 creationMarksRead();
  static qint64 operationsDecodedInPlace();
  // One queued operation decoded; none when it is gone or cannot be read.
  std::optional<PendingOperation> readPendingOperation(const QString& key) const;
  // The type of one queued operation, read without decoding its data.
  std::optional<QString> pendingOperationType(const QString& key) const;
  // The check names this terminal's queued operations refer to, in key order.
  std::vector<QString> queuedCheckTechnicalNames() const;
  // What the start-up reads of every queued operation, without decoding its data:
  // a queued check of fifty lines is a fifth of a megabyte, a long queue holds
  // a thousand of them, and decoding them all held the UI thread for seconds.
  struct QueuedOperationMarks {
    QString key;
    QString type;
    std::optional<QString> shiftTechnicalName;
    std::optional<QString> checkTechnicalName;
    // The data carries a whole check: its technical name and operation number
    // (none when that number is not a plain number).
    bool carriesCheck = false;
    std::optional<QString> carriedCheckTechnicalName;
    std::optional<double> carriedCheckOperationNumber;
    std::optional<qint64> createdUs;
  };
  // This terminal's queued operations in key order; notes their creation instants.
  std::vector<QueuedOperationMarks> queuedOperationMarks() const;
  // The same, read on a store thread from shared copies of the stored entries
  // when the queue is long (its walk held the UI thread for tens of
  // milliseconds at a thousand checks); a short one is read in place.
  QCoro::Task<std::vector<QueuedOperationMarks>> queuedOperationMarksOffUi();
  // The keys of the queued entries `keep` takes, oldest first as
  // pendingOperationKeysOldestFirst orders them, chosen the same way: `keep`
  // may run on a store thread and reads only the value it is given.
  QCoro::Task<std::vector<QString>> queuedKeysOldestFirstOffUi(std::function<bool(const store::Value&)> keep);
  // Writes the operation's current form when its key is still queued; notifies.
  QCoro::Task<void> updatePendingOperation(PendingOperation operation);
  QCoro::Task<void> removeFromPendingOperations(PendingOperation operation);
  // Empties the whole box, every terminal's entries included.
  QCoro::Task<void> wipeAllPendingOperations();

  // One delivery run, oldest first; returns at once while a run is going.
  // Makers call it without waiting and ignore its failure.
  QCoro::Task<void> completePendingOperations();
  // Starts such a run and does not wait for it; a failed run goes to the log
  // and the next pass retries.
  void startPendingOperationsDelivery();
  bool uploadRunning() const { return _uploadRunning; }

  // The manual reset of the queue screen: the next tick runs everything anew.
  QCoro::Task<void> resetSynchronization();

  // The relay box of the terminal's organization, the one that takes its
  // operations, current-check notices and check pulls; none without one.
  std::optional<checks::RelayBoxAddress> terminalRelayBox() const;
  // The first relay box of that organization in the device list, or null.
  std::shared_ptr<sales::PrinterDevice> getTrellionByOrganizationId(const QString& organizationId) const;

  // Tells the relay box of the terminal's organization which check is current
  // on this terminal (none: null). Never fails; a bad answer clears the
  // relay-box reachability flag.
  QCoro::Task<void> markCheckAsCurrentOnBox(std::optional<QString> checkTechnicalName);

  // Marks a fiscal group of a stored check as waiting for its gift-certificate
  // payment to be cancelled (only when `requestId` is the group's own).
  QCoro::Task<void> queueGiftPaymentCancellation(QString checkTechnicalName, sales::Number fiscalGroupNumber,
                                                 QString requestId);
  // Sends the waiting gift cancellations through `repository` (default: the
  // state object's own); callers that arrive while a run is going share it.
  // A group whose attempt failed waits a growing pause before the next one.
  store::Pending<void> resumeGiftPaymentCancellations(queue::GiftCertificatesRepository* repository = nullptr);
  queue::GiftCertificatesRepository& giftCertificatesRepository() { return *_giftCertificatesRepository; }
  bool giftCancellationRunning() const { return _giftCancellationRun.has_value(); }

  // Records a fiscal return of one fiscal group of `check` (changed in place:
  // its revision counter and kitchen cancellations) as a queued operation,
  // then stores the check. Failures of the add or the store fail the call.
  QCoro::Task<void> markFiscalReturnForCheck(std::shared_ptr<sales::Check> check,
                                             std::shared_ptr<sales::FiscalGroup> fiscalGroup,
                                             sales::Number returnAmount, bool fiscalCorrection = false,
                                             std::vector<std::shared_ptr<sales::Product>> returnedProducts = {});
  // Records a precheck printed again from the checks journal.
  QCoro::Task<void> recordPrecheckPrinting(std::shared_ptr<sales::Check> check);

  // The key of an operation of this terminal in pendingOperationsBox.
  QString pendingOperationKey(const PendingOperation& operation) const;
  // The terminal id as stored (empty when none).
  QString storedTerminalId() const;

  queue::OperationsRepository& operationsRepository() { return *_operationsRepository; }

  // Empties this area's lists and session state in place at sign-out.
  void _clearQueueOnSignOut();

 protected:
  AppStateQueue();
  ~AppStateQueue();
  AppStateQueue(const AppStateQueue&) = delete;
  AppStateQueue& operator=(const AppStateQueue&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;

 private:
  QCoro::Task<void> _deliveryRun();
  // Before the first delivery of a run of the program: what a crash left
  // half-written (a queued check newer than the stored one, a printed receipt
  // not yet recorded) is settled from the queue and the receipt notes, so that
  // the delivery never takes away the only copy.
  QCoro::Task<void> _settleBeforeFirstDelivery();
  void _noteUnreadable(const QString& key, const char* why) const;
  // One queued operation decoded on a store thread (a queued check is a fifth
  // of a megabyte); read again when the key was written meanwhile; none when
  // it is gone, cannot be read, or the state object went.
  QCoro::Task<std::optional<PendingOperation>> _readPendingOperationOffUi(QString key);
  // Writes only the delivery marks (status, execution time) into the queued
  // entry when its key is still queued: the rest of it stays as stored.
  QCoro::Task<void> _markDelivery(PendingOperation operation);
  // Adds the operation durably, then stores the check; false once the state object is gone.
  QCoro::Task<bool> _queueDurablyAndStore(PendingOperation op, std::shared_ptr<sales::Check> check);
  QString _mobileApiHost() const;
  QCoro::Task<void> _driveGiftCancellations(std::shared_ptr<store::Pending<void>::State> run,
                                            queue::GiftCertificatesRepository* repository);
  QCoro::Task<void> _runGiftCancellations(queue::GiftCertificatesRepository* repository);
  // One waiting group: "declined" first when its bank part is open, then "cancel".
  QCoro::Task<void> _cancelGiftPayment(QString checkTechnicalName, sales::Number fiscalGroupNumber,
                                       QString requestId, queue::GiftCertificatesRepository* repository);

  // Growing pauses between failed attempts of one gift cancellation.
  struct GiftRetry {
    int failures = 0;
    qint64 notBeforeMs = 0;
  };

  std::unique_ptr<queue::OperationsRepository> _operationsRepository;
  std::unique_ptr<queue::GiftCertificatesRepository> _giftCertificatesRepository;
  bool _uploadRunning = false;
  bool _settledBeforeDelivery = false;
  std::map<QString, GiftRetry> _giftRetries;
  // Stored entries that cannot be read as operations: kept, but neither
  // delivered nor counted (listing finds them; a key written again is re-read).
  mutable std::set<QString> _unreadableKeys;
  // The creation instant of each queued entry as last read, with the stored
  // value it was read from: the order is read again only for what changed.
  struct CreatedRead {
    std::weak_ptr<const void> payload;
    std::optional<qint64> us;
    bool readable = true;
  };
  mutable std::map<QString, CreatedRead> _createdReads;
  std::optional<store::Pending<void>> _giftCancellationRun;
};

}  // namespace zelmora
