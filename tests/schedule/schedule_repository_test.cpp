// The schedule client and the state's schedule loads against the cloud
// stand-in: the month read in order, failures read as no days, the changed
// cells posted in order, the loads' shared slot, and who the schedule shows.

#include "schedule/schedule_cloud_fixture.h"

#include "records/role.h"
#include "services/staff/schedule_repository.h"
#include "services/staff/schedule_rules.h"
#include "state/app_state_model.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"

namespace zelmora::testing {
namespace {

namespace ss = standin::schedule;
using staff::ScheduleChangedCell;

class ScheduleRepositoryTest : public ScheduleCloudTest {
 protected:
  // A drive that ends without a result gives a default-constructed T, so T must have a default
  // constructor. The task is moved along because a QCoro task cannot be copied.
  template <typename T>
  T run(QCoro::Task<T> task) {
    std::optional<T> result = driveOnFakeClock(clock, std::move(task));
    return result ? std::move(*result) : T{};
  }
};

TEST_F(ScheduleRepositoryTest, LoadsTheMonthInTheCloudsOrder) {
  auto loading = state->scheduleRepository().loadScheduleByToken(state->getCloudApiUrl());
  const staff::ScheduleList days = run(std::move(loading));
  // The list starts at 2024-02-19, and February 2024 has 29 days: rows 0 to 10 are February, row
  // 11 is 1 March and row 15 is 5 March. The count is asserted because the lines below index into
  // the list.
  ASSERT_EQ(days.size(), 31u);
  EXPECT_EQ(days.front()->id, "demo-schedule-2024-02-19");
  EXPECT_TRUE(days[15]->isOnDay(2024, 3, 5));
  EXPECT_EQ(staff::scheduleTodayRow(days, QDate(2024, 3, 5)), 15);
  const Json* manager = days[0]->entry(QStringLiteral("demo-staff-manager"));
  // Asserted rather than expected, since the next line dereferences the pointer.
  ASSERT_TRUE(manager);
  EXPECT_TRUE(staff::StaffShift::fromJson(*manager).vacation);
}

// A load never returns part of a month: one unreadable day empties the whole list. An answer with
// statusCode 200 but no list counts as a failure too.
TEST_F(ScheduleRepositoryTest, AFailedOrUnreadableLoadIsNoDays) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  // The last two replace the stand-in's route; they come last.
  const Case cases[] = {
      {"a second day with a numeric date",
       [] {
         Json days = ss::demoScheduleDays(QDate(2024, 3, 5));
         // Row 1 is 2024-02-20, so this is the right day in the wrong JSON kind. The days around
         // it stay readable.
         days[1]["date"] = 20240220;
         ss::setScheduleDays(days);
       }},
      {"a day without an id",
       [] {
         Json days = ss::demoScheduleDays(QDate(2024, 3, 5));
         days[3].erase("_id");
         ss::setScheduleDays(days);
       }},
      {"no schedules list",
       [this] { mobile.http().on("GET", QStringLiteral("/schedule"), standin::jsonAnswer(Json{{"statusCode", 200}})); }},
      {"status 500", [this] { mobile.http().on("GET", QStringLiteral("/schedule"), standin::jsonAnswer(Json{{"error", "x"}}, 500)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The arrangement has to be in place before the load is started.
    c.arrange();
    auto loading = state->scheduleRepository().loadScheduleByToken(state->getCloudApiUrl());
    EXPECT_TRUE(run(std::move(loading)).empty());
  }
}

TEST_F(ScheduleRepositoryTest, SavePostsTheChangedCellsInOrderAndCountsOnlyAKeptSave) {
  ScheduleChangedCell first{QStringLiteral("demo-schedule-2024-03-05"), QStringLiteral("demo-staff-waiter")};
  first.organizationId = QStringLiteral("demo-org-1");
  first.startHour = sales::Number(22);
  first.startMinute = sales::Number(0);
  first.endHour = sales::Number(6);
  first.endMinute = sales::Number(0);
  first.leader = false;
  first.vacation = false;
  // Only the ids are set, so the other eight keys are posted as null beside the first cell's full
  // shift.
  ScheduleChangedCell second{QStringLiteral("demo-schedule-2024-03-06"), QStringLiteral("demo-staff-waiter")};
  auto saving = state->scheduleRepository().saveChangedScheduleByToken(state->getCloudApiUrl(), {first, second});
  const auto answer = run(std::move(saving));
  EXPECT_TRUE(staff::ScheduleRepository::saveSucceeded(answer));
  ASSERT_EQ(posted().size(), 1u);
  // Both cells travel in one request, under a single key and in the order they were passed.
  EXPECT_EQ(posted()[0], Json({{"changedData", Json::array({first.toJson(), second.toJson()})}}));
  const Json days = ss::scheduleDays();
  EXPECT_EQ(days[15]["staffShiftsMap"]["demo-staff-waiter"]["startHour"], 22);

  struct Case {
    ss::ScheduleFault fault;
    bool kept;
  };
  // Status 200 alone does not make a save kept, as the second row shows. The two rows with 500
  // differ only in the third value: -1 ends in failure, 1 lets a later attempt succeed.
  const Case cases[] = {{{500, false, -1, 0}, false}, {{200, true, -1, 0}, false}, {{403, false, -1, 0}, false},
                        {{500, false, 1, 0}, true}};  // the client's retry gets through
  for (const Case& c : cases) {
    ss::setScheduleFault(c.fault);
    auto again = state->scheduleRepository().saveChangedScheduleByToken(state->getCloudApiUrl(), {first});
    EXPECT_EQ(staff::ScheduleRepository::saveSucceeded(run(std::move(again))), c.kept) << c.fault.status;
    // Cleared each time so that no fault outlives its own case.
    ss::clearScheduleFault();
  }
  // No answer at all is a failure. An object without statusCode counts as kept, but a statusCode
  // that is the text "200" does not.
  EXPECT_FALSE(staff::ScheduleRepository::saveSucceeded(std::nullopt));
  EXPECT_TRUE(staff::ScheduleRepository::saveSucceeded(Json::object()));
  EXPECT_FALSE(staff::ScheduleRepository::saveSucceeded(Json{{"statusCode", "200"}}));
}

TEST_F(ScheduleRepositoryTest, ALaterListLoadSupersedesTheSchedule) {
  // Both loads must be started before either is driven. Driving the first to its end here would
  // let it finish before the second could supersede it.
  auto first = state->loadSchedule();
  auto second = state->loadRoles();
  const auto cancelled = run(std::move(first));
  // The flag is what tells a superseded load from a failed one, as both come back with an empty
  // list.
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_TRUE(cancelled.value.empty());
  const auto roles = run(std::move(second));
  EXPECT_FALSE(roles.cancelled);
  ASSERT_EQ(roles.value.size(), 4u);
  EXPECT_EQ(roles.value[0]->id, "demo-role-manager");
  // Being superseded leaves nothing behind: a new schedule load gets the full month.
  auto third = state->loadSchedule();
  EXPECT_EQ(run(std::move(third)).value.size(), 31u);
}

TEST_F(ScheduleRepositoryTest, AFailedRolesLoadIsNoRoles) {
  mobile.http().on("GET", QStringLiteral("/role"), standin::jsonAnswer(Json{{"error", "x"}}, 500));
  auto loading = state->loadRoles();
  const auto roles = run(std::move(loading));
  // A failed load is not a cancelled one, so a caller sees an empty list with the flag unset.
  EXPECT_FALSE(roles.cancelled);
  EXPECT_TRUE(roles.value.empty());
}

TEST_F(ScheduleRepositoryTest, WhoTheScheduleShows) {
  struct RoleCase {
    Json modules;
    bool visible;
  };
  // Only the JSON value true shows a role; text, a number, null and a missing key all hide it.
  const RoleCase roles[] = {{Json{{"showsInSchedule", true}}, true},
                            {Json{{"showsInSchedule", "true"}}, false},
                            {Json{{"showsInSchedule", 1}}, false},
                            {Json{{"showsInSchedule", nullptr}}, false},
                            {Json::object(), false}};
  for (const RoleCase& c : roles) {
    sales::Role role;
    role.accessModules = std::make_shared<Json>(c.modules);
    EXPECT_EQ(AppStateModel::roleVisibleInSchedule(role), c.visible) << c.modules.dump();
  }
  // The manager's own modules lack the key: shown as the one signed in, and only then.
  const auto manager = state->getStaffMemberById(QStringLiteral("demo-staff-manager"));
  const auto courier = state->getStaffMemberById(QStringLiteral("demo-staff-courier"));
  const auto waiter = state->getStaffMemberById(QStringLiteral("demo-staff-waiter"));
  EXPECT_TRUE(state->staffVisibleInSchedule(*manager));
  EXPECT_FALSE(state->staffVisibleInSchedule(*courier));
  // The waiter is shown without being the one signed in, unlike the manager and the courier.
  EXPECT_TRUE(state->staffVisibleInSchedule(*waiter));
  // Signing in as the courier swaps the two: the manager drops out and the courier appears. With
  // nobody signed in, the courier is hidden again.
  signIn("demo-staff-courier");
  EXPECT_FALSE(state->staffVisibleInSchedule(*manager));
  EXPECT_TRUE(state->staffVisibleInSchedule(*courier));
  state->setAuthenticatedStaffMember(nullptr);
  EXPECT_FALSE(state->staffVisibleInSchedule(*courier));
}

}  // namespace
}  // namespace zelmora::testing
