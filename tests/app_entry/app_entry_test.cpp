// The app's entry as the host calls it, once per process: a first start on an
// empty documents folder against the stand-in cloud.

#include "cloud/cloud_stand_in.h"
#include "engine/engine_api.h"
#include "l10n/app_locale.h"
#include "state/app_state_model.h"
#include "services/cloud/cloud_settings.h"
#include "services/image_cache/terminal_image_cache.h"
#include "services/store/box.h"
#include "services/store/store.h"
#include "support/run_task.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

extern "C" int zelmora_app_main(zelmora::engine::AppContext* context, int argc, const char* const* argv);

namespace {

using zelmora::standin::CloudStandIn;

// What the host gives the app: a place for the root view and a failure report.
class HostContext final : public zelmora::engine::AppContext {
 public:
  ~HostContext() override { delete _root; }
  zelmora::engine::BinaryMessenger* messenger() override { return nullptr; }
  void setRootView(QWidget* root) override {
    delete _root;
    _root = root;
    ++rootViews;
  }
  QWidget* rootView() const override { return _root; }
  QWidget* view() const override { return nullptr; }
  QStringList arguments() const override { return {}; }
  QString version() const override { return QStringLiteral("17.7.2+581"); }
  QString productName() const override { return QStringLiteral("Zelmora"); }
  zelmora::engine::Plugin* plugin(const QString&) const override { return nullptr; }
  void reportStartupFailure(const QString& message) override { failure = message; }

  int rootViews = 0;
  QString failure;

 private:
  QPointer<QWidget> _root;
};

TEST(AppEntry, FirstStartOpensTheBoxesDiscoversTheCloudAndShowsARootView) {
  QStandardPaths::setTestModeEnabled(true);
  QTemporaryDir documents;
  ASSERT_TRUE(documents.isValid());
  const QString folder = documents.path() + QStringLiteral("/Documents");  // not there yet

  CloudStandIn mobile;
  CloudStandIn publicApi;
  publicApi.setHealthService(QStringLiteral("zelmora-public-api"));
  ASSERT_NE(mobile.start(), 0);
  ASSERT_NE(publicApi.start(), 0);
  const std::string m = mobile.host().toStdString();
  const std::string p = publicApi.host().toStdString();
  mobile.setBrokerAnswer(CloudStandIn::Json{{"publicUrl", p}, {"mobileApiUrl", m}, {"apiType", "dedicated"},
                                            {"mobileApiFallbackUrl", m}, {"publicFallbackUrl", p}});

  // The settings the terminal reads from its environment; the default hosts
  // lead nowhere, so only the broker can name the stand-in's.
  qputenv("ZELMORA_DOCUMENTS_DIR", folder.toUtf8());
  qputenv("ZELMORA_ENDPOINT_BROKER_URL", mobile.url(QStringLiteral("/broker")).toUtf8());
  qputenv("ZELMORA_TRUSTED_CERTIFICATE", CloudStandIn::certificatePath().toUtf8());
  qputenv("ZELMORA_MOBILE_API_HOST", "127.0.0.1:1");
  qputenv("ZELMORA_PUBLIC_API_HOST", "127.0.0.1:1");
  qputenv("ZELMORA_PUBLIC_SITE_HOST", publicApi.host().toUtf8());
  qputenv("ZELMORA_REACHABILITY_URLS", mobile.url(QStringLiteral("/")).toUtf8());
  zelmora::cloud::setCloudSettings(zelmora::cloud::CloudSettings::fromEnvironment());

  HostContext host;
  ASSERT_EQ(zelmora_app_main(&host, 0, nullptr), 0);
  ASSERT_TRUE(zelmora::testing::waitUntil([&] { return host.rootViews > 0 || !host.failure.isEmpty(); },
                                          std::chrono::seconds(20)));
  EXPECT_TRUE(host.failure.isEmpty()) << host.failure.toStdString();
  EXPECT_EQ(host.rootViews, 1);
  EXPECT_NE(host.rootView(), nullptr);

  // The working boxes are open on the documents folder, with their files;
  // the long-term box stays closed.
  zelmora::store::Store* store = zelmora::store::Store::instance();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(QFileInfo(store->folder()).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
  namespace boxes = zelmora::store::boxes;
  for (const char* name : {boxes::cloudInformationBox, boxes::dataBox, boxes::currentChecksBox,
                           boxes::allLocalChecksBox, boxes::pendingOperationsBox, boxes::currentShiftsBox,
                           boxes::currentTransactionsBox, boxes::reservations}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(store->isBoxOpen(QString::fromLatin1(name)));
    EXPECT_TRUE(QFileInfo::exists(folder + u'/' + QString::fromLatin1(name).toLower() + QStringLiteral(".hive")));
  }
  EXPECT_FALSE(store->isBoxOpen(QString::fromLatin1(boxes::longtermChecksBox)));

  EXPECT_NE(zelmora::images::TerminalImageCache::instance(), nullptr);

  // The one state object, on the stand-in's hosts, cached for the next start.
  zelmora::AppStateModel* state = zelmora::AppStateModel::instance();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->interfaceLanguage(), zelmora::l10n::AppLocale::supportedLanguage(std::nullopt));
  EXPECT_EQ(state->mobileApiHost(), mobile.host());
  EXPECT_EQ(state->publicApiHost(), publicApi.host());
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/broker")).size(), 1);
  EXPECT_EQ(publicApi.http().requestsTo(QStringLiteral("/health")).size(), 1);
  zelmora::store::Box* info = store->box(QString::fromLatin1(boxes::cloudInformationBox));
  EXPECT_EQ(info->getJson(QStringLiteral("cloudApiUrl")), zelmora::Json(m));
  EXPECT_EQ(info->getJson(QStringLiteral("publicApiUrl")), zelmora::Json(p));
}

// In a process of its own (the entry runs once per process): a documents
// folder that cannot be made ends start-up with a report and no root view.
void startWithUnusableDocumentsFolder() {
  QTemporaryFile file;
  if (!file.open()) std::exit(2);
  qputenv("ZELMORA_DOCUMENTS_DIR", (file.fileName() + QStringLiteral("/Documents")).toUtf8());
  HostContext host;
  if (zelmora_app_main(&host, 0, nullptr) != 0) std::exit(2);
  zelmora::testing::waitUntil([&] { return host.rootViews > 0 || !host.failure.isEmpty(); }, std::chrono::seconds(10));
  std::fprintf(stderr, "%s\n", host.failure.toUtf8().constData());
  std::exit(host.rootViews == 0 && !host.failure.isEmpty() ? 3 : 4);
}

TEST(AppEntryDeathTest, FailedStartUpIsReportedAndShowsNoRootView) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(startWithUnusableDocumentsFolder(), ::testing::ExitedWithCode(3),
              "The terminal could not start: could not create the documents folder .*/Documents");
}

}  // namespace
