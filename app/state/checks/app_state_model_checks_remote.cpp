// Checks received from elsewhere: the relay box's changed checks, the cloud's
// fallback file, the cloud's recent checks for the kitchen and staff views,
// the late kitchen items and a customer display's active check.

#include "state/app_state_model.h"
#include "state/checks/app_state_model_checks.h"
#include "records/check.h"
#include "records/organization.h"
#include "services/checks/checks_repository.h"
#include "services/cloud/http_types.h"
#include "services/cloud/time_limit.h"
#include "services/store/store.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <set>

namespace zelmora {

namespace {


}  // namespace

// ---- Merge ---------------------------------------------------------------------

QCoro::Task<void> AppStateChecks::compareAndUpdateLocalChecks(CheckList received) {
  // The count of merged checks matters to the fallback restore and is dropped here.
  co_await _mergeReceivedChecks(std::move(received));
}

// Takes each received check by its operation number and returns how many were stored. Without a
// terminal organization nothing is merged.
QCoro::Task<int> AppStateChecks::_mergeReceivedChecks(CheckList received) {
  if (!_checksTerminalOrganization()) co_return 0;
  int taken = 0;
  for (const CheckPtr& incoming : received) {
    if (!incoming) continue;
    const QString name = incoming->checkTechnicalName;
    // A check with a payment in progress is never replaced by a received copy.
    if (_paymentSeam.paymentRecoveryHolds(name)) continue;
    const CheckPtr local = getLocalCheckByTechnicalName(name);
    // The local copy's gift state decides when there is one; the received copy is asked just for
    // an unknown check.
    if (hasPendingGiftPayment(local ? *local : *incoming)) continue;
    const bool makeUntilChanged =
        local && !checks::ChecksRepository::sameScheduledTime(local->makeUntilDateTime, incoming->makeUntilDateTime);
    CheckPtr toStore;
    if (!local) {
      toStore = incoming;
    } else {
      const double receivedNumber = incoming->checkOperationNumber ? incoming->checkOperationNumber->toDouble() : 0.0;
      // The defaults differ on purpose of the comparison: with no number on either side, 0 beats
      // -1 and the received copy is taken. A local 0 against a missing received number is a tie.
      const double localNumber = local->checkOperationNumber ? local->checkOperationNumber->toDouble() : -1.0;
      // With 5 on both sides the received copy is taken whole if its make-until time differs, and
      // ignored if it does not.
      if (receivedNumber > localNumber || (receivedNumber == localNumber && makeUntilChanged)) {
        toStore = incoming;
      } else if (receivedNumber < localNumber && makeUntilChanged) {
        // An older copy must not undo local changes; it only brings the new make-until time.
        toStore = local->makeCopy();
        // Set on a copy, since other holders share the local object. With local 7 and received 5,
        // the result keeps number 7 and the local lines.
        toStore->makeUntilDateTime = incoming->makeUntilDateTime;
      }
    }
    if (!toStore) continue;
    // Read before the update, because updateInLocalChecks clears the current check when the stored
    // one is closed or deleted.
    const bool wasCurrent = _currentCheck && _currentCheck->checkTechnicalName == name;
    const bool open = isOpenCheck(*toStore);
    co_await updateInLocalChecks(toStore, true);
    // _currentCheck still points to the replaced object, so an open check has to be set again.
    if (wasCurrent && open) co_await setCurrentCheck(toStore, true);
    ++taken;
  }
  // The updates above are silent; the views are refreshed once for the whole batch.
  _refreshKitchen();
  _notify();
  co_return taken;
}

// ---- Relay box ---------------------------------------------------------------

QCoro::Task<void> AppStateChecks::loadTrellionChecks() {
  try {
    if (const std::optional<checks::RelayBoxAddress> box = self().terminalRelayBox()) {
      const std::optional<checks::ChecksPage> answer = co_await _checksRepository->loadChangedChecksFromBox(
          [this](const QString& name) { return getLocalCheckByTechnicalName(name); }, *box);
      // A missing answer marks the box as disconnected, and the recount below still runs.
      if (!answer) self().setBoxConnectionAlive(false);
      // Re-read after the wait: an edit or a queued operation may have come meanwhile.
      const bool sameOrganization = _checksTerminalOrganization() == box->organizationId;
      if (answer && !answer->doNotSyncAtAll && sameOrganization && self().canWeSyncDataWithoutGlitch() &&
          !self().pendingOperationsExist()) {
        // Makes the next medium sync due now, so the remaining checks do not wait for its usual
        // time.
        if (answer->hasMore == true) self().setNextMediumSyncAt(appClock().nowUtc());
        if (!answer->recentChecks.empty()) co_await compareAndUpdateLocalChecks(answer->recentChecks);
      }
    }
    // Runs even with no box or nothing new, because the count recomputes the lines' critical
    // marks.
    countRecentChecks();
  } catch (...) {
    debugLog(u"Could not load the relay box's checks: " + errorText(std::current_exception()));
  }
}

// ---- Fallback file -------------------------------------------------------------

QCoro::Task<checks::FallbackRestoreOutcome> AppStateChecks::loadChecksFallbackFromRemote() {
  using checks::FallbackRestoreFailure;
  checks::FallbackRestoreOutcome outcome;
  // Keeps what the outcome already holds, so a refusal after loading still reports how many checks
  // were received.
  auto fail = [&](FallbackRestoreFailure f, QString detail) {
    outcome.failure = f;
    outcome.detail = std::move(detail);
    debugLog(u"Could not restore checks from the cloud: " + outcome.detail);
    return outcome;
  };
  try {
    // Remembered for comparison after the wait, during which the terminal may change organization.
    const std::optional<QString> org = _checksTerminalOrganization();
    if (!org) co_return fail(FallbackRestoreFailure::noOrganization, QStringLiteral("no terminal organization"));
    const std::optional<QString> host = _checksMobileApiHost();
    if (!host || host->isEmpty()) co_return fail(FallbackRestoreFailure::noApiHost, QStringLiteral("no API host"));
    std::optional<std::vector<checks::CheckPtr>> file;
    try {
      // The limit is 60000 ms. An empty result is reported as timed out, an exception as a failed
      // load.
      file = co_await cloud::withinLimit(_checksRepository->loadChecksFallbackOrThrow(*host), 60000);
    } catch (...) {
      co_return fail(FallbackRestoreFailure::loadFailed, errorText(std::current_exception()));
    }
    if (!file) co_return fail(FallbackRestoreFailure::timedOut, QStringLiteral("no answer within 60 s"));
    outcome.received = int(file->size());
    // Unsent local changes are never overwritten: the same gate as the relay-box merge.
    if (!self().canWeSyncDataWithoutGlitch()) {
      co_return fail(FallbackRestoreFailure::localEditRecent, QStringLiteral("a local check edit is under 3 s old"));
    }
    if (self().pendingOperationsExist()) {
      co_return fail(FallbackRestoreFailure::operationsQueued, QStringLiteral("operations wait in the queue"));
    }
    // The file was asked for under the earlier organization and must not be merged into another
    // one's checks.
    if (_checksTerminalOrganization() != org) {
      co_return fail(FallbackRestoreFailure::noOrganization, QStringLiteral("the terminal organization changed"));
    }
    // May be lower than the received count: held checks and copies that bring nothing newer are
    // passed over.
    outcome.merged = co_await _mergeReceivedChecks(std::move(*file));
    debugLog(u"Restored checks from the cloud: " + QString::number(outcome.merged) + u" of " +
             QString::number(outcome.received) + u" merged");
    co_return outcome;
  } catch (...) {
    // Failures of the merge also end here and are reported as loadFailed.
    co_return fail(FallbackRestoreFailure::loadFailed, errorText(std::current_exception()));
  }
}

// ---- Recent checks ---------------------------------------------------------------

void AppStateChecks::resetKitchenPagination(ui::NoticeAreas also) {
  _recentChecks.clear();
  _recentChecksLoaded = false;
  // Lets a new request start while an old one is still waiting for its answer.
  _recentChecksLoading = false;
  _recentChecksOrganizationId.reset();
  // Nothing is known about older pages yet, so they are assumed to exist until an answer says
  // otherwise.
  _recentChecksHasOlder = true;
  _recentChecksAtHead = true;
  _recentChecksHasNewer = false;
  _recentChecksRequestGeneration.reset();
  // Makes an answer under way stale: a request begun at generation 4 finds 5 on its return and is
  // dropped by loadRecentChecks.
  ++_recentChecksGeneration;
  self()._resetTerminalKitchenPaging();
  self().notify(area::checks | also);
}

DateTime AppStateChecks::_kitchenSortDate(const sales::Check& check) const {
  // In the staff view this is the same date that loadRecentChecks sends as its cursor, so the
  // sorted ends match the page borders.
  if (self().getStaffToken() && check.kitchenSortDateTime) return *check.kitchenSortDateTime;
  std::optional<DateTime> printed;
  for (const auto& t : check.productsDateTimes) {
    // The latest printing counts, so a check with a newly printed line moves up.
    if (t && t->productPrintedDateTime && (!printed || *t->productPrintedDateTime > *printed)) {
      printed = t->productPrintedDateTime;
    }
  }
  if (printed) return *printed;
  // Listed by preference: the first date that is set wins, not the latest.
  for (const auto* candidate : {&check.kitchenSortDateTime, &check.sentToKitchenDateTime,
                                &check.precheckPrintedDateTime, &check.closedDateTime, &check.createdDateTime}) {
    if (*candidate) return **candidate;
  }
  // A check with no date at all sorts to the end of the newest-first list.
  return DateTime::fromMicrosecondsSinceEpoch(0, true);
}

AppStateChecks::CheckList AppStateChecks::getRecentChecksForBothModes() const {
  CheckList out;
  for (const CheckPtr& c : _recentChecks) {
    // Filtered on reading; _recentChecks stays whole because its first and last checks serve as
    // page cursors.
    if (_matchesKitchenFilters(*c)) out.push_back(c);
  }
  return out;
}

// Loads one page for the staff view: "older" and "newer" extend the list from its ends, anything
// else loads or refreshes the first page. A repository error is passed on to the caller once the
// loading flag is released.
QCoro::Task<void> AppStateChecks::loadRecentChecks(QString direction) {
  if (!self().getStaffToken()) co_return;
  const std::optional<QString> organizationId = _selectedOrganizationId();
  // An empty list resets too, so a call made while the first page is still loading replaces that
  // request instead of being turned away below.
  if ((_recentChecksLoaded && _recentChecksOrganizationId != organizationId) || _recentChecks.empty()) {
    resetKitchenPagination();
  }
  if (direction != u"older" && direction != u"newer") direction = QStringLiteral("initial");
  if (!_recentChecksLoaded) direction = QStringLiteral("initial");
  const bool initial = direction == u"initial";
  // A refresh would replace the whole list with the first page and lose the older pages already
  // loaded.
  if (initial && _recentChecksLoaded && _recentChecksHasNewer) co_return;
  if (direction == u"older" && (!_recentChecksHasOlder || _recentChecks.empty())) co_return;
  if (direction == u"newer" && (!_recentChecksHasNewer || _recentChecks.empty())) co_return;
  if (_recentChecksLoading) co_return;

  checks::RecentChecksQuery query;
  query.direction = direction;
  if (!initial) {
    // The list is sorted newest first, so its back borders the older page and its front the newer
    // one.
    const CheckPtr& edge = direction == u"older" ? _recentChecks.back() : _recentChecks.front();
    // The cursor needs both parts, as the id tells apart checks with the same date.
    if (!edge->kitchenSortDateTime || !edge->id) co_return;
    query.cursorDateTime = edge->kitchenSortDateTime->toUtc().toIso8601();
    query.cursorId = edge->id;
    query.limit = 24;
  } else {
    // A refresh asks for about as many checks as are shown: 10 gives 24, 30 stays 30 and 60 gives
    // 36.
    query.limit = std::clamp(int(_recentChecks.size()), 24, 36);
  }
  query.organizationId = organizationId;
  if (_selectedStaffMember) query.staffId = _selectedStaffMember->id;
  query.onlyOpen = self().showOnlyOpenKitchenChecks.value_or(false);
  query.startDate = self().getTopMenuSelectedDateTimeBegin();
  query.endDate = self().getTopMenuSelectedDateTimeEnd();

  _recentChecksLoading = true;
  const qint64 generation = _recentChecksGeneration;
  _recentChecksRequestGeneration = generation;
  auto finish = [this, generation] {
    // A request overtaken by a reset must not release the flag, which may by now belong to its
    // successor.
    if (_recentChecksRequestGeneration == generation) _recentChecksLoading = false;
    _notify();
  };
  std::optional<checks::ChecksPage> answer;
  try {
    const std::optional<QString> host = _checksMobileApiHost();
    // With no host the answer stays empty and is treated below as a lost cloud connection.
    if (host && !host->isEmpty()) answer = co_await _checksRepository->loadRecentChecks(*host, query);
  } catch (...) {
    finish();
    throw;
  }
  // Tested before anything is changed, so a stale answer touches neither the list nor the
  // connection state.
  if (generation != _recentChecksGeneration) {
    finish();
    co_return;
  }
  if (!answer) self().setCloudConnectionAlive(false);
  // A refused answer leaves the list and its paging marks unchanged, so the same page can be asked
  // for again.
  if (!answer || !self().canWeSyncDataWithoutGlitch() || answer->doNotSyncAtAll) {
    finish();
    co_return;
  }
  const bool hasMore = answer->hasMore.value_or(false);
  std::set<QString> receivedNames;
  for (const CheckPtr& c : answer->recentChecks) receivedNames.insert(c->checkTechnicalName);
  if (initial) {
    _recentChecks = answer->recentChecks;
    _recentChecksHasOlder = hasMore;
    _recentChecksHasNewer = false;
    _recentChecksAtHead = true;
    _recentChecksLoaded = true;
    _recentChecksOrganizationId = organizationId;
  } else {
    // A received copy replaces the shown one of the same name; erasing first keeps each name from
    // appearing twice.
    std::erase_if(_recentChecks, [&](const CheckPtr& c) { return receivedNames.count(c->checkTechnicalName) > 0; });
    _recentChecks.insert(_recentChecks.end(), answer->recentChecks.begin(), answer->recentChecks.end());
    if (direction == u"older") {
      _recentChecksHasOlder = hasMore;
      // Allows "newer" requests and stops refreshes until the head is reached again.
      _recentChecksHasNewer = true;
    } else {
      _recentChecksHasNewer = hasMore;
      // No more newer checks means that the front is the newest again.
      _recentChecksAtHead = !hasMore;
    }
  }
  // Both directions were appended at the back, so sorting is what restores the order that the
  // cursors rely on.
  std::stable_sort(_recentChecks.begin(), _recentChecks.end(), [this](const CheckPtr& a, const CheckPtr& b) {
    const qint64 ta = _kitchenSortDate(*a).microsecondsSinceEpoch();
    const qint64 tb = _kitchenSortDate(*b).microsecondsSinceEpoch();
    if (ta != tb) return ta > tb;
    // Equal dates are ordered by id, highest first, with a missing id last.
    return a->id.value_or(QString()) > b->id.value_or(QString());
  });
  // The late items are recounted when the list begins at the newest check, not while older pages
  // are being added.
  if (initial || (direction == u"newer" && _recentChecksAtHead)) countRecentChecks();
  finish();
}

// ---- Late kitchen items ------------------------------------------------------------

void AppStateChecks::countRecentChecks() {
  // The staff list is the filtered one, so the badge follows the chosen filters.
  const CheckList source =
      self().getStaffToken() ? getRecentChecksForBothModes() : self()._getTerminalKitchenSourceChecks();
  const std::optional<QString> selected = _selectedOrganizationId();
  int count = 0;
  for (const CheckPtr& check : source) {
    // With no organization selected, the checks of all organizations count.
    if (selected && check->organizationId != selected) continue;
    if (check->productsDateTimes.empty()) continue;
    if (!check->organizationId) continue;
    const auto org = self().getOrganizationById(*check->organizationId);
    if (!org || org->timingControl != true) continue;
    for (const auto& t : check->productsDateTimes) {
      if (!t || !(t->remainingQuantity() > 0)) continue;
      // Must come before isCritical is read, which would otherwise hold the result of an earlier
      // moment.
      t->recomputeVisualFields(check->makeUntilDateTime);
      if (t->isCritical && !t->productFinishedDateTime && !t->constructorId) ++count;
    }
  }
  // An unchanged count ends here, sparing the navigation rebuild and the notification.
  if (count == _lateKitchenItemCount) return;
  _lateKitchenItemCount = count;
  self().setNavigationItems();  // the kitchen tab's badge
  _notify();
}

// ---- Customer display --------------------------------------------------------------

QCoro::Task<std::optional<Json>> AppStateChecks::loadCurrentActiveCheckForTerminal() {
  try {
    const std::optional<checks::RelayBoxAddress> box = self().terminalRelayBox();
    if (!box) co_return std::nullopt;
    const QString terminalId = self().getDisplayModeTerminalId().value_or(QString());
    co_return co_await _checksRepository->loadCurrentActiveCheckForTerminal(*box, terminalId);
  } catch (...) {
    // An error reads as no answer, on which _syncActiveCheck keeps the check already displayed.
    co_return std::nullopt;
  }
}

QCoro::Task<void> AppStateChecks::_syncActiveCheck() {
  // One request at a time; the flag is the sync tick's, which reads it too.
  AppStateModel& state = self();
  if (state.activeCheckSyncRunning()) co_return;
  // Set before the first wait and cleared on both ways out; if it stayed set, each later call
  // would return at once.
  state.setActiveCheckSyncRunning(true);
  _activeCheckSyncBegun = true;
  try {
    state.setBoxConnectionAlive(true);
    const std::optional<Json> answer = co_await loadCurrentActiveCheckForTerminal();
    if (answer && answer->is_object()) {
      const auto success = answer->find("success");
      if (success != answer->end() && success->is_boolean() && success->get<bool>()) {
        const auto active = answer->find("activeCheck");
        // A successful answer without an active check empties the display, unlike a failed one,
        // which leaves it alone.
        if (active == answer->end() || active->is_null()) {
          _displayedActiveCheck.reset();
        } else {
          _displayedActiveCheck = checks::checkFromReplyJson(*active);
        }
        _activeCheckChanged = true;
        state.setNotifyAfterTick();  // the tick notifies once at its end
      }
    }
  } catch (...) {
    state.setActiveCheckSyncRunning(false);
    throw;
  }
  state.setActiveCheckSyncRunning(false);
}

}  // namespace zelmora
