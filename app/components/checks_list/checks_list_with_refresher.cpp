/*
 * Shows the journal's window of checks as cards stacked in chunk boxes inside a scroll view.
 * Scroll events go to the journal, which calls back through the view overrides to ask for a
 * repaint, measure chunks or move the scroll. A rebuild matches cards and boxes to the window by
 * key and then places them; placement also runs by itself when the width, a card's height or the
 * floating bar changes. Repaint requests are gathered into one rebuild, which endOfFrame can bring
 * forward.
 */
#include "components/checks_list/checks_list_with_refresher.h"

#include "components/kitchen_grid/kitchen_edge_pill.h"
#include "components/kitchen_grid/kitchen_scroll_view.h"
#include "components/list_empty_text.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/check.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QLabel>
#include <QTimer>

#include <QEvent>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <set>

namespace zelmora::ui {

namespace {

constexpr int kNewerPillTop = 76;
constexpr int kOlderPillBottom = 82;

// Not awaited: the list's first load, a tab selection, a bar's change.
QCoro::Task<void> runListLoad(QCoro::Task<void> load) {
  try {
    co_await std::move(load);
  } catch (...) {
    debugLog(u"Could not load the checks journal: " + errorText(std::current_exception()));
  }
}

int journalCardHeight(QWidget* card, int width) {
  return card->hasHeightForWidth() ? card->heightForWidth(width) : card->sizeHint().height();
}

}  // namespace

ChecksListWithRefresher::ChecksListWithRefresher(AppStateModel& model, Options options, QWidget* parent)
    : Screen(parent), _model(model), _options(std::move(options)) {
  setObjectName(QStringLiteral("checksList"));
  _journal = std::make_unique<journal::ChecksJournal>(
      _options.source ? *_options.source : journal::JournalSource::fromAppState(model),
      static_cast<journal::JournalView*>(this));
  _scroll = new KitchenScrollView(this);
  _scroll->setObjectName(QStringLiteral("checksScrollView"));
  _scroll->setOnScroll([this](const KitchenScrollEvent& e) {
    journal::ChecksJournal::ScrollNotice n;
    n.kind = e.kind == KitchenScrollEvent::Kind::start ? journal::ChecksJournal::ScrollNotice::Kind::start
             : e.kind == KitchenScrollEvent::Kind::end ? journal::ChecksJournal::ScrollNotice::Kind::end
                                                       : journal::ChecksJournal::ScrollNotice::Kind::update;
    n.dragging = e.dragging;
    _journal->_handleScrollNotification(n);
  });
  _emptyText = makeListEmptyText(_scroll->content(), QStringLiteral("checksEmptyText"));
  _newerPill = KitchenEdgePill::hiddenAt(this, QStringLiteral("checksNewerPill"));
  _olderPill = KitchenEdgePill::hiddenAt(this, QStringLiteral("checksOlderPill"));
  _journal->setOnWindowStartsAtNewestChanged([this](bool atNewest) {
    if (_options.onWindowStartsAtNewestChanged) _options.onWindowStartsAtNewestChanged(atNewest);
  });
  state().onRelease([this] { _journal->close(); });
  // After the first frame: a search when the page has a text, else the journal.
  const QString initial = _options.searchText;
  // The widget is the timer's context, so the call is dropped if the widget is destroyed first.
  // The check inside covers a screen that is disposed but not yet deleted.
  QTimer::singleShot(0, this, [this, initial] {
    if (isDisposed()) return;
    if (!initial.isEmpty()) {
      _journal->searchChanged(initial);
      runListLoad(_journal->_startSearch());
    } else {
      loadChecks(true);
    }
  });
  placePills();
}

ChecksListWithRefresher::~ChecksListWithRefresher() {
  dispose();
  // The journal was given this widget as its view in the constructor, so the link is cut before
  // the members are destroyed.
  _journal->setView(nullptr);
}

void ChecksListWithRefresher::loadChecks(bool showReload) { runListLoad(_journal->loadChecks(showReload)); }

void ChecksListWithRefresher::searchChanged(const QString& text) { _journal->searchChanged(text); }

KitchenEdgePill* ChecksListWithRefresher::pill(const QString& direction) const {
  // Any text other than "newer" gives the older pill.
  return direction == u"newer" ? _newerPill : _olderPill;
}

JournalCard* ChecksListWithRefresher::card(const QString& name) const {
  const auto it = _itemKeys.find(name);
  return it == _itemKeys.end() ? nullptr : it->second.data();
}

QWidget* ChecksListWithRefresher::chunkBox(const QString& key) const {
  const auto it = _chunkKeys.find(key);
  return it == _chunkKeys.end() ? nullptr : it->second.data();
}

// ---- View of the window ---------------------------------------------------------

void ChecksListWithRefresher::repaint() {
  // Several requests before the timer fires make one rebuild. The timer looks at the flag again
  // because endOfFrame may have rebuilt in the meantime.
  if (_repaintPending) return;
  _repaintPending = true;
  QTimer::singleShot(0, this, [this] {
    if (_repaintPending) rebuild();
  });
}

QCoro::Task<void> ChecksListWithRefresher::endOfFrame() {
  // The widget may be destroyed during the await, so members are read afterwards only through this
  // guarded pointer. Rebuilding on both sides of the wait leaves no pending repaint behind when
  // the caller resumes.
  QPointer<ChecksListWithRefresher> self(this);
  if (_repaintPending) rebuild();
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (self && _repaintPending) rebuild();
}

void ChecksListWithRefresher::refreshOverlay() {
  if (isDisposed()) return;
  ++_overlayTick;
  presentPill(QStringLiteral("newer"));
  presentPill(QStringLiteral("older"));
}

void ChecksListWithRefresher::jumpToTop() { _scroll->jumpTo(0); }
double ChecksListWithRefresher::offset() const { return _scroll->offset(); }
double ChecksListWithRefresher::maxExtent() const { return _scroll->maxExtent(); }
bool ChecksListWithRefresher::isScrolling() const { return _scroll->isScrolling(); }
void ChecksListWithRefresher::jumpTo(double offset) { _scroll->jumpTo(offset); }

std::optional<double> ChecksListWithRefresher::chunkHeight(const QString& key) const {
  QWidget* box = chunkBox(key);
  // isHidden is true only for a box that was itself hidden, so chunks can be measured even while
  // the whole list is off screen.
  if (!box || box->isHidden()) return std::nullopt;
  return double(box->height());
}

std::optional<double> ChecksListWithRefresher::chunkTop(const QString& key) const {
  QWidget* box = chunkBox(key);
  if (!box || box->isHidden()) return std::nullopt;
  // Measured in the scroll content's coordinates, since the content is the box's parent.
  return double(box->y());
}

// ---- Pills ------------------------------------------------------------------------

void ChecksListWithRefresher::presentPill(const QString& edge) {
  const journal::ChecksJournal& j = *_journal;
  KitchenEdgePill* p = pill(edge);
  const bool pulling = j.pullDirection() == edge && j.pullDistance() > 0;
  const bool loading = j.showEdgeLoader() && j.loadingDirection() == edge;
  const bool loaded = j.loadedDirection() == edge && j.loadedCount() > 0;
  const auto& t = l10n::l10n(this);
  p->setPullText(edge == u"newer" && !j.hasNewer() ? t.terminalc2f668e54f()  // "Обновить"
                                                   : t.terminal010963d6b7());  // "Загрузить ещё"
  using Content = KitchenEdgePill::Content;
  // One pill can meet several conditions at once: loading goes before the loaded count, and that
  // before the pull.
  const Content content = loading ? Content::loading
                          : loaded ? Content::loaded
                          : pulling ? Content::pulling
                                    : Content::none;
  p->present(content, j.pullDistance(), j.loadedCount(), theme::isDarkMode());
  p->raise();
}

void ChecksListWithRefresher::placePills() {
  _newerPill->setAnchor(width() / 2.0, kNewerPillTop, true);
  _olderPill->setAnchor(width() / 2.0, height() - kOlderPillBottom, false);
  _newerPill->raise();
  _olderPill->raise();
}

void ChecksListWithRefresher::resizeEvent(QResizeEvent*) {
  _scroll->setGeometry(rect());
  placePills();
  // Card heights can depend on the width, so a resize has to lay out the whole stack again.
  placeCards();
}

// ---- Cards --------------------------------------------------------------------------

void ChecksListWithRefresher::rebuild() {
  _repaintPending = false;
  if (isDisposed()) return;
  const journal::CheckList& window = _journal->checks();
  const std::vector<QString> keys = journal::chunkKeys(window);
  std::set<QString> names;
  for (const auto& c : window) names.insert(c->checkTechnicalName);
  // Cards of checks that left the window go; the others keep their state.
  for (auto it = _itemKeys.begin(); it != _itemKeys.end();) {
    // A null pointer here means that the card was already deleted elsewhere; its entry goes too,
    // and the card is made anew below if its check is still in the window.
    if (!it->second || !names.count(it->first)) {
      delete it->second.data();
      it = _itemKeys.erase(it);
    } else {
      ++it;
    }
  }
  std::map<QString, QPointer<QWidget>> chunks;
  for (size_t i = 0; i < keys.size(); ++i) {
    QPointer<QWidget> box = chunkBox(keys[i]);
    if (!box) {
      box = new QWidget(_scroll->content());
      box->setObjectName(QStringLiteral("checksChunk"));
    }
    chunks[keys[i]] = box;
    const size_t end = std::min(window.size(), (i + 1) * size_t(journal::kChunkSize));
    // With chunks of 30 and a window of 65 checks, the third box takes indexes 60 to 64.
    for (size_t k = i * journal::kChunkSize; k < end; ++k) {
      const auto& check = window[k];
      QPointer<JournalCard>& card = _itemKeys[check->checkTechnicalName];
      if (!card) {
        card = _options.cardFactory(check, box);
        ++_cardBuilds;
        card->onHeightChanged = [this] { placeCards(); };
        card->onChecksReloadHandled = [this] {
          // More than one card may report back; the first clears the mark and the rest find it
          // already cleared.
          if (!isDisposed() && _journal->checksReloaded()) _journal->clearChecksReloaded();
        };
      } else {
        // A check's chunk can change as the window moves, so its card is moved to the new box.
        // setParent hides the widget, which is why show follows for old cards as well as new ones.
        if (card->parentWidget() != box) card->setParent(box);
        if (card->check() != check) card->setCheck(check);
      }
      card->setChecksReloaded(_journal->checksReloaded());
      card->show();
    }
    box->show();
  }
  for (auto& [key, box] : _chunkKeys) {
    // Old boxes go only after the kept cards have moved out, because deleting a box deletes the
    // cards still inside it.
    if (box && !chunks.count(key)) delete box.data();
  }
  _chunkKeys = std::move(chunks);
  // The map sorts by key, so the order from top to bottom is kept separately for the layout.
  _chunkOrder = keys;
  _journal->forgetLeftChecks();
  _emptyText->setText(l10n::l10n(this).terminal6f452658a8());  // "В этом периоде нет чеков! 🤓"
  placeCards();
}

void ChecksListWithRefresher::setFloatingBottomBar(QWidget* bar) {
  if (_floatingBottomBar == bar) return;
  // Only the current bar is watched; without this the former one would still send its events here.
  if (_floatingBottomBar) _floatingBottomBar->removeEventFilter(this);
  _floatingBottomBar = bar;
  if (bar) bar->installEventFilter(this);
  placeCards();
}

int ChecksListWithRefresher::bottomInset() const {
  QWidget* bar = _floatingBottomBar.data();
  if (!bar || !bar->isVisibleTo(window())) return 0;
  // Goes through global coordinates because the bar need not share a parent with the list. In a
  // list 600 high, a bar whose top is at 520 gives an inset of 80.
  const int top = mapFromGlobal(bar->mapToGlobal(QPoint(0, 0))).y();
  return std::clamp(height() - top, 0, height());
}

bool ChecksListWithRefresher::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _floatingBottomBar.data()) {
    const QEvent::Type type = event->type();
    // The inset depends on the bar's place, size and visibility, so a change in any of them lays
    // the list out again.
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide) placeCards();
  }
  return Screen::eventFilter(watched, event);
}

void ChecksListWithRefresher::placeCards() {
  if (isDisposed()) return;
  const int w = std::max(0, width() - 2 * kSideMargin);
  const journal::CheckList& window = _journal->checks();
  int y = kBand;
  size_t index = 0;
  for (const QString& key : _chunkOrder) {
    QWidget* box = chunkBox(key);
    if (!box) continue;
    int inner = 0;
    const size_t end = std::min(window.size(), index + size_t(journal::kChunkSize));
    for (; index < end; ++index) {
      JournalCard* c = card(window[index]->checkTechnicalName);
      // The window can be newer than the last rebuild, and a check without a card yet takes no
      // room until the next one.
      if (!c) continue;
      const int h = journalCardHeight(c, w);
      c->setGeometry(0, inner, w, h);
      // The last card adds its gap too, so boxes stack without extra spacing: cards of 100 and 120
      // give a box of 236.
      inner += h + kCardGap;
    }
    box->setGeometry(kSideMargin, y, w, inner);
    y += inner;
  }
  // During the first load an empty window doesn't yet mean an empty period, so the text stays
  // hidden.
  const bool empty = window.empty() && !_journal->isInitialLoading();
  _emptyText->setVisible(empty);
  if (empty) {
    // The text fills what is left of the view: with a height of 600 and only the top band above,
    // it gets 530. In a very low view it keeps 120 and the content scrolls.
    const int room = std::max(120, height() - y);
    _emptyText->setGeometry(kSideMargin, y, w, room);
    y += room;
  } else {
    // The lowest cards scroll clear of the floating bar.
    y += std::max(kBand, bottomInset());
  }
  _scroll->setContentHeight(y);
}

}  // namespace zelmora::ui
