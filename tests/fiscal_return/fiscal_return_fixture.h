#pragma once
// A signed-in terminal over a fresh store on a fake clock with the peers of a
// fiscal return as loopback stand-ins: the relay box with its ATOL register
// and a Sber terminal behind it, and the cloud that refunds online payments.
// A closed check paid 30 cash, 40 card and 30 online in one fiscal group.

#include "fiscal_return_venue.h"

#include "cloud/cloud_stand_in.h"
#include "cloud/online_refund_endpoints.h"
#include "components/bottom_sheet.h"
#include "components/dialog_manager.h"
#include "components/navigator.h"
#include "components/overlay_host.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/pending_operation.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/staff_member.h"
#include "relay_box/operation_endpoints.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "services/bank/bank_operation_sync_service.h"
#include "services/bank/sber_cancellation_service.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/fiscal_return/online_refund.h"
#include "services/store/box.h"
#include "services/store/value.h"
#include "support/app_state_fixture.h"
#include "support/cloud_stand_ins.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window_holder.h"
#include "support/sber_relay_box.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <functional>
#include <tuple>

namespace zelmora::fiscal_return::testing {

using zelmora::testing::pumpEvents;
using zelmora::testing::runTask;
using zelmora::testing::runVoidTask;
using zelmora::testing::spinRealMs;
using StandInJson = nlohmann::ordered_json;

class FiscalReturnFixture : public zelmora::testing::AppStateFixture,
                            public zelmora::testing::SberRelayBoxHolder,
                            public zelmora::testing::CloudStandInsHolder,
                            public zelmora::testing::NavigatorWindowHolder {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    // Both services are process-wide, so whatever an earlier test left in them would reach this
    // one without the resets.
    bank::SberCancellationService::shared().resetForTests();
    bank::BankOperationSyncService::shared().resetForTests();
    // A fatal assertion inside a helper leaves only that helper; the macro makes SetUp() return as
    // well, before the lines below use a relay box that did not start.
    ASSERT_NO_FATAL_FAILURE(startSberRelayBox());
    registers = &standin::relayBoxRegisters(relayBox);
    registers->add(QStringLiteral("KKT-1"), QStringLiteral("ATOL"));
    registers->printsReceipts = true;
    ASSERT_NO_FATAL_FAILURE(startCloudStandIns());
    online = standin::installOnlineRefundEndpoints(mobile);
    storeTerminalIdentity(QStringLiteral("T-1"), QStringLiteral("org-1"), QStringLiteral("demo"));
    runVoidTask(box(store::boxes::cloudInformationBox)
                    .safePut(QStringLiteral("terminalToken"), store::Value(QStringLiteral("token-1"))));
    driveVoid(state->initializeApiEndpoints());

    // The relay box is already running here, so the port handed to the venue is the one it listens
    // on.
    const ReturnVenueDevices devices = setUpReturnVenue(*state, relayBox.port());
    trellion = devices.trellion;
    kkt = devices.kkt;
    sber = devices.sber;

    // By default a card operation is taken as processing and then succeeds with RRN-1, the same
    // RRN that closedCheck() puts on its fiscal group. A test that wants another outcome changes
    // the script or replaces the bank sheet.
    relay->script.startAnswer = StandInJson{{"status", "processing"}};
    relay->script.statuses = {StandInJson{{"status", "success"}, {"rrn", "RRN-1"}, {"authCode", "A1"}}};
  }
  void TearDown() override {
    // The window goes first, then the clock turns let work it left behind run out while the
    // application state still exists; the base class takes that down last.
    window.reset();
    settle(50);
    AppStateFixture::TearDown();
  }

  std::shared_ptr<sales::PrinterDevice> device(const char* id, const char* type) { return returnVenueDevice(id, type); }

  // Price is per unit, so line("Чай", 25, 2) is worth 50. The line lands in fiscal group 1 unless
  // the caller changes it, and its id comes from the name, so two lines of one check need
  // different names.
  static std::shared_ptr<sales::Product> line(const char* name, double price, double quantity) {
    auto p = std::make_shared<sales::Product>();
    p->name = QString::fromUtf8(name);
    p->price = sales::Number(price);
    p->setQuantity(sales::quantityNumber(quantity));
    p->fiscalGroupNumber = sales::Number(1);
    p->uniqueIdInCheck = QStringLiteral("u-") + QString::fromUtf8(name);
    return p;
  }

  // 100.00 in one group: a soup of 50 and two teas of 25; cash 30, card 40, online 30.
  std::shared_ptr<sales::Check> closedCheck(const QString& name = QStringLiteral("chk-1")) {
    auto c = std::make_shared<sales::Check>();
    c->checkTechnicalName = name;
    c->checkHumanName = QStringLiteral("A-17");
    c->cloudPrefix = QStringLiteral("demo");
    c->organizationId = QStringLiteral("org-1");
    c->onlineOrderId = QStringLiteral("order-1");
    // Half past one at night is chosen for the date: in a zone three hours ahead of UTC this is
    // stored as 22:30 on 4 March, while the receipt must still say day 5.
    c->closedDateTime = DateTime::local(2024, 3, 5, 1, 30).toUtc();
    c->checkPaidTotal = sales::Number(100.0);
    auto soup = line("Суп", 50, 1);
    soup->servingNumber = sales::Number(1);
    auto tea = line("Чай", 25, 2);
    tea->servingNumber = sales::Number(2);
    tea->tablePersonNumber = sales::Number(0);
    // Tests reach the tea by position, as productsOrdered[1], so the order matters and further
    // lines belong at the end.
    c->productsOrdered = {soup, tea};
    auto g = std::make_shared<sales::FiscalGroup>();
    g->fiscalGroupNumber = sales::Number(1);
    g->businessUnitId = QStringLiteral("bu-1");
    g->shiftTechnicalName = QStringLiteral("shift-1");
    g->businessUnitTaxationType = sales::Number(0);
    g->businessUnitNds = sales::Number(6);
    g->fiscalization = true;
    g->fiscalPrinted = true;
    // Nine digits on purpose: the printed return is expected to carry ten, with a zero in front.
    g->fiscalSign = QStringLiteral("123456789");
    g->paidTotal = sales::Number(100.0);
    sales::TenderMap tenders;
    tenders.set(QStringLiteral("cash"), sales::Number(30.0));
    tenders.set(QStringLiteral("card"), sales::Number(40.0));
    tenders.set(QStringLiteral("online"), sales::Number(30.0));
    g->paymentMethods = tenders;
    g->bankPaymentRRN = QStringLiteral("RRN-1");
    c->fiscalGroups = {g};
    return c;
  }

  // The return records queued on this terminal, delivered to the relay box or not yet.
  std::vector<Json> returnOperations() const {
    // An operation can be both received by the relay box and still pending here, so operations are
    // told apart by operationTechnicalName and each is counted once. Those with no name share the
    // empty id, and only the first of them would be kept.
    std::vector<Json> out;
    QStringList seen;
    auto take = [&](const Json& op) {
      if (op.value("type", std::string()) != "MARK_CHECK_FISCAL_RETURNED") return;
      const QString id = QString::fromStdString(op.value("operationTechnicalName", std::string()));
      if (seen.contains(id)) return;
      seen << id;
      out.push_back(op);
    };
    if (auto received = standin::relayBoxOperations(const_cast<standin::RelayBoxStandIn&>(relayBox))) {
      for (const auto& op : received->received) take(op);
    }
    for (const auto& op : state->getPendingOperations()) take(op.toJson());
    return out;
  }
  std::vector<standin::RelayBoxRegisters::PrintedReceipt> receipts(const char* path) const {
    std::vector<standin::RelayBoxRegisters::PrintedReceipt> out;
    for (const auto& r : registers->printedReceipts)
      if (r.path == QString::fromLatin1(path)) out.push_back(r);
    return out;
  }
  // Counts refunds started on the relay box, whatever their outcome; a start without a tag is not
  // counted.
  std::size_t bankRefunds() const {
    std::size_t n = 0;
    for (const auto& s : relay->starts)
      if (s.value("tag", std::string()) == "REF") ++n;
    return n;
  }

  // ---- Time ----
  void settle(int turns, qint64 stepMs = 20) { zelmora::testing::settleFakeClock(clock, turns, stepMs); }
  void driveVoid(QCoro::Task<void> task, qint64 stepMs = 20) {
    zelmora::testing::driveVoidOnFakeClock(clock, std::move(task), {stepMs});
  }
  bool advanceUntil(const std::function<bool()>& condition, qint64 stepMs = 20) {
    return zelmora::testing::advanceFakeClockUntil(clock, condition, stepMs);
  }

  // ---- Window ----
  void openWindow(int width = 800, int height = 720) {
    NavigatorWindowHolder::openWindow(QSize(width, height),
                                      [](ui::Navigator* shown) { ui::DialogManager::setNavigator(shown); });
  }
  template <class T>
  T* shownSheet() const {
    // Null before openWindow() and when no sheet holds a T; with several, the first in route order
    // is returned.
    if (!nav) return nullptr;
    for (auto* route : nav->routes()) {
      auto* sheet = qobject_cast<ui::BottomSheet*>(route->content());
      if (sheet) {
        if (auto* content = qobject_cast<T*>(sheet->content())) return content;
      }
    }
    return nullptr;
  }

  // Borrowed from relayBox, which must outlive its use; null until SetUp() has started the box.
  standin::RelayBoxRegisters* registers = nullptr;
  std::shared_ptr<standin::OnlineRefundCloud> online;
  std::shared_ptr<sales::PrinterDevice> trellion;
  std::shared_ptr<sales::PrinterDevice> kkt;
  std::shared_ptr<sales::PrinterDevice> sber;
};

}  // namespace zelmora::fiscal_return::testing
