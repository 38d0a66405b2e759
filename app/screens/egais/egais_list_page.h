#pragma once
// The frame of an EGAIS list page: the title bar, the list, the date bar
// over it and, only while a staff token is stored, the bottom bar with the
// organization choice. A page builds its list on `listBody()` and hands it
// to `showList` at the end of its constructor.

#include "components/list_page_frame.h"
#include "components/page_screen.h"
#include "state/app_state_model_fwd.h"

namespace zelmora::ui {

class EgaisListPage : public PageScreen {
  Q_OBJECT

 public:
  ~EgaisListPage() override;
  MenuTop* menuTop() const { return _listFrame.dateBar(); }
  MenuBottomLiquid* menuBottom() const { return _listFrame.bottomBar(); }

 protected:
  EgaisListPage(AppStateModel& model, QWidget* parent);
  QWidget* listBody() const { return _listFrame.body(); }
  void showList(QWidget* list);
  // The bar's title in the interface's language.
  virtual QString title() const = 0;
  // Loads the list again under its indicator (a new period, a new record).
  virtual void reloadList() = 0;
  void rebuild() override;

  AppStateModel& _model;

 private:
  ListPageFrame _listFrame;
};

}  // namespace zelmora::ui
