#pragma once
// A state object of one terminal (T1) of organization org1 in cloud "demo"
// with two loaded business units, for the tests of check editing.

#include "support/app_state_fixture.h"

#include "records/business_unit.h"
#include "records/check.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "relay_box/relay_box_stand_in.h"
#include "records/fiscal_group.h"
#include "records/pending_operation.h"
#include "records/product.h"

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
  using TableRef = AppStateCheckEditing::TableRef;

  void SetUp() override {
    AppStateFixture::SetUp();
    storeTerminalIdentity(QStringLiteral("T1"), QStringLiteral("org1"), QStringLiteral("demo"));

    loadVenue();
    // The organization's relay box refuses every operation: a started delivery
    // is seen at the stand-in and leaves the queue as it is.
    ASSERT_NE(relay.start(), 0);
    relay.http().on("POST", QStringLiteral("/operation"), standin::HttpAnswer::json("{}", 500));
    auto device = std::make_shared<sales::PrinterDevice>();
    device->type = QStringLiteral("TRELLION");
    device->organizationId = QStringLiteral("org1");
    device->ipAddress = QStringLiteral("127.0.0.1");
    device->port = relay.port();
    state->setDevices({device});

    auto& floorPlan = state->floorPlanSeam();
    floorPlan.currentTable = [this] { return currentTable; };
    floorPlan.setCurrentTable = [this](const std::optional<TableRef>& t) { currentTable = t; };
    floorPlan.tableByNameAndHallName = [](const QString& table, const QString& hall) -> std::optional<TableRef> {
      if (table == u"Стол 1" && hall == u"Зал") return TableRef{QStringLiteral("t1"), table, QStringLiteral("h1")};
      return std::nullopt;
    };
    floorPlan.hallIdByName = [](const QString& hall) -> std::optional<QString> {
      if (hall == u"Зал") return QStringLiteral("h1");
      if (hall == u"Веранда") return QStringLiteral("h2");
      return std::nullopt;
    };
    floorPlan.hallNameById = [](const QString& id) -> std::optional<QString> {
      if (id == u"h1") return QStringLiteral("Зал");
      return std::nullopt;
    };
    floorPlan.loadTables = [this] { ++tableLoads; };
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
  std::optional<TableRef> currentTable;
  int tableLoads = 0;
  standin::RelayBoxStandIn relay;
  QString boxPaymentPendingFor;
};

}  // namespace zelmora::testing
