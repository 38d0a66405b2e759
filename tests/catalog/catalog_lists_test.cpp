// Whole-list catalog loads gated by their hashes.
#include "catalog_fixture.h"

#include "services/catalog/catalog_list_repositories.h"
#include "support/fake_clock_drive.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace zelmora::testing {
namespace {

using Json = nlohmann::ordered_json;

// Drives the state object's five whole-list loaders (categories, coupons, discounts, measurement
// items, cooking places) against the loopback cloud. Each loader compares the latest hash handed
// in through info() with the one kept in cloudInformationBox, and fetches when they differ. The
// tests then look at three places that must agree: the list published by the state, the requests
// the server counted, and the list and hash left in the boxes. They cover the plain fetch, a hash
// without its list, a failed write, a refused fetch, a timeout and items without an id.
class CatalogListsTest : public CatalogFixture {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because it starts the server and installs the catalog on
    // it; the lists are filled afterwards.
    CatalogFixture::SetUp();
    auto demo = standin::CatalogCloud::demo();
    for (const char* key : {"categories", "coupons", "discounts", "measurementItems", "cookingPlaces"})
      catalog.list(QString::fromLatin1(key)) = demo.list(QString::fromLatin1(key));
  }
  // Counts from the last clearRequests() on, or from the start of the test if there was none.
  int requestsTo(const char* path) { return int(server.http().requestsTo(QString::fromLatin1(path)).size()); }
};

TEST_F(CatalogListsTest, AFetchStoresListAndHashAndAnEqualHashAsksNothing) {
  runVoidTask(state->loadCategories(info()));
  runVoidTask(state->loadCoupons(info()));
  runVoidTask(state->loadDiscounts(info()));
  runVoidTask(state->loadMeasurementItems(info()));
  runVoidTask(state->loadCookingPlaces(info()));
  EXPECT_EQ(state->categories().size(), catalog.list(QStringLiteral("categories")).size());
  EXPECT_EQ(state->coupons().size(), 2u);
  EXPECT_EQ(state->discounts().size(), catalog.list(QStringLiteral("discounts")).size());
  EXPECT_EQ(state->measurementItems().size(), 5u);
  EXPECT_EQ(state->cookingPlaces().size(), 4u);
  // The stored hash is the text that info() passed in as the latest one.
  EXPECT_EQ(storedText("categoriesHash"), QStringLiteral("latest-categories"));
  EXPECT_EQ(storedText("couponsHash"), QStringLiteral("latest-coupons"));
  EXPECT_EQ(storedText("cookingPlacesHash"), QStringLiteral("latest-cp"));
  EXPECT_TRUE(waitUntil([&] { return box("dataBox").containsKey(store::Key("cookingPlaces")); }, std::chrono::seconds(5)));

  // From here on only the second pass is counted. Counts cannot be negative, so a sum of 0 below
  // means that neither path was asked.
  server.http().clearRequests();
  runVoidTask(state->loadCategories(info()));
  runVoidTask(state->loadCoupons(info()));
  EXPECT_EQ(requestsTo("/category") + requestsTo("/coupon"), 0);
  EXPECT_EQ(state->categories().size(), catalog.list(QStringLiteral("categories")).size());
}

TEST_F(CatalogListsTest, AnEqualHashWithAnEmptyCopyReloadsOnlyThreeOfTheLists) {
  // Plants hashes with no lists beside them: nothing has been loaded yet in this test.
  for (const char* key : {"categoriesHash", "couponsHash", "discountsHash", "measurementItemsHash", "cookingPlacesHash"})
    runVoidTask(box("cloudInformationBox").safePut(store::Key(key), store::Value("same")));
  CloudInformation i = info();
  i.latestCategoriesHash = i.latestCouponsHash = i.latestDiscountsHash = i.latestMeasurementItemsHash =
      i.latestCookingPlacesHash = QStringLiteral("same");
  runVoidTask(state->loadCategories(i));
  runVoidTask(state->loadCoupons(i));
  runVoidTask(state->loadDiscounts(i));
  runVoidTask(state->loadMeasurementItems(i));
  runVoidTask(state->loadCookingPlaces(i));
  // Categories, measurement items and cooking places also look at whether their copy is empty, and
  // fetch despite the equal hash. Coupons and discounts go by the hash alone, so they stay empty
  // without a request.
  EXPECT_EQ(requestsTo("/category"), 1);
  EXPECT_EQ(requestsTo("/measurementItem"), 1);
  EXPECT_EQ(requestsTo("/cookingPlace"), 1);
  EXPECT_EQ(requestsTo("/coupon"), 0);
  EXPECT_EQ(requestsTo("/discount"), 0);
}

// The list goes to disk before its hash: when the list cannot be written, the
// new hash must not be stored over the old list.
TEST_F(CatalogListsTest, AListThatCouldNotBeWrittenGetsNoHash) {
  struct Case {
    const char* key;
    const char* path;
    const char* hashKey;
    // A function, not a ready task: a QCoro task starts running when it is created, so tasks built
    // in the table would fetch and write before the size limit is in force.
    std::function<QCoro::Task<void>()> load;
  };
  const Case cases[] = {
      {"categories", "/category", "categoriesHash", [this] { return state->loadCategories(info()); }},
      {"coupons", "/coupon", "couponsHash", [this] { return state->loadCoupons(info()); }},
      {"discounts", "/discount", "discountsHash", [this] { return state->loadDiscounts(info()); }},
      {"measurementItems", "/measurementItem", "measurementItemsHash",
       [this] { return state->loadMeasurementItems(info()); }},
      {"cookingPlaces", "/cookingPlace", "cookingPlacesHash", [this] { return state->loadCookingPlaces(info()); }},
  };
  // The data box is made larger than the cloud information box, so that a
  // limit at its size fails every data-box write and lets the hashes through.
  runVoidTask(box("dataBox").safePut(store::Key("padding"), store::Value(QString(64 * 1024, u'x'))));
  const QString dataFile = QDir(dir.path()).filePath(QStringLiteral("databox.hive"));
  // Measured after the padding is written, since the limit below is derived from this size.
  const qint64 dataBytes = QFileInfo(dataFile).size();
  ASSERT_GT(dataBytes, 64 * 1024);
  // Leaves the hash file ample room under the limit: with a data box of 66,000 bytes it must be
  // smaller than 16,500.
  ASSERT_LT(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("cloudinformationbox.hive"))).size(), dataBytes / 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    bool failed = false;
    {
      // Lives only in this inner block, so the expectations below run after the limit object is
      // destroyed.
      FileSizeLimit limit(rlim_t(dataBytes + 16));
      ASSERT_TRUE(limit.set());
      try {
        runVoidTask(c.load());
      } catch (const store::BoxError&) {
        failed = true;
      }
    }
    EXPECT_TRUE(failed) << "the failed write reaches the full pass";
    // Exactly one request shows that the fetch itself took place and that the failure came after
    // it.
    EXPECT_EQ(requestsTo(c.path), 1);
    EXPECT_FALSE(box("dataBox").containsKey(store::Key(c.key)));
    // An absence cannot be waited for, so a late hash write gets 50 ms to show itself before the
    // check.
    pumpEvents(std::chrono::milliseconds(50));
    EXPECT_FALSE(storedText(c.hashKey));
  }
}

TEST_F(CatalogListsTest, RefusedFetchesPublishTheStoredCopy) {
  runVoidTask(state->loadCategories(info(QStringLiteral("x"))));
  runVoidTask(state->loadCoupons(info()));
  ASSERT_FALSE(state->categories().empty());
  struct Case {
    const char* path;
    const char* hashKey;
    // Whether a hash is still stored after the refusal: categories lose theirs, coupons keep it.
    bool hashKept;
  };
  const Case cases[] = {{"/category", "categoriesHash", false}, {"/coupon", "couponsHash", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    server.route("GET", QString::fromLatin1(c.path), standin::HttpAnswer::json(R"({"error":"boom"})", 403));
    // The first case leaves this false, so it is raised again each time; otherwise the check below
    // would pass for coupons without their fetch having lowered it.
    state->setCloudConnectionAlive(true);
    CloudInformation changed = info();
    // Differs from the hashes stored by the two loads above, which forces a fetch.
    changed.latestCategoriesHash = changed.latestCouponsHash = QStringLiteral("changed");
    if (QLatin1String(c.path) == QLatin1String("/category")) {
      runVoidTask(state->loadCategories(changed));
      EXPECT_FALSE(state->categories().empty());
    } else {
      runVoidTask(state->loadCoupons(changed));
      EXPECT_EQ(state->coupons().size(), 2u);
    }
    EXPECT_FALSE(state->cloudConnectionAlive());
    // Compares presence only: for categories it waits until the hash is gone, for coupons it is
    // satisfied by any stored text.
    EXPECT_TRUE(waitUntil([&] { return storedText(c.hashKey).has_value() == c.hashKept; }, std::chrono::seconds(5)));
  }
}

TEST_F(CatalogListsTest, ASlowCategoryFetchGivesUpAfterFiveSeconds) {
  server.route("GET", QStringLiteral("/category"), standin::HttpAnswer{200, {}, "{}", 0, true, false});
  auto task = state->loadCategories(info());
  // Lets the request get on its way in real time before the fake clock moves.
  pumpEvents(std::chrono::milliseconds(200));
  zelmora::testing::awaitCallsBeforeFakeStep();
  // One millisecond past the five-second limit, on the fake clock, so the test does not really
  // wait that long.
  clock.advanceMs(5001);
  ASSERT_TRUE(runVoidTask(std::move(task)));
  EXPECT_FALSE(state->cloudConnectionAlive());
  EXPECT_FALSE(storedText("categoriesHash"));
}

// The same defect has two outcomes: the discount is published with an empty id, while the category
// load ends with no list and no hash, so the next pass asks the cloud again.
TEST_F(CatalogListsTest, ADiscountMayLackItsIdACategoryMayNot) {
  catalog.list(QStringLiteral("discounts")) = Json::array({{{"name", "Без id"}, {"type", "percentage"}, {"amount", 5}}});
  catalog.list(QStringLiteral("categories")) = Json::array({{{"name", "Без id"}, {"cloudPrefix", "demo"}}});
  runVoidTask(state->loadDiscounts(info()));
  runVoidTask(state->loadCategories(info()));
  ASSERT_EQ(state->discounts().size(), 1u);
  EXPECT_FALSE(state->discounts()[0]->id);
  EXPECT_TRUE(state->categories().empty());
  EXPECT_FALSE(storedText("categoriesHash"));
}

}  // namespace
}  // namespace zelmora::testing
