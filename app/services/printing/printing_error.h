#pragma once
// A print job that cannot be built: an encoding the printer profile lacks, a
// text its code page cannot hold, unreadable input. The print operations turn
// it into their error reply.

#include <stdexcept>
#include <string>

namespace zelmora::printing {

class PrintingError : public std::runtime_error {
 public:
  explicit PrintingError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace zelmora::printing
