// Availability edits, barcode edits and marking-code checks.
#include "catalog_fixture.h"

#include "relay_box/relay_box_stand_in.h"
#include "services/catalog/products_repository.h"

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using Json = nlohmann::ordered_json;

class CatalogEditsTest : public CatalogFixture {
 protected:
  std::shared_ptr<sales::Product> menuProduct() {
    // Replaces the whole product list and returns the very object the state holds. It has no
    // availableMap, so a test starts with no entry for any organization.
    state->setProducts({sales::Product::fromJson({{"name", "Капучино"}, {"realId", "cap"}}, QStringLiteral("cap"))});
    return state->products()[0];
  }
  static std::optional<bool> availability(const sales::Product& p, const char* org) {
    // An absent map or entry gives nullopt, which is not the same as false. The check also has to
    // come first, because reading a missing key of a const JSON object is undefined.
    if (!p.availableMap || !p.availableMap->contains(org)) return std::nullopt;
    return (*p.availableMap)[org].get<bool>();
  }
};

TEST_F(CatalogEditsTest, AnAcceptedEditKeepsTheNewValueARefusedOnePutsItBack) {
  struct Case {
    int status;
    bool ok;
    std::optional<bool> after;
  };
  // The product starts without an entry, so after a refusal the expected value is nullopt: the
  // entry has to disappear again, and false would be wrong. The accepted edit leaves true.
  const Case cases[] = {{200, true, true}, {403, false, std::nullopt}, {401, false, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    auto p = menuProduct();
    catalog.editStatus = c.status;
    auto result = runTask(state->setProductAvailability(p, QStringLiteral("org1"), true), std::chrono::seconds(15));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->ok, c.ok);
    EXPECT_EQ(availability(*p, "org1"), c.after);
    EXPECT_EQ(result->message.isEmpty(), c.ok);
    ASSERT_FALSE(catalog.productEdits.empty());
    EXPECT_EQ(catalog.productEdits.back()["organizationId"], "org1");
    // Checked for the refused cases too: the request carries the new value although the product in
    // memory has gone back to the old one.
    EXPECT_EQ(catalog.productEdits.back()["product"]["availableMap"]["org1"], true);
  }
  EXPECT_FALSE(state->canWeSyncDataWithoutGlitch());  // the passes hold back after a toggle
}

TEST_F(CatalogEditsTest, EditsOfOneProductGoOneAfterAnother) {
  auto p = menuProduct();
  // The first edit is answered slowly; the second must not overtake it.
  server.http().queue("POST", QStringLiteral("/product"), standin::HttpAnswer{200, {}, R"({"result":"success"})", 400, false, false});
  server.route("POST", QStringLiteral("/product"), standin::HttpAnswer::json(R"({"result":"success"})"));
  auto first = state->setProductAvailability(p, QStringLiteral("org1"), true);
  auto second = state->setProductAvailability(p, QStringLiteral("org1"), false);
  ASSERT_TRUE(runTask(std::move(first), std::chrono::seconds(15)));
  ASSERT_TRUE(runTask(std::move(second), std::chrono::seconds(15)));
  const auto requests = server.http().requestsTo(QStringLiteral("/product"));
  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(Json::parse(requests[0].body.toStdString())["product"]["availableMap"]["org1"], true);
  EXPECT_EQ(Json::parse(requests[1].body.toStdString())["product"]["availableMap"]["org1"], false);
  // The first answer is held back for 400 ms and the limit is 350, which leaves 50 ms for timing
  // differences. Sent side by side, the two requests would arrive almost together.
  EXPECT_GE(requests[1].receivedAtMs, requests[0].receivedAtMs + 350);
  EXPECT_EQ(availability(*p, "org1"), false);
}

TEST_F(CatalogEditsTest, AFailedEditDoesNotUndoALaterOne) {
  auto p = menuProduct();
  server.http().queue("POST", QStringLiteral("/product"), standin::HttpAnswer{403, {}, "{}", 200, false, false});
  server.route("POST", QStringLiteral("/product"), standin::HttpAnswer::json(R"({"result":"success"})"));
  auto first = state->setProductAvailability(p, QStringLiteral("org1"), true);
  auto second = state->setProductAvailability(p, QStringLiteral("org1"), false);
  // The third edit sets the same value as the first. When the first is refused, comparing the
  // current value with its own would therefore not be enough to tell that a later edit has taken
  // over, and putting back the missing entry would lose it.
  auto third = state->setProductAvailability(p, QStringLiteral("org1"), true);
  auto r1 = runTask(std::move(first), std::chrono::seconds(15));
  ASSERT_TRUE(r1);
  EXPECT_FALSE(r1->ok);
  ASSERT_TRUE(runTask(std::move(second), std::chrono::seconds(15)));
  ASSERT_TRUE(runTask(std::move(third), std::chrono::seconds(15)));
  EXPECT_EQ(availability(*p, "org1"), true);
}

TEST_F(CatalogEditsTest, AModifierOptionEditSendsTheWholeGroupAndIsPutBackOnRefusal) {
  state->setModifiers({sales::Modifier::fromJson(
      {{"realId", "g"}, {"name", "Сироп"},
       {"options", {{{"name", "Ваниль"}, {"availableMap", {{"org1", true}}}}, {{"name", "Карамель"}}}}},
      QStringLiteral("g"))});
  auto group = state->modifiers()[0];
  catalog.editStatus = 403;
  // Only the first of the two options is edited, yet both must be in the request. After the 403
  // its entry is true again, the value it had before.
  auto r = runTask(state->setModifierOptionAvailability(group, group->options[0], QStringLiteral("org1"), false),
                   std::chrono::seconds(15));
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->ok);
  EXPECT_EQ((*group->options[0]->availableMap)["org1"], true);
  ASSERT_EQ(catalog.modifierEdits.size(), 1u);
  EXPECT_EQ(catalog.modifierEdits[0]["modifier"]["options"].size(), 2u);
}

TEST_F(CatalogEditsTest, BarcodeRowsComeBackOrNothingOnFailure) {
  const Json rows = Json::array({{{"productId", "cap"}, {"barcode", "123"}, {"productName", "Капучино"}, {"hidden", false}}});
  auto saved = runTask(state->productsRepository().updateBarcodes(server.host(), rows, QStringLiteral("org1")),
                       std::chrono::seconds(15));
  // There are two layers: the outer value says that the task ended in time, the inner one that the
  // service accepted the rows.
  ASSERT_TRUE(saved && *saved);
  ASSERT_EQ((*saved)->size(), 1u);
  EXPECT_EQ((**saved)[0]["barcode"], "123");
  catalog.editStatus = 403;
  saved = runTask(state->productsRepository().updateBarcodes(server.host(), rows, QStringLiteral("org1")),
                  std::chrono::seconds(15));
  ASSERT_TRUE(saved);
  EXPECT_FALSE(*saved) << "a refusal is not an empty answer";
  // An answer nested past the readers' bound reads as no rows, like any unreadable answer.
  catalog.editStatus = 200;
  // As many closing brackets as opening ones keep the text valid JSON, so the depth alone makes it
  // unreadable. The good barcode beside it is lost too, since the answer is dropped as a whole.
  const std::string deep = std::string(maxJsonDepth + 8, '[') + std::string(maxJsonDepth + 8, ']');
  server.http().queue("POST", QStringLiteral("/productBarcodes"),
                      standin::HttpAnswer::json(QByteArray::fromStdString(R"([{"barcode":"123","x":)" + deep + "}]")));
  saved = runTask(state->productsRepository().updateBarcodes(server.host(), rows, QStringLiteral("org1")),
                  std::chrono::seconds(15));
  ASSERT_TRUE(saved && *saved);
  EXPECT_TRUE((*saved)->empty());
}

TEST_F(CatalogEditsTest, TheMarkingServiceGetsOnlyItsOwnHeaders) {
  // A second service, separate from the fixture's server, stands for an outside address, so its
  // log shows exactly what such a host receives.
  standin::CloudStandIn service;
  ASSERT_NE(service.start(), 0);
  service.route("POST", QStringLiteral("/api/v4/true-api/codes/check"),
                standin::HttpAnswer::json(R"({"code":0,"codes":[]})"));
  catalog::ProductsRepository repo;
  auto answer = runTask(repo.checkKmCodeAllowance(u"https://" + service.host(), QStringLiteral("0104601234567890"),
                                                  QStringLiteral("secret-key")),
                        std::chrono::seconds(15));
  ASSERT_TRUE(answer);
  ASSERT_TRUE(*answer);
  EXPECT_EQ((**answer)["codes"], Json::array());
  const auto requests = service.http().requestsTo(QStringLiteral("/api/v4/true-api/codes/check"));
  ASSERT_EQ(requests.size(), 1);
  const auto& r = requests[0];
  EXPECT_EQ(r.header("X-API-KEY"), QByteArray("secret-key"));
  EXPECT_EQ(r.header("Content-Type"), QByteArray("application/json"));
  // The headers and query parameters meant for the program's own cloud must not travel to this
  // service; the key passed in is the one credential it gets.
  EXPECT_FALSE(r.hasHeader("Authorization"));
  EXPECT_FALSE(r.hasHeader("X-Zelmora-Client"));
  EXPECT_FALSE(r.hasHeader("X-Zelmora-Organization-Id"));
  EXPECT_TRUE(r.url.query().isEmpty());
  EXPECT_EQ(Json::parse(r.body.toStdString()), (Json{{"codes", {"0104601234567890"}}}));

  // The body is still valid JSON, so it is the status that turns the answer into nothing.
  service.route("POST", QStringLiteral("/api/v4/true-api/codes/check"), standin::HttpAnswer::json("{}", 403));
  answer = runTask(repo.checkKmCodeAllowance(service.host(), QStringLiteral("x"), QStringLiteral("k")),
                   std::chrono::seconds(15));
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer);
}

TEST_F(CatalogEditsTest, TheRelayBoxAnswersTheFirstCodeResponseOrNothing) {
  standin::RelayBoxStandIn box;
  ASSERT_NE(box.start(), 0);
  catalog::ProductsRepository repo;
  const QString ip = QStringLiteral("127.0.0.1");
  const QString port = QString::number(box.port());
  auto answer = runTask(repo.checkKmCodeAllowanceTspiot(QStringLiteral("SOLD-1"), ip, port), std::chrono::seconds(15));
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((**answer)["codes"][0]["sold"], true);
  // The body holds the code in encoded form, not as the text that was passed in.
  const auto sent = Json::parse(box.http().requestsTo(QStringLiteral("/checkProductMarkWithTspiot"))[0].body.toStdString());
  EXPECT_EQ(sent, (Json{{"code", "U09MRC0x"}}));

  struct Case {
    const char* name;
    standin::HttpAnswer answer;
  };
  // The three cases fail at different points: no first element to return, a body that cannot be
  // parsed, and a usable body under a failing status, which must not be read.
  const Case cases[] = {{"empty codesResponse", standin::HttpAnswer::json(R"({"codesResponse":[]})")},
                        {"not JSON", standin::HttpAnswer::text("oops")},
                        {"status 500", standin::HttpAnswer::json(R"({"codesResponse":[{"code":0}]})", 500)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box.http().on("POST", QStringLiteral("/checkProductMarkWithTspiot"), c.answer);
    answer = runTask(repo.checkKmCodeAllowanceTspiot(QStringLiteral("X"), ip, port), std::chrono::seconds(15));
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
  }
}

}  // namespace
}  // namespace zelmora::testing
