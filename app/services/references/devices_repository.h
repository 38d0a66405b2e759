#pragma once
// The terminal's devices: the cloud registry's list and the rows of the
// scoped settings cache for the present sign-in.

#include "records/printer_device.h"
#include "services/references/reference_repository.h"

namespace zelmora::references {

class DevicesRepository final : public ReferenceRepository {
 public:
  // GET "/device": the decoded body of a 200 answer, else {"error": "CONNECTION_ERROR"}.
  QCoro::Task<Json> loadDevicesByTerminalToken(QString host, std::optional<qint64> deadlineMs = std::nullopt);
  // The stored devices of the present sign-in scope; a row that cannot be read raises.
  std::vector<std::shared_ptr<sales::PrinterDevice>> loadDevicesFromLocalStorage() const;
};

}  // namespace zelmora::references
