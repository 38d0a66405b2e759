#pragma once
// The check-in and check-out pages: the front camera with the face selector
// over it; once a member is handed over, the photo goes to the cloud's object
// storage and the check-in or check-out is recorded. A member chosen by hand
// (after their PIN) has the face learned from that record afterwards. The two
// pages differ only in the values of AttendanceKind.

#include "components/page_screen.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace zelmora::references {
class StaffRepository;
}

namespace zelmora::ui {

class CameraFrameSource;
class LoadingWidget;
class SoundPlayer;
class StaffFaceSelector;

struct AttendanceKind {
  bool checkin = true;
  const char* enrolmentKind() const { return checkin ? "checkin" : "checkout"; }
};

// The camera picture with rounded corners.
class AttendancePreview final : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  void showFrame(const QImage& frame) {
    _frame = frame;
    update();
  }
  bool hasFrame() const { return !_frame.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage _frame;
};

class AttendancePage : public PageScreen {
  Q_OBJECT

 public:
  static constexpr qint64 closeDelayMs = 500;

  AttendancePage(AttendanceKind kind, AppStateModel& model, std::function<void()> onSuccess, QWidget* parent = nullptr);
  ~AttendancePage() override;

  bool isLoading() const { return _loading; }
  bool hasFailed() const { return _failed; }
  bool hasSucceeded() const { return _succeeded; }
  bool isBusy() const { return _busy; }
  StaffFaceSelector* selector() const;
  CameraFrameSource* camera() const;
  QWidget* cameraView() const { return _cameraView; }
  LoadingWidget* loadingIndicator() const { return _spinner; }
  QLabel* resultText() const { return _resultText; }
  QLabel* resultName() const { return _resultName; }
  const Json& staffList() const { return _staffList; }

  // The selector's hand-over.
  QCoro::Task<void> makePhoto(Json entry, bool byHand, std::optional<QByteArray> bytes);

 protected:
  void rebuild() override;

 private:
  void openCamera();
  void fail(std::optional<QString> dialogMessage);
  void layoutCamera();
  void closeIfTop();

  AttendanceKind _kind;
  AppStateModel& _model;
  std::function<void()> _onSuccess;
  bool _loading = true;
  bool _failed = false;
  bool _succeeded = false;
  bool _busy = false;
  std::optional<Json> _chosenStaff;
  Json _staffList = Json::array();
  // Shared with a recording under way: it outlives a page closed meanwhile.
  std::shared_ptr<references::StaffRepository> _repository;
  SoundPlayer* _player = nullptr;
  QPointer<CameraFrameSource> _camera;

  QWidget* _cameraView = nullptr;
  AttendancePreview* _preview = nullptr;
  QPointer<StaffFaceSelector> _selector;
  QWidget* _resultView = nullptr;
  QLabel* _resultMark = nullptr;
  QLabel* _resultName = nullptr;
  QLabel* _resultText = nullptr;
  LoadingWidget* _spinner = nullptr;
};

class CheckinPage final : public AttendancePage {
  Q_OBJECT

 public:
  CheckinPage(AppStateModel& model, std::function<void()> onSuccess, QWidget* parent = nullptr)
      : AttendancePage({.checkin = true}, model, std::move(onSuccess), parent) {}
};

class CheckoutPage final : public AttendancePage {
  Q_OBJECT

 public:
  CheckoutPage(AppStateModel& model, std::function<void()> onSuccess, QWidget* parent = nullptr)
      : AttendancePage({.checkin = false}, model, std::move(onSuccess), parent) {}
};

// The terminal's staff list sorted by name (no name: empty text); empty without one.
Json attendanceStaffList(const Json& staffDataForTerminal);

}  // namespace zelmora::ui
