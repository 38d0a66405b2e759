/*
 * Lays out the model's window of recent checks as cards in columns, grouped into blocks, and loads
 * another page when the list is pulled past an end and let go. _build() is the one layout pass,
 * run on resize, on rebuild and inside a page load. Scroll events keep the pull's state, from
 * which the two pills are refreshed. Loads are coroutines: after each wait they check that the
 * grid, the model, the request number and the generation are still theirs, so a reset makes a
 * running load give up.
 */
#include "components/kitchen_grid/kitchen_grid.h"

#include "components/kitchen_grid/kitchen_edge_pill.h"
#include "components/kitchen_grid/kitchen_grid_rules.h"
#include "components/kitchen_grid/kitchen_scroll_view.h"
#include "components/kitchen_item/kitchen_item_widget.h"
#include "components/list_empty_text.h"
#include "components/loading_widget.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <set>

namespace zelmora::ui {

namespace {

namespace rules = kitchen_grid;

// Resumes on the next turn of the event loop, after what the current frame queued (a rebuild).
struct KitchenNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const {
    // The context is the application, not the grid, so the coroutine resumes and can finish even
    // when the grid has been deleted meanwhile. Whoever awaits this must check that the grid still
    // exists before touching it.
    QTimer::singleShot(0, qApp, [handle] { handle.resume(); });
  }
  void await_resume() const noexcept {}
};

// An empty token counts as no token.
bool presentGridToken(const std::optional<QString>& token) { return token && !token->isEmpty(); }

}  // namespace

KitchenGrid::KitchenGrid(AppStateModel& model, QWidget* parent) : Screen(parent), _model(model) {
  setObjectName(QStringLiteral("kitchenGrid"));
  _scroll = new KitchenScrollView(this);
  _scroll->setOnScroll([this](const KitchenScrollEvent& e) { _handleScrollNotification(e); });
  _emptyText = makeListEmptyText(_scroll->content(), QStringLiteral("kitchenEmptyText"));
  _spinner = new LoadingWidget(36, 0, std::nullopt, this);
  _spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
  _spinner->hide();
  _newerPill = KitchenEdgePill::hiddenAt(this, QStringLiteral("kitchenNewerPill"));
  _olderPill = KitchenEdgePill::hiddenAt(this, QStringLiteral("kitchenOlderPill"));
  _loadedBadgeTimer = &state().timer();
  // The window of checks, its filter and the tokens; the card totals' currency is the session's.
  // The cards repaint themselves when what they show changes.
  setRepaintsOnRebuild(false);
  listenTo(model, area::checks | area::kitchen | area::session | area::queue);
  // Last, because the layout uses the scroll view, the spinner, the empty text and both pills.
  _build();
}

KitchenGrid::~KitchenGrid() { dispose(); }

// True until the grid is disposed of; it says nothing about whether the widget is visible on
// screen.
bool KitchenGrid::_shown() const { return !isDisposed(); }

bool KitchenGrid::_tokenPresent() const {
  return presentGridToken(_model.getTerminalToken()) || presentGridToken(_model.getStaffToken());
}

QWidget* KitchenGrid::blockBox(const QString& key) const {
  const auto it = _blockKeys.find(key);
  return it == _blockKeys.end() ? nullptr : it->second.data();
}

KitchenItemWidget* KitchenGrid::card(const QString& checkTechnicalName) const {
  const auto it = _cards.find(checkTechnicalName);
  return it == _cards.end() ? nullptr : it->second;
}

KitchenEdgePill* KitchenGrid::pill(const QString& direction) const {
  return direction == u"newer" ? _newerPill : _olderPill;
}

void KitchenGrid::rebuild() { _build(); }

void KitchenGrid::resizeEvent(QResizeEvent*) {
  // Comes before the build, which takes the card widths from the scroll view's new geometry.
  _placeOverlays();
  _build();
}

void KitchenGrid::_placeOverlays() {
  _scroll->setGeometry(rules::kSideMargin, 0, std::max(0, width() - 2 * rules::kSideMargin), height());
  const QSize spin = _spinner->sizeHint();
  _spinner->setGeometry((width() - spin.width()) / 2, (height() - spin.height()) / 2, spin.width(), spin.height());
  _newerPill->setAnchor(width() / 2.0, 12, true);
  _olderPill->setAnchor(width() / 2.0, height() - 72, false);
  _newerPill->raise();
  _olderPill->raise();
}

// ---- A reset reaches the grid as a new generation ----------------------------------

void KitchenGrid::_didChangeDependencies() {
  const qint64 generation = _model.recentChecksGeneration();
  // Builds within the same generation leave a running pull or load alone.
  if (_seenGeneration == generation) return;
  _seenGeneration = generation;
  // The old load's finish() does nothing once the request number has moved on, so the flags it
  // would have cleared are cleared here.
  ++_loadRequest;  // a running edge load is no longer current
  _adjustingScroll = false;
  _initialLoading = false;
  _edgeLoading = false;
  _edgeLoadingShown = false;
  _edgeLoadDirection.reset();
  _loadedBadgeTimer->stop();
  _loadedDirection.reset();
  _loadedCount = 0;
  QPointer<KitchenGrid> self(this);
  // Put off to the next turn, since this runs in the middle of a build. If another reset comes
  // first, the generation no longer matches and only the later jump is made.
  QTimer::singleShot(0, this, [self, generation] {
    if (self && self->_shown() && self->_seenGeneration == generation) self->resetScrollToTop();
  });
}

void KitchenGrid::resetScrollToTop() {
  _edgeArmed = false;
  _edgeDistance = 0;
  _edgeDirection.reset();
  _scroll->jumpTo(0);
  _refreshEdgeOverlay();
}

// ---- Build ----------------------------------------------------------------------------

void KitchenGrid::_build() {
  if (isDisposed()) return;
  // While this is set, _refreshEdgeOverlay() postpones its work instead of changing the pills in
  // mid-layout.
  _building = true;
  _didChangeDependencies();
  const QSize screen = window() ? window()->size() : size();
  _columns = rules::columnsFor(screen.width(), screen.height());
  // Another language or theme repaints every card; otherwise a card is laid out again only
  // when what it shows changed.
  const void* texts = &l10n::l10n(this);
  // Has to be worked out before the two remembered values are overwritten below. The address of
  // the text table serves as the language's identity.
  _repaintAllCards = _isDarkMode != theme::isDarkMode() || _builtTexts != texts;
  _builtTexts = texts;
  _isDarkMode = theme::isDarkMode();
  const qint64 generation = _model.recentChecksGeneration();
  // A page built out of sight (a tab not opened yet) loads its list when it shows.
  if (_tokenPresent() && !_model.recentChecksLoaded() && !_model.recentChecksLoading() &&
      _initialLoadGeneration != generation && !rebuildsWhenShown()) {
    // Noted before the request is made, so further builds in this generation do not ask again,
    // even after a failed load.
    _initialLoadGeneration = generation;
    // Set at once, so this same build already shows the spinner and holds back the empty text.
    _initialLoading = true;
    QPointer<KitchenGrid> self(this);
    QTimer::singleShot(0, this, [self, generation] {
      if (self) self->_requestFirstPage(generation);
    });
  }
  _buildKitchenChecks();
  _spinner->setVisible(_initialLoading);
  if (_initialLoading) _spinner->raise();
  _placeOverlays();
  _building = false;
}

KitchenItemWidget* KitchenGrid::_buildKitchenItem(std::shared_ptr<sales::Check> check, QWidget* block) {
  const QString name = check->checkTechnicalName;
  KitchenItemWidget* item = card(name);
  if (!item) {
    item = new KitchenItemWidget(_model, check, block);
    item->setObjectName(QStringLiteral("kitchenCard"));
  } else {
    // Even the same check object: the card's timers and colours move on only here.
    item->setCheck(check, _repaintAllCards);
  }
  // Qt hides a widget when its parent changes; the caller shows the card again after placing it.
  if (item->parentWidget() != block) item->setParent(block);
  return item;
}

// Cuts the window into blocks of kBlockSize checks and stacks them downwards with y, reusing the
// block boxes and cards of the last build by key and name. Cards laid out in this pass are
// gathered in `kept`; old boxes and cards that were not used again are deleted only after all
// blocks are placed, since a card may move from one block to another.
void KitchenGrid::_buildKitchenChecks() {
  ++_gridBuilds;
  const auto& window = _model.recentChecks();
  const int width = _scroll->width();
  const int columns = std::max(1, _columns);
  const double cardWidth = std::max(1.0, (width - (columns - 1) * rules::kCardGap) / double(columns));
  std::vector<QString> names;
  names.reserve(window.size());
  for (const auto& c : window) names.push_back(c->checkTechnicalName);
  // Entry b stands for the checks from b * kBlockSize on. The page load relies on this when it
  // turns a check's index into a block.
  _blockOrder = rules::blockKeys(names);
  std::map<QString, KitchenItemWidget*> kept;
  std::set<QString> usedKeys;
  int y = rules::kListEndSpace;
  bool anyCard = false;
  const auto matches = _model.kitchenFilterMatcher();
  for (size_t b = 0; b < _blockOrder.size(); ++b) {
    const QString& key = _blockOrder[b];
    usedKeys.insert(key);
    QPointer<QWidget>& box = _blockKeys[key];
    if (!box) {
      box = new QWidget(_scroll->content());
      box->setObjectName(QStringLiteral("kitchenBlock"));
    }
    std::vector<std::shared_ptr<sales::Check>> shown;
    const size_t end = std::min(window.size(), (b + 1) * rules::kBlockSize);
    for (size_t i = b * rules::kBlockSize; i < end; ++i) {
      // The filter works inside a block, so changing it never moves a check to another block or
      // changes a block's key.
      if (matches(*window[i])) shown.push_back(window[i]);
    }
    if (shown.empty()) {
      // Takes no space but keeps its key.
      box->setGeometry(0, y, width, 0);
      box->hide();
      continue;
    }
    int rowTop = 0;
    // Runs once for each started row: five cards in two columns make three rows, the last with one
    // card.
    for (size_t row = 0; row * columns < shown.size(); ++row) {
      int rowHeight = 0;
      for (int col = 0; col < columns; ++col) {
        const size_t i = row * columns + size_t(col);
        if (i >= shown.size()) break;
        KitchenItemWidget* item = _buildKitchenItem(shown[i], box);
        kept[shown[i]->checkTechnicalName] = item;
        // Both edges are rounded, not the width, so rounding errors do not add up. With a width of
        // 1000, three columns and a gap of 10, the cards span 0 to 327, 337 to 663 and 673 to
        // 1000.
        const int left = int(std::lround(col * (cardWidth + rules::kCardGap)));
        const int right = int(std::lround((col + 1) * cardWidth + col * rules::kCardGap));
        const int h = item->heightForWidth(right - left);
        item->setGeometry(left, rowTop, right - left, h);
        item->show();
        rowHeight = std::max(rowHeight, h);
      }
      // The tallest card sets the row's height, and shorter ones leave space below them.
      rowTop += rowHeight;
    }
    box->setGeometry(0, y, width, rowTop);
    box->show();
    y += rowTop;
    anyCard = true;
  }
  for (auto it = _blockKeys.begin(); it != _blockKeys.end();) {
    if (usedKeys.count(it->first)) {
      ++it;
      continue;
    }
    // Cards still shown were moved to their new blocks above; the rest go with the block.
    if (it->second) {
      for (auto* child : it->second->findChildren<KitchenItemWidget*>(Qt::FindDirectChildrenOnly)) {
        // Taken out of the box first, because deleting the box would delete its children too, and
        // the loop over _cards below deletes these same cards.
        if (!kept.count(child->key())) child->setParent(nullptr);
      }
      delete it->second.data();
    }
    it = _blockKeys.erase(it);
  }
  for (auto& [name, item] : _cards) {
    // This also removes cards whose check is still in the window but no longer passes the filter.
    if (!kept.count(name)) delete item;
  }
  _cards = std::move(kept);
  const int viewHeight = _scroll->height();
  if (!anyCard && !_initialLoading) {
    _emptyText->setText(l10n::l10n(this).terminalf683416fb1());  // "Ещё нет чеков, отправленных на приготовление! 🤓"
    _emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(_isDarkMode ? theme::white.name()
                                                                           : theme::black.name()));
    _emptyText->setGeometry(16, y, std::max(0, width - 32), std::max(60, viewHeight - y - rules::kListEndSpace));
    _emptyText->show();
    // The content fills at least the view, so the text has the whole height to itself.
    y = std::max(y + _emptyText->height(), viewHeight);
  } else {
    _emptyText->hide();
    if (anyCard) y += rules::kListEndSpace;
  }
  _scroll->setContentHeight(y);
}

// ---- First page ----------------------------------------------------------------------------

QCoro::Task<void> KitchenGrid::_requestFirstPage(qint64 generation) {
  QPointer<KitchenGrid> self(this);
  AppStateModel& model = _model;
  const AppStateModel::Guard alive(model);
  // The order matters: the model may be asked for its generation only after `alive` has shown that
  // it still exists.
  auto current = [&] { return self && self->_shown() && alive && model.recentChecksGeneration() == generation; };
  auto settle = [&] {
    if (!current()) return;
    _initialLoading = false;
    markNeedsRebuild();
  };
  // Tested again because a turn of the event loop has passed since the build asked for the page.
  if (current() && !model.recentChecksLoaded() && !model.recentChecksLoading()) {
    try {
      QCoro::Task<void> load = model.loadKitchenChecksPage(QStringLiteral("initial"));
      co_await std::move(load);
    } catch (...) {
      // Ends the spinner after a failure as well. If a reset came in between, this does nothing,
      // as the reset has already cleared the flag.
      settle();
      debugLog(u"Could not load the kitchen list: " + errorText(std::current_exception()));
      co_return;
    }
  }
  settle();
}

// ---- Pull past the ends ---------------------------------------------------------------------

void KitchenGrid::_forgetPull() {
  _edgeArmed = false;
  _edgeDistance = 0;
  _edgeDirection.reset();
}

void KitchenGrid::_handleScrollNotification(const KitchenScrollEvent& event) {
  // Jumps made by the grid itself, to hold the view in place, must not count as pulls.
  if (!_tokenPresent() || _adjustingScroll) return;
  using Kind = KitchenScrollEvent::Kind;
  auto hasMore = [this](const std::optional<QString>& edge) {
    if (!edge) return false;
    return *edge == u"newer" ? _model.recentChecksHasNewer() : _model.recentChecksHasOlder();
  };
  if (event.kind == Kind::start) {
    if (!_edgeLoading && _shown()) {
      _forgetPull();
      _refreshEdgeOverlay();
    }
    return;
  }
  if (event.kind == Kind::end) {
    if (_edgeArmed && !_edgeLoading) {
      // The finger was lifted past the threshold. Disarming before the load keeps one pull from
      // starting two.
      _edgeArmed = false;
      if (_edgeDirection && hasMore(_edgeDirection)) _startEdgeLoad(*_edgeDirection);
    } else if (!_edgeLoading && _shown()) {
      _forgetPull();
      _refreshEdgeOverlay();
    }
    return;
  }
  const bool dragging = event.dragging;
  const double position = _scroll->offset();
  std::optional<QString> edge;
  double distance = 0;
  if (position < _scroll->minExtent()) {
    edge = QStringLiteral("newer");
    // With a minimum of 0, a position of -30 is a pull of 30 towards newer checks.
    distance = _scroll->minExtent() - position;
  } else if (position > _scroll->maxExtent()) {
    edge = QStringLiteral("older");
    distance = position - _scroll->maxExtent();
  } else {
    // Back inside the list, the last direction is kept, so the pill of the pulled or loading edge
    // can follow the distance down to 0.
    edge = _edgeDirection ? _edgeDirection : _edgeLoadDirection;
  }
  if (distance == 0 && !dragging && !_edgeLoading) {
    if (_edgeDistance != 0 || _edgeDirection || _edgeArmed) {
      _forgetPull();
      _refreshEdgeOverlay();
    }
    return;
  }
  if (dragging && !_edgeLoading) {
    if (edge && !hasMore(edge)) {
      // With nothing more to load at this end, the pull is treated as none and no pill appears.
      edge.reset();
      distance = 0;
    }
    const bool armed = edge && distance >= rules::kPullThreshold;
    // Tiny movements are skipped to save refreshes, but not when they cross the threshold, since
    // the armed state decides whether a release loads.
    if (edge == _edgeDirection && std::abs(distance - _edgeDistance) <= rules::kPullTolerance && armed == _edgeArmed) {
      return;
    }
    if (_shown()) {
      _edgeDirection = edge;
      _edgeDistance = distance;
      _edgeArmed = armed;
      _refreshEdgeOverlay();
    }
    return;
  }
  // The list springs back after the finger lifted, or an edge load runs.
  if (dragging || (!_edgeDirection && !_edgeLoading)) return;
  if (std::abs(distance - _edgeDistance) > rules::kPullTolerance && _shown()) {
    _edgeDistance = distance;
    _refreshEdgeOverlay();
  }
  // Still armed from the last drag event, so the first event after the release starts the load
  // without waiting for the scroll to end.
  if (_edgeArmed && !_edgeLoading) {
    _edgeArmed = false;
    if (edge && hasMore(edge)) _startEdgeLoad(*edge);
  }
}

void KitchenGrid::_startEdgeLoad(const QString& direction) {
  // Started and followed through its own checks; a failure is logged.
  [](QPointer<KitchenGrid> self, QString dir) -> QCoro::Task<void> {
    // The grid and direction come in as parameters because a coroutine copies these into its own
    // frame. Captures would live in the lambda object, which is gone after the first suspension.
    if (!self) co_return;
    try {
      QCoro::Task<void> load = self->_loadKitchenPage(dir);
      co_await std::move(load);
    } catch (...) {
      debugLog(u"Could not load more kitchen checks: " + errorText(std::current_exception()));
    }
  }(QPointer<KitchenGrid>(this), direction);
}

QCoro::Task<void> KitchenGrid::_loadKitchenPage(QString direction) {
  // One page at a time, whoever asked the model for it.
  if (_edgeLoading || !_tokenPresent() || _model.recentChecksLoading()) co_return;
  const int request = ++_loadRequest;
  AppStateModel& model = _model;
  const AppStateModel::Guard alive(model);
  const qint64 generation = model.recentChecksGeneration();
  std::set<QString> before;
  for (const auto& c : model.recentChecks()) before.insert(c->checkTechnicalName);
  // The name is copied because the load changes the window, and the old first check has to be
  // found again afterwards.
  const std::optional<QString> firstBefore =
      model.recentChecks().empty() ? std::nullopt : std::optional<QString>(model.recentChecks().front()->checkTechnicalName);
  QPointer<KitchenGrid> self(this);
  auto isCurrent = [&] {
    return self && self->_shown() && alive && self->_loadRequest == request &&
           model.recentChecksGeneration() == generation;
  };
  auto finish = [&] {
    // A load that has been replaced must not clear the flags of the one after it.
    if (!self || self->_loadRequest != request) return;
    _adjustingScroll = false;
    _edgeLoading = false;
    _edgeLoadingShown = false;
    _edgeLoadDirection.reset();
    if (_shown()) {
      // A list still pulled out keeps its distance and direction, so its pill does not vanish
      // under the finger.
      if (_edgeDistance <= rules::kPullTolerance) {
        _edgeDistance = 0;
        _edgeDirection.reset();
      }
      _refreshEdgeOverlay();
    }
  };
  if (_shown()) {
    _edgeLoading = true;
    _edgeLoadingShown = true;
    _edgeLoadDirection = direction;
    // From here on _edgeLoadDirection holds the edge, as the pull itself is over.
    _forgetPull();
    _loadedDirection.reset();
    _loadedCount = 0;
    _refreshEdgeOverlay();
  }
  try {
    QCoro::Task<void> load = model.loadKitchenChecksPage(direction);
    co_await std::move(load);
    if (!isCurrent()) {
      finish();
      co_return;
    }
    int fresh = 0;
    // Counts names that were not there before: A, B, C becoming X, Y, A, B, C gives 2.
    for (const auto& c : model.recentChecks()) fresh += before.count(c->checkTechnicalName) ? 0 : 1;
    co_await KitchenNextFrame{};
    if (!isCurrent()) {
      finish();
      co_return;
    }
    // Lays out the new window now, because the block positions read next must already include the
    // new checks.
    _build();
    if (direction == u"newer" && firstBefore) {
      const auto& now = model.recentChecks();
      for (size_t i = 0; i < now.size(); ++i) {
        if (now[i]->checkTechnicalName != *firstBefore) continue;
        // Newer checks go in front and push the old ones down, so the view has to follow the check
        // that used to be first.
        const size_t blockIndex = i / rules::kBlockSize;
        QWidget* box = blockIndex < _blockOrder.size() ? blockBox(_blockOrder[blockIndex]) : nullptr;
        if (box) {
          // The block that holds the previous first check stands at the top of the view.
          _adjustingScroll = true;
          _scroll->jumpTo(std::clamp(double(box->y()), _scroll->minExtent(), _scroll->maxExtent()));
          _adjustingScroll = false;
        }
        break;
      }
    }
    if (fresh > 0 && _shown()) {
      // The count replaces the spinner, but _edgeLoading stays set until finish(), so no second
      // load starts while the list settles and is trimmed.
      _edgeLoadingShown = false;
      _loadedDirection = direction;
      _loadedCount = fresh;
      _refreshEdgeOverlay();
      _loadedBadgeTimer->stop();
      _loadedBadgeTimer->startSingleShot(rules::kLoadedPillMs, [self, request, generation, &model, alive] {
        if (!self || !alive || self->_loadRequest != request || model.recentChecksGeneration() != generation) return;
        self->_loadedDirection.reset();
        self->_loadedCount = 0;
        self->_refreshEdgeOverlay();
      });
    }
    // Settle: wait for the spring-back to end.
    for (int i = 0; i < rules::kSettleTests && isCurrent(); ++i) {
      const double offset = _scroll->offset();
      // Trimming during the spring-back would shift the list under the movement. The number of
      // tries is limited, so a list that keeps moving cannot hold this up for good.
      if (!_scroll->isScrolling() && offset >= _scroll->minExtent() && offset <= _scroll->maxExtent()) break;
      co_await delay(rules::kSettleStepMs);
    }
    if (!isCurrent()) {
      finish();
      co_return;
    }
    co_await KitchenNextFrame{};
    if (!isCurrent() || int(model.recentChecks().size()) <= rules::kTrimThreshold) {
      finish();
      co_return;
    }
    if (direction == u"older") {
      const int k = rules::trimmedBlocks(int(model.recentChecks().size()));
      int removedHeight = 0;
      for (int b = 0; b < k && b < int(_blockOrder.size()); ++b) {
        if (QWidget* box = blockBox(_blockOrder[size_t(b)]); box && box->isVisibleTo(_scroll->content())) {
          // Measured before the trim, because the next build deletes these boxes. Hidden blocks
          // take no space and are left out.
          removedHeight += box->height();
        }
      }
      _adjustingScroll = true;
      // Taking 1200 pixels of blocks off the front moves an offset of 3000 to 1800, where the same
      // cards stand after the build.
      _scroll->jumpTo(std::clamp(_scroll->offset() - removedHeight, _scroll->minExtent(), _scroll->maxExtent()));
      model.trimKitchenChecksWindow(direction);
      _build();  // in the same frame: the cards in view stay where they are
    } else {
      _adjustingScroll = true;
      model.trimKitchenChecksWindow(direction);
      _build();
    }
    co_await KitchenNextFrame{};
    // Cleared a turn later, so scroll events that the jump and layout left in the queue are still
    // ignored.
    if (isCurrent()) _adjustingScroll = false;
  } catch (...) {
    // Clears the loading state and its pill first; _startEdgeLoad() then logs the error.
    finish();
    throw;
  }
  finish();
}

// ---- Pills ------------------------------------------------------------------------------

void KitchenGrid::_refreshEdgeOverlay() {
  // One postponed refresh is enough, as it reads the state when it runs, not when it was asked
  // for.
  if (!_shown() || _edgeOverlayRefreshScheduled) return;
  if (_building) {
    // Never during a frame's layout: once, right after it.
    _edgeOverlayRefreshScheduled = true;
    QPointer<KitchenGrid> self(this);
    QTimer::singleShot(0, this, [self] {
      if (!self) return;
      self->_edgeOverlayRefreshScheduled = false;
      if (self->_shown()) {
        ++self->_edgeOverlayTick;
        self->_applyEdgeOverlay();
      }
    });
    return;
  }
  ++_edgeOverlayTick;
  _applyEdgeOverlay();
}

void KitchenGrid::_applyEdgeOverlay() {
  for (const QString& direction : {QStringLiteral("newer"), QStringLiteral("older")}) {
    // Loading wins over a loaded count, and that over a pull. Both pills are told each time, so
    // one whose edge has nothing to show gets `none` and fades out.
    const bool loading = _edgeLoadingShown && _edgeLoadDirection == direction;
    const bool loaded = _loadedDirection == direction && _loadedCount > 0;
    const bool pulling = _edgeDirection == direction && _edgeDistance > 0;
    KitchenEdgePill::Content content = KitchenEdgePill::Content::none;
    if (loading) {
      content = KitchenEdgePill::Content::loading;
    } else if (loaded) {
      content = KitchenEdgePill::Content::loaded;
    } else if (pulling) {
      content = KitchenEdgePill::Content::pulling;
    }
    KitchenEdgePill* p = pill(direction);
    p->present(content, _edgeDistance, _loadedCount, _isDarkMode);
    p->raise();
  }
}

}  // namespace zelmora::ui
