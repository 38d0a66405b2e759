#pragma once
// The cloud client a repository makes on first use: the factory's (a test's
// stand-in client) or the app's InterceptorHttpClient. It is closed when the
// repository goes.
//
//   cloud::LazyCloudClient _client{std::move(factory)};
//   co_await _client.get().get(url);

#include <functional>
#include <memory>

namespace zelmora::cloud {

class HttpClient;

class LazyCloudClient final {
 public:
  using Factory = std::function<std::unique_ptr<HttpClient>()>;

  explicit LazyCloudClient(Factory factory = {});
  ~LazyCloudClient();
  LazyCloudClient(const LazyCloudClient&) = delete;
  LazyCloudClient& operator=(const LazyCloudClient&) = delete;

  HttpClient& get();

 private:
  Factory _factory;
  std::unique_ptr<HttpClient> _client;
};

}  // namespace zelmora::cloud
