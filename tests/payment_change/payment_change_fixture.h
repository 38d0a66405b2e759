#pragma once
// A signed-in terminal (the queue's fixture: cloud and relay-box stand-ins)
// with one business unit, its ATOL register behind the relay box (journal of
// printed receipts on), a cashier with an INN, the cloud's gift payments, and
// the state's payment host. Local time is Moscow, so a receipt closed late in
// the UTC evening falls on the next local day.

#include "queue/queue_fixture.h"

#include "cloud/gift_endpoints.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/staff_member.h"
#include "relay_box/register_endpoints.h"
#include "state/payment/state_payment_host.h"
#include "support/fake_clock_drive.h"
#include "support/named_check.h"

#include <ctime>
#include <map>
#include <memory>

namespace zelmora::testing {

class PaymentChangeFixture : public QueueFixture {
 protected:
  void SetUp() override {
    _savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Moscow");
    ::tzset();
    QueueFixture::SetUp();
    gifts = standin::installGiftEndpoints(cloudApi);
    registers().add(QStringLiteral("REG-1"), QStringLiteral("ATOL"));
    registers().printsReceipts = true;

    unit = std::make_shared<sales::BusinessUnit>();
    unit->id = QStringLiteral("bu-1");
    unit->name = QStringLiteral("ООО Ромашка");
    unit->cloudPrefix = QStringLiteral("demo");
    unit->fiscalization = true;
    state->setBusinessUnits({unit});
    auto organization = std::make_shared<sales::Organization>();
    organization->id = QStringLiteral("org-1");
    organization->cloudPrefix = QStringLiteral("demo");
    organization->businessUnits = {QStringLiteral("bu-1")};
    state->setOrganizations({organization});
    setDevices(true);
    staff = std::make_shared<sales::StaffMember>();
    staff->name = QStringLiteral("Иван Петров");
    staff->fiscalName = QStringLiteral("Кассир Петров И.");
    staff->inn = QStringLiteral("500100732259");
    state->setAuthenticatedStaffMember(staff);
    host = std::make_unique<StatePaymentHost>(*state);
  }
  void TearDown() override {
    // A cancellation run still on its way would wake up in the next test's store.
    waitUntil([&] { return !state->giftCancellationRunning(); });
    host.reset();
    QueueFixture::TearDown();
    if (_savedTz.isNull()) {
      qunsetenv("TZ");
    } else {
      qputenv("TZ", _savedTz);
    }
    ::tzset();
  }

  standin::RelayBoxRegisters& registers() { return standin::relayBoxRegisters(relayBox); }

  // The relay box of the organization and, when `withRegister`, the unit's register on it.
  void setDevices(bool withRegister, std::optional<quint16> boxPort = std::nullopt) {
    auto box = std::make_shared<sales::PrinterDevice>();
    box->type = QStringLiteral("TRELLION");
    box->organizationId = QStringLiteral("org-1");
    box->ipAddress = QStringLiteral("127.0.0.1");
    box->port = boxPort.value_or(relayBox.port());
    std::vector<std::shared_ptr<sales::PrinterDevice>> devices{box};
    if (withRegister) {
      auto reg = std::make_shared<sales::PrinterDevice>();
      reg->type = QStringLiteral("ATOL");
      reg->organizationId = QStringLiteral("org-1");
      reg->businessUnitId = QStringLiteral("bu-1");
      reg->macAddress = QStringLiteral("REG-1");
      devices.push_back(reg);
    }
    state->setDevices(devices);
  }

  static std::shared_ptr<sales::Product> line(const char* id, double price, double quantity = 1) {
    auto l = std::make_shared<sales::Product>();
    l->id = QString::fromLatin1(id);
    l->realId = QString::fromLatin1(id);
    l->name = QString::fromLatin1(id);
    l->price = sales::Number(price);
    l->priceWithDiscounts = sales::Number(price);
    l->setQuantity(sales::Number(quantity));
    l->fiscalGroupNumber = sales::Number(1);
    return l;
  }

  // A check of 700 and 800 paid in cash and printed, closed at 22:30 UTC on 4 March, stored locally.
  std::shared_ptr<sales::Check> printedCheck(const QString& name) {
    auto check = zelmora::testing::namedCheck(name, QStringLiteral("demo"), QStringLiteral("org-1"));
    check->terminalId = QStringLiteral("T-1");
    check->closedDateTime = DateTime::utc(2024, 3, 4, 22, 30);
    check->productsOrdered = {line("a", 700), line("b", 800)};
    auto group = std::make_shared<sales::FiscalGroup>();
    group->fiscalGroupNumber = sales::Number(1);
    group->businessUnitId = QStringLiteral("bu-1");
    group->businessUnitTaxationType = sales::Number(1);
    group->businessUnitNds = sales::Number(6);
    group->shiftTechnicalName = QStringLiteral("shift-1");
    group->fiscalization = true;
    group->fiscalPrinted = true;
    group->fiscalSign = QStringLiteral("123456789");
    sales::TenderMap tenders;
    tenders.set(QStringLiteral("cash"), sales::Number(1500));
    group->paymentMethods = tenders;
    group->paidTotal = sales::Number(1500);
    check->fiscalGroups = {group};
    check->checkPaidTotal = sales::Number(1500);
    EXPECT_TRUE(runVoidTask(state->updateInLocalChecks(check)));
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(5);  // operations of different checks get different creation instants
    return check->makeCopy();
  }

  static double groupTotal(const sales::Check& check, const sales::FiscalGroup& group) {
    double total = 0;
    for (const auto& l : check.productsOrdered)
      if (l->fiscalGroupNumber && *l->fiscalGroupNumber == group.fiscalGroupNumber)
        total += l->priceWithDiscounts->toDouble() * l->quantityValue();
    return total;
  }

  std::vector<PendingOperation> queuedOfType(const char* type) const {
    std::vector<PendingOperation> out;
    for (const auto& op : state->getPendingOperations())
      if (op.type == QLatin1String(type)) out.push_back(op);
    return out;
  }

  // The data of every recorded operation of `type`, queued or already delivered
  // (the queue delivers on its own), once each, in no particular order.
  std::vector<Json> recordedOperations(const char* type) const {
    std::map<std::string, Json> found;
    for (const auto& op : state->getPendingOperations())
      if (op.type == QLatin1String(type) && op.operationData)
        found[u8(op.operationTechnicalName)] = *op.operationData;
    for (const auto& receiver : {boxReceiver, cloudReceiver})
      for (const Json& op : receiver->received)
        if (op.value("type", std::string()) == type)
          found[op.value("operationTechnicalName", std::string())] = op["operationData"];
    std::vector<Json> out;
    for (auto& entry : found) out.push_back(std::move(entry.second));
    return out;
  }

  std::shared_ptr<standin::GiftPayments> gifts;
  std::shared_ptr<sales::BusinessUnit> unit;
  std::shared_ptr<sales::StaffMember> staff;
  std::unique_ptr<StatePaymentHost> host;

 private:
  QByteArray _savedTz;
};

}  // namespace zelmora::testing
