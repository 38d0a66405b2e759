#pragma once
// The EGAIS write-offs page the settings card "СПИСАНИЯ ЕГАИС" opens: the
// title bar with the plus that starts a new act, the list, the date bar over
// it and, only while a staff token is stored, the bottom bar with the
// organization choice.

#include "components/page_screen.h"
#include "state/app_state_model_fwd.h"

#include <QPointer>

namespace zelmora::ui {

class EgaisWriteoffsList;
class MenuBottomLiquid;
class MenuTop;

class EgaisWriteoffsPage final : public PageScreen {
  Q_OBJECT

 public:
  explicit EgaisWriteoffsPage(AppStateModel& model, QWidget* parent = nullptr);
  ~EgaisWriteoffsPage() override;
  EgaisWriteoffsList* list() const;
  MenuTop* menuTop() const { return _menuTop; }
  MenuBottomLiquid* menuBottom() const;
  QWidget* addButton() const { return _add; }
  // The plus: the act setup page, which reloads the list once an act is filed.
  void openSetup();

 protected:
  void rebuild() override;

 private:
  void layoutBody();

  AppStateModel& _model;
  QWidget* _body = nullptr;
  QPointer<EgaisWriteoffsList> _list;
  MenuTop* _menuTop = nullptr;
  QWidget* _add = nullptr;
  QPointer<MenuBottomLiquid> _menuBottom;
  bool _staffToken = false;
};

}  // namespace zelmora::ui
