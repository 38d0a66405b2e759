#pragma once
// No file of the process may grow past a size while a FileSizeLimit lives: a
// box write that would fails, as on a full disk.

#include <sys/resource.h>

#include <csignal>

namespace zelmora::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    // Without the limit in force now there is nothing to put back afterwards.
    if (::getrlimit(RLIMIT_FSIZE, &_saved) != 0) return;
    rlimit small = _saved;
    small.rlim_cur = bytes;
    _set = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    if (_set) ::setrlimit(RLIMIT_FSIZE, &_saved);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool set() const { return _set; }

 private:
  rlimit _saved{};
  bool _set = false;
};

}  // namespace zelmora::testing
