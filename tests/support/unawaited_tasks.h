#pragma once
// Loads a test starts and does not wait for, held until the fixture ends.

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace zelmora::testing {

class UnawaitedTasks {
 public:
  // Runs `task`; `*done` turns false now and true at its end, thrown or not.
  void start(QCoro::Task<void> task, bool* done) {
    *done = false;
    _running.push_back(std::make_unique<QCoro::Task<void>>(
        [](QCoro::Task<void> t, bool* flag) -> QCoro::Task<void> {
          try {
            co_await std::move(t);
          } catch (...) {
          }
          *flag = true;
        }(std::move(task), done)));
  }

 private:
  std::vector<std::unique_ptr<QCoro::Task<void>>> _running;
};

}  // namespace zelmora::testing
