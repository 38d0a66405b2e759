// A worker process creates, edits, cancels and seats reservations against the
// relay-box stand-in of this process and is killed (SIGKILL) between the
// queue write and the record write of a change, right after a change's
// record, and at random moments. After a fresh worker has finished: every
// change the worker answered is in the terminal's list, no change was queued
// twice, a retried creation queues nothing, and after a synchronisation the
// relay box's book and the terminal's list agree.

#include "reservations/reservation_kill_venue.h"

#include "cloud/cloud_stand_in.h"
#include "records/pending_operation.h"
#include "records/reservation.h"
#include "relay_box/operation_endpoints.h"
#include "relay_box/relay_box_stand_in.h"
#include "relay_box/reservation_endpoints.h"
#include "state/reservations/terminal_reservations_repository.h"
#include "support/app_state_fixture.h"
#include "support/fake_clock_drive.h"
#include "support/kill_worker_runs.h"

#include <QRandomGenerator>

#include <map>

namespace zelmora::reservations::testing {
namespace {

using zelmora::testing::runVoidTask;
using ReservationPtr = std::shared_ptr<sales::Reservation>;

class ReservationKillTest : public zelmora::testing::AppStateFixture {
 protected:
  void SetUp() override {
    ASSERT_NE(cloudApi.start(), 0);
    AppStateFixture::SetUp();
    ASSERT_NE(relay.start(), 0);
    ASSERT_TRUE(runVoidTask(setUpReservationVenue(*state, relay.port())));
  }

  standin::ReservationBook& book() { return standin::relayBoxReservations(relay); }
  template <typename T>
  std::optional<T> drive(QCoro::Task<T> task) {
    return zelmora::testing::driveOnFakeClock(clock, std::move(task), {20, std::chrono::seconds(60)});
  }

  void releaseStore() { zelmora::testing::closeTerminalStore(state, store); }
  void reopenStore() {
    zelmora::testing::reopenTerminalStore(store, state, dir.path());
    ASSERT_TRUE(runVoidTask(setUpReservationVenue(*state, relay.port())));
    ASSERT_TRUE(runVoidTask(state->loadLocalChecksFromStorage()));
  }
  // A fresh venue for the next case.
  void resetVenue() {
    releaseStore();
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    book().clear();
    if (auto receiver = standin::relayBoxOperations(relay)) receiver->received.clear();
    reopenStore();
  }

  zelmora::testing::WorkerRun runWorker(const zelmora::testing::WorkerKill& kill) {
    return zelmora::testing::runKillableWorker(
        QStringLiteral(RESERVATION_KILL_WORKER),
        {dir.path(), QString::number(relay.port()), cloudApi.host(), standin::CloudStandIn::certificatePath()}, kill,
        90000);
  }

  // The operations of a type the relay box received, per reservation.
  std::map<std::string, int> received(const char* type) {
    std::map<std::string, int> out;
    if (auto receiver = standin::relayBoxOperations(relay))
      for (const Json& op : receiver->received)
        if (op.value("type", std::string()) == type) ++out[op["operationData"].value("reservationId", std::string())];
    return out;
  }

  // After the kill: a fresh worker finishes; then the invariants.
  void finishAndCheck(const zelmora::testing::WorkerRun& killed) {
    const zelmora::testing::WorkerRun finisher = runWorker({});
    ASSERT_EQ(finisher.exitCode, 0) << finisher.lines.join(u'\n').toStdString();
    reopenStore();
    EXPECT_TRUE(state->getPendingOperations().empty()) << "the queue was delivered";

    TerminalReservationsRepository repository(*state);
    const auto listed = drive(repository.localReservations());
    ASSERT_TRUE(listed);
    std::map<QString, ReservationPtr> byName;
    for (const ReservationPtr& r : *listed) {
      ASSERT_TRUE(r->reservationTechnicalName);
      EXPECT_TRUE(byName.emplace(*r->reservationTechnicalName, r).second)
          << "one reservation per technical name: " << r->reservationTechnicalName->toStdString();
    }
    ASSERT_EQ(byName.size(), std::size_t(killReservations));

    // Every change either run answered is there.
    for (const QString& line : killed.lines + finisher.lines) {
      const QStringList words = line.split(u' ');
      if (words.size() < 2 || !byName.count(words[1])) continue;
      const ReservationPtr& r = byName[words[1]];
      if (words[0] == u"created") {
        EXPECT_EQ(r->id, words.value(2)) << line.toStdString();
      }
      if (words[0] == u"edited") {
        EXPECT_EQ(r->guestCount, killEditedGuests) << line.toStdString();
      }
      if (words[0] == u"cancelled") {
        EXPECT_EQ(r->status, "cancelled") << line.toStdString();
      }
      if (words[0] == u"seated") {
        EXPECT_EQ(r->status, "seated") << line.toStdString();
        EXPECT_TRUE(r->hasLinkedCheck()) << line.toStdString();
      }
    }
    // Each change reached the relay box once.
    const auto creates = received("CREATE_RESERVATION");
    const auto edits = received("UPDATE_RESERVATION");
    const auto statuses = received("CHANGE_RESERVATION_STATUS");
    const auto seatings = received("SEAT_RESERVATION");
    for (int i = 1; i <= killReservations; ++i) {
      const std::string id = byName[killTechnicalName(i)]->id->toStdString();
      SCOPED_TRACE(killTechnicalName(i).toStdString());
      EXPECT_EQ(creates.count(id) ? creates.at(id) : 0, 1);
      EXPECT_EQ(edits.count(id) ? edits.at(id) : 0, 1);
      EXPECT_EQ(statuses.count(id) ? statuses.at(id) : 0, killCancels(i) ? 1 : 0);
      EXPECT_EQ(seatings.count(id) ? seatings.at(id) : 0, killCancels(i) ? 0 : 1);
    }

    // A retried creation with a technical name already used queues nothing.
    Json form = byName[killTechnicalName(1)]->toJson();
    form.erase("_id");
    auto again = drive(repository.createReservation(cloudApi.host(), sales::Reservation::fromJson(form, std::nullopt)));
    ASSERT_TRUE(again && *again && (*again)->reservation);
    EXPECT_EQ((*again)->reservation->id, byName[killTechnicalName(1)]->id);
    EXPECT_TRUE(state->getPendingOperations().empty());

    // The relay box's book and the terminal's list agree after a synchronisation.
    zelmora::testing::driveVoidOnFakeClock(clock, repository.syncReservations(), {20, std::chrono::seconds(60)});
    const auto synced = drive(repository.localReservations());
    ASSERT_TRUE(synced);
    std::map<std::string, std::tuple<QString, qint64, QString>> terminal;
    for (const ReservationPtr& r : *synced)
      terminal[r->id->toStdString()] = {r->status.value_or(QString()), r->guestCount.value_or(0),
                                        r->reservationNumber.value_or(QString())};
    std::map<std::string, std::tuple<QString, qint64, QString>> server;
    for (const Json& r : book().records(u8(payment::testing::venuePrefix), u8(payment::testing::venueOrganization)))
      server[r["_id"].get<std::string>()] = {qs(r.value("status", std::string())), r.value("guestCount", qint64(0)),
                                             qs(r.value("reservationNumber", std::string()))};
    EXPECT_EQ(terminal, server);
  }

  standin::CloudStandIn cloudApi;
  standin::RelayBoxStandIn relay;
};

TEST_F(ReservationKillTest, KilledBetweenTheQueueAndTheRecordNoChangeIsLostOrQueuedTwice) {
  // The n-th "step queued" is the n-th change's operation on disk, its record
  // not yet: create, edit, cancel of the first; create, edit, seat of the second.
  for (int occurrence : {1, 2, 3, 4, 5, 6}) {
    SCOPED_TRACE("after queued #" + std::to_string(occurrence));
    releaseStore();
    int seen = 0;
    zelmora::testing::WorkerKill kill;
    kill.atLine = [&](const QString& line) { return line == QLatin1String("step queued") && ++seen == occurrence; };
    kill.holdAfterLineMs = 150;  // the worker holds after each line, so the kill lands right there
    const auto killed = runWorker(kill);
    EXPECT_TRUE(killed.killed) << killed.lines.join(u'\n').toStdString();
    finishAndCheck(killed);
    resetVenue();
  }
}

TEST_F(ReservationKillTest, KilledAfterARecordOrAtARandomMomentEveryAnsweredChangeStands) {
  QRandomGenerator random(67);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    releaseStore();
    zelmora::testing::WorkerKill kill;
    if (round < 2) {
      // The count lives with the check itself: the run calls it after this block is left.
      const int occurrence = 2 + 3 * round;
      kill.atLine = [seen = 0, occurrence](const QString& line) mutable {
        return line == QLatin1String("step stored") && ++seen == occurrence;
      };
      kill.holdAfterLineMs = 150;
    } else {
      kill.afterMs = random.bounded(50, 900);
    }
    const auto killed = runWorker(kill);
    finishAndCheck(killed);
    resetVenue();
  }
}

}  // namespace
}  // namespace zelmora::reservations::testing
