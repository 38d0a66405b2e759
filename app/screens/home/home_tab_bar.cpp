#include "screens/home/home_tab_bar.h"

#include "components/theme.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace zelmora::ui {

namespace {
constexpr int barHeight = 72;
}

HomeTabBar::HomeTabBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("btm_app_bar"));
  setFixedHeight(barHeight);
  // It fills every pixel itself: nothing under it is drawn again with it.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize HomeTabBar::sizeHint() const { return {400, barHeight}; }

void HomeTabBar::setItems(std::vector<HomeTabItem> items, int current) {
  if (items == _items && current == _current) return;
  _items = std::move(items);
  _current = current;
  _pictures.clear();
  update();
}

void HomeTabBar::setFlickerOpacity(double opacity) {
  if (qFuzzyCompare(opacity, _flicker)) return;
  _flicker = opacity;
  // Only the flickering items change: the rest of the bar stays as drawn.
  for (int i = 0; i < int(_items.size()); ++i)
    if (_items[size_t(i)].badgeVisible && _items[size_t(i)].flickers) update(itemRect(i));
}

void HomeTabBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Q_EMIT shownChanged();
}

void HomeTabBar::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  Q_EMIT shownChanged();
}

bool HomeTabBar::hasFlickeringItem() const {
  for (const auto& item : _items)
    if (item.badgeVisible && item.flickers) return true;
  return false;
}

QRect HomeTabBar::itemRect(int index) const {
  if (_items.empty()) return {};
  const int n = int(_items.size());
  const int w = width() / n;
  int x = index * w;
  if (layoutDirection() == Qt::RightToLeft) x = width() - (index + 1) * w;
  return QRect(x, 0, w, height());
}

void HomeTabBar::mouseReleaseEvent(QMouseEvent* event) {
  for (int i = 0; i < int(_items.size()); ++i) {
    if (itemRect(i).contains(event->position().toPoint())) {
      Q_EMIT tapped(i);
      return;
    }
  }
}

void HomeTabBar::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const bool dark = theme::isDarkMode();
  const QRect dirty = event->rect();
  p.fillRect(dirty, dark ? theme::darkBackground : theme::white);
  p.fillRect(QRect(0, 0, width(), 1).intersected(dirty), theme::divider);
  const qreal ratio = devicePixelRatioF();
  if (dark != _picturesDark || ratio != _picturesRatio || layoutDirection() != _picturesDirection ||
      _pictures.size() != _items.size()) {
    _pictures.assign(_items.size(), QPixmap());
    _picturesDark = dark;
    _picturesRatio = ratio;
    _picturesDirection = layoutDirection();
  }
  for (int i = 0; i < int(_items.size()); ++i) {
    const HomeTabItem& item = _items[size_t(i)];
    const QRect box = itemRect(i);
    if (!box.intersects(dirty)) continue;
    QPixmap& picture = _pictures[size_t(i)];
    if (picture.isNull() || picture.deviceIndependentSize().toSize() != box.size()) picture = drawItem(i, box.size(), dark, ratio);
    // A flicker frame lays the item's picture over the background: its text is not shaped again.
    p.setOpacity(item.badgeVisible && item.flickers ? _flicker : 1.0);
    p.drawPixmap(box.topLeft(), picture);
  }
}

QPixmap HomeTabBar::drawItem(int index, QSize size, bool dark, qreal ratio) const {
  const HomeTabItem& item = _items[size_t(index)];
  QPixmap picture(size * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setLayoutDirection(layoutDirection());
  const QRect box(QPoint(0, 0), size);
  const bool selected = index == _current;
  const QColor colour = selected ? theme::green : (dark ? theme::tabLabelGreyDark : theme::tabLabelGrey);
  const QRectF iconBox(box.center().x() - item.iconSize / 2.0, box.top() + 8 + (36 - item.iconSize) / 2.0,
                       item.iconSize, item.iconSize);
  p.drawPixmap(iconBox.topLeft(), iconPixmap(item.icon, item.iconSize, colour, ratio));
  p.setPen(colour);
  p.setFont(theme::font(12, selected ? QFont::DemiBold : QFont::Normal));
  p.drawText(QRect(box.left() + 2, box.top() + 46, box.width() - 4, 22), Qt::AlignHCenter | Qt::AlignTop,
             p.fontMetrics().elidedText(item.label, Qt::ElideRight, box.width() - 4));
  if (item.badgeVisible) {
    QFont f = theme::font(item.badgeTextSize, QFont::Bold);
    const QFontMetrics fm(f);
    const int w = std::max(20, fm.horizontalAdvance(item.badgeText) + 10);
    const int h = std::max(18, fm.height() + 2);
    const QRectF badge(iconBox.right() - 6, iconBox.top() - 6, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(item.badgeColour);
    p.drawRoundedRect(badge, 5, 5);
    p.setPen(theme::white);
    p.setFont(f);
    p.drawText(badge, Qt::AlignCenter, item.badgeText);
  }
  return picture;
}

}  // namespace zelmora::ui
