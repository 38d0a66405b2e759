/*
 * Delivers live frames and still pictures from a real camera or from pictures given by hand.
 * takeStill() hands a request to the virtual beginStill() and waits for its finished signal unless
 * it was answered at once. The camera source matches answers to requests by capture id, while the
 * picture source answers from a zero timer. Requests are held through guarded pointers, because
 * either the waiting caller or the source may go first.
 */
#include "components/camera_frame_source.h"

#include "components/theme.h"
#include "engine/plugins/camera_plugin.h"
#include "engine_bridge.h"

#include "utils/clock.h"

#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QPointer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <cstdlib>

namespace zelmora::ui {

namespace {

// A static inside a function is built on first use, so setFactory() and create() do not depend on
// the order in which globals are initialised.
std::function<CameraFrameSource*(QObject*)>& cameraSourceFactory() {
  static std::function<CameraFrameSource*(QObject*)> factory;
  return factory;
}

// The format nearest the asked resolution (by the sum of the differences of
// the sides), the highest frame rate among equals.
QCameraFormat nearestCameraFormat(const QCameraDevice& device, QSize wanted) {
  // Stays null when the device lists no formats, and open() then sets none.
  QCameraFormat best;
  int bestDistance = 0;
  for (const QCameraFormat& format : device.videoFormats()) {
    const QSize size = format.resolution();
    const int distance = std::abs(size.width() - wanted.width()) + std::abs(size.height() - wanted.height());
    // The first format is taken whatever its distance. For 1980 × 1080, a 1920 × 1080 format is 60
    // away and a 1280 × 720 one 1060, so the former wins.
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
      // Frames still in flight after stop() are dropped here.
      if (!_running || !frame.isValid()) return;
      const QImage image = frame.toImage();
      if (!image.isNull()) Q_EMIT frameArrived(image);
    });
    _session.setVideoSink(&_sink);
    _session.setImageCapture(&_capture);
    connect(&_capture, &QImageCapture::imageSaved, this, [this](int id, const QString& path) {
      // take() also forgets the id. An unknown id, or a caller that has gone, gives a null pointer
      // and the answer is dropped.
      if (QPointer<StillRequest> request = _pending.take(id)) request->finish({path, {}});
    });
    connect(&_capture, &QImageCapture::errorOccurred, this,
            [this](int id, QImageCapture::Error, const QString& text) {
              // An id of -1 is a capture that never started.
              if (QPointer<StillRequest> request = _pending.take(id))
                request->finish({{}, text.isEmpty() ? QStringLiteral("unavailable") : text});
            });
  }
  ~CaptureFrameSource() override { stop(); }

  bool available() const override { return _plugin && !_devices.isEmpty(); }
  int cameraCount() const override { return int(_devices.size()); }
  QString openError() const override { return _openError; }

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
    // hasTorch() also makes sure that there is a camera to call.
    if (hasTorch()) _camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
  }
  void switchCamera() override {
    // With fewer than two cameras there is nothing to change to, and an empty list would make the
    // modulo below divide by zero.
    if (_devices.size() < 2) return;
    _index = (_index + 1) % int(_devices.size());
    // A stopped source only remembers the index, and the next start() opens that camera.
    if (_running) open();
  }
  bool isFrontCamera(int index) const override {
    return index >= 0 && index < _devices.size() && _devices.at(index).position() == QCameraDevice::FrontFace;
  }
  int currentCamera() const override { return _index; }
  void selectCamera(int index) override {
    if (index < 0 || index >= _devices.size() || index == _index) return;
    _index = index;
    if (_running) open();
  }

 protected:
  void beginStill(QPointer<StillRequest> request) override {
    if (!_running || !_camera || !_capture.isAvailable()) {
      request->finish({{}, QStringLiteral("unavailable")});
      return;
    }
    if (!_capture.isReadyForCapture()) {
      request->finish({{}, QStringLiteral("busy")});
      return;
    }
    _capture.setFileFormat(QImageCapture::JPEG);
    const int id = _capture.captureToFile(newStillPath());
    if (id < 0) {
      request->finish({{}, _capture.errorString().isEmpty() ? QStringLiteral("unavailable") : _capture.errorString()});
      return;
    }
    _pending.insert(id, request);
  }

 private:
  void open() {
    if (_camera) {
      _camera->stop();
      // Deferred, because openFailed is emitted from inside this camera's own error signal and a
      // slot on it may lead back here by choosing another camera.
      _camera->deleteLater();
    }
    // The index is in range: start() requires a device, and switchCamera() and selectCamera() keep
    // it within the list.
    const QCameraDevice& device = _devices.at(_index);
    _openError.clear();
    _camera = _plugin->openCamera(device, this);
    // Connected before start(), so an error raised while starting is heard. The handler keeps its
    // own copy of the device, as the index may have moved on by then.
    connect(_camera, &QCamera::errorOccurred, this, [this, device](QCamera::Error error, const QString&) {
      if (error == QCamera::NoError) return;
      // The device node the user may not open is a refusal, not a fault.
      const QFileInfo node(QString::fromUtf8(device.id()));
      _openError = node.exists() && !node.isReadable() ? QStringLiteral("CameraAccessDenied") : QStringLiteral("CameraError");
      Q_EMIT openFailed(_openError);
    });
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
  QImageCapture _capture;
  QHash<int, QPointer<StillRequest>> _pending;
  bool _running = false;
  QString _openError;
};

}  // namespace

QCoro::Task<StillPicture> CameraFrameSource::takeStill() {
  // The request lives in this frame, so a source gone meanwhile cannot
  // leave the wait hanging on a dead sender.
  _pendingStills.removeIf([](const QPointer<StillRequest>& pending) { return pending.isNull(); });
  StillRequest request;
  beginStill(&request);
  // A request answered inside beginStill() has already emitted finished, so waiting for the signal
  // now would never end.
  if (!request.done()) {
    _pendingStills.append(&request);
    co_await qCoro(&request, &StillRequest::finished);
    // This source may be gone: the request answered from its destructor.
  }
  // Reads the local request only, since members of this object may no longer exist after the wait.
  co_return request.result();
}

CameraFrameSource::~CameraFrameSource() {
  // Waiting callers resume on a later pass, once this source is gone.
  for (const QPointer<StillRequest>& request : std::as_const(_pendingStills)) {
    // Skips callers that have gone and requests that were answered but not yet pruned by a later
    // takeStill().
    if (!request || request->done()) continue;
    QMetaObject::invokeMethod(
        request.data(), [request] {
          if (request) request->finish({{}, QStringLiteral("unavailable")});
        },
        Qt::QueuedConnection);
  }
}

void CameraFrameSource::beginStill(QPointer<StillRequest> request) {
  request->finish({{}, QStringLiteral("unavailable")});
}

QString CameraFrameSource::newStillPath() {
  static int serial = 0;
  // The serial keeps names apart within one millisecond: at 5000 ms the first two captures are
  // CAP50001.jpg and CAP50002.jpg.
  return QDir(QDir::tempPath())
      .filePath(QStringLiteral("CAP%1%2.jpg").arg(appClock().nowMs()).arg(++serial));
}

void PictureFrameSource::start() {
  if (_openError.isEmpty()) {
    _running = true;
    return;
  }
  _running = false;
  // Signalled on a later pass, so start() returns before any slot runs. The timer is bound to this
  // object and does not fire once it is gone.
  QTimer::singleShot(0, this, [this] { Q_EMIT openFailed(_openError); });
}

void PictureFrameSource::beginStill(QPointer<StillRequest> request) {
  // Answer on a later pass, as a camera does.
  QTimer::singleShot(0, this, [this, request] {
    if (!request) return;
    // Checked when the answer is due, so a stop() right after the request also makes it
    // unavailable.
    if (!_running || _cameras <= 0) {
      request->finish({{}, QStringLiteral("unavailable")});
      return;
    }
    if (!_stillError.isEmpty()) {
      request->finish({{}, _stillError});
      return;
    }
    QByteArray bytes;
    if (!_queued.isEmpty()) {
      // Queued bytes go to the file as they are, without being checked or encoded.
      bytes = _queued.takeFirst();
    } else {
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      // Before any frame was pushed, a plain 64 × 48 picture stands in, so the still is a readable
      // JPEG.
      QImage picture = _last.isNull() ? QImage(64, 48, QImage::Format_RGB32) : _last;
      if (_last.isNull()) picture.fill(theme::noFrameGrey);
      picture.save(&buffer, "JPEG");
    }
    const QString path = newStillPath();
    QFile file(path);
    // A short write counts as a failure too. Failed stills are not counted in _stills.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
      request->finish({{}, file.errorString()});
      return;
    }
    file.close();
    ++_stills;
    request->finish({path, {}});
  });
}

CameraFrameSource* CameraFrameSource::create(QObject* owner) {
  // The factory is asked at each call, so replacing it affects only sources created afterwards.
  if (cameraSourceFactory()) return cameraSourceFactory()(owner);
  return new CaptureFrameSource(owner);
}

void CameraFrameSource::setFactory(std::function<CameraFrameSource*(QObject* owner)> factory) {
  cameraSourceFactory() = std::move(factory);
}

}  // namespace zelmora::ui
