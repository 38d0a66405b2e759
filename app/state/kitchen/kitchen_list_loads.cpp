// The terminal's kitchen loads: the first window, the older and newer steps,
// and the cloud history pages behind the local checks of the last 3 days.

#include "state/app_state_model.h"
#include "state/kitchen/app_state_model_kitchen.h"
#include "records/check.h"
#include "services/checks/checks_repository.h"
#include "utils/clock.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora {

namespace {

bool presentKitchenToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

// No lowercase hex id of this length compares greater, so as a cursor id it stands before such
// checks of the same date in the kitchen order and passes over none.
constexpr auto kHistoryCursorIdFloor = "ffffffffffffffffffffffff";

}  // namespace

QCoro::Task<void> AppStateKitchen::loadKitchenChecksPage(QString direction) {
  AppStateModel& s = self();
  // The staff token is asked first, as in _terminalKitchenMode; with neither token nothing is
  // loaded.
  if (presentKitchenToken(s.getStaffToken())) {
    co_await s.loadRecentChecks(direction);
  } else if (presentKitchenToken(s.getTerminalToken())) {
    co_await loadTerminalKitchenChecks(direction);
  }
}

QCoro::Task<void> AppStateKitchen::loadTerminalKitchenChecks(QString direction) {
  AppStateModel& s = self();
  // A call during a running load is dropped, not queued.
  if (!presentKitchenToken(s.getTerminalToken()) || s._recentChecksLoading) co_return;
  const std::optional<QString> organization = s.getTerminalOrganization();
  if (!organization) co_return;
  if (s._recentChecksLoaded && s._recentChecksOrganizationId != organization) s.resetKitchenPagination();
  // Until a first window exists there is nothing to extend, so older and newer become initial too.
  if (!s._recentChecksLoaded || (direction != u"older" && direction != u"newer")) {
    direction = QStringLiteral("initial");
  }
  // Read after the possible reset above; what comes back from the cloud is used only while this
  // number still holds.
  const qint64 generation = s._recentChecksGeneration;
  s._recentChecksLoading = true;
  s._recentChecksRequestGeneration = generation;
  const AppStateModel::Guard alive(s);
  auto finish = [this, generation, alive] {
    if (!alive) return;
    AppStateModel& m = self();
    // Only the load that set the flag clears it: after a reset, a newer load may own it.
    if (m._recentChecksRequestGeneration == generation) {
      m._recentChecksLoading = false;
      m._recentChecksRequestGeneration.reset();
    }
    m.notify(area::kitchen);
  };
  try {
    std::vector<std::shared_ptr<sales::Check>> source = _terminalKitchenPageSource();
    if (direction == u"initial") {
      // A window scrolled away from the top is refreshed in place instead of jumping back to the
      // newest checks.
      if (s._recentChecksLoaded && !_kitchenFollowNewest) {
        _refreshTerminalKitchenChecks();
      } else {
        _kitchenFollowNewest = true;
        s._recentChecksLoaded = true;
        s._recentChecksOrganizationId = organization;
        _setTerminalKitchenWindow(source, 0, kitchenFirstWindow);
        const DateTime floor = appClock().now().addSeconds(-kitchenLocalHorizonSeconds);
        // Local checks suffice when the window is full and its oldest check lies within the
        // horizon. A full window ending two days ago needs no cloud; one ending four days ago may
        // lack history checks in between.
        const bool covered = int(s._recentChecks.size()) >= kitchenFirstWindow &&
                             !(KitchenCheckCursor::sortDate(*s._recentChecks.back()) < floor);
        if (!covered) {
          s.notify(area::kitchen);  // the local window shows at once
          QCoro::Task<void> history = _loadTerminalKitchenHistory(kitchenFirstWindow, generation, *organization);
          co_await std::move(history);
          if (!alive) co_return;
          if (s._recentChecksGeneration == generation) {
            _setTerminalKitchenWindow(_terminalKitchenPageSource(), 0, kitchenFirstWindow);
          }
        }
      }
    } else if (direction == u"older") {
      const int start = _terminalKitchenWindowStart(source);
      const int n = int(s._recentChecks.size());
      // Cleared before the wait, so a refresh meanwhile keeps the place.
      _kitchenFollowNewest = false;
      QCoro::Task<void> history =
          _loadTerminalKitchenHistory(start + n + kitchenFirstWindow, generation, *organization);
      co_await std::move(history);
      if (!alive) co_return;
      if (s._recentChecksGeneration == generation) {
        const std::vector<std::shared_ptr<sales::Check>> fresh = _terminalKitchenPageSource();
        // The start is searched again, since checks may have come or gone during the wait.
        _setTerminalKitchenWindow(fresh, _terminalKitchenWindowStart(fresh), n + kitchenFirstWindow);
      }
    } else {
      // Newer checks come only from the local source and the history already held.
      const int start = _terminalKitchenWindowStart(source);
      const int n = int(s._recentChecks.size());
      const int from = std::clamp(start - kitchenFirstWindow, 0, int(source.size()));
      _kitchenFollowNewest = from == 0;
      // Grows upwards with its old end in place: with start 30, 40 checks and a step of 20, it
      // runs from 10 for 60 checks, still ending at 70.
      _setTerminalKitchenWindow(source, from, start + n - from);
    }
  } catch (...) {
    // Without this the loading flag would stay set and block later loads.
    finish();
    throw;
  }
  finish();
}

QCoro::Task<void> AppStateKitchen::_loadTerminalKitchenHistory(int target, qint64 generation, QString organizationId) {
  AppStateModel& s = self();
  const AppStateModel::Guard alive(s);
  while (_kitchenHistoryHasMore) {
    const std::vector<std::shared_ptr<sales::Check>> source = _terminalKitchenPageSource();
    const DateTime floor = appClock().now().addSeconds(-kitchenLocalHorizonSeconds);
    DateTime cursorDate = floor;
    if (_kitchenHistoryCursorDateTime) {
      if (const auto parsed = DateTime::tryParse(*_kitchenHistoryCursorDateTime)) cursorDate = *parsed;
    }
    // Enough once the check at position target is no older than the point the history has reached,
    // because further pages continue behind that point. target must be at least 1.
    if (int(source.size()) >= target && !(KitchenCheckCursor::sortDate(*source[size_t(target - 1)]) < cursorDate)) {
      co_return;
    }
    checks::RecentChecksQuery query;
    if (_kitchenHistoryCursorDateTime && _kitchenHistoryCursorId) {
      query.cursorDateTime = _kitchenHistoryCursorDateTime;
      query.cursorId = _kitchenHistoryCursorId;
    } else if (!source.empty()) {
      // Starts where the known checks end, but not behind the horizon: a last check one day old
      // starts there, one five days old starts at the horizon.
      const DateTime last = KitchenCheckCursor::sortDate(*source.back());
      query.cursorDateTime = std::max(last, floor).toUtc().toIso8601();
      query.cursorId = QString::fromLatin1(kHistoryCursorIdFloor);
    }
    query.direction = query.cursorDateTime ? QStringLiteral("older") : QStringLiteral("initial");
    query.endDate = s.getTopMenuSelectedDateTimeEnd();
    query.startDate = s.getTopMenuSelectedDateTimeBegin();
    query.limit = kitchenFirstWindow;
    query.onlyOpen = s.showOnlyOpenKitchenChecks == true;
    query.organizationId = organizationId;
    if (const auto& staff = s.getSelectedStaffMember()) query.staffId = staff->id;
    const QString host = s.mobileApiHost();
    if (host.isEmpty()) co_return;
    std::optional<checks::ChecksPage> page;
    try {
      // The repository gives up after 14 s and answers nothing.
      QCoro::Task<std::optional<checks::ChecksPage>> request = s.checksRepository().loadRecentChecks(host, query);
      page = co_await std::move(request);
    } catch (...) {
      co_return;  // has-more stays: a later load tries again
    }
    // alive comes first because s must not be touched once the model is gone.
    if (!alive || s._recentChecksGeneration != generation) co_return;
    if (!page || page->doNotSyncAtAll) co_return;
    for (const auto& check : page->recentChecks) {
      if (check) _kitchenHistoryChecks[check->checkTechnicalName] = check;
    }
    // An unset flag counts as no more pages.
    _kitchenHistoryHasMore = page->hasMore == true;
    if (page->recentChecks.empty()) co_return;
    const auto& last = page->recentChecks.back();
    if (!last || !last->kitchenSortDateTime || !last->id) co_return;
    const QString lastDate = last->kitchenSortDateTime->toUtc().toIso8601();
    // The same cursor again would request the same page over and over.
    if (lastDate == query.cursorDateTime && *last->id == query.cursorId) co_return;
    _kitchenHistoryCursorDateTime = lastDate;
    _kitchenHistoryCursorId = last->id;
  }
}

}  // namespace zelmora
