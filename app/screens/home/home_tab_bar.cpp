/*
 * Draws the bar from two caches and turns releases into tab signals. Each item has a transparent
 * picture at full opacity, and a flickering one also has opaque frames, composed from that picture
 * once per opacity level. setItems drops what changed, setFlickerOpacity puts frames on the window
 * or asks for a repaint, and paintEvent draws from the same caches. Both caches are indexed like
 * the items, but setItems can leave them empty, so keepPicturesCurrent has to run before either is
 * indexed.
 */
#include "screens/home/home_tab_bar.h"

#include "components/theme.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <utility>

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
  // An item that looks as before keeps its pictures (a poll that changes another badge draws that one alone).
  const bool sameSlots = items.size() == _items.size() && _pictures.size() == _items.size() && _frames.size() == _items.size();
  // Slots are matched by position. Before the first paint the caches are still empty, so that case
  // also takes the full reset and whole update below.
  std::vector<int> changed;
  for (size_t i = 0; i < items.size() && sameSlots; ++i) {
    // Selection changes an item's colour and font weight, so moving it from 0 to 2 redraws those
    // two slots even if their contents are equal.
    if (items[i] == _items[i] && (int(i) == current) == (int(i) == _current)) continue;
    _pictures[i] = QPixmap();
    _frames[i].clear();
    changed.push_back(int(i));
  }
  if (!sameSlots) {
    _pictures.clear();
    _frames.clear();
  }
  _items = std::move(items);
  _current = current;
  if (!sameSlots) {
    update();
    return;
  }
  for (int i : changed) update(itemRect(i));
}

void HomeTabBar::setFlickerOpacity(double opacity) {
  if (qFuzzyCompare(opacity, _flicker)) return;
  _flicker = opacity;
  // Only the flickering items change: the rest of the bar stays as drawn. A frame
  // drawn before is copied onto the window; the bar is repainted where it cannot be.
  // A hidden bar is drawn whole when shown again.
  if (!hasFlickeringItem() || !isVisible()) return;
  // flickerFrame indexes the caches without checking, and no paint may have sized them since the
  // last setItems.
  keepPicturesCurrent();
  for (int i = 0; i < int(_items.size()); ++i) {
    if (!_items[size_t(i)].badgeVisible || !_items[size_t(i)].flickers) continue;
    const QRect box = itemRect(i);
    if (!_direct.present(this, box, flickerFrame(i, box, _picturesDark))) update(box);
  }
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
  // Integer division leaves spare pixels: 400 wide with 3 items gives 133 each and one pixel in no
  // item. It lies at the right edge, or at the left in a right-to-left layout.
  const int w = width() / n;
  int x = index * w;
  if (layoutDirection() == Qt::RightToLeft) x = width() - (index + 1) * w;
  return QRect(x, 0, w, height());
}

int HomeTabBar::itemAt(QPoint at) const {
  for (int i = 0; i < int(_items.size()); ++i)
    if (itemRect(i).contains(at)) return i;
  return -1;
}

void HomeTabBar::mousePressEvent(QMouseEvent* event) {
  const int i = itemAt(event->position().toPoint());
  // The label is stored rather than the index, because an index would point to another tab once
  // one is inserted or removed before it.
  _pressed = i >= 0 ? std::optional<Pressed>(Pressed{_items[size_t(i)].label, labels()}) : std::nullopt;
}

void HomeTabBar::mouseReleaseEvent(QMouseEvent* event) {
  // Taking the press out here means that it cannot affect a later release, whichever branch
  // returns.
  const std::optional<Pressed> pressed = std::exchange(_pressed, std::nullopt);
  const QPoint at = event->position().toPoint();
  // Tabs that came or went under the finger do not move the tap: it goes to the one pressed.
  if (pressed && pressed->labels != labels() && rect().contains(at)) {
    for (int i = 0; i < int(_items.size()); ++i) {
      if (_items[size_t(i)].label == pressed->label) {
        Q_EMIT tapped(i);
        return;
      }
    }
    // The pressed tab is gone, so the tap is dropped instead of going to whichever tab now lies
    // there.
    return;
  }
  // With unchanged tabs the release position decides, not the press. Outside every item itemAt
  // gives -1 and nothing is emitted.
  if (const int i = itemAt(at); i >= 0) Q_EMIT tapped(i);
}

QStringList HomeTabBar::labels() const {
  QStringList out;
  for (const auto& item : _items) out << item.label;
  return out;
}

void HomeTabBar::keepPicturesCurrent() {
  const bool dark = theme::isDarkMode();
  const qreal ratio = devicePixelRatioF();
  // The stored ratio starts at 0, so the first call always fills the caches. A resize is not
  // noticed here: drawing code compares each pixmap's size with its box.
  if (dark != _picturesDark || ratio != _picturesRatio || layoutDirection() != _picturesDirection ||
      _pictures.size() != _items.size()) {
    _pictures.assign(_items.size(), QPixmap());
    _frames.assign(_items.size(), {});
    _picturesDark = dark;
    _picturesRatio = ratio;
    _picturesDirection = layoutDirection();
  }
}

void HomeTabBar::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  keepPicturesCurrent();
  const bool dark = _picturesDark;
  const qreal ratio = _picturesRatio;
  const auto flickering = [&](int i) { return _items[size_t(i)].badgeVisible && _items[size_t(i)].flickers; };
  for (const QRect& dirty : event->region()) {
    // A flicker frame asks for its items alone: one copy of a frame drawn before covers each.
    bool framed = false;
    for (int i = 0; i < int(_items.size()) && !framed; ++i) {
      const QRect box = itemRect(i);
      // The shortcut needs the dirty rectangle to lie wholly inside one flickering item. One that
      // spans two items, or includes spare pixels, takes the full path, which fills the background
      // first.
      if (!flickering(i) || !box.contains(dirty)) continue;
      p.drawPixmap(box.topLeft(), flickerFrame(i, box, dark));
      framed = true;
    }
    if (framed) continue;
    p.fillRect(dirty, dark ? theme::darkBackground : theme::white);
    p.fillRect(QRect(0, 0, width(), 1).intersected(dirty), theme::divider);
    for (int i = 0; i < int(_items.size()); ++i) {
      const QRect box = itemRect(i);
      if (!box.intersects(dirty)) continue;
      QPixmap& picture = _pictures[size_t(i)];
      if (picture.isNull() || picture.deviceIndependentSize().toSize() != box.size()) picture = drawItem(i, box.size(), dark, ratio);
      // Opacity is applied while copying, so one cached picture serves every flicker level.
      p.setOpacity(flickering(i) ? _flicker : 1.0);
      p.drawPixmap(box.topLeft(), picture);
    }
    p.setOpacity(1.0);
  }
}

// Needs caches sized by keepPicturesCurrent. The returned reference points into the item's map and
// holds only until that map is cleared, so use it at once.
const QPixmap& HomeTabBar::flickerFrame(int index, const QRect& box, bool dark) {
  std::map<int, QPixmap>& frames = _frames[size_t(index)];
  // Rounding gives a whole-number key in place of a floating-point one: opacity 0.55 becomes 550.
  const int level = qRound(_flicker * 1000);
  const auto found = frames.find(level);
  // The size is rounded before comparing because of fractional ratios: 133 wide at 1.25 is stored
  // as 166 pixels, which reads back as 132.8.
  if (found != frames.end() && found->second.deviceIndependentSize().toSize() == box.size()) return found->second;
  // The flicker's frames run through a few levels; anything else set from outside is not kept for long.
  if (frames.size() >= 16) frames.clear();
  const qreal ratio = _picturesRatio;
  QPixmap& picture = _pictures[size_t(index)];
  if (picture.isNull() || picture.deviceIndependentSize().toSize() != box.size()) picture = drawItem(index, box.size(), dark, ratio);
  QPixmap frame(box.size() * ratio);
  frame.setDevicePixelRatio(ratio);
  frame.fill(dark ? theme::darkBackground : theme::white);
  {
    QPainter p(&frame);
    // The bar's top divider runs through every item.
    p.fillRect(QRect(0, 0, box.width(), 1), theme::divider);
    p.setOpacity(_flicker);
    p.drawPixmap(0, 0, picture);
  }
  return frames[level] = std::move(frame);
}

QPixmap HomeTabBar::drawItem(int index, QSize size, bool dark, qreal ratio) const {
  const HomeTabItem& item = _items[size_t(index)];
  // The background stays transparent so that fading the picture shows the bar's colour through it.
  QPixmap picture(size * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(theme::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setLayoutDirection(layoutDirection());
  const QRect box(QPoint(0, 0), size);
  const bool selected = index == _current;
  const QColor colour = selected ? theme::green : (dark ? theme::tabLabelGreyDark : theme::tabLabelGrey);
  // The icon is centred in a 36-high band starting 8 below the top: a size of 28 begins at 12. The
  // label starts at 46 and its 22 rows end at 68, inside the bar's 72.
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
    // The badge grows with its text but never falls below 20 by 18, so a single digit still gets a
    // full box.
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
