#include "components/direct_frames.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace zelmora::ui {

namespace {

// A flickering item runs through three levels; two items at once fit as well.
constexpr size_t slotCount = 6;

bool& enabledEverywhere() {
  static bool enabled = false;
  return enabled;
}

bool enabledHere() {
  static const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  return x11 || enabledEverywhere();
}

// A visible widget after `below` among its parent's children (drawn over it) that meets `area` of the window.
bool coveredBySiblings(const QWidget* below, const QWidget* window, const QRect& area) {
  const QWidget* parent = below->parentWidget();
  bool above = false;
  for (const QObject* o : parent->children()) {
    if (o == below) {
      above = true;
      continue;
    }
    if (!above || !o->isWidgetType()) continue;
    const auto* sibling = static_cast<const QWidget*>(o);
    if (sibling->isWindow() || !sibling->isVisible()) continue;
    if (QRect(sibling->mapTo(window, QPoint(0, 0)), sibling->size()).intersects(area)) return true;
  }
  return false;
}

}  // namespace

DirectFrames::DirectFrames() = default;
DirectFrames::~DirectFrames() = default;

void DirectFrames::setEnabledOnEveryPlatform(bool enabled) { enabledEverywhere() = enabled; }

bool DirectFrames::unobstructed(const QWidget* widget, const QRect& rect) {
  if (!widget || !widget->isVisible() || !widget->updatesEnabled() || rect.isEmpty()) return false;
  const QWidget* window = widget->window();
  // Clipped by an ancestor or under an opaque widget: not all of it shows.
  if (!QRegion(rect).subtracted(widget->visibleRegion()).isEmpty()) return false;
  const QRect area(widget->mapTo(window, rect.topLeft()), rect.size());
  for (const QObject* o : widget->children()) {
    if (!o->isWidgetType()) continue;
    const auto* child = static_cast<const QWidget*>(o);
    if (!child->isWindow() && child->isVisible() && child->geometry().intersects(rect)) return false;
  }
  for (const QWidget* w = widget; w != window; w = w->parentWidget()) {
    // A native window of its own clips what is drawn on the top-level; an effect draws the widget its own way.
    if (w->internalWinId() || w->graphicsEffect() || !w->parentWidget()) return false;
    if (coveredBySiblings(w, window, area)) return false;
  }
  return !window->graphicsEffect();
}

void DirectFrames::reset(QWindow* window, QSize slot) {
  _store = std::make_unique<QBackingStore>(window);
  _store->resize(QSize(slot.width() * int(slotCount), slot.height()));
  _window = window;
  _slotSize = slot;
  _slots.assign(slotCount, 0);
  _nextSlot = 0;
}

bool DirectFrames::present(QWidget* widget, const QRect& rect, const QPixmap& picture) {
  if (!enabledHere() || picture.isNull() || picture.deviceIndependentSize().toSize() != rect.size()) return false;
  if (!unobstructed(widget, rect)) return false;
  QWindow* window = widget->window()->windowHandle();
  if (!window || !window->handle() || !window->isExposed()) return false;
  if (!qFuzzyCompare(picture.devicePixelRatio(), window->devicePixelRatio())) return false;
  if (!_store || _window != window || _slotSize != rect.size()) reset(window, rect.size());

  size_t slot = size_t(std::find(_slots.begin(), _slots.end(), picture.cacheKey()) - _slots.begin());
  const auto sourceOf = [&](size_t s) { return QRect(QPoint(int(s) * _slotSize.width(), 0), _slotSize); };
  if (slot == _slots.size()) {
    // A picture not kept yet: copied into the next slot once.
    slot = _nextSlot;
    _nextSlot = (_nextSlot + 1) % _slots.size();
    const QRect source = sourceOf(slot);
    _store->beginPaint(QRegion(source));
    if (QPaintDevice* device = _store->paintDevice()) {
      QPainter p(device);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawPixmap(source.topLeft(), picture);
    }
    _store->endPaint();
    _slots[slot] = picture.cacheKey();
  }
  const QRect source = sourceOf(slot);
  const QRect target(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
  _store->flush(QRegion(target), window, source.topLeft() - target.topLeft());
  _lastSource = source;
  ++_presented;
  return true;
}

QImage DirectFrames::storedPicture() const {
  if (!_store) return {};
  if (auto* image = dynamic_cast<QImage*>(_store->paintDevice())) return image->copy();
  return {};
}

}  // namespace zelmora::ui
