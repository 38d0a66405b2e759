#include "reservations/reservations_fixture.h"

#include "services/catalog/catalog_repository.h"
#include "records/cloud_information.h"
#include "state/floor_plan/app_state_model_floor_plan.h"
#include "support/fake_clock_drive.h"

using namespace zelmora;
using namespace zelmora::testing;

namespace {

class TodaysReservations : public ReservationsFixture {
 protected:
  void SetUp() override {
    ReservationsFixture::SetUp();
    // The terminal's store synchronises from the cloud (no relay box here) in pages of two.
    auto& cloud = standin::cloudReservations(mobile);
    cloud.syncPageSize = 2;
    Json seated = row("r-seated", "seated", -30, "t1");
    seated["checkTechnicalName"] = "chk-1";
    for (const Json& j : {row("r-due", "confirmed", -10, "t2"), seated, row("r-later", "draft", 120, "t2"),
                          row("r-cancelled", "cancelled", 60, "t3"), row("r-tomorrow", "confirmed", 24 * 60, "t3")}) {
      cloud.put(SJson::parse(jsonText(j)));
    }
  }
  std::vector<QString> ids() const {
    std::vector<QString> out;
    for (const auto& r : state->tableReservations()) out.push_back(*r->id);
    return out;
  }
  void load() { runAdvancing(state->loadTableReservations()); }
};

}  // namespace

TEST_F(TodaysReservations, PagesThroughTodayAndSetsTheBadge) {
  int notices = 0;
  state->addListener([&] { ++notices; });
  load();
  EXPECT_EQ(ids(), (std::vector<QString>{QStringLiteral("r-seated"), QStringLiteral("r-due"), QStringLiteral("r-later")}))
      << "today's unfinished ones from the store, by start";
  EXPECT_EQ(requests("/reservationsSync"), 3) << "five records synchronised in three pages of two";
  EXPECT_EQ(requests("/reservation"), 0) << "the list itself is the store's";
  EXPECT_EQ(box(store::boxes::reservations).keys().size(), 5u) << "every record of the venue is stored";
  EXPECT_EQ(state->reservationsBadgeCount, 3) << "today's active ones: due, seated, later";
  EXPECT_TRUE(state->reservationsBadgeUrgent) << "some have no check yet";
  EXPECT_GE(notices, 1);

  // The tile shows the earliest waiting reservation that has not ended.
  const auto t2 = state->getTableById(QStringLiteral("t2"));
  ASSERT_TRUE(state->getNextReservationForTable(*t2));
  EXPECT_EQ(state->getNextReservationForTable(*t2)->id, "r-due");
  EXPECT_TRUE(state->reservationIsDue(*state->getNextReservationForTable(*t2)));
  EXPECT_FALSE(state->getNextReservationForTable(*state->getTableById(QStringLiteral("t1")))) << "seated";
  EXPECT_FALSE(state->getNextReservationForTable(*state->getTableById(QStringLiteral("t3"))))
      << "cancelled today, confirmed tomorrow";
  // Two of one table at the same start: the first in today's list.
  const auto shown = state->tableReservations();
  ASSERT_EQ(shown[1]->id, "r-due");
  auto twin = shown[1]->makeCopy();
  twin->id = QStringLiteral("r-twin");
  auto withTwin = shown;
  withTwin.insert(withTwin.begin() + 2, twin);
  state->setTableReservations(withTwin);
  EXPECT_EQ(state->getNextReservationForTable(*t2)->id, "r-due");
  state->setTableReservations(shown);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(3 * 3600 * 1000);  // past the due one's end, into the later one
  EXPECT_EQ(state->getNextReservationForTable(*t2)->id, "r-later");
  EXPECT_FALSE(state->reservationIsDue(*state->tableReservations()[1])) << "r-due has ended";
}

TEST_F(TodaysReservations, TheCloudsRecordDoesNotTakeAwayTheBadgeTodaysReservationsGave) {
  load();
  ASSERT_EQ(state->reservationsBadgeCount, 3);
  ASSERT_TRUE(state->reservationsBadgeUrgent);
  int notices = 0;
  auto sub = ui::listen(*state, [&] { ++notices; });
  // Every full pass applies the record before it loads today's reservations again.
  CloudInformation info;
  state->setWarehouseNotificationsFromCloudInfo(info);
  EXPECT_EQ(state->reservationsBadgeCount, 3) << "the record's none would blink the badge away";
  EXPECT_TRUE(state->reservationsBadgeUrgent);
  EXPECT_EQ(notices, 0) << "nothing changed";
  info.transfersNotificationsAmount = 2;
  info.reservationsNotificationsAmount = 7;
  state->setWarehouseNotificationsFromCloudInfo(info);
  EXPECT_EQ(state->transfersNotificationCount, 2) << "the record's other counters still apply";
  EXPECT_EQ(state->reservationsBadgeCount, 3);
  EXPECT_EQ(notices, 1);

  // Without the orders right nothing is counted, and the record's figures hold again.
  signInWithOrders(false);
  load();
  state->setWarehouseNotificationsFromCloudInfo(info);
  EXPECT_EQ(state->reservationsBadgeCount, 7);
  EXPECT_FALSE(state->reservationsBadgeUrgent);
}

TEST_F(TodaysReservations, TheVenuesDateDecidesTodayNotTheTerminals) {
  // 23:30 in Moscow is 20:30 UTC: a reservation at 00:30 Moscow of the next
  // day is tomorrow's, one at 23:45 is today's, whatever the UTC date says.
  clock.setNowUs(DateTime::utc(2024, 3, 5, 20, 30).microsecondsSinceEpoch());
  auto& cloud = standin::cloudReservations(mobile);
  cloud.clear();
  Json tonight = row("r-tonight", "confirmed");
  tonight["startDateTime"] = "2024-03-05T20:45:00Z";
  Json pastMidnight = row("r-past-midnight", "confirmed");
  pastMidnight["startDateTime"] = "2024-03-05T21:30:00Z";  // the 5th in UTC, the 6th in Moscow
  for (const Json& j : {tonight, pastMidnight}) cloud.put(SJson::parse(jsonText(j)));
  load();
  EXPECT_EQ(state->reservationsBadgeCount, 1);
}

TEST_F(TodaysReservations, AChangeDuringTheLoadDropsItSilently) {
  load();
  ASSERT_EQ(ids().size(), 3u);
  struct Case {
    std::function<void()> change;
    const char* what;
  };
  const Case cases[] = {
      {[this] { state->setAuthenticatedStaffMember(nullptr); }, "signed out"},
      {[this] { signInWithOrders(false); }, "the orders right gone"},
      {[this] { state->catalogRepository().invalidate(); }, "a new catalog generation"},
  };
  for (const Case& c : cases) {
    signInWithOrders(true);
    // The second page's request makes the change, as if it came meanwhile.
    bool changed = false;
    mobile.route("GET", QStringLiteral("/reservationsSync"), [&, this](const standin::HttpRequest& r) {
      if (r.query.hasQueryItem(QStringLiteral("cursor")) && !changed) {
        changed = true;
        c.change();
      }
      return standin::jsonAnswer(SJson{{"statusCode", 200}, {"reservations", SJson::array()}, {"nextCursor", nullptr}});
    });
    standin::cloudReservations(mobile).clear();
    // One page that names a next one, then the changed second page.
    mobile.http().queue("GET", QStringLiteral("/reservationsSync"),
                        standin::jsonAnswer(SJson{{"statusCode", 200},
                                                  {"reservations", SJson::array({SJson::parse(jsonText(row("r-new", "confirmed")))})},
                                                  {"nextCursor", "2"}}));
    int notices = 0;
    const auto listener = state->addListener([&] { ++notices; });
    load();
    state->removeListener(listener);
    EXPECT_TRUE(changed) << c.what;
    EXPECT_EQ(ids().size(), 3u) << c.what << ": today's list stays as it was";
    EXPECT_EQ(notices, 0) << c.what;
  }
}

TEST_F(TodaysReservations, WithoutTheOrdersRightTheListEmpties) {
  load();
  ASSERT_FALSE(ids().empty());
  signInWithOrders(false);
  load();
  EXPECT_TRUE(ids().empty());
  EXPECT_EQ(requests("/reservationsSync"), 3) << "no request without the right";
}

TEST_F(TodaysReservations, AFailedPageKeepsTheListAndTheMediumPassGoesOnToTheRelayBoxPull) {
  load();
  ASSERT_EQ(ids().size(), 3u);
  mobile.http().queue("GET", QStringLiteral("/reservationsSync"), standin::HttpAnswer{200, {}, QByteArray("{"), 0});
  load();
  EXPECT_EQ(ids().size(), 3u) << "a failed page changes nothing";
  EXPECT_EQ(box(store::boxes::reservations).keys().size(), 5u) << "nor deletes anything";

  // A load that raises (an unreadable terminal flag) is logged; the pass
  // still goes on to pull the relay box's checks.
  put("terminalCanEditAvailabilityForAllOrganizations", Json("yes"));
  EXPECT_THROW(runAdvancing(state->loadTableReservations()), std::exception);
  state->setBoxConnectionAlive(false);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(10000);
  runAdvancing(state->_mediumSync());
  EXPECT_TRUE(state->boxConnectionAlive()) << "the relay-box step ran";
  EXPECT_FALSE(state->mediumSyncRunning());
}
