#pragma once
// The client every cloud repository talks through. It adds the session
// headers and the target cloud prefix, refuses to send while the internet is
// known to be down, bounds each attempt, retries, and turns every failure
// into a synthetic 599 answer, so callers never meet a network exception.

#include "services/cloud/http_types.h"

#include <map>

namespace zelmora::cloud {

class CloudKeyValues;
class PlainHttpClient;

class InterceptorHttpClient final : public HttpClient {
 public:
  struct Options {
    qint64 attemptTimeoutMs = 20000;
    qint64 connectionTimeoutMs = 10000;
    int attempts = 3;  // 1: a request whose repeat could apply twice (queued operations)
    // 4xx answers reach the caller as they came, unretried: their body names
    // the refusal (gift-certificate payments).
    bool passClientErrors = false;
  };
  static constexpr int maxAttempts = 3;
  static constexpr qint64 retryDelayMs = 1000;

  // `session` defaults to the process-wide one (defaultCloudKeyValues()).
  InterceptorHttpClient();
  explicit InterceptorHttpClient(Options options, std::shared_ptr<CloudKeyValues> session = nullptr);
  ~InterceptorHttpClient() override;

  QCoro::Task<StreamedResponse> send(HttpRequest request) override;
  void close() override;
  bool isClosed() const { return _isClosed; }

  // The origin of `url` answered a health probe just now: requests to it skip
  // the internet check for the next 10 s.
  static void recordApiHealth(const QUrl& url);
  // Forgets every health record (tests).
  static void clearApiHealth();

  const qint64 attemptTimeout;
  const qint64 connectionTimeout;
  const int attempts;
  const bool passClientErrors;

 private:
  PlainHttpClient* client();
  QCoro::Task<bool> checkInternet();
  bool originRecentlyHealthy(const QUrl& url) const;
  StreamedResponse synthetic(const QByteArray& reason, std::optional<int> lastAttemptStatus = std::nullopt) const;
  QString scrub(QString line) const;

  PlainHttpClient* _client = nullptr;
  PlainHttpClient* _probeClient = nullptr;
  std::shared_ptr<CloudKeyValues> _session;
  bool _isClosed = false;
  std::optional<bool> _hasInternet;
  qint64 _lastInternetCheckUs = 0;
};

// The body of every synthetic answer.
QByteArray connectionErrorBody();

}  // namespace zelmora::cloud
