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
#include "support/fake_clock_drive.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <set>

namespace zelmora::payment::testing {

using zelmora::testing::runTask;
using zelmora::testing::runVoidTask;
using zelmora::testing::spinRealMs;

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

  // Real time passes and the fake clock moves on.
  void settle(int turns, qint64 stepMs = 20) { zelmora::testing::settleFakeClock(clock, turns, stepMs); }
  // The same while `going` holds, the clock standing while a call is on its way.
  bool settleWhile(const std::function<bool()>& going, qint64 stepMs = 20) {
    return zelmora::testing::advanceFakeClockUntilAnswered(clock, [&] { return !going(); }, stepMs, std::chrono::seconds(60));
  }
  template <typename T>
  std::optional<T> drive(QCoro::Task<T> task) {
    return zelmora::testing::driveOnFakeClock(clock, std::move(task), {20, std::chrono::seconds(60)});
  }
  void driveVoid(QCoro::Task<void> task) {
    zelmora::testing::driveVoidOnFakeClock(clock, std::move(task), {20, std::chrono::seconds(60)});
  }

  // Every queued operation delivered. A payment starts a delivery run without
  // waiting for it, and a call while that run goes returns at once, sending
  // nothing: so first that run ends, on the moving clock (its pauses and
  // deadlines are the clock's, the relay box answers in real time), then a run
  // of the test's own must leave nothing queued.
  void deliverQueue() {
    ASSERT_TRUE(zelmora::testing::awaitEndOnFakeClock(
        clock, [this] { return state->uploadRunning(); }, std::chrono::milliseconds(1), 20, std::chrono::seconds(60)))
        << "the delivery run that was going never ended";
    driveVoid(state->completePendingOperations());
    ASSERT_TRUE(state->getPendingOperations().empty()) << "a run left operations queued";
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
