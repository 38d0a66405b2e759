#pragma once
// What the assembled runs of the EGAIS pages (waybills, write-offs) share:
// the cloud stand-in's control routes and the bodies it kept of the requests.

#include "assembled/assembled_terminal.h"

#include <QUrl>

#include <vector>

namespace zelmora::testing {

class EgaisStandInTerminal : public TouchTerminal {
 protected:
  // The cloud stand-in's control routes (TLS on loopback, its own certificate).
  Json cloud(const QByteArray& method, const QString& path, const Json& body = Json()) {
    return standInCall(_standIns->mobilePort, method, path, body);
  }
  // The bodies posted to `path` ("POST /egaisWriteoff"), oldest first.
  std::vector<Json> posted(const char* path) {
    const Json answer = cloud("GET", QStringLiteral("/standIn/egaisPosted?path=") +
                                         QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(path))));
    std::vector<Json> out;
    if (answer.is_object() && answer["bodies"].is_array())
      for (const Json& b : answer["bodies"]) out.push_back(b);
    return out;
  }
};

}  // namespace zelmora::testing
