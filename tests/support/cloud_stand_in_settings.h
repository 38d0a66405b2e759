#pragma once
// The cloud settings of a terminal whose cloud is a set of loopback stand-ins.

#include "cloud/cloud_stand_in.h"
#include "services/cloud/cloud_settings.h"

namespace zelmora::testing {

// Mobile and public API on their stand-ins, reachability probed on `internet`.
inline cloud::CloudSettings standInCloudSettings(const standin::CloudStandIn& mobile,
                                                 const standin::CloudStandIn& publicApi,
                                                 const standin::CloudStandIn& internet) {
  cloud::CloudSettings s = cloud::CloudSettings::defaults();
  s.reachabilityUrls = {internet.url(QStringLiteral("/"))};
  s.trustedCertificatePath = standin::CloudStandIn::certificatePath();
  s.publicSiteHost = publicApi.host();
  s.defaultMobileApiHost = mobile.host();
  s.defaultPublicApiHost = publicApi.host();
  return s;
}

// The broker's answer for a dedicated cloud on these two stand-ins.
inline standin::CloudStandIn::Json dedicatedBrokerAnswer(const standin::CloudStandIn& mobile,
                                                         const standin::CloudStandIn& publicApi) {
  const std::string m = mobile.host().toStdString();
  const std::string p = publicApi.host().toStdString();
  return standin::CloudStandIn::Json{
      {"publicUrl", p}, {"mobileApiUrl", m}, {"apiType", "dedicated"}, {"mobileApiFallbackUrl", m}, {"publicFallbackUrl", p}};
}

}  // namespace zelmora::testing
