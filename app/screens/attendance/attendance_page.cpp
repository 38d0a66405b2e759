/*
 * Runs one check-in or check-out, from opening the camera to showing the result. The constructor
 * builds three overlapping views (camera, result, spinner) and queues openCamera, which starts the
 * camera and lays the face selector over its picture. The selector hands a member to makePhoto,
 * which takes a still if no bytes came along, sends it through the repository and sets the
 * outcome. The flags _loading, _busy, _failed and _succeeded are the shared state: code changes
 * them first and then calls rebuild, which derives from them what is visible. Work that spans a
 * co_await holds a QPointer to the page, because the page can be closed meanwhile.
 */
#include "screens/attendance/attendance_page.h"

#include "components/app_bar.h"
#include "components/app_bar_button.h"
#include "components/camera_frame_source.h"
#include "components/dialog_manager.h"
#include "components/loading_widget.h"
#include "components/navigator.h"
#include "components/resizing_body.h"
#include "components/sound_player.h"
#include "components/staff_face_selector.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "screens/attendance/attendance_theme.h"
#include "screens/scanning/scan_beep.h"
#include "services/references/staff_repository.h"
#include "services/staff/staff_face_repository.h"
#include "state/app_state_model.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <stdexcept>

namespace zelmora::ui {

namespace {

constexpr auto attendanceCameraOpenError = "Произошла ошибка при открытии камеры.";
constexpr auto attendanceCameraAccessDenied = "Вы не разрешили приложению использовать камеру.";

// An entry that is no object, or whose name is missing or no text, gives an empty string, so
// callers can compare and show the result without checks.
QString attendanceNameOf(const Json& entry) {
  const Json* v = entry.is_object() ? json::member(entry, "name") : nullptr;
  return v && v->is_string() ? qs(v->get<std::string>()) : QString();
}

// A large green check mark or red cross in a circle.
QPixmap attendanceMark(bool failed, int side) {
  // The pixmap has twice the pixels of its logical size, so the mark stays sharp on dense screens
  // while the drawing below keeps to logical units. For side 140 that is 280 by 280 pixels, a
  // stroke of 10, a circle from 10 to 130 and a cross from 42 to 98.
  const qreal ratio = 2.0;
  QPixmap pixmap(int(side * ratio), int(side * ratio));
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(theme::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour = failed ? theme::red : theme::green;
  const qreal stroke = side / 14.0;
  p.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QRectF circle(stroke, stroke, side - 2 * stroke, side - 2 * stroke);
  p.drawEllipse(circle);
  const qreal c = side / 2.0;
  if (failed) {
    const qreal d = side * 0.2;
    p.drawLine(QPointF(c - d, c - d), QPointF(c + d, c + d));
    p.drawLine(QPointF(c + d, c - d), QPointF(c - d, c + d));
  } else {
    QPainterPath tick;
    tick.moveTo(c - side * 0.22, c + side * 0.01);
    tick.lineTo(c - side * 0.06, c + side * 0.17);
    tick.lineTo(c + side * 0.24, c - side * 0.15);
    p.drawPath(tick);
  }
  return pixmap;
}

}  // namespace

// Anything but an array counts as an empty list. The comparison goes by character codes, not by
// the language's alphabet, so capitals come before small letters and nameless entries come first.
// The stable sort leaves members of the same name in the order they arrived.
Json attendanceStaffList(const Json& staffDataForTerminal) {
  Json out = staffDataForTerminal.is_array() ? staffDataForTerminal : Json::array();
  std::stable_sort(out.begin(), out.end(), [](const Json& a, const Json& b) { return attendanceNameOf(a).compare(attendanceNameOf(b)) < 0; });
  return out;
}

void AttendancePreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 16, 16);
  p.setClipPath(clip);
  p.fillRect(rect(), attendance_theme::cameraBackground);
  if (_frame.isNull()) return;
  // Fill the view, cropping the longer side, as a camera preview does.
  const QSizeF scaled = QSizeF(_frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
  // The offsets centre the enlarged picture and turn negative on the cropped side. A 640 by 480
  // frame in a 400 by 600 view scales by 1.25 to 800 by 600, so the target starts at x = -200 and
  // loses 200 on either side.
  const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(), scaled.height());
  p.drawImage(target, _frame);
}

AttendancePage::AttendancePage(AttendanceKind kind, AppStateModel& model, std::function<void()> onSuccess,
                               QWidget* parent)
    : PageScreen(parent),
      _kind(kind),
      _model(model),
      _onSuccess(std::move(onSuccess)),
      _repository(std::make_shared<references::StaffRepository>()) {
  setObjectName(kind.checkin ? QStringLiteral("CheckinPage") : QStringLiteral("CheckoutPage"));
  appBar()->setLeading(appBarBackButton(this));
  _player = new SoundPlayer(this);
  _staffList = attendanceStaffList(model.getStaffDataForTerminal());

  // The resize callback can run before the body is set; layoutCamera then finds no body and
  // returns. The widgets it places without a null check are created before setBody, and that order
  // has to stay.
  auto* body = new ResizingBody([this] { layoutCamera(); });
  _cameraView = new QWidget(body);
  _preview = new AttendancePreview(_cameraView);
  _preview->setObjectName(QStringLiteral("attendancePreview"));

  _resultView = new QWidget(body);
  auto* column = new QVBoxLayout(_resultView);
  // Only vertically: the texts take the whole width and wrap only when they must.
  column->setAlignment(Qt::AlignVCenter);
  column->setContentsMargins(48, 0, 48, 0);
  column->setSpacing(16);
  _resultMark = new QLabel;
  _resultMark->setObjectName(QStringLiteral("attendanceResultMark"));
  _resultMark->setAlignment(Qt::AlignCenter);
  column->addWidget(_resultMark, 0, Qt::AlignHCenter);
  _resultName = new QLabel;
  _resultName->setObjectName(QStringLiteral("attendanceResultName"));
  _resultName->setAlignment(Qt::AlignCenter);
  _resultName->setWordWrap(true);
  _resultName->setFont(theme::font(24, QFont::Bold));
  column->addWidget(_resultName);
  _resultText = new QLabel;
  _resultText->setObjectName(QStringLiteral("attendanceResultText"));
  _resultText->setAlignment(Qt::AlignCenter);
  _resultText->setWordWrap(true);
  _resultText->setFont(theme::font(20, QFont::DemiBold));
  column->addWidget(_resultText);

  _spinner = new LoadingWidget(48, std::nullopt, std::nullopt, body);
  setBody(body);
  rebuild();
  // On the next turn, once the page is on its navigator: a dialog about the
  // camera shown from the constructor would lie under the page pushed after it.
  QPointer<AttendancePage> self(this);
  QMetaObject::invokeMethod(
      this, [self] { if (self) self->openCamera(); }, Qt::QueuedConnection);
}

StaffFaceSelector* AttendancePage::selector() const { return _selector.data(); }
CameraFrameSource* AttendancePage::camera() const { return _camera.data(); }

AttendancePage::~AttendancePage() {
  // The selector goes first: it stops its frames before the camera goes.
  delete _selector.data();
  if (_camera) _camera->stop();
  dispose();
}

void AttendancePage::openCamera() {
  _camera = CameraFrameSource::create(this);
  if (!_camera->available() || _camera->cameraCount() <= 0) {
    fail(std::nullopt);  // no camera: the failure view without a dialog
    return;
  }
  // The first front camera wins. With cameras back, back, front the index is 2; without a front
  // camera it stays 0.
  int chosen = 0;
  for (int i = 0; i < _camera->cameraCount(); ++i) {
    if (_camera->isFrontCamera(i)) {
      chosen = i;
      break;
    }
  }
  _camera->selectCamera(chosen);
  QPointer<AttendancePage> self(this);
  // The signals are connected before start(), so a frame or a failure that comes early is not
  // missed.
  connect(_camera, &CameraFrameSource::frameArrived, this, [this](const QImage& frame) { _preview->showFrame(frame); });
  connect(_camera, &CameraFrameSource::openFailed, this, [this](const QString& code) {
    // A camera error that arrives after the result is ignored, so it cannot turn a recorded
    // check-in into a failure.
    if (_succeeded || _failed) return;
    fail(QString::fromUtf8(code == QLatin1String("CameraAccessDenied") ? attendanceCameraAccessDenied : attendanceCameraOpenError));
  });
  _camera->start();
  // A failure may already be known when start() returns. Leaving here keeps the selector from
  // being created on a camera that did not open.
  if (const QString error = _camera->openError(); !error.isEmpty()) {
    fail(QString::fromUtf8(error == QLatin1String("CameraAccessDenied") ? attendanceCameraAccessDenied : attendanceCameraOpenError));
    return;
  }
  _loading = false;
  _selector = new StaffFaceSelector(
      _camera, _model.getCloudApiUrl(), _staffList,
      [self](Json entry, bool byHand, std::optional<QByteArray> bytes) {
        if (self) self->makePhoto(std::move(entry), byHand, std::move(bytes));
      },
      _cameraView);
  // The selector was created after the last resize, so it has no geometry until it is laid out
  // here.
  layoutCamera();
  // The camera view takes the loading indicator's place.
  rebuild();
}

// Ends the page in the failure view. The view is rebuilt before the dialog opens, so the result
// already stands behind it. The dialog's task is not awaited: it has started by the time the call
// returns and goes on after the local handle is gone.
void AttendancePage::fail(std::optional<QString> dialogMessage) {
  _loading = false;
  _failed = true;
  _succeeded = false;
  if (_camera) _camera->stop();
  rebuild();
  if (dialogMessage) {
    QCoro::Task<void> showing = DialogManager::showErrorDialog(*dialogMessage);
    Q_UNUSED(showing);
  }
}

void AttendancePage::layoutCamera() {
  QWidget* b = body();
  if (!b) return;
  const QRect r = b->rect();
  const QRect area = r.adjusted(16, 16, -16, -16);
  _cameraView->setGeometry(area);
  _preview->setGeometry(_cameraView->rect());
  if (_selector) {
    // The selector leaves 12 on each side and stops growing at 560. A body 400 wide gives an area
    // of 368 and a selector of 344 at x = 12; a body 800 wide gives 768, 560 and x = 104.
    const int w = std::min(area.width() - 24, 560);
    const int h = _selector->sizeHint().height();
    _selector->setGeometry((area.width() - w) / 2, 12, w, h);
    _selector->raise();
  }
  _resultView->setGeometry(r);
  const int s = 48;
  _spinner->setGeometry((r.width() - s) / 2, (r.height() - s) / 2, s, s);
}

void AttendancePage::rebuild() {
  if (isDisposed()) return;
  const auto& t = l10n::l10n(this);
  appBar()->setTitle(_kind.checkin ? t.terminal3822080664() : t.checkoutCreate());  // "Сделать чекин" / "Сделать чекаут"
  // Before the camera opens only the spinner shows, then the camera alone. While a photo is being
  // recorded _busy and _loading are both set, so the camera view stays with the spinner over it. A
  // result hides both.
  const bool cameraShown = !_failed && !_succeeded && (!_loading || _busy) && _selector;
  _cameraView->setVisible(cameraShown);
  _resultView->setVisible(_failed || _succeeded);
  _spinner->setVisible(!_failed && !_succeeded && (!cameraShown || _loading));
  if (_spinner->isVisible()) _spinner->raise();
  if (_failed || _succeeded) {
    const QColor colour = _failed ? theme::red : theme::green;
    _resultMark->setPixmap(attendanceMark(_failed, 140));
    _resultName->setVisible(_succeeded && _chosenStaff);
    _resultName->setText(_chosenStaff ? attendanceNameOf(*_chosenStaff) : QString());
    _resultName->setStyleSheet(QStringLiteral("color:%1;").arg(theme::green.name()));
    if (_failed) _resultText->setText(_kind.checkin ? t.terminalbb99e794f9() : t.checkoutError());  // "Во время чекина произошла ошибка. Попробуйте снова."
    else _resultText->setText(_kind.checkin ? t.terminal12bbf3c620() : t.checkoutSuccess());  // "Чекин проведён! Спасибо."
    _resultText->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
  }
}

// The arguments are taken by value because the coroutine uses them after it has been suspended,
// when the caller's own objects may be gone.
QCoro::Task<void> AttendancePage::makePhoto(Json entry, bool byHand, std::optional<QByteArray> bytes) {
  // _busy is set before the first co_await and is not cleared afterwards, so one page accepts one
  // hand-over, even after a failure. A second one returns here.
  if (_busy || _succeeded) co_return;
  QPointer<AttendancePage> self(this);
  _busy = true;
  _chosenStaff = entry;
  try {
    if (_selector) {
      QCoro::Task<void> stopping = _selector->stop();
      co_await std::move(stopping);
    }
    if (!self) co_return;
    _loading = true;
    rebuild();
    references::StaffPhoto photo;
    if (bytes) {
      photo.bytes = *bytes;
    } else {
      QPointer<CameraFrameSource> camera = _camera;
      if (!camera) throw std::runtime_error("no camera");
      QCoro::Task<StillPicture> taking = camera->takeStill();
      const StillPicture still = co_await std::move(taking);
      // With the page closed during the exposure nobody will use the picture, so its file is
      // removed here.
      if (!self) {
        if (still.ok()) QFile::remove(still.path);
        co_return;
      }
      if (!still.ok()) throw std::runtime_error(still.error.toStdString());
      photo.path = still.path;
    }
    // The sound is a courtesy: when it cannot start, the recording goes on.
    if (!playScanBeep(_model, *_player)) debugLog(QStringLiteral("Unable to play face capture sound: not started"));
    // Host, repository and kind are copied out of the page first, since the lines after the next
    // co_await use them before checking that the page still exists.
    const QString host = _model.getCloudApiUrl();
    const std::shared_ptr<references::StaffRepository> repository = _repository;
    const AttendanceKind kind = _kind;
    QCoro::Task<Json> recording = kind.checkin ? repository->checkinStaff(host, photo, entry)
                                               : repository->checkoutStaff(host, photo, entry);
    const Json result = co_await std::move(recording);
    const Json* error = json::member(result, "error");
    const Json* attendanceId = json::member(result, "attendanceId");
    // The face is learned only from a record that succeeded, was chosen by hand and has a text id.
    // This comes before the page check on purpose of order: closing the page during the recording
    // does not cancel the enrolment, which is not awaited either.
    if (byHand && !error && attendanceId && attendanceId->is_string()) {
      QCoro::Task<void> enrolling = staff::StaffFaceRepository::enroll(
          host, QString::fromLatin1(kind.enrolmentKind()), qs(attendanceId->get<std::string>()));
      Q_UNUSED(enrolling);
    }
    if (!self) co_return;
    _loading = false;
    if (!error) {
      _failed = false;
      _succeeded = true;
      rebuild();
      if (_onSuccess) _onSuccess();
      // The success view stays for closeDelayMs, half a second, before the page closes itself.
      appClock().callAfter(closeDelayMs, [self] {
        if (self) self->closeIfTop();
      }, this);
    } else {
      _failed = true;
      _succeeded = false;
      rebuild();
    }
  } catch (...) {
    // The selector's callback drops the task, so an exception leaving the coroutine would reach
    // nobody. It becomes the failure view instead, or is swallowed when the page is gone.
    if (self) {
      self->_loading = false;
      self->_failed = true;
      self->_succeeded = false;
      self->rebuild();
    }
  }
}

// The page removes itself only while it is on top, so a page opened over it during the delay is
// not disturbed. Without a navigator or a route nothing happens.
void AttendancePage::closeIfTop() {
  Navigator* nav = Navigator::of(this);
  if (!nav) return;
  Route* route = nav->routeOf(this);
  if (route && nav->top() == route) nav->popRoute(route);
}

}  // namespace zelmora::ui
