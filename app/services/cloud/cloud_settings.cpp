#include "services/cloud/cloud_settings.h"

#include "utils/debug_log.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSet>

#include <optional>

namespace zelmora::cloud {

namespace {
std::optional<CloudSettings>& current() {
  static std::optional<CloudSettings> settings;
  return settings;
}

QString env(const char* name, const QString& fallback) {
  const QString value = qEnvironmentVariable(name).trimmed();
  return value.isEmpty() ? fallback : value;
}

qint64 envBytes(const char* name, qint64 fallback) {
  bool ok = false;
  const qint64 value = qEnvironmentVariable(name).trimmed().toLongLong(&ok);
  return ok && value > 0 ? value : fallback;
}
}  // namespace

CloudSettings CloudSettings::defaults() {
  CloudSettings s;
  s.endpointBrokerUrl = QStringLiteral("https://broker.zelmora.online/endpoints");
  s.defaultPublicApiHost = QStringLiteral("api.zelmora.online");
  s.defaultMobileApiHost = QStringLiteral("mobile-api.zelmora.online");
  s.publicSiteHost = QStringLiteral("zelmora.online");
  s.mapSearchHost = QStringLiteral("2gis.ru");
  s.documentationHost = QStringLiteral("docs.zelmora.online");
  s.reachabilityUrls = {QStringLiteral("https://zelmora.online/"), QStringLiteral("https://www.google.com/")};
  return s;
}

CloudSettings CloudSettings::fromEnvironment() {
  CloudSettings s = defaults();
  s.endpointBrokerUrl = env("ZELMORA_ENDPOINT_BROKER_URL", s.endpointBrokerUrl);
  s.defaultPublicApiHost = env("ZELMORA_PUBLIC_API_HOST", s.defaultPublicApiHost);
  s.defaultMobileApiHost = env("ZELMORA_MOBILE_API_HOST", s.defaultMobileApiHost);
  s.publicSiteHost = env("ZELMORA_PUBLIC_SITE_HOST", s.publicSiteHost);
  const QString probes = qEnvironmentVariable("ZELMORA_REACHABILITY_URLS").trimmed();
  if (!probes.isEmpty()) {
    s.reachabilityUrls.clear();
    for (const QString& p : probes.split(u',', Qt::SkipEmptyParts)) s.reachabilityUrls.push_back(p.trimmed());
  }
  s.mapSearchHost = env("ZELMORA_MAP_SEARCH_HOST", s.mapSearchHost);
  s.documentationHost = env("ZELMORA_DOCUMENTATION_HOST", s.documentationHost);
  s.trustedCertificatePath = env("ZELMORA_TRUSTED_CERTIFICATE", QString());
  s.jsonFileMaxBytes = envBytes("ZELMORA_JSON_FILE_MAX_BYTES", s.jsonFileMaxBytes);
  s.jsonFileMaxUnzippedBytes = envBytes("ZELMORA_JSON_FILE_MAX_UNZIPPED_BYTES", s.jsonFileMaxUnzippedBytes);
  s.presignedUploadTimeoutMs = envBytes("ZELMORA_PRESIGNED_UPLOAD_TIMEOUT_MS", s.presignedUploadTimeoutMs);
  return s;
}

const CloudSettings& cloudSettings() {
  if (!current()) current() = CloudSettings::fromEnvironment();
  return *current();
}

void setCloudSettings(const CloudSettings& settings) {
  current() = settings;
  applyTrustedCertificates();
}

void applyTrustedCertificates() {
  static QSet<QString> applied;
  const QString path = cloudSettings().trustedCertificatePath;
  if (path.isEmpty() || applied.contains(path)) return;
  applied.insert(path);
  const auto certificates = QSslCertificate::fromPath(path, QSsl::Pem);
  if (certificates.isEmpty()) {
    debugLog(QStringLiteral("Could not read trusted certificate ") + path);
    return;
  }
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.addCaCertificates(certificates);
  QSslConfiguration::setDefaultConfiguration(config);
}

}  // namespace zelmora::cloud
