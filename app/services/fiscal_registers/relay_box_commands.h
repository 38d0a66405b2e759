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
// box's port and address, then the payload or the operation's values.
QCoro::Task<RegisterReply> printFiscalCheckUSB(QString deviceType, std::optional<qint64> port,
                                               std::optional<QString> ipAddress, Json payload);
QCoro::Task<RegisterReply> printFiscalReturnUSB(QString deviceType, std::optional<qint64> port,
                                                std::optional<QString> ipAddress, Json payload);
// A box that cannot be reached fails the call with cloud::ClientException.
QCoro::Task<RegisterReply> printFiscalCorrectionUSB(QString deviceType, std::optional<qint64> port,
                                                    std::optional<QString> ipAddress, Json payload);
QCoro::Task<RegisterReply> printPrecheckUSB(QString deviceType, std::optional<qint64> port,
                                            std::optional<QString> ipAddress, Json payload);
QCoro::Task<RegisterReply> printKitchenCheckUSB(QString deviceType, std::optional<qint64> port,
                                                std::optional<QString> ipAddress, Json payload);
QCoro::Task<RegisterReply> printKitchenNotificationUSB(QString deviceType, std::optional<qint64> port,
                                                       std::optional<QString> ipAddress, Json payload);
QCoro::Task<RegisterReply> openShiftUSB(QString deviceType, std::optional<qint64> port,
                                        std::optional<QString> ipAddress, Json payload);
QCoro::Task<RegisterReply> closeShiftUSB(QString deviceType, std::optional<qint64> port,
                                         std::optional<QString> ipAddress, Json payload);
QCoro::Task<RegisterReply> printDiscountReportUSB(QString deviceType, std::optional<qint64> port,
                                                  std::optional<QString> ipAddress, Json payload);
QCoro::Task<RegisterReply> makeFiscalIncomeUSB(QString deviceType, std::optional<qint64> port,
                                               std::optional<QString> ipAddress, double incomeAmount,
                                               std::optional<QString> serialNumber);
QCoro::Task<RegisterReply> makeFiscalPayoutUSB(QString deviceType, std::optional<qint64> port,
                                               std::optional<QString> ipAddress, double payoutAmount,
                                               std::optional<QString> serialNumber);
QCoro::Task<RegisterReply> checkKmCodeUSB(QString deviceType, std::optional<qint64> port,
                                          std::optional<QString> ipAddress, QString kmCode,
                                          std::optional<QString> serialNumber);
QCoro::Task<RegisterReply> openDrawerUSB(std::optional<qint64> port, std::optional<QString> ipAddress,
                                         std::optional<QString> serialNumber);
QCoro::Task<RegisterReply> checkIfFiscalPrinterHasPaperAndIsClosedUSB(QString deviceType, std::optional<qint64> port,
                                                                      std::optional<QString> ipAddress,
                                                                      std::optional<QString> serialNumber);
QCoro::Task<RegisterReply> getCashInDrawerUSB(QString deviceType, std::optional<qint64> port,
                                              std::optional<QString> ipAddress, std::optional<QString> serialNumber);
QCoro::Task<RegisterReply> printXReportUsb(QString deviceType, std::optional<qint64> port,
                                           std::optional<QString> ipAddress, std::optional<QString> serialNumber);
QCoro::Task<RegisterReply> printKktParametersUSB(std::optional<qint64> port, std::optional<QString> ipAddress,
                                                 std::optional<QString> serialNumber);
QCoro::Task<RegisterReply> printFiscalTestCheckUSB(QString deviceType, std::optional<qint64> port,
                                                   std::optional<QString> ipAddress,
                                                   std::optional<QString> serialNumber);
QCoro::Task<RegisterReply> connectRegistratorAndGetInformationUSB(QString deviceType, std::optional<qint64> port,
                                                                  std::optional<QString> ipAddress);

// The request's URL as it is sent: a query value that is absent or empty is
// the bare parameter name.
QString relayCommandUrl(RegisterCommand command, const std::optional<QString>& deviceType,
                        const std::optional<qint64>& port, const std::optional<QString>& ipAddress,
                        const std::optional<QString>& serialNumber);

}  // namespace zelmora::fiscal_registers
