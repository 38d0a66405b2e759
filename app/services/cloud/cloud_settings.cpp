/*
 * Keeps one settings value for the whole process, filled from the environment at its first read
 * unless it was set before, and loads the extra certificate file it names on another thread. Loads
 * are kept as shared futures by path, so starting one again or waiting for it twice does its work
 * once. The start call returns without waiting; the apply call finds the same entry and blocks
 * until its result is there. The worker returns a failure as text, and the waiting thread logs it.
 */
#include "services/cloud/cloud_settings.h"

#include "utils/debug_log.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace zelmora::cloud {

namespace {
std::optional<CloudSettings>& current() {
  static std::optional<CloudSettings> settings;
  return settings;
}

// A variable that holds only blanks counts as unset, so the environment can replace a default but
// not empty it.
QString env(const char* name, const QString& fallback) {
  const QString value = qEnvironmentVariable(name).trimmed();
  return value.isEmpty() ? fallback : value;
}

// Also reads the millisecond limit. Only a positive whole number replaces the fallback: "1048576"
// is taken, while "64M", "0", "-5" and a number past 64 bits leave it as it was.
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
  // A list given here replaces the default probes as a whole and keeps its order: "a, b" gives "a"
  // and "b".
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
  // Stored before the load starts, because the load takes its path from the current settings.
  current() = settings;
  startLoadingTrustedCertificates();
}

namespace {

// Loads the TLS library and adds the file's certificates to the default configuration (both thread-safe);
// what failed, for the caller's thread to log.
QString loadTrustedCertificates(const QString& path) {
  // Called before the path is looked at, so that an empty path still loads the TLS library.
  QSslSocket::supportsSsl();
  if (path.isEmpty()) return {};
  const auto certificates = QSslCertificate::fromPath(path, QSsl::Pem);
  if (certificates.isEmpty()) return QStringLiteral("Could not read trusted certificate ") + path;
  static std::mutex adding;  // two files' loads would each keep only its own certificates
  std::lock_guard lock(adding);
  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.addCaCertificates(certificates);
  QSslConfiguration::setDefaultConfiguration(config);
  return {};
}

// An empty `failure` text means success. `logged` is read and changed under loadsMutex().
struct Load {
  std::shared_future<QString> failure;
  bool logged = false;
};

std::mutex& loadsMutex() {
  static std::mutex mutex;
  return mutex;
}

// One load per file, the empty path loading only the library.
std::map<QString, Load>& loads() {
  static std::map<QString, Load> started;
  return started;
}

// The caller holds loadsMutex(). An entry stays in the map after a failure, so the same path is
// not tried again; map references also stay valid when other paths are added.
Load& loadOf(const QString& path) {
  auto [at, added] = loads().try_emplace(path);
  if (added) at->second.failure = std::async(std::launch::async, [path] { return loadTrustedCertificates(path); }).share();
  return at->second;
}

}  // namespace

void startLoadingTrustedCertificates() {
  std::lock_guard lock(loadsMutex());
  loadOf(cloudSettings().trustedCertificatePath);
}

void applyTrustedCertificates() {
  std::lock_guard lock(loadsMutex());
  Load& load = loadOf(cloudSettings().trustedCertificatePath);
  // Blocks with loadsMutex() held, so the load itself must not take that mutex.
  const QString& failure = load.failure.get();
  // The flag is exchanged only when there is a failure, so each path's failure is logged once.
  if (failure.isEmpty() || std::exchange(load.logged, true)) return;
  debugLog(failure);
}

}  // namespace zelmora::cloud
