#pragma once
// Cash shifts: the organization's open shifts and cash transactions in the
// local store, opening and closing, the gates and queries of the shift
// screens, the transaction categories, and the reconciliation with the relay
// box and the cloud: one area of AppStateModel's members. AppStateModel
// derives from this class; members reach the rest of the state object
// through self().
//
// Store keys are "<terminal organization>_<technical name>"; lists come in
// key order, so the open shift of a unit is the last match in that order.

#include "records/number.h"
#include "records/shift.h"
#include "utils/async_lock.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {
class Transaction;
class TransactionCategory;
class BusinessUnit;
}  // namespace zelmora::sales

namespace zelmora::shifts {
class TransactionCategoriesRepository;
class ShiftsRepository;
class TransactionsRepository;
}  // namespace zelmora::shifts

namespace zelmora::checklists {
class ChecklistsRepository;
}

namespace zelmora {

class AppStateModel;
class CloudInformation;

class AppStateShifts {
 public:
  using ShiftPtr = std::shared_ptr<sales::Shift>;
  using ShiftList = std::vector<ShiftPtr>;
  using TransactionPtr = std::shared_ptr<sales::Transaction>;
  using TransactionList = std::vector<TransactionPtr>;
  using CategoryPtr = std::shared_ptr<sales::TransactionCategory>;
  using CategoryList = std::vector<CategoryPtr>;
  using BusinessUnitPtr = std::shared_ptr<sales::BusinessUnit>;

  // What the payment breakdown of a shift gives the income recalculation
  // (money in currency units, prepayments in whole cents).
  struct ShiftIncome {
    sales::IncomeMap perMethod;
    double total = 0;
    double cash = 0;
    double nonFiscal = 0;
    double appliedCertificate = 0;
    qint64 prepaymentsReceivedCents = 0;
    qint64 prepaymentsRefundedCents = 0;
    qint64 prepaymentsAppliedCents = 0;
  };

  // Stand-ins for the shift-reports area, which is not built yet; each
  // answers "nothing there" until its owner fills it (tests may replace one).
  struct ShiftReportsSeam {
    // The four printable reports of a closed copy; fails until reports exist.
    std::function<QCoro::Task<Json>(ShiftPtr closedCopy)> prepareShiftReports;
    // Remembers a closed copy (and its reports, null when none) as the latest
    // closed shift of its unit.
    std::function<QCoro::Task<void>(ShiftPtr closedCopy, Json reports)> rememberClosedShifts;
    // The remembered latest closed shifts of the signed-in cloud and organization.
    std::function<ShiftList()> getLatestClosedShifts;
    // Writes cloud numbers into the remembered closed shifts of that cloud and organization.
    std::function<QCoro::Task<void>(QString cloudPrefix, QString organizationId,
                                    std::vector<std::pair<QString, sales::Number>> numbers)>
        updateClosedShiftNumbers;
    // The payment breakdown of an open shift; none leaves the stored totals.
    std::function<std::optional<ShiftIncome>(const sales::Shift& shift)> shiftIncome;
  };
  ShiftReportsSeam& shiftReportsSeam() { return _shiftReportsSeam; }

  // ---- The local store ------------------------------------------------------
  ShiftList getCurrentShifts() const;
  ShiftPtr getCurrentShift(const QString& businessUnitId) const;
  // Never overwrites a stored entry; the write is started, not awaited.
  void addToCurrentShifts(const ShiftPtr& shift);
  // Read-modify-write under the key's lock: keeps the stored cloud-marked
  // number when `shift` has none (copied into `shift`). Creates nothing.
  QCoro::Task<void> updateInCurrentShifts(ShiftPtr shift);
  void removeFromCurrentShifts(const ShiftPtr& shift);
  TransactionList getLocalTransactions() const;
  void addToLocalTransactions(const TransactionPtr& transaction);
  void removeFromLocalTransactions(const TransactionPtr& transaction);
  QCoro::Task<void> wipeAllLocalShiftsOlderThan3Days();
  QCoro::Task<void> wipeAllLocalTransactionsOlderThan3Days();
  // "<terminal organization>_<technical name>", none without an organization.
  std::optional<QString> _shiftStoreKey(const QString& technicalName) const;

  // ---- Opening and closing ---------------------------------------------------
  // The unit's open shift, or a new one once OPEN_SHIFT is durably queued.
  QCoro::Task<ShiftPtr> openShift(BusinessUnitPtr businessUnit, std::optional<sales::Number> startedCash = {});
  struct ClosedShift {
    ShiftPtr shift;  // the closed copy
  };
  // Once CLOSE_SHIFT is durably queued, every later step runs; a failure of
  // one is logged and the next still runs.
  QCoro::Task<ClosedShift> closeShift(ShiftPtr shift);
  QCoro::Task<void> closeEmptyShiftChecks(QString businessUnitId);
  // After a restart: a shift whose CLOSE_SHIFT is queued leaves
  // currentShiftsBox, so a closing cut short by a crash is finished.
  QCoro::Task<void> finishInterruptedShiftClosings();
  QCoro::Task<void> recalculateCurrentShiftIncome(ShiftPtr shift);

  // ---- Gates and queries -------------------------------------------------------
  bool checkIfNotEmptyLocalChecksExist(const QString& businessUnitId) const;
  // Never fail; every failure answers false.
  QCoro::Task<bool> hasOpenChecklistsUponShiftOpening(QString organizationId);
  QCoro::Task<bool> hasOpenChecklistsUponShiftClosing(QString organizationId);
  std::vector<BusinessUnitPtr> getBusinessUnitsWithoutOpenedShift() const;
  bool areShiftsForAllBusinessUnitsOpened() const;
  // For the open shift that started first; 1500 with none started.
  qint64 getMinutesUntilShiftExceeds24h() const;
  TransactionList searchTransactions(const QString& text) const;
  QString getTransactionCategoryNameById(const std::optional<QString>& id) const;

  // ---- Transaction categories ----------------------------------------------------
  const CategoryList& transactionCategories() const { return _transactionCategories; }
  QCoro::Task<void> loadTransactionCategories(CloudInformation info);  // "transaction cats job"
  std::optional<QString> getTransactionCategoriesHash() const;
  QCoro::Task<void> setTransactionCategoriesHash(std::optional<QString> hash);
  shifts::TransactionCategoriesRepository& transactionCategoriesRepository() {
    return *_transactionCategoriesRepository;
  }
  checklists::ChecklistsRepository& checklistsRepository() { return *_checklistsRepository; }

  // ---- Finances lists ----------------------------------------------------------------
  const ShiftList& shifts() const { return _shifts; }
  const TransactionList& transactions() const { return _transactions; }

  // Empties this area's lists at sign-out.
  void _clearShiftsOnSignOut();
  // A change of cloud: the category hash goes, the lists are emptied.
  QCoro::Task<void> clearShiftListsOnCloudChange();

 protected:
  AppStateShifts();
  ~AppStateShifts();
  AppStateShifts(const AppStateShifts&) = delete;
  AppStateShifts& operator=(const AppStateShifts&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;

  // The finances lists; the reconciliation's loads replace them whole.
  ShiftList _shifts;
  TransactionList _transactions;

 private:
  void _installDefaultShiftSeams();
  void _notifyShifts();
  QCoro::Task<bool> _checklistGate(QString path, QString organizationId);

  ShiftReportsSeam _shiftReportsSeam;
  // Openings one at a time: a unit never gets two shifts from two taps.
  AsyncLock _shiftOpeningLock;
  // Raised at sign-out and at a change of cloud: a load started before drops its result.
  quint64 _shiftsEpoch = 0;
  CategoryList _transactionCategories;
  std::unique_ptr<shifts::TransactionCategoriesRepository> _transactionCategoriesRepository;
  std::unique_ptr<checklists::ChecklistsRepository> _checklistsRepository;

 public:
  // Reconciliation with the relay box and the cloud (app_state_model_shifts_reconciliation.cpp)
  // The constructor and destructor live in app_state_model_shifts.cpp, which
  // does not see this block's repository types: hold them in std::shared_ptr
  // (made on first use), not std::unique_ptr.
  // ---- begin of the reconciliation block ----
  shifts::ShiftsRepository& shiftsRepository();
  shifts::TransactionsRepository& transactionsRepository();

  // The small pass's two steps: the relay box's open shifts, then their
  // transactions. Wait; never fail.
  QCoro::Task<void> checkCurrentShiftsTrellionStateAndPerformChanges();
  QCoro::Task<void> loadTransactionsFromTrellion();
  // The organization's open shifts become the listed open ones; shifts named
  // in `doNotSyncIds` stay exactly as stored.
  QCoro::Task<void> compareAndUpdateLocalShifts(ShiftList shifts, std::vector<QString> doNotSyncIds);
  // Stores each transaction (writes started, not awaited); deletes nothing.
  QCoro::Task<void> compareAndUpdateLocalTransactions(TransactionList transactions);
  // The cloud's numbers of the unnumbered shifts (the medium pass); runs once
  // at a time. An unexpected error passes on after the running flag is cleared.
  QCoro::Task<void> refreshShiftNumbers();
  bool shiftNumbersRefreshRunning() const { return _shiftNumbersRefreshRunning; }
  // The restore button's two steps, shifts first. Wait; never fail.
  QCoro::Task<void> loadShiftsFallbackFromRemoteAndPerformChanges();
  QCoro::Task<void> loadTransactionsFallbackFromRemoteAndPerformChanges();

  // The finances tab: the shifts and transactions of the top date bar's range.
  // `loadShifts` runs in the state's list-load slot: a call that a newer list load cancels answers an empty list.
  QCoro::Task<ShiftList> loadShifts();
  void setShifts(ShiftList list);
  QCoro::Task<void> loadTransactions();

  // What the reconciliation wrote to the two boxes since start (benchmarks, tests).
  struct ReconciliationWrites {
    qint64 writes = 0;  // puts and deletions
    qint64 bytes = 0;   // JSON text of the values put
  };
  const ReconciliationWrites& reconciliationWrites() const { return _reconciliationWrites; }

 private:
  QCoro::Task<bool> _storeReconciledShift(QString key, ShiftPtr shift);
  QCoro::Task<void> _deleteReconciledShift(QString key);

  std::shared_ptr<shifts::ShiftsRepository> _shiftsRepository;
  std::shared_ptr<shifts::TransactionsRepository> _transactionsRepository;
  bool _shiftNumbersRefreshRunning = false;
  ReconciliationWrites _reconciliationWrites;

 public:
  // ---- end of the reconciliation block ----
};

}  // namespace zelmora
