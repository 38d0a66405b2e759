#pragma once
// The incoming EGAIS waybills page the settings card "НАКЛАДНЫЕ ЕГАИС"
// opens: the title bar, the list, the date bar over it and, only while a
// staff token is stored, the bottom bar with the organization choice.

#include "components/page_screen.h"
#include "state/app_state_model_fwd.h"

#include <QPointer>

namespace zelmora::ui {

class EgaisTTNsList;
class MenuBottomLiquid;
class MenuTop;

class EgaisTTNsPage final : public PageScreen {
  Q_OBJECT

 public:
  explicit EgaisTTNsPage(AppStateModel& model, QWidget* parent = nullptr);
  ~EgaisTTNsPage() override;
  EgaisTTNsList* list() const;
  MenuTop* menuTop() const { return _menuTop; }
  MenuBottomLiquid* menuBottom() const;

 protected:
  void rebuild() override;

 private:
  void layoutBody();

  AppStateModel& _model;
  QWidget* _body = nullptr;
  QPointer<EgaisTTNsList> _list;
  MenuTop* _menuTop = nullptr;
  QPointer<MenuBottomLiquid> _menuBottom;
  bool _staffToken = false;
};

}  // namespace zelmora::ui
