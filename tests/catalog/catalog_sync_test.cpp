// The item-by-item catalog sync against the stand-in cloud.
#include "catalog_fixture.h"

#include "services/catalog/catalog_repository.h"
#include "support/fake_clock_drive.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using Json = nlohmann::ordered_json;

class CatalogSyncTest : public CatalogFixture {};

TEST_F(CatalogSyncTest, OutOfDateProductsArriveInBatchesOfFiftyThenAConfirmingManifest) {
  catalog.setItems(QStringLiteral("products"), someProducts(120));
  catalog.batchLimit = 200;
  runVoidTask(box("cloudInformationBox").safePut(store::Key("productsHash"), store::Value("stale")));
  DebugLogCapture log;

  struct Expected {
    const char* method;
    const char* path;
    int ids;
    bool hasMore;
  };
  const Expected steps[] = {{"GET", "/productManifest", 0, true},
                            {"POST", "/productBatch", 50, true},
                            {"POST", "/productBatch", 50, true},
                            {"POST", "/productBatch", 20, true},
                            {"GET", "/productManifest", 0, false}};
  // Step 1 asks for the manifest and the first batch; steps 2 and 3 reuse
  // the manifest; step 4 fetches a fresh one and downloads nothing.
  // The steps publish what they hold; the stored list is written once, when
  // the run ends, and only then is the hash stored.
  const int requestsAfterStep[] = {2, 3, 4, 5};
  const size_t publishedAfterStep[] = {50, 100, 120, 120};
  const size_t storedAfterStep[] = {0, 0, 0, 120};
  int writes = 0;
  const void* lastList = nullptr;
  for (int s = 0; s < 4; ++s) {
    step(info());
    const auto requests = catalogRequests();
    ASSERT_EQ(requests.size(), requestsAfterStep[s]) << "step " << s + 1;
    EXPECT_EQ(state->catalogRepository().isPending(QStringLiteral("products")), s < 3)
        << "step " << s + 1;
    EXPECT_EQ(state->products().size(), publishedAfterStep[s]) << "step " << s + 1;
    EXPECT_EQ(storedItems("products").size(), storedAfterStep[s]) << "step " << s + 1;
    const store::Value list = box("dataBox").get(store::Key("products"));
    if (list.isList() && &list.items() != lastList) {
      ++writes;
      lastList = &list.items();
    }
    if (s < 3) {
      EXPECT_FALSE(storedText("productsHash")) << "hash must be gone before the save of step " << s + 1;
    }
  }
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(storedText("productsHash"), QStringLiteral("latest-products"));
  EXPECT_FALSE(state->catalogRepository().isPending(QStringLiteral("products")));

  const auto requests = catalogRequests();
  ASSERT_EQ(requests.size(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(requests[i].method, QByteArray(steps[i].method)) << i;
    EXPECT_EQ(requests[i].path, QString::fromLatin1(steps[i].path)) << i;
    EXPECT_EQ(requests[i].url.query(), QStringLiteral("targetCloudPrefix=demo")) << i;
    if (steps[i].ids) {
      const Json body = Json::parse(requests[i].body.toStdString());
      EXPECT_EQ(body.size(), 1u);
      EXPECT_EQ(body["productIds"].size(), size_t(steps[i].ids)) << i;
    }
  }
  EXPECT_EQ(log.lines().count(QStringLiteral("products sync: reusing manifest (120 items)")), 2);
  EXPECT_TRUE(log.contains(QStringLiteral("products sync: downloaded 50; remaining 70; removed 0; 50 saved; has more: true")));
  EXPECT_TRUE(log.contains(QStringLiteral("products sync: batches complete; fresh manifest check pending")));
  EXPECT_TRUE(log.contains(QStringLiteral("products sync: downloaded 0; remaining 0; removed 0; 120 saved; has more: false")));
  EXPECT_EQ(state->products().size(), 120u);

  // In step with the cloud: no request at all.
  step(info());
  EXPECT_EQ(catalogRequests().size(), 5);
}

TEST_F(CatalogSyncTest, TenItemsWithBatchLimitFourTakeThreeBatchesAndAConfirmingStep) {
  catalog.setItems(QStringLiteral("products"), someProducts(10));
  catalog.batchLimit = 4;
  for (int s = 0; s < 4; ++s) step(info());
  QList<int> sizes;
  for (const auto& r : catalogRequests())
    if (r.path == QLatin1String("/productBatch")) sizes.push_back(int(Json::parse(r.body.toStdString())["productIds"].size()));
  EXPECT_EQ(sizes, (QList<int>{4, 4, 2}));
  EXPECT_EQ(storedText("productsHash"), QStringLiteral("latest-products"));
}

// Each bad reply of the cloud keeps the stored items and deletes the hash.
TEST_F(CatalogSyncTest, EveryBadReplyKeepsTheStoredItemsAndDeletesTheHash) {
  struct Case {
    const char* name;
    std::function<void(Json&)> manifest;
    std::function<void(Json&)> batch;
  };
  const Case cases[] = {
      {"count differs", [](Json& m) { m["count"] = m["count"].get<int>() + 1; }, nullptr},
      {"batchLimit 0", [](Json& m) { m["batchLimit"] = 0; }, nullptr},
      {"batchLimit 2.5", [](Json& m) { m["batchLimit"] = 2.5; }, nullptr},
      {"empty syncHash", [](Json& m) { m["products"][1]["syncHash"] = ""; }, nullptr},
      {"duplicate _id",
       [](Json& m) {
         m["products"][1]["_id"] = m["products"][0]["_id"];
       },
       nullptr},
      {"item not asked for", nullptr,
       [](Json& b) {
         Json extra = b["products"][0];
         extra["_id"] = "not-asked";
         b["products"].push_back(extra);
       }},
      {"item given twice", nullptr, [](Json& b) { b["products"].push_back(b["products"][0]); }},
      {"id unaccounted for", nullptr, [](Json& b) { b["products"].erase(b["products"].begin()); }},
      {"every id postponed", nullptr,
       [](Json& b) {
         for (const auto& p : b["products"]) b["remainingProductIds"].push_back(p["_id"]);
         b["products"] = Json::array();
       }},
      {"another cloud's item", nullptr, [](Json& b) { b["products"][0]["cloudPrefix"] = "other"; }},
      {"status 500", nullptr,
       [](Json& b) { b["statusCode"] = 500; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A complete store for version 1 of three products.
    catalog.tamperManifest = nullptr;
    catalog.tamperBatch = nullptr;
    catalog.setItems(QStringLiteral("products"), someProducts(3, 1));
    step(info(QStringLiteral("v1")));
    step(info(QStringLiteral("v1")));
    ASSERT_EQ(storedText("productsHash"), QStringLiteral("v1"));
    const auto before = storedItems("products");
    ASSERT_EQ(before.size(), 3u);

    // Version 2 in the cloud, answered badly.
    catalog.setItems(QStringLiteral("products"), someProducts(3, 2));
    if (c.manifest) catalog.tamperManifest = [&c](const QString&, Json& r) { c.manifest(r); };
    if (c.batch) catalog.tamperBatch = [&c](const QString&, Json& r) { c.batch(r); };
    state->setCloudConnectionAlive(true);
    step(info(QStringLiteral("v2")));
    EXPECT_EQ(storedItems("products"), before);
    EXPECT_FALSE(storedText("productsHash"));
    EXPECT_FALSE(state->cloudConnectionAlive());
    EXPECT_FALSE(state->catalogRepository().isPending(QStringLiteral("products")));
    EXPECT_EQ(state->products().size(), 3u);  // the stored list is published again
  }
}

// A long run writes what it holds every few seconds, always under no hash,
// so that after a crash the next run asks the cloud again and downloads only
// what was not written.
TEST_F(CatalogSyncTest, ALongRunWritesEveryFewSecondsAndACrashResumesFromTheLastWrite) {
  catalog.setItems(QStringLiteral("products"), someProducts(10));
  catalog.batchLimit = 2;
  struct Expected {
    size_t published;
    size_t stored;
  };
  // Three seconds between steps: the list is written at the third step
  // (six seconds after the first one not written).
  const Expected steps[] = {{2, 0}, {4, 0}, {6, 6}, {8, 6}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i + 1);
    if (i > 0) {
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(3000);
    }
    step(info());
    EXPECT_EQ(state->products().size(), steps[i].published);
    EXPECT_EQ(storedItems("products").size(), steps[i].stored);
    EXPECT_FALSE(storedText("productsHash"));
    EXPECT_TRUE(state->catalogRepository().isPending(QStringLiteral("products")));
  }

  // The process ends with eight products taken in and six written.
  state.reset();
  state = std::make_unique<AppStateModel>();
  AppStateModel::setInstance(state.get());
  state->_loadCachedApiEndpoints();
  server.http().clearRequests();
  step(info());
  const auto requests = catalogRequests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[0].path, QStringLiteral("/productManifest"));
  EXPECT_EQ(Json::parse(requests[1].body.toStdString())["productIds"], Json::array({"p6", "p7"}));
  for (int i = 0; i < 3; ++i) step(info());
  EXPECT_EQ(storedItems("products").size(), 10u);
  EXPECT_EQ(storedText("productsHash"), QStringLiteral("latest-products"));
}

// A few changes in a large list are not worth a rewrite before the run ends,
// however long it takes.
TEST_F(CatalogSyncTest, AFewChangesInALargeListAreWrittenOnlyAtTheRunsEnd) {
  catalog.setItems(QStringLiteral("products"), someProducts(10, 1));
  step(info(QStringLiteral("v1")));
  step(info(QStringLiteral("v1")));
  ASSERT_EQ(storedText("productsHash"), QStringLiteral("v1"));
  auto next = someProducts(10, 1);
  for (int i = 0; i < 3; ++i) next[size_t(i)]["syncHash"] = "changed";
  catalog.setItems(QStringLiteral("products"), next);
  catalog.batchLimit = 1;
  for (int s = 0; s < 3; ++s) {
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(6000);
    step(info(QStringLiteral("v2")));
    EXPECT_EQ(storedItems("products").at(QStringLiteral("p0")), QStringLiteral("h1-0")) << "step " << s + 1;
    EXPECT_FALSE(storedText("productsHash"));
  }
  step(info(QStringLiteral("v2")));
  const auto stored = storedItems("products");
  EXPECT_EQ(stored.at(QStringLiteral("p0")), QStringLiteral("changed"));
  EXPECT_EQ(stored.at(QStringLiteral("p2")), QStringLiteral("changed"));
  EXPECT_EQ(storedText("productsHash"), QStringLiteral("v2"));
}

// A step that fails ends the run: what the run took in before is written,
// and the hash stays deleted.
TEST_F(CatalogSyncTest, AFailedStepWritesWhatTheRunTookInUnderNoHash) {
  catalog.setItems(QStringLiteral("products"), someProducts(6));
  catalog.batchLimit = 2;
  step(info());
  step(info());
  ASSERT_EQ(state->products().size(), 4u);
  ASSERT_FALSE(box("dataBox").containsKey(store::Key("products")));
  catalog.tamperBatch = [](const QString&, Json& r) { r["statusCode"] = 500; };
  step(info());
  EXPECT_FALSE(state->catalogRepository().isPending(QStringLiteral("products")));
  EXPECT_EQ(storedItems("products").size(), 4u);
  EXPECT_FALSE(storedText("productsHash"));
  EXPECT_EQ(state->products().size(), 4u);
}

TEST_F(CatalogSyncTest, ItemsTheManifestDropsOrReportsMissingAreRemoved) {
  catalog.setItems(QStringLiteral("products"), someProducts(5));
  step(info(QStringLiteral("v1")));
  step(info(QStringLiteral("v1")));
  ASSERT_EQ(storedItems("products").size(), 5u);
  auto next = someProducts(5);
  next.erase(next.begin());            // p0 left the cloud
  next[0]["syncHash"] = "changed";     // p1 changed
  catalog.setItems(QStringLiteral("products"), next);
  DebugLogCapture log;
  step(info(QStringLiteral("v2")));
  EXPECT_TRUE(log.contains(QStringLiteral("products sync: downloaded 1; remaining 0; removed 1; 4 saved; has more: true")));
  EXPECT_EQ(state->products().size(), 4u);
  step(info(QStringLiteral("v2")));
  const auto stored = storedItems("products");
  EXPECT_EQ(stored.size(), 4u);
  EXPECT_FALSE(stored.count(QStringLiteral("p0")));
  EXPECT_EQ(stored.at(QStringLiteral("p1")), QStringLiteral("changed"));
}

// Over a large catalog the step's bookkeeping, the encoding of the list and
// the menu caches are done off the UI thread: the results are the same.
TEST_F(CatalogSyncTest, ALargeStoredCatalogTakesOnlyItsChangesByTheSameRules) {
  const int count = 2100;
  Json list = Json::array();
  for (auto p : someProducts(count)) {
    p["_syncHash"] = p["syncHash"];
    list.push_back(p);
  }
  runVoidTask(box("dataBox").safePut(store::Key("products"), store::Value::fromJson(list)));
  runVoidTask(box("cloudInformationBox").safePut(store::Key("productsHash"), store::Value("v1")));
  auto next = someProducts(count);
  next.pop_back();                                             // the last one left the cloud
  for (int i = 5; i < 10; ++i) next[size_t(i)]["syncHash"] = "changed";  // five changed
  catalog.setItems(QStringLiteral("products"), next);
  DebugLogCapture log;
  step(info(QStringLiteral("v2")));
  EXPECT_TRUE(log.contains(
      QStringLiteral("products sync: downloaded 5; remaining 0; removed 1; 2099 saved; has more: true")));
  const auto requests = catalogRequests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(Json::parse(requests[1].body.toStdString())["productIds"],
            Json::array({"p5", "p6", "p7", "p8", "p9"}));
  step(info(QStringLiteral("v2")));
  EXPECT_EQ(storedText("productsHash"), QStringLiteral("v2"));
  const auto stored = storedItems("products");
  EXPECT_EQ(stored.size(), size_t(count - 1));
  EXPECT_EQ(stored.at(QStringLiteral("p7")), QStringLiteral("changed"));
  EXPECT_EQ(stored.at(QStringLiteral("p11")), QStringLiteral("h1-11"));
  EXPECT_FALSE(stored.count(QString(QStringLiteral("p") + QString::number(count - 1))));
  ASSERT_EQ(state->products().size(), size_t(count - 1));
  EXPECT_EQ(state->products()[7]->id, QStringLiteral("p7"));
  EXPECT_NE(state->getProductByRealId(state->products()[2000]->realId.value_or(QString())), nullptr);
}

TEST_F(CatalogSyncTest, StoredItemsWithoutRolesAreDownloadedAgainInTheSameRun) {
  catalog.setItems(QStringLiteral("products"), someProducts(2));
  step(info(QStringLiteral("v1")));
  step(info(QStringLiteral("v1")));
  ASSERT_EQ(storedText("productsHash"), QStringLiteral("v1"));
  // An old store: items without "roles".
  Json list = Json::array();
  for (auto p : someProducts(2)) {
    p.erase("roles");
    p["_syncHash"] = p["syncHash"];
    list.push_back(p);
  }
  runVoidTask(box("dataBox").safePut(store::Key("products"), store::Value::fromJson(list)));
  server.http().clearRequests();
  step(info(QStringLiteral("v1")));
  const auto requests = catalogRequests();
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests[1].path, QStringLiteral("/productBatch"));
  EXPECT_EQ(Json::parse(requests[1].body.toStdString())["productIds"].size(), 2u);
}

TEST_F(CatalogSyncTest, IngredientsStoredWithoutBarcodesAreFetchedAgainOnce) {
  auto demo = standin::CatalogCloud::demo();
  catalog.setItems(QStringLiteral("ingredients"), demo.items(QStringLiteral("ingredients")));
  // The second run confirms the manifest and stores the hash.
  for (int i = 0; i < 2; ++i) runVoidTask(state->loadIngredients(info()));
  ASSERT_EQ(storedText("ingredientsHash"), QStringLiteral("latest-ingredients"));
  // A store written before ingredients carried barcodes.
  Json list = box("dataBox").getJson(store::Key("ingredients"));
  ASSERT_GT(list.size(), 2u);
  list[0].erase("barcodes");
  list[1].erase("barcodes");
  runVoidTask(box("dataBox").safePut(store::Key("ingredients"), store::Value::fromJson(list)));
  server.http().clearRequests();
  runVoidTask(state->loadIngredients(info()));
  const auto requests = catalogRequests();
  ASSERT_EQ(requests.size(), 2) << "the hash went, so the manifest is asked, then the two again";
  EXPECT_EQ(requests[1].path, QStringLiteral("/ingredientBatch"));
  EXPECT_EQ(Json::parse(requests[1].body.toStdString())["ingredientIds"].size(), 2u);
  // The run ends with its confirming manifest and writes the list back.
  runVoidTask(state->loadIngredients(info()));
  for (const Json& stored : box("dataBox").getJson(store::Key("ingredients"))) EXPECT_TRUE(stored.contains("barcodes"));
  EXPECT_EQ(storedText("ingredientsHash"), QStringLiteral("latest-ingredients"));
  server.http().clearRequests();
  runVoidTask(state->loadIngredients(info()));
  EXPECT_TRUE(catalogRequests().isEmpty()) << "repaired once";
}

TEST_F(CatalogSyncTest, NoRequestWhenTheHashMatchesOrTheEmptyListIsStored) {
  runVoidTask(box("cloudInformationBox").safePut(store::Key("productsHash"), store::Value("same")));
  runVoidTask(box("dataBox").safePut(store::Key("products"), store::Value::fromJson(Json::array())));
  step(info(QStringLiteral("same")));
  EXPECT_TRUE(catalogRequests().isEmpty());
  // A missing key does need the cloud.
  runVoidTask(box("dataBox").safeDelete(store::Key("products")));
  step(info(QStringLiteral("same")));
  EXPECT_FALSE(catalogRequests().isEmpty());
}

TEST_F(CatalogSyncTest, EveryRunWithAnUnchangedHashPublishesTheWholeStoredList) {
  catalog.setItems(QStringLiteral("products"), someProducts(5));
  step(info());
  while (state->catalogRepository().isPending(QStringLiteral("products"))) step(info());
  ASSERT_EQ(state->products().size(), 5u);
  const auto fetched = catalogRequests().size();
  // The stored list is read back from what the first run wrote, pass after pass.
  for (int run = 1; run <= 3; ++run) {
    step(info());
    EXPECT_EQ(state->products().size(), 5u) << "run " << run;
  }
  EXPECT_EQ(catalogRequests().size(), fetched);
  EXPECT_EQ(storedItems("products").size(), 5u);
}

TEST_F(CatalogSyncTest, WithoutCloudInformationAKindRunsOnlyWithoutHashAndDeletesItAfterwards) {
  catalog.setItems(QStringLiteral("products"), someProducts(2));
  step(std::nullopt);
  step(std::nullopt);
  EXPECT_EQ(storedItems("products").size(), 2u);
  EXPECT_FALSE(storedText("productsHash"));  // the latest hash is none
}

TEST_F(CatalogSyncTest, AStaleTicketSavesNothingAndTheNextStepDropsTheManifest) {
  catalog.setItems(QStringLiteral("products"), someProducts(60));
  // The token changes while the first batch is outstanding.
  catalog.tamperBatch = [this](const QString&, Json&) {
    box("cloudInformationBox").put(store::Key("terminalToken"), store::Value("terminal-token-2"));
  };
  step(info());
  EXPECT_FALSE(box("dataBox").containsKey(store::Key("products")));
  EXPECT_TRUE(state->products().empty());
  catalog.tamperBatch = nullptr;
  server.http().clearRequests();
  step(info());
  const auto requests = catalogRequests();
  ASSERT_GE(requests.size(), 1);
  EXPECT_EQ(requests[0].path, QStringLiteral("/productManifest"));
}

TEST_F(CatalogSyncTest, ResetEmptiesEveryKindAndMakesRunningStepsStale) {
  catalog.setItems(QStringLiteral("products"), someProducts(3));
  step(info());
  step(info());
  ASSERT_EQ(state->products().size(), 3u);
  const qint64 before = state->catalogGeneration();
  state->setNextFullSyncAt(appClock().now().addMicroseconds(15'000'000));
  runVoidTask(state->resetCatalogs());
  EXPECT_GT(state->catalogGeneration(), before);
  EXPECT_TRUE(state->products().empty());
  EXPECT_FALSE(box("dataBox").containsKey(store::Key("products")));
  EXPECT_FALSE(storedText("productsHash"));
  EXPECT_LE(state->nextFullSyncAt().microsecondsSinceEpoch(), appClock().now().microsecondsSinceEpoch())
      << "the next tick runs a full pass";
}

// A screen's reload during a running step ends at once; a reset while the
// step waits for its batch makes the step save and publish nothing.
TEST_F(CatalogSyncTest, AResetDuringAStepLeavesTheListsEmpty) {
  catalog.setItems(QStringLiteral("products"), someProducts(5));
  std::optional<QCoro::Task<void>> reset;
  bool secondCallEndedAtOnce = false;
  catalog.tamperBatch = [&](const QString&, Json&) {
    if (reset) return;
    auto second = state->loadProducts(info());
    secondCallEndedAtOnce = second.isReady();
    reset.emplace(state->resetCatalogs());
  };
  step(info());
  ASSERT_TRUE(reset);
  runVoidTask(std::move(*reset));
  EXPECT_TRUE(secondCallEndedAtOnce);
  EXPECT_EQ(catalogRequests().size(), 2);
  EXPECT_TRUE(state->products().empty());
  EXPECT_FALSE(box("dataBox").containsKey(store::Key("products")));
  EXPECT_FALSE(storedText("productsHash"));
}

// Products save only without a check edit in the last 3 s and with no
// operation of this terminal waiting; they publish only without the edit.
// Preparations always save and publish.
TEST_F(CatalogSyncTest, ProductsHoldBackAfterACheckEditAndWhileOperationsWait) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    bool productsSaved;
    bool productsPublished;
  };
  const Case cases[] = {
      {"nothing holds back", [] {}, true, true},
      {"a check edited 1 s ago",
       [this] { state->setLastUpdateTime(appClock().now().addMicroseconds(-1'000'000)); }, false, false},
      {"a check edited 4 s ago",
       [this] { state->setLastUpdateTime(appClock().now().addMicroseconds(-4'000'000)); }, true, true},
      {"an operation of this terminal waits",
       [this] { box("pendingOperationsBox").put(store::Key("T1_op-1"), store::Value("queued")); }, false, true},
      {"only another terminal's operation waits",
       [this] { box("pendingOperationsBox").put(store::Key("T2_op-1"), store::Value("queued")); }, true, true},
  };
  auto demo = standin::CatalogCloud::demo();
  catalog.setItems(QStringLiteral("products"), someProducts(3));
  catalog.setItems(QStringLiteral("preparations"), demo.items(QStringLiteral("preparations")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runVoidTask(state->resetCatalogs());
    runVoidTask(box("pendingOperationsBox").safeDelete(store::Key("T1_op-1")));
    runVoidTask(box("pendingOperationsBox").safeDelete(store::Key("T2_op-1")));
    runVoidTask(box("cloudInformationBox").safePut(store::Key("terminalId"), store::Value("T1")));
    state->setLastUpdateTime(appClock().now().addMicroseconds(-60'000'000));
    // A marker list in memory shows whether the step published.
    state->setProducts({sales::Product::fromJson({{"name", "marker"}, {"realId", "m"}}, QStringLiteral("m"))});
    c.setUp();
    step(info());
    step(info());  // the confirming step ends the run and writes its list
    EXPECT_EQ(storedItems("products").size(), c.productsSaved ? 3u : 0u);
    if (c.productsPublished) {
      EXPECT_EQ(state->products().size(), c.productsSaved ? 3u : 0u);
    } else {
      ASSERT_EQ(state->products().size(), 1u);
      EXPECT_EQ(state->products()[0]->name, QStringLiteral("marker"));
    }
    runVoidTask(state->loadPreparations(info()));
    runVoidTask(state->loadPreparations(info()));
    EXPECT_EQ(storedItems("preparations").size(), demo.items(QStringLiteral("preparations")).size());
    EXPECT_EQ(state->preparations().size(), demo.items(QStringLiteral("preparations")).size());
  }
}

// A loader tells the catalog's screens when it starts and ends; inside a full
// pass only when it ends (a menu opened before the pass ends shows what the
// step published), and no screen of another area hears it.
TEST_F(CatalogSyncTest, ALoaderNotifiesItsEndInsideAFullPass) {
  catalog.setItems(QStringLiteral("products"), someProducts(3));
  int notices = 0;
  int others = 0;
  state->addListener([&notices] { ++notices; }, area::catalog);
  state->addListener([&others] { ++others; }, area::checks | area::floorPlan | area::kitchen);
  step(info());
  EXPECT_EQ(notices, 2);
  state->_startSync();
  notices = 0;
  step(info());
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(others, 0);
}

TEST_F(CatalogSyncTest, TheOtherThreeKindsFollowTheirOwnManifests) {
  auto demo = standin::CatalogCloud::demo();
  for (const char* kind : {"modifiers", "preparations", "ingredients"})
    catalog.setItems(QString::fromLatin1(kind), demo.items(QString::fromLatin1(kind)));
  for (int i = 0; i < 2; ++i) {
    runVoidTask(state->loadModifiers(info()));
    runVoidTask(state->loadPreparations(info()));
    runVoidTask(state->loadIngredients(info()));
  }
  EXPECT_EQ(state->modifiers().size(), demo.items(QStringLiteral("modifiers")).size());
  EXPECT_EQ(state->preparations().size(), demo.items(QStringLiteral("preparations")).size());
  EXPECT_EQ(state->ingredients().size(), demo.items(QStringLiteral("ingredients")).size());
  EXPECT_EQ(storedText("modifiersHash"), QStringLiteral("latest-modifiers"));
  EXPECT_EQ(storedText("preparationsHash"), QStringLiteral("latest-preparations"));
  EXPECT_EQ(storedText("ingredientsHash"), QStringLiteral("latest-ingredients"));
}

// The catalog requests in order: "manifest", or the ids a batch asked for.
std::string requestTrail(const QList<standin::HttpRequest>& requests) {
  QStringList out;
  for (const auto& r : requests) {
    if (r.path.endsWith(QLatin1String("Manifest"))) {
      out << QStringLiteral("manifest");
      continue;
    }
    const Json body = Json::parse(r.body.toStdString());
    QStringList ids;
    for (const auto& id : body.at("productIds")) ids << qs(id.get<std::string>());
    out << ids.join(u',');
  }
  return out.join(u" | ").toStdString();
}

std::string productIds(const sales::ProductList& products) {
  QStringList out;
  for (const auto& p : products) out << p->id;
  return out.join(u',').toStdString();
}

// The cloud changes in the middle of a run: the run goes on with the manifest
// it holds (a batch brings an item's new hash, or reports it missing), and
// the confirming manifest picks up what changed among the items already held.
TEST_F(CatalogSyncTest, ARunFollowsACloudThatChangesUnderIt) {
  catalog.setItems(QStringLiteral("products"), someProducts(10));
  catalog.batchLimit = 2;
  step(info());
  step(info());
  ASSERT_EQ(state->products().size(), 4u);
  auto next = someProducts(11);
  next[1]["syncHash"] = "changed";  // held already
  next[6]["syncHash"] = "changed";  // not yet fetched
  next.erase(next.begin() + 5);     // not yet fetched
  next.erase(next.begin() + 2);     // held already
  catalog.setItems(QStringLiteral("products"), next);
  DebugLogCapture log;
  for (int s = 0; s < 5; ++s) step(info());
  EXPECT_FALSE(state->catalogRepository().isPending(QStringLiteral("products")));
  EXPECT_EQ(requestTrail(catalogRequests()),
            "manifest | p0,p1 | p2,p3 | p4,p5 | p6,p7 | p8,p9 | manifest | p1,p10 | manifest");
  for (const char* line : {"downloaded 1; remaining 4; removed 0; 5 saved; has more: true",
                           "downloaded 2; remaining 0; removed 0; 9 saved; has more: true",
                           "downloaded 2; remaining 0; removed 1; 9 saved; has more: true",
                           "downloaded 0; remaining 0; removed 0; 9 saved; has more: false"})
    EXPECT_TRUE(log.contains(u"products sync: " + QString::fromLatin1(line))) << line;
  EXPECT_EQ(productIds(state->products()), "p0,p1,p3,p4,p6,p7,p8,p9,p10");
  const auto stored = storedItems("products");
  EXPECT_EQ(stored.size(), 9u);
  EXPECT_EQ(stored.at(QStringLiteral("p1")), QStringLiteral("changed"));
  EXPECT_EQ(stored.at(QStringLiteral("p6")), QStringLiteral("changed"));
  EXPECT_EQ(stored.at(QStringLiteral("p10")), QStringLiteral("h1-10"));
  EXPECT_EQ(storedText("productsHash"), QStringLiteral("latest-products"));
}

// A run that stops part-way and starts again picks up where the kept state
// says, and asks again for the ids of a step whose outcome was lost (here a
// batch that reports p5 gone from the cloud).
TEST_F(CatalogSyncTest, ARunInterruptedPartWayResumesFromWhatItKept) {
  struct Case {
    const char* name;
    std::function<void()> interrupt;  // set up before the third step
    std::string trail;
    size_t publishedAfterInterruption;
    size_t storedAfterInterruption;
  };
  const Case cases[] = {
      {"the reply fails: what was taken in is written, the manifest is kept",
       [this] { catalog.tamperBatch = [](const QString&, Json& r) { r["statusCode"] = 500; }; },
       "manifest | p0,p1 | p2,p3 | p4,p5 | p4,p5 | p6,p7 | manifest", 4, 4},
      {"the session changes and comes back: the step's batch is asked for again",
       [this] {
         catalog.tamperBatch = [this](const QString&, Json&) {
           box("cloudInformationBox").put(store::Key("terminalToken"), store::Value("terminal-token-2"));
         };
       },
       "manifest | p0,p1 | p2,p3 | p4,p5 | p4,p5 | p6,p7 | manifest", 4, 0},
      {"the kind is invalidated: a fresh manifest, from the stored list",
       [this] {
         catalog.tamperBatch = [this](const QString&, Json&) {
           state->catalogRepository().invalidate(QStringLiteral("products"));
         };
       },
       "manifest | p0,p1 | p2,p3 | p4,p5 | manifest | p0,p1 | p2,p3 | p4,p6 | p7 | manifest", 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runVoidTask(state->resetCatalogs());
    server.http().clearRequests();
    catalog.tamperBatch = nullptr;
    catalog.setItems(QStringLiteral("products"), someProducts(8));
    catalog.batchLimit = 2;
    step(info());
    step(info());
    auto withoutP5 = someProducts(8);
    withoutP5.erase(withoutP5.begin() + 5);
    catalog.setItems(QStringLiteral("products"), withoutP5);
    c.interrupt();
    step(info());
    catalog.tamperBatch = nullptr;
    signIn(QStringLiteral("demo"), QStringLiteral("terminal-token-1"));
    EXPECT_EQ(state->products().size(), c.publishedAfterInterruption);
    EXPECT_EQ(storedItems("products").size(), c.storedAfterInterruption);
    for (int s = 0; s < 8 && (s == 0 || state->catalogRepository().isPending(QStringLiteral("products"))); ++s)
      step(info());
    EXPECT_EQ(requestTrail(catalogRequests()), c.trail);
    EXPECT_EQ(productIds(state->products()), "p0,p1,p2,p3,p4,p6,p7");
    EXPECT_EQ(storedItems("products").size(), 7u);
    EXPECT_EQ(storedText("productsHash"), QStringLiteral("latest-products"));
  }
}

// Between two steps the stored list is rewritten by someone else: the next
// step goes by the list as it now is, not by what the run kept.
TEST_F(CatalogSyncTest, AStoredListRewrittenBetweenStepsIsTakenInAgain) {
  catalog.setItems(QStringLiteral("products"), someProducts(10));
  catalog.batchLimit = 2;
  for (int s = 0; s < 3; ++s) {
    if (s > 0) {
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(3000);
    }
    step(info());
  }
  ASSERT_EQ(storedItems("products").size(), 6u) << "the third step writes the list";
  // p1 loses its hash, p3 is gone.
  Json list = Json::array();
  for (auto p : someProducts(6)) {
    if (p["_id"] == "p3") continue;
    if (p["_id"] != "p1") p["_syncHash"] = p["syncHash"];
    list.push_back(p);
  }
  runVoidTask(box("dataBox").safePut(store::Key("products"), store::Value::fromJson(list)));
  server.http().clearRequests();
  for (int s = 0; s < 4; ++s) step(info());
  EXPECT_EQ(requestTrail(catalogRequests()), "p1,p3 | p6,p7 | p8,p9 | manifest");
  EXPECT_EQ(storedItems("products").size(), 10u);
  EXPECT_EQ(storedText("productsHash"), QStringLiteral("latest-products"));
}

}  // namespace
}  // namespace zelmora::testing
