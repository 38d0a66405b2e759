#pragma once
// The reservation venue (two fiscalizing units, their ATOL registers on the
// relay-box stand-in of the test, open shifts, a cashier with the orders
// right) with one reservation in the terminal's store, and short ways to
// call the store's prepayment members.

#include "reservations/reservation_kill_venue.h"

#include "records/reservation.h"
#include "relay_box/register_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "state/reservations/terminal_reservations_repository.h"
#include "support/app_state_fixture.h"
#include "support/fake_clock_drive.h"

#include <nlohmann/json.hpp>

namespace zelmora::reservations::testing {

using zelmora::payment::testing::register1;
using zelmora::payment::testing::register2;
using zelmora::payment::testing::unit1;
using zelmora::payment::testing::unit2;

class PrepaymentFixture : public zelmora::testing::AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    standin::installRegisteredRelayBoxEndpoints(relay);
    // The port is known only after the start, and both the venue and its devices are set up with
    // it.
    ASSERT_NE(relay.start(), 0);
    registers().add(register1, QStringLiteral("ATOL"));
    registers().add(register2, QStringLiteral("ATOL"));
    registers().printsReceipts = true;
    ASSERT_TRUE(zelmora::testing::runVoidTask(setUpReservationVenue(*state, relay.port())));
    payment::testing::setVenueDevices(*state, relay.port());
    store = std::make_unique<TerminalReservationsRepository>(*state);
    reservationId = createReservation("tn-1", killTable(1));
  }
  void TearDown() override {
    // The store was built on *state, so it goes before the base class takes the state down.
    store.reset();
    zelmora::testing::spinRealMs(20);
    AppStateFixture::TearDown();
  }

  standin::RelayBoxRegisters& registers() { return standin::relayBoxRegisters(relay); }
  QString host() const { return QStringLiteral("127.0.0.1:1"); }

  template <typename T>
  T drive(QCoro::Task<T> task) {
    // A task that does not end records a failure without stopping the test and yields a default T,
    // which is a null Json for the prepayment calls.
    auto result = zelmora::testing::driveOnFakeClock(clock, std::move(task), {20, std::chrono::seconds(60)});
    EXPECT_TRUE(result) << "the call did not end";
    return result ? std::move(*result) : T();
  }

  // Books two hours, from 60 to 180 minutes after the app clock's now. A refused creation records
  // a failure and returns an empty id.
  QString createReservation(const char* technicalName, const QString& table) {
    const DateTime now = appClock().nowUtc();
    Json j = Json::object();
    j["organizationId"] = u8(payment::testing::venueOrganization);
    j["type"] = "reservation";
    j["status"] = "confirmed";
    j["reservationTechnicalName"] = technicalName;
    j["guestCount"] = 2;
    j["startDateTime"] = u8(now.addMinutes(60).toIso8601());
    j["endDateTime"] = u8(now.addMinutes(180).toIso8601());
    j["tableId"] = u8(table);
    auto answer = drive(store->createReservation(host(), sales::Reservation::fromJson(j, std::nullopt)));
    EXPECT_TRUE(answer && answer->reservation);
    return answer && answer->reservation ? *answer->reservation->id : QString();
  }

  // Amount and methods are both in cents, and the methods must add up to the amount: 150000 goes
  // with cash 100000 and card 50000.
  Json create(qint64 amount, Json methods, const QString& name = QStringLiteral("p1"), const QString& unit = unit1) {
    return drive(store->createPrepaymentAttempt(host(), amount, unit, std::move(methods), name, reservationId));
  }
  // The refund actions take the refund's own name in the requestId place; payments inside a refund
  // name it in the values instead.
  Json step(const char* action, const char* requestId, PrepaymentStepValues values = {},
            const QString& name = QStringLiteral("p1")) {
    return drive(store->updatePrepaymentAttempt(host(), QString::fromLatin1(action), name, QString::fromLatin1(requestId),
                                                reservationId, std::move(values)));
  }
  // With a refund name this asks for the return receipt, without one for the advance receipt.
  // notOnRegister is the cashier's word that the register did not print.
  Json print(std::optional<QString> refund = {}, bool notOnRegister = false) {
    return drive(store->printPrepaymentReceipt(host(), QStringLiteral("p1"), reservationId,
                                               {.refundTechnicalName = std::move(refund),
                                                .receiptNotOnRegister = notOnRegister}));
  }
  // Pays a method by hand: its start and its confirmed result.
  void payByHand(const char* method, qint64 cents, const char* requestId) {
    // Start and result carry the same requestId, which ties the result to its start. A failed
    // ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(step("start_payment", requestId, {.paymentMethod = QString::fromLatin1(method)})["statusCode"], 200);
    const Json evidence{{"source", "manual"}, {"amountCents", cents}};
    const Json paid = step("payment_result", requestId,
                           {.evidence = evidence, .paymentMethod = QString::fromLatin1(method),
                            .status = QStringLiteral("confirmed")});
    ASSERT_EQ(paid["statusCode"], 200) << paid.dump();
  }
  // The prepayment of an answer.
  static Json prepaymentOf(const Json& answer, const char* name = "p1") {
    // An answer without a reservation or a prepayment list gives a null Json, as does an unknown
    // name.
    if (!answer.contains("reservation") || !answer["reservation"]["prepayments"].is_array()) return Json();
    for (const Json& p : answer["reservation"]["prepayments"])
      if (p.value("prepaymentTechnicalName", std::string()) == name) return p;
    return Json();
  }
  std::vector<PendingOperation> queued(const char* type) {
    std::vector<PendingOperation> out;
    for (const PendingOperation& op : state->getPendingOperations())
      if (op.type == QLatin1String(type)) out.push_back(op);
    return out;
  }
  std::vector<standin::RelayBoxRegisters::PrintedReceipt> receipts() { return registers().printedReceipts; }

  standin::RelayBoxStandIn relay;
  std::unique_ptr<TerminalReservationsRepository> store;
  QString reservationId;
};

}  // namespace zelmora::reservations::testing
