/*
 * Builds the world that seating tests start from and gives them helpers to fill it. SetUp puts the
 * venue, its shifts, hall and tables into the shared state and empties the reservations at the
 * loopback cloud. A test then makes rows with row(), turns them into records with reservation() or
 * cloudRow(), adds checks with openCheck(), and passes both to seat(). Seating runs through
 * runAdvancing, which moves the fake clock while the task waits, so retry delays cost little real
 * time.
 */
#pragma once
// A signed-in terminal of the demo venue (Moscow time, two business units with
// open shifts, a staff member with the orders right) with a hall of tables and
// today's reservations at the loopback cloud.

#include "shifts/shifts_fixture.h"

#include "cloud/reservation_endpoints.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/reservation.h"
#include "services/reservations/reservations_repository.h"
#include "support/fake_clock_drive.h"

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace zelmora::testing {

class ReservationsFixture : public ShiftsFixture {
 protected:
  using SJson = standin::CloudStandIn::Json;

  void SetUp() override {
    ShiftsFixture::SetUp();
    // The zone is set on a copy, which then goes back into the state through setOrganizations
    // together with a second organization.
    auto org = state->getOrganizationById(kShiftsOrg)->makeCopy();
    org->timezone = QStringLiteral("Europe/Moscow");
    auto other = std::make_shared<sales::Organization>();
    other->id = QStringLiteral("org-other");
    other->cloudPrefix = QStringLiteral("demo");
    state->setOrganizations({org, other});
    signInWithOrders(true);
    // Both shifts opened an hour before the fake clock's present, so they already cover a row that
    // starts ten minutes ago.
    storeShift(QStringLiteral("shift-1"), QStringLiteral("bu1"), clock.nowUtc().addSeconds(-3600));
    storeShift(QStringLiteral("shift-2"), QStringLiteral("bu2"), clock.nowUtc().addSeconds(-3600));

    auto hall = std::make_shared<sales::GuestHall>();
    hall->id = QStringLiteral("h1");
    hall->cloudPrefix = QStringLiteral("demo");
    hall->name = QStringLiteral("Зал");
    hall->organizationId = kShiftsOrg;
    state->setHalls({hall});
    // Two tables are edge cases: "bar" belongs to no hall, and t9 names hall h1 but belongs to
    // org-other.
    state->setTables({table("t1", "1", "h1"), table("t2", "2", "h1"), table("t3", "3", "h1"),
                      table("bar", "Бар", nullptr), table("t9", "9", "h1", "org-other")});
    auto& cloud = standin::cloudReservations(mobile);
    cloud.filterByPeriod = false;
    cloud.clear();
  }

  // Calling it again replaces the signed-in person, so a test can take the orders right away or
  // switch to another id after SetUp.
  void signInWithOrders(bool orders, const char* id = "staff1") {
    auto staff = std::make_shared<sales::StaffMember>();
    staff->id = QString::fromLatin1(id);
    staff->name = QStringLiteral("Анна");
    staff->accessModules = std::make_shared<Json>(Json{{"orders", orders}});
    state->setAuthenticatedStaffMember(staff);
  }

  // A null hallId leaves the table without a hall, while a null org means the fixture's own venue.
  static std::shared_ptr<sales::GuestTable> table(const char* id, const char* name, const char* hallId,
                                                  const char* org = nullptr) {
    auto t = std::make_shared<sales::GuestTable>();
    t->id = QString::fromLatin1(id);
    t->cloudPrefix = QStringLiteral("demo");
    t->name = QString::fromUtf8(name);
    if (hallId) t->hallId = QString::fromLatin1(hallId);
    t->organizationId = org ? QString::fromLatin1(org) : kShiftsOrg;
    return t;
  }

  // A reservation row of the venue (JSON form), starting `startMinutes` from now.
  Json row(const char* id, const char* status, int startMinutes = -10, const char* tableId = "t2") {
    Json j = Json::object();
    j["_id"] = id;
    j["organizationId"] = u8(kShiftsOrg);
    j["status"] = status;
    j["reservationNumber"] = 7;
    j["guestCount"] = 2;
    j["guestName"] = "Пётр";
    // Both times come from the fake clock and lie two hours apart. With the default -10 and a
    // clock at 12:00, the row runs from 11:50 to 13:50.
    j["startDateTime"] = u8(clock.nowUtc().addMinutes(startMinutes).toIso8601());
    j["endDateTime"] = u8(clock.nowUtc().addMinutes(startMinutes + 120).toIso8601());
    // A null pointer must become a JSON null here, since building a string from it is undefined.
    // The key stays in the row either way.
    j["tableId"] = tableId ? Json(tableId) : Json(nullptr);
    j["checkTechnicalName"] = nullptr;
    return j;
  }
  std::shared_ptr<sales::Reservation> reservation(const Json& j) {
    return sales::Reservation::fromJson(j, json::optString(j, "_id"));
  }
  // The row at the stand-in too, so a seating there finds it.
  std::shared_ptr<sales::Reservation> cloudRow(const Json& j) {
    standin::cloudReservations(mobile).put(SJson::parse(jsonText(j)));
    return reservation(j);
  }

  // An open check of the venue opened by staff1, at a table (by id or by names).
  std::shared_ptr<sales::Check> openCheck(const char* name, std::optional<QString> tableId,
                                          std::optional<QString> tableName = std::nullopt,
                                          std::optional<QString> hallName = std::nullopt, int servings = 0) {
    auto c = storeCheck(QString::fromLatin1(name), {});
    c->schemaVersion = sales::Number(qint64(3));
    c->openedById = QStringLiteral("staff1");
    c->openedBy = QStringLiteral("Анна");
    c->tableId = std::move(tableId);
    c->tableName = std::move(tableName);
    c->hallName = std::move(hallName);
    // Servings are numbered from 1; the default of 0 leaves the check without any.
    for (int n = 1; n <= servings; ++n) {
      auto s = std::make_shared<sales::Serving>();
      s->servingNumber = sales::Number(qint64(n));
      c->servings.push_back(s);
    }
    // Stored again only after the fields above are set, so the local checks get the complete
    // check.
    EXPECT_TRUE(runVoidTask(state->updateInLocalChecks(c, true)));
    return c;
  }

  // Runs a task while the fake clock moves on (retry delays pass; loopback
  // answers still beat every deadline).
  template <typename T>
  auto runAdvancing(QCoro::Task<T> task) {
    auto st = std::make_shared<detail::TaskState<T>>();
    auto* driver = new QCoro::Task<void>(detail::drive<T>(std::move(task), st));
    // This limit is real time and does not move with the fake clock. A pass pumps events for 5 ms
    // and then adds 50 ms of fake time.
    QDeadlineTimer timer(std::chrono::seconds(20));
    while (!st->done && !timer.hasExpired()) {
      pumpEvents(std::chrono::milliseconds(5));
      // The task may have ended while events were pumped; the clock then stays where the task left
      // it.
      if (!st->done) {
        zelmora::testing::awaitCallsBeforeFakeStep();
        clock.advanceMs(50);
      }
    }
    if (st->done) delete driver;  // else leaked on purpose: the task may still run
    if (!st->done) ADD_FAILURE() << "task did not finish";
    if (st->done && st->error) std::rethrow_exception(st->error);
    // A void task gives a bool that says whether it ended. Other tasks give an optional, which is
    // empty when the time ran out.
    if constexpr (std::is_void_v<T>) {
      return st->done;
    } else {
      return st->done ? std::move(st->result) : std::optional<T>();
    }
  }

  std::optional<QString> seat(const std::shared_ptr<sales::Reservation>& r, std::shared_ptr<sales::Check> check,
                              std::optional<QString> tableId) {
    auto repository = state->getReservationsRepository();
    auto result = runAdvancing(state->seatReservation(r, std::move(check), repository, std::move(tableId)));
    repository->close();
    // Two optionals are nested here: the outer one says whether the task ended, the inner one is
    // the seating's own answer. The text below keeps an unfinished seating from looking like an
    // empty answer.
    EXPECT_TRUE(result.has_value()) << "the seating did not end";
    return result.value_or(QStringLiteral("(did not end)"));
  }
};

}  // namespace zelmora::testing
