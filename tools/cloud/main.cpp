// The cloud stand-in program: the mobile API (with the endpoint broker and the
// reachability root) and the public API on two loopback TLS ports.
//   standin_cloud [mobilePort [publicPort]]   (defaults 18443 and 18444)
// With ZELMORA_ACCEPT_ORDERS_AUTOMATICALLY=1 the demo venue accepts its
// online orders automatically and prints their tickets on its kitchen devices.

#include "cloud/cloud_stand_in.h"
#include "cloud/demo_venue.h"

#include <QCoreApplication>

#include <cstdio>

using zelmora::standin::CloudStandIn;
using zelmora::standin::installRegisteredEndpoints;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const quint16 mobilePort = args.size() > 1 ? quint16(args[1].toUInt()) : 18443;
  const quint16 publicPort = args.size() > 2 ? quint16(args[2].toUInt()) : 18444;
  CloudStandIn mobile;
  CloudStandIn publicApi;
  publicApi.setHealthService(QStringLiteral("zelmora-public-api"));
  if (!mobile.start(mobilePort) || !publicApi.start(publicPort)) {
    std::fprintf(stderr, "standin_cloud: could not listen on %u and %u\n", mobilePort, publicPort);
    return 1;
  }
  const std::string m = mobile.host().toStdString();
  const std::string p = publicApi.host().toStdString();
  mobile.setBrokerAnswer(CloudStandIn::Json{{"publicUrl", p}, {"mobileApiUrl", m}, {"apiType", "dedicated"},
                                            {"mobileApiFallbackUrl", m}, {"publicFallbackUrl", p}});
  installRegisteredEndpoints(mobile, publicApi);
  if (qEnvironmentVariable("ZELMORA_ACCEPT_ORDERS_AUTOMATICALLY") == u"1") {
    zelmora::standin::demo::setAcceptOrdersAutomatically(true);
    std::printf("standin_cloud: online orders are accepted automatically\n");
  }
  std::printf("standin_cloud: mobile API %s, public API %s\n", m.c_str(), p.c_str());
  std::printf("  ZELMORA_ENDPOINT_BROKER_URL=%s\n", mobile.url(QStringLiteral("/broker")).toStdString().c_str());
  std::printf("  ZELMORA_TRUSTED_CERTIFICATE=%s\n", CloudStandIn::certificatePath().toStdString().c_str());
  std::fflush(stdout);
  return app.exec();
}
