/*
 * Ties a list tab to its two frames: the page frame holds the app bar, the list frame owns the
 * body with the bars over it. A derived page makes its content on the body, calls addDateBar(),
 * and from layoutBody() passes the content to layoutBars().
 */
#include "screens/common/list_tab_page.h"

#include "components/app_bar.h"
#include "components/leading_logo.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "state/app_state_model.h"

namespace zelmora::ui {

// _body is read from _listFrame, which works because the header declares _listFrame first. The
// callback reaches a pure virtual method, so it may run only once the derived class is
// constructed.
ListTabPage::ListTabPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent)
    : TabPage(rebuildEvents, parent), _model(model), _frame(this), _listFrame(
          model, [this] { layoutBody(); },
          // A bar that changed its height (the bottom bar fills once the organizations come) is laid out anew.
          true),
      _body(_listFrame.body()) {
  _frame.appBar()->setLeading(new LeadingLogo);
}

ListTabPage::~ListTabPage() = default;

void ListTabPage::addDateBar(std::function<void()> onPeriodChanged) {
  _menuTop = _listFrame.addDateBar(std::move(onPeriodChanged));
  _frame.setBody(_body);
}

void ListTabPage::setBottomBar(const std::function<void(MenuBottomLiquidOptions&, bool)>& fill) {
  // Read once, so the bar's identity and its filling agree on the token.
  const bool staffToken = hasStaffToken(_model);
  _listFrame.ensureBottomBar(staffToken, [&](MenuBottomLiquidOptions& options) {
    fill(options, staffToken);
    return true;
  });
}

void ListTabPage::removeBottomBar() { _listFrame.removeBottomBar(); }

void ListTabPage::layoutBars(QWidget* content) {
  _listFrame.setContent({content});
  _listFrame.layout();
}

}  // namespace zelmora::ui
