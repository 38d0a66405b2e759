#pragma once
// A loopback stand-in of the relay box's local HTTP interface. Each area's
// file registers the endpoints it answers:
//   static const RelayBoxRegistration operationsRegistration("operations", &installOperationEndpoints);
// (named after the area: unity builds compile several such files together)

#include "common/http_stand_in.h"

#include <nlohmann/json.hpp>

namespace zelmora::standin {

class RelayBoxStandIn {
 public:
  using Json = nlohmann::ordered_json;

  RelayBoxStandIn();
  ~RelayBoxStandIn();
  RelayBoxStandIn(const RelayBoxStandIn&) = delete;
  RelayBoxStandIn& operator=(const RelayBoxStandIn&) = delete;

  // Listens on a loopback address (port 0 picks a free one) with every
  // registered endpoint installed; returns the port or 0.
  quint16 start(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
  quint16 port() const { return _http.port(); }
  QString baseUrl() const { return _http.baseUrl(); }

  HttpStandIn& http() { return _http; }

 private:
  HttpStandIn _http;
};

using RelayBoxInstaller = void (*)(RelayBoxStandIn& box);
struct RelayBoxRegistration {
  RelayBoxRegistration(const char* name, RelayBoxInstaller installer);
};
void installRegisteredRelayBoxEndpoints(RelayBoxStandIn& box);

}  // namespace zelmora::standin
