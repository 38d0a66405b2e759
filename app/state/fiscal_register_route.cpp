#include "state/fiscal_register_route.h"

#include "services/fiscal_registers/register_router.h"
#include "state/app_state_model.h"

namespace zelmora {

fiscal_registers::RegisterRoute registerRouteOf(const AppStateModel& state,
                                                std::shared_ptr<sales::PrinterDevice> chosenRelayBox,
                                                const fiscal_registers::PrintingChannel* channel) {
  fiscal_registers::RegisterRoute route;
  const AppStateModel* model = &state;
  route.relayBoxOfOrganization = [model](const QString& organizationId) {
    return model->getTrellionByOrganizationId(organizationId);
  };
  route.terminalOrganizationId = state.getTerminalOrganization();
  route.chosenRelayBox = std::move(chosenRelayBox);
  route.channel = channel;
  return route;
}

}  // namespace zelmora
