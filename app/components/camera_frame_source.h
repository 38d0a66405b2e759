#pragma once
// Where a camera view's pictures come from. The real source is a camera of
// the engine's camera plug-in in a capture session (Qt Multimedia), asked
// for 1980 × 1080 and taking the nearest format the camera offers; tests
// install a factory that feeds pictures of their own.

#include "utils/task_fwd.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

namespace zelmora::ui {

// A still picture: the path of a new JPEG file, or why there is none.
struct StillPicture {
  QString path;
  QString error;
  bool ok() const { return error.isEmpty() && !path.isEmpty(); }
};

// One pending still capture; the source finishes it exactly once.
class StillRequest final : public QObject {
  Q_OBJECT

 public:
  bool done() const { return _done; }
  const StillPicture& result() const { return _result; }
  void finish(StillPicture result) {
    if (_done) return;
    _done = true;
    _result = std::move(result);
    Q_EMIT finished();
  }

 Q_SIGNALS:
  void finished();

 private:
  bool _done = false;
  StillPicture _result;
};

class CameraFrameSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~CameraFrameSource() override;

  // False when there is no camera to show (the view says so).
  virtual bool available() const = 0;
  virtual int cameraCount() const = 0;
  virtual void start() = 0;
  virtual void stop() = 0;
  // The next camera of the device, round.
  virtual void switchCamera() = 0;
  // The torch of the camera in use; a camera without one ignores the switch.
  virtual bool hasTorch() const { return false; }
  virtual bool torchOn() const { return false; }
  virtual void setTorch(bool) {}
  // The cameras facing the user, by index (the front lens).
  virtual bool isFrontCamera(int) const { return false; }
  virtual int currentCamera() const { return 0; }
  // Makes camera `index` the one in use (restarted when running).
  virtual void selectCamera(int) {}
  // Why the camera in use could not be opened: "CameraAccessDenied" for a
  // device the user may not open, another code for other errors; empty while
  // it works. A failure after start() is also signalled (openFailed).
  virtual QString openError() const { return {}; }

  // Takes a still picture of the camera in use into a new JPEG file (the
  // caller reads and deletes it). Errors: "unavailable", "busy", or the
  // camera's own text.
  QCoro::Task<StillPicture> takeStill();

  // The resolution the views ask for.
  static QSize requestedResolution() { return QSize(1980, 1080); }

  // A new source owned by `owner`: the installed factory's, else the camera's.
  static CameraFrameSource* create(QObject* owner);
  // Null restores the camera.
  static void setFactory(std::function<CameraFrameSource*(QObject* owner)> factory);

 Q_SIGNALS:
  void frameArrived(const QImage& frame);
  void openFailed(const QString& code);

 protected:
  // Starts a still capture finishing `request` (maybe at once). The request
  // may be gone by the time the camera answers.
  virtual void beginStill(QPointer<StillRequest> request);
  // A new file name for a capture in the temporary folder (the start-up
  // cleanup knows the pattern).
  static QString newStillPath();

 private:
  QList<QPointer<StillRequest>> _pendingStills;
};

// A source that shows given pictures: each push is one frame.
class PictureFrameSource final : public CameraFrameSource {
  Q_OBJECT

 public:
  explicit PictureFrameSource(QObject* parent = nullptr, int cameras = 1) : CameraFrameSource(parent), _cameras(cameras) {}
  bool available() const override { return _cameras > 0; }
  int cameraCount() const override { return _cameras; }
  void start() override;
  void stop() override { _running = false; }
  QString openError() const override { return _running ? QString() : _openError; }
  // The next start() fails with `code` (signalled on a later pass).
  void setOpenError(QString code) { _openError = std::move(code); }
  void switchCamera() override {
    ++_switches;
    if (_cameras > 0) _current = (_current + 1) % _cameras;
  }
  bool isFrontCamera(int index) const override { return index == _front; }
  int currentCamera() const override { return _current; }
  void selectCamera(int index) override {
    if (index >= 0 && index < _cameras) _current = index;
  }
  bool running() const { return _running; }
  int switches() const { return _switches; }
  int stillsTaken() const { return _stills; }
  // Which camera faces the user (-1: none).
  void setFrontCamera(int index) { _front = index; }
  // Delivers `frame` while running.
  void push(const QImage& frame) {
    _last = frame;
    if (_running) Q_EMIT frameArrived(frame);
  }
  // The bytes of the next stills (each one taken from the front); when none
  // are queued, the last pushed frame encoded as JPEG.
  void queueStill(QByteArray jpeg) { _queued.append(std::move(jpeg)); }
  // Stills fail with `error` while it is set.
  void setStillError(QString error) { _stillError = std::move(error); }

 protected:
  void beginStill(QPointer<StillRequest> request) override;

 private:
  int _cameras = 1;
  int _front = -1;
  int _current = 0;
  bool _running = false;
  int _switches = 0;
  int _stills = 0;
  QImage _last;
  QList<QByteArray> _queued;
  QString _stillError;
  QString _openError;
};

}  // namespace zelmora::ui
