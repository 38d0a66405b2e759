// Takes an advance on the reservation "kill-pp" of the reservation venue
// against the relay box at the given port and prints what it reaches:
// "card approved" once the bank (played here) approved the card part and
// before its result is recorded, "receipt <point>" inside the receipt print,
// and "state <card status> <fiscal status> <answer>" at the end. Run again
// after a kill it is the terminal after a restart: it continues the same
// prepayment and never charges or prints again on its own.
//
//   prepayment_kill_worker <store folder> <relay-box port> <cloud host> <certificate> <mode>
//   mode: "card" (the card part, then nothing), "receipt" (cash, then the
//   receipt), "missing" (the cashier found no receipt: print again)

#include "reservations/reservation_kill_venue.h"

#include "records/reservation.h"
#include "services/cloud/cloud_settings.h"
#include "state/reservations/terminal_reservations_repository.h"
#include "support/worker_process_main.h"
#include "support/worker_terminal.h"

#include <QCoreApplication>

using namespace zelmora;
using namespace zelmora::reservations::testing;
using zelmora::reservations::TerminalReservationsRepository;
using zelmora::testing::workerSay;

namespace {

const QString kName = QStringLiteral("pp-1");

QCoro::Task<std::shared_ptr<sales::Reservation>> venueReservation(TerminalReservationsRepository& store,
                                                                  const QString& host) {
  auto reading = store.localReservations();
  const auto current = co_await std::move(reading);
  for (const auto& r : current)
    if (r->reservationTechnicalName == QStringLiteral("kill-pp")) co_return r;
  const DateTime now = appClock().nowUtc();
  Json j = Json::object();
  j["organizationId"] = u8(payment::testing::venueOrganization);
  j["type"] = "reservation";
  j["status"] = "confirmed";
  j["reservationTechnicalName"] = "kill-pp";
  j["guestCount"] = 2;
  j["startDateTime"] = u8(now.addMinutes(60).toIso8601());
  j["endDateTime"] = u8(now.addMinutes(180).toIso8601());
  j["tableId"] = u8(killTable(1));
  auto creating = store.createReservation(host, sales::Reservation::fromJson(j, std::nullopt));
  const auto created = co_await std::move(creating);
  co_return created ? created->reservation : nullptr;
}

Json resultOf(const Json& answer, const char* method) {
  if (!answer.contains("reservation")) return Json();
  for (const Json& p : answer["reservation"]["prepayments"])
    if (p.value("prepaymentTechnicalName", std::string()) == u8(kName)) {
      if (!method) return p;
      return p["paymentResults"].value(method, Json());
    }
  return Json();
}

QCoro::Task<int> run(QString folder, quint16 port, QString host, QString mode) {
  QCoro::Task<std::unique_ptr<zelmora::testing::WorkerTerminal>> opening = zelmora::testing::openWorkerTerminal(folder);
  const std::unique_ptr<zelmora::testing::WorkerTerminal> opened = co_await opening;
  AppStateModel& state = *opened->state;
  co_await setUpReservationVenue(state, port);
  payment::testing::setVenueDevices(state, port);
  co_await state.loadLocalChecksFromStorage();
  TerminalReservationsRepository store(state);
  TerminalReservationsRepository::receiptStepHook = [](const QString& point) { workerSay(QStringLiteral("receipt ") + point); };
  const auto reservation = co_await venueReservation(store, host);
  if (!reservation || !reservation->id) co_return 3;
  const QString id = *reservation->id;
  const bool card = mode == u"card";
  const qint64 cents = 5000;
  const Json methods = card ? Json{{"card", cents}} : Json{{"cash", cents}};
  auto creating = store.createPrepaymentAttempt(host, cents, payment::testing::unit1, methods, kName, id);
  Json answer = co_await std::move(creating);
  if (answer.value("statusCode", 0) != 200) co_return 4;
  const char* method = card ? "card" : "cash";
  const Json before = resultOf(answer, method);
  if (card) {
    // A result left uncertain by an earlier run is the bank's to answer: no new attempt is started.
    if (before.is_object() && before.value("status", std::string()) == "uncertain") {
      auto retrying = store.updatePrepaymentAttempt(host, QStringLiteral("start_payment"), kName,
                                                    QStringLiteral("q-card-2"), id,
                                                    {.paymentMethod = QStringLiteral("card")});
      answer = co_await std::move(retrying);
      workerSay(QStringLiteral("retry ") + QString::number(answer.value("statusCode", 0)));
    } else {
      auto starting = store.updatePrepaymentAttempt(host, QStringLiteral("start_payment"), kName,
                                                    QStringLiteral("q-card-1"), id,
                                                    {.paymentMethod = QStringLiteral("card")});
      answer = co_await std::move(starting);
      workerSay(QStringLiteral("card approved"));
      const Json evidence{{"source", "bank"}, {"amountCents", cents}, {"reference", "q-card-1"}, {"bankPaymentRRN", "RRN-1"}};
      auto recording = store.updatePrepaymentAttempt(host, QStringLiteral("payment_result"), kName,
                                                     QStringLiteral("q-card-1"), id,
                                                     {.evidence = evidence, .paymentMethod = QStringLiteral("card"),
                                                      .status = QStringLiteral("confirmed")});
      answer = co_await std::move(recording);
    }
  } else {
    if (!before.is_object() || before.value("status", std::string()) != "confirmed") {
      auto starting = store.updatePrepaymentAttempt(host, QStringLiteral("start_payment"), kName, QStringLiteral("q-cash"),
                                                    id, {.paymentMethod = QStringLiteral("cash")});
      co_await std::move(starting);
      const Json evidence{{"source", "manual"}, {"amountCents", cents}};
      auto recording = store.updatePrepaymentAttempt(host, QStringLiteral("payment_result"), kName,
                                                     QStringLiteral("q-cash"), id,
                                                     {.evidence = evidence, .paymentMethod = QStringLiteral("cash"),
                                                      .status = QStringLiteral("confirmed")});
      co_await std::move(recording);
    }
    auto printing = store.printPrepaymentReceipt(host, kName, id, {.receiptNotOnRegister = mode == u"missing"});
    answer = co_await std::move(printing);
  }
  // A refusal carries no reservation: the repeated start shows where it stands.
  Json shown = answer;
  if (!shown.contains("reservation")) {
    auto again = store.createPrepaymentAttempt(host, cents, payment::testing::unit1, methods, kName, id);
    shown = co_await std::move(again);
  }
  const Json p = resultOf(shown, nullptr);
  const Json r = resultOf(shown, method);
  workerSay(QStringLiteral("state ") + qs(r.value("status", std::string("none"))) + u' ' +
            qs(p.value("fiscalStatus", std::string("none"))) + u' ' + QString::number(answer.value("statusCode", 0)) +
            (answer.value("receiptRequested", false) ? QStringLiteral(" asked") : QString()));
  TerminalReservationsRepository::receiptStepHook = nullptr;
  co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zelmora::testing::runWorkerMain<QCoreApplication>(argc, argv, 5, [](const QStringList& args) {
    // Every cloud address is the stand-in's: nothing leaves the machine.
    cloud::setCloudSettings(zelmora::testing::workerCloudSettings(args[2], args[3]));
    return run(args[0], quint16(args[1].toUInt()), args[2], args[4]);
  });
}
