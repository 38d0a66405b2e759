/*
 * Creates checks through the state object and compares the finished record, the operations in the
 * queue and the queue number kept in the information box. The first suite describes its venue with
 * fixture members such as units and organizationUnits, which loadVenue passes on to the state. The
 * second suite loads organizations, business units, staff and discounts into the state itself and
 * checks that creation reads them. When the settings are incomplete, creation throws with an
 * issue, and neither the queue nor the stored number may change.
 */
#include "check_editing_fixture.h"

#include "records/business_unit.h"
#include "records/discount.h"
#include "records/organization.h"
#include "records/serving.h"
#include "records/staff_member.h"
#include "services/checks/check_guards.h"

using namespace zelmora;
using namespace zelmora::testing;

namespace {

class CheckCreation : public CheckEditingFixture {};

// Creation without saving still takes a queue number, but it adds no operation, no local check and
// no current check, which suits cases that look only at the built record.
AppStateCheckEditing::NewCheckOptions unsaved() {
  AppStateCheckEditing::NewCheckOptions o;
  o.doNotSave = true;
  return o;
}

}  // namespace

TEST_F(CheckCreation, ElectronicQueueNumbers) {
  struct Case {
    std::optional<int> stored;
    int next;
  };
  // Numbers run from 100 to 300 and then start again: 299 gives 300, 300 gives 100. A stored 301
  // lies outside the range and also gives 100, as does a box without a number.
  const Case cases[] = {{std::nullopt, 100}, {150, 151}, {299, 300}, {300, 100}, {301, 100}};
  auto& info = box(store::boxes::cloudInformationBox);
  for (const auto& c : cases) {
    if (c.stored)
      runVoidTask(info.safePut(QStringLiteral("electronicQueueNumber"), store::Value(*c.stored)));
    else
      runVoidTask(info.safeDelete(QStringLiteral("electronicQueueNumber")));
    auto check = create(unsaved());
    ASSERT_TRUE(check);
    EXPECT_EQ(check->electronicQueueNumber->toInt(), c.next) << (c.stored ? *c.stored : -1);
    EXPECT_EQ(info.get(QStringLiteral("electronicQueueNumber")).toDouble(), c.next) << "the number is used up";
  }
  EXPECT_TRUE(queued().empty());
  EXPECT_TRUE(state->getLocalChecks().empty());
  EXPECT_FALSE(state->currentCheckInMemory());
}

TEST_F(CheckCreation, TableModeQueuesTheFirstServingAndGuestsInOrder) {
  // Table mode and the current table must be set before creation, which takes the table from the
  // state and not from the options.
  runVoidTask(state->setTableModeOn(true));
  state->setCurrentTable(state->getTableById(QStringLiteral("t1")));
  AppStateCheckEditing::NewCheckOptions options;
  options.guestsNumber = 3;
  auto check = create(options);
  ASSERT_TRUE(check);

  struct Expected {
    const char* type;
    int counter;
    std::optional<int> person;
  };
  // The counter starts at 0 with the creation and grows by one per operation: 1 for the table, 2
  // for the serving, then 3, 4 and 5 for the three guests.
  const Expected expected[] = {{"CREATE_NEW_CHECK", 0, {}},         {"UPDATE_CHECK_TABLE", 1, {}},
                               {"ADD_SERVING_TO_CHECK", 2, {}},     {"ADD_TABLE_PERSON_TO_SERVING", 3, 1},
                               {"ADD_TABLE_PERSON_TO_SERVING", 4, 2}, {"ADD_TABLE_PERSON_TO_SERVING", 5, 3}};
  const auto ops = queued();
  ASSERT_EQ(ops.size(), std::size(expected));
  for (size_t i = 0; i < ops.size(); ++i) {
    const auto& op = ops[i];
    const Json& data = op.data();
    EXPECT_EQ(op.type, QString::fromLatin1(expected[i].type)) << i;
    EXPECT_EQ(op.checkOperationNumber->toInt(), expected[i].counter) << i;
    EXPECT_EQ(*op.checkTechnicalName, check->checkTechnicalName);
    if (i == 0) {
      EXPECT_FALSE(data.contains("check")) << "the creation carries the check itself";
      EXPECT_EQ(data["checkTechnicalName"], u8(check->checkTechnicalName));
      EXPECT_EQ(data["checkOperationNumber"], 0);
      continue;
    }
    // Each copy of the check carries the number of its own operation and not the final 5, so one
    // copy can't be shared by the whole series.
    EXPECT_EQ(data["check"]["checkOperationNumber"], expected[i].counter) << i;
    EXPECT_EQ(data["checkTechnicalName"], u8(check->checkTechnicalName));
    if (i == 1) {
      // The data is compared as text, so a missing, extra or reordered key fails. The copy of the
      // check is taken from the data itself and so isn't judged by this comparison.
      EXPECT_EQ(text(data), text(Json{{"check", data["check"]},
                                      {"checkTechnicalName", u8(check->checkTechnicalName)},
                                      {"tableName", "Стол 1"},
                                      {"hallName", "Зал"},
                                      {"tableId", "t1"},
                                      {"hallId", "h1"}}));
      continue;
    }
    EXPECT_EQ(data["servingNumber"], 1) << i;
    // Guests 1 to 3 are already on the serving in the copy sent with ADD_SERVING_TO_CHECK; the
    // guest operations that follow don't build the list up one by one.
    EXPECT_EQ(text(data["check"]["servings"][0]["tablePersonsNumbers"]), "[1,2,3]") << i;
    if (expected[i].person) {
      EXPECT_EQ(data["tablePersonNumber"], *expected[i].person) << i;
    }
  }
  EXPECT_EQ(check->checkOperationNumber->toInt(), 5);
  EXPECT_EQ(*check->tableId, "t1");
  EXPECT_EQ(*check->hallName, "Зал");
  EXPECT_EQ(state->currentCheckInMemory(), check);
  EXPECT_EQ(state->getLocalCheckByTechnicalName(check->checkTechnicalName), check);
  EXPECT_EQ(state->getSelectedServingNumber(), 1.0);
  EXPECT_EQ(state->getSelectedTablePersonNumber(), 1.0);
  EXPECT_EQ(tableLoads(), 1);
}

TEST_F(CheckCreation, QuickOrderGetsNoServing) {
  auto check = create();
  ASSERT_TRUE(check);
  const auto ops = queued();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].type, "CREATE_NEW_CHECK");
  EXPECT_TRUE(check->servings.empty());
  EXPECT_EQ(check->cloudPrefix, "demo");
  EXPECT_TRUE(check->checkTechnicalName.startsWith(u"demo_"));
  EXPECT_EQ(*check->terminalId, "T1");
  EXPECT_EQ(*check->organizationId, "org1");
  EXPECT_EQ(deliveriesOnceThere(1), 1) << "the delivery of the queue is started";
}

TEST_F(CheckCreation, FiscalGroupsFollowTheLoadedBusinessUnits) {
  // bu2 has two open shifts and bu1 has none, so the first group stays without a shift and the
  // second must take shift_b, stored last. The wrapper is needed because a fatal failure inside a
  // helper ends only the helper, not the test.
  ASSERT_NO_FATAL_FAILURE(storeOpenShift("shift_a", "bu2", 7));
  ASSERT_NO_FATAL_FAILURE(storeOpenShift("shift_b", "bu2", 8));
  auto check = create(unsaved());
  ASSERT_EQ(check->fiscalGroups.size(), 2u);
  const auto& g1 = *check->fiscalGroups[0];
  const auto& g2 = *check->fiscalGroups[1];
  EXPECT_EQ(g1.fiscalGroupNumber.toInt(), 1);
  EXPECT_EQ(*g1.businessUnitId, "bu1");
  EXPECT_EQ(*g1.businessUnitInn, "7700000001");
  EXPECT_FALSE(g1.shiftTechnicalName);
  EXPECT_EQ(g2.fiscalGroupNumber.toInt(), 2);
  EXPECT_EQ(*g2.shiftTechnicalName, "shift_b") << "the last open shift of the unit";
  EXPECT_EQ(g2.shiftNumber->toInt(), 8);
}

TEST_F(CheckCreation, RefusedWhileSettingsAreIncomplete) {
  struct Case {
    const char* what;
    std::function<void(CheckCreation&)> change;
  };
  // The first two cases spoil the loaded units, the last two the organization's own list. One bad
  // entry is enough, although another unit may still be usable.
  const Case cases[] = {
      {"unit listed but not loaded", [](CheckCreation& f) { f.units.pop_back(); }},
      {"unit of another cloud", [](CheckCreation& f) { f.units[0].cloudPrefix = QStringLiteral("other"); }},
      {"organization without units", [](CheckCreation& f) { f.organizationUnits.clear(); }},
      {"empty unit id", [](CheckCreation& f) { f.organizationUnits.push_back(QString()); }},
  };
  auto& info = box(store::boxes::cloudInformationBox);
  // A known number is stored first, so a refused creation that had already counted up would show
  // 121 or more at the end.
  runVoidTask(info.safePut(QStringLiteral("electronicQueueNumber"), store::Value(120)));
  for (const auto& c : cases) {
    auto saved = units;
    auto savedOrg = organizationUnits;
    c.change(*this);
    loadVenue();
    try {
      create();
      ADD_FAILURE() << c.what << ": created";
    } catch (const checks::CheckBlockedException& e) {
      EXPECT_EQ(e.issue(), checks::CheckIssue::settingsUnavailable) << c.what;
    }
    units = saved;
    organizationUnits = savedOrg;
    loadVenue();
  }
  EXPECT_EQ(info.get(QStringLiteral("electronicQueueNumber")).toDouble(), 120) << "no number used up";
  EXPECT_TRUE(queued().empty());
}

TEST_F(CheckCreation, DiscountMode) {
  allowMultipleDiscounts = true;
  loadVenue();
  auto stacked = create(unsaved());
  EXPECT_EQ(stacked->discountCalculationMode, "stack_original_v1");
  ASSERT_TRUE(stacked->appliedDiscounts);

  auto options = unsaved();
  // Stacking is still on in the venue here, so it is the order and not the setting that leaves the
  // mode unset.
  options.order = check_editing::OrderForCheck{};
  options.order->id = QStringLiteral("order1");
  options.order->internal = true;
  auto online = create(options);
  EXPECT_FALSE(online->discountCalculationMode) << "an online order is never stacked";

  allowMultipleDiscounts = false;
  loadVenue();
  auto moved = unsaved();
  // The venue setting is off by now, so the mode has to come from the source check. The new check
  // gets a discount list that is present but empty.
  moved.transferSource = stacked;
  auto fromTransfer = create(moved);
  EXPECT_EQ(fromTransfer->discountCalculationMode, "stack_original_v1") << "the transfer source's mode wins";
  ASSERT_TRUE(fromTransfer->appliedDiscounts);
  EXPECT_TRUE(fromTransfer->appliedDiscounts->empty());
}

TEST_F(CheckCreation, KioskOrderKeepsAMarkerNotTheKey) {
  const QString key = QStringLiteral("kiosk-secret-4711");
  AppStateCheckEditing::NewCheckOptions options;
  options.order = check_editing::OrderForCheck{};
  auto& order = *options.order;
  order.id = QStringLiteral("order1");
  order.kioskApiKey = key;
  order.electronicQueueNumber = sales::Number(qint64(42));
  order.kioskRRN = QStringLiteral("rrn1");
  order.totalCost = 100.0;
  order.clientComments = QStringLiteral("без лука");
  auto check = create(options);
  ASSERT_TRUE(check);
  EXPECT_EQ(check->electronicQueueNumber->toInt(), 42);
  EXPECT_EQ(check->online, false);
  // The check keeps a fixed marker in place of the key. The price rule below is asked with this
  // record and must still recognise a kiosk check.
  EXPECT_EQ(*check->kioskApiKey, "kiosk");
  EXPECT_EQ(*check->fiscalGroups[0]->bankPaymentRRN, "rrn1");
  EXPECT_EQ(*check->comments, "без лука");
  EXPECT_FALSE(state->canEditCheckPrices(*check)) << "still a kiosk check";

  for (const auto& op : queued()) EXPECT_EQ(text(op.toJson()).find(u8(key)), std::string::npos) << "queued";
  auto& checksBox = box(store::boxes::allLocalChecksBox);
  // Lets pending events run before the box is read, so that a save still under way can be searched
  // too.
  pumpEvents();
  for (const auto& k : checksBox.keys())
    EXPECT_EQ(text(checksBox.get(k).toJson()).find(u8(key)), std::string::npos) << "stored";

  // An order without a kiosk key and not marked internal counts as online, and its total is kept
  // in cents: 12.5 becomes 1250.
  AppStateCheckEditing::NewCheckOptions plain = unsaved();
  plain.order = check_editing::OrderForCheck{};
  plain.order->id = QStringLiteral("order2");
  plain.order->totalCost = 12.5;
  auto online = create(plain);
  EXPECT_EQ(online->online, true);
  // A fresh box starts at 100, so 101 shows that the kiosk creation used up a number although its
  // check carries the order's own 42.
  EXPECT_EQ(online->electronicQueueNumber->toInt(), 101) << "the next number";
  EXPECT_EQ(*online->onlineOrderTotalCents, 1250);
  EXPECT_FALSE(online->kioskApiKey);
}

TEST_F(CheckCreation, OverlappingCreationsTakeDifferentNumbers) {
  // QCoro tasks start running when they are called, so the second creation begins before the first
  // has been waited for. Reading and raising the number must not interleave, or both checks would
  // get 100.
  auto a = state->createNewCheck();
  auto b = state->createNewCheck();
  auto first = runTask(std::move(a));
  auto second = runTask(std::move(b));
  ASSERT_TRUE(first && second);
  EXPECT_EQ((*first)->electronicQueueNumber->toInt(), 100);
  EXPECT_EQ((*second)->electronicQueueNumber->toInt(), 101);
  EXPECT_EQ(state->getLocalChecks().size(), 2u);
}

namespace {

// Creation over the other areas' real lists: the references' organization and
// business units, the session's staff member and the catalog's discounts.
class CheckCreationFromLoadedLists : public AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    storeTerminalIdentity(QStringLiteral("T1"), QStringLiteral("org1"), QStringLiteral("demo"));
    auto org = std::make_shared<sales::Organization>();
    org->id = QStringLiteral("org1");
    org->cloudPrefix = QStringLiteral("demo");
    // Listed in the opposite order to the loaded units, while bu9 is loaded but not listed. This
    // shows whether the groups follow the loaded list and leave out units of no concern to the
    // organization.
    org->businessUnits = {QStringLiteral("bu2"), QStringLiteral("bu1")};
    org->allowMultipleDiscounts = true;
    state->setOrganizations({org});
    state->setBusinessUnits({unit("bu1", "demo", "7700000001"), unit("bu9", "demo", "7799999999"),
                             unit("bu2", "demo", "7700000002")});
  }
  static std::shared_ptr<sales::BusinessUnit> unit(const char* id, const char* prefix, const char* inn) {
    auto u = std::make_shared<sales::BusinessUnit>();
    u->id = QString::fromLatin1(id);
    u->cloudPrefix = QString::fromLatin1(prefix);
    u->inn = QString::fromLatin1(inn);
    return u;
  }
  std::shared_ptr<sales::Check> create(AppStateCheckEditing::NewCheckOptions options) {
    auto check = runTask(state->createNewCheck(std::move(options)));
    return check ? *check : nullptr;
  }
};

TEST_F(CheckCreationFromLoadedLists, GroupsStaffAndModeComeFromTheOtherAreas) {
  auto member = std::make_shared<sales::StaffMember>();
  member->id = QStringLiteral("staff7");
  member->name = QStringLiteral("Анна");
  state->setAuthenticatedStaffMember(member);

  auto check = create(unsaved());
  ASSERT_TRUE(check);
  // The loaded units in list order, only those the organization lists.
  ASSERT_EQ(check->fiscalGroups.size(), 2u);
  EXPECT_EQ(*check->fiscalGroups[0]->businessUnitId, "bu1");
  EXPECT_EQ(*check->fiscalGroups[0]->businessUnitInn, "7700000001");
  EXPECT_EQ(*check->fiscalGroups[1]->businessUnitId, "bu2");
  EXPECT_EQ(check->openedBy, QStringLiteral("Анна"));
  EXPECT_EQ(check->openedById, QStringLiteral("staff7"));
  EXPECT_EQ(check->discountCalculationMode, "stack_original_v1");
  EXPECT_EQ(state->getCheckIssue(*check), std::nullopt) << "the check store accepts what creation built";

  // bu2 moves to another cloud, so the organization now lists a unit that can't be used. That
  // blocks new checks and also the check already created under complete settings.
  state->setBusinessUnits({unit("bu1", "demo", "7700000001"), unit("bu2", "other", "7700000002")});
  EXPECT_EQ(state->getCheckCreationIssue(), checks::CheckIssue::settingsUnavailable);
  EXPECT_EQ(state->getCheckIssue(*check), checks::CheckIssue::settingsUnavailable);
}

TEST_F(CheckCreationFromLoadedLists, OrderTakesTheCatalogDiscount) {
  // Two discounts share the id d1 and differ in name. The order carries only the id, so the name
  // on the check shows which of the two was picked.
  auto first = std::make_shared<sales::Discount>();
  first->id = QStringLiteral("d1");
  first->name = QStringLiteral("first");
  auto last = std::make_shared<sales::Discount>();
  last->id = QStringLiteral("d1");
  last->name = QStringLiteral("last");
  state->setDiscounts({first, last});
  auto options = unsaved();
  options.order = check_editing::OrderForCheck{};
  options.order->id = QStringLiteral("order1");
  options.order->internal = true;
  options.order->foundDiscountId = QStringLiteral("d1");
  auto check = create(options);
  ASSERT_TRUE(check && check->appliedDiscount);
  EXPECT_EQ(check->appliedDiscount->name, QStringLiteral("last")) << "the last loaded discount with the id";
}

}  // namespace
