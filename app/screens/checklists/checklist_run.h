#pragma once
// The work of one checklist runner: completions recorded in the cloud, the
// photos of tasks and their uploads, and the counts. It is shared with the
// runs it starts, so a save or an upload that outlives its page still
// changes the shared checklist and shows its message; it repaints nothing
// then and calls no update callback. Maps are keyed by the task object.

#include "records/checklist.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace zelmora::checklists {
class ChecklistsRepository;
}

namespace zelmora::l10n {
class AppLocalizations;
}

namespace zelmora::ui {

// A result still to come (true or false), awaited by any number of callers.
class ChecklistOutcome final : public QObject {
  Q_OBJECT

 public:
  bool done() const { return _done; }
  bool ok() const { return _ok; }
  void finish(bool ok);
  static QCoro::Task<bool> wait(std::shared_ptr<ChecklistOutcome> outcome);

 Q_SIGNALS:
  void finished();

 private:
  bool _done = false;
  bool _ok = false;
};

class ChecklistRun final : public std::enable_shared_from_this<ChecklistRun> {
 public:
  using Task = checklists::ChecklistItem;
  using TaskPtr = std::shared_ptr<checklists::ChecklistItem>;

  ChecklistRun(AppStateModel& model, std::shared_ptr<checklists::Checklist> checklist, std::function<void()> onUpdate);
  ~ChecklistRun();

  // The page shows the run: repaints go to `repaint`, messages read its catalog.
  void attach(QObject* page, std::function<void()> repaint);
  // The page is gone: the run goes on unseen.
  void detach();
  bool pageShown() const { return _pageShown; }

  const std::shared_ptr<checklists::Checklist>& checklist() const { return _checklist; }
  bool photosRequired() const;
  int getTotalItems() const;
  int getProgressValue() const;
  static bool allSubItemsDone(const Task& task);
  // The top-level task holding `task` among its sub-tasks; none for a top-level task.
  TaskPtr parentOf(const Task& task) const;

  bool busy = false;
  TaskPtr photoTask;
  bool shutterPressed = false;
  int progressValue = 0;

  bool isSaving(const Task& task) const { return _saves.count(&task) != 0; }
  bool isUploading(const Task& task) const { return _uploads.count(&task) != 0; }
  bool uploadFailed(const Task& task) const { return _failedUploads.count(&task) != 0; }
  std::optional<QString> localPhoto(const Task& task) const;
  // Replaces the task's local photo; answers the earlier file, if any.
  std::optional<QString> setLocalPhoto(const Task& task, QString path);
  bool anySaveRunning() const { return !_saves.empty(); }

  QCoro::Task<void> completeChecklistItem(TaskPtr task, TaskPtr parentItem = nullptr);
  QCoro::Task<bool> updateChecklistItem(TaskPtr task, TaskPtr parentItem);
  QCoro::Task<bool> saveChecklistPhoto(TaskPtr task);

  // A message of the catalog (or, when `terminal`, a Russian system text) in the error dialog.
  void showMessage(const QString& text, bool terminal = false) const;
  // The page's catalog, or the app's once the page is gone.
  const l10n::AppLocalizations& texts() const;

 private:
  void repaint() const;
  void setProgress();
  checklists::ChecklistsRepository& repository();
  QCoro::Task<void> drive(QCoro::Task<bool> work, std::shared_ptr<ChecklistOutcome> outcome);

  AppStateModel& _model;
  std::shared_ptr<checklists::Checklist> _checklist;
  std::function<void()> _onUpdate;
  std::shared_ptr<checklists::ChecklistsRepository> _repository;
  std::map<const Task*, QString> _localPhotos;
  std::map<const Task*, std::shared_ptr<ChecklistOutcome>> _uploads;
  std::map<const Task*, std::shared_ptr<ChecklistOutcome>> _saves;
  std::set<const Task*> _failedUploads;
  QPointer<QObject> _page;
  std::function<void()> _repaint;
  bool _pageShown = false;
};

}  // namespace zelmora::ui
