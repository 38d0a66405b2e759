#pragma once
// A plain HTTP client over the platform's connection pool: no session
// headers, no retries. Redirects are followed only when a request asks.

#include "services/cloud/http_types.h"

class QNetworkAccessManager;

namespace zelmora::cloud {

class PlainHttpClient final : public HttpClient {
 public:
  struct Options {
    std::optional<qint64> connectionTimeoutMs;  // until the request is written out
    int idleTimeoutSeconds = 60;                // kept-alive connections
  };
  PlainHttpClient();
  explicit PlainHttpClient(Options options);
  ~PlainHttpClient() override;

  QCoro::Task<StreamedResponse> send(HttpRequest request) override;
  void close() override;
  bool isClosed() const { return _closed; }
  // Requests of every client still waiting for their answer's head (lets a
  // test wait until the app's background calls have come back).
  static int requestsInFlight();
  // Of those, the ones known sent: past the connection bound (a test moving a
  // fake clock waits for this before it passes that bound).
  static int requestsSentAwaitingHead();
  // Counts a request of another client of the app among them while it lives.
  class CountedRequest {
   public:
    CountedRequest();
    ~CountedRequest();
    CountedRequest(const CountedRequest&) = delete;
    CountedRequest& operator=(const CountedRequest&) = delete;
  };

 private:
  QNetworkAccessManager* manager();
  Options _options;
  QNetworkAccessManager* _manager = nullptr;
  bool _closed = false;
};

}  // namespace zelmora::cloud
