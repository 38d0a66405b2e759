/*
 * Drives the sync of the state object in passes. Each call of synchronizeNewData is one tick:
 * _tick compares the clock with three due times and awaits the small, medium and full passes that
 * are due, in that order. Running flags keep a tick or a pass from overlapping itself. The full
 * pass ends in two steps: _fullSync queues _endFullSync on the event loop, and a generation number
 * ties that end step to its pass.
 */
#include "models/app_state_model_sync.h"

#include "models/app_state_model.h"
#include "services/cloud/cloud_key_values.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

namespace zelmora {

namespace {

// Due times are looked at only when a tick arrives, so with one tick a second the small pass runs
// about every third second: due at 2.5 s, run at 3 s.
constexpr qint64 smallPeriodUs = 2'500'000;
constexpr qint64 mediumPeriodUs = 7'000'000;
constexpr qint64 fullPeriodUs = 15'000'000;
const QString totalSyncJob = QStringLiteral("total_sync");

std::optional<QString> storedText(const char* key) {
  auto values = cloud::defaultCloudKeyValues();
  return values ? values->text(QString::fromLatin1(key)) : std::nullopt;
}

bool staffTokenStored() { return storedText("staffToken").has_value(); }
bool terminalTokenStored() { return storedText("terminalToken").has_value(); }

// The sign-in scope of a full pass: equal texts are the same session; no
// scope without a cloud prefix or a token.
std::optional<QString> sessionScopeText() {
  const auto prefix = storedText("cloudPrefix");
  const auto terminalToken = storedText("terminalToken");
  const auto token = terminalToken ? terminalToken : storedText("staffToken");
  if (!prefix || !token) return std::nullopt;
  // The line breaks keep the parts apart: prefix "a" with token "bc" must not equal prefix "ab"
  // with token "c".
  QString text = *prefix + u'\n' + *token;
  if (terminalToken) {
    // A terminal's scope also holds its id and organization, so a change of either counts as
    // another session even with the same token.
    text += u'\n' + storedText("terminalId").value_or(QString()) + u'\n' +
            storedText("terminalOrganization").value_or(QString());
  }
  return text;
}

// Clears the flag when the coroutine's body ends, by co_return or by exception; a flag left set
// would turn away later runs. It refers to a member, so the state object must outlive the
// coroutine.
struct FlagReset {
  bool& flag;
  ~FlagReset() { flag = false; }
};

// Whole milliseconds, cut off: 2500 microseconds give 2.
qint64 elapsedMs(qint64 sinceUs) { return (appClock().nowUs() - sinceUs) / 1000; }

}  // namespace

AppStateModel& AppStateSync::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateSync::self() const { return static_cast<const AppStateModel&>(*this); }

QCoro::Task<void> AppStateSync::synchronizeNewData(QObject* player, QString kind) {
  if (!staffTokenStored() && !terminalTokenStored()) {
    _syncTickRunning = false;
    co_return;
  }
  // An overlapping tick is dropped, not queued. The due times stay as they are, so a later tick
  // picks up the work.
  if (_syncTickRunning) co_return;
  _syncTickRunning = true;
  FlagReset reset{_syncTickRunning};
  co_await _tick(player, std::move(kind));
}

QCoro::Task<void> AppStateSync::_tick(QObject* player, QString kind) {
  AppStateModel& s = self();
  const bool terminalSession = kind == QLatin1String("terminal");
  const bool customerDisplay = false;  // customer-display mode: the session area's flag

  DateTime now = appClock().now();
  if (!customerDisplay && now > _nextSmallSyncAt) {
    // The due time moves before the pass is awaited, so a pass that is held back or throws waits a
    // full period for its next try.
    _nextSmallSyncAt = now.addMicroseconds(smallPeriodUs);
    if (terminalSession) {
      // Payment and cancellation resumptions start at every due time, also
      // within the hold-back after a check edit.
      s.resumeGiftPaymentCancellations();
      if (s.canWeSyncDataWithoutGlitch()) co_await _smallSync();
    }
  }
  if (!customerDisplay && now > _nextMediumSyncAt) {
    _nextMediumSyncAt = now.addMicroseconds(mediumPeriodUs);
    if (terminalSession && s.canWeSyncDataWithoutGlitch()) co_await _mediumSync();
  }
  if (_notifyAfterTick) {
    // Cleared before notify(), so a request made during the call is kept for the next tick.
    _notifyAfterTick = false;
    s.notify();
  }
  if (_fullSyncRunning) co_return;
  // Read again, since the awaited passes may have taken time. Unlike the two checks above, a tick
  // exactly at the due time counts.
  now = appClock().now();
  if (!(now < _nextFullSyncAt)) {
    _nextFullSyncAt = now.addMicroseconds(fullPeriodUs);
    co_await _fullSync(player, kind);
    co_return;
  }
}

QCoro::Task<void> AppStateSync::_smallSync() {
  if (_smallSyncRunning) co_return;
  _smallSyncRunning = true;
  FlagReset reset{_smallSyncRunning};
  ++_passCounts.small;
  AppStateModel& s = self();
  s.completePendingOperations();
  // Asked after completePendingOperations(): while operations are still pending, this pass does
  // not mark the connection alive.
  if (s.canWeSyncDataWithoutGlitch() && !s.pendingOperationsExist()) {
    s.setBoxConnectionAlive(true);
    _notifyAfterTick = true;
  }
}

QCoro::Task<void> AppStateSync::_mediumSync() {
  if (_mediumSyncRunning) co_return;
  _mediumSyncRunning = true;
  FlagReset reset{_mediumSyncRunning};
  ++_passCounts.medium;
  AppStateModel& s = self();
  if (s.canWeSyncDataWithoutGlitch() && !s.pendingOperationsExist()) {
    s.setBoxConnectionAlive(true);
  }
  co_return;
}

void AppStateSync::_startSync() {
  debugLog(QStringLiteral("start FULL SYNC"));
  self()._jobStartTimes[totalSyncJob] = appClock().now();
  _fullSyncRunning = true;
  self().notify();
}

QCoro::Task<void> AppStateSync::_fullSync(QObject* player, QString kind) {
  (void)player;
  const bool terminalSession = kind == QLatin1String("terminal");
  (void)terminalSession;
  // The session of this pass: it ends early once another session is stored.
  const std::optional<QString> scope = sessionScopeText();
  auto sameSession = [scope]() { return sessionScopeText() == scope; };
  // Numbered before the pass starts: if the end step of pass 3 arrives once pass 4 has begun, it
  // finds 4 here and leaves the flag alone.
  const qint64 pass = ++_fullSyncGeneration;
  ++_passCounts.full;
  _startSync();
  try {
    qint64 stepUs = appClock().nowUs();
    // Preferences: the notification and beep sounds, the kitchen filter.
    debugLog(QStringLiteral("sync preferences (took ") + QString::number(elapsedMs(stepUs)) + QStringLiteral("ms)"));
    stepUs = appClock().nowUs();
    // Endpoint discovery.
    debugLog(QStringLiteral("API routes total (took ") + QString::number(elapsedMs(stepUs)) + QStringLiteral("ms)"));
    if (sameSession()) {
      // The cloud information fetch and what follows it.
    }
  } catch (const std::exception& e) {
    // The exception stops here, so the end step below is still queued. Otherwise _fullSyncRunning
    // would stay set and block the next full passes.
    debugLog(QStringLiteral("full sync failed: ") + QString::fromUtf8(e.what()));
    self().setCloudConnectionAlive(false);
  }
  // The end step runs right after the pass, as a task of its own.
  QMetaObject::invokeMethod(
      &self(), [this, pass]() { _endFullSync(pass); }, Qt::QueuedConnection);
  co_return;
}

void AppStateSync::_endFullSync(qint64 generation) {
  // A later pass (after the manual reset) owns the flag now.
  if (generation != _fullSyncGeneration) return;
  AppStateModel& s = self();
  // A logged -1 means that no start time was found.
  qint64 tookMs = -1;
  if (auto it = s._jobStartTimes.find(totalSyncJob); it != s._jobStartTimes.end()) {
    tookMs = elapsedMs(it->second.microsecondsSinceEpoch());
    s._jobStartTimes.erase(it);
  }
  debugLog(QStringLiteral("END FULL SYNC (took ") + QString::number(tookMs) + QStringLiteral("ms)"));
  _fullSyncRunning = false;
  s.notify();
}

QCoro::Task<void> AppStateSync::loadAll(QObject* player) {
  if (!staffTokenStored()) {
    // Started without co_await: a QCoro task begins to run at the call, so loadAll can finish
    // while the tick is still suspended.
    synchronizeNewData(player, QStringLiteral("terminal"));
    co_return;
  }
  co_return;
}

void AppStateSync::_clearSyncOnSignOut() {}

}  // namespace zelmora
