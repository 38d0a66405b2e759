#pragma once
// The network side of endpoint discovery: the endpoint broker, the health
// probes that choose between a primary and a fallback host, and the download
// of the cloud information record.

#include "services/cloud/http_types.h"
#include "utils/json.h"

namespace zelmora::cloud {

class CloudKeyValues;
class InterceptorHttpClient;
class PlainHttpClient;

class CloudInfoRepository final {
 public:
  static constexpr qint64 brokerTimeoutMs = 3000;
  static constexpr qint64 primaryHeadStartMs = 1500;
  static constexpr qint64 probeTimeoutMs = 5000;
  static constexpr qint64 cloudInformationTimeoutMs = 7000;

  explicit CloudInfoRepository(std::shared_ptr<CloudKeyValues> session = nullptr);
  ~CloudInfoRepository();

  // The broker's answer for this cloud prefix, or nullopt (time-out, other
  // status, not JSON, any error).
  QCoro::Task<std::optional<Json>> loadApiUrls(std::optional<QString> cloudPrefix);
  // The host to use of a pair, or nullopt when neither answered healthy.
  QCoro::Task<std::optional<QString>> selectApiUrl(QString primary, QString fallback, QString service);
  // GET https://host/health: true only for 200 with {"status":"ok","service":service}. Never fails.
  static QCoro::Task<bool> _apiResponds(QPointer<PlainHttpClient> client, QString host, QString service,
                                        std::shared_ptr<AbortTrigger> abortTrigger);
  // GET https://host/cloudInformation through the cloud client; nullopt unless 200 with JSON.
  QCoro::Task<std::optional<Json>> loadCloudInfoByToken(QString host);

  InterceptorHttpClient& cloudClient() { return *_cloudClient; }

 private:
  std::unique_ptr<InterceptorHttpClient> _cloudClient;
  std::unique_ptr<PlainHttpClient> _brokerClient;
  std::unique_ptr<PlainHttpClient> _probeClient;
};

}  // namespace zelmora::cloud
