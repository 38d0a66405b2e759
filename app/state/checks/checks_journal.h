#pragma once
// The checks journal's window, without widgets: which checks the journal list
// holds (at most 60 after a load, open checks first, then newest first), how
// it fills in terminal mode (local checks first, the cloud journal for what the
// terminal does not hold) and in staff mode (the cloud alone), the loads at
// either edge, the refresh from the top, the search with its saved cursors,
// load generations and the trims in chunks of 30. The list widget hands it a
// JournalView for what needs the screen (frames, measuring, scrolling).

#include "records/sales_fwd.h"
#include "services/checks/checks_repository.h"
#include "utils/clock.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zelmora {

class AppStateModel;

namespace journal {

using CheckPtr = std::shared_ptr<sales::Check>;
using CheckList = std::vector<CheckPtr>;

inline constexpr int kPageSize = 30;
inline constexpr int kChunkSize = 30;
inline constexpr int kWindowLimit = 60;
inline constexpr qint64 kLoadedNoteMs = 650;
inline constexpr qint64 kSettleStepMs = 16;
inline constexpr int kSettleSteps = 125;
inline constexpr qint64 kSearchDebounceMs = 350;

// closedDateTime, else createdDateTime, else the epoch's start in local time.
DateTime checkSortDate(const sales::Check& check);
// Negative when a lists first: open before closed, later sort date, greater technical name.
int compareChecks(const sales::Check& a, const sales::Check& b);
void sortChecks(CheckList& checks);
// {"phase", "dateTime", "checkTechnicalName"} of a check; none without one.
std::optional<Json> cursorForCheck(const sales::Check* check);
bool matchesSearch(const sales::Check& check, const QString& searchText);
// "first|last" technical names of each chunk of 30 from the window's start.
std::vector<QString> chunkKeys(const CheckList& window);

// What the window reads of the app state, and the calls it makes.
struct JournalSource {
  std::function<bool()> terminalMode;       // a terminal token is stored
  std::function<bool()> staffTokenPresent;  // a staff member's own sign-in
  std::function<std::optional<QString>()> chosenOrganizationId;  // none: all organizations
  std::function<std::optional<QString>()> filterStaffId;
  std::function<DateTime()> periodStart;
  std::function<DateTime()> periodEnd;
  std::function<std::optional<QString>()> terminalOrganization;
  std::function<const CheckList&()> localChecks;
  std::function<CheckPtr(const QString& name)> localCheckByName;
  std::function<QCoro::Task<void>()> syncRelayBox;
  std::function<QCoro::Task<std::optional<checks::JournalPage>>(checks::ChecksV2Query)> loadPage;

  static JournalSource fromAppState(AppStateModel& model);
};

// What the window needs of the list on screen. The default answers suit a
// window without a screen (tests, benchmarks): always shown, nothing laid out.
class JournalView {
 public:
  virtual ~JournalView() = default;
  virtual bool onScreen() const { return true; }
  // The window changed: rebuild the cards (not the pills).
  virtual void repaint() {}
  // Repaint the edge pills alone.
  virtual void refreshOverlay() {}
  // Resumes after the next frame was laid out.
  virtual QCoro::Task<void> endOfFrame();
  virtual void windowStartsAtNewestChanged(bool) {}
  virtual void jumpToTop() {}
  // The scroll position and its range.
  virtual double offset() const { return 0; }
  virtual double minExtent() const { return 0; }
  virtual double maxExtent() const { return 0; }
  virtual bool isScrolling() const { return false; }
  virtual void jumpTo(double) {}
  // A chunk's laid-out height and top within the list; none while it is not laid out.
  virtual std::optional<double> chunkHeight(const QString&) const { return std::nullopt; }
  virtual std::optional<double> chunkTop(const QString&) const { return std::nullopt; }
};

class ChecksJournal final {
 public:
  ChecksJournal(JournalSource source, JournalView* view = nullptr);
  ~ChecksJournal();
  ChecksJournal(const ChecksJournal&) = delete;
  ChecksJournal& operator=(const ChecksJournal&) = delete;

  // ---- Operations -------------------------------------------------------
  QCoro::Task<void> loadChecks(bool showReload = false);
  QCoro::Task<void> _startSearch();
  QCoro::Task<void> _loadChecksPage(QString direction);
  QCoro::Task<void> _refreshChecksFromTop();
  QCoro::Task<void> _loadSearchPage(QString direction);
  // A new search text: idle again at once; a non-empty text searches after
  // 350 ms if it still stands, an empty one reloads the journal at once.
  void searchChanged(const QString& text);
  bool _canLoadDirection(const QString& direction) const;
  // The list left the screen: timers stop, nothing more starts.
  void close();

  // ---- Pull gesture ------------------------------------------------------
  struct ScrollNotice {
    enum class Kind { start, update, end };
    Kind kind = Kind::update;
    bool dragging = false;
  };
  void _handleScrollNotification(const ScrollNotice& notice);

  // ---- Pieces ---------------------------------------------------------------
  bool _checkInSelectedRange(const sales::Check& check) const;
  bool _checkMatchesCurrentFilters(const sales::Check& check) const;
  CheckList _terminalLocalChecks() const;
  CheckList _terminalLocalSearchChecks() const;
  CheckList _preferTerminalLocalVersions(const CheckList& cloudChecks) const;
  void _mergeChecks(const CheckList& incoming);

  // ---- State ----------------------------------------------------------------
  const CheckList& checks() const { return _checks; }
  bool isLoading() const { return _isLoading; }
  bool isInitialLoading() const { return _isInitialLoading; }
  bool showEdgeLoader() const { return _showEdgeLoader; }
  const std::optional<QString>& loadingDirection() const { return _loadingDirection; }
  bool hasOlder() const { return _hasOlder; }
  bool hasNewer() const { return _hasNewer; }
  bool windowStartsAtNewest() const { return _windowStartsAtNewest; }
  const std::optional<QString>& pullDirection() const { return _pullDirection; }
  double pullDistance() const { return _pullDistance; }
  bool pullArmed() const { return _pullArmed; }
  bool ignoreScrollNotifications() const { return _ignoreScrollNotifications; }
  const std::optional<QString>& loadedDirection() const { return _loadedDirection; }
  int loadedCount() const { return _loadedCount; }
  qint64 loadGeneration() const { return _loadGeneration; }
  const QString& searchText() const { return _searchText; }
  bool remoteSearchAnswered() const { return _remoteSearchAnswered; }
  bool remoteSearchHasMore() const { return _remoteSearchHasMore; }
  const std::map<QString, Json>& searchCursors() const { return _searchCursors; }
  bool checksReloaded() const { return _checksReloaded; }
  void clearChecksReloaded() { _checksReloaded = false; }
  bool searchPending() const { return _searchDebounceTimer.isActive(); }
  // Drops saved cursors of checks that left the window (the view calls it at each build).
  void forgetLeftChecks();

  void setView(JournalView* view) { _view = view ? view : &_noView; }
  void setOnWindowStartsAtNewestChanged(std::function<void(bool)> fn) { _onAtNewest = std::move(fn); }

 private:
  struct FirstWindow {
    CheckList checks;
    bool more = true;
  };
  struct SearchPage {
    CheckList checks;
    bool hasMore = false;
    Json searchCursor;
  };
  bool shown() const { return !_closed && _view->onScreen(); }
  CheckList filteredLocalChecks(bool searchOnly) const;
  QCoro::Task<CheckList> localSearchMatchesOffThread() const;
  QCoro::Task<std::optional<checks::JournalPage>> _loadRemotePage(QString direction, CheckPtr cursorCheck);
  QCoro::Task<std::optional<SearchPage>> _loadRemoteSearchPage(QString direction, std::optional<Json> cursor);
  QCoro::Task<std::optional<FirstWindow>> _loadTerminalFirstPage(CheckList locals);
  checks::ChecksV2Query baseQuery(const QString& direction) const;
  void _setWindowStartsAtNewest(bool value);
  void _refreshEdgeOverlay() { if (shown()) _view->refreshOverlay(); }
  void clearPull();
  void clearLoadedNote();
  void showLoadedNote(const QString& direction, int count);
  std::set<QString> windowNames() const;
  int addedSince(const std::set<QString>& before) const;
  // One edge load: the loader shown, `loadPage` merging a page (the count it
  // added, none once the journal is gone), then finishEdgeLoad.
  QCoro::Task<void> _runEdgeLoad(QString direction, std::optional<QString> anchor,
                                 std::function<QCoro::Task<std::optional<int>>(std::set<QString>)> loadPage);
  // The merged window painted, then anchoring, the note, settling, trimming and the end of an edge load.
  QCoro::Task<void> finishEdgeLoad(QString direction, std::optional<QString> anchor, int added);
  void endEdgeLoad();
  // A reload asked while another load ran starts once that load has ended.
  void runWantedReload();
  bool localSortsAfter(const CheckList& locals, const sales::Check& check) const;
  bool localSortsBefore(const CheckList& locals, const sales::Check& check) const;

  JournalSource _source;
  JournalView _noView;
  JournalView* _view;
  std::function<void(bool)> _onAtNewest;
  bool _closed = false;

  CheckList _checks;
  bool _isLoading = false;
  bool _isInitialLoading = false;
  bool _showEdgeLoader = false;
  std::optional<QString> _loadingDirection;
  bool _hasOlder = true;
  bool _hasNewer = false;
  bool _windowStartsAtNewest = true;
  std::optional<QString> _pullDirection;
  double _pullDistance = 0;
  bool _pullArmed = false;
  bool _ignoreScrollNotifications = false;
  std::optional<QString> _loadedDirection;
  int _loadedCount = 0;
  ClockTimer _loadedNoteTimer;
  ClockTimer _searchDebounceTimer;
  qint64 _loadGeneration = 0;
  QString _searchText;
  bool _remoteSearchAnswered = false;
  bool _remoteSearchHasMore = true;
  std::map<QString, Json> _searchCursors;
  bool _checksReloaded = false;
  std::optional<bool> _reloadWanted;  // its showReload
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace journal
}  // namespace zelmora
