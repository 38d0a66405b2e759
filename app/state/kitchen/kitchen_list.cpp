// The kitchen list's membership, order and terminal window: which checks have
// lines for the kitchen, which pass the filters, and how the terminal's window
// is cut from its local checks and the cloud history.

#include "state/app_state_model.h"
#include "state/kitchen/app_state_model_kitchen.h"
#include "records/check.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "services/store/store.h"
#include "utils/clock.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace zelmora {

namespace {

using KitchenCheckPtr = std::shared_ptr<sales::Check>;

bool presentToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

// A check with its cursor, computed once per pass: sorting asks for it n·log n times.
struct KitchenListEntry {
  KitchenCheckCursor cursor;
  KitchenCheckPtr check;
};

void sortKitchenEntries(std::vector<KitchenListEntry>& entries) {
  std::sort(entries.begin(), entries.end(),
            [](const KitchenListEntry& a, const KitchenListEntry& b) { return a.cursor.compareTo(b.cursor) < 0; });
}

std::vector<KitchenCheckPtr> kitchenChecksOf(const std::vector<KitchenListEntry>& entries) {
  std::vector<KitchenCheckPtr> out;
  out.reserve(entries.size());
  for (const KitchenListEntry& e : entries) out.push_back(e.check);
  return out;
}

// Names of the checks with a queued MARK_PRODUCT_FINISHED, read from the stored
// maps without decoding the operations.
std::unordered_set<QString> queuedFinishNames(const std::optional<QString>& terminalId) {
  // A missing or closed box yields an empty set, and _terminalKitchenPageSource then keeps the
  // cloud copy of expired checks.
  std::unordered_set<QString> names;
  store::Store* st = store::Store::instance();
  store::Box* box = st ? st->box(QString::fromLatin1(store::boxes::pendingOperationsBox)) : nullptr;
  if (!box || !box->isOpen()) return names;
  // The underscore ends the terminal id: for terminal T1 the key T1_5 matches and T10_5 does not.
  const QString prefix = terminalId.value_or(QString()) + u'_';
  const QString typeKey = QStringLiteral("type");
  const QString nameKey = QStringLiteral("checkTechnicalName");
  const QString dataKey = QStringLiteral("operationData");
  for (const store::Key& key : box->keys()) {
    if (key.isInt() || !key.text().startsWith(prefix)) continue;
    const store::Value* value = box->peek(key);
    if (!value || !value->isMap()) continue;
    const store::Value* type = value->find(typeKey);
    if (!type || type->textRef() != u"MARK_PRODUCT_FINISHED") continue;
    // The name on the operation itself wins; otherwise the one inside the data is used, where
    // finishOperationOfKitchenFinish also puts it.
    if (const store::Value* name = value->find(nameKey); name && name->isText()) {
      names.insert(name->toText());
    } else if (const store::Value* data = value->find(dataKey); data && data->isMap()) {
      if (const store::Value* inner = data->find(nameKey); inner && inner->isText()) names.insert(inner->toText());
    }
  }
  return names;
}

}  // namespace

// A staff token outranks the terminal's: with both present this is false.
bool AppStateKitchen::_terminalKitchenMode() const {
  return presentToken(self().getTerminalToken()) && !presentToken(self().getStaffToken());
}

// ---- Membership -------------------------------------------------------------------

bool AppStateKitchen::_hasKitchenProducts(const sales::Check& check) const {
  // Flags that are unset count as false. One line with a quantity left is enough, and finish times
  // are not tested here.
  if (check.deleted == true || check.correctionCheck == true) return false;
  return std::any_of(check.productsDateTimes.begin(), check.productsDateTimes.end(),
                     [](const auto& t) { return t && t->remainingQuantity() > 0; });
}

bool AppStateKitchen::isCheckFinishedInKitchen(const sales::Check& check) const {
  // A check without lines is not finished, while one whose lines all have no quantity left is.
  if (check.productsDateTimes.empty()) return false;
  // One finished part of a combo finishes the whole combo.
  std::set<QString> finishedCombos;
  // Needs its own pass, as the finished part of a combo may stand after an unfinished one. With
  // part A open and part B of the same combo finished, A is skipped below; an open line outside
  // the combo still makes the check unfinished.
  for (const auto& t : check.productsDateTimes) {
    if (t && t->constructorId && t->productFinishedDateTime) finishedCombos.insert(*t->constructorId);
  }
  for (const auto& t : check.productsDateTimes) {
    if (!t || t->productFinishedDateTime || !(t->remainingQuantity() > 0)) continue;
    if (t->constructorId && finishedCombos.count(*t->constructorId)) continue;
    return false;
  }
  return true;
}

namespace {

// What the filters read of the session, read once per pass (each read goes to the store or the clock).
struct KitchenFilterContext {
  bool staffMode = false;
  DateTime begin;
  DateTime end;
  std::optional<std::optional<QString>> staffId;  // set: only checks opened by this id
  std::optional<QString> organizationId;          // terminal mode: always compared
  bool compareOrganization = false;
  bool openOnly = false;
};

KitchenFilterContext kitchenFilterContext(const AppStateModel& s) {
  KitchenFilterContext ctx;
  ctx.staffMode = presentToken(s.getStaffToken());
  ctx.begin = s.getTopMenuSelectedDateTimeBegin();
  ctx.end = s.getTopMenuSelectedDateTimeEnd();
  if (const auto& staff = s.getSelectedStaffMember()) ctx.staffId = staff->id;
  // A terminal compares even when it has no organization, so then only checks without one pass;
  // staff mode without a selection compares nothing.
  if (!ctx.staffMode) {
    ctx.organizationId = s.getTerminalOrganization();
    ctx.compareOrganization = true;
  } else if (const auto org = s.getSelectedOrganization(true)) {
    ctx.organizationId = org->id;
    ctx.compareOrganization = true;
  }
  ctx.openOnly = s.showOnlyOpenKitchenChecks == true;
  return ctx;
}

// `cursorDate`: the check's sort date when the caller has it already.
bool matchesKitchenContext(const AppStateKitchen& kitchen, const KitchenFilterContext& ctx, const sales::Check& check,
                           const DateTime* cursorDate = nullptr) {
  if (!kitchen._hasKitchenProducts(check)) return false;
  DateTime sort;
  if (ctx.staffMode && check.kitchenSortDateTime) {
    sort = *check.kitchenSortDateTime;  // the cloud's sort time
  } else {
    sort = cursorDate ? *cursorDate : KitchenCheckCursor::sortDate(check);
  }
  if (sort < ctx.begin || sort > ctx.end) return false;
  // A selected staff member with an empty id matches only checks that have no opener.
  if (ctx.staffId && check.openedById != *ctx.staffId) return false;
  if (ctx.compareOrganization && check.organizationId != ctx.organizationId) return false;
  if (ctx.openOnly && kitchen.isCheckFinishedInKitchen(check)) return false;
  return true;
}

}  // namespace

bool AppStateKitchen::matchesKitchenFilters(const sales::Check& check) const {
  return matchesKitchenContext(*this, kitchenFilterContext(self()), check);
}

std::function<bool(const sales::Check&)> AppStateKitchen::kitchenFilterMatcher() const {
  // The matcher holds a snapshot of the filters and a bare pointer to this object: later filter
  // changes do not reach it, and it must not outlive the object.
  return [this, ctx = kitchenFilterContext(self())](const sales::Check& check) {
    return matchesKitchenContext(*this, ctx, check);
  };
}

// Expiry counts from the later of creation and due time. Against a horizon of three days ago, a
// check created five days ago and due tomorrow is kept; one without dates never expires.
bool AppStateKitchen::_localCheckExpired(const sales::Check& check, const DateTime& moment) const {
  std::optional<DateTime> reference = check.createdDateTime ? check.createdDateTime : check.localCreatedDateTime;
  // Instants, not digits: a due time held in UTC is not shifted by the zone.
  if (check.makeUntilDateTime && (!reference || *check.makeUntilDateTime > *reference)) {
    reference = check.makeUntilDateTime;
  }
  return reference && *reference < moment;
}

// ---- Sources ------------------------------------------------------------------------

namespace {

// Picks local checks by organization, age, lines and due day; the period, staff and open-only
// filters come later, in _terminalKitchenPageSource.
std::vector<KitchenListEntry> terminalSourceEntries(const AppStateModel& s) {
  const DateTime now = appClock().now();
  const DateTime horizon = now.addSeconds(-AppStateKitchen::kitchenLocalHorizonSeconds);
  const QDate today(now.year(), now.month(), now.day());
  const std::optional<QString> organization = s.getTerminalOrganization();
  std::vector<KitchenListEntry> out;
  for (const KitchenCheckPtr& check : s.getLocalChecks()) {
    if (check->organizationId != organization) continue;
    if (s._localCheckExpired(*check, horizon) || !s._hasKitchenProducts(*check)) continue;
    if (check->makeUntilDateTime) {
      // The due day in the terminal's zone: a UTC due time late in the day is tomorrow here.
      const DateTime due = check->makeUntilDateTime->toLocal();
      // Held back until its due day; an overdue check passes this test.
      if (QDate(due.year(), due.month(), due.day()) > today) continue;
    }
    out.push_back({KitchenCheckCursor::fromCheck(*check), check});
  }
  sortKitchenEntries(out);
  return out;
}

}  // namespace

std::vector<std::shared_ptr<sales::Check>> AppStateKitchen::_getTerminalKitchenSourceChecks() const {
  return kitchenChecksOf(terminalSourceEntries(self()));
}

std::vector<std::shared_ptr<sales::Check>> AppStateKitchen::_terminalKitchenPageSource() const {
  const AppStateModel& s = self();
  // Works on a copy, so the erasures and replacements below leave the loaded history intact for
  // the next pass. Keys are technical names, which keeps a check that is both local and in the
  // history from appearing twice.
  std::map<QString, KitchenCheckPtr> copy = _kitchenHistoryChecks;
  if (!copy.empty()) {
    const std::unordered_set<QString> finishing = queuedFinishNames(s.getTerminalId());
    const DateTime horizon = appClock().now().addSeconds(-kitchenLocalHorizonSeconds);
    for (const KitchenCheckPtr& local : s.getLocalChecks()) {
      const auto it = copy.find(local->checkTechnicalName);
      if (it == copy.end()) continue;
      if (!_localCheckExpired(*local, horizon)) {
        // A recent local check overrules its cloud copy. It comes back through
        // terminalSourceEntries only if it still qualifies, so one deleted locally does not
        // reappear from the history.
        copy.erase(it);
      } else if (finishing.count(local->checkTechnicalName)) {
        // Its finished lines may not have reached the cloud yet.
        it->second = local;
      }
    }
  }
  // Must follow the loop above, whose erase would otherwise remove these local checks again.
  for (const KitchenListEntry& e : terminalSourceEntries(s)) copy[e.check->checkTechnicalName] = e.check;
  std::vector<KitchenListEntry> entries;
  entries.reserve(copy.size());
  const KitchenFilterContext ctx = kitchenFilterContext(s);
  for (const auto& [name, check] : copy) {
    KitchenCheckCursor cursor = KitchenCheckCursor::fromCheck(*check);
    if (matchesKitchenContext(*this, ctx, *check, &cursor.dateTime)) entries.push_back({std::move(cursor), check});
  }
  sortKitchenEntries(entries);
  return kitchenChecksOf(entries);
}

// ---- Window -------------------------------------------------------------------------

void AppStateKitchen::_setTerminalKitchenWindow(const std::vector<std::shared_ptr<sales::Check>>& source, int start,
                                                int count) {
  // Cuts count checks from start and sends no notification. Out of 50 checks, start 40 and count
  // 20 give the last 10, and has-older then depends on whether the cloud may hold more.
  AppStateModel& s = self();
  const int length = int(source.size());
  start = std::clamp(start, 0, length);
  const int end = std::clamp(start + count, 0, length);
  s._recentChecks.assign(source.begin() + start, source.begin() + std::max(start, end));
  s._recentChecksHasNewer = start > 0;
  s._recentChecksAtHead = start == 0;
  s._recentChecksHasOlder = end < length ? true : _kitchenHistoryHasMore;
  if (s._recentChecks.empty()) {
    // An empty window has no place to keep, so the next one starts at the newest check.
    _kitchenWindowAnchor.reset();
    _kitchenFollowNewest = true;
  } else {
    _kitchenWindowAnchor = KitchenCheckCursor::fromCheck(*s._recentChecks.front());
  }
}

// Returns where the window begins in the given list, which must be sorted by cursor. An anchor of
// 12:30 in a list of 12:50, 12:40 and 12:20 gives index 2.
int AppStateKitchen::_terminalKitchenWindowStart(const std::vector<std::shared_ptr<sales::Check>>& source) {
  if (_kitchenFollowNewest || !_kitchenWindowAnchor) return 0;
  for (int i = 0; i < int(source.size()); ++i) {
    // The anchor's check, or the next older one when it left the list.
    if (KitchenCheckCursor::fromCheck(*source[size_t(i)]).compareTo(*_kitchenWindowAnchor) >= 0) return i;
  }
  // Nothing stands at or behind the anchor any more, so the window returns to the top and follows
  // new checks.
  _kitchenFollowNewest = true;
  return 0;
}

void AppStateKitchen::_refreshTerminalKitchenChecks() {
  AppStateModel& s = self();
  if (!_terminalKitchenMode() || !s._recentChecksLoaded) return;
  const std::vector<KitchenCheckPtr> source = _terminalKitchenPageSource();
  // A window that shrank is refilled to kitchenFirstWindow, and one beyond kitchenRefreshMaxLength
  // is cut to it.
  const int length = std::clamp(int(s._recentChecks.size()), kitchenFirstWindow, kitchenRefreshMaxLength);
  _setTerminalKitchenWindow(source, _terminalKitchenWindowStart(source), length);
}

int AppStateKitchen::trimKitchenChecksWindow(const QString& direction) {
  AppStateModel& s = self();
  const int n = int(s._recentChecks.size());
  if (n <= kitchenTrimThreshold) return 0;
  // Whole blocks, so the grid's blocks keep their keys.
  const int blocks = (n - kitchenTrimThreshold + kitchenChecksBlockSize - 1) / kitchenChecksBlockSize;
  // The excess is rounded up to blocks: if the threshold were 100 and a block 20, 130 checks would
  // lose 40 and keep 90. The min covers a block larger than the window.
  const int k = std::min(blocks * kitchenChecksBlockSize, n);
  if (direction == u"older") {
    // Loading older checks cuts the newest ones, so the window leaves the head; other directions
    // cut at the old end.
    s._recentChecks.erase(s._recentChecks.begin(), s._recentChecks.begin() + k);
    s._recentChecksHasNewer = true;
    s._recentChecksAtHead = false;
  } else {
    s._recentChecks.erase(s._recentChecks.end() - k, s._recentChecks.end());
    s._recentChecksHasOlder = true;
  }
  // The first check may have changed, and _terminalKitchenWindowStart searches by the anchor: a
  // stale one would bring the cut checks back on the next refresh.
  if (_terminalKitchenMode()) {
    if (s._recentChecks.empty()) {
      _kitchenWindowAnchor.reset();
    } else {
      _kitchenWindowAnchor = KitchenCheckCursor::fromCheck(*s._recentChecks.front());
    }
  }
  s.notify(area::kitchen);
  return k;
}

// Forgets the place and the loaded history but leaves the visible window alone. Has-more goes back
// to true so that the cloud is asked again.
void AppStateKitchen::_resetTerminalKitchenPaging() {
  _kitchenWindowAnchor.reset();
  _kitchenFollowNewest = true;
  _kitchenHistoryChecks.clear();
  _kitchenHistoryHasMore = true;
  _kitchenHistoryCursorDateTime.reset();
  _kitchenHistoryCursorId.reset();
}

}  // namespace zelmora
