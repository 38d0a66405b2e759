/*
 * Loads reservations page by page from a repository and turns them into a scrolling column of
 * cards or timelines. Filter changes, a return to the foreground, a pull to refresh and a finished
 * edit lead to loadReservations, which keeps the result and the next cursor in members and calls
 * showContent. showContent plans the column from those members, reusing widgets by key, and
 * placeColumn applies the plan. A generation counter ties a load to the filters it began with:
 * raising it makes answers still on their way stale. Members must therefore be up to date before
 * showContent runs, and a load must check for staleness after each wait.
 */
#include "screens/reservations/reservations_list.h"

#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/reservations/reservation_card_hooks.h"
#include "components/reservations/reservation_list_item.h"
#include "components/reservations/reservation_seat_button.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/organization.h"
#include "records/reservation.h"
#include "screens/order_menu/product_page.h"
#include "screens/reservation_add/reservation_add_page.h"
#include "screens/reservations/reservations_timeline.h"
#include "services/reservations/reservation_list_rules.h"
#include "services/reservations/reservations_repository.h"
#include "state/app_state_model.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora::ui {

namespace {

// Runs once during static initialization, so the hooks are filled as a side effect of setting this
// constant. They let card code open the product page and build the seat button without being
// handed either class.
const bool reservationCardHooksFilled = [] {
  ReservationCardHooks::instance().openProductPage = [](QWidget* context, AppStateModel& model,
                                                        std::shared_ptr<sales::Product> product) {
    // A missing context and a context outside any navigator both fall back to the root navigator.
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    ProductPage::open(navigator ? navigator : Navigator::root(), model, std::move(product));
  };
  // The editor's seat control is the card's.
  reservationSeatButtonMaker() = [](ReservationSeatButtonInputs in) -> QWidget* {
    AppStateModel* model = AppStateModel::instance();
    // The maker may return null, so whoever asks for the control must cope with having none. The
    // reservation is tested and read here, before it is moved into the options below.
    if (!model || !in.reservation || !ReservationSeatButton::shownFor(*model, *in.reservation)) return nullptr;
    ReservationSeatButton::Options o;
    o.reservation = std::move(in.reservation);
    o.repository = std::move(in.repository);
    o.disabled = in.disabled;
    o.preCheck = std::move(in.beforeSeating);
    o.onBusy = std::move(in.onBusy);
    o.onDone = std::move(in.onSeated);
    return new ReservationSeatButton(*model, std::move(o));
  };
  return true;
}();

// A token that is set but empty counts as no token.
bool presentToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

// The round green "+" that creates a reservation from the picked slot.
class CreateFromSlotButton final : public QPushButton {
 public:
  explicit CreateFromSlotButton(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("timeline-create-reservation"));
    setFixedSize(56, 56);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  // In the 56 by 56 box the shadow spans y 3 to 57, so its last pixel is clipped, and the disc
  // spans x 2 to 54 and y 1 to 53. The disc's centre is therefore (28, 27), not the middle of the
  // widget, and the plus is drawn around that point.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::shade(40));
    p.drawEllipse(QRectF(rect()).adjusted(1, 3, -1, 1));
    p.setBrush(isDown() ? theme::green.darker(115) : theme::green);
    p.drawEllipse(QRectF(rect()).adjusted(2, 1, -2, -3));
    p.setPen(QPen(theme::white, 3, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = QRectF(rect()).adjusted(2, 1, -2, -3).center();
    p.drawLine(c + QPointF(-10, 0), c + QPointF(10, 0));
    p.drawLine(c + QPointF(0, -10), c + QPointF(0, 10));
  }
};

}  // namespace

ReservationsList::ReservationsList(AppStateModel& model, ReservationsListInputs inputs, QWidget* parent)
    : Screen(parent), _model(model), _inputs(std::move(inputs)), _repository(model.getReservationsRepository()) {
  (void)reservationCardHooksFilled;
  setObjectName(QStringLiteral("reservationsList"));
  _searchDebounceTimer = &state().timer();
  _refreshTimer = &state().timer();

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  _scroll = new QScrollArea;
  _scroll->setObjectName(QStringLiteral("reservationsScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("reservationsContent"));
  _content->setAutoFillBackground(false);
  _column = new QVBoxLayout(_content);
  _column->setContentsMargins(12, topGap, 12, bottomGap);
  _column->setSpacing(10);
  _scroll->setWidget(_content);
  outer->addWidget(_scroll);

  // The status widgets below are made once and stay children of the content. showContent puts them
  // into the column when needed, and placeColumn hides them again when the plan leaves them out.
  _emptyLabel = new QLabel(_content);
  _emptyLabel->setObjectName(QStringLiteral("reservationsEmpty"));
  _emptyLabel->setAlignment(Qt::AlignCenter);
  _emptyLabel->setWordWrap(true);
  _emptyLabel->setFont(theme::font(16));
  _emptyLabel->hide();
  _emptyLoading = new LoadingWidget(36, std::nullopt, std::nullopt, _content);
  _emptyLoading->setObjectName(QStringLiteral("reservationsLoading"));
  _emptyLoading->hide();
  _moreLoading = new LoadingWidget(36, std::nullopt, std::nullopt, _content);
  _moreLoading->setObjectName(QStringLiteral("reservationsMoreLoading"));
  _moreLoading->hide();
  _moreError = new QLabel(_content);
  _moreError->setObjectName(QStringLiteral("reservationsMoreError"));
  _moreError->setAlignment(Qt::AlignCenter);
  _moreError->setWordWrap(true);
  _moreError->setFont(theme::font(15));
  _moreError->hide();

  // Callbacks that may outlive the list hold this guarded pointer and test it, so they do nothing
  // once the list is gone.
  QPointer<ReservationsList> self(this);
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    // A coroutine lambda's captures live in the closure object, not in the coroutine's frame, so
    // the pointer is copied into a local first.
    const QPointer<ReservationsList> list = self;
    if (!list) co_return;
    QCoro::Task<void> loading = list->loadReservations();
    // Waiting here makes the refresher's task last as long as the load. A failed or superseded
    // load also ends normally, so the task finishes in those cases too.
    co_await std::move(loading);
  });
  connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    pinHeaders();
    // Only a move toward the end asks for the next page.
    const bool down = value > _lastScrollValue;
    // A fresh load sets the bar back to 0 and lands here as well; that is an upward move, so it
    // does not ask for a page.
    _lastScrollValue = value;
    if (down) maybeLoadMore();
  });
  // A finger dragged up past the end of a short list asks too: no scroll move comes then.
  connect(_refresher, &PullToRefresh::overscrolledAtEnd, this, [this] { maybeLoadMore(); });
  _scroll->viewport()->installEventFilter(this);

  _createButton = new CreateFromSlotButton(this);
  _createButton->hide();
  connect(_createButton, &QPushButton::clicked, this, [this] { createFromSlot(); });

  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState s) { applicationStateChanged(s); });
  _refreshTimer->startPeriodic(repaintIntervalMs, [self] {
    if (self) self->repaintTick();
  });
  // The callback holds its own share of the repository and does not touch the list, so it does not
  // depend on the list's members when it runs.
  state().onRelease([repository = _repository] {
    if (repository) repository->close();
  });
  // Tables and halls (floor plan), due states (reservations), zones and organizations (references), the
  // period, the names and the language (session).
  listenTo(model, area::floorPlan | area::reservations | area::references | area::session);
  // The loading flag starts out true, so this first call shows the spinner before any request has
  // been made.
  showContent();
  // The first load after the first frame.
  QTimer::singleShot(0, this, [self] {
    if (self) self->loadReservations();
  });
}

ReservationsList::~ReservationsList() { dispose(); }

void ReservationsList::setInputs(ReservationsListInputs inputs) {
  // The comparison has to come before the move, which replaces the old inputs. A new
  // onPeriodCounts callback alone is stored without a reload and is used by the next load that
  // reports counts.
  const bool reload = inputs.isArchive != _inputs.isArchive || inputs.period != _inputs.period ||
                      inputs.isTimeline != _inputs.isTimeline;
  _inputs = std::move(inputs);
  if (reload) loadReservations();
}

// Decides whether loadReservations may work with a selection covering all organizations: a staff
// token is enough, and so is either of the two terminal rights.
bool ReservationsList::allowAllOrganizations() const {
  return presentToken(_model.getStaffToken()) || _model.terminalCanEditAvailabilityForAllOrganizations() ||
         _model.terminalCanGrabOrdersFromAllOrganizations();
}

// Slots cannot be picked in the archive. A terminal without the right to edit all organizations
// can pick them just for its own one; with no terminal token this restriction does not apply.
bool ReservationsList::slotPickingFor(const QString& organizationId) const {
  if (_inputs.isArchive) return false;
  if (presentToken(_model.getTerminalToken()) && !_model.terminalCanEditAvailabilityForAllOrganizations() &&
      _model.getTerminalOrganization() != organizationId)
    return false;
  return true;
}

// A plain load may start while another is running and supersedes it, whereas a request for more
// gives way to a running load. Everything up to the first co_await runs against the current
// filters; after it, the list may be gone or may have moved on to a newer load.
QCoro::Task<void> ReservationsList::loadReservations(bool loadMore) {
  if (isDisposed()) co_return;
  if (loadMore && (_isLoading || !_nextCursor)) co_return;
  // A search still waiting for its delay is covered by this load, which reads the current search
  // text, so its timer would just load the same thing again.
  _searchDebounceTimer->stop();
  const int generation = ++_loadGeneration;
  const auto organization = _model.getSelectedOrganization(allowAllOrganizations());
  const std::optional<QString> organizationId =
      organization ? std::optional<QString>(organization->id) : std::nullopt;
  _isLoading = true;
  _loadFailed = false;
  // The old results go before the request is sent, so the column shows the spinner rather than
  // rows of the previous filters. The picked slot goes too, as it belonged to the timelines being
  // dropped. A load for more keeps all of this and shows its spinner below the cards.
  if (!loadMore) {
    _loadedReservations.clear();
    _nextCursor.reset();
    _selection.reset();
    _scroll->verticalScrollBar()->setValue(0);
  }
  showContent();

  const reservations::ListPeriod period =
      reservations::reservationsListPeriod(_inputs.isArchive, _inputs.period, _model.getSelectedTimeRange(),
                                           _model.getTopMenuSelectedDateTimeBegin(),
                                           _model.getTopMenuSelectedDateTimeEnd());
  reservations::ReservationsQuery query;
  query.timeline = _inputs.isTimeline;
  query.hallId = _selectedHallId;
  if (!_searchText.isEmpty()) query.search = _searchText;
  query.startDate = period.startDate;
  query.endDate = period.endDate;
  // These values are copied before the first wait so that all pages of one load use the same mode,
  // host and store. The shared pointer also keeps the repository alive while the coroutine is
  // suspended.
  const bool archive = _inputs.isArchive;
  const bool timelineMode = _inputs.isTimeline;
  const QString host = _model.getCloudApiUrl();
  RepositoryPtr repository = _repository;
  QPointer<ReservationsList> self(this);
  // Must be asked after each co_await and before any member is touched; it tests the guarded
  // pointer first because the list may have been destroyed. A stale load returns without clearing
  // the loading flag, since that flag now belongs to the newer load.
  auto stale = [&] { return !self || self->isDisposed() || self->_loadGeneration != generation; };

  ++_requests;
  auto first = repository->loadReservationsByToken(host, archive, loadMore ? _nextCursor : std::nullopt,
                                                   organizationId, period.period, query);
  std::optional<reservations::ReservationsPage> page = co_await std::move(first);
  if (stale()) co_return;
  // After a failed load for more, the cards already loaded stay and the error appears below them.
  // The failure flag also stops maybeLoadMore, so scrolling does not repeat the request; a plain
  // load clears it.
  if (!page) {
    _isLoading = false;
    _loadFailed = true;
    showContent();
    co_return;
  }
  std::vector<ReservationPtr> fetched = page->reservations;
  // The counts are taken from the first page because the loop below replaces that page. Anything
  // other than an object becomes an empty one, so the later walk over its keys is valid.
  const Json periodCounts = page->periodCounts.is_object() ? page->periodCounts : Json::object();
  // A timeline collects all pages before it shows any. Three pages mean two turns of this loop and
  // three counted requests; if a later page fails, the pages fetched so far are discarded.
  if (timelineMode) {
    while (page->nextCursor) {
      ++_requests;
      auto next = repository->loadReservationsByToken(host, archive, page->nextCursor, organizationId,
                                                      period.period, query);
      std::optional<reservations::ReservationsPage> more = co_await std::move(next);
      if (stale()) co_return;
      if (!more) {
        _isLoading = false;
        _loadFailed = true;
        showContent();
        co_return;
      }
      fetched.insert(fetched.end(), more->reservations.begin(), more->reservations.end());
      page = std::move(more);
    }
  }
  // Being a const lvalue, this empty vector lets the conditional below yield a reference, so the
  // loaded reservations are not copied just to be passed on.
  static const std::vector<ReservationPtr> none;
  _loadedReservations = reservations::mergeReservations(loadMore ? _loadedReservations : none, fetched, archive);
  _dateRanges = page->dateRanges.is_object() ? page->dateRanges : Json::object();
  _nextCursor = page->nextCursor;
  // The flag has to drop before showContent, which builds no timelines while a load is running.
  _isLoading = false;
  showContent();
  if (!archive && !loadMore && _inputs.onPeriodCounts) {
    std::map<QString, int> counts;
    // Entries whose count is not an integer are skipped.
    for (auto it = periodCounts.begin(); it != periodCounts.end(); ++it)
      if (it->is_number_integer()) counts[qs(it.key())] = int(it->get<qint64>());
    // The callback is copied because it may call setInputs, which would replace the stored
    // function while it is still running. It comes last, so nothing of the list is used after it
    // returns.
    auto report = _inputs.onPeriodCounts;
    report(std::move(counts));
  }
}

void ReservationsList::hallChanged(std::optional<QString> hallId) {
  _selectedHallId = std::move(hallId);
  loadReservations();
}

// Raising the generation at once drops an answer for the old text even though the new request
// waits. Each keystroke restarts the 300 ms delay: changes at 0, 100 and 200 ms give one load at
// 500 ms. The loading flag is set already, so the spinner shows and paging is blocked during the
// wait.
void ReservationsList::searchChanged(const QString& text) {
  _searchDebounceTimer->stop();
  ++_loadGeneration;
  _searchText = text;
  _loadedReservations.clear();
  _nextCursor.reset();
  _isLoading = true;
  _loadFailed = false;
  showContent();
  QPointer<ReservationsList> self(this);
  _searchDebounceTimer->startSingleShot(searchDelayMs, [self] {
    if (self) self->loadReservations();
  });
}

void ReservationsList::applicationStateChanged(Qt::ApplicationState s) {
  if (s == Qt::ApplicationActive) loadReservations();
}

// The slot is judged in the time zone of the table's organization, and the loaded reservations are
// passed along to the pick. When the pick changes nothing, the current selection stays as it is.
void ReservationsList::selectTimelineSlot(std::shared_ptr<sales::GuestTable> table, DateTime slotStart, bool extend) {
  const std::optional<QString> zone =
      _model.venueTimeZone(table && table->organizationId ? table->organizationId : std::nullopt);
  const reservations::TimelineSlotPick pick =
      reservations::pickTimelineSlot(_selection, table, slotStart, extend, _loadedReservations, zone);
  if (!pick.changed) return;
  _selection = pick.selection;
  // All timelines are told, not just the one touched, because the previous selection may be drawn
  // on another day or organization.
  for (auto& [key, t] : _timelines)
    if (t) t->setSelection(_selection);
  placeCreateButton();
}

// The button is hidden in most of these cases, but the method is public and checks the conditions
// itself. The editor shares this list's repository, and both of its callbacks reload the list.
void ReservationsList::createFromSlot() {
  if (!_selection || !_selection->table || _isLoading || _inputs.isArchive || !_inputs.isTimeline) return;
  Navigator* nav = Navigator::of(this);
  if (!nav) nav = Navigator::root();
  if (!nav) return;
  QPointer<ReservationsList> self(this);
  ReservationAddInputs in;
  in.organizationId = _selection->table->organizationId;
  in.tableId = _selection->table->id;
  in.initialStartDateTime = _selection->start;
  in.initialEndDateTime = _selection->end;
  in.reservationsRepository = _repository;
  in.onCreated = [self] {
    if (self) self->loadReservations();
  };
  in.onChanged = in.onCreated;
  ReservationAddPage::open(nav, _model, std::move(in));
}

void ReservationsList::openEditor(const ReservationPtr& reservation) {
  // A reservation without an id cannot be opened, as the editor is given the id and not the
  // record.
  if (!reservation || !reservation->id) return;
  Navigator* nav = Navigator::of(this);
  if (!nav) nav = Navigator::root();
  if (!nav) return;
  QPointer<ReservationsList> self(this);
  ReservationAddInputs in;
  in.reservationId = reservation->id;
  in.reservationsRepository = _repository;
  in.onChanged = [self] {
    if (self) self->loadReservations();
  };
  in.onCreated = in.onChanged;
  ReservationAddPage::open(nav, _model, std::move(in));
}

// During a load the tick is dropped, since the end of the load rebuilds the content anyway.
// Archive cards and an empty card list have nothing to refresh, while timelines are refreshed in
// either case.
void ReservationsList::repaintTick() {
  if (_isLoading) return;
  // A list no one sees is brought up to date when it is shown again.
  if (!isVisible()) {
    _repaintDue = true;
    return;
  }
  _repaintDue = false;
  if (!_inputs.isTimeline && (_inputs.isArchive || _loadedReservations.empty())) return;
  ++_repaints;
  if (_inputs.isTimeline) {
    for (auto& [key, t] : _timelines)
      if (t) t->refresh();
  } else {
    for (auto& [id, card] : _cards) card->refresh();
  }
}

void ReservationsList::showEvent(QShowEvent* event) {
  Screen::showEvent(event);
  // If a load is running at this moment, repaintTick returns early and the due mark stays set for
  // a later tick or show.
  if (_repaintDue) repaintTick();
}

void ReservationsList::rebuild() {
  // A notice of the app: tables, halls or due states may have changed.
  for (auto& [key, t] : _timelines)
    if (t) t->stateChanged();
  showContent();
}

ReservationListItem* ReservationsList::card(const QString& reservationId) const {
  const auto it = _cards.find(reservationId);
  return it == _cards.end() ? nullptr : it->second;
}

std::vector<ReservationsTimeline*> ReservationsList::timelines() const {
  // Read from the layout rather than from the map, so the result follows the order on screen.
  std::vector<ReservationsTimeline*> out;
  for (int i = 0; i < _column->count(); ++i)
    if (auto* t = qobject_cast<ReservationsTimeline*>(_column->itemAt(i)->widget())) out.push_back(t);
  return out;
}

ReservationsTimeline* ReservationsList::timeline(const QDate& day, const QString& organizationId) const {
  const auto it = _timelines.find({day, organizationId});
  return it == _timelines.end() ? nullptr : it->second.data();
}

QStringList ReservationsList::dayHeaders() const {
  QStringList out;
  for (QWidget* h : _headers)
    if (auto* label = qobject_cast<QLabel*>(h)) out << label->text();
  return out;
}

// Visibility is asked relative to the content, so the text is also reported while the whole list
// is hidden.
QString ReservationsList::emptyText() const { return _emptyLabel->isVisibleTo(_content) ? _emptyLabel->text() : QString(); }

// A match is removed from `reusable`, so one label cannot serve two places, and what is left there
// is deleted by showContent. The theme is part of the match because a label's colour is fixed when
// it is made; after a theme switch the labels are built anew.
QWidget* ReservationsList::dayHeader(const QDate& day, std::vector<QWidget*>& reusable) {
  const QString text = reservations::reservationsDayHeader(day, l10n::l10n(this).localeName());
  const bool dark = theme::isDarkMode();
  const auto same = std::find_if(reusable.begin(), reusable.end(), [&](QWidget* w) {
    auto* label = qobject_cast<QLabel*>(w);
    return label && label->text() == text && label->property("dark").toBool() == dark;
  });
  if (same != reusable.end()) {
    QWidget* kept = *same;
    reusable.erase(same);
    _headers.push_back(kept);
    return kept;
  }
  auto* label = new QLabel(text, _content);
  label->setObjectName(QStringLiteral("reservationsDayHeader"));
  label->setFont(theme::font(15, QFont::DemiBold));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, dark ? theme::white : theme::black);
  label->setPalette(pal);
  label->setProperty("dark", dark);
  label->setContentsMargins(4, 6, 4, 0);
  _headers.push_back(label);
  return label;
}

void ReservationsList::placeColumn(std::vector<Placed> plan) {
  // The same widgets in the same order: nothing is taken out, the scroll stays where it is.
  if (plan == _placed) return;
  const auto planned = [&](QWidget* w) {
    return std::any_of(plan.begin(), plan.end(), [w](const Placed& p) { return p.widget == w; });
  };
  // takeAt hands over the layout item, which is deleted here, but not its widget. Widgets that
  // stay in the plan are not hidden in between.
  while (QLayoutItem* item = _column->takeAt(0)) {
    if (QWidget* w = item->widget(); w && !planned(w)) w->hide();
    delete item;
  }
  for (const Placed& p : plan) {
    if (!p.widget) {
      _column->addStretch(p.stretch);
      continue;
    }
    _column->addWidget(p.widget, 0, p.alignment);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    p.widget->show();
  }
  _placed = std::move(plan);
}

namespace {
// A load can start while one of the list's own widgets is handling an event (a first touch
// that activates the window reloads): it goes once that event is done.
void retireListWidget(QWidget* w) {
  if (!w) return;
  w->hide();
  w->deleteLater();
}
}  // namespace

// Brings the widgets in line with the members and can be called at any time. Timelines are matched
// by day and organization, cards by reservation id; a match moves to a new map, so whatever
// remains in the old one is no longer wanted and is retired.
void ReservationsList::showContent() {
  std::vector<Placed> plan;
  std::vector<QWidget*> oldHeaders = std::move(_headers);
  _headers.clear();
  const bool dark = theme::isDarkMode();
  // The colours are set again on each pass, so these two labels follow a change of theme.
  QPalette grey = _emptyLabel->palette();
  grey.setColor(QPalette::WindowText, dark ? theme::lightGrey : theme::grey);
  _emptyLabel->setPalette(grey);
  _moreError->setPalette(grey);
  const bool headers =
      reservations::reservationsListShowsDayHeaders(_inputs.isArchive, _inputs.period, _model.getSelectedTimeRange());
  QPointer<ReservationsList> self(this);

  // Timelines only while no load runs: every load makes them anew.
  std::vector<reservations::TimelineGroup> groups;
  if (_inputs.isTimeline && !_isLoading && !_loadFailed) {
    reservations::TimelineGroupsInput in;
    in.reservations = &_loadedReservations;
    in.dateRanges = &_dateRanges;
    in.searchText = _searchText;
    in.archive = _inputs.isArchive;
    const auto hall = _selectedHallId;
    in.hasTables = [this, hall](const QString& organizationId) {
      // A table counts when it belongs to the organization and, if a hall is chosen, stands in
      // that hall.
      for (const auto& table : _model.getTables())
        if (table && table->organizationId == organizationId && (!hall || table->hallId == hall)) return true;
      return false;
    };
    in.zoneOf = [this](const QString& organizationId) { return _model.venueTimeZone(organizationId); };
    groups = reservations::groupTimelines(in);
  }
  if (!_inputs.isTimeline || _isLoading || _loadFailed) {
    for (auto& [key, t] : _timelines) retireListWidget(t.data());
    _timelines.clear();
  }
  if (_inputs.isTimeline) {
    for (auto& [id, card] : _cards) retireListWidget(card);
    _cards.clear();
  }

  if (_inputs.isTimeline) {
    std::map<std::pair<QDate, QString>, QPointer<ReservationsTimeline>> kept;
    std::optional<QDate> lastDay;
    for (auto& group : groups) {
      // The first group gets a header because an empty lastDay differs from any date. Groups for
      // the 5th, 5th and 6th give headers before the first and the third.
      if (headers && lastDay != group.day) plan.push_back({dayHeader(group.day, oldHeaders)});
      lastDay = group.day;
      const auto key = std::make_pair(group.day, group.organizationId);
      ReservationsTimelineInputs in;
      in.day = reservations::VenueDay{group.day, _model.venueTimeZone(group.organizationId)};
      in.organizationId = group.organizationId;
      in.hallId = _selectedHallId;
      in.reservations = std::move(group.reservations);
      in.onOpen = [self](ReservationPtr r) {
        if (self) self->openEditor(r);
      };
      in.selection = _selection;
      // Left unset where picking is not allowed, so the timeline has no pick callback to call.
      if (slotPickingFor(group.organizationId))
        in.onSlotPick = [self](std::shared_ptr<sales::GuestTable> table, DateTime start, bool extend) {
          if (self) self->selectTimelineSlot(std::move(table), start, extend);
        };
      ReservationsTimeline* timeline = nullptr;
      const auto it = _timelines.find(key);
      if (it != _timelines.end() && it->second) {
        timeline = it->second;
        const auto& was = timeline->inputs();
        // Functions cannot be compared, so the test asks just whether picking is on or off. That
        // is enough because the callbacks capture nothing but the list. With equal inputs, handing
        // over the selection saves setting the whole timeline again.
        if (was.reservations != in.reservations || was.hallId != in.hallId ||
            bool(was.onSlotPick) != bool(in.onSlotPick))
          timeline->setInputs(std::move(in));
        else
          timeline->setSelection(_selection);
        _timelines.erase(it);
      } else {
        timeline = new ReservationsTimeline(_model, std::move(in), _content);
      }
      plan.push_back({timeline});
      kept[key] = timeline;
    }
    for (auto& [key, t] : _timelines) retireListWidget(t.data());
    _timelines = std::move(kept);
  } else {
    std::map<QString, ReservationListItem*> kept;
    std::optional<QDate> lastDay;
    for (const auto& reservation : _loadedReservations) {
      if (!reservation || !reservation->id) continue;
      if (headers) {
        // The day is taken in the venue's time zone: a start at 22:30 UTC in a venue three hours
        // ahead belongs under the next day, at 01:30.
        const QDate day =
            reservations::venueDate(reservation->startDateTime, _model.venueTimeZone(reservation->organizationId));
        if (lastDay != day) plan.push_back({dayHeader(day, oldHeaders)});
        lastDay = day;
      }
      const QString id = *reservation->id;
      ReservationListItem* item = card(id);
      if (item) {
        item->setReservation(reservation);
        _cards.erase(id);
      } else {
        // The card's callback keeps the id and looks the card up when it runs. A reused card is
        // given newer reservation records, and the editor should open the one it holds then.
        item = new ReservationListItem(
            _model, reservation,
            [self, id] {
              if (!self) return;
              if (ReservationListItem* c = self->card(id)) self->openEditor(c->reservation());
            },
            [self] {
              if (self) self->loadReservations();
            },
            _repository, _content);
      }
      plan.push_back({item});
      kept[id] = item;
    }
    for (auto& [id, old] : _cards) retireListWidget(old);
    _cards = std::move(kept);
  }

  const bool nothing = _cards.empty() && _timelines.empty();
  if (nothing) {
    if (_isLoading) {
      // The stretches of 1 above and 2 below put the spinner a third of the way down the free
      // height: 300 spare pixels split into 100 and 200.
      plan.push_back({nullptr, 1});
      plan.push_back({_emptyLoading, 0, Qt::AlignHCenter});
      plan.push_back({nullptr, 2});
    } else {
      QString text;
      // The order matters: a failure outranks the reasons for an empty result, and a search
      // outranks the archive and date messages. A search of blanks does not count as one here.
      if (_loadFailed) text = QStringLiteral("Не удалось загрузить бронирования.");
      else if (!_searchText.trimmed().isEmpty()) text = QStringLiteral("По запросу ничего не найдено! 🤓");
      else if (_inputs.isArchive) text = QStringLiteral("Ещё нет бронирований в архиве! 🤓");
      else text = QStringLiteral("На выбранные даты бронирований нет! 🤓");
      _emptyLabel->setText(l10n::localizeTerminalMessage(this, text));
      plan.push_back({nullptr, 1});
      plan.push_back({_emptyLabel});
      plan.push_back({nullptr, 2});
    }
  } else {
    if (_isLoading) {
      plan.push_back({_moreLoading, 0, Qt::AlignHCenter});
    } else if (_loadFailed) {
      _moreError->setText(l10n::localizeTerminalMessage(this, QStringLiteral("Не удалось загрузить бронирования.")));
      plan.push_back({_moreError});
    }
    // Takes up the spare height of a short list, so its rows stay at the top.
    plan.push_back({nullptr, 1});
  }
  placeColumn(std::move(plan));
  // Headers that were not reused are deleted after placeColumn, which still hides them and takes
  // them out of the layout.
  for (QWidget* h : oldHeaders) delete h;
  placeCreateButton();
  // Deferred to the event loop so that the layout can first give the timelines the positions
  // pinHeaders measures.
  QTimer::singleShot(0, this, [self] {
    if (self) self->pinHeaders();
  });
}

void ReservationsList::placeCreateButton() {
  const bool shown = _inputs.isTimeline && !_inputs.isArchive && !_isLoading && _selection.has_value();
  _createButton->setVisible(shown);
  if (!shown) return;
  const QSize s = _createButton->size();
  // The button floats outside the layout and is placed by hand. In a list of 800 by 600 it goes to
  // x = 800 - 56 - 20 = 724 and y = 600 - 105 - 56 + 20 = 459.
  _createButton->move(width() - s.width() - 20, height() - bottomGap - s.height() + 20);
  _createButton->raise();
}

void ReservationsList::pinHeaders() {
  for (auto& [key, t] : _timelines) {
    if (!t) continue;
    const QPoint top = t->mapFrom(_scroll->viewport(), QPoint(0, topGap));
    t->setPinnedTop(top.y());
  }
}

void ReservationsList::maybeLoadMore() {
  if (_isLoading || _loadFailed || !_nextCursor) return;
  QScrollBar* bar = _scroll->verticalScrollBar();
  // With a maximum of 1000, a value of 901 leaves 99 and loads, while 900 leaves 100 and does not.
  // A list too short to scroll has a maximum of 0 and passes this test. Timelines stop earlier,
  // having no cursor left after a complete load.
  if (bar->maximum() - bar->value() < pagingRoom) loadReservations(true);
}

bool ReservationsList::eventFilter(QObject* watched, QEvent* event) {
  // A wheel or a drag toward the end of a short list still asks for the next page.
  if (watched == _scroll->viewport() && event->type() == QEvent::Wheel) {
    // The check waits until the wheel event has been handled, so it sees the new scroll position.
    // If that scroll has already started a load, maybeLoadMore returns at once.
    if (static_cast<QWheelEvent*>(event)->angleDelta().y() < 0) QTimer::singleShot(0, this, [this] { maybeLoadMore(); });
  }
  return Screen::eventFilter(watched, event);
}

void ReservationsList::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  // No layout moves the create button, so a new size means placing it again.
  placeCreateButton();
}

}  // namespace zelmora::ui
