#include "screens/online_orders/orders_grid.h"

#include "components/order_item/order_widget.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "state/app_state_model.h"

#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>

#include <algorithm>

namespace zelmora::ui {

namespace {

bool isPhoneScreenOfOrdersGrid(QSize screen) { return std::min(screen.width(), screen.height()) < 600; }

}  // namespace

OrdersGrid::OrdersGrid(AppStateModel& model, int period, RebuildEvents* rebuildEvents, QWidget* parent)
    : Screen(parent), _model(model), _period(period), _rebuildEvents(rebuildEvents) {
  setObjectName(QStringLiteral("ordersGrid"));
  _scroll = new QScrollArea(this);
  _scroll->setObjectName(QStringLiteral("ordersGridScroll"));
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setWidgetResizable(false);
  _scroll->viewport()->setAutoFillBackground(false);
  _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  _content = new QWidget;
  _content->setObjectName(QStringLiteral("ordersGridContent"));
  _content->setAutoFillBackground(false);
  _scroll->setWidget(_content);
  _scroll->viewport()->installEventFilter(this);
  // A card that builds again (shown after a hidden build, a state of its own)
  // asks its parent for a new layout: the grid places the cards again.
  _content->installEventFilter(this);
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

  setRepaintsOnRebuild(false);
  listenTo(model);
  rebuild();
}

OrdersGrid::~OrdersGrid() = default;

int OrdersGrid::columnsFor(QSize screen) {
  const bool landscape = screen.width() > screen.height();
  if (isPhoneScreenOfOrdersGrid(screen)) return landscape ? 2 : 1;
  return landscape ? 3 : 2;
}

void OrdersGrid::setPeriod(int period) {
  if (period == _period) return;
  _period = period;
  _scroll->verticalScrollBar()->setValue(0);
  rebuild();
}

std::vector<OrderWidget*> OrdersGrid::cards() const {
  std::vector<OrderWidget*> out;
  for (const QString& key : _order) out.push_back(_cards.at(key));
  return out;
}

OrderWidget* OrdersGrid::card(const QString& key) const {
  const auto it = _cards.find(key);
  return it == _cards.end() ? nullptr : it->second;
}

void OrdersGrid::rebuild() {
  const QSize screen = window() ? window()->size() : size();
  _buildOrders(_model.getRecentOrdersFiltered(_period), isPhoneScreenOfOrdersGrid(screen));
}

void OrdersGrid::_buildOrders(const sales::OrderList& orders, bool phone) {
  ++_gridBuilds;
  _cardBuildsLast = 0;
  const QSize screen = window() ? window()->size() : size();
  const int columns = phone ? (screen.width() > screen.height() ? 2 : 1) : (screen.width() > screen.height() ? 3 : 2);
  bool changed = columns != _columns;
  _columns = columns;

  std::vector<QString> keys;
  keys.reserve(orders.size());
  std::map<QString, OrderWidget*> kept;
  for (const auto& order : orders) {
    if (!order) continue;
    const QString key = OrderWidget::keyOf(*order);
    if (kept.count(key)) continue;  // one card per key
    OrderWidget* card = nullptr;
    const auto it = _cards.find(key);
    if (it != _cards.end()) {
      card = it->second;
      _cards.erase(it);
      const int before = card->buildCount();
      card->setOrder(order, _period);
      if (card->buildCount() != before) {
        ++_cardBuildsLast;
        changed = true;
      }
    } else {
      card = new OrderWidget(_model, order, _period, _rebuildEvents, _content);
      ++_cardBuildsLast;
      changed = true;
    }
    kept.emplace(key, card);
    keys.push_back(key);
  }
  // Cards of orders no longer listed go.
  for (auto& [key, card] : _cards) {
    delete card;
    changed = true;
  }
  _cards = std::move(kept);
  if (keys != _order) changed = true;
  _order = std::move(keys);

  const bool empty = _order.empty();
  if (empty) _emptyText->setText(l10n::l10n(this).terminal6609b0db83());  // "Онлайн-заказов пока нет! 🤓"
  QPalette pal = _emptyText->palette();
  pal.setColor(QPalette::WindowText, theme::isDarkMode() ? theme::white : theme::black);
  _emptyText->setPalette(pal);
  _emptyText->setVisible(empty);
  if (changed || _laidOutWidth != _scroll->viewport()->width()) _layoutCards();
}

void OrdersGrid::_layoutCards() {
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
  for (int rowStart = 0; rowStart < count; rowStart += cols) {
    const int top = rowStart == 0 ? firstRowSpace : y + spacing;
    int rowHeight = 0;
    for (int i = rowStart; i < std::min(count, rowStart + cols); ++i) {
      OrderWidget* card = _cards.at(_order[size_t(i)]);
      const int h = std::max(card->heightForWidth(cardWidth), card->minimumSizeHint().height());
      const int x = sideMargin + (i - rowStart) * (cardWidth + spacing);
      card->setGeometry(x, top, cardWidth, h);
      card->show();
      rowHeight = std::max(rowHeight, h);
    }
    y = top + rowHeight;
  }
  // Clear of the bottom bar; a last card in the first row keeps only the space above it.
  if (count > cols) y += lastCardMargin;
  _content->resize(width, std::max(y, _scroll->viewport()->height() + 1));
  _layingOut = false;
}

void OrdersGrid::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  _scroll->setGeometry(rect());
  const QSize screen = window() ? window()->size() : size();
  const int columns = columnsFor(screen);
  if (columns != _columns || _laidOutWidth != _scroll->viewport()->width()) {
    _columns = columns;
    _layoutCards();
  }
}

bool OrdersGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _scroll->viewport() && event->type() == QEvent::Resize && _laidOutWidth != _scroll->viewport()->width())
    _layoutCards();
  if (watched == _content && event->type() == QEvent::LayoutRequest) _layoutCards();
  return Screen::eventFilter(watched, event);
}

}  // namespace zelmora::ui
