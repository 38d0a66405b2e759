/*
 * Adapts the application state to the read-only interface that label jobs use, which keeps those
 * jobs independent of the state class itself.
 */
#pragma once
// The state object as the label jobs read it.

#include "services/labels/product_labels.h"
#include "state/app_state_model_fwd.h"

namespace zelmora::ui {

class StateLabelJobs final : public labels::LabelJobsState {
 public:
  // Keeps a reference and no copy, so the state must outlive this object.
  explicit StateLabelJobs(const AppStateModel& state) : _state(state) {}

  std::optional<QString> cloudPrefix() const override;
  std::optional<QString> terminalOrganization() const override;
  const catalog::CatalogReader& catalog() const override;
  std::vector<std::shared_ptr<sales::PrinterDevice>> devices() const override;
  std::optional<QString> businessUnitName(const QString& id) const override;
  std::optional<QString> organizationAddress(const QString& id) const override;

 private:
  const AppStateModel& _state;
};

}  // namespace zelmora::ui
