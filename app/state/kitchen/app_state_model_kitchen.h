#pragma once
// The kitchen side of the state object: the send-to-kitchen busy flag, the
// two kinds of kitchen snapshot (kept in `dataBox`, so a restart or a closed
// editor does not lose what the kitchen already got), the kitchen timing
// records, and the kitchen send the check editors use. One area of
// AppStateModel's members; members reach the rest of the state object
// through self().

#include "records/sales_fwd.h"
#include "services/checks/kitchen_side.h"
#include "state/kitchen/kitchen_check_cursor.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::kitchen {
class KitchenSendHost;
class KitchenSend;
class KitchenBillHost;
}  // namespace zelmora::kitchen

namespace zelmora {

class AppStateModel;

class AppStateKitchen {
 public:
  // ---- Busy flag ----------------------------------------------------------------
  bool sendToKitchenLoading() const { return _sendToKitchenLoading; }
  // True while a send runs, else while a scanned code is being processed.
  bool getSendToKitchenLoading() const;
  // Notifies the listeners (other screens show a send in progress).
  void setSendToKitchenLoading(bool loading);

  // ---- Quick snapshots (a check without servings made editable) ------------------
  const checks::LineCopies* getQuickKitchenSnapshot(const QString& checkTechnicalName) const;
  // Keeps copies of the lines once; an existing snapshot stays until removed.
  void saveQuickKitchenSnapshot(const sales::Check& check);
  void removeQuickKitchenSnapshot(const QString& checkTechnicalName);

  // ---- Serving snapshots (a sent serving made editable) --------------------------
  // Every editor's map, keyed by servingKitchenSnapshotKey (the check's name is in the key).
  const std::shared_ptr<checks::ServingKitchenSnapshots>& servingKitchenSnapshots() const {
    return _servingKitchenSnapshots;
  }
  const checks::LineCopies* getServingKitchenSnapshot(const QString& key) const;
  // Stores the map's entry under `key` (an editor put it there); no entry: nothing.
  void persistServingKitchenSnapshot(const QString& key);
  void removeServingKitchenSnapshot(const QString& key);
  // The check left the terminal: its snapshots go with it.
  void _dropKitchenSnapshotsOfCheck(const QString& checkTechnicalName);

  // ---- Timing records -------------------------------------------------------------
  // The check's kitchen timing records rebuilt from its lines (the caller stores them).
  sales::ProductDateTimesList updateProductsSentToKitchenDatetimes(const sales::Check& check) const;
  static QString kitchenProductId(const sales::Product& line);
  // Books returned quantities as cancelled in the check's records; answers record id → cancelledQuantity.
  std::map<QString, sales::Number> cancelReturnedKitchenProducts(sales::Check& check,
                                                                 const std::vector<std::shared_ptr<sales::Product>>& returned);

  // ---- The send --------------------------------------------------------------------
  // The terminal side of every editor's kitchen send.
  kitchen::KitchenSendHost& kitchenSendHost();
  // The kitchen send of one editor's check.
  std::unique_ptr<kitchen::KitchenSend> makeKitchenSend(std::shared_ptr<sales::Check> editedCheck, bool reservationMode = false);
  // Shows a kitchen failure to the user (the app shell sets the dialog; until then it is logged).
  void setKitchenErrorTeller(std::function<QCoro::Task<void>(QString)> teller);
  const std::function<QCoro::Task<void>(QString)>& kitchenErrorTeller() const { return _kitchenErrorTeller; }

  void _clearKitchenOnSignOut();

  // ---- Kitchen list ------------------------------------------------------------------
  // The window of kitchen checks in AppStateChecks::recentChecks(); in terminal mode
  // it is cut from the local checks of the last 3 days and the cloud's older pages.
  static constexpr int kitchenChecksBlockSize = 12;
  static constexpr int kitchenFirstWindow = 24;
  static constexpr int kitchenTrimThreshold = 36;
  static constexpr int kitchenRefreshMaxLength = 60;
  static constexpr qint64 kitchenLocalHorizonSeconds = 259200;
  static constexpr qint64 kitchenHistoryTimeoutMs = 14000;

  bool _hasKitchenProducts(const sales::Check& check) const;
  bool isCheckFinishedInKitchen(const sales::Check& check) const;
  bool matchesKitchenFilters(const sales::Check& check) const;
  // The same test with the session's filters read once, for a whole list.
  std::function<bool(const sales::Check&)> kitchenFilterMatcher() const;
  bool _localCheckExpired(const sales::Check& check, const DateTime& moment) const;
  // The terminal's kitchen checks of the last 3 days, newest first.
  std::vector<std::shared_ptr<sales::Check>> _getTerminalKitchenSourceChecks() const;
  // Those and the cloud history, filtered, newest first.
  std::vector<std::shared_ptr<sales::Check>> _terminalKitchenPageSource() const;
  void _setTerminalKitchenWindow(const std::vector<std::shared_ptr<sales::Check>>& source, int start, int count);
  int _terminalKitchenWindowStart(const std::vector<std::shared_ptr<sales::Check>>& source);
  // Re-cuts the terminal window after a local-check change; the caller notifies.
  void _refreshTerminalKitchenChecks();
  // direction: "initial", "older" or "newer".
  QCoro::Task<void> loadTerminalKitchenChecks(QString direction);
  QCoro::Task<void> _loadTerminalKitchenHistory(int target, qint64 generation, QString organizationId);
  // Removes whole blocks beyond 36 checks at the end opposite `direction`; answers how many.
  int trimKitchenChecksWindow(const QString& direction);
  // The one way the kitchen grid loads: the cloud's pages with a staff token, else the terminal's.
  QCoro::Task<void> loadKitchenChecksPage(QString direction = QStringLiteral("initial"));

  const std::optional<KitchenCheckCursor>& kitchenWindowAnchor() const { return _kitchenWindowAnchor; }
  bool kitchenFollowNewest() const { return _kitchenFollowNewest; }
  const std::map<QString, std::shared_ptr<sales::Check>>& kitchenHistoryChecks() const { return _kitchenHistoryChecks; }
  bool kitchenHistoryHasMore() const { return _kitchenHistoryHasMore; }
  const std::optional<QString>& kitchenHistoryCursorDateTime() const { return _kitchenHistoryCursorDateTime; }
  const std::optional<QString>& kitchenHistoryCursorId() const { return _kitchenHistoryCursorId; }
  // The terminal-mode fields after a reset (resetKitchenPagination calls it).
  void _resetTerminalKitchenPaging();

 protected:
  AppStateKitchen();
  ~AppStateKitchen();
  AppStateKitchen(const AppStateKitchen&) = delete;
  AppStateKitchen& operator=(const AppStateKitchen&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;
  // Reads the stored snapshots and puts the kitchen printing in the check editor's seam.
  void _startKitchen();

 private:
  void _loadKitchenSnapshots();

  bool _sendToKitchenLoading = false;
  std::map<QString, checks::LineCopies> _quickKitchenSnapshots;
  std::shared_ptr<checks::ServingKitchenSnapshots> _servingKitchenSnapshots =
      std::make_shared<checks::ServingKitchenSnapshots>();
  std::function<QCoro::Task<void>(QString)> _kitchenErrorTeller;
  std::unique_ptr<kitchen::KitchenSendHost> _kitchenSendHost;

  // ---- Guest bill (app_state_model_kitchen_bill.cpp) ------------------------------
 public:
  // The terminal side of every editor's guest bill.
  kitchen::KitchenBillHost& kitchenBillHost();
  // The kitchen send of one editor's check, able to print its bill.
  std::unique_ptr<kitchen::KitchenSend> makeKitchenBill(std::shared_ptr<sales::Check> editedCheck,
                                                        bool reservationMode = false);

 protected:
  // Puts the bill and the reservation print in the check editor's seam.
  void _installKitchenBill();

 private:
  std::shared_ptr<kitchen::KitchenBillHost> _kitchenBillHost;

  // ---- Kitchen list (terminal mode) ----
  bool _terminalKitchenMode() const;
  std::optional<KitchenCheckCursor> _kitchenWindowAnchor;
  bool _kitchenFollowNewest = true;
  std::map<QString, std::shared_ptr<sales::Check>> _kitchenHistoryChecks;
  bool _kitchenHistoryHasMore = true;
  std::optional<QString> _kitchenHistoryCursorDateTime;
  std::optional<QString> _kitchenHistoryCursorId;
};

}  // namespace zelmora
