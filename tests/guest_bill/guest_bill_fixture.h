#pragma once
// A signed-in terminal (the kitchen send's fixture) with the waiter in the
// terminal's staff list, its organization, a register behind a relay box
// stand-in, a receipt printer stand-in and a tips-QR host of its own.

#include "kitchen_send/kitchen_send_fixture.h"

#include "common/http_stand_in.h"
#include "printers/escpos_printer.h"
#include "printers/escpos_reading.h"
#include "records/organization.h"
#include "records/pending_operation.h"
#include "relay_box/register_endpoints.h"
#include "services/kitchen/kitchen_bill.h"
#include "state/kitchen/state_kitchen_bill_host.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <functional>
#include <set>

namespace zelmora::testing {

class GuestBillFixture : public KitchenSendFixture {
 protected:
  void SetUp() override {
    // The base class comes first: the state and the relay box used below are set up there.
    KitchenSendFixture::SetUp();
    ASSERT_TRUE(documents.isValid());
    // Each test writes into a temporary directory of its own. The variable belongs to the whole
    // process, so TearDown() removes it.
    qputenv("ZELMORA_DOCUMENTS_DIR", documents.path().toUtf8());
    ASSERT_NE(printer.listen(), 0);
    ASSERT_NE(tipsHost.start(), 0);
    // billRegister() names the same R1; the two must agree for a command to reach this register.
    standin::relayBoxRegisters(relay).add(QStringLiteral("R1"), QStringLiteral("ATOL"));
    organization = std::make_shared<sales::Organization>();
    organization->id = kKitchenOrg;
    state->setOrganizations({organization});
    setWaiter(Json::object());
    // The hooks read paperOk and bluetoothOk when they are called, so a test can change the answer
    // between two prints.
    billHost().paperCheck = [this](kitchen::DevicePtr) -> QCoro::Task<bool> {
      ++paperChecks;
      co_return paperOk;
    };
    billHost().bluetoothPrompt = [this]() -> QCoro::Task<bool> { co_return bluetoothOk; };
    // Method and arguments are taken by value, so the coroutine owns them for as long as it runs.
    // Every call is recorded and answered as a success.
    kitchenHost().channelCall = [this](QString method, Json arguments) -> QCoro::Task<std::optional<QString>> {
      channelCalls.emplace_back(method, arguments);
      co_return QStringLiteral(R"({"success":true})");
    };
  }
  void TearDown() override {
    qunsetenv("ZELMORA_DOCUMENTS_DIR");
    KitchenSendFixture::TearDown();
  }

  // Both casts are unchecked: they hold only while the state's hosts are of these very types.
  StateKitchenBillHost& billHost() { return static_cast<StateKitchenBillHost&>(state->kitchenBillHost()); }
  StateKitchenSendHost& kitchenHost() { return static_cast<StateKitchenSendHost&>(state->kitchenSendHost()); }

  // The waiter "w1" in the terminal's staff list, with extra keys (tips codes).
  void setWaiter(const Json& extra) {
    Json waiter{{"_id", "w1"}, {"cloudPrefix", "demo"}, {"name", "Анна Петрова"}, {"roleId", "waiter"},
                {"accessModules", Json::object()}};
    // Keys in extra replace those of the same name above. The staff list is then set to this one
    // waiter.
    waiter.update(extra);
    runVoidTask(state->setStaffDataForTerminal(Json::array({waiter})));
  }

  std::shared_ptr<sales::PrinterDevice> billRegister() {
    auto d = registerDevice(QStringLiteral("R1"));
    d->printPrecheck = true;
    return d;
  }
  // Without an argument the device has no Bluetooth address.
  std::shared_ptr<sales::PrinterDevice> networkRegister(std::optional<QString> bluetooth = {}) {
    auto d = loopbackDevice("ATOL", QStringLiteral("Касса в зале"), 5555);
    d->bluetoothMacAddress = bluetooth;
    d->macAddress = QStringLiteral("N1");
    d->printPrecheck = true;
    return d;
  }
  std::shared_ptr<sales::PrinterDevice> billPrinter() {
    // The port is known only once SetUp() has made the printer listen.
    auto d = boundReceiptPrinter(QStringLiteral("Зал"), printer.port());
    d->printPrecheck = true;
    return d;
  }

  // A check of one serving for guests 1 and 2, made the terminal's current check.
  std::shared_ptr<sales::Check> servedCheck(const QString& name) {
    auto check = makeKitchenCheck(name);
    check->tableName = QStringLiteral("7");
    check->servings = {serving(1, false, {1, 2})};
    auto a = kitchenLine(QStringLiteral("a"), 1, 1, 1);
    a->price = sales::Number(200.0);
    auto b = kitchenLine(QStringLiteral("b"), 2, 1, 2);
    b->price = sales::Number(150.0);
    check->productsOrdered = {a, b};
    // Made current last, when servings, lines and prices are complete.
    runVoidTask(state->setCurrentCheck(check));
    return check;
  }

  void executeBill(const std::shared_ptr<sales::Check>& check, bool preorder = false) {
    // The loading flag is raised before the job starts, and the job's callback counts in resets
    // how often it is called.
    state->setPrecheckLoading(true);
    AppStateModel::PrecheckJob job{check, preorder, [this] { ++resets; }};
    // A local copy keeps the callable alive until its task has ended.
    auto run = state->kitchenPrinting().executePrecheckPrinting;
    runVoidTask(run(std::move(job)));
  }
  void printBill(const std::shared_ptr<sales::Check>& check) {
    // Goes straight to the bill object, without the loading flag or the reset callback. The local
    // pointer keeps that object alive while its task runs.
    std::unique_ptr<kitchen::KitchenSend> bill = state->makeKitchenBill(check);
    runVoidTask(bill->printPrecheck(check));
  }

  std::vector<standin::RelayBoxRegisters::Command> precheckCommands() {
    return standin::relayBoxRegisters(relay).commandsTo(QStringLiteral("/printPrecheck"));
  }
  // Operations of `type` queued, still waiting or already delivered to the relay box (the queue may deliver one
  // before the test looks), each once by its identity.
  std::vector<PendingOperation> queuedOfType(const QString& type) {
    std::vector<PendingOperation> out;
    // An operation may be waiting and delivered at once; its technical name lets it in one time,
    // and the waiting copy wins because it is read first.
    std::set<QString> names;
    for (const auto& op : state->getPendingOperations())
      if (op.type == type && names.insert(op.operationTechnicalName).second) out.push_back(op);
    for (const auto& r : relay.http().requestsTo(QStringLiteral("/operation"))) {
      // Walks a request body of any nesting. It is a std::function because it calls itself, and it
      // does not descend into an operation that matched.
      const std::function<void(const Json&)> visit = [&](const Json& j) {
        if (j.is_object() && j.value("type", Json()) == Json(type.toStdString())) {
          // A record of the right type that can't be read as an operation is passed over.
          try {
            PendingOperation op = PendingOperation::fromJson(j);
            if (names.insert(op.operationTechnicalName).second) out.push_back(std::move(op));
          } catch (const std::exception&) {
          }
          return;
        }
        if (j.is_object() || j.is_array())
          for (const auto& v : j) visit(v);
      };
      // Parsing without exceptions turns a malformed body into a discarded value, neither object
      // nor array, so the walk ends at once.
      visit(Json::parse(r.body.toStdString(), nullptr, false));
    }
    return out;
  }
  static QByteArray pngBytes() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }
  QString tipsQrFile() const { return documents.path() + QStringLiteral("/images/tips_qr_code.bmp"); }

  QTemporaryDir documents;
  standin::EscPosPrinter printer;
  standin::HttpStandIn tipsHost;
  std::shared_ptr<sales::Organization> organization;
  std::vector<std::pair<QString, Json>> channelCalls;
  bool paperOk = true;
  bool bluetoothOk = true;
  int paperChecks = 0;
  int resets = 0;
};

}  // namespace zelmora::testing
