#pragma once
// A small change-notifier base: state objects derive from it and call
// notifyListeners() after a change; screens listen and repaint.

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace zelmora::ui {

// The areas a notice changed, or those a listener reads: one bit each, every
// area by default (a notice that names none wakes every listener).
struct NoticeAreas {
  quint64 bits = ~quint64(0);
  static constexpr NoticeAreas all() { return {}; }
  constexpr bool touches(NoticeAreas other) const { return (bits & other.bits) != 0; }
  constexpr NoticeAreas operator|(NoticeAreas other) const { return {bits | other.bits}; }
  bool operator==(const NoticeAreas&) const = default;
};

class ChangeNotifier : public QObject {
  Q_OBJECT

 public:
  using ListenerId = quint64;
  explicit ChangeNotifier(QObject* parent = nullptr);
  ~ChangeNotifier() override;

  // The listener runs on a notice of any of `areas`.
  ListenerId addListener(std::function<void()> listener, NoticeAreas areas = NoticeAreas::all());
  void removeListener(ListenerId id);
  int listenerCount() const;
  bool hasListeners() const { return listenerCount() > 0; }

 Q_SIGNALS:
  // Emitted after the listeners ran.
  void changed();

 protected:
  // Calls every listener present when the call starts, in the order they were
  // added; a listener removed meanwhile is skipped; one added meanwhile waits
  // for the next notice. Only the listeners of one of `areas` run.
  void notifyListeners(NoticeAreas areas = NoticeAreas::all());

 private:
  struct Listener {
    ListenerId id;
    std::function<void()> fn;
    NoticeAreas areas;
  };
  std::vector<Listener> _listeners;
  ListenerId _next = 1;
  int _notifying = 0;
  bool _needsCompaction = false;
};

// One listener registration, removed when the subscription goes.
class Subscription final {
 public:
  Subscription() = default;
  Subscription(ChangeNotifier* notifier, ChangeNotifier::ListenerId id) : _notifier(notifier), _id(id) {}
  ~Subscription() { cancel(); }
  Subscription(Subscription&& other) noexcept : _notifier(other._notifier), _id(std::exchange(other._id, 0)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      _notifier = other._notifier;
      _id = std::exchange(other._id, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;

  void cancel() {
    if (_id != 0 && _notifier) _notifier->removeListener(_id);
    _id = 0;
  }
  bool isActive() const { return _id != 0 && _notifier; }

 private:
  QPointer<ChangeNotifier> _notifier;
  ChangeNotifier::ListenerId _id = 0;
};

[[nodiscard]] Subscription listen(ChangeNotifier& notifier, std::function<void()> listener);
// Listens to the notices of `areas` only.
[[nodiscard]] Subscription listen(ChangeNotifier& notifier, NoticeAreas areas, std::function<void()> listener);

}  // namespace zelmora::ui
