#include "components/camera_frame_source.h"

#include "engine/plugins/camera_plugin.h"
#include "engine_bridge.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QMediaCaptureSession>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstdlib>

namespace zelmora::ui {

namespace {

std::function<CameraFrameSource*(QObject*)>& cameraSourceFactory() {
  static std::function<CameraFrameSource*(QObject*)> factory;
  return factory;
}

// The format nearest the asked resolution (by the sum of the differences of
// the sides), the highest frame rate among equals.
QCameraFormat nearestCameraFormat(const QCameraDevice& device, QSize wanted) {
  QCameraFormat best;
  int bestDistance = 0;
  for (const QCameraFormat& format : device.videoFormats()) {
    const QSize size = format.resolution();
    const int distance = std::abs(size.width() - wanted.width()) + std::abs(size.height() - wanted.height());
    if (best.isNull() || distance < bestDistance ||
        (distance == bestDistance && format.maxFrameRate() > best.maxFrameRate())) {
      best = format;
      bestDistance = distance;
    }
  }
  return best;
}

class CaptureFrameSource final : public CameraFrameSource {
 public:
  explicit CaptureFrameSource(QObject* parent) : CameraFrameSource(parent) {
    engine::AppContext* context = appEngine();
    _plugin = context ? context->plugin<engine::CameraPlugin>() : nullptr;
    if (_plugin) _devices = _plugin->availableCameras();
    connect(&_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
      if (!_running || !frame.isValid()) return;
      const QImage image = frame.toImage();
      if (!image.isNull()) Q_EMIT frameArrived(image);
    });
    _session.setVideoSink(&_sink);
  }
  ~CaptureFrameSource() override { stop(); }

  bool available() const override { return _plugin && !_devices.isEmpty(); }
  int cameraCount() const override { return int(_devices.size()); }

  void start() override {
    if (!available()) return;
    _running = true;
    open();
  }
  void stop() override {
    _running = false;
    if (_camera) _camera->stop();
  }
  bool hasTorch() const override { return _camera && _camera->isTorchModeSupported(QCamera::TorchOn); }
  bool torchOn() const override { return _camera && _camera->torchMode() == QCamera::TorchOn; }
  void setTorch(bool on) override {
    if (hasTorch()) _camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
  }
  void switchCamera() override {
    if (_devices.size() < 2) return;
    _index = (_index + 1) % int(_devices.size());
    if (_running) open();
  }

 private:
  void open() {
    if (_camera) {
      _camera->stop();
      _camera->deleteLater();
    }
    const QCameraDevice& device = _devices.at(_index);
    _camera = _plugin->openCamera(device, this);
    const QCameraFormat format = nearestCameraFormat(device, requestedResolution());
    if (!format.isNull()) _camera->setCameraFormat(format);
    _session.setCamera(_camera);
    _camera->start();
  }

  QPointer<engine::CameraPlugin> _plugin;
  QList<QCameraDevice> _devices;
  int _index = 0;
  QPointer<QCamera> _camera;
  QMediaCaptureSession _session;
  QVideoSink _sink;
  bool _running = false;
};

}  // namespace

CameraFrameSource* CameraFrameSource::create(QObject* owner) {
  if (cameraSourceFactory()) return cameraSourceFactory()(owner);
  return new CaptureFrameSource(owner);
}

void CameraFrameSource::setFactory(std::function<CameraFrameSource*(QObject* owner)> factory) {
  cameraSourceFactory() = std::move(factory);
}

}  // namespace zelmora::ui
