#pragma once
// A native plug-in: a service of the platform that the engine offers to the
// app (sound, camera, text encodings, files, time zones, permissions, links,
// video). The host registers each one once at start-up.

#include <QObject>
#include <QString>

namespace zelmora::engine {

class Plugin : public QObject {
  Q_OBJECT
 public:
  explicit Plugin(QString name, QObject* parent = nullptr) : QObject(parent), _name(std::move(name)) {}
  const QString& pluginName() const { return _name; }

 private:
  QString _name;
};

}  // namespace zelmora::engine
