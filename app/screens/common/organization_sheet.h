#pragma once
// The action sheet that picks one of the venue's organizations.

#include "utils/task_fwd.h"

#include <QString>

#include <optional>

class QWidget;

namespace zelmora {
class AppStateModel;
}

namespace zelmora::ui {

// The id of the organization chosen on the sheet, or none when it was cancelled. The ids are
// those listed when the sheet opened.
QCoro::Task<std::optional<QString>> askOrganizationId(QWidget* context, AppStateModel& model);

}  // namespace zelmora::ui
