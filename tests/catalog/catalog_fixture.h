#pragma once
// A state object over a fresh store, signed in to the cloud "demo", with a
// loopback cloud that answers the catalog (and a second one that answers the
// reachability probes).

#include "cloud/catalog_endpoints.h"
#include "state/app_state_model.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "support/app_state_fixture.h"
#include "support/fake_clock_drive.h"

#include <nlohmann/json.hpp>

#include <QTimer>

namespace zelmora::testing {

class CatalogFixture : public AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    cloud::InterceptorHttpClient::clearApiHealth();
    ASSERT_NE(internet.start(), 0);
    ASSERT_NE(server.start(), 0);
    cloud::CloudSettings s = cloud::CloudSettings::defaults();
    s.reachabilityUrls = {internet.url(QStringLiteral("/"))};
    s.trustedCertificatePath = standin::CloudStandIn::certificatePath();
    s.publicSiteHost = server.host();
    s.defaultMobileApiHost = server.host();
    cloud::setCloudSettings(s);
    catalog.install(server);
    signIn(QStringLiteral("demo"), QStringLiteral("terminal-token-1"));
    // The discovered mobile API host is the loopback cloud.
    box("cloudInformationBox").putJson(store::Key("cloudApiUrl"), u8(server.host()));
    state->_loadCachedApiEndpoints();
    ASSERT_EQ(state->mobileApiHost(), server.host());
  }

  void signIn(const QString& prefix, const QString& token) {
    runVoidTask(box("cloudInformationBox").safePut(store::Key("cloudPrefix"), store::Value(prefix)));
    runVoidTask(box("cloudInformationBox").safePut(store::Key("terminalToken"), store::Value(token)));
  }

  CloudInformation info(const QString& productsHash = QStringLiteral("latest-products")) const {
    CloudInformation i;
    i.cloudPrefix = QStringLiteral("demo");
    i.latestProductsHash = productsHash;
    i.latestModifiersHash = QStringLiteral("latest-modifiers");
    i.latestPreparationsHash = QStringLiteral("latest-preparations");
    i.latestIngredientsHash = QStringLiteral("latest-ingredients");
    i.latestCategoriesHash = QStringLiteral("latest-categories");
    i.latestCouponsHash = QStringLiteral("latest-coupons");
    i.latestDiscountsHash = QStringLiteral("latest-discounts");
    i.latestMeasurementItemsHash = QStringLiteral("latest-mi");
    i.latestCookingPlacesHash = QStringLiteral("latest-cp");
    return i;
  }

  std::optional<QString> storedText(const char* key) {
    const store::Value v = box("cloudInformationBox").get(store::Key(key));
    if (!v.isText()) return std::nullopt;
    return v.toText();
  }

  // id → _syncHash of the stored list of a kind.
  std::map<QString, QString> storedItems(const char* kind) {
    std::map<QString, QString> out;
    for (const auto& e : box("dataBox").get(store::Key(kind)).items()) {
      const store::Value* id = e.find(QStringLiteral("_id"));
      const store::Value* h = e.find(QStringLiteral("_syncHash"));
      out[id ? id->toText() : QString()] = h && h->isText() ? h->toText() : QStringLiteral("<none>");
    }
    return out;
  }

  // Catalog requests only (the reachability probes go elsewhere).
  QList<standin::HttpRequest> catalogRequests() {
    QList<standin::HttpRequest> out;
    for (const auto& r : server.http().requests())
      if (r.path != QLatin1String("/health") && r.path != QLatin1String("/")) out.push_back(r);
    return out;
  }

  // Moves the fake clock on while the loop runs, so that the cloud client's
  // retry pauses pass.
  void tickClock() {
    // The clock stands while a call is on its way.
    QObject::connect(&ticker, &QTimer::timeout, [this] {
      if (zelmora::testing::fakeClockMayMove()) clock.advanceMs(1100);
    });
    ticker.start(20);
  }

  void step(const std::optional<CloudInformation>& i) { runVoidTask(state->loadProducts(i), std::chrono::seconds(20)); }

  standin::CloudStandIn internet;
  standin::CloudStandIn server;
  standin::CatalogCloud catalog;
  QTimer ticker;
};

// `count` products "p0" … with sync hashes "h<version>-<i>".
inline std::vector<nlohmann::ordered_json> someProducts(int count, int version = 1) {
  std::vector<nlohmann::ordered_json> out;
  for (int i = 0; i < count; ++i) {
    auto p = standin::CatalogCloud::generatedProduct(i, QStringLiteral("demo"));
    p["syncHash"] = "h" + std::to_string(version) + "-" + std::to_string(i);
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace zelmora::testing
