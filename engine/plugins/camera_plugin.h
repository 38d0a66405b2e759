#pragma once
// Cameras for preview and still pictures, on QtMultimedia.

#include "engine/plugin.h"

#include <QCameraDevice>
#include <QList>

class QCamera;

namespace zelmora::engine {

class CameraPlugin final : public Plugin {
  Q_OBJECT
 public:
  static QString staticPluginName() { return QStringLiteral("CameraPlugin"); }
  explicit CameraPlugin(QObject* parent = nullptr);

  QList<QCameraDevice> availableCameras() const;
  // A camera on `device` owned by `owner`, not started.
  QCamera* openCamera(const QCameraDevice& device, QObject* owner) const;
};

}  // namespace zelmora::engine
