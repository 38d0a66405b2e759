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
#include "records/sales_fwd.h"
#include "records/shift.h"
#include "state/list_load_slot.h"
#include "utils/async_lock.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::shifts {
class TransactionCategoriesRepository;
class ShiftsRepository;
class TransactionsRepository;
}  // namespace zelmora::shifts

namespace zelmora::checklists {
class ChecklistsRepository;
}

namespace zelmora::sales_reports {
struct ShiftPaymentBreakdown;
struct ShiftReportDocument;
struct ShiftReportInputs;
struct ShiftReportSet;
class ShiftReportRows;
}  // namespace zelmora::sales_reports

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
  // Replaces the loaded cloud transactions (what loadTransactions does on success); no notice.
  void setTransactions(TransactionList list) { _transactions = std::move(list); }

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
  void _notifyShifts();
  QCoro::Task<bool> _checklistGate(QString path, QString organizationId);
  // Deletes the organization's entries of the box whose moment is more than three days back.
  QCoro::Task<void> _wipeEntriesOlderThan3Days(const char* boxName,
                                               std::function<std::optional<DateTime>(const Json&)> momentOf);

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
  // `loadShifts` runs in the state's list-load slot: a call that a newer list load cancels answers at once,
  // marked as cancelled.
  QCoro::Task<ListLoad<ShiftList>> loadShifts();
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
 public:
  // ---- begin of the shift-reports block ----
  // The shift reports (shift_reports*.cpp) and the latest closed shifts with
  // their cached reports (closed_shifts*.cpp).
  using ReportCheckList = std::vector<std::shared_ptr<sales::Check>>;
  using ReportReservationList = std::vector<std::shared_ptr<sales::Reservation>>;

  // Each builder reads `checks` (null: the terminal organization's local
  // checks), the stored terminal name and the signed-in staff member, and
  // writes nothing.
  sales_reports::ShiftReportDocument prepareShiftDiscountReport(const sales::Shift& shift,
                                                                const ReportCheckList* checks = nullptr);
  // `reservations` null: getShiftReservations of the shift.
  sales_reports::ShiftPaymentBreakdown getShiftPaymentBreakdown(const sales::Shift& shift,
                                                                const ReportCheckList* checks = nullptr,
                                                                const ReportReservationList* reservations = nullptr);
  // The reservations box's values of the shift's cloud and organization; empty while the box is not open.
  ReportReservationList getShiftReservations(const sales::Shift& shift) const;
  sales_reports::ShiftReportDocument prepareShiftRevenueReport(const sales::Shift& shift,
                                                               const ReportCheckList* checks = nullptr,
                                                               const ReportReservationList* reservations = nullptr);
  // The header of the product and hourly reports, its times in the organization's zone.
  sales_reports::ShiftReportRows _shiftSalesReportHeader(const sales::Shift& shift, const DateTime& reportTime,
                                                         const QString& title) const;
  sales_reports::ShiftReportDocument prepareShiftProductSalesReport(const sales::Shift& shift,
                                                                    const ReportCheckList* checks = nullptr);
  sales_reports::ShiftReportDocument prepareShiftHourlyRevenueReport(const sales::Shift& shift,
                                                                     const ReportCheckList* checks = nullptr);
  // The four reports over the same checks, in the order discounts, revenue, hourly, products.
  sales_reports::ShiftReportSet _prepareShiftReports(const sales::Shift& shift, const ReportCheckList* checks = nullptr,
                                                     const ReportReservationList* reservations = nullptr);
  // The same reports made on the reports' worker thread from what the
  // terminal knows now (lists null: the local ones). Over a busy shift they
  // take longer than a frame; the UI thread goes on meanwhile.
  QCoro::Task<sales_reports::ShiftReportSet> _prepareShiftReportsOffThread(
      ShiftPtr shift, std::shared_ptr<const ReportCheckList> checks = {},
      std::shared_ptr<const ReportReservationList> reservations = {});
  // One report of an open shift ("discounts", "revenue", "hourly", "products")
  // made on the worker thread; none for another kind.
  QCoro::Task<std::optional<sales_reports::ShiftReportDocument>> prepareShiftReportOffThread(ShiftPtr shift,
                                                                                            QString kind);

  // "latestClosedShifts:" + the JSON pair [cloud prefix, organization id].
  static QString _closedShiftsKey(const QString& cloudPrefix, const QString& organizationId);
  // A copy of the unit → entry map under that key; an empty map when none.
  Json _closedShiftEntries(const QString& cloudPrefix, const QString& organizationId) const;
  // Under the closed-shift lock: each closed shift becomes its unit's entry
  // unless the cache holds a later one (a tie keeps the cached one).
  // Given `reports` replace the cached ones; without, the same shift's
  // cached reports stay.
  QCoro::Task<void> rememberClosedShifts(ShiftList shifts,
                                         std::shared_ptr<const sales_reports::ShiftReportSet> reports = {});
  // The cached closed shifts of the terminal organization's business units, latest closed first.
  ShiftList getLatestClosedShifts() const;
  // True when the cache is up to date with the cloud or nothing needs asking.
  QCoro::Task<bool> refreshLatestClosedShifts();
  // The report of a kind ("discounts", "revenue", "hourly", "products") of a
  // closed shift: rebuilt from the cloud's data, else the cached one with its
  // time, user, terminal and number rows refreshed; none without either.
  QCoro::Task<std::optional<sales_reports::ShiftReportDocument>> prepareClosedShiftReport(ShiftPtr shift, QString kind);
  // The cloud's numbers written into the cached shifts of that cloud and organization, under the lock.
  QCoro::Task<void> updateClosedShiftNumbers(QString cloudPrefix, QString organizationId,
                                             std::vector<std::pair<QString, sales::Number>> numbers);
  AsyncLock& closedShiftsLock() { return _closedShiftsLock; }

 private:
  // What the builders read of the terminal, gathered on the UI thread.
  std::shared_ptr<sales_reports::ShiftReportInputs> _shiftReportInputs(const sales::Shift& shift,
                                                                       const ReportCheckList* checks,
                                                                       const ReportReservationList* reservations,
                                                                       bool forWorker);

  AsyncLock _closedShiftsLock;

 public:
  // ---- end of the shift-reports block ----
};

}  // namespace zelmora
