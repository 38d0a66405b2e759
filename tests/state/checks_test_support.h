#pragma once
// Small builders of the check-store tests: checks, lines and fiscal groups
// with just the fields a case needs, and the session keys of a signed-in
// terminal.

#include "state/app_state_model.h"
#include "records/check.h"
#include "records/staff_member.h"
#include "services/store/store.h"
#include "support/app_state_fixture.h"
#include "support/named_check.h"
#include "support/run_task.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::testing {

using CheckPtr = std::shared_ptr<sales::Check>;

inline const QString kPrefix = QStringLiteral("demo");
inline const QString kTerminal = QStringLiteral("T1");
inline const QString kOrg = QStringLiteral("org1");

inline std::shared_ptr<sales::FiscalGroup> group(double number, std::optional<QString> unit = QStringLiteral("B1")) {
  auto g = std::make_shared<sales::FiscalGroup>();
  g->fiscalGroupNumber = sales::Number(number);
  g->businessUnitId = std::move(unit);
  g->paymentMethods = sales::TenderMap{};
  return g;
}

inline CheckPtr makeCheck(const QString& name, std::optional<double> operationNumber = std::nullopt) {
  auto c = zelmora::testing::namedCheck(name, kPrefix, kOrg);
  c->openedById = QStringLiteral("staff1");
  if (operationNumber) c->checkOperationNumber = sales::Number(qint64(*operationNumber));
  c->fiscalGroups.push_back(group(1));
  return c;
}

inline std::shared_ptr<sales::Product> line(const QString& name, double fiscalGroupNumber = 1) {
  auto p = std::make_shared<sales::Product>();
  p->id = name;
  p->name = name;
  p->realId = name;
  p->fiscalGroupNumber = sales::Number(fiscalGroupNumber);
  p->setQuantity(sales::Number(qint64(1)));
  return p;
}

// A terminal session: terminal id, organization, cloud prefix, terminal token.
class ChecksFixture : public AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    signIn();
  }
  // Writes that were started and not awaited finish (and let go of their key locks).
  void TearDown() override {
    pumpEvents(std::chrono::milliseconds(50));
    AppStateFixture::TearDown();
  }
  // A fresh state object over emptied boxes (for tables of cases).
  void restart() {
    pumpEvents(std::chrono::milliseconds(20));
    state.reset();
    for (const char* name : {store::boxes::cloudInformationBox, store::boxes::currentChecksBox,
                             store::boxes::allLocalChecksBox, store::boxes::pendingOperationsBox}) {
      runVoidTask([](store::Box& b) -> QCoro::Task<void> { co_await b.clear(); }(box(name)));
    }
    state = std::make_unique<AppStateModel>();
    AppStateModel::setInstance(state.get());
    signIn();
  }
  void signIn(bool terminalToken = true) {
    if (terminalToken) runVoidTask(box(store::boxes::cloudInformationBox).safePut(QStringLiteral("terminalToken"), store::Value("tt")));
    storeTerminalIdentity(kTerminal, kOrg, kPrefix);
  }
  // The session's signed-in staff member (a change of member drops the current check in memory).
  void signInStaff(QString id, bool kassaAdmin = false) {
    auto member = std::make_shared<sales::StaffMember>();
    member->id = std::move(id);
    member->name = QStringLiteral("Staff ") + member->id;
    member->kassaAdmin = kassaAdmin;
    state->setAuthenticatedStaffMember(member);
  }
  void save(const CheckPtr& c) { runVoidTask(state->updateInLocalChecks(c, true)); }
  QString storedKey(const QString& name) const { return kOrg + u'_' + name; }
  store::Value currentKeyValue() { return box(store::boxes::currentChecksBox).get(QStringLiteral("terminal_T1")); }
};

}  // namespace zelmora::testing
