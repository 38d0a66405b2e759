#pragma once
// The sync passes: the 1 s tick and the small, medium and full passes: one area of AppStateModel's members.
// AppStateModel derives from this class; members reach the rest of the state
// object through self().
//
// The home screen's 1 s timer:
//   if (!state.fullSyncRunning()) state.synchronizeNewData(player, staffTokenStored ? "staff" : "terminal");

#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace zelmora {

class AppStateModel;

class AppStateSync {
 public:
  // The tick: runs the passes that are due, never overlapping. `kind` is
  // "terminal" or "staff"; `player` is the home screen's audio player (the
  // online-order poll's sound). An error of a pass is passed on after the
  // busy flag is cleared.
  QCoro::Task<void> synchronizeNewData(QObject* player, QString kind);
  // First load after start-up or sign-in.
  QCoro::Task<void> loadAll(QObject* player);

  QCoro::Task<void> _smallSync();
  QCoro::Task<void> _mediumSync();
  // Never fails.
  QCoro::Task<void> _fullSync(QObject* player, QString kind);
  void _startSync();

  bool syncTickRunning() const { return _syncTickRunning; }
  bool smallSyncRunning() const { return _smallSyncRunning; }
  bool mediumSyncRunning() const { return _mediumSyncRunning; }
  bool fullSyncRunning() const { return _fullSyncRunning; }
  bool fullSyncForced() const { return _fullSyncForced; }
  bool notifyAfterTick() const { return _notifyAfterTick; }
  const DateTime& nextSmallSyncAt() const { return _nextSmallSyncAt; }
  const DateTime& nextMediumSyncAt() const { return _nextMediumSyncAt; }
  const DateTime& nextFullSyncAt() const { return _nextFullSyncAt; }

  // Makes a pass due at once (the relay-box check pull when more changes
  // wait; the catalog reset).
  void setNextMediumSyncAt(DateTime at) { _nextMediumSyncAt = at; }
  void setNextFullSyncAt(DateTime at) { _nextFullSyncAt = at; }
  // The small pass and the customer display's check fetch ask for one notice at the tick's end.
  void setNotifyAfterTick() { _notifyAfterTick = true; }
  bool activeCheckSyncRunning() const { return _activeCheckSyncRunning; }
  void setActiveCheckSyncRunning(bool running) { _activeCheckSyncRunning = running; }

  // How often each pass has run since start (diagnostics and tests).
  struct SyncPassCounts {
    int small = 0;
    int medium = 0;
    int full = 0;
    int stored = 0;             // full passes that stored the cloud's record and reloaded the lists
    int catalogCompletion = 0;  // ticks that continued pending catalog kinds
  };
  const SyncPassCounts& syncPassCounts() const { return _passCounts; }

  // Empties this area's lists and session state in place at sign-out.
  void _clearSyncOnSignOut();

 protected:
  AppStateSync() = default;
  ~AppStateSync() = default;
  AppStateSync(const AppStateSync&) = delete;
  AppStateSync& operator=(const AppStateSync&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;

 private:
  friend class AppStateQueue;  // the manual reset
  QCoro::Task<void> _tick(QObject* player, QString kind);
  // Steps 5 and 6 of the full pass: the answer checked, device settings,
  // then (queue empty or forced) the record stored and the lists reloaded.
  QCoro::Task<void> _applyCloudInformation(std::optional<Json> answer, bool terminalSession,
                                           std::optional<QString> scopePrefix, std::function<bool()> sameSession,
                                           std::function<bool()> sameGeneration);
  // The catalog kinds with batches left, continued between full passes.
  QCoro::Task<void> _completePendingCatalogs();
  // The kitchen filter preference (its screen's owner reads it from here).
  void _loadShowOnlyOpenChecksFromStorage();
  void _endFullSync(qint64 pass);

  bool _syncTickRunning = false;
  bool _smallSyncRunning = false;
  bool _mediumSyncRunning = false;
  bool _fullSyncRunning = false;
  bool _fullSyncForced = false;
  bool _notifyAfterTick = false;
  bool _activeCheckSyncRunning = false;
  DateTime _nextSmallSyncAt = DateTime::fromMicrosecondsSinceEpoch(0, true);
  DateTime _nextMediumSyncAt = DateTime::fromMicrosecondsSinceEpoch(0, true);
  DateTime _nextFullSyncAt = DateTime::fromMicrosecondsSinceEpoch(0, true);
  qint64 _fullSyncGeneration = 0;  // which full pass the scheduled end step belongs to
  SyncPassCounts _passCounts;
};

}  // namespace zelmora
