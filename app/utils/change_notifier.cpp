/*
 * Keeps listeners in a list and calls them on a notice, while a callback may add or remove
 * listeners, raise another notice or destroy the notifier. Removal during a notice only blanks the
 * slot; the blanks are erased once no notice is running.
 */
#include "utils/change_notifier.h"

#include <algorithm>

namespace zelmora::ui {

ChangeNotifier::ChangeNotifier(QObject* parent) : QObject(parent) {}
ChangeNotifier::~ChangeNotifier() = default;

// Ids start at 1, which leaves 0 to mark a blanked slot or an inactive Subscription.
ChangeNotifier::ListenerId ChangeNotifier::addListener(std::function<void()> listener, NoticeAreas areas) {
  const ListenerId id = _next++;
  _listeners.push_back(Listener{id, std::move(listener), areas});
  return id;
}

void ChangeNotifier::removeListener(ListenerId id) {
  for (auto& l : _listeners) {
    if (l.id == id) {
      // Never erase while a notice walks the list; blank the slot instead.
      l.id = 0;
      l.fn = nullptr;
      _needsCompaction = true;
    }
  }
  if (_notifying == 0 && _needsCompaction) {
    std::erase_if(_listeners, [](const Listener& l) { return l.id == 0; });
    _needsCompaction = false;
  }
}

int ChangeNotifier::listenerCount() const {
  return int(std::count_if(_listeners.begin(), _listeners.end(), [](const Listener& l) { return l.id != 0; }));
}

void ChangeNotifier::notifyListeners(NoticeAreas areas) {
  // Turns null if a listener destroys this notifier; the loop then ends and no member is touched
  // afterwards.
  QPointer<ChangeNotifier> self(this);
  const std::size_t count = _listeners.size();
  ++_notifying;
  // Walks by index because a listener added by a callback may reallocate the vector.
  for (std::size_t i = 0; i < count && self; ++i) {
    if (_listeners[i].id == 0 || !_listeners[i].areas.touches(areas)) continue;
    auto fn = _listeners[i].fn;  // the listener may remove itself
    fn();
  }
  if (!self) return;
  --_notifying;
  // After a nested notice the counter is still above 0, so erasing waits and the outer loop's
  // indices do not shift.
  if (_notifying == 0 && _needsCompaction) {
    std::erase_if(_listeners, [](const Listener& l) { return l.id == 0; });
    _needsCompaction = false;
  }
  Q_EMIT changed();
}

Subscription listen(ChangeNotifier& notifier, std::function<void()> listener) {
  return Subscription(&notifier, notifier.addListener(std::move(listener)));
}

Subscription listen(ChangeNotifier& notifier, NoticeAreas areas, std::function<void()> listener) {
  return Subscription(&notifier, notifier.addListener(std::move(listener), areas));
}

}  // namespace zelmora::ui
