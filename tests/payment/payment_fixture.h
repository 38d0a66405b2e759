#pragma once
// The payment state over a real state object and store on a fake clock,
// against a relay-box stand-in of the test's own that prints receipts on the
// venue's two registers. No screen: the test plays the screen's part
// (dialogs, the bank sheet) through the state's `ui` hooks.

#include "payment/payment_venue.h"

#include "records/pending_operation.h"
#include "relay_box/operation_endpoints.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "services/payment/payment_page_state.h"
#include "services/payment/receipt_request_notes.h"
#include "state/payment/state_payment_host.h"
#include "support/app_state_fixture.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <set>

namespace zelmora::payment::testing {

using zelmora::testing::runTask;
using zelmora::testing::runVoidTask;

class PaymentTest : public zelmora::testing::AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    standin::installRegisteredRelayBoxEndpoints(relay);
    ASSERT_NE(relay.start(), 0);
    registers().add(register1, QStringLiteral("ATOL"));
    registers().add(register2, QStringLiteral("ATOL"));
    registers().printsReceipts = true;
    ASSERT_TRUE(runVoidTask(setUpVenue(*state)));
    setVenueDevices(*state, relay.port(), true);
    host = std::make_unique<StatePaymentHost>(*state);
  }
  void TearDown() override {
    pages.clear();
    settle(20);
    host.reset();
    AppStateFixture::TearDown();
  }

  standin::RelayBoxRegisters& registers() { return standin::relayBoxRegisters(relay); }

  static void spinRealMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // Real time passes and the fake clock moves on.
  void settle(int turns, qint64 stepMs = 20) {
    for (int i = 0; i < turns; ++i) {
      spinRealMs(1);
      clock.advanceMs(stepMs);
    }
  }
  template <typename T>
  std::optional<T> drive(QCoro::Task<T> task) {
    auto st = std::make_shared<zelmora::testing::detail::TaskState<T>>();
    auto* driver = new QCoro::Task<void>(zelmora::testing::detail::drive<T>(std::move(task), st));
    QDeadlineTimer timer(std::chrono::seconds(60));
    while (!st->done && !timer.hasExpired()) {
      spinRealMs(1);
      if (!st->done) clock.advanceMs(20);
    }
    EXPECT_TRUE(st->done) << "the task did not end";
    if (!st->done) return std::nullopt;
    delete driver;
    if (st->error) std::rethrow_exception(st->error);
    return st->result;
  }
  void driveVoid(QCoro::Task<void> task) {
    auto st = std::make_shared<zelmora::testing::detail::TaskState<void>>();
    auto* driver = new QCoro::Task<void>(zelmora::testing::detail::drive<void>(std::move(task), st));
    QDeadlineTimer timer(std::chrono::seconds(60));
    while (!st->done && !timer.hasExpired()) {
      spinRealMs(1);
      if (!st->done) clock.advanceMs(20);
    }
    EXPECT_TRUE(st->done) << "the task did not end";
    if (!st->done) return;
    delete driver;
    if (st->error) std::rethrow_exception(st->error);
  }

  void keep(const std::shared_ptr<sales::Check>& check) { ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(check))); }
  std::shared_ptr<sales::Check> stored(const QString& name) { return state->getLocalCheckByTechnicalName(name); }

  // Opens the payment state as the check editor does, the test playing the screen.
  PaymentPageState& open(const std::shared_ptr<sales::Check>& check, bool paymentMethodChange = false) {
    PaymentPageInputs inputs;
    inputs.check = check;
    inputs.paymentMethodChange = paymentMethodChange;
    inputs.defaultPaymentMethod = defaultPaymentMethodFor(*check, state->getPaymentMethods());
    auto page = std::make_unique<PaymentPageState>(*host, std::move(inputs));
    page->ui.showErrorDialog = [this](QString text) -> QCoro::Task<void> {
      errors.push_back(text);
      co_return;
    };
    page->ui.openBankSheet = [this](BankSheetRequest request) { sheets.push_back(std::move(request)); };
    page->ui.closePage = [this] { ++closed; };
    page->open();
    pages.push_back(std::move(page));
    return *pages.back();
  }
  // The pay control: busy, then the pay action on a fresh copy of the stored check.
  void pay(PaymentPageState& page) {
    page.paymentInProgress = true;
    const QString name = page.check()->checkTechnicalName;
    auto copy = stored(name) ? stored(name)->makeCopy() : page.check()->makeCopy();
    std::shared_ptr<sales::FiscalGroup> group;
    for (const auto& g : copy->fiscalGroups)
      if (g->fiscalGroupNumber == page.activeFiscalGroup->fiscalGroupNumber) group = g;
    ASSERT_NE(group, nullptr);
    driveVoid(page.payCheck(copy, group));
    settle(10);
  }
  void setTender(PaymentPageState& page, const char* name, double amount) {
    for (auto& m : page.paymentMethods)
      if (m->technicalName == QLatin1String(name)) m->appliedAmount = sales::Number(amount);
  }

  // The operations of that type this terminal queued or delivered, each once.
  std::vector<Json> operations(const char* type) {
    std::vector<Json> out;
    std::set<std::string> seen;
    for (const PendingOperation& op : state->getPendingOperations()) {
      if (op.type != QLatin1String(type)) continue;
      seen.insert(u8(op.operationTechnicalName));
      out.push_back(op.toJson());
    }
    if (auto receiver = standin::relayBoxOperations(relay))
      for (const Json& op : receiver->received) {
        if (op.value("type", std::string()) != type) continue;
        if (!seen.insert(op.value("operationTechnicalName", std::string())).second) continue;
        out.push_back(op);
      }
    return out;
  }
  static std::vector<std::string> dataKeys(const Json& operation) {
    std::vector<std::string> keys;
    for (auto it = operation["operationData"].begin(); it != operation["operationData"].end(); ++it)
      keys.push_back(it.key());
    return keys;
  }

  standin::RelayBoxStandIn relay;
  std::unique_ptr<StatePaymentHost> host;
  std::vector<std::unique_ptr<PaymentPageState>> pages;
  std::vector<QString> errors;
  std::vector<BankSheetRequest> sheets;
  int closed = 0;
};

}  // namespace zelmora::payment::testing
