// Creates, edits, then cancels (odd ones) or seats (even ones) the
// reservations "kill-tn-1" … of the reservation venue against the relay box
// at the given port, printing "step queued" / "step stored" inside each
// change and "created <name> <id>", "edited <name>", "cancelled <name>",
// "seated <name>" once a change is answered. Run again after a kill it is the
// terminal after a restart: it creates again (the technical name makes that
// a no-op), makes the changes the store does not show yet, delivers the
// queue, synchronises and prints "done".
//
//   reservation_kill_worker <store folder> <relay-box port> <cloud host> <certificate>

#include "reservations/reservation_kill_venue.h"

#include "records/check.h"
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

using ReservationPtr = std::shared_ptr<sales::Reservation>;

std::shared_ptr<sales::Reservation> newForm(int i) {
  const DateTime now = appClock().nowUtc();
  Json j = Json::object();
  j["organizationId"] = payment::testing::venueOrganization.toStdString();
  j["type"] = "reservation";
  j["status"] = "confirmed";
  j["reservationTechnicalName"] = killTechnicalName(i).toStdString();
  j["guestCount"] = 2;
  j["guestName"] = "Гость";
  j["startDateTime"] = now.addMinutes(60).toIso8601().toStdString();
  j["endDateTime"] = now.addMinutes(180).toIso8601().toStdString();
  j["tableId"] = killTable(i).toStdString();
  return sales::Reservation::fromJson(j, std::nullopt);
}

QCoro::Task<ReservationPtr> find(TerminalReservationsRepository& store, QString technicalName) {
  auto reading = store.localReservations();
  const std::vector<ReservationPtr> current = co_await std::move(reading);
  for (const ReservationPtr& r : current)
    if (r->reservationTechnicalName == technicalName) co_return r;
  co_return ReservationPtr();
}

QCoro::Task<bool> change(AppStateModel& state, TerminalReservationsRepository& store, const QString& host, int i) {
  const QString name = killTechnicalName(i);
  auto creating = store.createReservation(host, newForm(i));
  const auto created = co_await std::move(creating);
  if (!created || !created->reservation) co_return false;
  const QString id = *created->reservation->id;
  workerSay(QStringLiteral("created ") + name + u' ' + id);

  ReservationPtr r = co_await find(store, name);
  if (!r) co_return false;
  if (r->guestCount.value_or(0) != killEditedGuests && !r->hasLinkedCheck() && r->status == QLatin1String("confirmed")) {
    auto edited = r->makeCopy();
    edited->guestCount = killEditedGuests;
    auto editing = store.updateReservation(host, edited);
    const auto answer = co_await std::move(editing);
    if (!answer || !answer->reservation) co_return false;
  }
  workerSay(QStringLiteral("edited ") + name);

  r = co_await find(store, name);
  if (!r) co_return false;
  if (killCancels(i)) {
    if (r->status != QLatin1String("cancelled")) {
      auto cancelling = store.changeReservationStatus(host, id, QStringLiteral("cancelled"));
      const auto answer = co_await std::move(cancelling);
      if (!answer || answer->value("statusCode", 0) != 200) co_return false;
    }
    workerSay(QStringLiteral("cancelled ") + name);
  } else {
    auto check = std::make_shared<sales::Check>();
    check->checkTechnicalName = payment::testing::venuePrefix + QStringLiteral("_kill-chk-") + QString::number(i);
    check->cloudPrefix = payment::testing::venuePrefix;
    check->organizationId = payment::testing::venueOrganization;
    // Seated already: the store answers the linked check and queues nothing.
    auto seating = store.seatReservation(host, check, std::nullopt, id, state.getAuthenticatedStaffMember()->id,
                                         killTable(i));
    const auto answer = co_await std::move(seating);
    if (!answer || !answer->check) co_return false;
    workerSay(QStringLiteral("seated ") + name);
  }
  co_return true;
}

QCoro::Task<int> run(QString folder, quint16 port, QString host) {
  QCoro::Task<std::unique_ptr<zelmora::testing::WorkerTerminal>> opening = zelmora::testing::openWorkerTerminal(folder);
  const std::unique_ptr<zelmora::testing::WorkerTerminal> opened = co_await opening;
  AppStateModel& state = *opened->state;
  co_await setUpReservationVenue(state, port);
  // As the terminal starts: the queue first, then the stored checks.
  co_await state.completePendingOperations();
  co_await state.loadLocalChecksFromStorage();
  TerminalReservationsRepository store(state);
  TerminalReservationsRepository::saveStepHook = [](const QString& point) { workerSay(QStringLiteral("step ") + point); };
  for (int i = 1; i <= killReservations; ++i) {
    QCoro::Task<bool> changing = change(state, store, host, i);
    if (!co_await std::move(changing)) {
      workerSay(QStringLiteral("failed ") + killTechnicalName(i));
      co_return 3;
    }
  }
  TerminalReservationsRepository::saveStepHook = nullptr;
  QCoro::Task<bool> delivering = zelmora::testing::deliverWorkerQueue(state, 200);
  if (!co_await std::move(delivering)) co_return 7;
  auto syncing = store.syncReservations();
  co_await std::move(syncing);
  workerSay(QStringLiteral("done"));
  co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return zelmora::testing::runWorkerMain<QCoreApplication>(argc, argv, 4, [](const QStringList& args) {
    // Every cloud address is the stand-in's: nothing leaves the machine.
    cloud::setCloudSettings(zelmora::testing::workerCloudSettings(args[2], args[3]));
    return run(args[0], quint16(args[1].toUInt()), args[2]);
  });
}
