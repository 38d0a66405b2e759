// A reservation's prepayment used by its seated check through the payment
// path: the use reaches the relay box inside the check's payment, and the
// prepayment is never offered, refunded or shown again beyond its rest: on
// the paying terminal, after a synchronisation, after a restart, once the
// paid check is wiped, and on a second terminal of the same relay box.

#include "reservations/prepayment_fixture.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "relay_box/reservation_endpoints.h"
#include "services/payment/payment_page_state.h"
#include "state/payment/state_payment_host.h"
#include "support/store_and_state.h"

#include <QTemporaryDir>

using namespace zelmora;
using namespace zelmora::reservations::testing;
using zelmora::payment::PaymentPageInputs;
using zelmora::payment::PaymentPageState;
using zelmora::reservations::TerminalReservationsRepository;

namespace {

constexpr qint64 kAdvance = 50055;  // 500.55 in cash
constexpr qint64 kUsed = 30000;     // the check of 300.00
constexpr qint64 kRest = kAdvance - kUsed;
const char* const kBeyondRest = "Сумма возврата превышает доступный остаток предоплаты.";

class PrepaymentUse : public PrepaymentFixture {
 protected:
  void TearDown() override {
    pages.clear();
    host.reset();
    PrepaymentFixture::TearDown();
  }
  standin::ReservationBook& book() { return standin::relayBoxReservations(relay); }

  // Every queued operation delivered to the relay box, the payment's own delivery run ended first.
  void deliverQueue() {
    ASSERT_TRUE(zelmora::testing::awaitEndOnFakeClock(
        clock, [this] { return state->uploadRunning(); }, std::chrono::milliseconds(1), 20, std::chrono::seconds(60)));
    zelmora::testing::driveVoidOnFakeClock(clock, state->completePendingOperations(), {20, std::chrono::seconds(60)});
    ASSERT_TRUE(state->getPendingOperations().empty());
  }
  void sync() {
    zelmora::testing::driveVoidOnFakeClock(clock, store->syncReservations(), {20, std::chrono::seconds(60)});
  }

  // The seated check of 300.00 paid on the payment screen: the prepayment offered and taken whole.
  QString payTheSeatedCheck() {
    auto check = payment::testing::venueCheck(QStringLiteral("seated"), {{1, unit1, {{300, 1}}}});
    auto seated =
        drive(store->seatReservation(host_(), check, std::nullopt, reservationId, std::nullopt, killTable(1)));
    EXPECT_TRUE(seated && seated->check) << (seated ? seated->error.value_or(QString()).toStdString() : "");
    if (!seated || !seated->check) return {};
    const QString name = seated->check->checkTechnicalName;
    host = std::make_unique<StatePaymentHost>(*state);
    PaymentPageInputs inputs;
    inputs.check = state->getLocalCheckByTechnicalName(name);
    inputs.defaultPaymentMethod = QStringLiteral("cash");
    auto page = std::make_unique<PaymentPageState>(*host, std::move(inputs));
    page->ui.showErrorDialog = [this](QString text) -> QCoro::Task<void> {
      errors.push_back(text);
      co_return;
    };
    page->ui.closePage = [] {};
    page->open();
    PaymentPageState& shown = *page;
    pages.push_back(std::move(page));
    EXPECT_TRUE(zelmora::testing::advanceFakeClockUntilAnswered(clock, [&] { return !shown.reservationLoading; }, 20,
                                                                std::chrono::seconds(60)));
    EXPECT_TRUE(shown.paymentReservation) << "the screen has the reservation";
    EXPECT_EQ(shown.getAppliedPrepaymentCents(*shown.activeFiscalGroup), kUsed);
    for (auto& m : shown.paymentMethods) m->appliedAmount = sales::Number(0.0);
    shown.calculateTotalAppliedAmount();
    shown.paymentInProgress = true;
    auto copy = state->getLocalCheckByTechnicalName(name)->makeCopy();
    std::shared_ptr<sales::FiscalGroup> group = copy->fiscalGroups.at(0);
    zelmora::testing::driveVoidOnFakeClock(clock, shown.payCheck(copy, group), {20, std::chrono::seconds(60)});
    zelmora::testing::settleFakeClock(clock, 10, 20);
    const auto paid = state->getLocalCheckByTechnicalName(name);
    EXPECT_TRUE(paid && paid->closedDateTime) << "paid and closed";
    EXPECT_TRUE(errors.empty()) << errors.join(u'|').toStdString();
    return name;
  }

  // A restart: a new state object over the same store, its session and devices as sign-in leaves them.
  void restart() {
    pages.clear();
    host.reset();
    store.reset();
    state.reset();
    state = zelmora::testing::makeStateInstance();
    ASSERT_TRUE(zelmora::testing::runVoidTask(setUpReservationVenue(*state, relay.port())));
    payment::testing::setVenueDevices(*state, relay.port());
    ASSERT_TRUE(zelmora::testing::runVoidTask(state->loadLocalChecksFromStorage()));
    store = std::make_unique<TerminalReservationsRepository>(*state);
  }
  // Another terminal of the venue: its own store, the same relay box.
  void becomeTheSecondTerminal() {
    pages.clear();
    host.reset();
    store.reset();
    zelmora::testing::closeStateAndStore(state, AppStateFixture::store);
    ASSERT_TRUE(secondFolder.isValid());
    AppStateFixture::store = zelmora::testing::openStoreForState(secondFolder.path());
    state = zelmora::testing::makeStateInstance();
    ASSERT_TRUE(zelmora::testing::runVoidTask(setUpReservationVenue(*state, relay.port())));
    auto secondId = payment::testing::putInfo(QStringLiteral("terminalId"), QStringLiteral("T-2"));
    ASSERT_TRUE(zelmora::testing::runVoidTask(std::move(secondId)));
    state->loadCloudPrefixFromStorage();
    payment::testing::setVenueDevices(*state, relay.port());
    store = std::make_unique<TerminalReservationsRepository>(*state);
  }

  // The reservation as this terminal answers it: the use recorded, the rest alone available, and nothing of it
  // offered to another check.
  void expectTheUseHolds(const char* stage, const QString& paidCheck, bool ownTerminal = true) {
    SCOPED_TRACE(stage);
    auto answer = drive(store->loadReservationById(host_(), reservationId));
    ASSERT_TRUE(answer && answer->reservation);
    const auto& r = *answer->reservation;
    ASSERT_TRUE(r.prepayments && r.prepayments->size() == 1u);
    const auto& p = *r.prepayments->at(0);
    EXPECT_EQ(p.appliedCents, kUsed);
    const qint64* held = p.appliedChecks.find(paidCheck);
    EXPECT_TRUE(held && *held == kUsed);
    EXPECT_EQ(r.availablePrepaymentCents(), kRest);
    EXPECT_EQ(r.status, "completed");
    sales::Check other;
    other.checkTechnicalName = QStringLiteral("demo_another");
    other.reservationId = reservationId;
    sales::FiscalGroup group;
    group.fiscalGroupNumber = sales::Number(qint64(1));
    group.businessUnitId = unit1;
    group.businessUnitInn = QStringLiteral("7701000000");
    EXPECT_TRUE(r.prepaymentsForCheck(other, group, kAdvance).empty()) << "another check takes nothing";
    if (!ownTerminal) return;
    // A refund one cent above the rest is refused before anything is queued.
    const auto queuedBefore = state->getPendingOperations().size();
    const Json refused = step("start_refund", "r-beyond", {.paymentMethodsCents = Json{{"cash", kRest + 1}}});
    EXPECT_EQ(refused["statusCode"], 400) << refused.dump();
    EXPECT_EQ(refused["error"], kBeyondRest);
    EXPECT_EQ(state->getPendingOperations().size(), queuedBefore);
  }

  QString host_() const { return PrepaymentFixture::host(); }

  std::unique_ptr<StatePaymentHost> host;
  std::vector<std::unique_ptr<PaymentPageState>> pages;
  QStringList errors;
  QTemporaryDir secondFolder;
};

}  // namespace

TEST_F(PrepaymentUse, AUsedPrepaymentStaysUsedEverywhere) {
  ASSERT_EQ(create(kAdvance, Json{{"cash", kAdvance}})["statusCode"], 200);
  payByHand("cash", kAdvance, "q-cash");
  ASSERT_NO_FATAL_FAILURE(deliverQueue());
  const QString paidCheck = payTheSeatedCheck();
  ASSERT_FALSE(paidCheck.isEmpty());
  ASSERT_NO_FATAL_FAILURE(expectTheUseHolds("paid", paidCheck));

  // The relay box records the use its check's payment carries.
  ASSERT_NO_FATAL_FAILURE(deliverQueue());
  {
    const standin::ReservationBook::Json* booked = book().find("demo", reservationId.toStdString());
    ASSERT_TRUE(booked);
    EXPECT_EQ((*booked)["status"], "completed");
    const auto& p = (*booked)["prepayments"].at(0);
    EXPECT_EQ(p["appliedCents"], kUsed);
    EXPECT_EQ(p["appliedChecks"].dump(), "{\"" + paidCheck.toStdString() + "\":" + std::to_string(kUsed) + "}");
  }

  sync();
  ASSERT_NO_FATAL_FAILURE(expectTheUseHolds("synchronised", paidCheck));
  ASSERT_NO_FATAL_FAILURE(restart());
  ASSERT_NO_FATAL_FAILURE(expectTheUseHolds("restarted", paidCheck));
  sync();
  ASSERT_NO_FATAL_FAILURE(expectTheUseHolds("restarted and synchronised", paidCheck));

  // Four days on, a shift's close wipes the paid check; the reservation keeps its use.
  clock.advanceMs(4LL * 24 * 3600 * 1000);
  ASSERT_TRUE(zelmora::testing::runVoidTask(state->wipeAllLocalChecksOlderThan3Days(unit1)));
  ASSERT_FALSE(state->getLocalCheckByTechnicalName(paidCheck)) << "wiped";
  sync();
  ASSERT_NO_FATAL_FAILURE(expectTheUseHolds("the check wiped", paidCheck));

  ASSERT_NO_FATAL_FAILURE(becomeTheSecondTerminal());
  sync();
  ASSERT_NO_FATAL_FAILURE(expectTheUseHolds("on a second terminal", paidCheck, false));
}
