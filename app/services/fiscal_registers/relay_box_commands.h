#pragma once
// The register commands as the relay box "Trellion" takes them over its local
// HTTP interface: one request per command, no retry, no authentication (the
// box speaks none). Every operation answers the box's reply text, or none
// when nothing usable came back; only a box that cannot be reached at all
// gives the failure text of its operation (or, for a correction, the failure).

#include "services/fiscal_registers/register_commands.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <optional>

namespace zelmora::fiscal_registers {

using RegisterReply = std::optional<QString>;

// One relay-box request of `command`. `deviceType` and `serialNumber` go where
// the operation puts them; `payload` is the issuer's object for the payload
// commands, and {"amount"} or {"kmCode"} for the deposit, withdrawal and
// marking-code check.
QCoro::Task<RegisterReply> sendRelayCommand(RegisterCommand command, std::optional<QString> deviceType,
                                            std::optional<qint64> port, std::optional<QString> ipAddress,
                                            std::optional<QString> serialNumber, Json payload);

// The repository's relay-box operations: the register's type, the relay
// box's port and address, then the payload or the operation's values. Each
// family of operations that takes the same values is one callable type; an
// operation is the family with its command.

// The register's type, the box, the issuer's object.
struct RelayPayloadCommand {
  RegisterCommand command;
  QCoro::Task<RegisterReply> operator()(QString deviceType, std::optional<qint64> port,
                                        std::optional<QString> ipAddress, Json payload) const;
};
// The register's type, the box, the sum, the register's serial number.
struct RelayAmountCommand {
  RegisterCommand command;
  QCoro::Task<RegisterReply> operator()(QString deviceType, std::optional<qint64> port,
                                        std::optional<QString> ipAddress, double amount,
                                        std::optional<QString> serialNumber) const;
};
// The register's type, the box, the register's serial number.
struct RelayRegisterQuery {
  RegisterCommand command;
  QCoro::Task<RegisterReply> operator()(QString deviceType, std::optional<qint64> port,
                                        std::optional<QString> ipAddress,
                                        std::optional<QString> serialNumber) const;
};
// The box and the register's serial number, for any type of register.
struct RelayBoxQuery {
  RegisterCommand command;
  QCoro::Task<RegisterReply> operator()(std::optional<qint64> port, std::optional<QString> ipAddress,
                                        std::optional<QString> serialNumber) const;
};

inline constexpr RelayPayloadCommand printFiscalCheckUSB{RegisterCommand::printFiscalCheck};
inline constexpr RelayPayloadCommand printFiscalReturnUSB{RegisterCommand::printFiscalReturn};
// A box that cannot be reached fails the call with cloud::ClientException.
inline constexpr RelayPayloadCommand printFiscalCorrectionUSB{RegisterCommand::printFiscalCorrection};
inline constexpr RelayPayloadCommand printPrecheckUSB{RegisterCommand::printPrecheck};
inline constexpr RelayPayloadCommand printKitchenCheckUSB{RegisterCommand::printKitchenCheck};
inline constexpr RelayPayloadCommand printKitchenNotificationUSB{RegisterCommand::printKitchenNotification};
inline constexpr RelayPayloadCommand openShiftUSB{RegisterCommand::openShift};
inline constexpr RelayPayloadCommand closeShiftUSB{RegisterCommand::closeShift};
inline constexpr RelayPayloadCommand printDiscountReportUSB{RegisterCommand::printDiscountReport};
inline constexpr RelayAmountCommand makeFiscalIncomeUSB{RegisterCommand::makeFiscalIncome};
inline constexpr RelayAmountCommand makeFiscalPayoutUSB{RegisterCommand::makeFiscalPayout};
QCoro::Task<RegisterReply> checkKmCodeUSB(QString deviceType, std::optional<qint64> port,
                                          std::optional<QString> ipAddress, QString kmCode,
                                          std::optional<QString> serialNumber);
inline constexpr RelayBoxQuery openDrawerUSB{RegisterCommand::openDrawer};
inline constexpr RelayRegisterQuery checkIfFiscalPrinterHasPaperAndIsClosedUSB{
    RegisterCommand::doesPrinterHavePaperAndIsClosed};
inline constexpr RelayRegisterQuery getCashInDrawerUSB{RegisterCommand::getCashInDrawer};
inline constexpr RelayRegisterQuery printXReportUsb{RegisterCommand::printXReport};
inline constexpr RelayBoxQuery printKktParametersUSB{RegisterCommand::printKktParameters};
inline constexpr RelayRegisterQuery printFiscalTestCheckUSB{RegisterCommand::printFiscalTestCheck};
QCoro::Task<RegisterReply> connectRegistratorAndGetInformationUSB(QString deviceType, std::optional<qint64> port,
                                                                  std::optional<QString> ipAddress);

// The request's URL as it is sent: a query value that is absent or empty is
// the bare parameter name.
QString relayCommandUrl(RegisterCommand command, const std::optional<QString>& deviceType,
                        const std::optional<qint64>& port, const std::optional<QString>& ipAddress,
                        const std::optional<QString>& serialNumber);

}  // namespace zelmora::fiscal_registers
