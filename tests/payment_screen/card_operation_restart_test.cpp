// A card payment killed between the bank's approval and the terminal's save,
// on a direct Sber terminal and through the relay box: the store is copied at
// the moment of the kill (what SIGKILL leaves on disk), the first run goes on
// to its end, and a new state object is opened over the copy. The check's
// payment screen then opens on the card operation, never on cash, takes no
// other tender for it, and settling it gives one bank charge and one receipt.

#include "payment_screen/payment_screen_fixture.h"

#include "bank_terminals/sber_terminal_stand_in.h"
#include "records/check.h"
#include "relay_box/sber_payment_endpoints.h"
#include "screens/bank/bank_payment_sheet_state.h"
#include "services/bank/bank_operation_sync_service.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/sber_cancellation_service.h"
#include "services/bank/trellion_payment_recovery.h"
#include "support/kill_worker_runs.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace zelmora::payment::testing {
namespace {

using RelayJson = standin::SberPaymentRelay::Json;

// Copies every file under `from` into `to` (made afresh).
void copyFolder(const QString& from, const QString& to) {
  QDir(to).removeRecursively();
  QDir().mkpath(to);
  QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString target = to + u'/' + QDir(from).relativeFilePath(path);
    QDir().mkpath(QFileInfo(target).path());
    QFile::copy(path, target);
  }
}

class CardOperationRestartTest : public PaymentScreenTest {
 protected:
  void SetUp() override {
    PaymentScreenTest::SetUp();
    bank::SberCancellationService::shared().resetForTests();
    bank::BankOperationSyncService::shared().resetForTests();
    bank::BankPaymentSheetState::directSberStepHook = nullptr;
    ASSERT_NE(sber.listen(), 0);
    payments = standin::installSberPaymentEndpoints(relay);
    ASSERT_TRUE(snapshot.isValid());
  }
  void TearDown() override {
    bank::BankPaymentSheetState::directSberStepHook = nullptr;
    PaymentScreenTest::TearDown();
  }

  // The venue's devices with a Sber terminal of unit 1, direct or behind the relay box.
  void setDevices() {
    setVenueDevices(*state, relay.port());
    auto terminal = venueDevice(QStringLiteral("sber-1"), QStringLiteral("BANK_TERMINAL"));
    terminal->bankTerminalProtocol = QStringLiteral("sber");
    terminal->communicationThroughTrellion = throughRelay;
    terminal->businessUnitId = unit1;
    terminal->ipAddress = QStringLiteral("127.0.0.1");
    terminal->port = sber.port();
    terminal->bindedZelmoraTerminals = std::make_shared<Json>(Json::array({Json{{"terminalId", u8(venueTerminal)}}}));
    auto devices = state->devices();
    devices.push_back(terminal);
    state->setDevices(devices);
  }

  // The first run: card pressed, the store copied at `kill`, the run finished.
  void payAndKill(const QString& name, const std::function<bool()>& kill) {
    setDevices();
    auto check = venueCheck(name, {{1, unit1, {{45, 2}}}});
    check->checkHumanName = QStringLiteral("K-") + QString::number(++checkNumber);  // the ERN the stand-in echoes
    keep(check);
    auto* page = openPage(stored(name));
    tapRow(page, "card");
    ASSERT_EQ(page->payCaptionText(), QStringLiteral("ПРИНЯТЬ ОПЛАТУ "));
    tap(page->payButton());
    QDeadlineTimer timer(std::chrono::seconds(60));
    while (!copied && !timer.hasExpired()) {
      settle(1);
      if (kill()) killHere();
    }
    ASSERT_TRUE(copied) << "the run never reached the kill";
    // The first run goes on and books the payment in the store that is dropped.
    bank::BankPaymentSheetState::directSberStepHook = nullptr;
    payments->script.statuses = {RelayJson{{"status", "success"}, {"rrn", "RELAY-RRN"}, {"authCode", "RA1"}}};
    while (registers().receiptsOf(name).empty() && !timer.hasExpired()) settle(1);
    ASSERT_EQ(registers().receiptsOf(name).size(), 1u) << "the first run ends paid";
    settle(150);  // the sheet closes and the page with it
  }

  void killHere() {
    copyFolder(dir.path(), snapshot.path());
    copied = true;
  }

  // A new app over the files the kill left.
  void restart() {
    window.reset();
    ui::Navigator::setRootNavigator(nullptr);
    pages.clear();
    settle(20);
    host.reset();
    zelmora::testing::closeTerminalStore(state, store);
    registers().printedReceipts.clear();
    // What the first run sent after the kill never left the killed terminal.
    if (auto receiver = standin::relayBoxOperations(relay)) {
      receiver->received.clear();
      receiver->names.clear();
      receiver->duplicates = 0;
    }
    copyFolder(snapshot.path(), dir.path());
    bank::SberCancellationService::shared().resetForTests();
    bank::BankOperationSyncService::shared().resetForTests();
    zelmora::testing::reopenTerminalStore(store, state, dir.path());
    ASSERT_TRUE(runVoidTask(setUpVenue(*state)));
    setDevices();
    ASSERT_TRUE(runVoidTask(state->loadLocalChecksFromStorage()));
    host = std::make_unique<StatePaymentHost>(*state);
    window = std::make_unique<QWidget>();
    std::tie(overlay, nav) = zelmora::testing::showNavigatorWindow(*window, tabletSize);
    settle(2);
  }

  // The payment screen of the killed check shows the card operation, and the
  // cash row takes nothing; then the operation settles as one charge and one receipt.
  void expectOpensOnTheCardAndSettlesOnce(const QString& name) {
    ASSERT_TRUE(stored(name));
    ASSERT_FALSE(stored(name)->closedDateTime) << "the kill left the check open";
    auto* page = openPage(stored(name));
    const auto view = page->view();
    const bool waiting = view == ui::PaymentPage::View::waiting;
    if (!waiting) {
      ASSERT_EQ(view, ui::PaymentPage::View::payment);
      EXPECT_EQ(page->paymentState().selectedPaymentMethod, QStringLiteral("card")) << "opens on the card operation";
      EXPECT_EQ(rowAmount(page, "card"), QStringLiteral("90.00"));
      EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("0.00")) << "no cash offered for what the bank holds";
    }
    shot(QStringLiteral("payment_card_after_kill_") + (throughRelay ? u"relay" : u"direct"));
    if (!waiting && registers().receiptsOf(name).empty() && shownPage() == page) {
      tapRow(page, "cash");
      typeKeys(page, "9");
      if (shownPage() == page && page->view() == ui::PaymentPage::View::payment) {
        EXPECT_EQ(rowAmount(page, "cash"), QStringLiteral("0.00")) << "the cash row takes nothing";
        EXPECT_EQ(rowAmount(page, "card"), QStringLiteral("90.00"));
        EXPECT_NE(page->payCaptionText(), QStringLiteral("НАПЕЧАТАТЬ ЧЕК "));
      }
    }
    // Settled by the screen itself, the background pass of the app running as it does.
    QDeadlineTimer timer(std::chrono::seconds(60));
    while (registers().receiptsOf(name).empty() && !timer.hasExpired()) {
      settle(1);
      if (throughRelay && !state->trellionPaymentRecovery().resuming()) {
        auto pass = state->trellionPaymentRecovery().resumePending();
        Q_UNUSED(pass);
      }
    }
    settle(150);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.front().toStdString());
    const auto printed = registers().receiptsOf(name);
    ASSERT_EQ(printed.size(), 1u) << "one fiscal document";
    EXPECT_EQ(printed[0].body["paymentMethods"]["card"], 90.0);
    EXPECT_FALSE(printed[0].body["paymentMethods"].contains("cash") &&
                 printed[0].body["paymentMethods"]["cash"].get<double>() > 0);
    EXPECT_EQ(operations("CHECK_PAY").size(), 1u);
    ASSERT_TRUE(stored(name));
    EXPECT_TRUE(stored(name)->closedDateTime);
    EXPECT_EQ(shownPage(), nullptr) << "the screen closes once paid";
  }

  void runDirect(const char* step) {
    sber.setScript(QStringLiteral("PUR"), {.approve = true, .interimMessages = 1});
    const QString name = QStringLiteral("direct-") + QString::fromLatin1(step);
    const QString point = QString::fromLatin1(step);
    // Copied inside the step: what the disk holds at that moment.
    bank::BankPaymentSheetState::directSberStepHook = [this, point](const QString& at) {
      if (at == point && !copied) killHere();
    };
    ASSERT_NO_FATAL_FAILURE(payAndKill(name, [] { return false; }));
    ASSERT_NO_FATAL_FAILURE(restart());
    ASSERT_TRUE(journal()) << "the kill left the operation in the journal";
    EXPECT_EQ((*journal())["checkTechnicalName"], u8(name));
    // Nor is the check changed or deleted while the bank may hold its money: its payment would not book.
    EXPECT_TRUE(state->hasUnsettledCardOperation(name));
    EXPECT_THROW(state->ensureCheckCanBeEdited(*stored(name)), checks::CheckStateError);
    EXPECT_FALSE(state->canEditCheckPrices(*stored(name)));
    ASSERT_NO_FATAL_FAILURE(expectOpensOnTheCardAndSettlesOnce(name));
    // The journal is freed by a write after the receipt: a loaded disk lands it late.
    QDeadlineTimer freed(std::chrono::seconds(30));
    while ((state->hasUnsettledCardOperation(name) || journal()) && !freed.hasExpired()) settle(1);
    EXPECT_FALSE(state->hasUnsettledCardOperation(name));
    EXPECT_EQ(purchases(), 1) << "no second purchase reached the bank";
    EXPECT_FALSE(journal()) << "the journal is freed";
  }
  std::optional<Json> journal() const {
    const auto devices = state->getDevicesOfType({QStringLiteral("BANK_TERMINAL")});
    if (devices.size() != 1) return std::nullopt;
    return bank::BankTerminalService().loadDirectSberOperation(*devices[0]);
  }

  int purchases() const {
    int n = 0;
    for (const auto& r : sber.received()) n += r.operation == u"PUR" ? 1 : 0;
    return n;
  }

  standin::SberTerminalStandIn sber;
  std::shared_ptr<standin::SberPaymentRelay> payments;
  QTemporaryDir snapshot;
  bool throughRelay = false;
  bool copied = false;
  int checkNumber = 0;
};

// Killed once the request went out (the bank approves it after), and once the
// approval is journalled but before the check is booked.
TEST_F(CardOperationRestartTest, ADirectSberPaymentKilledBeforeTheAnswerWasSavedOpensOnTheCard) {
  runDirect("processing");
}

TEST_F(CardOperationRestartTest, ADirectSberPaymentKilledBeforeTheCheckWasBookedOpensOnTheCard) {
  runDirect("success");
}

TEST_F(CardOperationRestartTest, ARelayBoxPaymentKilledAfterTheApprovalOpensOnTheCard) {
  throughRelay = true;
  // The relay box keeps asking the guest until the kill; then it approves.
  payments->script.startAnswer = RelayJson{{"status", "processing"}};
  payments->script.statuses = {RelayJson{{"status", "processing"}, {"statusText", "Приложите карту"}}};
  const QString name = QStringLiteral("relay-kill");
  ASSERT_NO_FATAL_FAILURE(payAndKill(name, [&] {
    for (const Json& record : state->trellionPaymentRecovery().pending())
      if (record.value("started", false) && !payments->statusAsks.empty()) return true;
    return false;
  }));
  ASSERT_EQ(payments->sessions.size(), 1u);
  const std::string session = payments->sessions.begin()->first;
  ASSERT_NO_FATAL_FAILURE(restart());
  EXPECT_TRUE(state->trellionPaymentRecovery().load(QString::fromStdString(session)));
  ASSERT_NO_FATAL_FAILURE(expectOpensOnTheCardAndSettlesOnce(name));
  EXPECT_EQ(payments->startsOf(session), 1) << "one relay session, one charge";
  EXPECT_EQ(payments->sessions.size(), 1u);
}

}  // namespace
}  // namespace zelmora::payment::testing
