/*
 * Puts off making the HTTP client until get() is first called, then returns the same one until the
 * destructor closes it.
 */
#include "services/cloud/lazy_cloud_client.h"

#include "services/cloud/interceptor_http_client.h"

namespace zelmora::cloud {

LazyCloudClient::LazyCloudClient(Factory factory) : _factory(std::move(factory)) {}

LazyCloudClient::~LazyCloudClient() {
  if (_client) _client->close();
}

HttpClient& LazyCloudClient::get() {
  if (!_client) _client = _factory ? _factory() : std::make_unique<InterceptorHttpClient>();
  return *_client;
}

}  // namespace zelmora::cloud
