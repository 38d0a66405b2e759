#pragma once
// The register commands as the relay box "Trellion" takes them over its local
// HTTP interface: one request per command, sent exactly once, no retry, no
// authentication (the box speaks none). Every operation answers the box's
// reply text, or none when nothing usable came back; only a box that cannot
// be reached at all gives the failure text of its operation (or, for a
// correction, the failure).

#include "services/fiscal_registers/register_commands.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <optional>

namespace zelmora::fiscal_registers {

using RegisterReply = std::optional<QString>;

// One relay-box request of `command`, the one command every relay-box
// operation of the table is: `deviceType` and `serialNumber` go where the
// operation puts them; `payload` is the issuer's object for the payload
// commands, and {"amount"} or {"kmCode"} for the deposit, withdrawal and
// marking-code check. The request goes out once over a socket of its own: a
// link that ends without a whole answer is no reply (the register may have
// done the command), never a second request.
QCoro::Task<RegisterReply> sendRelayCommand(RegisterCommand command, std::optional<QString> deviceType,
                                            std::optional<qint64> port, std::optional<QString> ipAddress,
                                            std::optional<QString> serialNumber, Json payload);

// The request's URL as it is sent: a query value that is absent or empty is
// the bare parameter name.
QString relayCommandUrl(RegisterCommand command, const std::optional<QString>& deviceType,
                        const std::optional<qint64>& port, const std::optional<QString>& ipAddress,
                        const std::optional<QString>& serialNumber);

}  // namespace zelmora::fiscal_registers
