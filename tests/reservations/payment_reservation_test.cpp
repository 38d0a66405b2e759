// The payment screen's reservation on a terminal: loaded through the
// terminal's store (synchronised from the cloud), its prepayments offered to
// a check's fiscal group and their use recorded.

#include "reservations/reservations_fixture.h"
#include "reservation_records/prepayment_test_support.h"

#include "records/fiscal_group.h"
#include "state/floor_plan/app_state_model_floor_plan.h"
#include "state/payment/state_payment_host.h"

using namespace zelmora;
using namespace zelmora::testing;

namespace {

class PaymentReservation : public ReservationsFixture {};

Json confirmedPrepayment(const char* name, qint64 cents) {
  Json j = sales::testing::prepaymentMap(Json::object());
  j["prepaymentTechnicalName"] = name;
  j["businessUnitId"] = "bu1";
  j["status"] = "confirmed";
  j["amountCents"] = cents;
  j["paymentMethodsCents"] = Json{{"cash", cents}};
  return j;
}

}  // namespace

TEST_F(PaymentReservation, TheStoresReservationAndItsPrepaymentsReachThePayment) {
  Json j = row("r-paid", "seated", -10, "t1");
  j["prepayments"] = Json::array({confirmedPrepayment("pp1", 3000), confirmedPrepayment("pp2", 2000)});
  cloudRow(j);
  runAdvancing(state->loadTableReservations());  // the store synchronises

  StatePaymentHost host(*state);
  const auto loaded = runAdvancing(host.loadReservationById(QStringLiteral("r-paid")));
  ASSERT_TRUE(loaded && loaded->contains("reservation")) << (loaded ? loaded->dump() : "none");
  const auto reservation = sales::Reservation::fromJson((*loaded)["reservation"], QStringLiteral("r-paid"));
  ASSERT_TRUE(reservation->prepayments);
  EXPECT_EQ(reservation->prepayments->size(), 2u);

  sales::Check check;
  check.checkTechnicalName = QStringLiteral("chk-paid");
  check.reservationId = QStringLiteral("r-paid");
  sales::FiscalGroup group;
  group.fiscalGroupNumber = sales::Number(qint64(1));
  group.businessUnitId = QStringLiteral("bu1");
  group.businessUnitInn = QStringLiteral("7701");
  const auto offered = host.prepaymentsForCheck(*reservation, check, group, 4000);
  EXPECT_EQ(offered, (std::vector<std::pair<QString, qint64>>{{QStringLiteral("pp1"), 3000}, {QStringLiteral("pp2"), 1000}}));

  // The committed use is recorded in the screen's copy.
  group.reservationPrepayments = sales::CentsMap{};
  for (const auto& [name, cents] : offered) group.reservationPrepayments->set(name, cents);
  check.fiscalGroups.push_back(std::make_shared<sales::FiscalGroup>(group));
  const auto applied = host.applyCheckPrepayments(*reservation, check);
  ASSERT_TRUE(applied && applied->prepayments);
  EXPECT_EQ((*applied->prepayments)[0]->appliedCents, 3000);
  EXPECT_EQ((*applied->prepayments)[1]->appliedCents, 1000);

  // A reservation the store does not hold: the store's refusal, no request for it.
  const auto missing = runAdvancing(host.loadReservationById(QStringLiteral("r-unknown")));
  ASSERT_TRUE(missing);
  EXPECT_EQ((*missing)["error"], "Бронирование не найдено или недоступно.");
  EXPECT_FALSE(missing->contains("reservation"));
  EXPECT_EQ(requests("/reservationById"), 0);
}
