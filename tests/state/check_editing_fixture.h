#pragma once
// A state object of one terminal (T1) of organization org1 in cloud "demo"
// with two loaded business units, for the tests of check editing.

#include "support/app_state_fixture.h"
#include "support/refusing_relay_box.h"
#include "support/signed_in_admin.h"

#include "records/business_unit.h"
#include "records/check.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "relay_box/relay_box_stand_in.h"
#include "records/fiscal_group.h"
#include "records/pending_operation.h"
#include "records/product.h"

#include <QDeadlineTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace zelmora::testing {

// A line of business unit bu1 in fiscal group 1, named and identified by `id`.
inline std::shared_ptr<sales::Product> line(const char* id, double quantity, double price) {
  auto p = std::make_shared<sales::Product>();
  p->id = QString::fromLatin1(id);
  p->name = p->id;
  p->realId = p->id;
  p->uniqueIdInCheck = p->id;
  p->setQuantity(sales::Number(quantity));
  p->price = sales::Number(price);
  p->fiscalGroupNumber = sales::Number(qint64(1));
  p->businessUnitId = QStringLiteral("bu1");
  return p;
}

class CheckEditingFixture : public AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    storeTerminalIdentity(QStringLiteral("T1"), QStringLiteral("org1"), QStringLiteral("demo"));

    loadVenue();
    // The organization's relay box refuses every operation: a started delivery
    // is seen at the stand-in and leaves the queue as it is.
    ASSERT_NE(relay.start(), 0);
    useRefusingRelayBox(*state, relay, QStringLiteral("org1"));

    // The floor plan: halls Зал and Веранда, table Стол 1 in Зал.
    auto hall = [](const char* id, const char* name) {
      auto h = std::make_shared<sales::GuestHall>();
      h->id = QString::fromUtf8(id);
      h->cloudPrefix = QStringLiteral("demo");
      h->name = QString::fromUtf8(name);
      h->organizationId = QStringLiteral("org1");
      return h;
    };
    state->setHalls({hall("h1", "Зал"), hall("h2", "Веранда")});
    auto table = std::make_shared<sales::GuestTable>();
    table->id = QStringLiteral("t1");
    table->cloudPrefix = QStringLiteral("demo");
    table->name = QStringLiteral("Стол 1");
    table->hallId = QStringLiteral("h1");
    table->organizationId = QStringLiteral("org1");
    state->setTables({table});
    state->paymentSeam().paymentRecoveryHolds = [this](const QString& name) { return name == boxPaymentPendingFor; };
  }

  void TearDown() override {
    pumpEvents(std::chrono::milliseconds(50));  // started deliveries finish first
    AppStateFixture::TearDown();
  }

  // Loads organization org1 (its units, its discount mode) and the business
  // units below into the state object; called again after a case changes them.
  void loadVenue() {
    auto org = std::make_shared<sales::Organization>();
    org->id = QStringLiteral("org1");
    org->cloudPrefix = QStringLiteral("demo");
    for (const QString& id : organizationUnits) org->businessUnits.push_back(id);
    org->allowMultipleDiscounts = allowMultipleDiscounts;
    state->setOrganizations({org});
    BusinessUnitList list;
    for (const auto& u : units) {
      auto unit = std::make_shared<sales::BusinessUnit>();
      unit->id = u.id;
      unit->cloudPrefix = u.cloudPrefix.value_or(QString());
      unit->inn = u.inn;
      unit->taxationType = u.taxationType;
      unit->nds = u.nds;
      list.push_back(unit);
    }
    state->setBusinessUnits(list);
  }


  // The deliveries of the queue started so far (each sends one operation to the relay box).
  int deliveries() {
    pumpEvents(std::chrono::milliseconds(50));
    return int(relay.http().requestsTo(QStringLiteral("/operation")).size());
  }
  // The deliveries once `least` of them reached the relay box (a slow machine takes its time), then any more.
  int deliveriesOnceThere(int least) {
    QDeadlineTimer deadline(std::chrono::seconds(20));
    while (int(relay.http().requestsTo(QStringLiteral("/operation")).size()) < least && !deadline.hasExpired())
      pumpEvents(std::chrono::milliseconds(10));
    return deliveries();
  }

  // This terminal's queued operations, oldest first.
  std::vector<PendingOperation> queued() {
    pumpEvents();
    auto ops = state->getPendingOperations();
    sortOldestFirst(ops);
    return ops;
  }

  std::shared_ptr<sales::Check> create(AppStateCheckEditing::NewCheckOptions options = {}) {
    auto check = runTask(state->createNewCheck(std::move(options)));
    return check ? *check : nullptr;
  }

  // A stored open check without lines, made here, nothing queued.
  std::shared_ptr<sales::Check> openCheck() {
    AppStateCheckEditing::NewCheckOptions options;
    options.doNotSave = true;
    auto check = create(options);
    runVoidTask(state->updateInLocalChecks(check, true));
    return check;
  }

  static std::string text(const Json& j) { return jsonText(j); }

  // An open shift of `unit` with a cloud number, stored as the shift store keeps it.
  void storeOpenShift(const char* technicalName, const char* unit, qint64 number) {
    sales::Shift shift;
    shift.cloudPrefix = QStringLiteral("demo");
    shift.organizationId = QStringLiteral("org1");
    shift.shiftTechnicalName = QString::fromLatin1(technicalName);
    shift.businessUnitId = QString::fromLatin1(unit);
    shift.shiftNumber = sales::Number(number);
    ASSERT_TRUE(runVoidTask(box(store::boxes::currentShiftsBox)
                                .safePut(QString(QStringLiteral("org1_") + shift.shiftTechnicalName),
                                         store::Value::fromJson(shift.toJson()))));
  }

 public:  // the cases of the tables change the venue
  std::vector<QString> organizationUnits{QStringLiteral("bu1"), QStringLiteral("bu2")};
  std::vector<AppStateCheckEditing::BusinessUnitFacts> units{
      {QStringLiteral("bu1"), QStringLiteral("demo"), QStringLiteral("7700000001"), sales::Number(qint64(0)),
       sales::Number(qint64(20))},
      {QStringLiteral("bu2"), QStringLiteral("demo"), QStringLiteral("7700000002"), sales::Number(qint64(1)),
       sales::Number(qint64(10))}};
  bool allowMultipleDiscounts = false;
  // How many table reloads the state object started.
  int tableLoads() const { return int(state->tablesLoadsStarted()); }
  standin::RelayBoxStandIn relay;
  QString boxPaymentPendingFor;
};

}  // namespace zelmora::testing
