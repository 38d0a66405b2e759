#pragma once
// Durable records of the check payments that run through the relay box, one
// per session in cloudInformationBox under "trellionCheckPayment_<terminal>_<session>".
// A record lives from before the start request until the approved payment is
// queued and written into the check, so a closed sheet, a crash or a restart
// never loses money taken at the terminal. The payment sheet and the
// background pass drive a record only through `step`, under the session's lock.
//
//   TrellionPaymentRecovery& recovery = state.trellionPaymentRecovery();
//   QString session = co_await recovery.prepare(amount, terminal, check, 1, trellion, operation);
//   auto record = co_await recovery.step(session);     // one move of the state machine
//   recovery.resumePending();                           // the small pass, not awaited

#include "records/sales_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelmora {
class AsyncLock;
class PendingOperation;
}  // namespace zelmora

namespace zelmora::store {
class Value;
}  // namespace zelmora::store

namespace zelmora::bank {

class BankTerminalService;

class TrellionPaymentRecovery final {
 public:
  using TerminalIdGetter = std::function<std::optional<QString>()>;
  using OperationAdder = std::function<QCoro::Task<void>(PendingOperation operation)>;
  using LocalCheckUpdater = std::function<QCoro::Task<void>(std::shared_ptr<sales::Check> check)>;
  using ChangeNotifier = std::function<void()>;

  static constexpr qint64 staleAfterUs = 300LL * 1000000;

  TrellionPaymentRecovery(TerminalIdGetter terminalId, OperationAdder addOperation, LocalCheckUpdater updateCheck,
                          ChangeNotifier notify);
  ~TrellionPaymentRecovery();
  TrellionPaymentRecovery(const TrellionPaymentRecovery&) = delete;
  TrellionPaymentRecovery& operator=(const TrellionPaymentRecovery&) = delete;

  // "trellionCheckPayment_" + the terminal id ("null" while none is stored) + "_".
  QString recordPrefix() const;
  QString recordKey(const QString& sessionId) const;

  // Copies of this terminal's records, in the store's key order.
  std::vector<Json> pending() const;
  // The first record of the check that is neither committed nor failed and
  // has no cancellation in the cancellation queue.
  std::optional<Json> forCheck(const QString& checkTechnicalName) const;
  bool holdsCheck(const QString& checkTechnicalName) const;  // forCheck without the copy
  std::optional<Json> committedGroup(const QString& checkTechnicalName, const Json& fiscalGroupNumber) const;

  // The session to pay the check with: that of its unfinished (or committed
  // but not yet finished) record, else of a new record. The session is attached.
  // `operation` is the check-payment operation's JSON, or null.
  QCoro::Task<QString> prepare(double amount, Json bankTerminal, Json check, Json fiscalGroupNumber, Json trellion,
                               Json operation);

  void attach(const QString& sessionId) { _attached.insert(sessionId); }
  void detach(const QString& sessionId) { _attached.erase(sessionId); }
  bool isAttached(const QString& sessionId) const { return _attached.count(sessionId) > 0; }

  std::optional<Json> load(const QString& sessionId) const;
  QCoro::Task<void> _save(Json record);
  QCoro::Task<void> forget(QString sessionId);
  // True when the session is (now or already) cancelled or unknown; false
  // once it is being committed, has succeeded or is committed.
  QCoro::Task<bool> cancel(QString sessionId);
  // Drives every record no sheet drives; one run at a time.
  QCoro::Task<void> resumePending();
  // One move of the record's state machine under the session's lock; the
  // record after it, or none when there is no record.
  QCoro::Task<std::optional<Json>> step(QString sessionId);

  bool resuming() const { return _resuming; }
  // Some step, cancellation or pass is under way.
  bool busy() const;
  bool committing(const QString& sessionId) const { return _committing.count(sessionId) > 0; }
  bool cancelling(const QString& sessionId) const { return _cancelling.count(sessionId) > 0; }

 private:
  AsyncLock& _lockFor(const QString& sessionId);
  bool _cancellationBegun(const QString& sessionId) const;
  QCoro::Task<std::optional<Json>> _stepLocked(QString sessionId);
  QCoro::Task<Json> _advance(Json record);
  void _indexRecord(const QString& key, bool present) const;
  void _ensureIndex() const;
  // The first record of the check that still holds its payment, in the box.
  const store::Value* _heldRecordFor(const QString& checkTechnicalName) const;

  TerminalIdGetter _terminalId;
  OperationAdder _addOperation;
  LocalCheckUpdater _updateCheck;
  ChangeNotifier _notify;
  std::unique_ptr<BankTerminalService> _terminal;
  std::map<QString, std::unique_ptr<AsyncLock>> _sessionLocks;
  std::set<QString> _attached;
  std::set<QString> _cancelling;
  std::set<QString> _committing;
  bool _resuming = false;

  // This terminal's record keys, so that a screen of checks does not list
  // the whole box per item.
  struct Index;
  mutable std::unique_ptr<Index> _index;
};

}  // namespace zelmora::bank
