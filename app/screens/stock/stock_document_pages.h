#pragma once
// The transfers and realizations pages the settings cards open: the green
// title bar with the add button, the list, the date bar over it and the
// bottom bar (with the organization choice only under a staff token).

#include "components/page_screen.h"
#include "state/app_state_model_fwd.h"

#include <QPointer>

class QPushButton;

namespace zelmora::ui {

class MenuBottomLiquid;
class MenuTop;
class TransfersList;
class RealizationsList;

class StockDocumentPage : public PageScreen {
  Q_OBJECT

 public:
  ~StockDocumentPage() override;
  MenuTop* menuTop() const { return _menuTop; }
  MenuBottomLiquid* menuBottom() const;
  QPushButton* addButton() const { return _add; }

 protected:
  StockDocumentPage(AppStateModel& model, QWidget* parent);
  void rebuild() override;
  void finishBody(QWidget* list);
  // The list's load with the indicator; nothing once the list is gone.
  virtual void reloadList() = 0;
  virtual QWidget* makeAddPage() = 0;
  virtual QString title() const = 0;
  // After the bottom bar's organization changed.
  virtual void organizationChanged() {}

  AppStateModel& _model;

 private:
  void layoutBody();
  void openAddPage();

  QWidget* _body = nullptr;
  QPointer<QWidget> _list;
  MenuTop* _menuTop = nullptr;
  QPointer<MenuBottomLiquid> _menuBottom;
  bool _bottomForStaffToken = false;
  QPushButton* _add = nullptr;
};

class TransfersPage final : public StockDocumentPage {
  Q_OBJECT

 public:
  explicit TransfersPage(AppStateModel& model, QWidget* parent = nullptr);
  TransfersList* list() const;

 protected:
  void reloadList() override;
  QWidget* makeAddPage() override;
  QString title() const override;

 private:
  QPointer<TransfersList> _list;
};

class RealizationsPage final : public StockDocumentPage {
  Q_OBJECT

 public:
  explicit RealizationsPage(AppStateModel& model, QWidget* parent = nullptr);
  RealizationsList* list() const;

 protected:
  void reloadList() override;
  QWidget* makeAddPage() override;
  QString title() const override;

 private:
  QPointer<RealizationsList> _list;
};

}  // namespace zelmora::ui
