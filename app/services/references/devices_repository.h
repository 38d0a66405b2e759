#pragma once
// The terminal's devices: the cloud registry (read, save, unbind), the rows
// of the scoped settings cache for the present sign-in, and the search for
// the relay box on the terminal's /24.

#include "records/printer_device.h"
#include "services/references/reference_repository.h"

namespace zelmora::discovery {
class TcpConnector;
}

namespace zelmora::references {

// The optional parts of a registry save; what is not given is sent as null.
struct DeviceUpsertOptions {
  std::optional<QString> newIpAddress;
  std::optional<bool> allTerminalsOfOrganizationSwitch;
  std::optional<bool> printPrecheckSwitch;
  std::optional<bool> printReportsSwitch;
  std::optional<bool> communicationThroughTrellionSwitch;
  std::optional<QString> deviceCookingPlaceId;
  std::optional<QString> deviceEncoding;
};

class DevicesRepository final : public ReferenceRepository {
 public:
  // The port the relay box answers discovery on.
  static constexpr int relayBoxDiscoveryPort = 5001;
  static constexpr qint64 relayBoxPingDeadlineMs = 5000;

  DevicesRepository();

  // GET "/device": the decoded body of a 200 answer, else {"error": "CONNECTION_ERROR"}.
  QCoro::Task<Json> loadDevicesByTerminalToken(QString host, std::optional<qint64> deadlineMs = std::nullopt);
  // POST "/device". The answer's body is decoded before its status is looked at: a body that is
  // not JSON, or a call that never got through, gives the text "CONNECTION_ERROR"; then a 200
  // gives the decoded body and any other status null (also the client's 599 after the registry
  // answered every attempt with an error).
  QCoro::Task<Json> upsertDeviceByTerminalToken(QString host, sales::PrinterDevice device,
                                                DeviceUpsertOptions options = {});
  // DELETE "/device" with {"device": …}; answers as the save does.
  QCoro::Task<Json> deleteDeviceByToken(QString host, sales::PrinterDevice device);
  // The body of a save, keys in the registry's order.
  static Json upsertBody(const sales::PrinterDevice& device, const DeviceUpsertOptions& options);

  // The stored devices of the present sign-in scope; a row that cannot be read raises.
  std::vector<std::shared_ptr<sales::PrinterDevice>> loadDevicesFromLocalStorage() const;

  // Sweeps the terminal's /24 on port 5001 and asks the hosts that took the connection, in the
  // order they were found, for GET /ping until one answers {"result": "pong"}: its address, or
  // nullopt (no local address, nobody found, nobody answered). An unexpected socket error ends
  // the sweep and raises. `connector` defaults to real sockets.
  QCoro::Task<std::optional<QString>> scanForTrellionIpAddress(std::shared_ptr<discovery::TcpConnector> connector = nullptr);
  // GET http://<ip>:5001/ping answered 200 with {"result": "pong"} within 5 s.
  static QCoro::Task<bool> answersPong(QString ip);
  // GET /connectRegistratorAndGetInformation?deviceType=<type> of the relay box at ip:port (20 s):
  // the body text of a 200 answer, else nullopt (another status, the deadline, any failure).
  static QCoro::Task<std::optional<QString>> connectRegistratorAndGetInformationUSB(QString deviceType,
                                                                                   std::optional<qint64> port,
                                                                                   std::optional<QString> ipAddress);

 private:
  QCoro::Task<Json> _writeDevice(QByteArray method, QString host, Json body);
};

}  // namespace zelmora::references
