#include "cloud/display_endpoints.h"

#include "cloud/demo_venue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zelmora::standin::display {

namespace {

using Json = CloudStandIn::Json;

constexpr const char* kMediaNames[] = {"breakfast.jpg", "coffee.jpg", "welcome.avi"};

QString mediaFolder() {
  const QString relative = QStringLiteral("data/display_media");
  const QString source = qEnvironmentVariable("ZELMORA_SOURCE_DIR");
  // The source tree named by the environment wins, but only when the folder exists there;
  // otherwise the path this file was compiled from is used.
  if (!source.isEmpty()) {
    const QString path = QDir(source).filePath(QStringLiteral("tools/cloud/") + relative);
    if (QFileInfo(path).isDir()) return path;
  }
  return QDir(QFileInfo(QStringLiteral(__FILE__)).path()).filePath(relative);
}

QByteArray contentType(const QString& name) {
  if (name.endsWith(u".jpg")) return "image/jpeg";
  if (name.endsWith(u".avi")) return "video/x-msvideo";
  return "application/octet-stream";
}

void installDisplayEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  for (const char* name : kMediaNames) {
    const QString file = QString::fromLatin1(name);
    mobileApi.route("GET", u"/displayMedia/" + file, [file](const HttpRequest&) {
      const QByteArray bytes = demoMediaFile(file);
      // An empty file and an unreadable one look alike here: both give 404.
      if (bytes.isEmpty()) return HttpAnswer::text("not found", 404);
      HttpAnswer answer;
      answer.body = bytes;
      answer.headers.append({"Content-Type", contentType(file)});
      return answer;
    });
  }
  // The display terminal's own identity in the cloud information.
  mobileApi.setCloudInformationFields(QByteArray("Bearer ") + demo::displayTerminalToken,
                                      Json{{"terminalId", demo::displayTerminalId},
                                           {"terminalName", demo::displayTerminalName},
                                           {"displayMode", true},
                                           {"displayModeTerminalId", demo::terminalId}});
}

const EndpointRegistration displayRegistration("display", &installDisplayEndpoints);

}  // namespace

QByteArray demoMediaFile(const QString& name) {
  for (const char* known : kMediaNames) {
    // The name is compared before it becomes part of a path, so nothing outside the list is
    // opened.
    if (name != QLatin1String(known)) continue;
    QFile f(mediaFolder() + u'/' + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  return {};
}

Json demoTranslations(const QString& origin) {
  Json rows = demo::rows("translations");
  const std::string from = demoMediaOrigin;
  const std::string to = origin.toStdString();
  for (Json& row : rows) {
    for (const char* field : {"imageLink", "videoLink"}) {
      if (!row.contains(field) || !row[field].is_string()) continue;
      std::string link = row[field].get<std::string>();
      // Only a link that starts with the demo origin is moved: its tail, such as
      // /displayMedia/coffee.jpg, is kept behind the new origin. Other links stay as they are.
      if (link.rfind(from, 0) == 0) row[field] = to + link.substr(from.size());
    }
  }
  return rows;
}

void serveDemoMediaFromHere(CloudStandIn& mobileApi) {
  CloudStandIn* api = &mobileApi;
  mobileApi.route("GET", QStringLiteral("/translation"), [api](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization")))
      return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401);
    return jsonAnswer(Json{{"statusCode", 200}, {"translations", demoTranslations(api->origin())}});
  });
}

}  // namespace zelmora::standin::display
