// The object-storage stand-in program: presigned PUTs and public GETs over
// TLS on 127.0.0.1, with the demo venue's write-off photos. Tests that drive
// the program from outside read GET /standIn/objects (the stored paths and
// sizes) and set POST /standIn/putFault {"status", "stall", "dropConnection",
// "delayMs"} for every PUT from then on ({"clear": true} ends it).
//   standin_object_storage [port]   (default 18450)

#include "common/presigned_url.h"
#include "object_storage/object_storage_stand_in.h"

#include <QGuiApplication>

#include <nlohmann/json.hpp>

#include <cstdio>

int main(int argc, char** argv) {
  // Pictures are drawn without a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  const quint16 port = args.size() > 1 ? quint16(args[1].toUInt()) : zelmora::standin::defaultObjectStoragePort;
  zelmora::standin::ObjectStorageStandIn storage;
  storage.seedDemoPhotos();
  using Json = nlohmann::ordered_json;
  using zelmora::standin::HttpRequest;
  using zelmora::standin::jsonAnswer;
  storage.http().on("GET", QStringLiteral("/standIn/objects"), [&storage](const HttpRequest&) {
    Json objects = Json::array();
    for (const auto& [path, object] : storage.objects())
      objects.push_back(Json{{"path", path.toStdString()}, {"size", object.bytes.size()},
                             {"contentType", object.contentType.toStdString()}});
    return jsonAnswer(Json{{"objects", objects}});
  });
  storage.http().on("POST", QStringLiteral("/standIn/putFault"), [&storage](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object()) return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
    if (body.value("clear", false)) {
      storage.clearFaults();
    } else {
      zelmora::standin::ObjectStorageStandIn::PutFault fault;
      fault.status = body.value("status", 200);
      fault.stall = body.value("stall", false);
      fault.dropConnection = body.value("dropConnection", false);
      fault.delayMs = body.value("delayMs", 0);
      storage.setPutFault(fault);
    }
    return jsonAnswer(Json{{"ok", true}});
  });
  if (!storage.start(port)) {
    std::fprintf(stderr, "standin_object_storage: could not listen on %u\n", port);
    return 1;
  }
  std::printf("standin_object_storage: %s\n", storage.origin().toStdString().c_str());
  std::fflush(stdout);
  return app.exec();
}
