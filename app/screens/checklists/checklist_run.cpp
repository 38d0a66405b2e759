#include "screens/checklists/checklist_run.h"

#include "components/dialog_manager.h"
#include "l10n/localization.h"
#include "l10n/terminal_messages.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "services/checklists/checklists_repository.h"
#include "services/store/storage_cleanup.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace zelmora::ui {

using checklists::Checklist;
using checklists::ChecklistItem;

void ChecklistOutcome::finish(bool ok) {
  if (_done) return;
  _done = true;
  _ok = ok;
  Q_EMIT finished();
}

QCoro::Task<bool> ChecklistOutcome::wait(std::shared_ptr<ChecklistOutcome> outcome) {
  if (!outcome->done()) co_await qCoro(outcome.get(), &ChecklistOutcome::finished);
  co_return outcome->ok();
}

ChecklistRun::ChecklistRun(AppStateModel& model, std::shared_ptr<Checklist> checklist, std::function<void()> onUpdate)
    : _model(model), _checklist(std::move(checklist)), _onUpdate(std::move(onUpdate)) {
  progressValue = getProgressValue();
}

ChecklistRun::~ChecklistRun() = default;

void ChecklistRun::attach(QObject* page, std::function<void()> repaint) {
  _page = page;
  _repaint = std::move(repaint);
  _pageShown = true;
}

void ChecklistRun::detach() {
  _pageShown = false;
  _repaint = nullptr;
  _page = nullptr;
  busy = false;
  photoTask = nullptr;
}

const l10n::AppLocalizations& ChecklistRun::texts() const { return l10n::l10n(_pageShown ? _page.data() : nullptr); }

void ChecklistRun::repaint() const {
  if (_pageShown && _repaint) _repaint();
}

void ChecklistRun::setProgress() { progressValue = getProgressValue(); }

bool ChecklistRun::photosRequired() const {
  const auto organization = _model.getOrganizationById(_checklist->organizationId);
  return organization && organization->checklistPhotosRequired;
}

int ChecklistRun::getTotalItems() const {
  int total = 0;
  for (const auto& task : _checklist->items) total += 1 + int(task->subItems.size());
  return total;
}

int ChecklistRun::getProgressValue() const {
  int done = 0;
  const auto count = [&](const ChecklistItem& task) {
    if (task.isDone() && !isSaving(task)) ++done;
  };
  for (const auto& task : _checklist->items) {
    count(*task);
    for (const auto& sub : task->subItems) count(*sub);
  }
  return done;
}

bool ChecklistRun::allSubItemsDone(const ChecklistItem& task) {
  for (const auto& sub : task.subItems)
    if (!sub->isDone()) return false;
  return true;
}

ChecklistRun::TaskPtr ChecklistRun::parentOf(const ChecklistItem& task) const {
  for (const auto& top : _checklist->items)
    for (const auto& sub : top->subItems)
      if (sub.get() == &task) return top;
  return nullptr;
}

std::optional<QString> ChecklistRun::localPhoto(const ChecklistItem& task) const {
  const auto it = _localPhotos.find(&task);
  if (it == _localPhotos.end()) return std::nullopt;
  return it->second;
}

std::optional<QString> ChecklistRun::setLocalPhoto(const ChecklistItem& task, QString path) {
  std::optional<QString> earlier = localPhoto(task);
  _localPhotos[&task] = std::move(path);
  return earlier;
}

void ChecklistRun::showMessage(const QString& text, bool terminal) const {
  const QString shown = terminal ? l10n::localizeTerminalMessage(texts(), text) : text;
  QCoro::Task<void> dialog = DialogManager::showErrorDialog(shown);
}

checklists::ChecklistsRepository& ChecklistRun::repository() {
  if (!_repository) _repository = std::make_shared<checklists::ChecklistsRepository>();
  return *_repository;
}

QCoro::Task<void> ChecklistRun::drive(QCoro::Task<bool> work, std::shared_ptr<ChecklistOutcome> outcome) {
  bool ok = false;
  try {
    ok = co_await std::move(work);
  } catch (...) {
    ok = false;
  }
  outcome->finish(ok);
}

QCoro::Task<void> ChecklistRun::completeChecklistItem(TaskPtr task, TaskPtr parentItem) {
  const std::shared_ptr<ChecklistRun> self = shared_from_this();  // the run outlives its page
  if (busy || task->isDone() || !allSubItemsDone(*task)) co_return;
  if (photosRequired() && task->subItems.empty()) {
    if (uploadFailed(*task)) {
      showMessage(texts().checklistPhotoSaveFailed());  // "Не удалось загрузить фото. Нажмите на фото, чтобы повторить."
      co_return;
    }
    if (!isUploading(*task) && !task->hasImageLink()) {
      showMessage(texts().checklistPhotoRequired());  // "Добавьте фото перед выполнением задачи."
      co_return;
    }
  }
  const std::optional<QString> oldStatus = task->status;
  const std::optional<QString> oldStaffId = task->staffId;
  const std::optional<QString> oldStaffName = task->staffName;
  const std::optional<DateTime> oldDone = task->doneDateTime;

  const auto& staff = _model.getAuthenticatedStaffMember();
  task->status = ChecklistItem::doneStatus();
  task->staffId = staff ? std::optional<QString>(staff->id) : std::nullopt;
  task->staffName = staff ? std::optional<QString>(staff->name) : std::nullopt;
  task->doneDateTime = appClock().nowUtc();
  _checklist->status = Checklist::pendingStatus();

  auto save = std::make_shared<ChecklistOutcome>();
  _saves[task.get()] = save;
  QCoro::Task<bool> recording = updateChecklistItem(task, parentItem);
  QCoro::Task<void> driving = drive(std::move(recording), save);
  setProgress();
  repaint();

  // The parent turns done with its last sub-task at once; its own record
  // waits for this one.
  std::optional<QCoro::Task<void>> parentRun;
  if (parentItem && !parentItem->isDone() && allSubItemsDone(*parentItem)) {
    parentRun.emplace(completeChecklistItem(parentItem));
  }

  QCoro::Task<bool> waiting = ChecklistOutcome::wait(save);
  const bool ok = co_await std::move(waiting);
  _saves.erase(task.get());
  if (!ok) {
    task->status = oldStatus;
    task->staffId = oldStaffId;
    task->staffName = oldStaffName;
    task->doneDateTime = oldDone;
  }
  _checklist->status = getProgressValue() > 0 || anySaveRunning() ? Checklist::pendingStatus() : Checklist::createdStatus();
  if (_pageShown) {
    setProgress();
    repaint();
  }

  if (parentRun) co_await std::move(*parentRun);

  if (!anySaveRunning() && getProgressValue() >= getTotalItems() && _checklist->status != Checklist::doneStatus()) {
    _checklist->status = Checklist::doneStatus();
    _checklist->doneDateTime = task->doneDateTime;
    _checklist->staffId = task->staffId;
    _checklist->staffName = task->staffName;
    if (_pageShown) {
      repaint();
      if (_onUpdate) _onUpdate();
    }
  }
}

QCoro::Task<bool> ChecklistRun::updateChecklistItem(TaskPtr task, TaskPtr parentItem) {
  const std::shared_ptr<ChecklistRun> self = shared_from_this();
  // A parent is recorded only after each of its sub-tasks was.
  for (const TaskPtr& sub : task->subItems) {
    if (const auto it = _saves.find(sub.get()); it != _saves.end()) {
      QCoro::Task<bool> waiting = ChecklistOutcome::wait(it->second);
      if (!co_await std::move(waiting)) co_return false;
    }
    if (!sub->isDone()) co_return false;
  }
  if (photosRequired() && task->subItems.empty()) {
    if (const auto it = _uploads.find(task.get()); it != _uploads.end()) {
      QCoro::Task<bool> waiting = ChecklistOutcome::wait(it->second);
      if (!co_await std::move(waiting)) co_return false;  // the upload showed its own message
    }
    if (!task->hasImageLink()) co_return false;
  }
  QCoro::Task<Json> sending = repository().updateChecklistItem(_model.getCloudApiUrl(), *_checklist, *task, parentItem.get(),
                                                                 task->staffId, task->staffName);
  const Json answer = co_await std::move(sending);
  const Json* status = answer.is_object() ? json::member(answer, "statusCode") : nullptr;
  if (status && status->is_number() && status->get<double>() == 200) {
    if (const Json* id = json::member(answer, "staffId"); id && id->is_string()) task->staffId = qs(id->get<std::string>());
    if (const Json* name = json::member(answer, "staffName"); name && name->is_string()) task->staffName = qs(name->get<std::string>());
    if (const Json* at = json::member(answer, "doneDateTime"); at && at->is_string()) {
      if (const auto parsed = DateTime::tryParse(qs(at->get<std::string>()))) task->doneDateTime = *parsed;
    }
    co_return true;
  }
  const auto& t = texts();
  const Json* photo = answer.is_object() ? json::member(answer, "photoRequired") : nullptr;
  const Json* error = answer.is_object() ? json::member(answer, "error") : nullptr;
  if (photo && photo->is_boolean() && photo->get<bool>()) {
    showMessage(t.checklistPhotoRequired());  // "Добавьте фото перед выполнением задачи."
  } else if (error && *error == Json("CONNECTION_ERROR")) {
    showMessage(t.terminale5a419ab7f());  // "Не удалось установить соединение. Проверьте подключение устройства к сети Интернет."
  } else {
    showMessage(t.checklistSaveFailed());  // "Не удалось сохранить задачу. Попробуйте снова."
  }
  co_return false;
}

QCoro::Task<bool> ChecklistRun::saveChecklistPhoto(TaskPtr task) {
  const std::shared_ptr<ChecklistRun> self = shared_from_this();
  if (const auto it = _uploads.find(task.get()); it != _uploads.end()) {
    QCoro::Task<bool> waiting = ChecklistOutcome::wait(it->second);
    co_return co_await std::move(waiting);
  }
  const std::optional<QString> photo = localPhoto(*task);
  if (!photo) co_return task->hasImageLink();
  auto upload = std::make_shared<ChecklistOutcome>();
  _uploads[task.get()] = upload;
  _failedUploads.erase(task.get());
  repaint();
  const TaskPtr parent = parentOf(*task);
  bool ok = false;
  try {
    QCoro::Task<Json> uploading =
        repository().uploadChecklistPhoto(_model.getCloudApiUrl(), *_checklist, *task, *photo, parent.get());
    const Json answer = co_await std::move(uploading);
    const Json* status = answer.is_object() ? json::member(answer, "statusCode") : nullptr;
    const Json* link = answer.is_object() ? json::member(answer, "imageLink") : nullptr;
    if (status && status->is_number() && status->get<double>() == 200 && link && link->is_string() &&
        !link->get<std::string>().empty()) {
      task->imageLink = qs(link->get<std::string>());
      // A newer photo taken meanwhile stays for its own upload.
      if (localPhoto(*task) == photo) _localPhotos.erase(task.get());
      QCoro::Task<void> deleting = store::StorageCleanup::deletePhoto(*photo);
      co_await std::move(deleting);
      ok = true;
    }
  } catch (...) {
    ok = false;
  }
  _uploads.erase(task.get());
  if (!ok) {
    _failedUploads.insert(task.get());
    showMessage(texts().checklistPhotoSaveFailed());  // "Не удалось загрузить фото. Нажмите на фото, чтобы повторить."
  }
  upload->finish(ok);
  repaint();
  co_return ok;
}

}  // namespace zelmora::ui
