/*
 * Lists the video inputs afresh on each call and makes a QCamera as a child of the given owner,
 * which deletes it.
 */
#include "engine/plugins/camera_plugin.h"

#include <QCamera>
#include <QMediaDevices>

namespace zelmora::engine {

CameraPlugin::CameraPlugin(QObject* parent) : Plugin(staticPluginName(), parent) {}

QList<QCameraDevice> CameraPlugin::availableCameras() const { return QMediaDevices::videoInputs(); }

QCamera* CameraPlugin::openCamera(const QCameraDevice& device, QObject* owner) const {
  return new QCamera(device, owner);
}

}  // namespace zelmora::engine
