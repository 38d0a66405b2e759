#pragma once
// The transfers and realizations pages the settings cards open: the green
// title bar with the add button, the list, the date bar over it and the
// bottom bar (with the organization choice only under a staff token).

#include "components/list_page_frame.h"
#include "components/page_screen.h"
#include "services/stock/stock_document_submission.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <functional>
#include <optional>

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
  MenuTop* menuTop() const { return _listFrame.dateBar(); }
  MenuBottomLiquid* menuBottom() const { return _listFrame.bottomBar(); }
  QPushButton* addButton() const { return _add; }
  // The documents of this page's kind that a restart (or a send without an
  // answer) left kept and no form holds: each is dropped when the cloud has
  // it. When the page is first shown, the oldest the cloud does not have
  // opens its form filled with it. Runs whenever the page is shown.
  QCoro::Task<void> resolveKeptDocument();

 protected:
  // What one kind of page brings: its title in the window's language, its
  // list's load with the indicator (nothing once the list is gone), its form
  // (empty, or filled with a kept document) and what follows a change of the
  // bottom bar's organization. `keptKind` names the documents its form keeps
  // while they are sent and `keptCalls` looks them up; both stay empty for
  // pages whose documents are not kept.
  struct Kind {
    std::function<QString()> title;
    std::function<void()> reloadList;
    std::function<QWidget*(std::optional<stock::KeptDocument> kept)> makeAddPage;
    std::function<void()> organizationChanged;
    QString keptKind;
    std::function<stock::StockDocumentSubmission::Calls()> keptCalls;
  };

  StockDocumentPage(AppStateModel& model, QWidget* parent);
  void rebuild() override;
  void finishBody(QWidget* list, Kind kind);
  void reloadList();
  QWidget* makeAddPage(std::optional<stock::KeptDocument> kept);
  void showEvent(QShowEvent* event) override;

  AppStateModel& _model;

 private:
  void openAddPage();

  ListPageFrame _listFrame;
  Kind _kind;
  bool _keptResolved = false;   // the first resolution began
  bool _keptResolving = false;
  QPushButton* _add = nullptr;
};

class TransfersPage final : public StockDocumentPage {
  Q_OBJECT

 public:
  explicit TransfersPage(AppStateModel& model, QWidget* parent = nullptr);
  TransfersList* list() const;

 private:
  QPointer<TransfersList> _list;
};

class RealizationsPage final : public StockDocumentPage {
  Q_OBJECT

 public:
  explicit RealizationsPage(AppStateModel& model, QWidget* parent = nullptr);
  RealizationsList* list() const;

 private:
  QPointer<RealizationsList> _list;
};

}  // namespace zelmora::ui
