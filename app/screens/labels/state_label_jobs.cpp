/*
 * Answers the label jobs' questions by forwarding to the application state, so nothing is cached
 * and each call reads the state as it is then.
 */
#include "screens/labels/state_label_jobs.h"

#include "records/business_unit.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "state/app_state_model.h"

namespace zelmora::ui {

std::optional<QString> StateLabelJobs::cloudPrefix() const { return _state.getCloudPrefix(); }

std::optional<QString> StateLabelJobs::terminalOrganization() const { return _state.getTerminalOrganization(); }

const catalog::CatalogReader& StateLabelJobs::catalog() const { return _state; }

std::vector<std::shared_ptr<sales::PrinterDevice>> StateLabelJobs::devices() const { return _state.devices(); }

// An id the state doesn't know gives nullopt instead of a dereferenced null pointer; the address
// lookup below follows the same rule.
std::optional<QString> StateLabelJobs::businessUnitName(const QString& id) const {
  auto unit = _state.getBusinessUnitById(id);
  if (!unit) return std::nullopt;
  return unit->name;
}

std::optional<QString> StateLabelJobs::organizationAddress(const QString& id) const {
  auto organization = _state.getOrganizationById(id);
  if (!organization) return std::nullopt;
  return organization->address;
}

}  // namespace zelmora::ui
