#pragma once
// The action sheet that picks one of the venue's organizations.

#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QString>

#include <optional>

class QWidget;

namespace zelmora::ui {

// The id of the organization chosen on the sheet, or none when it was cancelled. The ids are
// those listed when the sheet opened.
QCoro::Task<std::optional<QString>> askOrganizationId(QWidget* context, AppStateModel& model);

}  // namespace zelmora::ui
