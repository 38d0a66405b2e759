/*
 * Lets the user work through one checklist: a scrolling column of task rows and, on the second
 * page of a stack, a camera for their photos. The state lives in the shared ChecklistRun, so a
 * handler changes the run and then calls repaintRun, which sets the widgets from it. A tap on a
 * row completes its task; a tap on a thumbnail retries an upload, opens the photo dialog or starts
 * the camera. A photo passes through startPhoto, releaseShutter and makePhoto, in that order, and
 * ends in saveChecklistPhoto. The run's `busy` flag keeps these steps from overlapping.
 */
#include "screens/checklists/checklist_runner.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/camera_capture_view.h"
#include "components/camera_frame_source.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "screens/checklists/checklist_run.h"
#include "screens/checklists/checklist_runner_parts.h"
#include "services/store/storage_cleanup.h"
#include "state/app_state_areas.h"
#include "state/app_state_model.h"
#include "utils/clock.h"

#include <qcoro/qcorotask.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelmora::ui {

using checklists::Checklist;
using checklists::ChecklistItem;

namespace {

// The camera page: the preview filling it, the shutter 30 above its bottom.
class CameraBody final : public QWidget {
 public:
  // All three must be set before the page is first resized: resizeEvent uses them unchecked.
  CameraCaptureView* preview = nullptr;
  CameraShutterButton* shutter = nullptr;
  LoadingWidget* loading = nullptr;

 protected:
  void resizeEvent(QResizeEvent*) override {
    // There is no layout here, the children are placed by hand. In a page of 400 × 800 the preview
    // covers 16 to 383 across and 16 to 783 down; a shutter 84 wide and high then goes to x = 199
    // - 42 = 157 and y = 783 - 30 - 84 = 669, on top of the preview.
    const QRect r = rect().adjusted(16, 16, -16, -16);
    preview->setGeometry(r);
    const QSize s = shutter->size();
    shutter->move(r.center().x() - s.width() / 2, r.bottom() - 30 - s.height());
    const QSize l = loading->sizeHint();
    loading->setGeometry(rect().center().x() - l.width() / 2, rect().center().y() - l.height() / 2, l.width(), l.height());
  }
};

// This text and the next are passed to showMessage with `terminal` set, since they are fixed
// Russian texts and not entries of the catalog.
QString cameraOpenFailedText() {
  return QStringLiteral("Не удалось открыть камеру. Проверьте разрешение на использование камеры и попробуйте снова.");
}
QString photoFailedText() { return QStringLiteral("Не удалось сделать фото. Попробуйте снова."); }

}  // namespace

// Builds both pages of the stack, then the rows, and only then attaches to the run, because a
// repaint reaches for the widgets made here.
ChecklistRunner::ChecklistRunner(AppStateModel& model, std::shared_ptr<Checklist> checklist, std::function<void()> onUpdate,
                                 QWidget* parent)
    : PageScreen(parent), _model(model), _run(std::make_shared<ChecklistRun>(model, std::move(checklist), std::move(onUpdate))) {
  setObjectName(QStringLiteral("ChecklistRunner"));
  QPushButton* back = appBarButton("backButton");
  back->setText(QStringLiteral("←"));
  back->setFont(theme::font(24));
  connect(back, &QPushButton::clicked, this, [this] { goBack(); });
  _back = back;
  appBar()->setLeading(back);
  _barSpinner = new LoadingWidget(22, 0, theme::white);
  _barSpinner->setObjectName(QStringLiteral("checklistCameraBusy"));
  appBar()->setActions(appBarActionRow(_barSpinner));

  _stack = new QStackedWidget;
  _scroll = new QScrollArea;
  _scroll->setObjectName(QStringLiteral("checklistRunnerScroll"));
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("checklistRunnerContent"));
  auto* centring = new QHBoxLayout(content);
  centring->setContentsMargins(12, 12, 12, 24);
  auto* column = new QWidget;
  column->setMaximumWidth(600);
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  _column = new QVBoxLayout(column);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(8);
  // The column takes up to 600 of the width, centred; the rest goes to the sides.
  centring->addStretch(1);
  // The factor 100 against 1 and 1 gives a narrow page almost wholly to the column: of 376 it gets
  // about 369. On a wide page the maximum of 600 holds and the side stretches share what is left.
  centring->addWidget(column, 100, Qt::AlignTop);
  centring->addStretch(1);
  _scroll->setWidget(content);
  _stack->addWidget(_scroll);

  auto* camera = new CameraBody;
  _cameraPage = camera;
  _preview = camera->preview = new CameraCaptureView(QStringLiteral("checklistCameraPreview"), theme::black, camera);
  _shutter = camera->shutter = new CameraShutterButton(QStringLiteral("checklistShutter"), 84, camera);
  _cameraLoading = camera->loading = new LoadingWidget(48, 0, theme::green, camera);
  // The handlers only note the press in the run; the photo itself starts from the release.
  _shutter->onPress = [this] { _run->shutterPressed = true; };
  _shutter->onCancel = [this] { _run->shutterPressed = false; };
  _shutter->onRelease = [this] { releaseShutter(); };
  _stack->addWidget(camera);
  setBody(_stack);

  buildChecklistItems();
  _run->attach(this, [this] { repaintRun(); });
  // Its widgets repaint themselves when set to something new.
  setRepaintsOnRebuild(false);
  // The run tells its own changes; the state only the language.
  listenTo(model, area::session);
  rebuild();
  markNeedsRebuild();  // once shown in its window, in its language
}

ChecklistRunner::~ChecklistRunner() {
  // Saves and uploads still running go on unseen.
  _run->detach();
  // Still needs _preview, which is a child widget and so lives until the base class destructor
  // runs.
  releaseCamera();
}

const std::shared_ptr<Checklist>& ChecklistRunner::checklist() const { return _run->checklist(); }
bool ChecklistRunner::photosRequired() const { return _run->photosRequired(); }
int ChecklistRunner::getTotalItems() const { return _run->getTotalItems(); }
int ChecklistRunner::getProgressValue() const { return _run->getProgressValue(); }
bool ChecklistRunner::isBusy() const { return _run->busy; }
CameraFrameSource* ChecklistRunner::camera() const { return _camera.data(); }
// Camera mode has no flag of its own: it lasts as long as the run holds a task to photograph, so
// setting or clearing photoTask and repainting is what switches the page.
bool ChecklistRunner::inCameraMode() const { return _run->photoTask != nullptr; }

// Compares addresses, not contents, and answers null for a task without a row.
ChecklistTaskRow* ChecklistRunner::rowOf(const ChecklistItem* task) const {
  for (ChecklistTaskRow* row : _rows)
    if (row->task().get() == task) return row;
  return nullptr;
}

// Runs once, from the constructor. An empty checklist gets only the label, so both progress
// indicators stay null and repaintRun has to check them. Otherwise the rows follow the list with
// each task's sub-tasks right after it: A, A1, A2, B.
void ChecklistRunner::buildChecklistItems() {
  const auto& items = _run->checklist()->items;
  if (items.empty()) {
    _noTasks = new QLabel;
    _noTasks->setObjectName(QStringLiteral("checklistNoTasks"));
    _noTasks->setAlignment(Qt::AlignCenter);
    _noTasks->setWordWrap(true);
    _noTasks->setFont(theme::font(18, QFont::DemiBold));
    _column->addSpacing(40);
    _column->addWidget(_noTasks);
    return;
  }
  _topProgress = new ChecklistProgressIndicator;
  _column->addWidget(_topProgress);
  const auto addRow = [this](const TaskPtr& task, const TaskPtr& parent) {
    auto* row = new ChecklistTaskRow(_run, task, parent);
    // The handlers hold shared pointers to the task and its parent, so both live as long as the
    // row. The returned QCoro task is dropped here; the coroutine goes on without it.
    row->onTap = [this, task, parent] {
      QCoro::Task<void> completing = completeChecklistItem(task, parent);
    };
    row->onThumbnailTap = [this, task] { tapThumbnail(task); };
    _rows.push_back(row);
    if (!parent) {
      _column->addWidget(row);
      return;
    }
    auto* indent = new QWidget;
    auto* h = new QHBoxLayout(indent);
    h->setContentsMargins(24, 0, 0, 0);
    h->addWidget(row);
    _column->addWidget(indent);
  };
  for (const TaskPtr& task : items) {
    addRow(task, nullptr);
    for (const TaskPtr& sub : task->subItems) addRow(sub, task);
  }
  _bottomProgress = new ChecklistProgressIndicator;
  _bottomProgress->setObjectName(QStringLiteral("checklistProgressBottom"));
  _column->addWidget(_bottomProgress);
  _column->addStretch(1);
}

void ChecklistRunner::rebuild() { repaintRun(); }

// Brings the whole page in line with the run. It may be called at any time and repeatedly, as it
// only reads the run and sets widgets. While the camera page is up and the run is busy, the
// spinner takes the place of both preview and shutter.
void ChecklistRunner::repaintRun() {
  const auto& t = l10n::l10n(this);
  const bool camera = inCameraMode();
  appBar()->setTitle(camera ? t.terminal7627cac1b1()  // "Сделать фото"
                            : _run->checklist()->name);
  _back->setEnabled(!_run->busy);
  _barSpinner->setVisible(camera && _run->busy);
  _stack->setCurrentIndex(camera ? 1 : 0);
  _cameraLoading->setVisible(camera && _run->busy);
  _preview->setVisible(camera && !_run->busy);
  _shutter->setVisible(camera && !_run->busy);
  if (_noTasks) {
    _noTasks->setText(t.terminalcde10d2de4());  // "В чек-листе нет задач."
    const QString style =
        QStringLiteral("color:%1;").arg(theme::isDarkMode() ? theme::white.name() : theme::ink.name());
    // Setting a style sheet makes Qt restyle the label even if the text is the same, so it is set
    // only on a change of theme.
    if (_noTasks->styleSheet() != style) _noTasks->setStyleSheet(style);
  }
  const QString completed = t.terminal4de5a0792d();  // "Чек-лист пройден."
  const int total = _run->getTotalItems();
  for (ChecklistProgressIndicator* progress : {_topProgress, _bottomProgress})
    if (progress) progress->setCounts(_run->progressValue, total, completed);
  for (ChecklistTaskRow* row : _rows) row->refresh();
  setBlocksPop();
}

// Does nothing while the page has no navigator or route, as during construction; each later
// repaint sets the flag anew.
void ChecklistRunner::setBlocksPop() {
  // The back gesture leaves only a page that is neither busy nor in camera mode.
  if (Navigator* nav = Navigator::of(this))
    if (Route* route = nav->routeOf(this)) route->setBlocksPop(_run->busy || inCameraMode());
}

// One step back at a time: nothing while busy, from the camera to the list, from the list out of
// the page. Leaving the camera stops the source but keeps it, so the next photo starts it again
// without opening another.
void ChecklistRunner::goBack() {
  if (_run->busy) return;
  if (inCameraMode()) {
    _run->photoTask = nullptr;
    _run->shutterPressed = false;
    if (_camera) _camera->stop();
    repaintRun();
    return;
  }
  // Brings the route's flag up to date before maybePop is asked to leave.
  setBlocksPop();
  if (Navigator* nav = Navigator::of(this)) nav->maybePop();
}

QCoro::Task<void> ChecklistRunner::completeChecklistItem(TaskPtr task, TaskPtr parentItem) {
  const std::shared_ptr<ChecklistRun> run = _run;  // the run may outlive this page
  QCoro::Task<void> completing = run->completeChecklistItem(std::move(task), std::move(parentItem));
  co_await std::move(completing);
}

QCoro::Task<bool> ChecklistRunner::saveChecklistPhoto(TaskPtr task) {
  // As above, the local copy sits in the coroutine's frame and holds the run across the wait, even
  // if the page and its _run are gone by then.
  const std::shared_ptr<ChecklistRun> run = _run;
  QCoro::Task<bool> saving = run->saveChecklistPhoto(std::move(task));
  co_return co_await std::move(saving);
}

// The order of the cases matters: a failed upload is tried again before anything else, so its
// photo is neither shown nor retaken. A done task with an uploaded picture opens the dialog; any
// other task goes straight to the camera.
void ChecklistRunner::tapThumbnail(const TaskPtr& task) {
  if (_run->busy || _run->isUploading(*task)) return;
  if (_run->uploadFailed(*task)) {
    QCoro::Task<bool> saving = saveChecklistPhoto(task);
    return;
  }
  if (task->isDone() && task->hasImageLink()) {
    QPointer<ChecklistRunner> self(this);
    // The page and the task come in as parameters, which are copied into the coroutine's frame.
    // Captures would belong to the lambda object, and that is gone once this function returns,
    // while the dialog is still open.
    auto asking = [](QPointer<ChecklistRunner> page, TaskPtr t) -> QCoro::Task<void> {
      QCoro::Task<int> dialog = showChecklistPhotoDialog(page, *t->imageLink);
      const int chosen = co_await std::move(dialog);
      // Only 0, the button for a new photo, goes on to the camera; closing or dismissing the
      // dialog ends here, as does a page that has gone meanwhile.
      if (!page || chosen != 0) co_return;
      QCoro::Task<void> opening = page->startPhoto(t);
      co_await std::move(opening);
    };
    QCoro::Task<void> shown = asking(self, task);
    return;
  }
  QCoro::Task<void> opening = startPhoto(task);
}

// Opens the camera on first use and enters camera mode for `task`. A task with sub-tasks takes no
// photo of its own.
QCoro::Task<void> ChecklistRunner::startPhoto(TaskPtr task) {
  const std::shared_ptr<ChecklistRun> run = _run;
  if (run->busy || run->isUploading(*task) || !task->subItems.empty()) co_return;
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  run->busy = true;
  repaintRun();
  QPointer<ChecklistRunner> self(this);
  bool opened = true;
  if (!_camera) {
    CameraFrameSource* source = CameraFrameSource::create(this);
    if (!source || !source->available() || source->cameraCount() <= 0) {
      opened = false;  // no camera at all
      delete source;
    } else {
      source->selectCamera(0);
      _camera = source;
      _preview->setSource(source);
    }
  }
  if (!self) co_return;
  if (!opened) {
    releaseCamera();
    run->busy = false;
    repaintRun();
    run->showMessage(cameraOpenFailedText(), true);
    co_return;
  }
  // The task is set only after the camera has started, so the repaint below is the first to show
  // the camera page.
  _camera->start();
  run->photoTask = std::move(task);
  run->busy = false;
  repaintRun();
}

void ChecklistRunner::releaseShutter() {
  QPointer<ChecklistRunner> self(this);
  // The state is checked again when the delay is over: within those 100 ms the page may have
  // closed, gone back to the list or become busy.
  appClock().callAfter(shutterDelayMs, [self] {
    if (!self || self->isDisposed() || self->_run->busy || !self->inCameraMode()) return;
    self->_run->shutterPressed = false;
    QCoro::Task<void> taking = self->makePhoto();
  }, this);
}

QCoro::Task<void> ChecklistRunner::makePhoto() {
  const std::shared_ptr<ChecklistRun> run = _run;
  if (run->busy || !run->photoTask || !_camera) co_return;
  const TaskPtr task = run->photoTask;
  run->busy = true;
  repaintRun();
  QPointer<ChecklistRunner> self(this);
  QPointer<CameraFrameSource> camera = _camera;
  QCoro::Task<StillPicture> taking = camera->takeStill();
  const StillPicture still = co_await std::move(taking);
  // The page went away while the picture was being taken. No task has taken the file over yet, so
  // it is deleted here.
  if (!self) {
    if (still.ok()) {
      QCoro::Task<void> deleting = store::StorageCleanup::deletePhoto(still.path);
      co_await std::move(deleting);
    }
    co_return;
  }
  if (!still.ok()) {
    run->busy = false;
    repaintRun();
    run->showMessage(photoFailedText(), true);
    co_return;  // still in camera mode: the user tries again
  }
  // The photo is recorded before the upload starts and before the repaint, so the row shows the
  // new picture at once.
  const std::optional<QString> earlier = run->setLocalPhoto(*task, still.path);
  run->photoTask = nullptr;
  if (_camera) _camera->stop();
  run->busy = false;
  repaintRun();
  // If the new picture went to the same path, deleting the earlier file would delete the new one.
  if (earlier && *earlier != still.path) {
    QCoro::Task<void> deleting = store::StorageCleanup::deletePhoto(*earlier);
  }
  QCoro::Task<bool> uploading = run->saveChecklistPhoto(task);
}

// The preview lets go of the source before its deletion is queued. Clearing _camera makes a later
// startPhoto create a new source.
void ChecklistRunner::releaseCamera() {
  if (!_camera) return;
  _camera->stop();
  _preview->setSource(nullptr);
  _camera->deleteLater();
  _camera = nullptr;
}

}  // namespace zelmora::ui
