#include "screens/egais/egais_list_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/menu_bottom_liquid.h"
#include "state/app_state_model.h"

namespace zelmora::ui {

EgaisListPage::EgaisListPage(AppStateModel& model, QWidget* parent) : PageScreen(parent), _model(model), _listFrame(model) {
  appBar()->setLeading(appBarBackButton(this));
}

EgaisListPage::~EgaisListPage() = default;

void EgaisListPage::showList(QWidget* list) {
  _listFrame.setContent({list});
  _listFrame.addDateBar([self = QPointer<EgaisListPage>(this)] {
    if (self) self->reloadList();
  });
  setBody(_listFrame.body());
  // The bottom bar follows the staff token; the list below listens for itself.
  listenTo(_model, area::session);
  rebuild();
  markNeedsRebuild();
}

void EgaisListPage::rebuild() {
  appBar()->setTitle(title());
  const bool staffToken = hasStaffToken(_model);
  const bool remade = _listFrame.ensureBottomBar(staffToken, [&](MenuBottomLiquidOptions& options) {
    if (!staffToken) return false;
    options.showOrganization = true;
    options.allowAllOrganizations = true;
    options.alignEnd = true;
    // The list filters at every repaint: a change of organization needs no load.
    return true;
  });
  if (remade) _listFrame.layout();
}

}  // namespace zelmora::ui
