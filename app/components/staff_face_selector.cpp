/*
 * Recognises a staff member from camera stills and hands the matching entry of the staff list to a
 * callback, with a manual list and PIN as the other way in. A periodic timer drives _onFrame(),
 * which takes one still, has it identified and counts successive matches of one person. An unknown
 * face or a failure leads to _chooseStaff(), which pushes StaffChoicePopup and gets back an index
 * into the sorted list. start() and stop() both raise _generation, so a frame that resumes after a
 * wait can tell that its result is out of date. _busy, _choosing and _selected keep frames, the
 * list and the final hand-over from overlapping.
 */
#include "components/dialog_surface_card.h"
#include "components/staff_face_selector.h"

#include "components/camera_frame_source.h"
#include "components/date_wheel_picker.h"
#include "components/icons.h"
#include "components/loading_widget.h"
#include "components/modal_barrier.h"
#include "components/navigator.h"
#include "components/pin_keypad.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "services/references/terminal_pin.h"
#include "services/signin/pin_attempts.h"
#include "services/staff/staff_face_repository.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <stdexcept>

namespace zelmora::ui {

namespace {

// Gives an empty string when the entry is no object or the member is missing or not a string. A
// numeric "_id" therefore reads as empty and matches nobody.
QString faceEntryText(const Json& entry, const char* key) {
  const Json* v = entry.is_object() ? json::member(entry, key) : nullptr;
  return v && v->is_string() ? qs(v->get<std::string>()) : QString();
}

// The statuses another frame is not expected to cure. The rest, such as "poor_quality", leave the
// timer running for the next try.
bool faceOpensManualChoice(const QString& status) {
  return status == QLatin1String("unknown") || status == QLatin1String("unavailable") ||
         status == QLatin1String("invalid_image");
}

// Completes `wait` once `capture` has (its failure is the capture's own business).
QCoro::Task<void> faceCompleteAfter(std::shared_ptr<RouteCompletion> capture, std::shared_ptr<RouteCompletion> wait) {
  // Both pointers are the coroutine's own copies, so the completions stay alive even if the
  // selector is destroyed while the camera works.
  RouteResultAwaiter captured(capture);
  co_await captured;
  wait->complete({});
}

class StaffFacePanel final : public QFrame {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::green);
    p.drawRoundedRect(rect(), 16, 16);
  }
};

QPushButton* faceIconButton(const char* name, Icon icon, const QColor& colour) {
  auto* b = new QPushButton;
  b->setObjectName(QString::fromLatin1(name));
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setIcon(makeIcon(icon, 26, colour));
  b->setIconSize(QSize(26, 26));
  b->setFixedSize(40, 40);
  b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"));
  return b;
}

}  // namespace

// Keeps the entries that have a non-null "_id", sorted by name; input that is no array gives an
// empty list. The popup's answer is an index into this result, not into the list passed in.
Json staffChoiceList(const Json& staffList) {
  Json out = Json::array();
  if (!staffList.is_array()) return out;
  for (const Json& entry : staffList)
    if (entry.is_object() && entry.contains("_id") && !entry["_id"].is_null()) out.push_back(entry);
  // Entries of the same name keep their incoming order, and one without a name sorts first. The
  // comparison is by character code, so "Zoe" comes before "anna".
  std::stable_sort(out.begin(), out.end(), [](const Json& a, const Json& b) {
    return faceEntryText(a, "name").compare(faceEntryText(b, "name")) < 0;
  });
  return out;
}

// Statuses without a text of their own, "no_face" and "matched" among them, fall through to the
// request to look at the camera.
QString StaffFaceSelector::hintFor(const QString& status, const QObject* context) {
  const auto& t = l10n::l10n(context);
  if (status == QLatin1String("unknown")) return t.staffFaceUnknown();
  if (status == QLatin1String("unavailable") || status == QLatin1String("invalid_image")) return t.staffFaceUnavailable();
  if (status == QLatin1String("multiple_faces")) return t.staffFaceOnePerson();
  if (status == QLatin1String("poor_quality")) return t.staffFaceMoveCloser();
  return t.staffFaceLookAtCamera();
}

StaffFaceSelector::StaffFaceSelector(CameraFrameSource* camera, QString apiHost, Json staffList,
                                     OnStaffSelected onStaffSelected, QWidget* parent)
    : QWidget(parent),
      _camera(camera),
      _apiHost(std::move(apiHost)),
      _staffList(std::move(staffList)),
      _onStaffSelected(std::move(onStaffSelected)),
      _timer(std::make_unique<ClockTimer>()) {
  setObjectName(QStringLiteral("staffFaceSelector"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel = new StaffFacePanel;
  outer->addWidget(panel);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);
  _hint = new QLabel;
  _hint->setObjectName(QStringLiteral("staffFaceHint"));
  _hint->setWordWrap(true);
  _hint->setAlignment(Qt::AlignCenter);
  _hint->setFont(theme::font(16, QFont::DemiBold));
  _hint->setStyleSheet(QStringLiteral("color:%1;").arg(theme::white.name()));
  column->addWidget(_hint);
  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  _activity = new LoadingWidget(22, std::nullopt, theme::white);
  row->addWidget(_activity);
  _nameButton = new QPushButton;
  _nameButton->setObjectName(QStringLiteral("staffFaceNameButton"));
  _nameButton->setCursor(Qt::PointingHandCursor);
  _nameButton->setFont(theme::font(16, QFont::Bold));
  _nameButton->setStyleSheet(QStringLiteral(
      "QPushButton{color:%1;background:%2;border:none;border-radius:10px;padding:8px 16px;}")
                                 .arg(theme::green.name(), theme::white.name()));
  row->addWidget(_nameButton, 1);
  _refreshButton = faceIconButton("staffFaceRefresh", Icon::Sync, theme::white);
  row->addWidget(_refreshButton);
  column->addLayout(row);
  QPointer<StaffFaceSelector> self(this);
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // handle.
  connect(_nameButton, &QPushButton::clicked, this, [this] { _chooseStaff(); });
  connect(_refreshButton, &QPushButton::clicked, this, [this] { start(); });
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState s) { applicationStateChanged(s); });
  // Needs the hint, the activity indicator and both buttons, so it comes after they are made.
  repaintPanel();
  // After the first frame has been drawn.
  QMetaObject::invokeMethod(
      this, [self] { if (self) self->start(); }, Qt::QueuedConnection);
}

// The selector is marked as stopped and its generation raised before the repository closes, so a
// frame resumed by that call would find itself out of date.
StaffFaceSelector::~StaffFaceSelector() {
  disconnect(qApp, nullptr, this, nullptr);
  _stopped = true;
  _timer->stop();
  ++_generation;
  if (_repository) _repository->close();
}

void StaffFaceSelector::start() {
  // An open list, a person already handed over or a missing camera makes this a no-op, so the
  // refresh button and the return to the foreground can both call it freely.
  if (_choosing || _selected || !_camera || !_camera->available()) return;
  _stopped = false;
  // The old wait is already completed or belongs to the previous run. If it were kept, the next
  // stop() would not wait for the new run's capture.
  _stopWait.reset();
  _candidate.reset();
  _matchCount = 0;
  // A frame begun under generation 4 finds 5 after its wait and drops its reply.
  ++_generation;
  _status = QStringLiteral("no_face");
  repaintPanel();
  QPointer<StaffFaceSelector> self(this);
  _timer->stop();
  _timer->startPeriodic(frameIntervalMs, [self] {
    if (self) self->onFrame();
  });
}

// Ends the timer and the request at once, then completes when no still is being taken. Calls that
// overlap share one _stopWait, so all of them wait for the same capture.
QCoro::Task<void> StaffFaceSelector::stop() {
  _stopped = true;
  _timer->stop();
  ++_generation;
  if (_repository) _repository->cancel();
  if (!_stopWait) {
    _stopWait = std::make_shared<RouteCompletion>();
    if (_pendingCapture && !_pendingCapture->done) {
      faceCompleteAfter(_pendingCapture, _stopWait);
    } else {
      _stopWait->complete({});
    }
  }
  repaintPanel();
  // No member is read after this wait, because the widget may be gone by then.
  RouteResultAwaiter waiting(_stopWait);
  co_await waiting;
}

// Any state but active stops the camera, a mere loss of focus included.
void StaffFaceSelector::applicationStateChanged(Qt::ApplicationState state) {
  if (state == Qt::ApplicationActive) {
    _resume();
  } else {
    QCoro::Task<void> stopping = stop();
    Q_UNUSED(stopping);
  }
}

QCoro::Task<void> StaffFaceSelector::_resume() {
  QPointer<StaffFaceSelector> self(this);
  // Waits for a still left over from before the pause, so the restart doesn't overlap it.
  QCoro::Task<void> stopping = stop();
  co_await std::move(stopping);
  if (self && !self->_chosenStaff && !self->_choosing) self->start();
}

// Takes one still and returns the file's bytes, throwing on any failure. After the wait it uses
// only locals, since the selector may have been destroyed meanwhile.
QCoro::Task<QByteArray> StaffFaceSelector::_takePreviewPhoto() {
  auto capture = std::make_shared<RouteCompletion>();
  // Published before the camera is asked, so that a stop() during the capture finds something to
  // wait for.
  _pendingCapture = capture;
  QPointer<CameraFrameSource> camera = _camera;
  StillPicture still;
  try {
    if (!camera) throw std::runtime_error("no camera");
    QCoro::Task<StillPicture> taking = camera->takeStill();
    still = co_await std::move(taking);
  } catch (...) {
    // A failed capture has to complete as well, or a stop() waiting for it would never return.
    capture->complete({});
    throw;
  }
  capture->complete({});
  if (!still.ok()) throw std::runtime_error(still.error.toStdString());
  QFile file(still.path);
  const bool opened = file.open(QIODevice::ReadOnly);
  const QByteArray bytes = opened ? file.readAll() : QByteArray();
  const bool read = opened && file.error() == QFileDevice::NoError;
  file.close();
  // Deleted even when reading failed, and after close(), as some platforms refuse to delete an
  // open file. A failed deletion fails the whole frame, so its picture is not sent.
  const bool removed = QFile::remove(still.path);
  if (!read) throw std::runtime_error("could not read the still picture");
  if (!removed) throw std::runtime_error("could not delete the still picture");
  co_return bytes;
}

void StaffFaceSelector::onFrame() { _onFrame(); }

QCoro::Task<void> StaffFaceSelector::_onFrame() {
  // A tick that arrives while a frame is still being handled is dropped, not queued.
  if (_stopped || _busy || _choosing) co_return;
  const qint64 nowUs = appClock().nowUs();
  // Measured from the previous frame's start, because start() can set the timer going again
  // shortly after a frame. The division turns microseconds into whole milliseconds, rounding down:
  // 1999 counts as 1.
  if ((nowUs - _lastFrameTimeUs) / 1000 < frameIntervalMs) co_return;
  const int generation = _generation;
  _lastFrameTimeUs = nowUs;
  _busy = true;
  repaintPanel();
  QPointer<StaffFaceSelector> self(this);
  // To be asked after a wait before any member is touched: self comes first, so nothing is read
  // from a destroyed selector.
  const auto current = [&self, generation] { return self && !self->_stopped && self->_generation == generation; };
  bool failed = false;
  bool chooseNow = false;
  try {
    QCoro::Task<QByteArray> taking = _takePreviewPhoto();
    const QByteArray bytes = co_await std::move(taking);
    // Leaves through the label rather than co_return, because _busy must be cleared there;
    // otherwise each later tick would be dropped.
    if (!current()) goto end;
    if (!_repository) _repository = std::make_unique<staff::StaffFaceRepository>();
    {
      QCoro::Task<Json> identifying = _repository->identify(_apiHost, bytes);
      const Json reply = co_await std::move(identifying);
      if (!current()) goto end;
      _status = staff::staffFaceStatus(reply);
      repaintPanel();
      if (_status == QLatin1String("matched")) {
        const Json* staffObject = json::member(reply, "staff");
        // Only the id is taken from the reply. The entry handed over is the one in _staffList, so
        // a person has to be in that list to be selected.
        const QString id = staffObject && staffObject->is_object() ? faceEntryText(*staffObject, "_id") : QString();
        std::optional<Json> entry;
        if (!id.isEmpty() && _staffList.is_array()) {
          for (const Json& e : _staffList) {
            if (e.is_object() && faceEntryText(e, "_id") == id) {
              entry = e;
              break;
            }
          }
        }
        if (entry) {
          // Counts matches in a row: faces A, A, B give 1, 2, 1. Any other status in between sets
          // the count back to 0 further down.
          _matchCount = _candidate && faceEntryText(*_candidate, "_id") == id ? _matchCount + 1 : 1;
          _candidate = entry;
          repaintPanel();
          if (_matchCount < framesToSelect) goto end;
          QCoro::Task<void> stopping = stop();
          co_await std::move(stopping);
          // stop() has itself raised the generation, so current() would be false here. The flags
          // are checked instead, as the name button may have opened the list during the wait.
          if (!self || _selected || _choosing) goto end;
          _selected = true;
          _chosenStaff = _candidate;
          repaintPanel();
          // A local copy, since the callback may destroy the selector and _candidate with it. The
          // flag false marks a choice by face, and the picture goes along.
          const Json chosen = *_candidate;
          if (_onStaffSelected) _onStaffSelected(chosen, false, bytes);
          goto end;
        }
        // Recognised, but not in this list: treated like an unknown face, which opens the manual
        // choice.
        _status = QStringLiteral("unknown");
        repaintPanel();
      }
      _candidate.reset();
      _matchCount = 0;
      repaintPanel();
      chooseNow = faceOpensManualChoice(_status);
    }
  } catch (...) {
    // Only noted here, because C++ allows no co_await inside a catch handler.
    failed = true;
  }
  // A failure caused by stop() cancelling the request is out of date by now and must not open the
  // list.
  if (failed && current()) {
    _status = QStringLiteral("unavailable");
    repaintPanel();
    chooseNow = true;
  }
  if (chooseNow && self) {
    QCoro::Task<void> choosing = _chooseStaff();
    // _busy stays set until the list is answered. The stop() inside waits for the capture, which
    // is over, and not for this frame, so the two don't block each other.
    co_await std::move(choosing);
  }
end:
  // After a callback or a wait the selector may no longer exist.
  if (self) {
    self->_busy = false;
    self->repaintPanel();
  }
}

QCoro::Task<void> StaffFaceSelector::_chooseStaff() {
  if (_choosing || _selected) co_return;
  QPointer<StaffFaceSelector> self(this);
  // Set before the first wait, so a second tap or a frame finds the choice already under way.
  _choosing = true;
  repaintPanel();
  QCoro::Task<void> stopping = stop();
  co_await std::move(stopping);
  if (!self) co_return;
  // The popup gets a copy of this same list, so its index still fits after the wait.
  const Json list = staffChoiceList(_staffList);
  Navigator* nav = Navigator::of(this);
  std::optional<Json> entry;
  if (nav) {
    auto* popup = new StaffChoicePopup(list, _status == QLatin1String("unknown"));
    Route* route = nav->push(popup, {.name = QStringLiteral("/staffFaceChoice"), .kind = RouteKind::Dialog});
    RouteResultAwaiter answered = route->result();
    const QVariant result = co_await answered;
    if (!self) co_return;
    bool ok = false;
    // A popup closed without a choice answers with an invalid value, which becomes -1. The index
    // is checked against the list before use.
    const int index = result.isValid() ? result.toInt(&ok) : -1;
    if (ok && index >= 0 && index < int(list.size())) entry = list[size_t(index)];
  }
  // With no choice made the camera stays stopped, and repaintPanel() then offers the refresh
  // button to start again.
  _choosing = false;
  if (entry) _chosenStaff = entry;
  repaintPanel();
  if (entry && !_selected) {
    _selected = true;
    repaintPanel();
    // Comes last because the callback may destroy the selector. The flag true marks a manual
    // choice, which has no picture.
    if (_onStaffSelected) _onStaffSelected(*entry, true, std::nullopt);
  }
}

void StaffFaceSelector::repaintPanel() {
  _hint->setVisible(!_chosenStaff);
  _hint->setText(hintFor(_status, this));
  // Shown while frames run, while the last one finishes after a stop, and once a person is
  // selected; hidden while the list is open.
  const bool activity = !_stopped || (_busy && !_choosing) || _selected;
  _activity->setVisible(activity);
  QString name;
  if (_chosenStaff) name = faceEntryText(*_chosenStaff, "name");
  else if (_candidate) name = faceEntryText(*_candidate, "name");
  else name = l10n::l10n(this).staffFaceChooseName();
  _nameButton->setText(name);
  _refreshButton->setVisible(_stopped && !_chosenStaff && !_choosing);
}

// The manual choice.

StaffChoicePopup::StaffChoicePopup(Json choiceList, bool unknownFace, QWidget* parent)
    : QWidget(parent), _choiceList(std::move(choiceList)) {
  // Both steps are built here and take turns in the same card: the names with the wheel, then the
  // PIN pad for the person picked.
  setObjectName(QStringLiteral("staffChoice"));
  const auto& t = l10n::l10n(this);
  const QString textColour = theme::isDarkMode() ? theme::white.name() : theme::black.name();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new DialogSurfaceCard(QStringLiteral("staffChoicePopup"));
  card->setMinimumWidth(420);
  outer->addWidget(card);
  auto* steps = new QVBoxLayout(card);
  steps->setContentsMargins(20, 16, 20, 20);

  _namesStep = new QWidget;
  auto* names = new QVBoxLayout(_namesStep);
  names->setContentsMargins(0, 0, 0, 0);
  names->setSpacing(12);
  auto* header = new QHBoxLayout;
  _header = new QLabel(unknownFace ? t.staffFaceUnknown() : t.staffFaceChooseName());
  _header->setObjectName(QStringLiteral("staffChoiceHeader"));
  _header->setWordWrap(true);
  _header->setFont(theme::font(18, QFont::Bold));
  _header->setStyleSheet(QStringLiteral("color:%1;").arg(textColour));
  header->addWidget(_header, 1);
  _close = faceIconButton("staffChoiceClose", Icon::Close, theme::isDarkMode() ? theme::white : theme::black);
  header->addWidget(_close, 0, Qt::AlignTop);
  names->addLayout(header);
  // One row more than there are people: row 0 is blank and means nobody is chosen. With 3 people
  // the rows run from 0 to 3, and row 3 shows entry 2.
  _wheel = new WheelColumn(int(_choiceList.size()) + 1, [this](int row) {
    return row <= 0 || row > int(_choiceList.size()) ? QString() : faceEntryText(_choiceList[size_t(row - 1)], "name");
  });
  _wheel->setObjectName(QStringLiteral("staffChoiceWheel"));
  _wheel->setMinimumHeight(200);
  names->addWidget(_wheel);
  _select = new QPushButton(t.terminalfe4b0c80f0().toUpper());  // "Выбрать"
  _select->setObjectName(QStringLiteral("staffChoiceSelect"));
  _select->setCursor(Qt::PointingHandCursor);
  _select->setFont(theme::font(16, QFont::Bold));
  _select->setMinimumHeight(48);
  _select->setStyleSheet(QStringLiteral("QPushButton{color:%3;background:%1;border:none;border-radius:10px;}"
                                        "QPushButton:disabled{background:%2;}")
                             .arg(theme::green.name(), theme::lightGrey.name(), theme::white.name()));
  names->addWidget(_select);
  steps->addWidget(_namesStep);

  _pinStep = new QWidget;
  auto* pin = new QVBoxLayout(_pinStep);
  pin->setContentsMargins(0, 0, 0, 0);
  pin->setSpacing(10);
  auto* pinHeader = new QHBoxLayout;
  _pinBack = faceIconButton("staffPinBack", Icon::Close, theme::isDarkMode() ? theme::white : theme::black);
  auto* titles = new QVBoxLayout;
  _pinName = new QLabel;
  _pinName->setObjectName(QStringLiteral("staffPinName"));
  _pinName->setAlignment(Qt::AlignCenter);
  _pinName->setWordWrap(true);
  _pinName->setFont(theme::font(20, QFont::Bold));
  _pinName->setStyleSheet(QStringLiteral("color:%1;").arg(textColour));
  titles->addWidget(_pinName);
  auto* pinTitle = new QLabel(t.terminal779c5ab957());  // "ПИН-КОД СОТРУДНИКА"
  pinTitle->setAlignment(Qt::AlignCenter);
  pinTitle->setFont(theme::font(15, QFont::DemiBold));
  pinTitle->setStyleSheet(QStringLiteral("color:%1;").arg(theme::grey.name()));
  titles->addWidget(pinTitle);
  // As wide as the close button on the other side, which keeps the titles centred.
  pinHeader->addSpacing(40);
  pinHeader->addLayout(titles, 1);
  pinHeader->addWidget(_pinBack, 0, Qt::AlignTop);
  pin->addLayout(pinHeader);
  _pad = new PinKeypad;
  _pinMessage = new QLabel;
  _pinMessage->setObjectName(QStringLiteral("staffPinMessage"));
  _pinMessage->setWordWrap(true);
  _pinMessage->setAlignment(Qt::AlignCenter);
  _pinMessage->setStyleSheet(QStringLiteral("color:%1;").arg(theme::red.name()));
  _pinMessage->hide();
  _pad->insertBelowBoxes(_pinMessage);
  pin->addWidget(_pad, 0, Qt::AlignHCenter);
  steps->addWidget(_pinStep);

  connect(_wheel, &WheelColumn::turned, this, [this](int) { refreshSelect(); });
  connect(_select, &QPushButton::clicked, this, [this] { select(); });
  connect(_close, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
  connect(_pinBack, &QPushButton::clicked, this, [this] { showNames(); });
  _pad->setOnChanged([this](bool) { _pad->setBoxColour({}); });
  _pad->setOnComplete([this](const QString& typed) { checkPin(typed); });
  // Runs last, as it touches the pad, the wheel, the select button and both steps.
  showNames();
}

void StaffChoicePopup::refreshSelect() { _select->setEnabled(_wheel->currentIndex() > 0); }

// Returns to the first step from the back button or after a wrong PIN. With _pinIndex at -1
// checkPin() ignores whatever is typed.
void StaffChoicePopup::showNames() {
  _pinIndex = -1;
  _pad->clear();
  _pad->setBoxColour({});
  _pad->setLoading(false);
  _pinStep->hide();
  _namesStep->show();
  refreshSelect();
  refit();
}

void StaffChoicePopup::refit() {
  // The dialog was sized for the step shown when it opened; the other step has a size of its own.
  if (layout()) layout()->activate();
  // The new sizes are settled by activate() first, so the barrier places the card by the step now
  // visible.
  if (auto* barrier = qobject_cast<ModalBarrier*>(parentWidget())) barrier->layoutContent();
}

void StaffChoicePopup::select() {
  const int row = _wheel->currentIndex();
  if (row <= 0 || row > int(_choiceList.size())) return;
  showPin(row - 1);
}

void StaffChoicePopup::showPin(int index) {
  _pinIndex = index;
  _pinName->setText(faceEntryText(_choiceList[size_t(index)], "name"));
  _pad->clear();
  _pad->setBoxColour({});
  _pinMessage->hide();
  // The keys are fitted to at most 640 px: a window 800 px high counts as 640, one of 480 as 480.
  if (QWidget* w = window()) _pad->fitKeys(std::min(w->height(), 640));
  _namesStep->hide();
  _pinStep->show();
  refit();
}

void StaffChoicePopup::checkPin(const QString& pin) {
  if (_pinIndex < 0) return;
  // Taken from a shared instance, so attempts are not counted anew for each popup.
  auto& throttle = signin::PinAttemptThrottle::instance();
  if (throttle.isLocked()) {
    // Waiting out the lock: no PIN, the right one included, is looked at.
    _pinMessage->setText(l10n::l10n(this).terminal85932cc743());  // "Слишком много попыток входа. Пожалуйста, попробуйте позднее."
    _pinMessage->show();
    _pad->clear();
    return;
  }
  if (references::terminalPinMatches(_choiceList[size_t(_pinIndex)], pin)) {
    // Reported before finish(), which closes the popup; a wrong PIN is reported to the same
    // throttle below.
    throttle.recordSuccess();
    _pad->setBoxColour(theme::green);
    finish(_pinIndex);
    return;
  }
  throttle.recordFailure();
  _pad->setBoxColour(theme::red);
  _pad->setLoading(true);
  // The red boxes for a moment, then the names again: nothing is handed over.
  QPointer<StaffChoicePopup> self(this);
  // The popup may be closed within this delay, hence the check of self before it goes back to the
  // names.
  appClock().callAfter(StaffFaceSelector::wrongPinShownMs, [self] {
    if (self) self->showNames();
  }, this);
}

// No index gives an invalid QVariant, which _chooseStaff() reads as no choice. Index 0 gives a
// valid one, so the first person is not mistaken for a cancel.
void StaffChoicePopup::finish(std::optional<int> index) {
  if (Navigator* nav = Navigator::of(this)) {
    if (Route* r = nav->routeOf(this)) nav->popRoute(r, index ? QVariant(*index) : QVariant());
  }
}

}  // namespace zelmora::ui
