/*
 * Helpers build records, serialise them with toJson and put them into the store's boxes, while
 * checks go through the state's updateInLocalChecks instead. Keys are the organization id, an
 * underscore and the technical name. Writes made by the helpers are run to completion before they
 * return; the readers pump events for 10 ms first, so that writes started elsewhere can land.
 * SetUp registers the units bu1 and bu2, and storeCheck uses the same ids for its groups.
 */
#pragma once
// A signed-in terminal of the demo venue (organization, two business units,
// a staff member, cash and card) on a fake clock, against the loopback cloud,
// with helpers that put shifts, transactions and checks into the store.

#include "state/sync_cloud_fixture.h"

#include "records/business_unit.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/organization.h"
#include "records/payment_method.h"
#include "records/pending_operation.h"
#include "records/product.h"
#include "records/shift.h"
#include "records/staff_member.h"
#include "records/transaction.h"
#include "support/named_check.h"
#include "support/started_writes.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {

inline const QString kShiftsOrg = QString::fromLatin1(standin::demo::organizationId);

class ShiftsFixture : public SyncCloudFixture {
 protected:
  using ShiftPtr = std::shared_ptr<sales::Shift>;

  // The base set-up comes first because it provides the state used below. The organization lists
  // both units by id, so these ids must match the unit records built in the loop.
  void SetUp() override {
    SyncCloudFixture::SetUp();
    signInTerminal();
    state->loadCloudPrefixFromStorage();
    auto org = std::make_shared<sales::Organization>();
    org->id = kShiftsOrg;
    org->cloudPrefix = QStringLiteral("demo");
    org->businessUnits = {QStringLiteral("bu1"), QStringLiteral("bu2")};
    state->setOrganizations({org});
    BusinessUnitList units;
    for (const char* id : {"bu1", "bu2"}) {
      auto unit = std::make_shared<sales::BusinessUnit>();
      unit->id = QString::fromLatin1(id);
      unit->cloudPrefix = QStringLiteral("demo");
      unit->name = QStringLiteral("ООО ") + unit->id;
      // The last character of the id completes the number, which keeps the units distinct: bu1
      // gets 7700000001 and bu2 gets 7700000002.
      unit->inn = QStringLiteral("770000000") + unit->id.right(1);
      units.push_back(unit);
    }
    state->setBusinessUnits(units);
    PaymentMethodList methods;
    for (const char* name : {"cash", "card"}) {
      auto m = std::make_shared<sales::PaymentMethod>();
      // Both names are the same text, so a lookup by either one finds the method.
      m->name = QString::fromLatin1(name);
      m->technicalName = QString::fromLatin1(name);
      methods.push_back(m);
    }
    state->setPaymentMethods(methods);
    auto staff = std::make_shared<sales::StaffMember>();
    staff->id = QStringLiteral("staff1");
    staff->name = QStringLiteral("Анна");
    staff->inn = QStringLiteral("500100732259");
    state->setAuthenticatedStaffMember(staff);
  }
  void TearDown() override {
    // Writes that a test started without waiting still use the store, so they must end before the
    // base fixture is torn down.
    awaitStartedWrites(store.get());
    SyncCloudFixture::TearDown();
  }

  std::shared_ptr<sales::BusinessUnit> unit(const char* id) { return state->getBusinessUnitById(QString::fromLatin1(id)); }

  // A stored open shift, written as the store writes it.
  ShiftPtr storeShift(const QString& technicalName, const QString& unitId, std::optional<DateTime> started,
                      const QString& organization = kShiftsOrg) {
    auto s = std::make_shared<sales::Shift>();
    s->cloudPrefix = QStringLiteral("demo");
    s->organizationId = organization;
    s->shiftTechnicalName = technicalName;
    s->businessUnitId = unitId;
    s->startedDateTime = started;
    // The key takes the organization passed in, not the venue's. A shift stored for another
    // organization is therefore listed by shiftKeys but not found by storedShift, which prefixes
    // kShiftsOrg.
    putShiftJson(organization + u'_' + technicalName, s->toJson());
    return s;
  }
  // Takes the complete key, prefix included, and any JSON, so a test can also store a row that
  // Shift::toJson would not produce. A failed put marks the test as failed but lets it run on.
  void putShiftJson(const QString& key, const Json& json) {
    EXPECT_TRUE(runVoidTask(box(store::boxes::currentShiftsBox).safePut(key, store::Value::fromJson(json))));
  }
  // Keys of all organizations come back whole, in the order in which the box gives them.
  std::vector<QString> shiftKeys() {
    pumpEvents(std::chrono::milliseconds(10));
    std::vector<QString> out;
    for (const auto& k : box(store::boxes::currentShiftsBox).keys()) out.push_back(k.text());
    return out;
  }
  Json storedShift(const QString& technicalName) {
    pumpEvents(std::chrono::milliseconds(10));
    return box(store::boxes::currentShiftsBox).getJson(QString(kShiftsOrg + u'_' + technicalName));
  }

  std::shared_ptr<sales::Transaction> storeTransaction(const QString& name, double amount, const QString& type,
                                                       std::optional<QString> comments, DateTime created) {
    auto t = std::make_shared<sales::Transaction>();
    t->cloudPrefix = QStringLiteral("demo");
    t->transactionTechnicalName = name;
    t->amount = sales::quantityNumber(amount);
    t->type = type;
    t->comments = std::move(comments);
    t->createdDateTime = created;
    // The box receives JSON made at this moment; changing the returned object afterwards does not
    // alter the stored row.
    EXPECT_TRUE(runVoidTask(box(store::boxes::currentTransactionsBox)
                                .safePut(QString(kShiftsOrg + u'_' + name), store::Value::fromJson(t->toJson()))));
    return t;
  }

  // An open local check with one group per unit; `linesOf` units get a line of 100.
  std::shared_ptr<sales::Check> storeCheck(const QString& name, std::vector<QString> linesOf) {
    auto c = zelmora::testing::namedCheck(name, QStringLiteral("demo"), kShiftsOrg);
    c->terminalId = QString::fromLatin1(standin::demo::terminalId);
    int number = 0;
    for (const char* id : {"bu1", "bu2"}) {
      auto g = std::make_shared<sales::FiscalGroup>();
      // The increment comes before the use, so numbering starts at 1: bu1 has group 1 and bu2 has
      // group 2.
      g->fiscalGroupNumber = sales::Number(qint64(++number));
      g->businessUnitId = QString::fromLatin1(id);
      g->paymentMethods = sales::TenderMap{};
      c->fiscalGroups.push_back(g);
      // A unit that is not in linesOf still keeps its group, which then has no product line.
      if (std::find(linesOf.begin(), linesOf.end(), g->businessUnitId) == linesOf.end()) continue;
      auto p = std::make_shared<sales::Product>();
      // The unit id makes the line unique within the check: check "c" gets the lines "c-bu1" and
      // "c-bu2".
      p->id = name + u'-' + *g->businessUnitId;
      p->name = p->id;
      p->realId = p->id;
      p->uniqueIdInCheck = p->id;
      p->setQuantity(sales::Number(qint64(1)));
      // Quantity 1 and equal prices before and after discounts make the unit's share exactly 100.
      p->price = sales::Number(qint64(100));
      p->priceWithDiscounts = sales::Number(qint64(100));
      p->fiscalGroupNumber = g->fiscalGroupNumber;
      p->businessUnitId = g->businessUnitId;
      c->productsOrdered.push_back(p);
    }
    EXPECT_TRUE(runVoidTask(state->updateInLocalChecks(c, true)));
    return c;
  }

  // This terminal's queued operations of one type, oldest first.
  std::vector<PendingOperation> queuedOfType(const char* type) {
    pumpEvents(std::chrono::milliseconds(10));
    auto ops = state->getPendingOperations();
    // Sorted here, so callers may index the result by age whatever order the state returns.
    sortOldestFirst(ops);
    std::vector<PendingOperation> out;
    for (auto& op : ops)
      if (op.type == QString::fromLatin1(type)) out.push_back(op);
    return out;
  }
};

}  // namespace zelmora::testing
