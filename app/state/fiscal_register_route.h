#pragma once
// The register route of the signed-in terminal: relay boxes from its device
// list, the terminal's organization for registers that name none.

#include <memory>

namespace zelmora {
class AppStateModel;
namespace sales {
class PrinterDevice;
}
namespace fiscal_registers {
struct RegisterRoute;
class PrintingChannel;
}  // namespace fiscal_registers

// `state` must outlive the commands sent with the route; `chosenRelayBox` is
// the one box of an issuer that already picked it.
fiscal_registers::RegisterRoute registerRouteOf(const AppStateModel& state,
                                                std::shared_ptr<sales::PrinterDevice> chosenRelayBox = nullptr,
                                                const fiscal_registers::PrintingChannel* channel = nullptr);

}  // namespace zelmora
