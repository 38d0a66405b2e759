#pragma once
// The check store: current and local checks, relay-box and remote checks, edit
// and payment guards: one area of AppStateModel's members.
// AppStateModel derives from this class; members reach the rest of the state
// object through self().
//
// One object per check: the local list and the index hold the very same
// records (std::shared_ptr), and every lookup hands out that record. Callers
// that change a check take `makeCopy()` first and save it back through
// updateInLocalChecks / setCurrentCheck.

#include "records/sales_fwd.h"
#include "services/checks/check_guards.h"
#include "services/checks/kitchen_side.h"
#include "services/checks/relay_box_address.h"
#include "utils/change_notifier.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::checks {
class ChecksRepository;
}

namespace zelmora {

class AppStateModel;
class PendingOperation;

class AppStateChecks {
 public:
  using CheckPtr = std::shared_ptr<sales::Check>;
  using CheckList = std::vector<CheckPtr>;

  // A staff member as the check store sees it: id and the cash-desk administrator flag.
  struct StaffAccess {
    std::optional<QString> id;
    bool kassaAdmin = false;
  };

  // Stand-ins for areas that are not built yet; each answers "nothing there"
  // until its owner fills it (tests may replace a hook).
  struct PaymentSeam {
    // The relay-box payment recovery holds an unfinished card payment of this check.
    std::function<bool(const QString& checkTechnicalName)> paymentRecoveryHolds;
  };
  // What the check editor asks of the kitchen tickets. A print answer is none
  // when every device printed, else the failing reply ({"printError": true}),
  // whose failure the printing side has already told the user.
  struct KitchenTicketsJob {
    CheckPtr check;  // the editor's edited check
    int guestsNumber = 0;
    // The editor's serving snapshots: read, and removed once their change tickets printed.
    std::shared_ptr<checks::ServingKitchenSnapshots> servingSnapshots;
  };
  struct PrecheckJob {
    CheckPtr check;
    bool preorderMode = false;
    std::function<void()> resetMenu;
  };
  using KitchenPrintAnswer = std::optional<Json>;
  struct KitchenPrinting {
    // Loads the kitchen list's first page again after its filters changed.
    std::function<void()> reloadKitchenFirstPage;
    // The printing members stay empty until the kitchen tickets register
    // theirs; the check editor then prints nothing and says so.
    // Marks each printed serving sent and stores the check after it.
    std::function<QCoro::Task<KitchenPrintAnswer>(KitchenTicketsJob job)> printKitchenChecks;
    std::function<QCoro::Task<KitchenPrintAnswer>(CheckPtr check, std::shared_ptr<sales::Serving> serving,
                                                  int guestsNumber)>
        printKitchenNotifications;
    // Queues the bill, prints it and turns the precheck flag off in every case.
    std::function<QCoro::Task<void>(PrecheckJob job)> executePrecheckPrinting;
    // action: "PRINT_RESERVATION_PREORDER" or "PRINT_RESERVATION_PRECHECK".
    std::function<QCoro::Task<void>(CheckPtr check, QString action)> printReservation;
  };
  PaymentSeam& paymentSeam() { return _paymentSeam; }
  KitchenPrinting& kitchenPrinting() { return _kitchenPrinting; }

  // ---- Kitchen side of the check (snapshots and timing records: the kitchen area) ----
  bool shouldPrintCheckForProduct(const sales::Product& line) const { return _shouldPrintCheckForProduct(line); }

  // ---- Local checks and the current check -------------------------------
  const CheckList& getLocalChecks() const { return _localChecks; }
  CheckList getOpenLocalChecks() const;
  CheckList getLocalChecksByStaffId() const;
  CheckList getLocalChecksByTable(const QString& tableName, const QString& hallName) const;
  CheckPtr getLocalCheckByTechnicalName(const std::optional<QString>& name) const;
  CheckPtr getLocalCheckByFiscalSign(const QString& fiscalSign) const;
  CheckPtr _getAuthoritativeLocalCheck(const QString& name) const;
  // Resolves the pointer (may read currentChecksBox and start clean-ups).
  CheckPtr getCurrentCheck();
  bool _authenticatedStaffCanAccessCurrentCheck(const sales::Check& check) const;
  // The pointer's state, for screens and tests.
  const CheckPtr& currentCheckInMemory() const { return _currentCheck; }
  bool currentCheckCleared() const { return _currentCheckCleared; }

  QCoro::Task<void> setCurrentCheck(CheckPtr check, bool silent = false);
  QCoro::Task<void> updateInLocalChecks(CheckPtr check, bool silent = false);
  void addToTerminalLocalChecks(CheckPtr check);
  QCoro::Task<void> removeFromLocalChecks(CheckPtr check);
  QCoro::Task<void> loadLocalChecksFromStorage();
  // Whether the stored checks of the terminal's organization were read since the start or the last sign-out.
  bool localChecksReadFromStorage() const { return _localChecksRead; }
  // A crash between an operation's durable add and the store write leaves the
  // stored copy older than the queued one: each check that `operations` carry
  // a newer copy of (by checkOperationNumber) is stored again from it, loaded
  // or not. The load does it, and so does the first delivery run, which a
  // start reaches before its first load.
  QCoro::Task<void> restoreChecksFromQueuedCopies(std::vector<PendingOperation> operations);
  // The same over the whole queue: only the newest queued copy of a check
  // whose number passes the stored one's is decoded.
  QCoro::Task<void> restoreChecksFromQueue();
  QCoro::Task<void> wipeAllLocalChecksOlderThan3Days(QString businessUnitId);
  QCoro::Task<void> _clearStoredCurrentCheckIfMatches(QString technicalName);
  QCoro::Task<void> _clearCurrentCheckStorageForTerminal(bool notifyTrellion = true, bool silent = false);
  QCoro::Task<void> _deleteLegacyCurrentCheckStorageForTerminal();
  bool _isLegacyCurrentCheckStorageKeyForTerminal(const QString& key) const;
  QString _currentCheckStorageKey() const;
  // Drops the in-memory current check only (a staff change); the stored pointer stays.
  void dropCurrentCheckInMemory();

  // Stored values that could not be read at the last load, kept aside
  // under "unreadable_" + the original key of allLocalChecksBox.
  static QString unreadableCheckKeyPrefix() { return QStringLiteral("unreadable_"); }

  // ---- Editor selections and flags --------------------------------------
  std::optional<double> getSelectedServingNumber() const { return _selectedServingNumber; }
  std::optional<double> getSelectedTablePersonNumber() const { return _selectedTablePersonNumber; }
  void setSelectedServingNumber(std::optional<double> n);
  void setSelectedTablePersonNumber(std::optional<double> n);
  const std::optional<StaffAccess>& getSelectedStaffMember() const { return _selectedStaffMember; }
  void setSelectedStaffMember(std::optional<StaffAccess> staffMember);
  bool processingScannedQr() const { return _processingScannedQr; }
  void setProcessingScannedQr(bool flag);
  std::optional<double> electronicQueueNumber() const { return _electronicQueueNumber; }
  QCoro::Task<void> saveElectronicQueueNumberToStorage(double n);
  void loadElectronicQueueNumberFromStorage();

  // ---- Guards -------------------------------------------------------------
  bool _hasCommittedPayment(const sales::Check& check) const { return checks::hasCommittedPayment(check); }
  bool _hasFrozenFiscalSnapshot(const sales::Check& check) const { return checks::hasFrozenFiscalSnapshot(check); }
  bool hasPendingGiftPayment(const sales::Check& check) const { return checks::hasPendingGiftPayment(check); }
  bool isCheckPaymentPending(const QString& checkTechnicalName) const;
  // A card payment of the check whose money may have moved is not settled: the relay box's
  // (isCheckPaymentPending) or a purchase a direct bank terminal's journal holds. The check is
  // not changed or deleted meanwhile: its payment screen settles it first.
  bool hasUnsettledCardOperation(const QString& checkTechnicalName) const;
  std::optional<checks::CheckIssue> getCheckIssue(const sales::Check& check) const;
  // Raises CheckBlockedException or CheckStateError (the Russian text).
  void ensureCheckCanBeEdited(const sales::Check& check) const;
  bool canEditCheckPrices(const sales::Check& check) const;
  std::optional<QString> getCheckMarkingError(const sales::Check& check,
                                              std::optional<double> fiscalGroupNumber = std::nullopt) const {
    return checks::checkMarkingError(check, fiscalGroupNumber);
  }
  bool canAddOrRemoveProductsToCheck();
  bool canAddOrRemoveProductFromCheck(const sales::Product& line, const QString& action);
  bool isAllowedToAddMore(const sales::Product& line, std::optional<bool> lessOrEqual = std::nullopt) const;
  bool canAddOrRemoveProductFromServing(const sales::Product& line, const QString& action) const;
  // The guards the pricing engine reads (committed payment, pending gift payment).
  checks::PricingGuards pricingGuards() const;

  // ---- Relay-box, recent and remote checks -------------------------------
  QCoro::Task<void> loadTrellionChecks();
  QCoro::Task<void> compareAndUpdateLocalChecks(CheckList checks);
  // The merge, answering how many received checks were taken.
  QCoro::Task<int> _mergeReceivedChecks(CheckList checks);
  QCoro::Task<void> loadRecentChecks(QString direction = QStringLiteral("initial"));
  CheckList getRecentChecksForBothModes() const;
  void countRecentChecks();
  QCoro::Task<void> _syncActiveCheck();
  QCoro::Task<std::optional<Json>> loadCurrentActiveCheckForTerminal();
  // Loads the cloud's fallback file and merges it; answers what happened.
  QCoro::Task<checks::FallbackRestoreOutcome> loadChecksFallbackFromRemote();
  // `also` names the areas of the change that caused the reset, told in the same notice.
  void resetKitchenPagination(ui::NoticeAreas also = ui::NoticeAreas{0});
  // The kitchen list's filters changed: its paging starts again, and a window that was shown
  // (or loading) loads its first page again.
  void _resetKitchenForFilters();
  // Stores the kitchen's open-checks-only flag; a change of the flag resets the kitchen list.
  QCoro::Task<void> saveShowOnlyOpenKitchenChecksToStorage(bool value);
  DateTime _kitchenSortDate(const sales::Check& check) const;

  const CheckList& recentChecks() const { return _recentChecks; }
  bool recentChecksLoaded() const { return _recentChecksLoaded; }
  const std::optional<QString>& recentChecksOrganizationId() const { return _recentChecksOrganizationId; }
  bool recentChecksHasOlder() const { return _recentChecksHasOlder; }
  bool recentChecksHasNewer() const { return _recentChecksHasNewer; }
  bool recentChecksAtHead() const { return _recentChecksAtHead; }
  bool recentChecksLoading() const { return _recentChecksLoading; }
  qint64 recentChecksGeneration() const { return _recentChecksGeneration; }
  int lateKitchenItemCount() const { return _lateKitchenItemCount; }
  const CheckPtr& displayedActiveCheck() const { return _displayedActiveCheck; }
  bool activeCheckChanged() const { return _activeCheckChanged; }
  void clearActiveCheckChanged() { _activeCheckChanged = false; }
  // ---- Customer display: set by the first active-check sync, stays set ----
  bool activeCheckSyncBegun() const { return _activeCheckSyncBegun; }

  checks::ChecksRepository& checksRepository() { return *_checksRepository; }

  // Empties this area's lists and session state in place at sign-out.
  void _clearChecksOnSignOut();

 protected:
  AppStateChecks();
  ~AppStateChecks();
  AppStateChecks(const AppStateChecks&) = delete;
  AppStateChecks& operator=(const AppStateChecks&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;

 private:
  friend class AppStateKitchen;  // the kitchen list keeps the paging fields below
  // Neither closed nor deleted.
  static bool isOpenCheck(const sales::Check& c);
  void _installDefaultSeams();
  std::optional<StaffAccess> _signedInStaff() const;
  // The kitchen list's filters (the kitchen area's matchesKitchenFilters).
  bool _matchesKitchenFilters(const sales::Check& check) const;
  bool _shouldPrintCheckForProduct(const sales::Product& line) const;
  bool _catalogProductAvailable(const std::optional<QString>& realId, const QString& organizationId) const;
  std::optional<QString> _selectedOrganizationId() const;
  std::optional<QString> _checksMobileApiHost() const;
  // Stored session keys, read on every call.
  std::optional<QString> _checksTerminalId() const;
  std::optional<QString> _checksTerminalOrganization() const;
  QString _localCheckKey(const QString& organizationId, const QString& technicalName) const;
  void _tellRelayBoxCurrentCheck(const std::optional<QString>& name);
  void _refreshKitchen();
  void _notify();
  bool _busyPrecheckOrKitchen() const;
  QCoro::Task<void> _storeCheck(QString key, Json json);

  PaymentSeam _paymentSeam;
  KitchenPrinting _kitchenPrinting;
  std::unique_ptr<checks::ChecksRepository> _checksRepository;

  CheckList _localChecks;
  QHash<QString, CheckPtr> _localCheckIndex;
  CheckPtr _currentCheck;
  bool _currentCheckCleared = false;
  std::optional<QString> _legacyCleanedTerminalId;
  bool _localChecksRead = false;
  std::optional<double> _selectedServingNumber;
  std::optional<double> _selectedTablePersonNumber;
  std::optional<StaffAccess> _selectedStaffMember;
  bool _processingScannedQr = false;
  std::optional<double> _electronicQueueNumber;

  CheckList _recentChecks;
  bool _recentChecksLoaded = false;
  std::optional<QString> _recentChecksOrganizationId;
  bool _recentChecksHasOlder = true;
  bool _recentChecksHasNewer = false;
  bool _recentChecksAtHead = true;
  bool _recentChecksLoading = false;
  qint64 _recentChecksGeneration = 0;
  std::optional<qint64> _recentChecksRequestGeneration;
  int _lateKitchenItemCount = 0;
  CheckPtr _displayedActiveCheck;
  bool _activeCheckChanged = false;
  bool _activeCheckSyncBegun = false;  // the customer display's welcome screen waits for it
};

}  // namespace zelmora
