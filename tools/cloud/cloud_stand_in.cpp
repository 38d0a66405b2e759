#include "cloud/cloud_stand_in.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <zlib.h>

namespace zelmora::standin {

QString CloudStandIn::certificatePath() { return QStringLiteral(STANDIN_CLOUD_CERT); }
QString CloudStandIn::keyPath() { return QStringLiteral(STANDIN_CLOUD_KEY); }

CloudStandIn::CloudStandIn() {
  _http.on("HEAD", QStringLiteral("/"), HttpAnswer{});
  _http.on("GET", QStringLiteral("/"), HttpAnswer::text("ok"));
  _http.on("GET", QStringLiteral("/broker"), [this](const HttpRequest&) {
    Json answer = _broker;
    if (answer.is_null()) {
      const std::string h = host().toStdString();
      answer = Json{{"publicUrl", h}, {"mobileApiUrl", h}, {"apiType", "dedicated"},
                    {"mobileApiFallbackUrl", h}, {"publicFallbackUrl", h}};
    }
    return HttpAnswer::json(QByteArray::fromStdString(answer.dump()));
  });
  _http.on("GET", QStringLiteral("/health"), [this](const HttpRequest&) {
    const Json answer{{"status", "ok"}, {"service", _service.toStdString()}};
    return HttpAnswer::json(QByteArray::fromStdString(answer.dump()));
  });
  _http.on("GET", QStringLiteral("/cloudInformation"), [this](const HttpRequest& r) {
    if (!r.header("Authorization").startsWith("Bearer ")) {
      return HttpAnswer::json(R"({"error":"UNAUTHORIZED"})", 401);
    }
    Json info = _cloudInformation;
    if (info.is_null()) {
      info = Json{{"cloudPrefix", r.query.queryItemValue(QStringLiteral("targetCloudPrefix")).toStdString()},
                  {"currency", "RUB"}};
    }
    if (const auto it = _cloudInformationFields.find(r.header("Authorization")); it != _cloudInformationFields.end()) {
      for (const auto& [key, value] : it->second.items()) info[key] = value;
    }
    return HttpAnswer::json(QByteArray::fromStdString(info.dump()));
  });
  _http.on("GET", QStringLiteral("/reportFileChunk"), [this](const HttpRequest& r) { return chunk(r); });
  _http.setFallback([this](const HttpRequest& r) { return fallback(r); });
}

CloudStandIn::~CloudStandIn() = default;

quint16 CloudStandIn::start(quint16 port) {
  QFile certFile(certificatePath());
  QFile keyFile(keyPath());
  if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) return 0;
  const QSslCertificate cert(&certFile, QSsl::Pem);
  const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
  if (cert.isNull() || key.isNull()) return 0;
  _http.sslSetup(cert, key);
  return _http.start(port);
}

QString CloudStandIn::host() const { return QStringLiteral("127.0.0.1:") + QString::number(_http.port()); }
QString CloudStandIn::origin() const { return QStringLiteral("https://") + host(); }

void CloudStandIn::putStatisticsFile(const QString& fileName, QByteArray bytes, bool gzip, int chunkSize,
                                     QString version) {
  File f;
  f.bytes = gzip ? gzipBytes(bytes) : std::move(bytes);
  f.gzip = gzip;
  f.chunkSize = std::max(1, chunkSize);
  f.version = std::move(version);
  _files[fileName] = std::move(f);
}

HttpAnswer CloudStandIn::fallback(const HttpRequest& r) const {
  static const QString prefix = QStringLiteral("/temporary-files/statistics/");
  if (r.method == "GET" && r.path.startsWith(prefix)) {
    const auto it = _files.find(r.path.mid(prefix.size()));
    if (it != _files.end() && !it->second.gzip) return HttpAnswer::json(it->second.bytes);
  }
  return HttpAnswer::json(R"({"error":"NOT_FOUND"})", 404);
}

HttpAnswer CloudStandIn::chunk(const HttpRequest& r) const {
  const auto it = _files.find(r.query.queryItemValue(QStringLiteral("fileName")));
  if (it == _files.end()) return HttpAnswer::json(R"({"error":"NOT_FOUND"})", 404);
  const File& f = it->second;
  bool ok = false;
  const qint64 offset = r.query.queryItemValue(QStringLiteral("offset")).toLongLong(&ok);
  if (!ok || offset < 0 || offset > f.bytes.size()) return HttpAnswer::json(R"({"error":"BAD_OFFSET"})", 400);
  if (r.query.hasQueryItem(QStringLiteral("version")) &&
      r.query.queryItemValue(QStringLiteral("version")) != f.version) {
    return HttpAnswer::json(R"({"error":"VERSION_CHANGED"})", 409);
  }
  const QByteArray piece = f.bytes.mid(offset, f.chunkSize);
  const qint64 next = offset + piece.size();
  Json answer{{"offset", offset},
              {"totalSize", f.bytes.size()},
              {"version", f.version.toStdString()},
              {"data", piece.toBase64().toStdString()},
              {"encoding", f.gzip ? "gzip" : "identity"},
              {"nextOffset", nullptr}};
  if (next < f.bytes.size()) answer["nextOffset"] = next;
  return HttpAnswer::json(QByteArray::fromStdString(answer.dump()));
}

QByteArray gzipBytes(const QByteArray& bytes) {
  z_stream zs{};
  deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  QByteArray out(int(deflateBound(&zs, uLong(bytes.size()))) + 32, Qt::Uninitialized);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  zs.avail_in = uInt(bytes.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = uInt(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(int(zs.total_out));
  deflateEnd(&zs);
  return out;
}

namespace {
std::vector<std::pair<const char*, EndpointInstaller>>& registeredInstallers() {
  static std::vector<std::pair<const char*, EndpointInstaller>> installers;
  return installers;
}
}  // namespace

EndpointRegistration::EndpointRegistration(const char* name, EndpointInstaller installer) {
  registeredInstallers().emplace_back(name, installer);
}

void installRegisteredEndpoints(CloudStandIn& mobileApi, CloudStandIn& publicApi) {
  // In name order, so the program and the tests build the same stand-in.
  auto installers = registeredInstallers();
  std::sort(installers.begin(), installers.end(),
            [](const auto& a, const auto& b) { return std::strcmp(a.first, b.first) < 0; });
  for (const auto& [name, installer] : installers) installer(mobileApi, publicApi);
}

}  // namespace zelmora::standin
