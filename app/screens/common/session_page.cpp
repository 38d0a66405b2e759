/*
 * Stores the state object by reference, so the model must outlive the page.
 */
#include "screens/common/session_page.h"

#include "components/rebuild_events.h"

namespace zelmora::ui {

SessionPage::SessionPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : PageScreen(parent), _model(model), _rebuildEvents(rebuildEvents) {}

}  // namespace zelmora::ui
