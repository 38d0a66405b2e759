#pragma once
// A loopback stand-in of the national marking service's code check:
// POST /api/v4/true-api/codes/check with {"codes": [code]} and the unit's
// access token in X-API-KEY. A request without the expected key is refused
// with 401; each code gets the reply scripted for it, else a verdict that
// lets it be sold. Served over TLS on 127.0.0.1 (the cloud stand-in's
// certificate), as the terminal reaches the service over HTTPS.

#include "cloud/cloud_stand_in.h"

#include <map>
#include <vector>

namespace zelmora::standin {

class MarkingServiceStandIn {
 public:
  using Json = nlohmann::ordered_json;

  explicit MarkingServiceStandIn(QString apiKey = QStringLiteral("demo-marking-key"));

  // Port 0 picks a free one; returns the port or 0.
  quint16 start(quint16 port = 0) { return _server.start(port); }
  QString host() const { return _server.host(); }  // "127.0.0.1:PORT", the form of a unit's CDN host
  const QString& apiKey() const { return _apiKey; }

  // The verdict entry (the first of `codes`) for `code`; the rest of the reply is the usual one.
  void setVerdict(const QString& code, Json verdict) { _verdicts[code] = std::move(verdict); }
  // The whole reply for `code` (status 200).
  void setReply(const QString& code, Json reply) { _replies[code] = std::move(reply); }
  // Replies to come are marked checked offline.
  void setCheckedOffline(bool offline) { _offline = offline; }

  // The good verdict every other code gets.
  static Json goodVerdict(const QString& code);

  // The codes asked for, in order.
  const std::vector<QString>& checkedCodes() const { return _checked; }
  HttpStandIn& http() { return _server.http(); }

 private:
  HttpAnswer check(const HttpRequest& request);

  CloudStandIn _server;
  QString _apiKey;
  std::map<QString, Json> _verdicts;
  std::map<QString, Json> _replies;
  std::vector<QString> _checked;
  bool _offline = false;
};

}  // namespace zelmora::standin
