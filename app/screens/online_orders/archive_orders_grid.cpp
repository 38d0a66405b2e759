/*
 * Loads archived orders and keeps a grid of cards in step with them. _load() stores the
 * role-filtered answer in _orders, _buildOrders() picks the chosen organization's orders and
 * matches them to existing cards by key, and _layoutCards() places the cards by hand. Because
 * _orders keeps every organization, a new choice needs only a rebuild, not a request. Loads may
 * overlap: _running counts them, and loadsSettled tells waiters that the last one has ended.
 */
#include "screens/online_orders/archive_orders_grid.h"

#include "components/order_item/order_widget.h"
#include "components/theme.h"
#include "components/pull_to_refresh.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "screens/online_orders/order_grid_frame.h"
#include "state/app_state_model.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora::ui {

ArchiveOrdersGrid::ArchiveOrdersGrid(AppStateModel& model, QWidget* parent) : Screen(parent), _model(model) {
  setObjectName(QStringLiteral("archiveOrdersGrid"));
  // Fills _content as well, so the event filters and the empty text, which need it, come after.
  _scroll = order_grid::makeScroll(this, "archiveOrdersScroll", "archiveOrdersContent", &_content);
  _scroll->viewport()->installEventFilter(this);
  _content->installEventFilter(this);

  _emptyText = new QLabel(_content);
  _emptyText->setObjectName(QStringLiteral("archiveOrdersEmptyText"));
  _emptyText->setAlignment(Qt::AlignCenter);
  _emptyText->setWordWrap(true);
  _emptyText->setFont(theme::font(20, QFont::DemiBold));
  _emptyText->hide();

  QPointer<ArchiveOrdersGrid> self(this);
  _refresher = new PullToRefresh(_scroll, [self]() -> QCoro::Task<void> {
    // The capture dies with the grid (the refresher owns this lambda): only a local is read after the wait.
    const QPointer<ArchiveOrdersGrid> grid = self;
    if (!grid) co_return;
    QCoro::Task<void> loading = grid->_load();
    co_await std::move(loading);
    // The indicator stays while a newer load (a change of period) still runs.
    if (grid && grid->_running > 0) {
      auto settled = qCoro(grid.data(), &ArchiveOrdersGrid::loadsSettled);
      co_await std::move(settled);
    }
  });

  setRepaintsOnRebuild(false);
  // The loaded list is its own: a notice may change the organization filter or what a card shows.
  listenTo(model, orderCardAreas);
  // Builds the grid before there is any data; _loaded is still false, so the empty text stays
  // hidden until an answer arrives.
  rebuild();
  // The first load after the first frame.
  QTimer::singleShot(0, this, [self] {
    if (self && !self->isDisposed()) self->loadArchiveOrders(true);
  });
}

ArchiveOrdersGrid::~ArchiveOrdersGrid() = default;

// With showReload the task ends as soon as the indicator is started, so awaiting it does not wait
// for the orders; loadsSettled does. If the indicator is already running, for example when the
// period changes during a refresh, the load starts directly and the indicator's own action waits
// for it too.
QCoro::Task<void> ArchiveOrdersGrid::loadArchiveOrders(bool showReload) {
  if (showReload && !_refresher->isRefreshing()) {
    // The indicator as a pull shows it; its action is the load.
    _refresher->show();
    co_return;
  }
  QCoro::Task<void> loading = _load();
  co_await std::move(loading);
}

QCoro::Task<void> ArchiveOrdersGrid::_load() {
  QPointer<ArchiveOrdersGrid> self(this);
  AppStateModel& model = _model;
  ++_running;
  QCoro::Task<ListLoad<sales::OrderList>> request = model.loadArchiveOrders();
  ListLoad<sales::OrderList> answer = co_await std::move(request);
  if (!self) co_return;
  // Cancelled loads are counted down as well. If a second load starts during the first, _running
  // goes from 1 to 2; the cancelled first one brings it to 1 without a signal, and the second
  // brings it to 0 and emits.
  --_running;
  if (!answer.cancelled) {
    // The role filter is applied here once per answer; a later rebuild() works on the filtered
    // list.
    _orders = model.filterOrdersByRole(answer.value);
    _loaded = true;
    rebuild();
  }
  if (_running == 0) Q_EMIT loadsSettled();
}

std::vector<ArchiveOrderWidget*> ArchiveOrdersGrid::cards() const {
  std::vector<ArchiveOrderWidget*> out;
  // _cards is sorted by key, so the display order comes from _order. Both must hold the same keys,
  // or at() throws.
  for (const QString& key : _order) out.push_back(_cards.at(key));
  return out;
}

void ArchiveOrdersGrid::rebuild() { _buildOrders(_orders); }

void ArchiveOrdersGrid::_buildOrders(const sales::OrderList& orders) {
  const int columns = order_grid::columnsFor(window() ? window()->size() : size());
  bool changed = columns != _columns;
  _columns = columns;

  // Only the bottom bar's organization; all of them when none is chosen.
  const auto organization = _model.getSelectedOrganization(true);
  std::vector<QString> keys;
  // Cards still wanted move from _cards to kept; what remains in _cards afterwards belongs to no
  // shown order and is deleted.
  std::map<QString, ArchiveOrderWidget*> kept;
  for (const auto& order : orders) {
    if (!order) continue;
    if (organization && order->spot != organization->id) continue;
    const QString key = OrderWidget::keyOf(*order);
    // The first order with a given key wins, and a repeat gets no second card.
    if (kept.count(key)) continue;
    ArchiveOrderWidget* card = nullptr;
    const auto it = _cards.find(key);
    if (it != _cards.end()) {
      card = it->second;
      _cards.erase(it);
      if (card->setOrder(order, 0)) changed = true;
    } else {
      card = new ArchiveOrderWidget(_model, order, _content);
      changed = true;
    }
    kept.emplace(key, card);
    keys.push_back(key);
  }
  for (auto& [key, card] : _cards) {
    delete card;
    changed = true;
  }
  _cards = std::move(kept);
  // Catches a pure reordering: going from A, B to B, A creates and deletes nothing, yet the cards
  // must move.
  if (keys != _order) changed = true;
  _order = std::move(keys);

  // The text stands for an empty loaded list, not for one the filter emptied.
  const bool empty = _loaded && _orders.empty();
  if (empty) _emptyText->setText(l10n::l10n(this).terminalb7886a2dd0());  // "Ещё нет заказов в архиве! 🤓"
  QPalette pal = _emptyText->palette();
  pal.setColor(QPalette::WindowText, theme::isDarkMode() ? theme::white : theme::black);
  _emptyText->setPalette(pal);
  // isVisibleTo() gives the label's own state even while the page is hidden, when isVisible()
  // would be false and force a layout at each rebuild.
  if (empty != _emptyText->isVisibleTo(_content)) changed = true;
  _emptyText->setVisible(empty);
  if (changed || _laidOutWidth != _scroll->viewport()->width()) _layoutCards();
}

void ArchiveOrdersGrid::_layoutCards() {
  // Placing cards and resizing the content can send events that lead back here through
  // eventFilter(); the flag stops that recursion.
  if (_layingOut) return;
  _layingOut = true;
  const int width = _scroll->viewport()->width();
  _laidOutWidth = width;
  const int cols = std::max(1, _columns);
  const int spacing = order_grid::spacing;
  // Three columns have two gaps: with a width of 920 and a spacing of 10, a card would get (920 -
  // 20) / 3 = 300. The lower bound of 1 covers a viewport that is still very narrow.
  const int cardWidth = std::max(1, (width - (cols - 1) * spacing) / cols);
  int y = 0;
  const int count = int(_order.size());
  if (_emptyText->isVisibleTo(_content)) {
    const int textWidth = std::max(1, width - 80);
    const int textHeight = std::max(_emptyText->heightForWidth(textWidth), 30);
    // Centred in the viewport, but never higher than 20 below the space kept free above the first
    // row.
    const int top = std::max(order_grid::firstRowSpace + 20, (_scroll->viewport()->height() - textHeight) / 2);
    _emptyText->setGeometry(40, top, textWidth, textHeight);
    y = top + textHeight + 20;
  }
  // Seven cards in three columns give rows starting at 0, 3 and 6. Each card keeps its own height,
  // and the tallest in a row decides where the next row begins.
  for (int rowStart = 0; rowStart < count; rowStart += cols) {
    const int top = rowStart == 0 ? order_grid::firstRowSpace : y + spacing;
    int rowHeight = 0;
    for (int i = rowStart; i < std::min(count, rowStart + cols); ++i) {
      ArchiveOrderWidget* card = _cards.at(_order[size_t(i)]);
      const int h = std::max(card->heightForWidth(cardWidth), card->minimumSizeHint().height());
      card->setGeometry((i - rowStart) * (cardWidth + spacing), top, cardWidth, h);
      // A child created after its parent was shown stays hidden until it is shown explicitly.
      card->show();
      rowHeight = std::max(rowHeight, h);
    }
    y = top + rowHeight;
  }
  if (count > 0) y += order_grid::lastCardMargin + 40;
  // At least one pixel taller than the viewport, so even a short or empty list has something to
  // scroll.
  _content->resize(width, std::max(y, _scroll->viewport()->height() + 1));
  _layingOut = false;
}

void ArchiveOrdersGrid::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  // The scroll area is resized first, because the layout reads the width of its viewport.
  _scroll->setGeometry(rect());
  _layoutCards();
}

bool ArchiveOrdersGrid::eventFilter(QObject* watched, QEvent* event) {
  // The viewport can change width without the grid being resized; the width test skips layouts for
  // changes of height alone.
  if (watched == _scroll->viewport() && event->type() == QEvent::Resize && _laidOutWidth != _scroll->viewport()->width())
    _layoutCards();
  // Qt posts this when a child's size hint changes, so a card that grew or shrank moves the rows
  // below it. The event is still passed on.
  if (watched == _content && event->type() == QEvent::LayoutRequest) _layoutCards();
  return Screen::eventFilter(watched, event);
}

}  // namespace zelmora::ui
