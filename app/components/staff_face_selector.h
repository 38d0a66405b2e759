#pragma once
// The face selector laid over the camera preview of the check-in and
// check-out pages. While it scans it takes a still at most every 750 ms, asks
// the cloud whom it shows, and hands the member over once the same member was
// recognised in two frames in a row. When recognition fails it opens the
// manual choice: a wheel of names, then that member's PIN; only a right PIN
// hands a member over by hand, so nobody can record a colleague (and have the
// cloud learn the wrong face for them) by picking a name.

#include "utils/json.h"

#include <nlohmann/json.hpp>
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace zelmora {
class ClockTimer;
}
namespace zelmora::staff {
class StaffFaceRepository;
}

namespace zelmora::ui {

class CameraFrameSource;
class LoadingWidget;
class PinKeypad;
class RouteCompletion;
class WheelColumn;

class StaffFaceSelector final : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 frameIntervalMs = 750;
  static constexpr int framesToSelect = 2;
  // How long a wrong PIN stays red before the names come back.
  static constexpr qint64 wrongPinShownMs = 600;

  // The member, whether chosen by hand, and the deciding frame's bytes (by face only).
  using OnStaffSelected = std::function<void(Json entry, bool byHand, std::optional<QByteArray> bytes)>;

  StaffFaceSelector(CameraFrameSource* camera, QString apiHost, Json staffList, OnStaffSelected onStaffSelected,
                    QWidget* parent = nullptr);
  ~StaffFaceSelector() override;

  // Stops scanning; the wait lets a still capture under way finish.
  QCoro::Task<void> stop();

  // For the page's tests and screenshots.
  QString status() const { return _status; }
  bool isStopped() const { return _stopped; }
  bool isBusy() const { return _busy; }
  bool isChoosing() const { return _choosing; }
  bool isSelected() const { return _selected; }
  int matchCount() const { return _matchCount; }
  int generation() const { return _generation; }
  const std::optional<Json>& candidate() const { return _candidate; }
  const std::optional<Json>& chosenStaff() const { return _chosenStaff; }
  QLabel* hintLabel() const { return _hint; }
  QPushButton* nameButton() const { return _nameButton; }
  QPushButton* refreshButton() const { return _refreshButton; }
  LoadingWidget* activity() const { return _activity; }
  void onFrame();
  void start();
  void applicationStateChanged(Qt::ApplicationState state);

  // The hint shown for a status (catalog keys by their English text in comments).
  static QString hintFor(const QString& status, const QObject* context);

 private:
  QCoro::Task<void> _onFrame();
  QCoro::Task<void> _chooseStaff();
  QCoro::Task<QByteArray> _takePreviewPhoto();
  QCoro::Task<void> _resume();
  void repaintPanel();

  QPointer<CameraFrameSource> _camera;
  QString _apiHost;
  Json _staffList;
  OnStaffSelected _onStaffSelected;

  std::unique_ptr<staff::StaffFaceRepository> _repository;
  std::optional<Json> _chosenStaff;
  std::optional<Json> _candidate;
  int _matchCount = 0;
  bool _selected = false;
  QString _status = QStringLiteral("no_face");
  bool _busy = false;
  bool _stopped = false;
  bool _choosing = false;
  int _generation = 0;
  qint64 _lastFrameTimeUs = 0;  // the epoch: the first frame always passes
  std::shared_ptr<RouteCompletion> _stopWait;
  std::shared_ptr<RouteCompletion> _pendingCapture;
  std::unique_ptr<ClockTimer> _timer;

  QLabel* _hint = nullptr;
  LoadingWidget* _activity = nullptr;
  QPushButton* _nameButton = nullptr;
  QPushButton* _refreshButton = nullptr;
};

// The manual choice: a wheel of the names (a blank first row) with "Select",
// then the PIN of the member picked. Its route answers the index in the
// choice list of a member whose PIN was right, or nothing.
class StaffChoicePopup final : public QWidget {
  Q_OBJECT

 public:
  StaffChoicePopup(Json choiceList, bool unknownFace, QWidget* parent = nullptr);

  WheelColumn* wheel() const { return _wheel; }
  QPushButton* selectButton() const { return _select; }
  QPushButton* closeButton() const { return _close; }
  PinKeypad* pinPad() const { return _pad; }
  QLabel* pinTitle() const { return _pinName; }
  QLabel* pinMessage() const { return _pinMessage; }
  bool showsPin() const { return _pinStep && !_pinStep->isHidden(); }
  // Taps "Select" (tests drive the wheel, then this).
  void select();

 private:
  void showNames();
  void showPin(int index);
  void checkPin(const QString& pin);
  void finish(std::optional<int> index);
  void refreshSelect();
  void refit();

  Json _choiceList;
  int _pinIndex = -1;
  QWidget* _namesStep = nullptr;
  QWidget* _pinStep = nullptr;
  QLabel* _header = nullptr;
  WheelColumn* _wheel = nullptr;
  QPushButton* _select = nullptr;
  QPushButton* _close = nullptr;
  QPushButton* _pinBack = nullptr;
  QLabel* _pinName = nullptr;
  QLabel* _pinMessage = nullptr;
  PinKeypad* _pad = nullptr;
};

// The entries of `staffList` that have an `_id`, by `name` in plain text order (no name: empty).
Json staffChoiceList(const Json& staffList);

}  // namespace zelmora::ui
