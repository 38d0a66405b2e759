#pragma once
// A state object of one terminal (T1) of organization org1 in cloud "demo"
// with two loaded business units, for the tests of check editing.

#include "support/app_state_fixture.h"

#include "records/check.h"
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
    auto& info = box(store::boxes::cloudInformationBox);
    runVoidTask(info.safePut(QStringLiteral("terminalId"), store::Value("T1")));
    runVoidTask(info.safePut(QStringLiteral("terminalOrganization"), store::Value("org1")));
    runVoidTask(info.safePut(QStringLiteral("cloudPrefix"), store::Value("demo")));
    state->loadCloudPrefixFromStorage();

    auto& n = state->checkEditingNeighbours();
    n.organization = [this](const QString& id) -> std::optional<AppStateCheckEditing::OrganizationFacts> {
      if (id != u"org1") return std::nullopt;
      return AppStateCheckEditing::OrganizationFacts{QStringLiteral("demo"), organizationUnits, allowMultipleDiscounts};
    };
    n.businessUnits = [this] { return units; };
    n.currentShifts = [this] { return shifts; };
    n.tableModeOn = [this] { return tableMode; };
    n.currentTable = [this] { return currentTable; };
    n.setCurrentTable = [this](const std::optional<TableRef>& t) { currentTable = t; };
    n.tableByNameAndHallName = [this](const QString& table, const QString& hall) -> std::optional<TableRef> {
      if (table == u"Стол 1" && hall == u"Зал") return TableRef{QStringLiteral("t1"), table, QStringLiteral("h1")};
      return std::nullopt;
    };
    n.hallIdByName = [](const QString& hall) -> std::optional<QString> {
      if (hall == u"Зал") return QStringLiteral("h1");
      if (hall == u"Веранда") return QStringLiteral("h2");
      return std::nullopt;
    };
    n.hallNameById = [](const QString& id) -> std::optional<QString> {
      if (id == u"h1") return QStringLiteral("Зал");
      return std::nullopt;
    };
    n.loadTables = [this] { ++tableLoads; };
    n.checkPaymentPending = [this](const QString& name) { return name == boxPaymentPendingFor; };
    n.startQueueDelivery = [this] { ++deliveries; };  // no peer here: counted, not run

    auto& c = state->checkStoreNeighbours();
    c.organizationCloudPrefix = [](const QString& id) -> std::optional<QString> {
      if (id == u"org1") return QStringLiteral("demo");
      return std::nullopt;
    };
    c.businessUnitCloudPrefix = [this](const QString& id) -> std::optional<QString> {
      for (const auto& u : units)
        if (u.id == id) return u.cloudPrefix;
      return std::nullopt;
    };
    c.paymentRecoveryHolds = [this](const QString& name) { return name == boxPaymentPendingFor; };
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

 public:  // the cases of the tables change the venue
  std::vector<QString> organizationUnits{QStringLiteral("bu1"), QStringLiteral("bu2")};
  std::vector<AppStateCheckEditing::BusinessUnitFacts> units{
      {QStringLiteral("bu1"), QStringLiteral("demo"), QStringLiteral("7700000001"), sales::Number(qint64(0)),
       sales::Number(qint64(20))},
      {QStringLiteral("bu2"), QStringLiteral("demo"), QStringLiteral("7700000002"), sales::Number(qint64(1)),
       sales::Number(qint64(10))}};
  std::vector<AppStateCheckEditing::OpenShift> shifts;
  bool allowMultipleDiscounts = false;
  bool tableMode = false;
  std::optional<TableRef> currentTable;
  int tableLoads = 0;
  int deliveries = 0;
  QString boxPaymentPendingFor;
};

}  // namespace zelmora::testing
