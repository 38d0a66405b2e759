/*
 * Keeps a list of child widgets in layer order and turns that order into what lies on top on
 * screen. Inserting finds the slot, sets the geometry and then raises the entries from bottom to
 * top; removing or deleting an entry takes it off the list, and entriesChanged follows. A resize
 * of the parent resizes the host, whose own resize event places the entries again. Living hosts
 * share one registry, which serves widgets that sit inside none.
 */
#include "components/overlay_host.h"

#include <QEvent>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

namespace zelmora::ui {

namespace {
QList<QPointer<OverlayHost>>& hosts() {
  static QList<QPointer<OverlayHost>> list;
  return list;
}
}  // namespace

OverlayHost::OverlayHost(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("overlayHost"));
  // Creation order matters here: primary() gives the first host still alive.
  hosts().append(this);
  if (parent) {
    setGeometry(parent->rect());
    parent->installEventFilter(this);
  }
}

OverlayHost::~OverlayHost() {
  // The entries die after this body (with the children): they must not call back.
  for (const auto& e : _entries) disconnect(e.widget, &QObject::destroyed, this, &OverlayHost::forget);
  _entries.clear();
  hosts().removeAll(QPointer<OverlayHost>(this));
  // Also drops pointers that have gone null.
  hosts().removeAll(QPointer<OverlayHost>());
}

void OverlayHost::insert(QWidget* entry, OverlayLayer layer, OverlayPlacement placement) {
  if (!entry) return;
  // Inserting an entry again moves it to the top of its new layer; entriesChanged is then emitted
  // twice.
  if (contains(entry)) remove(entry);
  if (entry->parentWidget() != this) entry->setParent(this);
  // Insert above every entry of the same or a lower layer.
  int at = 0;
  while (at < _entries.size() && int(_entries[at].layer) <= int(layer)) ++at;
  // With layers 0, 1 and 2 present, a new Modal entry stops at index 2: above the old modal, below
  // the keyboard.
  _entries.insert(at, Entry{entry, layer, placement});
  connect(entry, &QObject::destroyed, this, &OverlayHost::forget, Qt::UniqueConnection);
  place(_entries[at]);
  entry->show();
  restack();
  Q_EMIT entriesChanged();
}

void OverlayHost::remove(QWidget* entry) {
  auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.widget == entry; });
  if (it == _entries.end()) return;
  _entries.erase(it);
  disconnect(entry, &QObject::destroyed, this, &OverlayHost::forget);
  entry->hide();
  Q_EMIT entriesChanged();
}

bool OverlayHost::contains(const QWidget* entry) const {
  return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.widget == entry; });
}

QList<QWidget*> OverlayHost::entries(OverlayLayer layer) const {
  QList<QWidget*> out;
  for (const auto& e : _entries)
    if (e.layer == layer) out.append(e.widget);
  return out;
}

QList<QWidget*> OverlayHost::allEntries() const {
  QList<QWidget*> out;
  for (const auto& e : _entries) out.append(e.widget);
  return out;
}

void OverlayHost::relayout(QWidget* entry) {
  for (const auto& e : _entries)
    if (e.widget == entry) place(e);
}

OverlayHost* OverlayHost::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* host = qobject_cast<OverlayHost*>(const_cast<QWidget*>(w))) return host;
  }
  return primary();
}

OverlayHost* OverlayHost::primary() {
  for (const auto& host : hosts())
    if (host) return host;
  return nullptr;
}

void OverlayHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (const auto& e : _entries) place(e);
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
  // Setting the geometry leads to resizeEvent, which places the entries; the event itself still
  // goes on to the parent.
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void OverlayHost::restack() {
  for (const auto& e : _entries) e.widget->raise();
}

void OverlayHost::place(const Entry& entry) {
  switch (entry.placement) {
    case OverlayPlacement::Fill:
      entry.widget->setGeometry(rect());
      break;
    case OverlayPlacement::Bottom: {
      const int h = entry.widget->hasHeightForWidth() ? entry.widget->heightForWidth(width())
                                                      : entry.widget->sizeHint().height();
      // A sheet asking for 900 in a host 600 high gets 600 from y 0; an invalid hint of -1 gives
      // height 0.
      const int clamped = std::clamp(h, 0, height());
      entry.widget->setGeometry(0, height() - clamped, width(), clamped);
      break;
    }
    case OverlayPlacement::Manual:
      break;
  }
}

// Runs while the entry is being destroyed, so the pointer is only compared and no widget method is
// called on it.
void OverlayHost::forget(QObject* object) {
  auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.widget == object; });
  if (it == _entries.end()) return;
  _entries.erase(it);
  Q_EMIT entriesChanged();
}

}  // namespace zelmora::ui
