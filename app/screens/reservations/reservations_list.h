#pragma once
// The body of the reservations tab and of the reservation archive: loads the
// reservations of a period (or of the archive's date bar) through its own
// reservation store, narrowed by organization, hall and search, and shows
// them as cards grouped by day or as one timeline per day and organization.
// Pages further results as the user scrolls (the timeline fetches every page
// at once), drops answers that arrive after the filters changed, keeps the
// hour slot picked on a timeline and offers the button that creates a
// reservation from it. Repaints every 30 s so due marks and the current-time
// line move on; reloads when the app returns to the foreground.

#include "components/screen.h"
#include "records/sales_fwd.h"
#include "services/reservations/reservation_timeline_layout.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::reservations {
class ReservationsRepository;
}

namespace zelmora::ui {

class LoadingWidget;
class PullToRefresh;
class ReservationListItem;
class ReservationsTimeline;

struct ReservationsListInputs {
  bool isArchive = false;
  int period = 0;  // 0 today, 1 tomorrow, 2 future
  bool isTimeline = false;
  std::function<void(std::map<QString, int> periodCounts)> onPeriodCounts;
};

class ReservationsList final : public Screen {
  Q_OBJECT

 public:
  using ReservationPtr = std::shared_ptr<sales::Reservation>;
  using RepositoryPtr = std::shared_ptr<reservations::ReservationsRepository>;

  static constexpr int topGap = 65;     // the page's bar over the top of the list
  static constexpr int bottomGap = 105;  // the page's floating bar over its bottom
  static constexpr int searchDelayMs = 300;
  static constexpr int repaintIntervalMs = 30000;
  static constexpr int pagingRoom = 100;  // a page is fetched when less than this remains below

  ReservationsList(AppStateModel& model, ReservationsListInputs inputs, QWidget* parent = nullptr);
  ~ReservationsList() override;

  // The page's new inputs: a changed archive flag, period or view reloads.
  void setInputs(ReservationsListInputs inputs);
  const ReservationsListInputs& inputs() const { return _inputs; }

  // A plain load starts over; `loadMore` appends the next page.
  QCoro::Task<void> loadReservations(bool loadMore = false);
  void hallChanged(std::optional<QString> hallId);
  void searchChanged(const QString& text);
  void selectTimelineSlot(std::shared_ptr<sales::GuestTable> table, DateTime slotStart, bool extend);
  void applicationStateChanged(Qt::ApplicationState state);
  // Opens the editor for a new reservation from the selected slot.
  void createFromSlot();

  // ---- What the page, tests and benchmarks read ----
  bool isLoading() const { return _isLoading; }
  bool loadFailed() const { return _loadFailed; }
  const std::vector<ReservationPtr>& loadedReservations() const { return _loadedReservations; }
  const Json& dateRanges() const { return _dateRanges; }
  const std::optional<QString>& nextCursor() const { return _nextCursor; }
  int loadGeneration() const { return _loadGeneration; }
  const QString& searchText() const { return _searchText; }
  const std::optional<QString>& selectedHallId() const { return _selectedHallId; }
  const std::optional<reservations::TimelineSlot>& selection() const { return _selection; }
  // Store calls made by loads (pages included).
  int requestCount() const { return _requests; }
  const RepositoryPtr& repository() const { return _repository; }

  ReservationListItem* card(const QString& reservationId) const;
  int cardCount() const { return int(_cards.size()); }
  std::vector<ReservationsTimeline*> timelines() const;
  ReservationsTimeline* timeline(const QDate& day, const QString& organizationId) const;
  QStringList dayHeaders() const;
  // The centred message of the empty view, empty while it is not shown.
  QString emptyText() const;
  QPushButton* createButton() const { return _createButton; }
  QScrollArea* scrollArea() const { return _scroll; }
  PullToRefresh* refresher() const { return _refresher; }
  int repaintCount() const { return _repaints; }

  // Repaints without loading (the 30 s timer).
  void repaintTick();

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showContent();
  // One place of the column: a widget, or a stretch when none.
  struct Placed {
    QWidget* widget = nullptr;
    int stretch = 0;
    Qt::Alignment alignment;
    bool operator==(const Placed&) const = default;
  };
  // Puts the column in the order of `plan`; a column already in that order is left as it is.
  void placeColumn(std::vector<Placed> plan);
  void placeCreateButton();
  void pinHeaders();
  void maybeLoadMore();
  bool allowAllOrganizations() const;
  bool slotPickingFor(const QString& organizationId) const;
  void openEditor(const ReservationPtr& reservation);
  // A day's header: one of `reusable` that reads the same, else a new one.
  QWidget* dayHeader(const QDate& day, std::vector<QWidget*>& reusable);

  AppStateModel& _model;
  ReservationsListInputs _inputs;

  bool _isLoading = true;
  bool _loadFailed = false;
  std::vector<ReservationPtr> _loadedReservations;
  Json _dateRanges = Json::object();
  std::optional<QString> _nextCursor;
  int _loadGeneration = 0;
  QString _searchText;
  std::optional<QString> _selectedHallId;
  std::optional<reservations::TimelineSlot> _selection;
  RepositoryPtr _repository;
  ClockTimer* _searchDebounceTimer = nullptr;
  ClockTimer* _refreshTimer = nullptr;

  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QVBoxLayout* _column = nullptr;
  PullToRefresh* _refresher = nullptr;
  QPushButton* _createButton = nullptr;
  QLabel* _emptyLabel = nullptr;
  LoadingWidget* _emptyLoading = nullptr;
  LoadingWidget* _moreLoading = nullptr;
  QLabel* _moreError = nullptr;
  std::map<QString, ReservationListItem*> _cards;
  std::map<std::pair<QDate, QString>, QPointer<ReservationsTimeline>> _timelines;
  std::vector<QWidget*> _headers;
  std::vector<Placed> _placed;
  int _requests = 0;
  int _repaints = 0;
  bool _repaintDue = false;  // a repaint tick came while the list was hidden
  int _lastScrollValue = 0;
};

}  // namespace zelmora::ui
