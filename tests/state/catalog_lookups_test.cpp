// Catalog caches, lookups and searches over lists in memory.
#include "support/app_state_fixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using Json = nlohmann::ordered_json;

// The id goes in twice, as realId and as the object's own id, so both kinds of lookup can be
// checked against it. Keys in extra are written last and replace a default of the same name.
std::shared_ptr<sales::Product> product(const char* id, const char* name, Json extra = Json::object()) {
  Json j = {{"name", name}, {"realId", id}};
  for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
  return sales::Product::fromJson(j, QString::fromLatin1(id));
}

std::shared_ptr<sales::ProductCategory> category(const char* id, const char* name, Json extra = Json::object()) {
  Json j = {{"name", name}, {"cloudPrefix", "demo"}};
  for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
  return sales::ProductCategory::fromJson(j, QString::fromLatin1(id));
}

// Keeps the list's order, so comparing the result checks sorting as well as which products are
// present.
QStringList names(const sales::ProductList& list) {
  QStringList out;
  for (const auto& p : list) out.push_back(p->name);
  return out;
}

class CatalogLookupsTest : public AppStateFixture {
 protected:
  // The role id is what the "roles" lists of products and ingredients are matched with. It is also
  // part of the member's id, so signing in another role means another member and not the same one
  // changed.
  void signInStaff(const char* roleId) {
    auto member = std::make_shared<sales::StaffMember>();
    member->id = QStringLiteral("staff-") + QString::fromLatin1(roleId);
    member->name = QStringLiteral("Анна");
    member->roleId = QString::fromLatin1(roleId);
    member->accessModules = std::make_shared<Json>(Json::object());
    state->setAuthenticatedStaffMember(member);
  }
  // The put has finished when this returns, so the very next getter call already sees the new
  // organization.
  void storeTerminalOrganization(const char* id) {
    runVoidTask(box("cloudInformationBox").safePut(store::Key("terminalOrganization"), store::Value(id)));
  }
};

TEST_F(CatalogLookupsTest, NormalizeToGtin14) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Digits are padded on the left to 14, so "123" gets eleven zeros and a 13-digit code gets one.
  // The 16-digit input loses its leading "01", which leaves exactly 14. Text with another
  // character in it comes back unchanged, and an empty string stays empty instead of turning into
  // fourteen zeros.
  const Case cases[] = {{"123", "00000000000123"},
                        {"0104601234567890", "04601234567890"},
                        {"46A1", "46A1"},
                        {"", ""},
                        {"4601234567890", "04601234567890"},
                        {"12345678901234", "12345678901234"},
                        {"١٢٣", "١٢٣"}};  // digits of another script are not ASCII digits
  for (const Case& c : cases)
    EXPECT_EQ(AppStateModel::normalizeToGtin14(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(CatalogLookupsTest, HiddenProductsAndHiddenCategoriesStayOutOfTheMenu) {
  // Only c1 is hidden. Борщ is in c1 alone and drops out, Оливье is also in c2 and stays, and Хлеб
  // has no category and stays. Скрытый is hidden by its own flag.
  state->setCategories({category("c1", "Супы", {{"hidden", true}}), category("c2", "Салаты")});
  state->setProducts({product("a", "Борщ", {{"categories", {"c1"}}}),
                      product("b", "Оливье", {{"categories", {"c1", "c2"}}}),
                      product("c", "Хлеб"),
                      product("d", "Скрытый", {{"hidden", true}, {"barcodes", {"4601234567890"}}})});
  EXPECT_EQ(names(state->getProducts()), (QStringList{"Оливье", "Хлеб"}));
  // Asking for the hidden category gives nothing, even though Оливье belongs to it and is visible
  // through c2.
  EXPECT_TRUE(state->getProductsByCategory(QStringLiteral("c1")).empty());
  EXPECT_EQ(names(state->getProductsByCategory(QStringLiteral("c2"))), QStringList{"Оливье"});
  // No category id means the products without a category, not all products.
  EXPECT_EQ(names(state->getProductsByCategory(std::nullopt)), QStringList{"Хлеб"});
  EXPECT_EQ(state->getProducts(true).size(), 4u);
  // A hidden product is never found, by name or by code.
  EXPECT_TRUE(state->searchProducts(QStringLiteral("скры")).empty());
  EXPECT_EQ(state->getProductByBarcode(std::nullopt, QStringLiteral("4601234567890"), std::nullopt), nullptr);
  // Padding the stored 13-digit code gives exactly this GTIN, so the product is missed because it
  // is hidden and not because the codes differ.
  EXPECT_EQ(state->getProductByBarcode(std::nullopt, std::nullopt, QStringLiteral("04601234567890")), nullptr);
  // The lookup by real id does not filter on hidden, unlike the searches above.
  EXPECT_EQ(state->getProductByRealId(QStringLiteral("d"))->name, QStringLiteral("Скрытый"));
}

TEST_F(CatalogLookupsTest, KassaOrderPutsNumberedItemsFirstThenNames) {
  state->setProducts({product("a", "Яблоко"), product("b", "Банан", {{"orderInKassa", 2}}),
                      product("c", "Апельсин", {{"orderInKassa", 2}}), product("d", "Вишня", {{"orderInKassa", 1}}),
                      product("e", "Абрикос")});
  // Вишня has number 1. Апельсин and Банан share number 2 and are ordered by name. The two without
  // a number follow, again by name, so a missing number sorts after every given one.
  EXPECT_EQ(names(state->getProducts()), (QStringList{"Вишня", "Апельсин", "Банан", "Абрикос", "Яблоко"}));
  // Matching ignores case and looks inside the name: "АН" is found in Банан, while Апельсин has no
  // such pair of letters.
  EXPECT_EQ(names(state->searchProducts(QStringLiteral("АН"))), QStringList{"Банан"});
  // Hits keep the kassa order; they are not sorted again by name or by where the match is.
  EXPECT_EQ(names(state->searchProducts(QStringLiteral("н"))), (QStringList{"Вишня", "Апельсин", "Банан"}));
  // An empty query filters nothing out.
  EXPECT_EQ(names(state->searchProducts(QString())).size(), 5);
  EXPECT_TRUE(state->searchProducts(QStringLiteral("ко\nаб")).empty());  // never across two names
}

TEST_F(CatalogLookupsTest, BarcodeLookups) {
  // The first two products hold the same code, one with 13 digits and one padded to 14, so they
  // are equal as GTINs but different as plain text. orderInKassa fixes which of them is looked at
  // first.
  state->setProducts({
      product("first", "Сок", {{"orderInKassa", 1}, {"barcodes", {"4601234567890"}}}),
      product("second", "Вода", {{"orderInKassa", 2}, {"barcodes", {"04601234567890", "AB12"}}}),
      product("weight", "Салат весовой", {{"orderInKassa", 3}, {"sellByWeight", true}, {"barcodes", {"20123"}}}),
      product("plain", "Не весовой", {{"orderInKassa", 4}, {"barcodes", {"77777"}}}),
  });
  struct Case {
    std::optional<const char*> itemCode, barcode, gtin;
    const char* found;  // nullptr: none
  };
  // The third case drops the "01" prefix and then equals the padded code of "first". In the
  // by-weight case no product stores the long barcode, so the item code 20123 alone finds the
  // product.
  const Case cases[] = {
      {std::nullopt, "4601234567890", std::nullopt, "first"},
      // An earlier product matching by GTIN wins over a later exact match.
      {std::nullopt, "04601234567890", "04601234567890", "first"},
      {std::nullopt, std::nullopt, "0104601234567890", "first"},
      {std::nullopt, "AB12", std::nullopt, "second"},
      {std::nullopt, std::nullopt, "ab12", nullptr},
      {"20123", "2012300012345", std::nullopt, "weight"},
      {"77777", "2777770012345", std::nullopt, nullptr},  // only by-weight products by item code
      {std::nullopt, std::nullopt, std::nullopt, nullptr},
  };
  // A missing code must stay nullopt. Turning it into an empty string would make it a code to look
  // up.
  auto opt = [](const std::optional<const char*>& v) -> std::optional<QString> {
    if (!v) return std::nullopt;
    return QString::fromLatin1(*v);
  };
  for (const Case& c : cases) {
    auto p = state->getProductByBarcode(opt(c.itemCode), opt(c.barcode), opt(c.gtin));
    if (c.found) {
      // Stops the test here on a miss, because the next line dereferences p.
      ASSERT_NE(p, nullptr) << c.found;
      EXPECT_EQ(p->id, QString::fromLatin1(c.found));
    } else {
      EXPECT_EQ(p, nullptr);
    }
  }
}

// A large list from a sync step gets its caches built off the UI thread.
sales::ProductList manyProducts(int count, const char* prefix) {
  // Odd indexes go to c1 and even ones to c2, so hiding either category hides half the list.
  // Barcodes start at 460000 whatever the prefix is, so a lookup by barcode tells from the id
  // which of several published lists is in use: 460010 gives p10 or q10.
  sales::ProductList out;
  for (int i = 0; i < count; ++i) {
    const QByteArray id = QByteArray(prefix) + QByteArray::number(i);
    out.push_back(product(id.constData(), id.constData(),
                          {{"categories", {i % 2 ? "c1" : "c2"}}, {"barcodes", {std::to_string(460000 + i)}}}));
  }
  return out;
}

TEST_F(CatalogLookupsTest, APublishedLargeListSwapsInWithItsCaches) {
  state->setCategories({category("c1", "Скрытая", {{"hidden", true}}), category("c2", "Меню")});
  state->setProducts({product("old", "Старое")});
  // The task is kept and not awaited yet, so the checks that follow see the state while the
  // publish is still pending.
  QCoro::Task<void> publishing = state->publishProducts(manyProducts(2500, "p"));
  // Until the caches are built the old list and its caches stay, together.
  EXPECT_EQ(state->products().size(), 1u);
  EXPECT_NE(state->getProductByRealId(QStringLiteral("old")), nullptr);
  // Runs the pending publish to its end. The task has to be moved in because it can't be copied.
  runVoidTask(std::move(publishing));
  EXPECT_EQ(state->products().size(), 2500u);
  EXPECT_EQ(state->getProductByRealId(QStringLiteral("old")), nullptr);
  EXPECT_EQ(state->getProducts().size(), 1250u);  // products only in the hidden category stay out
  // Index 10 is even, so p10 is in the visible c2. Index 11 is odd and only in the hidden c1,
  // which is why 460011 finds nothing further down.
  const auto found = state->getProductByBarcode(std::nullopt, QStringLiteral("460010"), std::nullopt);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->id, QStringLiteral("p10"));
  EXPECT_EQ(state->getProductByBarcode(std::nullopt, QStringLiteral("460011"), std::nullopt), nullptr);
  EXPECT_EQ(names(state->searchProducts(QStringLiteral("p2498"))), QStringList{"p2498"});
}

TEST_F(CatalogLookupsTest, AChangeMadeWhileAPublishBuildsWins) {
  state->setCategories({category("c1", "Скрытая", {{"hidden", true}}), category("c2", "Меню")});
  // A list set meanwhile is newer: the publish is dropped.
  QCoro::Task<void> first = state->publishProducts(manyProducts(2500, "p"));
  // Takes effect at once although a publish is pending. That publish started earlier, so its 2500
  // products must not replace this one when it ends.
  state->setProducts({product("new", "Новое")});
  // A dropped publish still has to finish normally, so code awaiting it is not left hanging.
  runVoidTask(std::move(first));
  EXPECT_EQ(names(state->getProducts()), QStringList{"Новое"});

  // New categories meanwhile apply the publishing list with their hidden ids.
  QCoro::Task<void> second = state->publishProducts(manyProducts(2500, "q"));
  // The hidden flag moves from c1 to c2 while the list is on its way. The full list is in place
  // right after this call, before the second task has been run to its end.
  state->setCategories({category("c1", "Меню"), category("c2", "Скрытая", {{"hidden", true}})});
  EXPECT_EQ(state->products().size(), 2500u);
  runVoidTask(std::move(second));
  // The publish finishing later must not put back caches built with the old hidden ids, so size
  // and visibility are checked again from here.
  EXPECT_EQ(state->products().size(), 2500u);
  const auto visible = state->getProducts();
  ASSERT_EQ(visible.size(), 1250u);
  // Index 1 is in c1, which is visible now, and index 0 is in c2, which is hidden now. With the
  // categories from before the change both answers would be the other way round.
  EXPECT_EQ(state->getProductByBarcode(std::nullopt, QStringLiteral("460001"), std::nullopt)->id, QStringLiteral("q1"));
  EXPECT_EQ(state->getProductByBarcode(std::nullopt, QStringLiteral("460000"), std::nullopt), nullptr);
}

TEST_F(CatalogLookupsTest, OfThePublishesWaitingOnlyTheNewestIsBuiltAndApplied) {
  // Only c2 is loaded. Odd products name c1, which is unknown here, and an unknown category does
  // not hide them: r1 is found below.
  state->setCategories({category("c2", "Меню")});
  // Three sync steps publish before the cache queue gets to any of them.
  QCoro::Task<void> first = state->publishProducts(manyProducts(2500, "p"));
  QCoro::Task<void> second = state->publishProducts(manyProducts(2500, "q"));
  // The size differs from the two before it, so 2600 can only be this list.
  QCoro::Task<void> third = state->publishProducts(manyProducts(2600, "r"));
  // The newest task is awaited first on purpose. The older two are finished afterwards, when they
  // could do harm by overwriting the newer list.
  runVoidTask(std::move(third));
  EXPECT_EQ(state->products().size(), 2600u);
  EXPECT_EQ(state->getProductByBarcode(std::nullopt, QStringLiteral("460001"), std::nullopt)->id, QStringLiteral("r1"));
  // The older two end without touching the newer list.
  runVoidTask(std::move(first));
  runVoidTask(std::move(second));
  EXPECT_EQ(state->products().size(), 2600u);
  EXPECT_EQ(state->getProductByRealId(QStringLiteral("p1")), nullptr);
  EXPECT_EQ(state->getProductByRealId(QStringLiteral("q1")), nullptr);
  // The last id of the newest list is still there, so the real id lookup was not replaced by an
  // older one either.
  EXPECT_NE(state->getProductByRealId(QStringLiteral("r2599")), nullptr);
}

TEST_F(CatalogLookupsTest, IdLookupsTakeTheFirstOrLastMatchAsEachListDoes) {
  auto coupon = [](const char* name) {
    return sales::Coupon::fromJson({{"type", "percentage"}, {"cloudPrefix", "demo"}, {"name", name}, {"validMinutes", 10},
                                    {"createdDateTime", "2024-01-01 10:00:00.000"}},
                                   QStringLiteral("same"));
  };
  state->setCoupons({coupon("first"), coupon("second")});
  // With two entries under one id, the coupon lookup answers with the first, while the discount
  // and category lookups below answer with the last. Giving them one shared lookup would change
  // the answer for one side.
  EXPECT_EQ(state->getCouponById(QStringLiteral("same"))->name, QStringLiteral("first"));
  auto discount = [](const char* name) {
    return sales::Discount::fromJson({{"name", name}, {"type", "percentage"}, {"amount", 5}}, QStringLiteral("same"));
  };
  state->setDiscounts({discount("first"), discount("second")});
  EXPECT_EQ(state->getDiscountById(QStringLiteral("same"))->name, QStringLiteral("second"));
  state->setCategories({category("c", "first"), category("c", "second")});
  EXPECT_EQ(state->getCategoryById(QStringLiteral("c"))->name, QStringLiteral("second"));
}

TEST_F(CatalogLookupsTest, CategoryWalksStopOnCycles) {
  // a and b are each other's parent, so a walk that only stops at a missing parent would never
  // end. k1 sits below k, and k alone carries constructorType.
  state->setCategories({category("a", "A", {{"parentCategoryId", "b"}}), category("b", "B", {{"parentCategoryId", "a"}}),
                        category("k", "Конструктор", {{"constructorType", true}}),
                        category("k1", "Булки", {{"parentCategoryId", "k"}})});
  auto cyclic = product("p", "P", {{"categories", {"a"}}});
  EXPECT_EQ(state->getProductConstructorCategory(*cyclic), nullptr);
  // The product's own category comes first, then its parent, and each id appears once even though
  // b leads back to a.
  EXPECT_EQ(state->getProductCategoryAndAncestorIds(*cyclic), (QStringList{"a", "b"}));
  auto bun = product("q", "Q", {{"categories", {"k1"}}});
  ASSERT_NE(state->getProductConstructorCategory(*bun), nullptr);
  // The answer is k1, the product's category under the constructor, and not k, the one with the
  // flag.
  EXPECT_EQ(*state->getProductConstructorCategory(*bun)->id, QStringLiteral("k1"));
}

// The role filter is applied at every call, so signing a member in or out
// changes what the getters answer without a rebuild.
TEST_F(CatalogLookupsTest, ASignedInStaffMemberSeesOnlyWhatTheirRoleMay) {
  state->setCategories({category("c1", "Супы")});
  // Хлеб has an empty roles list. It is shown while nobody is signed in, but no signed-in role
  // gets it, the cashier included: an empty list admits no role and does not mean everyone.
  state->setProducts({
      product("a", "Борщ", {{"roles", {"cashier"}}, {"categories", {"c1"}}, {"barcodes", {"111"}}}),
      product("b", "Щи", {{"roles", {"waiter", "cashier"}}, {"categories", {"c1"}}}),
      product("c", "Хлеб", {{"roles", Json::array()}, {"barcodes", {"333"}}}),
      product("d", "Скрытый", {{"roles", {"cashier"}}, {"hidden", true}}),
  });
  state->setIngredients({catalog::Ingredient::fromJson({{"name", "Соль"}, {"cloudPrefix", "p"}, {"measurementItemId", "g"}, {"roles", {"cashier"}}}, QStringLiteral("i1")),
                         catalog::Ingredient::fromJson({{"name", "Перец"}, {"cloudPrefix", "p"}, {"measurementItemId", "g"}, {"roles", {"waiter"}}}, QStringLiteral("i2"))});
  struct Case {
    const char* role;  // nullptr: nobody signed in
    // withHidden is the list with hidden products. It keeps the order in which the products were
    // set, so Щи comes before Хлеб there, while products is sorted by name. The role filter still
    // applies to it: the cashier gets Скрытый and the waiter does not.
    QStringList products, soups, search, withHidden, ingredients;
    const char* byBarcode111;
    const char* byBarcode333;
  };
  const Case cases[] = {
      {nullptr, {"Борщ", "Хлеб", "Щи"}, {"Борщ", "Щи"}, {"Щи"}, {"Борщ", "Щи", "Хлеб", "Скрытый"}, {"Соль", "Перец"}, "a", "c"},
      {"cashier", {"Борщ", "Щи"}, {"Борщ", "Щи"}, {"Щи"}, {"Борщ", "Щи", "Скрытый"}, {"Соль"}, "a", nullptr},
      {"waiter", {"Щи"}, {"Щи"}, {"Щи"}, {"Щи"}, {"Перец"}, nullptr, nullptr},
      {"courier", {}, {}, {}, {}, {}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Names the role in a failure message, since all cases run through the same checks.
    SCOPED_TRACE(c.role ? c.role : "nobody");
    if (c.role) {
      signInStaff(c.role);
    } else {
      state->setAuthenticatedStaffMember(nullptr);
    }
    EXPECT_EQ(names(state->getProducts()), c.products);
    EXPECT_EQ(names(state->getProductsByCategory(QStringLiteral("c1"))), c.soups);
    EXPECT_EQ(names(state->searchProducts(QStringLiteral("И"))), c.search);
    EXPECT_EQ(names(state->getProducts(true)), c.withHidden);
    QStringList ingredients;
    for (const auto& i : state->getIngredients()) ingredients.push_back(i->name);
    EXPECT_EQ(ingredients, c.ingredients);
    // The name lookup follows the role too: for the waiter, who may not see Соль, the result is an
    // empty string.
    EXPECT_EQ(state->getIngredientNameById(QStringLiteral("i1")), c.ingredients.contains(u"Соль") ? QStringLiteral("Соль") : QString());
    for (auto [code, expected] : {std::pair{"111", c.byBarcode111}, {"333", c.byBarcode333}}) {
      auto found = state->getProductByBarcode(std::nullopt, QString::fromLatin1(code), std::nullopt);
      // A miss and a null expectation both become an empty string, so one comparison covers found
      // and not found.
      EXPECT_EQ(found ? found->id : QString(), expected ? QString::fromLatin1(expected) : QString()) << code;
    }
  }
}

// The selected organization is the terminal's own when one is stored, else
// the first loaded one; without loaded organizations nothing is offered.
TEST_F(CatalogLookupsTest, ProductsOfTheSelectedOrganization) {
  state->setProducts({product("a", "Борщ", {{"organizations", {"o1"}}, {"availableMap", {{"o1", true}}}}),
                      product("b", "Щи", {{"organizations", {"o1", "o2"}}}),
                      product("c", "Квас", {{"organizations", {"o2"}}, {"restrictedQuantity", true}})});
  EXPECT_TRUE(state->getProductsBySelectedOrganization().empty());
  auto organization = [](const char* id) {
    return sales::Organization::fromJson({{"_id", id}, {"cloudPrefix", "demo"}, {"spotName", id}});
  };
  state->setOrganizations({organization("o1"), organization("o2")});
  // No terminal organization is stored yet, so o1, the first one loaded, is selected. Квас is only
  // in o2 and is left out.
  EXPECT_EQ(names(state->getProductsBySelectedOrganization()), (QStringList{"Борщ", "Щи"}));
  // Only-unavailable keeps what is not exactly true in the given organization.
  EXPECT_EQ(names(state->searchProductsWithRestrictedQuantity(QStringLiteral("o1"), false, QString(), true)),
            QStringList{"Щи"});
  // Without an organization no entry can count as available, so Борщ is listed as well. The
  // products are still those of the selected o1, which is why Квас is missing.
  EXPECT_EQ(names(state->searchProductsWithRestrictedQuantity(std::nullopt, false, QString(), true)),
            (QStringList{"Борщ", "Щи"}));
  storeTerminalOrganization("o2");
  // The stored organization is read at the call: o2 replaces o1 without setting products or
  // organizations again.
  EXPECT_EQ(names(state->getProductsBySelectedOrganization()), (QStringList{"Квас", "Щи"}));
  // The true asks for products with restrictedQuantity, and the query matches without regard to
  // case. Квас meets both.
  EXPECT_EQ(names(state->searchProductsWithRestrictedQuantity(QStringLiteral("o2"), true, QStringLiteral("КВ"), false)),
            QStringList{"Квас"});
  // Борщ has an availability entry for o1 only. Under o2 the missing entry counts as not
  // available.
  EXPECT_FALSE(state->isProductAvailableInThisCafe(*state->products()[0]));
  storeTerminalOrganization("o1");
  EXPECT_TRUE(state->isProductAvailableInThisCafe(*state->products()[0]));
}

// The stop list lists by name whatever the menu's order, equal names in the menu's order, and
// finds a product by its category's name as the categories read now.
TEST_F(CatalogLookupsTest, StopListSearchListsByName) {
  auto organization = sales::Organization::fromJson({{"_id", "o1"}, {"cloudPrefix", "demo"}, {"spotName", "o1"}});
  state->setOrganizations({organization});
  const Json inO1 = {{"organizations", {"o1"}}};
  // Puts each product into o1, because the search lists products of the selected organization.
  // extra is a copy, so the caller's object is left alone.
  auto with = [&inO1](Json extra) {
    for (auto it = inO1.begin(); it != inO1.end(); ++it) extra[it.key()] = it.value();
    return extra;
  };
  state->setCategories({category("c1", "Супы"), category("c2", "Напитки")});
  // The numbers are set against the alphabet: Щи has 1 but must come last by name. The two named
  // Борщ have 0 and 2, which decides only between them.
  state->setProducts({product("a", "Щи", with({{"orderInKassa", 1}, {"categories", {"c1"}}})),
                      product("b", "Борщ", with({{"orderInKassa", 2}, {"categories", {"c1"}}})),
                      product("c", "Морс", with({{"orderInKassa", 3}, {"categories", {" ", "c2"}}})),
                      product("d", "Борщ", with({{"orderInKassa", 0}})),
                      product("e", "Квас", with({{"category", "c2"}})),
                      product("f", "Суп дня", with({}))});
  const auto ids = [this](const char* text) {
    QStringList out;
    for (const auto& p : state->searchProductsWithRestrictedQuantity(std::nullopt, false, QString::fromUtf8(text), false))
      out.push_back(p->id);
    return out;
  };
  struct Case {
    const char* text;
    QStringList ids;
  };
  // By name the list is Борщ, Борщ, Квас, Морс, Суп дня, Щи, and d comes before b because 0 is
  // less than 2. In the "СУП" case d is missing although b is found: both are called Борщ, but
  // only b is in Супы.
  const Case cases[] = {{"", {"d", "b", "e", "c", "f", "a"}},
                        {"борщ", {"d", "b"}},
                        {"СУП", {"b", "f", "a"}},         // Супы by category, Суп дня by name
                        {"напит", {"e", "c"}},           // a blank id is passed over
                        {"нет такого", {}}};
  for (const Case& c : cases) EXPECT_EQ(ids(c.text), c.ids) << c.text;
  // Only the category is renamed and the products are not set again. Щи and Борщ stop matching
  // "суп" at once and match "перв" instead, so category names must not be kept from an earlier
  // search.
  state->setCategories({category("c1", "Первое"), category("c2", "Напитки")});
  EXPECT_EQ(ids("суп"), QStringList{"f"});
  EXPECT_EQ(ids("перв"), (QStringList{"b", "a"}));
}

// The stop list's unsearched group is kept, with each row's expiry lines, until what it
// lists from changes: the products, the staff member or the selected organization.
TEST_F(CatalogLookupsTest, TheStopListsKeptRowsFollowWhatTheyAreListedFrom) {
  auto organization = [](const char* id) {
    return sales::Organization::fromJson({{"_id", id}, {"cloudPrefix", "demo"}, {"spotName", id}});
  };
  state->setOrganizations({organization("o1"), organization("o2")});
  // One batch of i1 in o1. The recipe of Борщ names i1, which gives its row one expiry line there;
  // Щи has neither batches nor a recipe and gets 0.
  const Json batches = {{"o1", Json::array({Json{{"ingredientId", "i1"}, {"quantity", 2}, {"expiresAt", "2031-01-01T10:00:00Z"}}})}};
  const Json recipe = Json::array({{{"ingredientId", "i1"}}});
  // Builds new product objects at each call. The flag decides whether Щи belongs to the restricted
  // group.
  const auto menu = [&](bool shchiRestricted) -> sales::ProductList {
    return {product("a", "Щи", {{"organizations", {"o1", "o2"}}, {"roles", {"cook"}}, {"restrictedQuantity", shchiRestricted}}),
            product("b", "Борщ", {{"organizations", {"o1"}}, {"roles", {"cook", "waiter"}},
                                  {"expiryBatchesPerOrganization", batches}, {"ingredients", recipe}}),
            product("c", "Квас", {{"organizations", {"o2"}}, {"roles", {"waiter"}}})};
  };
  const auto shown = [this](const std::optional<QString>& org) {
    const auto rows = state->stopListRows(org, false, QString(), false);
    QStringList out;
    // products and expiryLines run in parallel: entry i of one belongs to entry i of the other, so
    // both must be changed together.
    for (std::size_t i = 0; i < rows->products.size(); ++i)
      out.push_back(rows->products[i]->name + u':' + QString::number(rows->expiryLines[i]));
    return out;
  };
  state->setProducts(menu(false));
  EXPECT_EQ(shown(QStringLiteral("o1")), (QStringList{"Борщ:1", "Щи:0"}));
  EXPECT_EQ(state->stopListRows(QStringLiteral("o1"), false, QString(), false),
            state->stopListRows(QStringLiteral("o1"), false, QString(), false))
      << "nothing changed: the same rows";
  // The rows still come from the selected organization, o1, so both names stay and only the count
  // changes.
  EXPECT_EQ(shown(std::nullopt), (QStringList{"Борщ:0", "Щи:0"})) << "no organization counts no lines";
  // Щи is restricted now. The false passed by shown asks for the unrestricted group, so only Борщ
  // is left.
  state->setProducts(menu(true));
  EXPECT_EQ(shown(QStringLiteral("o1")), QStringList{"Борщ:1"}) << "new products";
  // Борщ also lists the waiter role, so its row stays after the sign-in.
  signInStaff("waiter");
  EXPECT_EQ(shown(QStringLiteral("o1")), QStringList{"Борщ:1"});
  state->setProducts(menu(false));
  signInStaff("cook");
  EXPECT_EQ(shown(QStringLiteral("o1")), (QStringList{"Борщ:1", "Щи:0"})) << "another staff member";
  storeTerminalOrganization("o2");
  // For the cook in o2 only Щи is left: Борщ is only in o1, and Квас is for the waiter.
  EXPECT_EQ(shown(QStringLiteral("o2")), QStringList{"Щи:0"}) << "another selected organization";
  // A search and the stop-list-only view are read anew each time.
  EXPECT_EQ(state->stopListRows(QStringLiteral("o2"), false, QStringLiteral("щ"), false)->products.size(), 1u);
  // Щи has no availability entry for o2, so it counts as unavailable and is the one row.
  EXPECT_EQ(state->stopListRows(QStringLiteral("o2"), false, QString(), true)->products.size(), 1u);
}

TEST_F(CatalogLookupsTest, ModifierSearchesForTheStopList) {
  auto group = [](const char* id, const char* name, Json order, Json options) {
    Json j = {{"realId", id}, {"name", name}, {"options", options}};
    // A group without a number leaves the key out altogether, so fromJson does not get a null for
    // it.
    if (!order.is_null()) j["order"] = order;
    return sales::Modifier::fromJson(j, QString::fromLatin1(id));
  };
  // The text "yes" is not the boolean true, so Карамель counts as unavailable in org and Ваниль as
  // available.
  const Json options = Json::array({{{"name", "Ваниль"}, {"availableMap", {{"org", true}}}},
                                    {{"name", "Карамель"}, {"availableMap", {{"org", "yes"}}}}});
  state->setModifiers({group("g1", "Сироп", 2, options), group("g2", "Молоко", nullptr, options),
                       group("g3", "Добавки", 1, options)});
  QStringList order;
  for (const auto& g : state->searchModifiersForAvailability(std::nullopt, QString(), false)) order.push_back(g->name);
  // Numbered groups come first, 1 before 2, and Молоко without a number goes last. The stored list
  // is not reordered: modifiers()[0] is still Сироп, the first one set.
  EXPECT_EQ(order, (QStringList{"Добавки", "Сироп", "Молоко"}));
  // A group name match keeps every option; only-unavailable keeps what is not exactly true.
  EXPECT_EQ(state->searchModifierOptionsForAvailability(*state->modifiers()[0], std::nullopt, QStringLiteral("сир"), false).size(), 2u);
  // The empty query lets both options through, so availability alone decides. Ваниль is exactly
  // true for org and is dropped.
  const auto unavailable =
      state->searchModifierOptionsForAvailability(*state->modifiers()[0], QStringLiteral("org"), QString(), true);
  ASSERT_EQ(unavailable.size(), 1u);
  EXPECT_EQ(unavailable[0]->name, QStringLiteral("Карамель"));
  // A group matching neither by its own name nor by an option's name is left out, not returned
  // with no options.
  EXPECT_TRUE(state->searchModifiersForAvailability(std::nullopt, QStringLiteral("нет такого"), false).empty());
}

}  // namespace
}  // namespace zelmora::testing
