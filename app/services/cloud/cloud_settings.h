#pragma once
// Addresses of the maker's cloud that are settings, not code: the endpoint
// broker, the default API hosts, the public web site, the reachability probes
// and an extra certificate authority to trust. Read once from the
// environment (ZELMORA_* variables); tests and tools may replace them.

#include <QString>
#include <QStringList>

namespace zelmora::cloud {

struct CloudSettings {
  QString endpointBrokerUrl;     // ZELMORA_ENDPOINT_BROKER_URL
  QString defaultPublicApiHost;  // ZELMORA_PUBLIC_API_HOST
  QString defaultMobileApiHost;  // ZELMORA_MOBILE_API_HOST
  QString publicSiteHost;        // ZELMORA_PUBLIC_SITE_HOST (also the public API fallback)
  // HEAD probes of the internet check, in order: the maker's public site,
  // then a large public site (ZELMORA_REACHABILITY_URLS, comma-separated).
  QStringList reachabilityUrls;
  // PEM file of a certificate authority trusted besides the system ones
  // (ZELMORA_TRUSTED_CERTIFICATE), e.g. a private cloud's own.
  QString trustedCertificatePath;
  // Host of the map service's web search that delivery addresses open in
  // (ZELMORA_MAP_SEARCH_HOST).
  QString mapSearchHost;
  // Host of the maker's documentation site, the only one whose links in an
  // assistant's answer open (ZELMORA_DOCUMENTATION_HOST).
  QString documentationHost;
  // Largest JSON file the downloader takes: as sent (the direct body or the
  // chunks' total, ZELMORA_JSON_FILE_MAX_BYTES) and once unzipped
  // (ZELMORA_JSON_FILE_MAX_UNZIPPED_BYTES).
  qint64 jsonFileMaxBytes = qint64(64) << 20;
  qint64 jsonFileMaxUnzippedBytes = qint64(256) << 20;
  // Longest a presigned upload to object storage may take, answer included
  // (ZELMORA_PRESIGNED_UPLOAD_TIMEOUT_MS); reaching it fails the upload.
  qint64 presignedUploadTimeoutMs = 60000;

  static CloudSettings defaults();
  static CloudSettings fromEnvironment();
  QString publicSiteOrigin() const { return QStringLiteral("https://") + publicSiteHost; }
};

const CloudSettings& cloudSettings();
void setCloudSettings(const CloudSettings& settings);

// Loads the TLS library and adds the trusted certificate of the settings to
// the default TLS configuration on a thread of its own (once per file): the
// library's loading and the file's parsing cost the UI thread a frame.
void startLoadingTrustedCertificates();
// Waits for that load, starting it when it was not (called before a client
// makes connections).
void applyTrustedCertificates();

}  // namespace zelmora::cloud
