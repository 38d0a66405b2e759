#pragma once
// The durable operation queue, its delivery and gift-payment cancellations: one area of AppStateModel's members.
// AppStateModel derives from this class; members reach the rest of the state
// object through self().

namespace zelmora {

class AppStateModel;

class AppStateQueue {
 public:
  // Empties this area's lists and session state in place at sign-out.
  void _clearQueueOnSignOut();

 protected:
  AppStateQueue() = default;
  ~AppStateQueue() = default;
  AppStateQueue(const AppStateQueue&) = delete;
  AppStateQueue& operator=(const AppStateQueue&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;
};

}  // namespace zelmora
