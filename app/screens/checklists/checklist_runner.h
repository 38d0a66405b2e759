#pragma once
// The page on which a staff member works through one checklist: the tasks
// and sub-tasks with their state, a tap completes a task and records it in
// the cloud at once, photos are taken with the camera and uploaded, and the
// ring shows how far the checklist has got. The page changes the list's
// checklist object in place and calls the update callback once the whole
// checklist is completed.

#include "components/page_screen.h"
#include "records/checklist.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zelmora::ui {

class CameraFrameSource;
class CameraCaptureView;
class ChecklistProgressIndicator;
class ChecklistRun;
class CameraShutterButton;
class ChecklistTaskRow;
class LoadingWidget;

class ChecklistRunner final : public PageScreen {
  Q_OBJECT

 public:
  using TaskPtr = std::shared_ptr<checklists::ChecklistItem>;

  ChecklistRunner(AppStateModel& model, std::shared_ptr<checklists::Checklist> checklist, std::function<void()> onUpdate,
                  QWidget* parent = nullptr);
  ~ChecklistRunner() override;

  const std::shared_ptr<checklists::Checklist>& checklist() const;
  const std::shared_ptr<ChecklistRun>& run() const { return _run; }
  bool photosRequired() const;
  int getTotalItems() const;
  int getProgressValue() const;
  bool isBusy() const;
  bool inCameraMode() const;

  QCoro::Task<void> completeChecklistItem(TaskPtr task, TaskPtr parentItem = nullptr);
  QCoro::Task<void> startPhoto(TaskPtr task);
  QCoro::Task<void> makePhoto();
  QCoro::Task<bool> saveChecklistPhoto(TaskPtr task);
  // Back (button or gesture): leaves camera mode, or the page when neither busy nor in camera mode.
  void goBack();

  // The rows in display order; the two progress indicators (none without tasks).
  std::vector<ChecklistTaskRow*> rows() const { return _rows; }
  ChecklistTaskRow* rowOf(const checklists::ChecklistItem* task) const;
  ChecklistProgressIndicator* topProgress() const { return _topProgress; }
  ChecklistProgressIndicator* bottomProgress() const { return _bottomProgress; }
  QLabel* noTasksLabel() const { return _noTasks; }
  CameraShutterButton* shutter() const { return _shutter; }
  CameraFrameSource* camera() const;

  static constexpr int shutterDelayMs = 100;

 protected:
  void rebuild() override;

 private:
  void buildChecklistItems();
  void repaintRun();
  void tapThumbnail(const TaskPtr& task);
  void releaseShutter();
  void setBlocksPop();
  void releaseCamera();

  AppStateModel& _model;
  std::shared_ptr<ChecklistRun> _run;
  QStackedWidget* _stack = nullptr;
  QScrollArea* _scroll = nullptr;
  QVBoxLayout* _column = nullptr;
  ChecklistProgressIndicator* _topProgress = nullptr;
  ChecklistProgressIndicator* _bottomProgress = nullptr;
  QLabel* _noTasks = nullptr;
  std::vector<ChecklistTaskRow*> _rows;
  QWidget* _cameraPage = nullptr;
  CameraCaptureView* _preview = nullptr;
  CameraShutterButton* _shutter = nullptr;
  LoadingWidget* _cameraLoading = nullptr;
  LoadingWidget* _barSpinner = nullptr;
  QWidget* _back = nullptr;
  QPointer<CameraFrameSource> _camera;
};

}  // namespace zelmora::ui
