#pragma once
// The page of a tab whose screens are not part of the terminal yet: the tab's
// app bar (logo, staff member, trailing buttons) over the tab's name.

#include "components/page_frame.h"
#include "components/tab_page.h"
#include "state/app_state_model_fwd.h"

class QLabel;

namespace zelmora::ui {

class AppBar;

class TabPlaceholderPage final : public TabPage {
  Q_OBJECT

 public:
  TabPlaceholderPage(AppStateModel& model, QString tabName, RebuildEvents* rebuildEvents, QWidget* parent = nullptr);
  const QString& tabName() const { return _tabName; }
  int tabSelectedCount() const { return _selected; }
  void onTabSelected() override { ++_selected; }
  AppBar* appBar() const { return _frame.appBar(); }

 protected:
  void rebuild() override;
  void paintEvent(QPaintEvent*) override { PageFrame::paintBackground(this); }

 private:
  AppStateModel& _model;
  QString _tabName;
  PageFrame _frame;
  QLabel* _label;
  int _selected = 0;
};

}  // namespace zelmora::ui
