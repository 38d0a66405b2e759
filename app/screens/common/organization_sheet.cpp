/*
 * Collects the organizations into parallel lists of ids and names, shows the names on a sheet,
 * waits for the answer and maps the chosen index back to an id.
 */
#include "screens/common/organization_sheet.h"

#include "components/bottom_sheet.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "state/app_state_model.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <vector>

namespace zelmora::ui {

QCoro::Task<std::optional<QString>> askOrganizationId(QWidget* context, AppStateModel& model) {
  const auto& t = l10n::l10n(context);
  std::vector<QString> ids;
  QStringList names;
  for (const auto& organization : model.organizations()) {
    // A null entry is left out of both lists, which keeps their indices equal.
    if (!organization) continue;
    ids.push_back(organization->id);
    names.push_back(organization->spotName);
  }
  auto asking = showActionSheet(context, t.terminal878a1b0071(), names, t.terminal0ec753be8d());  // "Заведение", "Отмена"
  const int chosen = co_await std::move(asking);
  // A negative index means that nothing was chosen.
  if (chosen < 0 || chosen >= int(ids.size())) co_return std::nullopt;
  co_return ids[std::size_t(chosen)];
}

}  // namespace zelmora::ui
