#include "screens/online_orders/orders_grid.h"

#include "components/box_label.h"
#include "components/order_item/order_widget.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "state/app_state_model.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QTimer>

#include <algorithm>

namespace zelmora::ui {

namespace {

// A card's height before it is built: the mean of those built, else a typical card.
constexpr int unbuiltCardHeight = 420;

}  // namespace

OrdersGrid::OrdersGrid(AppStateModel& model, int period, RebuildEvents* rebuildEvents, QWidget* parent)
    : Screen(parent), _model(model), _period(period), _rebuildEvents(rebuildEvents) {
  setObjectName(QStringLiteral("ordersGrid"));
  _scroll = order_grid::makeScroll(this, "ordersGridScroll", "ordersGridContent", &_content);
  // The content grows below the view as cards are built ahead: what is shown is not painted again.
  _content->setAttribute(Qt::WA_StaticContents);
  // A card that builds again (shown after a hidden build, a state of its own)
  // asks its parent for a new layout: the grid places the cards again. The
  // viewport's and the content's events reach the grid through its filter on
  // the whole application, which also sees the presses on the cards.
  qApp->installEventFilter(this);
  // Dragged like a touch list, springing back past either end.
  QScroller::grabGesture(_scroll->viewport(), QScroller::LeftMouseButtonGesture);
  QScrollerProperties props = QScroller::scroller(_scroll->viewport())->scrollerProperties();
  props.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOn);
  props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
  QScroller::scroller(_scroll->viewport())->setScrollerProperties(props);

  _emptyText = new QLabel(_content);
  _emptyText->setObjectName(QStringLiteral("ordersEmptyText"));
  _emptyText->setAlignment(Qt::AlignCenter);
  _emptyText->setWordWrap(true);
  _emptyText->setFont(theme::font(20, QFont::DemiBold));
  _emptyText->hide();

  // A tap on it shows the newest orders, at the top.
  _newOrdersPill = new BoxLabel(l10n::l10n(this).terminald095603e6e(), {.fill = theme::green}, 16, 6);  // "Новый заказ"
  _newOrdersPill->setObjectName(QStringLiteral("ordersNewOrdersPill"));
  _newOrdersPill->setParent(this);
  _newOrdersPill->setFont(theme::font(14, QFont::DemiBold));
  {
    QPalette pal = _newOrdersPill->palette();
    pal.setColor(QPalette::WindowText, theme::white);
    _newOrdersPill->setPalette(pal);
  }
  _newOrdersPill->setCursor(Qt::PointingHandCursor);
  _newOrdersPill->hide();

  // Rows coming toward the view are built as the scroll moves; the next screenful a card per turn.
  _ahead = new QTimer(this);
  _ahead->setSingleShot(true);
  _ahead->setInterval(0);
  connect(_ahead, &QTimer::timeout, this, [this] { _buildAhead(); });
  connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (_firstUnbuiltTop <= _viewBottom()) {
      ++_rowsBuiltInView;
      _layoutCards();
    } else if (_firstUnbuiltTop <= _viewBottom() + buildAheadPx && !_ahead->isActive()) {
      _ahead->start();
    }
  });
  setRepaintsOnRebuild(false);
  // The list and its cards read nothing else; a kept card builds again only when what it shows changed.
  listenTo(model, orderCardAreas);
  rebuild();
}

OrdersGrid::~OrdersGrid() = default;

void OrdersGrid::setPeriod(int period) {
  if (period == _period) return;
  _period = period;
  _scroll->verticalScrollBar()->setValue(0);
  // The user's own choice: shown at once, finger or not.
  _heldRebuild = false;
  _newOrdersPill->hide();
  _buildOrders(_model.getRecentOrdersFiltered(_period));
}

std::vector<OrderWidget*> OrdersGrid::cards() const {
  std::vector<OrderWidget*> out;
  for (const QString& key : _order)
    if (const auto it = _cards.find(key); it != _cards.end()) out.push_back(it->second);
  return out;
}

OrderWidget* OrdersGrid::_builtCard(const QString& key) const {
  const auto it = _cards.find(key);
  return it == _cards.end() ? nullptr : it->second;
}

OrderWidget* OrdersGrid::card(const QString& key) {
  if (OrderWidget* built = _builtCard(key)) return built;
  if (!_records.contains(key)) return nullptr;
  OrderWidget* made = _makeCard(key);
  _layoutCards();
  return made;
}

bool OrdersGrid::settling(const QString& key) const {
  const auto it = _changedAtMs.find(key);
  return it != _changedAtMs.end() && appClock().monotonicMs() - it->second < settleMs;
}

OrderWidget* OrdersGrid::_cardOf(QObject* watched) const {
  for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->parentWidget()) {
    if (w->parentWidget() != _content) continue;
    auto* card = qobject_cast<OrderWidget*>(w);
    return card && _builtCard(card->key()) == card ? card : nullptr;
  }
  return nullptr;
}

void OrdersGrid::_showNewOrdersPill() {
  _placeNewOrdersPill();
  _newOrdersPill->show();
  _newOrdersPill->raise();
  _newOrdersPillEnd.startSingleShot(newOrdersPillMs, [this] { _newOrdersPill->hide(); });
}

void OrdersGrid::_placeNewOrdersPill() {
  const QSize hint = _newOrdersPill->sizeHint();
  // Low in the view, clear of the floating bottom bar: at the top it would cover the period bar or a card's heading.
  _newOrdersPill->setGeometry((width() - hint.width()) / 2, height() - lastCardMargin - 12 - hint.height(), hint.width(),
                              hint.height());
}

bool OrdersGrid::holdsCards() const {
  return _touchDown || (_lastTouchMs >= 0 && appClock().monotonicMs() - _lastTouchMs < touchPauseMs);
}

void OrdersGrid::_noteTouch(bool down) {
  _lastTouchMs = appClock().monotonicMs();
  if (_touchDown == down) return;
  _touchDown = down;
  if (down) {
    _pauseEnd.stop();
    return;
  }
  _pauseEnd.startSingleShot(touchPauseMs, [this] {
    if (_heldRebuild && !holdsCards()) rebuild();
  });
}

void OrdersGrid::rebuild() {
  // Cards do not move under a user who is acting: the list waits for the pause.
  if (holdsCards()) {
    _heldRebuild = true;
    return;
  }
  _heldRebuild = false;
  _announceMoves = true;
  _buildOrders(_model.getRecentOrdersFiltered(_period));
  _announceMoves = false;
}

OrderWidget* OrdersGrid::_makeCard(const QString& key) {
  auto* card = new OrderWidget(_model, _records.value(key).order, _period, _rebuildEvents, _content);
  _cards.emplace(key, card);
  _noteChanged(key);
  ++_cardBuildsLast;
  return card;
}

void OrdersGrid::_buildOrders(const sales::OrderList& orders) {
  ++_gridBuilds;
  _cardBuildsLast = 0;
  const int columns = columnsFor(window() ? window()->size() : size());
  bool changed = columns != _columns;
  _columns = columns;

  // The same records in the same order (a notice about something else): no key is read again, and only
  // the built cards look at their records and facts.
  const bool sameList = orders.size() == _given.size() &&
                        std::equal(orders.begin(), orders.end(), _given.begin(),
                                   [](const sales::OrderPtr& a, const sales::OrderPtr& b) { return a.get() == b.get(); });
  bool added = false;
  if (sameList) {
    for (auto& [key, card] : _cards) {
      const int before = card->buildCount();
      card->setOrder(_records.value(key).order, _period);
      if (card->buildCount() != before) {
        ++_cardBuildsLast;
        changed = true;
        _noteChanged(key);
      }
    }
  } else {
    std::vector<QString> keys;
    keys.reserve(orders.size());
    QHash<QString, Listed> records;
    records.reserve(qsizetype(orders.size()));
    std::map<QString, OrderWidget*> kept;
    for (const auto& order : orders) {
      if (!order) continue;
      QString key = OrderWidget::keyOf(*order);
      if (records.contains(key)) continue;  // one card per key
      records.insert(key, Listed{order, int(keys.size())});
      keys.push_back(key);
      const auto it = _cards.find(key);
      if (it == _cards.end()) continue;  // built when it comes toward the view
      OrderWidget* card = it->second;
      _cards.erase(it);
      const int before = card->buildCount();
      card->setOrder(order, _period);
      if (card->buildCount() != before) {
        ++_cardBuildsLast;
        changed = true;
        _noteChanged(key);
      }
      kept.emplace(std::move(key), card);
    }
    // Cards of orders no longer listed go.
    for (auto& [key, card] : _cards) {
      delete card;
      changed = true;
    }
    _cards = std::move(kept);
    std::erase_if(_changedAtMs, [&](const auto& entry) { return !records.contains(entry.first); });
    if (keys != _order) {
      changed = true;
      for (const QString& key : keys)
        if (!_records.contains(key)) {
          added = true;
          break;
        }
    }
    _records = std::move(records);
    _order = std::move(keys);
    _given = orders;
  }

  const bool empty = _order.empty();
  if (empty) _emptyText->setText(l10n::l10n(this).terminal6609b0db83());  // "Онлайн-заказов пока нет! 🤓"
  QPalette pal = _emptyText->palette();
  pal.setColor(QPalette::WindowText, theme::isDarkMode() ? theme::white : theme::black);
  _emptyText->setPalette(pal);
  _emptyText->setVisible(empty);
  _movedInView = false;
  if (changed || _laidOutWidth != _scroll->viewport()->width()) _layoutCards();
  // New orders that pushed the cards a reader sees aside are announced.
  if (_announceMoves && added && _movedInView) _showNewOrdersPill();
}

int OrdersGrid::_viewBottom() const {
  return _scroll->verticalScrollBar()->value() + std::max(_scroll->viewport()->height(), 1);
}

void OrdersGrid::_buildAhead() {
  if (_firstUnbuiltIndex < 0 || _firstUnbuiltTop > _viewBottom() + buildAheadPx) return;
  // One card a turn: its row is still below the view, so a row that grows moves nothing shown.
  _makeCard(_order[size_t(_firstUnbuiltIndex)]);
  _layoutCards(-1);
}

void OrdersGrid::_layoutCards(int buildUntil) {
  if (_layingOut) return;
  _layingOut = true;
  const int width = _scroll->viewport()->width();
  _laidOutWidth = width;
  const int cols = std::max(1, _columns);
  const int cardWidth = std::max(1, (width - 2 * sideMargin - (cols - 1) * spacing) / cols);
  int y = 0;
  const int count = int(_order.size());
  if (count == 0) {
    // The empty text, inset 40 and 20, under the period bar; the area still scrolls.
    const int textWidth = std::max(1, width - 80);
    const int textHeight = _emptyText->heightForWidth(textWidth);
    _emptyText->setGeometry(40, firstRowSpace + 20, textWidth, std::max(textHeight, 30));
    y = firstRowSpace + 20 + std::max(textHeight, 30) + 20;
  }
  std::vector<int> heights(std::size_t(count), -1);
  // The built cards by place: the rows below them are only counted, no key read.
  std::vector<OrderWidget*> built(std::size_t(count), nullptr);
  for (const auto& [key, card] : _cards)
    if (const auto it = _records.constFind(key); it != _records.cend() && it->index >= 0 && it->index < count)
      built[size_t(it->index)] = card;
  int builtSum = 0;
  int builtCount = 0;
  for (int i = 0; i < count; ++i) {
    OrderWidget* card = built[size_t(i)];
    if (!card) continue;
    heights[size_t(i)] = std::max(card->heightForWidth(cardWidth), card->minimumSizeHint().height());
    builtSum += heights[size_t(i)];
    ++builtCount;
  }
  int firstUnbuiltTop = INT_MAX;
  int firstUnbuiltIndex = -1;
  const QRect view(0, _scroll->verticalScrollBar()->value(), width, _scroll->viewport()->height());
  for (int rowStart = 0; rowStart < count; rowStart += cols) {
    const int top = rowStart == 0 ? firstRowSpace : y + spacing;
    const int rowEnd = std::min(count, rowStart + cols);
    // A row is built whole, so that a row in view never grows.
    const bool build = top <= buildUntil;
    int rowHeight = 0;
    for (int i = rowStart; i < rowEnd; ++i) {
      int& h = heights[size_t(i)];
      OrderWidget* card = built[size_t(i)];
      if (!card && build) {
        card = _makeCard(_order[size_t(i)]);
        h = std::max(card->heightForWidth(cardWidth), card->minimumSizeHint().height());
        builtSum += h;
        ++builtCount;
      }
      if (!card) {
        if (firstUnbuiltIndex < 0) {
          firstUnbuiltTop = top;
          firstUnbuiltIndex = i;
        }
        h = builtCount ? builtSum / builtCount : unbuiltCardHeight;
        continue;
      }
      const int x = sideMargin + (i - rowStart) * (cardWidth + spacing);
      const QRect place(x, top, cardWidth, h);
      if (card->geometry() != place) {
        // A card shown before that moves: a press on it waits until it has settled.
        if (!card->isHidden()) {
          _noteChanged(_order[size_t(i)]);
          if (card->geometry().intersects(view) || place.intersects(view)) _movedInView = true;
        }
        card->setGeometry(place);
      }
      card->show();
    }
    for (int i = rowStart; i < rowEnd; ++i) rowHeight = std::max(rowHeight, heights[size_t(i)]);
    y = top + rowHeight;
  }
  _firstUnbuiltTop = firstUnbuiltTop;
  _firstUnbuiltIndex = firstUnbuiltIndex;
  // Clear of the bottom bar; a last card in the first row keeps only the space above it.
  if (count > cols) y += lastCardMargin;
  _content->resize(width, std::max(y, _scroll->viewport()->height() + 1));
  _layingOut = false;
  if (_firstUnbuiltTop <= _viewBottom() + buildAheadPx && !_ahead->isActive()) _ahead->start();
}

void OrdersGrid::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  _scroll->setGeometry(rect());
  if (!_newOrdersPill->isHidden()) _placeNewOrdersPill();
  const QSize screen = window() ? window()->size() : size();
  const int columns = columnsFor(screen);
  if (columns != _columns || _laidOutWidth != _scroll->viewport()->width()) {
    _columns = columns;
    _layoutCards();
  }
}

bool OrdersGrid::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::TouchBegin) {
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* viewport = _scroll->viewport();
    if (!widget || (widget != viewport && !viewport->isAncestorOf(widget))) return false;
    _noteTouch(true);
    // The finger meant what stood there a moment ago: a card that has just moved or changed takes no press.
    if (type != QEvent::TouchBegin) {
      if (OrderWidget* card = _cardOf(widget); card && settling(card->key())) {
        _swallowingPress = true;
        return true;
      }
    }
    return false;
  }
  if (type == QEvent::MouseButtonRelease || type == QEvent::TouchEnd || type == QEvent::TouchCancel) {
    if (_touchDown) _noteTouch(false);
    if (type == QEvent::MouseButtonRelease && watched == _newOrdersPill) {
      _newOrdersPill->hide();
      _newOrdersPillEnd.stop();
      _scroll->verticalScrollBar()->setValue(0);
      return true;
    }
    if (_swallowingPress && type == QEvent::MouseButtonRelease) {
      _swallowingPress = false;
      return true;
    }
    return false;
  }
  if (type == QEvent::Resize && watched == _scroll->viewport() && _laidOutWidth != _scroll->viewport()->width())
    _layoutCards();
  if (type == QEvent::LayoutRequest && watched == _content) _layoutCards();
  return Screen::eventFilter(watched, event);
}

}  // namespace zelmora::ui
