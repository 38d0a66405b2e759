#pragma once
// What the list tabs (checks, kitchen) share: the app bar with the logo, a body
// whose content lies under the shared date bar at the top and the floating
// bottom bar at the bottom, and a bottom bar made anew when the staff token
// comes or goes (the organization choice depends on it).

#include "components/list_page_frame.h"
#include "components/page_frame.h"
#include "components/tab_page.h"
#include "state/app_state_model_fwd.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace zelmora::ui {

class MenuBottomLiquid;
struct MenuBottomLiquidOptions;
class MenuTop;

class ListTabPage : public TabPage {
  Q_OBJECT

 public:
  ~ListTabPage() override;

  MenuTop* menuTop() const { return _menuTop; }
  MenuBottomLiquid* menuBottom() const { return _listFrame.bottomBar(); }
  AppBar* appBar() const { return _frame.appBar(); }

 protected:
  ListTabPage(AppStateModel& model, RebuildEvents* rebuildEvents, QWidget* parent);

  // Puts the date bar over the body (after the content made on `_body`) and the body into the page.
  void addDateBar(std::function<void()> onPeriodChanged);
  // Keeps the bottom bar while the staff token's presence is unchanged, else makes it anew.
  void setBottomBar(const std::function<void(MenuBottomLiquidOptions& options, bool staffToken)>& fill);
  void removeBottomBar();
  // Lays the content and both bars out over the body.
  void layoutBars(QWidget* content);
  // Called whenever the body is resized.
  virtual void layoutBody() = 0;
  void paintEvent(QPaintEvent*) override { PageFrame::paintBackground(this); }

  AppStateModel& _model;
  PageFrame _frame;
  ListPageFrame _listFrame;
  QWidget* _body;
  MenuTop* _menuTop = nullptr;
};

}  // namespace zelmora::ui
