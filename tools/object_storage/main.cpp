// The object-storage stand-in program: presigned PUTs and public GETs over
// TLS on 127.0.0.1, with the demo venue's write-off photos.
//   standin_object_storage [port]   (default 18450)

#include "common/presigned_url.h"
#include "object_storage/object_storage_stand_in.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
  // Pictures are drawn without a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  const quint16 port = args.size() > 1 ? quint16(args[1].toUInt()) : zelmora::standin::defaultObjectStoragePort;
  zelmora::standin::ObjectStorageStandIn storage;
  storage.seedDemoPhotos();
  if (!storage.start(port)) {
    std::fprintf(stderr, "standin_object_storage: could not listen on %u\n", port);
    return 1;
  }
  std::printf("standin_object_storage: %s\n", storage.origin().toStdString().c_str());
  std::fflush(stdout);
  return app.exec();
}
