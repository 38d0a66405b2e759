/*
 * Builds and maintains a sorted window of sales checks for a journal view, fed by paged cloud
 * loads and, in terminal mode, by local checks that are preferred over their cloud copies. A full
 * load or a search replaces the window, while a pull past an edge adds a page there and may trim
 * the opposite end. The loads are coroutines on shared members, so after a wait they test an alive
 * flag before touching the object, and full loads and searches also compare a generation number.
 * One loading flag keeps loads from overlapping, and a full load asked for meanwhile is remembered
 * and started later. Scroll notices drive the pull state, which decides when an edge load begins.
 */
#include "state/checks/checks_journal.h"

#include "records/check.h"
#include "records/organization.h"
#include "services/store/serial_queue.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace zelmora::journal {

namespace {

// Distance past an edge, in the view's offset units, at which a pull arms: 99 does not load, 100
// does.
constexpr double kPullThreshold = 100;
// Pull changes up to this size are ignored, so tiny movements do not refresh the overlay.
constexpr double kPullTolerance = 0.5;

bool isOpen(const sales::Check& c) { return !c.closedDateTime; }

// The paid total as the cloud sent it: 1500 for an integer, 1500.0 or 1500.5 for a real.
QString paidTotalText(const sales::Number& n) {
  // The ".0" matters because the search looks inside this text: typing "1500.0" finds a real 1500
  // but not an integer 1500.
  if (n.isInteger()) return QString::number(n.toInt());
  const double v = n.toDouble();
  // The bound also keeps the cast to qint64 well inside its range; infinities and NaN are turned
  // away by isfinite before it.
  if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 1e15) return QString::number(qint64(v)) + u".0";
  return QString::number(v, 'g', 17).contains(u'e') ? QString::number(v, 'f') : QString::number(v, 'g', 15);
}

QString text(const Json& v) { return v.is_string() ? qs(v.get<std::string>()) : QString(); }

// Started by a timer or a gesture, awaited by nobody: a failure is logged.
QCoro::Task<void> runJournalLoad(QCoro::Task<void> load) {
  try {
    co_await std::move(load);
  } catch (...) {
    debugLog(u"Could not load the checks journal: " + errorText(std::current_exception()));
  }
}

}  // namespace

// ---- Pieces ----------------------------------------------------------------------

DateTime checkSortDate(const sales::Check& check) {
  // A closed check is filed under its closing time, so one created on Monday and closed on Tuesday
  // belongs to Tuesday. With neither date it gets 1970, which puts it last in its group and before
  // the start of any later period.
  if (check.closedDateTime) return *check.closedDateTime;
  if (check.createdDateTime) return *check.createdDateTime;
  return DateTime::local(1970, 1, 1);
}

// The list order: open checks first, then the newest date, then the greater technical name. An
// open check from 9:00 therefore precedes one closed at 12:00. Zero means same state, date and
// name. filterAndSort repeats this order on its own keys, and the edge loads rely on both
// agreeing, so change them together.
int compareChecks(const sales::Check& a, const sales::Check& b) {
  const bool ao = isOpen(a), bo = isOpen(b);
  if (ao != bo) return ao ? -1 : 1;
  const DateTime da = checkSortDate(a), db = checkSortDate(b);
  if (da != db) return da > db ? -1 : 1;
  if (a.checkTechnicalName == b.checkTechnicalName) return 0;
  return a.checkTechnicalName > b.checkTechnicalName ? -1 : 1;
}

void sortChecks(CheckList& checks) {
  // The comparator dereferences both pointers, so the list must hold no null entries.
  std::stable_sort(checks.begin(), checks.end(),
                   [](const CheckPtr& a, const CheckPtr& b) { return compareChecks(*a, *b) < 0; });
}

std::optional<Json> cursorForCheck(const sales::Check* check) {
  // No check means no cursor, and the query then goes out without a position.
  if (!check) return std::nullopt;
  Json c = Json::object();
  c["phase"] = check->closedDateTime ? "closed" : "open";
  // The cursor carries the same date the list is sorted by, in UTC, so phase, date and name
  // together mark the check's place in the order of compareChecks.
  c["dateTime"] = u8(checkSortDate(*check).toUtc().toIso8601());
  c["checkTechnicalName"] = u8(check->checkTechnicalName);
  return c;
}

bool matchesSearch(const sales::Check& check, const QString& searchText) {
  // The total matches on any part of its text, so "50" finds 1500, while the human name on the
  // next step must be equal in full.
  if (check.checkPaidTotal && paidTotalText(*check.checkPaidTotal).contains(searchText)) return true;
  if (check.checkHumanName == searchText) return true;
  // Case-insensitive containment: the lower-cased texts compared, without a copy per line.
  if (check.comments && check.comments->contains(searchText, Qt::CaseInsensitive)) return true;
  for (const auto& line : check.productsOrdered) {
    if (line && line->name.contains(searchText, Qt::CaseInsensitive)) return true;
  }
  return false;
}

// Names each chunk by its first and last check, joined by a bar. If kChunkSize were 10, a window
// of 25 would give keys for 0 to 9, 10 to 19 and 20 to 24. finishEdgeLoad builds the same key by
// hand to ask the view for a chunk, so the two formats must stay equal.
std::vector<QString> chunkKeys(const CheckList& window) {
  std::vector<QString> keys;
  for (size_t start = 0; start < window.size(); start += kChunkSize) {
    // The last chunk may be short; min keeps its end index inside the window.
    const size_t last = std::min(start + kChunkSize, window.size()) - 1;
    keys.push_back(window[start]->checkTechnicalName + u'|' + window[last]->checkTechnicalName);
  }
  return keys;
}

QCoro::Task<void> JournalView::endOfFrame() {
  // One turn of the event loop, so queued repaints and layouts run first.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// ---- Source from the app state -----------------------------------------------------

JournalSource JournalSource::fromAppState(AppStateModel& model) {
  // The callbacks hold a reference to the model, so the model must outlive this source and its
  // copies. They read it at the time of the call, so a changed period or staff member takes effect
  // with the next query.
  JournalSource s;
  auto present = [](const std::optional<QString>& t) { return t && !t->isEmpty(); };
  s.terminalMode = [&model, present] { return present(model.getTerminalToken()); };
  s.staffTokenPresent = [&model, present] { return present(model.getStaffToken()); };
  s.chosenOrganizationId = [&model]() -> std::optional<QString> {
    // No selected organization becomes an empty optional, which baseQuery passes on as no
    // organization filter.
    const auto org = model.getSelectedOrganization(true);
    return org ? std::optional<QString>(org->id) : std::nullopt;
  };
  s.filterStaffId = [&model]() -> std::optional<QString> {
    const auto& member = model.getSelectedStaffMember();
    return member ? member->id : std::nullopt;
  };
  s.periodStart = [&model] { return model.getTopMenuSelectedDateTimeBegin(); };
  s.periodEnd = [&model] { return model.getTopMenuSelectedDateTimeEnd(); };
  s.terminalOrganization = [&model] { return model.getTerminalOrganization(); };
  s.localChecks = [&model]() -> const CheckList& { return model.getLocalChecks(); };
  s.localCheckByName = [&model](const QString& name) { return model.getLocalCheckByTechnicalName(name); };
  s.syncRelayBox = [&model]() -> QCoro::Task<void> { co_await model.loadTrellionChecks(); };
  s.loadPage = [&model](checks::ChecksV2Query q) -> QCoro::Task<std::optional<checks::JournalPage>> {
    const QString host = model.mobileApiHost();
    co_return co_await model.checksRepository().loadChecksV2ByToken(host, std::move(q));
  };
  return s;
}

// ---- Window ------------------------------------------------------------------------

ChecksJournal::ChecksJournal(JournalSource source, JournalView* view)
    : _source(std::move(source)), _view(view ? view : &_noView) {}

// Coroutines still waiting hold their own copy of the shared flag. Clearing it here is how they
// learn, on waking, that the members may no longer be touched.
ChecksJournal::~ChecksJournal() {
  *_alive = false;
  close();
}

// Stops the two timers and bars new loads, since the load entry points test _closed first. A load
// that is already waiting is not cancelled here.
void ChecksJournal::close() {
  _closed = true;
  _loadedNoteTimer.stop();
  _searchDebounceTimer.stop();
}

bool ChecksJournal::_checkInSelectedRange(const sales::Check& check) const {
  // Both ends of the period are included.
  const DateTime d = checkSortDate(check);
  return !(d < _source.periodStart()) && !(d > _source.periodEnd());
}

// Applies to one check the tests that filterAndSort applies to a list, apart from the search text.
// A filter added to one belongs in the other too, or a local version could replace a cloud check
// that the local list leaves out.
bool ChecksJournal::_checkMatchesCurrentFilters(const sales::Check& check) const {
  if (!_checkInSelectedRange(check)) return false;
  if (_source.terminalMode() && check.organizationId != _source.terminalOrganization()) return false;
  if (const auto staff = _source.filterStaffId(); staff && check.openedById != staff) return false;
  return true;
}

namespace {

struct LocalFilters {
  DateTime start;
  DateTime end;
  bool terminal = false;
  std::optional<QString> organization;
  std::optional<QString> staff;
};

// The journal's filters as its source gives them now.
LocalFilters localFiltersOf(const JournalSource& source) {
  LocalFilters f;
  f.start = source.periodStart();
  f.end = source.periodEnd();
  f.terminal = source.terminalMode();
  if (f.terminal) f.organization = source.terminalOrganization();
  f.staff = source.filterStaffId();
  return f;
}

// The filters and the list order on precomputed keys. Reads the checks only, so a
// search may run it on the journal's worker over a snapshot of the list.
CheckList filterAndSort(const CheckList& all, const LocalFilters& f, const QString* search) {
  // The date is worked out once per check here instead of anew in each comparison of the sort.
  struct Keyed {
    bool closed;
    qint64 us;
    const sales::Check* check;
    CheckPtr ptr;
  };
  std::vector<Keyed> keyed;
  for (const CheckPtr& c : all) {
    // Null entries are dropped here, which lets the callers dereference the result freely.
    if (!c) continue;
    const DateTime d = checkSortDate(*c);
    if (d < f.start || d > f.end) continue;
    if (f.terminal && c->organizationId != f.organization) continue;
    if (f.staff && c->openedById != f.staff) continue;
    if (search && !matchesSearch(*c, *search)) continue;
    keyed.push_back({c->closedDateTime.has_value(), d.microsecondsSinceEpoch(), c.get(), c});
  }
  // Same order as compareChecks: open, then newest, then the greater name.
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.closed != b.closed) return !a.closed;
    if (a.us != b.us) return a.us > b.us;
    return a.check->checkTechnicalName > b.check->checkTechnicalName;
  });
  CheckList out;
  out.reserve(keyed.size());
  for (Keyed& k : keyed) out.push_back(std::move(k.ptr));
  return out;
}

store::SerialQueue& journalSearchQueue() {
  // One queue shared by the journals of the process, created on first use; the language makes that
  // first creation safe between threads.
  static const std::shared_ptr<store::SerialQueue> queue = store::SerialQueue::create();
  return *queue;
}

}  // namespace

CheckList ChecksJournal::filteredLocalChecks(bool searchOnly) const {
  const LocalFilters f = localFiltersOf(_source);
  // A null search pointer switches the text test off, while the period, organization and staff
  // filters still apply.
  return filterAndSort(_source.localChecks(), f, searchOnly ? &_searchText : nullptr);
}

QCoro::Task<CheckList> ChecksJournal::localSearchMatchesOffThread() const {
  // Matching every line of every local check takes longer than a frame on a busy
  // terminal: the worker reads a snapshot of the list, the UI thread goes on.
  const LocalFilters f = localFiltersOf(_source);
  // The list, the filters and the text are copied into the job, so it reads no member of the
  // journal and a text typed meanwhile does not change a running match.
  auto job = [all = _source.localChecks(), f, text = _searchText] { return filterAndSort(all, f, &text); };
  auto running = store::runOnQueue(journalSearchQueue(), QCoreApplication::instance(), std::move(job));
  CheckList matches = co_await std::move(running);
  co_return matches;
}

CheckList ChecksJournal::_terminalLocalChecks() const { return filteredLocalChecks(false); }

CheckList ChecksJournal::_terminalLocalSearchChecks() const { return filteredLocalChecks(true); }

// Swaps in the local version of a cloud check in terminal mode, provided that version itself
// passes the current filters. A local check whose date now lies outside the period is passed over
// and the cloud copy stays. The order is kept but may no longer be right, as a local version can
// have another date, so callers sort or merge afterwards.
CheckList ChecksJournal::_preferTerminalLocalVersions(const CheckList& cloudChecks) const {
  if (!_source.terminalMode()) return cloudChecks;
  CheckList out;
  out.reserve(cloudChecks.size());
  for (const CheckPtr& c : cloudChecks) {
    const CheckPtr local = _source.localCheckByName(c->checkTechnicalName);
    out.push_back(local && _checkMatchesCurrentFilters(*local) ? local : c);
  }
  return out;
}

void ChecksJournal::_mergeChecks(const CheckList& incoming) {
  std::map<QString, CheckPtr> table;
  for (const CheckPtr& c : _checks) table[c->checkTechnicalName] = c;
  // Written second, so an incoming check replaces the one of the same name and a name never
  // appears twice.
  for (const CheckPtr& c : incoming) table[c->checkTechnicalName] = c;
  CheckList merged;
  merged.reserve(table.size());
  for (auto& [name, c] : table) merged.push_back(std::move(c));
  // The map hands the checks back in name order, so the journal's order has to be restored.
  sortChecks(merged);
  _checks = std::move(merged);
}

std::set<QString> ChecksJournal::windowNames() const {
  std::set<QString> names;
  for (const CheckPtr& c : _checks) names.insert(c->checkTechnicalName);
  return names;
}

// Counts by name, so a check that was merely replaced by a fresher copy is not new: with A and B
// before and A, B and C now, the result is 1.
int ChecksJournal::addedSince(const std::set<QString>& before) const {
  int added = 0;
  for (const CheckPtr& c : _checks) added += before.count(c->checkTechnicalName) ? 0 : 1;
  return added;
}

// True if some local check belongs below the given one. Asked with the window's last check, it
// tells that older matches exist locally even when the cloud has no more.
bool ChecksJournal::localSortsAfter(const CheckList& locals, const sales::Check& check) const {
  return std::any_of(locals.begin(), locals.end(), [&](const CheckPtr& l) { return compareChecks(*l, check) > 0; });
}

bool ChecksJournal::localSortsBefore(const CheckList& locals, const sales::Check& check) const {
  return std::any_of(locals.begin(), locals.end(), [&](const CheckPtr& l) { return compareChecks(*l, check) < 0; });
}

void ChecksJournal::forgetLeftChecks() {
  const std::set<QString> names = windowNames();
  for (auto it = _searchCursors.begin(); it != _searchCursors.end();) {
    // erase returns the following iterator, so the loop does not step on from an erased entry.
    it = names.count(it->first) ? std::next(it) : _searchCursors.erase(it);
  }
}

// Older needs a known remainder. Newer is allowed even when nothing newer is known, because that
// pull refreshes from the top. The exception is a search already at its newest end: there a pull
// is accepted just while the cloud has not answered yet.
bool ChecksJournal::_canLoadDirection(const QString& direction) const {
  if (direction == u"older") return _hasOlder;
  if (!_searchText.isEmpty() && !_hasNewer) return !_remoteSearchAnswered;
  return true;
}

void ChecksJournal::_setWindowStartsAtNewest(bool value) {
  // An unchanged value is not reported, so the view and the callback hear of real switches.
  if (!shown() || value == _windowStartsAtNewest) return;
  _windowStartsAtNewest = value;
  _view->windowStartsAtNewestChanged(value);
  if (_onAtNewest) _onAtNewest(value);
}

void ChecksJournal::clearPull() {
  _pullArmed = false;
  _pullDistance = 0;
  _pullDirection.reset();
}

void ChecksJournal::clearLoadedNote() {
  // The timer has to stop with the note, or it would later wipe a newer note before its time.
  _loadedNoteTimer.stop();
  _loadedDirection.reset();
  _loadedCount = 0;
}

void ChecksJournal::showLoadedNote(const QString& direction, int count) {
  _showEdgeLoader = false;
  _loadedDirection = direction;
  _loadedCount = count;
  _loadedNoteTimer.startSingleShot(kLoadedNoteMs, [this] {
    _loadedDirection.reset();
    _loadedCount = 0;
    _refreshEdgeOverlay();
  });
  _refreshEdgeOverlay();
}

// Gathers what the cloud queries share: period, direction, page size and filters. The organization
// is sent just with a staff token present, and an empty search text is left out.
checks::ChecksV2Query ChecksJournal::baseQuery(const QString& direction) const {
  checks::ChecksV2Query q;
  q.startDate = _source.periodStart();
  q.endDate = _source.periodEnd();
  q.direction = direction;
  q.limit = kPageSize;
  if (_source.staffTokenPresent()) q.organizationId = _source.chosenOrganizationId();
  q.openedById = _source.filterStaffId();
  if (!_searchText.isEmpty()) q.searchText = _searchText;
  return q;
}

QCoro::Task<std::optional<checks::JournalPage>> ChecksJournal::_loadRemotePage(QString direction,
                                                                              CheckPtr cursorCheck) {
  checks::ChecksV2Query q = baseQuery(direction);
  if (const std::optional<Json> cursor = cursorForCheck(cursorCheck.get())) {
    q.cursorPhase = text((*cursor)["phase"]);
    q.cursorDateTime = text((*cursor)["dateTime"]);
    q.cursorCheckTechnicalName = text((*cursor)["checkTechnicalName"]);
  }
  // The callback is copied into this coroutine's frame. If it is itself a coroutine lambda, its
  // captures live in the callable and not in its own frame, so the copy keeps them valid through
  // the wait even if the journal goes away.
  auto load = _source.loadPage;
  std::optional<checks::JournalPage> page = co_await load(std::move(q));
  co_return page;
}

// Collects one page of distinct matches, asking repeatedly because an answer may bring fewer
// checks than wanted while still reporting more. It ends when the page is full, the cloud has no
// more, or no cursor object came back. A failed request yields nothing, and matches gathered
// before it are dropped.
QCoro::Task<std::optional<ChecksJournal::SearchPage>> ChecksJournal::_loadRemoteSearchPage(
    QString direction, std::optional<Json> cursor) {
  const std::shared_ptr<bool> alive = _alive;
  std::map<QString, CheckPtr> table;
  bool more = false;
  Json lastCursor = cursor ? *cursor : Json(nullptr);
  while (int(table.size()) < kPageSize) {
    checks::ChecksV2Query q = baseQuery(direction);
    // Asks just for what is missing: with a page size of 50 and 30 checks in the table, the next
    // limit is 20.
    q.limit = kPageSize - int(table.size());
    q.searchText = _searchText;
    if (lastCursor.is_object()) {
      q.cursorPhase = text(lastCursor.value("phase", Json()));
      q.cursorDateTime = text(lastCursor.value("dateTime", Json()));
      q.cursorCheckTechnicalName = text(lastCursor.value("checkTechnicalName", Json()));
    }
    auto load = _source.loadPage;
    std::optional<checks::JournalPage> page = co_await load(std::move(q));
    if (!*alive || !page) co_return std::nullopt;
    for (const CheckPtr& c : page->checks) table[c->checkTechnicalName] = c;
    more = page->hasMore;
    lastCursor = page->searchCursor;
    if (!more || !lastCursor.is_object()) break;
    // "initial" describes the first request; the following ones continue from the returned cursor
    // towards older checks.
    if (direction == u"initial") direction = QStringLiteral("older");
  }
  // A full page counts as having more even if the last answer said no; a later request settles it.
  if (int(table.size()) >= kPageSize) more = true;
  SearchPage result;
  for (auto& [name, c] : table) result.checks.push_back(c);
  sortChecks(result.checks);
  result.hasMore = more;
  result.searchCursor = lastCursor;
  co_return result;
}

// Builds the first window of a terminal from its local checks, which must come sorted, and fills
// it up from the cloud when they are fewer than a page. If the cloud gives no page, the local
// checks stand alone; without any, there is no window and the caller keeps what it shows.
QCoro::Task<std::optional<ChecksJournal::FirstWindow>> ChecksJournal::_loadTerminalFirstPage(CheckList locals) {
  const std::shared_ptr<bool> alive = _alive;
  FirstWindow first;
  first.checks.assign(locals.begin(), locals.begin() + std::min<qsizetype>(kPageSize, qsizetype(locals.size())));
  first.more = true;
  if (!first.checks.empty() && first.checks.size() <= size_t(kPageSize) && locals.size() <= size_t(kPageSize) &&
      !isOpen(*first.checks.back())) {
    // All local checks fit and the last is closed, so older ones can exist just if its date is
    // later than the period's start.
    first.more = checkSortDate(*first.checks.back()) > _source.periodStart();
  }
  // A full local page needs no cloud request, so the first window appears without waiting for the
  // network.
  if (first.checks.size() == size_t(kPageSize)) co_return first;
  std::optional<checks::JournalPage> page = co_await _loadRemotePage(QStringLiteral("initial"), nullptr);
  if (!*alive) co_return std::nullopt;
  if (!page) {
    if (!first.checks.empty()) co_return first;
    co_return std::nullopt;
  }
  std::map<QString, CheckPtr> table;
  for (const CheckPtr& c : _preferTerminalLocalVersions(page->checks)) table[c->checkTechnicalName] = c;
  // Written after the cloud checks, so the local version wins for a shared name.
  for (const CheckPtr& c : first.checks) table[c->checkTechnicalName] = c;
  CheckList all;
  for (auto& [name, c] : table) all.push_back(c);
  sortChecks(all);
  FirstWindow result;
  // With a page size of 50, 20 local and 50 cloud checks sharing 5 names make 65. The list is cut
  // to 50 and more is true, whatever the cloud said.
  result.more = page->hasMore || all.size() > size_t(kPageSize);
  if (all.size() > size_t(kPageSize)) all.resize(kPageSize);
  result.checks = std::move(all);
  co_return result;
}

// ---- Full load -----------------------------------------------------------------------

QCoro::Task<void> ChecksJournal::loadChecks(bool showReload) {
  if (_closed) co_return;
  if (_isLoading) {
    // The running load read the checks before this call: it runs again once that
    // load ends, or a check stored meanwhile stays out of the window.
    _reloadWanted = _reloadWanted.value_or(false) || showReload;
    co_return;
  }
  if (!_searchText.isEmpty()) {
    // With a search text set, the search is the full load, and it manages its own flags and
    // generation.
    co_await _startSearch();
    co_return;
  }
  const std::shared_ptr<bool> alive = _alive;
  // Starting a full load or a search, or changing the text, raises the number. A full load or
  // search that wakes to a different one has been overtaken and must not write its result.
  const qint64 generation = ++_loadGeneration;
  _isLoading = true;
  _isInitialLoading = true;
  _showEdgeLoader = showReload;
  _loadingDirection = QStringLiteral("newer");
  clearPull();
  clearLoadedNote();
  _refreshEdgeOverlay();
  // The alive flag is tested first because the other two tests read members of the journal.
  auto current = [&] { return *alive && shown() && generation == _loadGeneration; };
  std::optional<FirstWindow> result;
  try {
    if (!_source.terminalMode()) {
      std::optional<checks::JournalPage> page = co_await _loadRemotePage(QStringLiteral("initial"), nullptr);
      if (page && *alive) {
        FirstWindow w;
        w.checks = page->checks;
        // The window must follow compareChecks, since its first and last checks serve as cursors
        // for the edge loads.
        sortChecks(w.checks);
        w.more = page->hasMore;
        result = std::move(w);
      }
    } else {
      CheckList locals = _terminalLocalChecks();
      if (locals.empty()) {
        // An empty local list may just not be filled yet, so the relay box is synced once and the
        // list read again before the cloud is asked.
        auto sync = _source.syncRelayBox;
        co_await sync();
        if (!*alive) co_return;
        locals = _terminalLocalChecks();
      }
      if (current()) result = co_await _loadTerminalFirstPage(std::move(locals));
    }
  } catch (...) {
    // An overtaken load leaves the flags alone, as they now belong to its successor; the error is
    // passed on in either case.
    if (*alive && generation == _loadGeneration) {
      _isLoading = _isInitialLoading = _showEdgeLoader = false;
      _loadingDirection.reset();
      clearPull();
      _refreshEdgeOverlay();
    }
    throw;
  }
  if (!*alive) co_return;
  if (result && current()) {
    _checksReloaded = true;
    _checks = std::move(result->checks);
    _hasOlder = result->more;
    _hasNewer = false;
    _setWindowStartsAtNewest(true);
    _isLoading = _isInitialLoading = _showEdgeLoader = false;
    _loadingDirection.reset();
    clearPull();
    _refreshEdgeOverlay();
    _view->repaint();
    // The view gets a turn to lay out the new checks before the jump to the top.
    co_await _view->endOfFrame();
    if (!*alive) co_return;
    // Tested again, because a new text or load may have come during that turn.
    if (generation == _loadGeneration && shown()) {
      _checksReloaded = false;
      _view->jumpToTop();
    }
  }
  // Reached with the flag still set when the load gave no window. The previous checks stay on
  // show, and just an empty window is repainted.
  if (generation == _loadGeneration && _isLoading) {
    _isLoading = _isInitialLoading = _showEdgeLoader = false;
    _loadingDirection.reset();
    _refreshEdgeOverlay();
    if (_checks.empty() && shown()) _view->repaint();
  }
  runWantedReload();
}

void ChecksJournal::runWantedReload() {
  if (!_reloadWanted || _isLoading || _closed) return;
  const bool showReload = *_reloadWanted;
  // Cleared before the start, because loadChecks runs at once up to its first wait and could come
  // back here and see the same wish again.
  _reloadWanted.reset();
  runJournalLoad(loadChecks(showReload));
}

// ---- Search ------------------------------------------------------------------------------

void ChecksJournal::searchChanged(const QString& text) {
  _searchDebounceTimer.stop();
  _reloadWanted.reset();  // the new text loads anew
  // Outdates a full load or search that is still waiting; the flags are reset below because that
  // load will no longer do it.
  ++_loadGeneration;
  _isLoading = _isInitialLoading = _showEdgeLoader = false;
  _loadingDirection.reset();
  clearPull();
  _remoteSearchAnswered = false;
  _remoteSearchHasMore = true;
  // The saved cursors belong to the previous text and would continue the wrong search.
  _searchCursors.clear();
  _hasNewer = false;
  _searchText = text;
  _refreshEdgeOverlay();
  // Clearing the text reloads at once; typed text waits for the debounce time, so that quick
  // typing sends one search.
  if (text.isEmpty()) {
    runJournalLoad(loadChecks(false));
    return;
  }
  _searchDebounceTimer.startSingleShot(kSearchDebounceMs, [this, text] {
    if (shown() && _searchText == text) runJournalLoad(_startSearch());
  });
}

// Replaces the window with matches for the current text. In terminal mode the relay box is synced
// and local matches are found first, then the cloud is asked. If the cloud gives no page there,
// the local matches are shown and _remoteSearchAnswered stays false, which lets a later pull for
// older checks ask for the initial page again.
QCoro::Task<void> ChecksJournal::_startSearch() {
  if (_searchText.isEmpty() || _closed) co_return;
  const std::shared_ptr<bool> alive = _alive;
  const qint64 generation = ++_loadGeneration;
  _isLoading = _isInitialLoading = _showEdgeLoader = true;
  _loadingDirection = QStringLiteral("newer");
  clearPull();
  clearLoadedNote();
  _remoteSearchAnswered = false;
  _remoteSearchHasMore = true;
  _searchCursors.clear();
  _hasNewer = false;
  _refreshEdgeOverlay();
  auto current = [&] { return *alive && shown() && generation == _loadGeneration; };
  // Leaves the flags untouched if a newer load owns them; otherwise it clears them and starts a
  // reload that was asked for meanwhile.
  auto finish = [&] {
    if (*alive && generation == _loadGeneration) {
      _isLoading = _isInitialLoading = _showEdgeLoader = false;
      _loadingDirection.reset();
      _refreshEdgeOverlay();
      runWantedReload();
    }
  };
  const bool terminal = _source.terminalMode();
  CheckList locals;
  if (terminal) {
    auto sync = _source.syncRelayBox;
    co_await sync();
    if (!current()) co_return finish();
    CheckList matches = co_await localSearchMatchesOffThread();
    // The text or the period may have moved on while the worker was matching, so a match list of
    // an overtaken search is dropped.
    if (!current()) co_return finish();
    locals = std::move(matches);
  }
  std::optional<SearchPage> page = co_await _loadRemoteSearchPage(QStringLiteral("initial"), std::nullopt);
  if (!current()) co_return finish();
  std::map<QString, CheckPtr> table;
  // Takes just the first page of local matches; localSortsAfter below makes sure the remaining
  // ones still count as older.
  for (size_t i = 0; i < locals.size() && i < size_t(kPageSize); ++i) table[locals[i]->checkTechnicalName] = locals[i];
  if (page) {
    for (const CheckPtr& c : _preferTerminalLocalVersions(page->checks)) table[c->checkTechnicalName] = c;
    _remoteSearchAnswered = true;
    _remoteSearchHasMore = page->hasMore;
  } else if (!terminal) {
    // Without local checks to fall back on, a missing page leaves the previous window in place.
    co_return finish();
  }
  CheckList window;
  for (auto& [name, c] : table) window.push_back(c);
  sortChecks(window);
  bool more = _remoteSearchHasMore;
  if (!window.empty() && localSortsAfter(locals, *window.back())) more = true;
  if (window.size() > size_t(kWindowLimit)) {
    window.resize(kWindowLimit);
    more = true;
  }
  _checks = std::move(window);
  _hasOlder = more;
  _hasNewer = false;
  _setWindowStartsAtNewest(true);
  if (page && page->searchCursor.is_object() && !_checks.empty()) {
    // Kept under the name of the window's last check: _loadSearchPage looks it up by that name and
    // continues from the cloud's own cursor instead of one made from the check.
    _searchCursors[_checks.back()->checkTechnicalName] = page->searchCursor;
  }
  // Called before the jump, as it may start a wanted reload. That raises the generation, and the
  // jump below is then skipped.
  finish();
  _view->repaint();
  co_await _view->endOfFrame();
  if (current()) _view->jumpToTop();
}

// ---- Loads at an edge --------------------------------------------------------------------

void ChecksJournal::endEdgeLoad() {
  _ignoreScrollNotifications = false;
  _isLoading = _showEdgeLoader = false;
  _loadingDirection.reset();
  if (shown()) {
    _pullDistance = 0;
    _pullDirection.reset();
    _refreshEdgeOverlay();
  }
  runWantedReload();
}

// Chooses the load for an edge: the search variant with a text set, a refresh from the top when
// nothing newer is known, and a full load for an empty window. Otherwise it extends the window
// from its first or last check.
QCoro::Task<void> ChecksJournal::_loadChecksPage(QString direction) {
  if (_isLoading || _closed) co_return;
  if (!_searchText.isEmpty()) {
    co_await _loadSearchPage(direction);
    co_return;
  }
  if (direction == u"newer" && !_hasNewer) {
    co_await _refreshChecksFromTop();
    co_return;
  }
  if (_checks.empty()) {
    co_await loadChecks(false);
    co_return;
  }
  // The first check before the load; finishEdgeLoad scrolls back to its chunk after newer checks
  // were put above it.
  const std::optional<QString> anchor = _checks.front()->checkTechnicalName;
  auto loadPage = [this, direction](std::set<QString> before) -> QCoro::Task<std::optional<int>> {
    const std::shared_ptr<bool> alive = _alive;
    const bool older = direction == u"older";
    const CheckPtr cursorCheck = older ? _checks.back() : _checks.front();
    CheckList incoming;
    CheckList beyond;
    if (_source.terminalMode()) {
      for (const CheckPtr& c : _terminalLocalChecks()) {
        const int cmp = compareChecks(*c, *cursorCheck);
        // Keeps the local checks strictly past the window's edge. If there are any, they form the
        // page and the cloud is not asked this time.
        if (older ? cmp > 0 : cmp < 0) beyond.push_back(c);
      }
    }
    if (!beyond.empty()) {
      if (older) {
        incoming.assign(beyond.begin(), beyond.begin() + std::min<qsizetype>(kPageSize, qsizetype(beyond.size())));
        const sales::Check& last = *incoming.back();
        _hasOlder = beyond.size() > size_t(kPageSize) || isOpen(last) || checkSortDate(last) > _source.periodStart();
        // From now on a pull for newer checks continues from the window's first check instead of
        // refreshing from the top.
        _hasNewer = true;
      } else {
        // Of the newer checks the ones nearest the window are its last ones: with 70 of them and a
        // page of 50, from is 20, entries 20 to 69 are taken and _hasNewer stays true. Taking the
        // first 50 would leave a gap.
        const qsizetype from = std::max<qsizetype>(0, qsizetype(beyond.size()) - kPageSize);
        incoming.assign(beyond.begin() + from, beyond.end());
        _hasNewer = beyond.size() > size_t(kPageSize);
        _setWindowStartsAtNewest(!_hasNewer);
        _hasOlder = true;
      }
    } else {
      std::optional<checks::JournalPage> page = co_await _loadRemotePage(direction, cursorCheck);
      if (!*alive) co_return std::nullopt;
      if (page) {
        incoming = _preferTerminalLocalVersions(page->checks);
        if (older) {
          _hasOlder = page->hasMore;
          _hasNewer = true;
        } else {
          _hasNewer = page->hasMore;
          _setWindowStartsAtNewest(!_hasNewer);
          _hasOlder = true;
        }
      }
    }
    if (!incoming.empty()) _mergeChecks(incoming);
    co_return addedSince(before);
  };
  // loadPage moves into the coroutine's frame, which keeps the lambda's captures valid while its
  // own coroutine waits.
  QCoro::Task<void> running = _runEdgeLoad(direction, anchor, std::move(loadPage));
  co_await std::move(running);
}

// Brings the view in line after a page was merged: restores the scroll position, shows the note,
// waits for the list to settle, then trims the window. The order matters, since the positions and
// heights come from the view and need a finished layout.
QCoro::Task<void> ChecksJournal::finishEdgeLoad(QString direction, std::optional<QString> anchor, int added) {
  const std::shared_ptr<bool> alive = _alive;
  _view->repaint();
  co_await _view->endOfFrame();
  if (!*alive) co_return;
  if (direction == u"newer" && added > 0 && anchor && shown()) {
    const auto at = std::find_if(_checks.begin(), _checks.end(),
                                 [&](const CheckPtr& c) { return c->checkTechnicalName == *anchor; });
    if (at != _checks.end()) {
      const size_t index = size_t(at - _checks.begin());
      // Rounds down to the chunk's first index: with chunks of 10, index 23 gives start 20 and end
      // 29.
      const size_t chunkStart = index / kChunkSize * kChunkSize;
      const size_t chunkEnd = std::min(chunkStart + kChunkSize, _checks.size()) - 1;
      const QString key = _checks[chunkStart]->checkTechnicalName + u'|' + _checks[chunkEnd]->checkTechnicalName;
      if (const std::optional<double> top = _view->chunkTop(key)) {
        _ignoreScrollNotifications = true;
        // The upper bound is never below the lower one, as clamp requires. Notices are ignored
        // around the jump so that it is not taken for a pull.
        _view->jumpTo(std::clamp(*top, _view->minExtent(), std::max(_view->minExtent(), _view->maxExtent())));
        _ignoreScrollNotifications = false;
      }
    }
  }
  if (added > 0) showLoadedNote(direction, added);
  // Settle: the list springs back before anything is trimmed.
  for (int step = 0; step < kSettleSteps && shown(); ++step) {
    const double o = _view->offset();
    if (!_view->isScrolling() && o >= _view->minExtent() && o <= _view->maxExtent()) break;
    co_await delay(kSettleStepMs);
    if (!*alive) co_return;
  }
  if (shown() && _checks.size() > size_t(kWindowLimit)) {
    co_await _view->endOfFrame();
    if (!*alive || !shown()) co_return;
    // Rounds the excess up to whole chunks: with 230 checks, a limit of 200 and chunks of 20, k is
    // 2 and 40 checks go, leaving 190. Cutting whole chunks from the front keeps the borders, and
    // so the keys, of the ones that remain.
    const int k = int((_checks.size() - kWindowLimit + kChunkSize - 1) / kChunkSize);
    const size_t remove = std::min(size_t(k) * kChunkSize, _checks.size());
    if (direction == u"older") {
      double height = 0;
      const std::vector<QString> keys = chunkKeys(_checks);
      // A chunk for which the view gives no height counts as zero.
      for (int i = 0; i < k && i < int(keys.size()); ++i) height += _view->chunkHeight(keys[size_t(i)]).value_or(0);
      _ignoreScrollNotifications = true;
      // Removing checks above the visible part moves the rest up, so the offset drops by the same
      // height and the visible rows keep their place.
      _view->jumpTo(std::clamp(_view->offset() - height, _view->minExtent(),
                               std::max(_view->minExtent(), _view->maxExtent())));
      _checks.erase(_checks.begin(), _checks.begin() + qsizetype(remove));
      if (remove > 0) _setWindowStartsAtNewest(false);
      _hasNewer = true;
    } else {
      _ignoreScrollNotifications = true;
      // Trimming below the visible part needs no change of the offset.
      _checks.resize(_checks.size() - remove);
      _hasOlder = true;
    }
    _view->repaint();
    // Notices stay ignored until the view has had a turn with the shorter list.
    co_await _view->endOfFrame();
    if (!*alive) co_return;
    _ignoreScrollNotifications = false;
  }
}

// Loads the first page again and merges it into the window, so new checks appear on top while
// older ones already loaded remain, up to the window limit. In terminal mode the relay box is
// synced first, so the local list is fresh when it is read.
QCoro::Task<void> ChecksJournal::_refreshChecksFromTop() {
  if (_isLoading || _closed) co_return;
  const std::shared_ptr<bool> alive = _alive;
  const std::set<QString> before = windowNames();
  _isLoading = _showEdgeLoader = true;
  _loadingDirection = QStringLiteral("newer");
  clearPull();
  clearLoadedNote();
  _refreshEdgeOverlay();
  try {
    std::optional<CheckList> result;
    std::optional<bool> more;
    if (!_source.terminalMode()) {
      std::optional<checks::JournalPage> page = co_await _loadRemotePage(QStringLiteral("initial"), nullptr);
      if (!*alive) co_return;
      if (page) {
        result = page->checks;
        more = page->hasMore;
      }
    } else {
      auto sync = _source.syncRelayBox;
      co_await sync();
      if (!*alive) co_return;
      std::optional<FirstWindow> first = co_await _loadTerminalFirstPage(_terminalLocalChecks());
      if (!*alive) co_return;
      if (first) {
        result = std::move(first->checks);
        more = first->more;
      }
    }
    if (!shown()) {
      endEdgeLoad();
      co_return;
    }
    if (result && !result->empty()) {
      int added = 0;
      // Counted against the names from before the load and ahead of the trimming, so the note
      // tells what the page brought.
      for (const CheckPtr& c : *result) added += before.count(c->checkTechnicalName) ? 0 : 1;
      _mergeChecks(*result);
      if (_checks.size() > size_t(kWindowLimit)) _checks.resize(kWindowLimit);
      _hasNewer = false;
      _setWindowStartsAtNewest(true);
      // A window longer than one page also counts as having older checks, since the answer speaks
      // just for the first page.
      _hasOlder = more.value_or(_hasOlder) || _checks.size() > size_t(kPageSize);
      _view->repaint();
      if (added > 0) showLoadedNote(QStringLiteral("newer"), added);
    }
  } catch (...) {
    // The flags are released before the error goes on, or no further load could start.
    if (*alive) endEdgeLoad();
    throw;
  }
  endEdgeLoad();
}

QCoro::Task<void> ChecksJournal::_loadSearchPage(QString direction) {
  if (_isLoading || _closed) co_return;
  // A newer page starts from the window's first check, which an empty window does not have.
  if (direction == u"newer" && _checks.empty()) co_return;
  const std::optional<QString> anchor =
      _checks.empty() ? std::nullopt : std::optional<QString>(_checks.front()->checkTechnicalName);
  auto loadPage = [this, direction](std::set<QString> before) -> QCoro::Task<std::optional<int>> {
    const std::shared_ptr<bool> alive = _alive;
    const bool older = direction == u"older";
    CheckList locals;
    CheckList localPart;
    if (_source.terminalMode()) {
      CheckList matches = co_await localSearchMatchesOffThread();
      if (!*alive) co_return std::nullopt;
      locals = std::move(matches);
      if (_checks.empty()) {
        localPart.assign(locals.begin(), locals.begin() + std::min<qsizetype>(kPageSize, qsizetype(locals.size())));
      } else {
        const CheckPtr cursorCheck = older ? _checks.back() : _checks.front();
        CheckList beyond;
        for (const CheckPtr& c : locals) {
          const int cmp = compareChecks(*c, *cursorCheck);
          if (older ? cmp > 0 : cmp < 0) beyond.push_back(c);
        }
        // Keeps the page nearest the window: the first matches when going older, the last ones
        // when going newer.
        if (beyond.size() > size_t(kPageSize)) {
          if (older) {
            beyond.resize(kPageSize);
          } else {
            beyond.erase(beyond.begin(), beyond.end() - kPageSize);
          }
        }
        localPart = std::move(beyond);
      }
    }
    std::optional<SearchPage> page;
    if (older) {
      if (_remoteSearchAnswered && !_checks.empty()) {
        const QString lastName = _checks.back()->checkTechnicalName;
        const auto saved = _searchCursors.find(lastName);
        // Prefers the cursor the cloud returned for this last check; without one, as after local
        // checks moved the edge, the position is made from the check itself.
        std::optional<Json> cursor =
            saved != _searchCursors.end() ? std::optional<Json>(saved->second) : cursorForCheck(_checks.back().get());
        page = co_await _loadRemoteSearchPage(direction, std::move(cursor));
      } else {
        // The cloud has not answered this search yet, or the window is empty, so there is no cloud
        // position to continue from.
        page = co_await _loadRemoteSearchPage(QStringLiteral("initial"), std::nullopt);
      }
    } else {
      page = co_await _loadRemoteSearchPage(direction, cursorForCheck(_checks.front().get()));
    }
    if (!*alive) co_return std::nullopt;
    // Merged before the cloud page is looked at, so local matches show up even if the cloud gave
    // none.
    if (!localPart.empty()) _mergeChecks(localPart);
    if (!page) {
      if (older) {
        // Without a cloud answer the local matches alone decide whether there is more.
        _hasOlder = !_checks.empty() && localSortsAfter(locals, *_checks.back());
        _hasNewer = true;
      } else {
        _hasNewer = !_checks.empty() && localSortsBefore(locals, *_checks.front());
        _hasOlder = true;
      }
    } else {
      _mergeChecks(_preferTerminalLocalVersions(page->checks));
      _remoteSearchAnswered = true;
      if (older) {
        _remoteSearchHasMore = page->hasMore;
        if (page->searchCursor.is_object() && !_checks.empty()) {
          // Saved after the merge, because the key must be the name of the new last check.
          _searchCursors[_checks.back()->checkTechnicalName] = page->searchCursor;
        }
        _hasOlder = _remoteSearchHasMore || (!_checks.empty() && localSortsAfter(locals, *_checks.back()));
        _hasNewer = true;
      } else {
        _hasNewer = page->hasMore || (!_checks.empty() && localSortsBefore(locals, *_checks.front()));
        _hasOlder = true;
      }
    }
    const int added = addedSince(before);
    // If neither the cloud nor the local list gave anything, the window's start is left as it was
    // reported.
    if (!older && (page || !localPart.empty())) _setWindowStartsAtNewest(!_hasNewer);
    co_return added;
  };
  QCoro::Task<void> running = _runEdgeLoad(direction, anchor, std::move(loadPage));
  co_await std::move(running);
}

// Shared frame for the edge loads: sets the flags, runs loadPage with the names shown before it,
// and hands the number of new checks to finishEdgeLoad. Callers must have made sure that no other
// load is running.
QCoro::Task<void> ChecksJournal::_runEdgeLoad(QString direction, std::optional<QString> anchor,
                                              std::function<QCoro::Task<std::optional<int>>(std::set<QString>)> loadPage) {
  const std::shared_ptr<bool> alive = _alive;
  std::set<QString> before = windowNames();
  _isLoading = _showEdgeLoader = true;
  _loadingDirection = direction;
  clearPull();
  clearLoadedNote();
  _refreshEdgeOverlay();
  try {
    QCoro::Task<std::optional<int>> loading = loadPage(std::move(before));
    const std::optional<int> added = co_await std::move(loading);
    // The page loaders return no number just when the journal is gone, so there are no flags left
    // to reset.
    if (!added || !*alive) co_return;
    co_await finishEdgeLoad(direction, anchor, *added);
    if (!*alive) co_return;
  } catch (...) {
    if (*alive) endEdgeLoad();
    throw;
  }
  endEdgeLoad();
}

// ---- Pull gesture ----------------------------------------------------------------------------

void ChecksJournal::_handleScrollNotification(const ScrollNotice& notice) {
  if (_ignoreScrollNotifications) return;
  using Kind = ScrollNotice::Kind;
  auto startLoad = [this](const QString& edge) { runJournalLoad(_loadChecksPage(edge)); };
  if (notice.kind == Kind::start) {
    if (!_isLoading && shown()) {
      clearPull();
      _refreshEdgeOverlay();
    }
    return;
  }
  if (notice.kind == Kind::end) {
    if (_pullArmed && !_isLoading) {
      // Disarmed before the load starts, so one pull cannot start two.
      _pullArmed = false;
      if (_pullDirection && _canLoadDirection(*_pullDirection)) startLoad(*_pullDirection);
    } else if (!_isLoading) {
      clearPull();
      _refreshEdgeOverlay();
    }
    return;
  }
  // Starts from the known direction, so the overlay keeps its edge while the list springs back
  // inside its extents.
  std::optional<QString> edge = _pullDirection ? _pullDirection : _loadingDirection;
  const double offset = _view->offset();
  const double minE = _view->minExtent();
  // With content shorter than the view the upper extent could lie below the lower one; then both
  // edges fall together.
  const double maxE = std::max(minE, _view->maxExtent());
  double distance = 0;
  // With a lower extent of 0, an offset of -120 is a distance of 120 towards newer, which is past
  // the threshold of 100.
  if (offset < minE) {
    edge = QStringLiteral("newer");
    distance = minE - offset;
  } else if (offset > maxE) {
    edge = QStringLiteral("older");
    distance = offset - maxE;
  }
  // At rest inside the extents: a leftover pull is cleared, and the overlay is refreshed just if
  // there was one.
  if (distance == 0 && !_isLoading && !notice.dragging) {
    if (_pullDistance != 0 || _pullDirection || _pullArmed) {
      clearPull();
      _refreshEdgeOverlay();
    }
    return;
  }
  if (!notice.dragging || _isLoading) {
    if (notice.dragging && _isLoading) return;
    if (!notice.dragging && !_pullDirection && !_isLoading) return;
    if (std::abs(distance - _pullDistance) > kPullTolerance) {
      _pullDistance = distance;
      _refreshEdgeOverlay();
    }
    // The finger has left an armed pull, so the load starts while the list is still springing
    // back.
    if (_pullArmed && !_isLoading) {
      _pullArmed = false;
      if (edge && _canLoadDirection(*edge)) startLoad(*edge);
    }
    return;
  }
  // A direction with nothing to load shows no pull and cannot arm.
  if (edge && !_canLoadDirection(*edge)) {
    edge.reset();
    distance = 0;
  }
  // Worked out anew on each drag update, so going back from 120 to 80 before letting go disarms
  // the pull.
  const bool armed = edge.has_value() && distance >= kPullThreshold;
  // The overlay is refreshed for a new edge, a change of the armed state or a movement above the
  // tolerance.
  if (edge == _pullDirection && std::abs(distance - _pullDistance) <= kPullTolerance && armed == _pullArmed) return;
  _pullDirection = edge;
  _pullDistance = distance;
  _pullArmed = armed;
  _refreshEdgeOverlay();
}

}  // namespace zelmora::journal
