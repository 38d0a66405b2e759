#pragma once
// The one way every register command leaves the terminal. A register with
// neither a network nor a Bluetooth address hangs on the relay box of its
// organization and gets the command there (one box, never several: a second
// box would print a second fiscal document); any other register gets it on
// the printing channel.
//
//   RegisterReply reply = co_await sendRegisterCommand(RegisterCommand::printFiscalCheck, reg, payload,
//                                                      registerRouteOf(state));

#include "services/fiscal_registers/printing_channel.h"
#include "services/fiscal_registers/relay_box_commands.h"

#include <functional>
#include <memory>

namespace zelmora::fiscal_registers {

// What a command needs to know of the terminal to find its road.
struct RegisterRoute {
  // The relay box of an organization, or null (the state's getTrellionByOrganizationId).
  std::function<std::shared_ptr<sales::PrinterDevice>(const QString& organizationId)> relayBoxOfOrganization;
  // Serves a register that belongs to no organization.
  std::optional<QString> terminalOrganizationId;
  // An issuer that already chose its relay box; it alone is asked.
  std::shared_ptr<sales::PrinterDevice> chosenRelayBox;
  // The printing channel; nullptr: the app's own.
  const PrintingChannel* channel = nullptr;
};

// The register has neither `ipAddress` nor `bluetoothMacAddress` (an empty text counts as present).
bool isAttachedToRelayBox(const sales::PrinterDevice& device);

// The relay box that takes the register's commands, or null: the chosen one,
// else that of the register's organization, else that of the terminal's.
std::shared_ptr<sales::PrinterDevice> relayBoxForRegister(const RegisterRoute& route,
                                                         const sales::PrinterDevice& device);

// Sends `command` for `device` down its road and answers the reply text.
// `payload` holds the command's own keys as the channel takes them ({"amount"}
// for a deposit or withdrawal, {"kmCode"} for a marking-code check, the
// issuer's object for the printing commands); the relay box gets them in its
// own form. No relay box: nothing is sent and there is no reply. A channel
// call that fails raises PrintingChannelError; a correction whose relay box
// cannot be reached raises cloud::ClientException.
QCoro::Task<RegisterReply> sendRegisterCommand(RegisterCommand command, std::shared_ptr<sales::PrinterDevice> device,
                                               Json payload, RegisterRoute route,
                                               BluetoothArgument bluetooth = BluetoothArgument::whenPresent);

// The register's own words in a decoded reply: its `errorString` (a value
// that is not a text as its JSON text); none when it holds none or the
// reply is not an object.
std::optional<QString> registerErrorText(const Json& reply);

}  // namespace zelmora::fiscal_registers
