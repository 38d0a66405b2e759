#pragma once
// Where a camera view's pictures come from. The real source is a camera of
// the engine's camera plug-in in a capture session (Qt Multimedia), asked
// for 1980 × 1080 and taking the nearest format the camera offers; tests
// install a factory that feeds pictures of their own.

#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>

namespace zelmora::ui {

class CameraFrameSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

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

  // The resolution the views ask for.
  static QSize requestedResolution() { return QSize(1980, 1080); }

  // A new source owned by `owner`: the installed factory's, else the camera's.
  static CameraFrameSource* create(QObject* owner);
  // Null restores the camera.
  static void setFactory(std::function<CameraFrameSource*(QObject* owner)> factory);

 Q_SIGNALS:
  void frameArrived(const QImage& frame);
};

// A source that shows given pictures: each push is one frame.
class PictureFrameSource final : public CameraFrameSource {
  Q_OBJECT

 public:
  explicit PictureFrameSource(QObject* parent = nullptr, int cameras = 1) : CameraFrameSource(parent), _cameras(cameras) {}
  bool available() const override { return _cameras > 0; }
  int cameraCount() const override { return _cameras; }
  void start() override { _running = true; }
  void stop() override { _running = false; }
  void switchCamera() override { ++_switches; }
  bool running() const { return _running; }
  int switches() const { return _switches; }
  // Delivers `frame` while running.
  void push(const QImage& frame) {
    if (_running) Q_EMIT frameArrived(frame);
  }

 private:
  int _cameras = 1;
  bool _running = false;
  int _switches = 0;
};

}  // namespace zelmora::ui
