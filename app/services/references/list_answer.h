#pragma once
// A cloud list read into records, or the error code that took its place
// ("CONNECTION_ERROR" for every failure of the call or of a row).

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::references {

template <typename T>
struct ListAnswer {
  std::optional<QString> error;
  std::vector<std::shared_ptr<T>> items;

  static ListAnswer failed() { return ListAnswer{QStringLiteral("CONNECTION_ERROR"), {}}; }
};

}  // namespace zelmora::references
