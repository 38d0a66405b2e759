#pragma once
// The staff checklists of the cloud, in the cloud's order, as cards that
// open the runner; the list loads under its pull-down indicator.

#include "components/page_screen.h"
#include "components/screen.h"
#include "records/checklist.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <map>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::ui {

class ChecklistListItem;
class PullToRefresh;

class ChecklistsList final : public Screen {
  Q_OBJECT

 public:
  explicit ChecklistsList(AppStateModel& model, QWidget* parent = nullptr);
  ~ChecklistsList() override;

  // Nothing while the flag is set. With `showReload` the indicator comes up
  // as a pull's would and the flag is set until this load, or a later one, ends.
  QCoro::Task<void> loadChecklists(bool showReload = false);
  const checklists::ChecklistList& checklists() const { return _checklists; }
  bool isLoading() const { return _loading; }
  int loadCount() const { return _loads; }
  std::vector<ChecklistListItem*> cards() const;
  QLabel* emptyLabel() const { return _empty; }
  PullToRefresh* refresher() const { return _refresher; }

 Q_SIGNALS:
  void loadEnded();

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutCards();

  AppStateModel& _model;
  checklists::ChecklistList _checklists;
  bool _loading = false;
  int _loads = 0;
  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  QVBoxLayout* _column = nullptr;
  QLabel* _empty = nullptr;
  PullToRefresh* _refresher = nullptr;
  std::map<const checklists::Checklist*, ChecklistListItem*> _cards;
};

class ChecklistsPage final : public PageScreen {
  Q_OBJECT

 public:
  explicit ChecklistsPage(AppStateModel& model, QWidget* parent = nullptr);
  ~ChecklistsPage() override;

  ChecklistsList* list() const { return _list; }

 protected:
  void rebuild() override;

 private:
  ChecklistsList* _list = nullptr;
};

}  // namespace zelmora::ui
