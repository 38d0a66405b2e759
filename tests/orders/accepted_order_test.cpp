/*
 * Accepts online orders through createCheckForAcceptedOrder and examines what is left behind: the
 * local check, the queued operations and the stored record of finished steps. The fixture loads a
 * small catalog and builds a delivery order from JSON; each case changes that order, runs the
 * acceptance to its end and finds the check by the order's id. That id matters, because accepting
 * the same order again continues its check, so cases that want several checks give each order its
 * own. Prices and quantities differ between catalog and order, so that a result shows which source
 * it came from.
 */
#include "tests/state/check_editing_fixture.h"

#include "records/discount.h"
#include "records/modifier.h"
#include "records/order.h"
#include "state/app_state_model.h"

#include <nlohmann/json.hpp>

#include <functional>

using namespace zelmora;
using namespace zelmora::testing;

namespace {

// The catalog of terminal T1: a soup whose bread is put on by itself for
// deliveries, and the paid delivery product; a 10 % discount the order found.
class AcceptedOrder : public CheckEditingFixture {
 protected:
  // The base has to run first, as it prepares the state that is filled here.
  void SetUp() override {
    CheckEditingFixture::SetUp();
    // The soup has three prices: 250 in general, 300 for org1 and 280 in the order's line. A check
    // line at 300 therefore took the organization's price, and one at 280 kept the order's.
    const Json soup = {{"_id", "p-soup"},
                       {"name", "Суп"},
                       {"realId", "p-soup"},
                       {"price", 250},
                       {"pricesPerOrganization", {{"org1", 300}}},
                       {"costsPerOrganization", {{"org1", 90}}},
                       {"businessUnitId", "bu1"},
                       {"cookingPlaces", {"cp-kitchen"}},
                       {"modifiersAvailable", {"g-bread"}},
                       {"cookingTime", 12}};
    // The delivery product is recognized by its realId, which differs from its _id. Its general
    // price of 0 would show at once if the 150 of org1 were passed over.
    const Json delivery = {{"_id", "p-delivery"},
                           {"name", "Доставка"},
                           {"realId", "delivery"},
                           {"price", 0},
                           {"pricesPerOrganization", {{"org1", 150}}},
                           {"businessUnitId", "bu2"}};
    state->setProducts({sales::Product::fromJson(soup, QStringLiteral("p-soup")),
                        sales::Product::fromJson(delivery, QStringLiteral("p-delivery"))});
    // The options cover three paths. The first applies itself twice but is already chosen once in
    // the order, so its quantity tells whether the choice was overwritten. The second applies
    // itself without a stated quantity, and the third does not apply itself at all.
    const Json bread = {
        {"_id", "g-bread"},
        {"realId", "g-bread"},
        {"name", "Хлеб к супу"},
        {"options",
         {{{"name", "Хлеб"}, {"addPrice", 20}, {"availableMap", {{"org1", true}}}, {"autoApplyDelivery", true},
           {"autoApplyQuantity", 2}, {"costsPerOrganization", {{"org1", 4}}}},
          {{"name", "Гренки"}, {"addPrice", 30}, {"availableMap", {{"org1", true}}}, {"autoApplyDelivery", true}},
          {{"name", "Соус"}, {"addPrice", 40}, {"availableMap", {{"org1", true}}}}}}};
    state->setModifiers({sales::Modifier::fromJson(bread, QStringLiteral("g-bread"))});
    // The id matches the order's foundDiscountId, which is how the acceptance gets from the order
    // to this discount.
    state->setDiscounts({sales::Discount::fromJson(
        Json{{"_id", "d-10"}, {"name", "Скидка 10%"}, {"type", "percentage"}, {"amount", 10}, {"available", true}},
        QStringLiteral("d-10"))});
  }

  // A delivery order of org1: two soups, one with bread already chosen.
  sales::Order deliveryOrder() {
    // The chosen option carries no costs, so costs found on the check's line must have come from
    // the catalog.
    const Json line = {{"_id", "line-1"},
                       {"realId", "p-soup"},
                       {"name", "Суп"},
                       {"price", 280},
                       {"quantity", 2},
                       {"cookingPlaces", {"cp-kitchen"}},
                       {"modifiers",
                        {{{"_id", "g-bread"},
                          {"realId", "g-bread"},
                          {"name", "Хлеб к супу"},
                          {"options", {{{"name", "Хлеб"}, {"addPrice", 20}, {"appliedQuantity", 1}}}}}}}};
    // The order is parsed anew at each call. Its lines are held by pointer, so a copied order
    // would share them, and a case changing a line would change it for the others too. A takeaway
    // value of 2 makes it a delivery; cases set 1 for takeaway.
    return *sales::Order::fromJson(Json{{"_id", "order-1"},
                                        {"orderTechnicalName", "order-1-tn"},
                                        {"cloudPrefix", "ru"},
                                        {"clientPhone", "+79990000000"},
                                        {"clientName", "Гость"},
                                        {"version", 2},
                                        {"orderState", "Готовится"},
                                        {"spot", "org1"},
                                        {"takeaway", 2},
                                        {"orderNumber", 17},
                                        {"totalCost", 890},
                                        {"foundDiscountId", "d-10"},
                                        {"clientCity", "Москва"},
                                        {"clientAddress", "ул. Садовая, 12"},
                                        {"clientAddressFloor", "3"},
                                        {"productsOrdered", {line}}});
  }

  // Gives back all matches instead of the first, so that a second check made for one order shows
  // as a size of 2.
  std::vector<std::shared_ptr<sales::Check>> checksOfOrder(const char* id) {
    std::vector<std::shared_ptr<sales::Check>> out;
    for (const auto& c : state->getLocalChecks())
      if (c && c->onlineOrderId == QString::fromLatin1(id)) out.push_back(c);
    return out;
  }
  // The delivery order under id `id`, changed by `change`, accepted; its local check, or null.
  std::shared_ptr<sales::Check> acceptChanged(const QString& id, const std::function<void(sales::Order&)>& change) {
    sales::Order order = deliveryOrder();
    // Both identifiers are replaced before the case's own change runs; otherwise the acceptance
    // would take the order for an earlier one and continue that check.
    order.id = id;
    order.orderTechnicalName = id;
    change(order);
    // A failed acceptance is recorded but does not stop the helper, so callers still have to test
    // the returned check for null.
    EXPECT_EQ(runTask(state->createCheckForAcceptedOrder(order)), std::optional<bool>(true));
    std::shared_ptr<sales::Check> check;
    for (const auto& local : state->getLocalChecks())
      if (local && local->onlineOrderId == id) check = local;
    return check;
  }
  std::vector<QString> types(const std::vector<PendingOperation>& ops) {
    std::vector<QString> out;
    for (const auto& op : ops) out.push_back(op.type);
    return out;
  }
};

// Keys come in the order in which the object keeps them, and the expected lists are not
// alphabetical, so the comparisons cover the order of the fields as well as their names.
std::vector<std::string> keysOf(const Json& j) {
  std::vector<std::string> out;
  for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
  return out;
}

}  // namespace

TEST_F(AcceptedOrder, DeliveryOrderBecomesACheckWithItsLinesDeliveryAndDiscount) {
  ASSERT_EQ(runTask(state->createCheckForAcceptedOrder(deliveryOrder())), std::optional<bool>(true));
  const auto checks = checksOfOrder("order-1");
  ASSERT_EQ(checks.size(), 1u);
  const auto& check = checks.front();
  // The pointers are compared: the current check is the same object as the one in the local list,
  // not an equal copy.
  EXPECT_EQ(state->currentCheckInMemory(), check);
  // City, street and floor are joined with commas, and the floor gets its word in front.
  EXPECT_EQ(*check->clientAddress, "Москва, ул. Садовая, 12, этаж 3");
  ASSERT_EQ(check->productsOrdered.size(), 2u);

  const auto& soup = *check->productsOrdered[0];
  EXPECT_EQ(soup.quantityValue(), 2);
  // 300 is neither the general 250 nor the order's 280.
  EXPECT_EQ(soup.price->toDouble(), 300) << "the catalog price of the organization";
  EXPECT_EQ(soup.cookingTime->toInt(), 12);
  // The group comes from the product's business unit: bu1 gives 1 here, and bu2 gives 2 for the
  // delivery line.
  EXPECT_EQ(soup.fiscalGroupNumber->toInt(), 1);
  ASSERT_EQ(soup.modifiers.size(), 1u) << "the bread group the line has is not added twice";
  const auto& options = soup.modifiers[0]->options;
  // Two and not three, as the sauce does not apply itself. Two and not one, as a group the guest
  // has already used still receives its missing automatic options.
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0]->name, "Хлеб");
  EXPECT_EQ(options[0]->appliedQuantity->toInt(), 1) << "an option the guest chose keeps its quantity";
  ASSERT_TRUE(options[0]->costsPerOrganization->find(QStringLiteral("org1")));
  EXPECT_EQ(options[1]->name, "Гренки");
  EXPECT_EQ(options[1]->appliedQuantity->toInt(), 1) << "autoApplyQuantity absent: once";

  // The delivery line comes after the order's own lines, and other cases rely on the front line
  // being the soup.
  const auto& delivery = *check->productsOrdered[1];
  EXPECT_EQ(*delivery.realId, "delivery");
  EXPECT_EQ(delivery.price->toDouble(), 150);
  EXPECT_EQ(delivery.fiscalGroupNumber->toInt(), 2);
  ASSERT_TRUE(check->appliedDiscount);
  EXPECT_EQ(check->appliedDiscount->id, "d-10");

  const auto ops = queued();
  EXPECT_EQ(types(ops), (std::vector<QString>{"CREATE_NEW_CHECK", "ADD_PRODUCT_TO_CHECK", "ADD_PRODUCT_TO_CHECK",
                                              "UPDATE_CHECK_DISCOUNT"}));
  // Numbers must rise by one without gaps, for example 5, 6, 7, 8, and the check itself ends at
  // the number of its last operation.
  for (size_t i = 1; i < ops.size(); ++i)
    EXPECT_EQ(ops[i].checkOperationNumber->toInt(), ops[i - 1].checkOperationNumber->toInt() + 1) << i;
  EXPECT_EQ(check->checkOperationNumber->toInt(), ops.back().checkOperationNumber->toInt());
  EXPECT_EQ(keysOf(ops[1].data()), (std::vector<std::string>{"check", "checkTechnicalName", "product", "servingNumber",
                                                             "tablePersonNumber", "diff", "uniqueIdInCheck"}));
  // The first added line is sent with a check that is still empty; the line itself travels in the
  // product field and is tied to the check by the id compared below.
  EXPECT_TRUE(ops[1].data()["check"]["productsOrdered"].empty()) << "the check before the line";
  EXPECT_EQ(ops[1].data()["uniqueIdInCheck"], u8(*soup.uniqueIdInCheck));
  EXPECT_EQ(keysOf(ops[3].data()), (std::vector<std::string>{"check", "checkTechnicalName", "appliedDiscount"}));
  // The key is computed from a freshly built order, which works because equal orders give equal
  // keys.
  EXPECT_FALSE(box(store::boxes::dataBox).containsKey(AppStateOrders::acceptedOrderStepsKey(deliveryOrder())))
      << "the steps record goes once the check is complete";
}

TEST_F(AcceptedOrder, FailedAcceptanceRetriedLeavesOneCheck) {
  // The hook below holds this variable by reference, so changing it later changes the answer
  // without installing a new hook.
  bool paymentPending = true;  // refuses the first line change
  state->paymentSeam().paymentRecoveryHolds = [&](const QString&) { return paymentPending; };
  EXPECT_EQ(runTask(state->createCheckForAcceptedOrder(deliveryOrder())), std::optional<bool>(false));
  ASSERT_EQ(checksOfOrder("order-1").size(), 1u);
  // The check was created before the line was refused, so the acceptance stopped half-way. The
  // steps record has to survive that, since the retry learns from it what is already done.
  EXPECT_TRUE(box(store::boxes::dataBox).containsKey(AppStateOrders::acceptedOrderStepsKey(deliveryOrder())));

  paymentPending = false;
  ASSERT_EQ(runTask(state->createCheckForAcceptedOrder(deliveryOrder())), std::optional<bool>(true));
  const auto checks = checksOfOrder("order-1");
  ASSERT_EQ(checks.size(), 1u) << "the retry continues the first check";
  EXPECT_EQ(checks.front()->productsOrdered.size(), 2u);
  const auto ops = queued();
  // The list covers both runs together. CREATE_NEW_CHECK stands in it once, so the retry went on
  // after the creation instead of starting over.
  EXPECT_EQ(types(ops), (std::vector<QString>{"CREATE_NEW_CHECK", "ADD_PRODUCT_TO_CHECK", "ADD_PRODUCT_TO_CHECK",
                                              "UPDATE_CHECK_DISCOUNT"}))
      << "the line queued before the failure is not queued again";
  for (size_t i = 1; i < ops.size(); ++i)
    EXPECT_EQ(ops[i].checkOperationNumber->toInt(), ops[i - 1].checkOperationNumber->toInt() + 1) << i;

  // A further call for the same order makes no second check either.
  ASSERT_EQ(runTask(state->createCheckForAcceptedOrder(deliveryOrder())), std::optional<bool>(true));
  EXPECT_EQ(checksOfOrder("order-1").size(), 1u);
  // Neither does it queue anything: the count is still the one read before this third call.
  EXPECT_EQ(queued().size(), ops.size());
}

TEST_F(AcceptedOrder, DeliveryLineRules) {
  struct Case {
    const char* what;
    std::function<void(sales::Order&)> change;
    // The price is compared just where a line is expected, so the 0 in the other rows carries no
    // meaning.
    bool deliveryLine;
    double price;
  };
  // A cost in the order wins over the catalog's 150, here with 99.5. For third-party orders the
  // catalog price is not used at all: without a cost there is no line, and with 70 the line costs
  // 70.
  const Case cases[] = {
      {"below the default minimum", [](sales::Order&) {}, true, 150},
      {"free delivery", [](sales::Order& o) { o.freeDelivery = true; }, false, 0},
      {"unusual order", [](sales::Order& o) { o.unusualOrder = true; }, false, 0},
      {"the order's delivery cost", [](sales::Order& o) { o.deliveryCost = sales::Number(99.5); }, true, 99.5},
      {"takeaway", [](sales::Order& o) { o.takeaway = sales::Number(qint64(1)); }, false, 0},
      {"third party without a cost", [](sales::Order& o) { o.thirdPartyOrder = true; }, false, 0},
      {"third party with a cost",
       [](sales::Order& o) {
         o.thirdPartyOrder = true;
         o.deliveryCost = sales::Number(qint64(70));
       },
       true, 70},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The cases run one after another on the same state, so each order gets a number of its own:
    // order-d1, order-d2 and so on.
    const auto check = acceptChanged(QStringLiteral("order-d") + QString::number(++n), c.change);
    ASSERT_TRUE(check) << c.what;
    std::shared_ptr<sales::Product> line;
    for (const auto& l : check->productsOrdered)
      if (l->realId == QStringLiteral("delivery")) line = l;
    EXPECT_EQ(bool(line), c.deliveryLine) << c.what;
    // Both conditions are needed: the first keeps a missing line from being dereferenced, the
    // second skips the price of a line already reported as unexpected.
    if (line && c.deliveryLine) {
      EXPECT_EQ(line->price->toDouble(), c.price) << c.what;
    }
  }
}

TEST_F(AcceptedOrder, LineCompletion) {
  struct Case {
    const char* what;
    std::function<void(sales::Order&)> change;
    // Receives the front line of the check, which is the order's soup and not the delivery.
    std::function<void(const sales::Product& line)> expect;
  };
  const Case cases[] = {
      {"a combo part: its quantity times the combo count",
       [](sales::Order& o) {
         // The line's quantity of 2 is per combo, and the map says that combo-1 was ordered 3
         // times, which makes 6.
         o.productsOrdered[0]->constructorId = QStringLiteral("combo-1");
         o.constructorQuantityMap = std::make_shared<Json>(Json{{"combo-1", 3}});
       },
       [](const sales::Product& l) { EXPECT_EQ(l.quantityValue(), 6); }},
      {"a line not in the catalog keeps the order's price; its unit gives the group",
       [](sales::Order& o) {
         // With no catalog product to consult, whatever comes from the catalog stays away: the
         // organization's price, the automatic options and the cooking time. The business unit is
         // set in the order itself and still leads to group 2.
         o.productsOrdered[0]->realId = QStringLiteral("p-unknown");
         o.productsOrdered[0]->businessUnitId = QStringLiteral("bu2");
       },
       [](const sales::Product& l) {
         EXPECT_EQ(l.price->toDouble(), 280);
         EXPECT_EQ(l.fiscalGroupNumber->toInt(), 2);
         EXPECT_EQ(l.modifiers.size(), 1u);
         EXPECT_EQ(l.modifiers[0]->options.size(), 1u) << "no automatic options";
         EXPECT_FALSE(l.cookingTime);
       }},
      {"a third-party order keeps the order's prices and gets no automatic options",
       [](sales::Order& o) { o.thirdPartyOrder = true; },
       [](const sales::Product& l) {
         // The soup is in the catalog here, so 280 shows that its price was passed over on
         // purpose. The prices per organization are emptied as well, which leaves no 300 on the
         // line.
         EXPECT_EQ(l.price->toDouble(), 280);
         EXPECT_EQ(l.priceWithDiscounts->toDouble(), 280);
         EXPECT_TRUE(l.pricesPerOrganization->empty());
         EXPECT_EQ(l.modifiers[0]->options.size(), 1u);
       }},
      {"takeaway applies only the takeaway options",
       [](sales::Order& o) { o.takeaway = sales::Number(qint64(1)); },
       [](const sales::Product& l) { EXPECT_EQ(l.modifiers[0]->options.size(), 1u); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    const auto check = acceptChanged(QStringLiteral("order-l") + QString::number(++n), c.change);
    ASSERT_TRUE(check && !check->productsOrdered.empty()) << c.what;
    // The expectations are inside lambdas of the table, so without this trace a failure would not
    // name its case.
    SCOPED_TRACE(c.what);
    c.expect(*check->productsOrdered.front());
  }
}

TEST_F(AcceptedOrder, TableModeOrderWithoutTableLandsOnTheOnlineTable) {
  auto online = std::make_shared<sales::GuestTable>();
  online->id = QStringLiteral("t-online");
  online->cloudPrefix = QStringLiteral("demo");
  online->name = QStringLiteral("ОНЛАЙН СТОЛ");
  online->hallId = QStringLiteral("h1");
  online->organizationId = QStringLiteral("org1");
  // setTables takes the whole list, so the table is appended to the present ones instead of
  // replacing them.
  auto tables = state->getTables();
  tables.push_back(online);
  state->setTables(tables);
  ASSERT_TRUE(runVoidTask(state->setTableModeOn(true)));

  ASSERT_EQ(runTask(state->createCheckForAcceptedOrder(deliveryOrder())), std::optional<bool>(true));
  const auto checks = checksOfOrder("order-1");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(*checks.front()->tableName, "ОНЛАЙН СТОЛ");
  // The loop includes the delivery line, which needs a serving and a person just like the soup.
  for (const auto& line : checks.front()->productsOrdered) {
    EXPECT_EQ(line->servingNumber->toInt(), 1);
    EXPECT_EQ(line->tablePersonNumber->toInt(), 1);
  }
  // The table, the serving and the person are queued ahead of the products, because the product
  // lines refer to serving 1 and person 1, which have to exist by then.
  EXPECT_EQ(types(queued()),
            (std::vector<QString>{"CREATE_NEW_CHECK", "UPDATE_CHECK_TABLE", "ADD_SERVING_TO_CHECK",
                                  "ADD_TABLE_PERSON_TO_SERVING", "ADD_PRODUCT_TO_CHECK", "ADD_PRODUCT_TO_CHECK",
                                  "UPDATE_CHECK_DISCOUNT"}));

  // With doNotSetCheckAsCurrent the current table stays as it was.
  state->setCurrentTable(nullptr);
  // A second order with its own identifiers is needed, as accepting the first again would continue
  // its finished check and try nothing new.
  sales::Order other = deliveryOrder();
  other.id = QStringLiteral("order-2");
  other.orderTechnicalName = QStringLiteral("order-2-tn");
  // The second argument is doNotSetCheckAsCurrent. The current table was cleared just before, so a
  // table found afterwards could have come from this acceptance alone.
  ASSERT_EQ(runTask(state->createCheckForAcceptedOrder(other, true)), std::optional<bool>(true));
  EXPECT_FALSE(state->getCurrentTable());
}
