#pragma once
// The terminal's devices: the cloud registry's list and the rows of the
// scoped settings cache for the present sign-in.

#include "records/printer_device.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::references {

class DevicesRepository final {
 public:
  DevicesRepository();
  ~DevicesRepository();

  // GET "/device": the decoded body of a 200 answer, else {"error": "CONNECTION_ERROR"}.
  QCoro::Task<Json> loadDevicesByTerminalToken(QString host, std::optional<qint64> deadlineMs = std::nullopt);
  // The stored devices of the present sign-in scope; a row that cannot be read raises.
  std::vector<std::shared_ptr<sales::PrinterDevice>> loadDevicesFromLocalStorage() const;

  cloud::InterceptorHttpClient& client() { return *_client; }

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::references
