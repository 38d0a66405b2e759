#pragma once
// A loopback stand-in of the maker's cloud, served over TLS on 127.0.0.1:
// the endpoint broker, the health probe, the reachability root, the cloud
// information, prepared statistics files and their chunk endpoint. Further
// endpoints are added with route() (or on the underlying HttpStandIn).

#include "common/http_stand_in.h"

#include <nlohmann/json.hpp>

#include <map>

namespace zelmora::standin {

class CloudStandIn {
 public:
  using Json = nlohmann::ordered_json;

  CloudStandIn();
  ~CloudStandIn();
  CloudStandIn(const CloudStandIn&) = delete;
  CloudStandIn& operator=(const CloudStandIn&) = delete;

  // Listens on 127.0.0.1 with TLS (port 0 picks a free one); returns the port or 0.
  quint16 start(quint16 port = 0);
  QString host() const;    // "127.0.0.1:PORT", the form the terminal's host settings take
  QString origin() const;  // "https://127.0.0.1:PORT"
  QString url(const QString& pathAndQuery) const { return origin() + pathAndQuery; }

  // The PEM certificate the terminal must trust, and its key.
  static QString certificatePath();
  static QString keyPath();

  HttpStandIn& http() { return _http; }
  void route(const QByteArray& method, const QString& path, HttpHandler handler) {
    _http.on(method, path, std::move(handler));
  }
  void route(const QByteArray& method, const QString& path, HttpAnswer answer) {
    _http.on(method, path, std::move(answer));
  }

  // GET /broker answers this object (default: this stand-in as both hosts).
  void setBrokerAnswer(Json answer) { _broker = std::move(answer); }
  // GET /health answers {"status": "ok", "service": name}.
  void setHealthService(QString name) { _service = std::move(name); }
  // GET /cloudInformation answers this object.
  void setCloudInformation(Json info) { _cloudInformation = std::move(info); }
  // A request with this Authorization header gets the information with these fields replaced
  // (another terminal of the same cloud).
  void setCloudInformationFields(const QByteArray& authorization, Json fields) {
    _cloudInformationFields[authorization] = std::move(fields);
  }
  // A prepared file under /temporary-files/statistics/, served whole and
  // through /reportFileChunk in pieces of `chunkSize` bytes.
  void putStatisticsFile(const QString& fileName, QByteArray bytes, bool gzip = false, int chunkSize = 1 << 20,
                         QString version = QStringLiteral("v1"));

 private:
  struct File {
    QByteArray bytes;  // as stored (gzip-compressed when gzip)
    bool gzip = false;
    int chunkSize = 1 << 20;
    QString version;
  };
  HttpAnswer chunk(const HttpRequest& request) const;
  HttpAnswer fallback(const HttpRequest& request) const;

  HttpStandIn _http;
  Json _broker;
  QString _service = QStringLiteral("zelmora-mobile");
  Json _cloudInformation;
  std::map<QByteArray, Json> _cloudInformationFields;
  std::map<QString, File> _files;
};

// The demo venue's endpoints. Each area's file registers an installer once:
//   static const EndpointRegistration sessionRegistration("session", &installSessionEndpoints);
// (named after the area: unity builds compile several such files together)
// and the program (or a test) installs them all on its two stand-ins.
using EndpointInstaller = void (*)(CloudStandIn& mobileApi, CloudStandIn& publicApi);
struct EndpointRegistration {
  EndpointRegistration(const char* name, EndpointInstaller installer);
};
void installRegisteredEndpoints(CloudStandIn& mobileApi, CloudStandIn& publicApi);

// gzip of `bytes` (for files the cloud prepares compressed).
QByteArray gzipBytes(const QByteArray& bytes);

}  // namespace zelmora::standin
