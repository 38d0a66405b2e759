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
  StockDocumentPage(AppStateModel& model, QWidget* parent);
  void rebuild() override;
  void finishBody(QWidget* list);
  // The list's load with the indicator; nothing once the list is gone.
  virtual void reloadList() = 0;
  virtual QWidget* makeAddPage(std::optional<stock::KeptDocument> kept) = 0;
  virtual QString title() const = 0;
  // After the bottom bar's organization changed.
  virtual void organizationChanged() {}
  // The kind of document a form of this page keeps while it is sent; none for
  // pages whose documents are not kept.
  virtual QString keptKind() const { return {}; }
  virtual stock::StockDocumentSubmission::Calls keptCalls() { return {}; }
  void showEvent(QShowEvent* event) override;

  AppStateModel& _model;

 private:
  void openAddPage();

  ListPageFrame _listFrame;
  bool _keptResolved = false;   // the first resolution began
  bool _keptResolving = false;
  QPushButton* _add = nullptr;
};

class TransfersPage final : public StockDocumentPage {
  Q_OBJECT

 public:
  explicit TransfersPage(AppStateModel& model, QWidget* parent = nullptr);
  TransfersList* list() const;

 protected:
  void reloadList() override;
  QWidget* makeAddPage(std::optional<stock::KeptDocument> kept) override;
  QString title() const override;
  QString keptKind() const override;
  stock::StockDocumentSubmission::Calls keptCalls() override;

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
  QWidget* makeAddPage(std::optional<stock::KeptDocument> kept) override;
  QString title() const override;
  QString keptKind() const override;
  stock::StockDocumentSubmission::Calls keptCalls() override;

 private:
  QPointer<RealizationsList> _list;
};

}  // namespace zelmora::ui
