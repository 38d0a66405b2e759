// The kitchen list of the state object: the order, the membership and filters,
// the terminal window with its refresh and trims, and the cloud history behind
// the local checks, against the loopback cloud stand-in.

#include "checks/checks_cloud_fixture.h"
#include "cloud/check_endpoints.h"
#include "records/pending_operation.h"
#include "state/kitchen/kitchen_check_cursor.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>

namespace zelmora::testing {
namespace {

// Three hours east of UTC, so a due time's UTC day and local day can differ.
const bool kKitchenZoneSet = [] {
  // Runs during static initialization, before main() and so before any test works out a local
  // time. tzset() makes the C library read the new value.
  qputenv("TZ", "Europe/Moscow");
  tzset();
  return true;
}();

using Record = std::shared_ptr<sales::ProductDateTimesObject>;

// With just a quantity and a print time this is an open line: not finished, not cancelled and in
// no combo.
Record record(double quantity, std::optional<DateTime> printed = {}, std::optional<DateTime> finished = {},
              std::optional<QString> constructorId = {}, double cancelled = 0) {
  auto t = std::make_shared<sales::ProductDateTimesObject>();
  t->quantity = sales::Number(quantity);
  t->cancelledQuantity = sales::Number(cancelled);
  t->productPrintedDateTime = printed;
  t->productFinishedDateTime = finished;
  t->constructorId = std::move(constructorId);
  return t;
}

// A kitchen check printed at `printed` (one open line), with an id.
CheckPtr kitchenCheck(const QString& name, DateTime printed) {
  CheckPtr c = makeCheck(name, 1);
  // The id derives from the name, so a cursor in a request can be read back to its check:
  // "id_H023" is H023.
  c->id = QStringLiteral("id_") + name;
  c->createdDateTime = printed;
  c->productsDateTimes.push_back(record(1, printed));
  return c;
}

Json asReceived(const CheckPtr& c) {
  Json j = c->toJson();
  if (c->id) j["_id"] = c->id->toStdString();
  if (c->kitchenSortDateTime) j["kitchenSortDateTime"] = c->kitchenSortDateTime->toUtc().toIso8601().toStdString();
  return j;
}

QStringList names(const std::vector<CheckPtr>& checks) {
  QStringList out;
  for (const CheckPtr& c : checks) out.push_back(c->checkTechnicalName);
  return out;
}

class KitchenListTest : public ChecksCloudFixture {
 protected:
  DateTime now() const { return appClock().now(); }
  // As the editors save: the window is re-cut before the notice.
  void saveNoticed(const CheckPtr& c) { runVoidTask(state->updateInLocalChecks(c)); }
  void startCloud() {
    ASSERT_TRUE(kKitchenZoneSet);
    ASSERT_NO_FATAL_FAILURE(startLoopbackCloud());
  }
  int historyRequests() { return int(mobile.http().requestsTo(QStringLiteral("/checksForKitchenV2")).size()); }
  // `count` local checks printed a minute apart, the newest `newestMinutesAgo` ago: L000 newest.
  void saveLocal(int count, int newestMinutesAgo = 1) {
    for (int i = 0; i < count; ++i) {
      // The number is padded to three digits and i counts back in time: with the default, L000 was
      // printed 1 minute ago and L005 6 minutes ago. Calling this twice uses the same names again
      // from L000.
      save(kitchenCheck(QStringLiteral("L%1").arg(i, 3, 10, QChar(u'0')), now().addMinutes(-newestMinutesAgo - i)));
    }
  }
  // `count` cloud checks older than every local one: H000 newest.
  void putHistory(int count, DateTime newest) {
    auto& data = standin::cloudChecks(mobile);
    for (int i = 0; i < count; ++i) {
      CheckPtr c = kitchenCheck(QStringLiteral("H%1").arg(i, 3, 10, QChar(u'0')), newest.addMinutes(-i));
      // Set equal to the print time, so the history sorts the same way as local checks, which have
      // no such field set.
      c->kitchenSortDateTime = c->productsDateTimes[0]->productPrintedDateTime;
      data.kitchenChecks.push_back(asReceived(c));
    }
  }

};

TEST_F(KitchenListTest, KitchenOrder) {
  const DateTime t = DateTime::local(2024, 3, 5, 10, 0);
  // No print time means no record at all, which leaves the other dates of the check to decide its
  // place.
  auto with = [&](const char* name, std::optional<QString> id, std::optional<DateTime> printed) {
    CheckPtr c = makeCheck(QString::fromLatin1(name));
    c->id = std::move(id);
    if (printed) c->productsDateTimes.push_back(record(1, printed));
    return c;
  };
  CheckPtr laterPrint = with("a", QStringLiteral("aaa"), t.addMinutes(5));
  laterPrint->productsDateTimes.push_back(record(1, t));  // the latest print counts
  // From here three checks share the time t and the greater id goes first: "bbb", then "bba" taken
  // from the name of the check without an id, then "aab".
  CheckPtr greaterId = with("b", QStringLiteral("bbb"), t);
  CheckPtr smallerId = with("c", QStringLiteral("aab"), t);
  CheckPtr noId = with("bba", std::nullopt, t);          // compares by its technical name
  CheckPtr sentOnly = with("d", QStringLiteral("ddd"), std::nullopt);
  sentOnly->sentToKitchenDateTime = t.addMinutes(-1);
  // Sent at 09:59 and created at 10:10. If the creation time counted, this check would lead the
  // list; by its send time it comes after those printed at 10:00.
  sentOnly->createdDateTime = t.addMinutes(10);  // the send time comes first
  // With no date to use, the sort date is the epoch, so it ends up last although its id is the
  // greatest.
  CheckPtr undated = with("e", QStringLiteral("zzz"), std::nullopt);
  std::vector<CheckPtr> all = {undated, smallerId, sentOnly, noId, greaterId, laterPrint};
  // A negative compareTo() means nearer the top of the list, that is newer. The input is shuffled
  // so that the order comes from the comparison.
  std::sort(all.begin(), all.end(), [](const CheckPtr& x, const CheckPtr& y) {
    return KitchenCheckCursor::fromCheck(*x).compareTo(KitchenCheckCursor::fromCheck(*y)) < 0;
  });
  EXPECT_EQ(names(all), (QStringList{"a", "b", "bba", "c", "d", "e"}));
  EXPECT_EQ(KitchenCheckCursor::sortDate(*undated).microsecondsSinceEpoch(), 0);
  // A cursor must compare equal to itself; std::sort relies on that through the "< 0" above.
  EXPECT_EQ(KitchenCheckCursor::fromCheck(*greaterId).compareTo(KitchenCheckCursor::fromCheck(*greaterId)), 0);
}

TEST_F(KitchenListTest, MembershipAndFilters) {
  const DateTime t = now().addMinutes(-30);
  auto base = [&] { return kitchenCheck(QStringLiteral("k"), t); };
  // One change to an otherwise matching check, the state of the open filter, and whether the check
  // should still be in the list.
  struct Case {
    const char* what;
    std::function<void(CheckPtr&)> change;
    bool openFilter;
    bool matches;
  };
  const Case cases[] = {
      {"an open kitchen line", [](CheckPtr&) {}, true, true},
      {"deleted", [](CheckPtr& c) { c->deleted = true; }, false, false},
      {"correction", [](CheckPtr& c) { c->correctionCheck = true; }, false, false},
      {"every line cancelled", [](CheckPtr& c) { c->productsDateTimes[0]->cancelledQuantity = sales::Number(1); },
       false, false},
      {"no timing records", [](CheckPtr& c) { c->productsDateTimes.clear(); }, false, false},
      {"printed yesterday 23:59",
       [](CheckPtr& c) { c->productsDateTimes[0]->productPrintedDateTime = DateTime::local(2024, 3, 4, 23, 59); },
       false, false},
      {"another organization", [](CheckPtr& c) { c->organizationId = QStringLiteral("org2"); }, false, false},
      {"finished, open filter off",
       [&](CheckPtr& c) { c->productsDateTimes[0]->productFinishedDateTime = t; }, false, true},
      {"finished, open filter on", [&](CheckPtr& c) { c->productsDateTimes[0]->productFinishedDateTime = t; }, true,
       false},
      {"closed but unfinished keeps the open filter", [&](CheckPtr& c) { c->closedDateTime = t; }, true, true},
      {"one finished part finishes its combo",
       [&](CheckPtr& c) {
         // Both parts share the combo "x" and one is finished, which counts for the whole combo.
         // No open line is left, so the open filter hides the check.
         c->productsDateTimes = {record(1, t, t, QStringLiteral("x")), record(1, t, std::nullopt, QStringLiteral("x"))};
       },
       true, false},
      {"an unfinished line outside the combo keeps it open",
       [&](CheckPtr& c) {
         // The second record has no combo and stands for itself, so the finish in "x" does not
         // cover it.
         c->productsDateTimes = {record(1, t, t, QStringLiteral("x")), record(1, t)};
       },
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh check for each case, so one change cannot leak into the next.
    CheckPtr check = base();
    c.change(check);
    state->showOnlyOpenKitchenChecks = c.openFilter;
    EXPECT_EQ(state->matchesKitchenFilters(*check), c.matches);
  }
  // Takes the open filter out, so the staff member alone decides the two results below.
  state->showOnlyOpenKitchenChecks = std::nullopt;
  CheckPtr check = base();
  state->setSelectedStaffMember(AppStateChecks::StaffAccess{QStringLiteral("staff2"), false});
  EXPECT_FALSE(state->matchesKitchenFilters(*check)) << "opened by staff1";
  state->setSelectedStaffMember(AppStateChecks::StaffAccess{QStringLiteral("staff1"), false});
  EXPECT_TRUE(state->matchesKitchenFilters(*check));
}

TEST_F(KitchenListTest, TerminalSourceDueDatesInLocalTime) {
  // Now is 12:00 on 5 March in Moscow (09:00 UTC).
  struct Case {
    const char* what;
    std::optional<DateTime> makeUntil;
    bool inSource;
  };
  // Moscow is three hours ahead: 22:30 UTC is 01:30 on 6 March and stays out, 20:30 UTC is 23:30
  // on 5 March and stays in. Comparing UTC days would let both in.
  const Case cases[] = {
      {"no due time", std::nullopt, true},
      {"due tomorrow", DateTime::local(2024, 3, 6, 10, 0), false},
      {"due yesterday, not expired", DateTime::local(2024, 3, 4, 10, 0), true},
      {"due 22:30 UTC: already tomorrow here", DateTime::utc(2024, 3, 5, 22, 30), false},
      {"due 20:30 UTC: still today here", DateTime::utc(2024, 3, 5, 20, 30), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The source is counted as 0 or 1, so the check of the previous case must be gone.
    ASSERT_NO_FATAL_FAILURE(restart());
    CheckPtr check = kitchenCheck(QStringLiteral("k"), now().addMinutes(-5));
    check->makeUntilDateTime = c.makeUntil;
    save(check);
    EXPECT_EQ(state->_getTerminalKitchenSourceChecks().size(), c.inSource ? 1u : 0u);
  }
  ASSERT_NO_FATAL_FAILURE(restart());
  // Three days are 259200 seconds; one more puts the check just past the horizon.
  CheckPtr old = kitchenCheck(QStringLiteral("old"), now().addSeconds(-259201));
  save(old);
  EXPECT_TRUE(state->_getTerminalKitchenSourceChecks().empty()) << "expired at the 3-day horizon";
}

TEST_F(KitchenListTest, TrimRemovesWholeBlocks) {
  struct Case {
    int length;
    int removed;
  };
  // The window may hold 36 checks and shrinks in blocks of 12, rounded up. 37 is one over and
  // loses 12, leaving 25; 48 loses 12 and lands on 36; 49 is 13 over and loses two blocks, leaving
  // 25 again.
  const Case cases[] = {{36, 0}, {37, 12}, {48, 12}, {49, 24}, {60, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ASSERT_NO_FATAL_FAILURE(restart());
    saveLocal(c.length);
    runVoidTask(state->loadTerminalKitchenChecks(QStringLiteral("initial")));
    // Loads come in pages of 24, so 60 checks take the steps 24, 48, 60. The store holds exactly
    // c.length checks, which is what ends the loop.
    while (int(state->recentChecks().size()) < c.length) {
      runVoidTask(state->loadTerminalKitchenChecks(QStringLiteral("older")));
    }
    const auto before = state->recentChecks();
    ASSERT_EQ(int(before.size()), c.length);
    // "older" names the direction of reading: the checks dropped are the newest ones, at the
    // front.
    EXPECT_EQ(state->trimKitchenChecksWindow(QStringLiteral("older")), c.removed);
    ASSERT_EQ(int(state->recentChecks().size()), c.length - c.removed);
    if (c.removed) {
      EXPECT_EQ(state->recentChecks().front(), before[size_t(c.removed)]) << "the first checks went";
      EXPECT_TRUE(state->recentChecksHasNewer());
      EXPECT_FALSE(state->recentChecksAtHead());
      // The anchor moves to the new first check, so a later refresh can cut the window from the
      // same place.
      EXPECT_EQ(state->kitchenWindowAnchor(), KitchenCheckCursor::fromCheck(*before[size_t(c.removed)]));
    }
  }
  // "newer": the last blocks go, older checks remain to load.
  ASSERT_NO_FATAL_FAILURE(restart());
  // Of 49 checks two pages load 48 and one stays outside. Trimming then takes 12 from the back and
  // leaves 36 with the front untouched.
  saveLocal(49);
  runVoidTask(state->loadTerminalKitchenChecks(QStringLiteral("initial")));
  runVoidTask(state->loadTerminalKitchenChecks(QStringLiteral("older")));
  const auto before = state->recentChecks();
  ASSERT_EQ(before.size(), 48u);
  EXPECT_EQ(state->trimKitchenChecksWindow(QStringLiteral("newer")), 12);
  EXPECT_EQ(state->recentChecks().front(), before.front());
  EXPECT_TRUE(state->recentChecksHasOlder());
}

TEST_F(KitchenListTest, RefreshFollowsLocalChanges) {
  saveLocal(10);
  runVoidTask(state->loadTerminalKitchenChecks(QStringLiteral("initial")));
  ASSERT_EQ(state->recentChecks().size(), 10u);
  EXPECT_TRUE(state->recentChecksLoaded());
  // A check saved later joins the window at once (every local change re-cuts it).
  saveNoticed(kitchenCheck(QStringLiteral("new"), now()));
  // Printed now, against 1 minute ago for L000, so it belongs at the very top.
  EXPECT_EQ(state->recentChecks().front()->checkTechnicalName, QStringLiteral("new"));
  // A window of 10 widens to 24 when the source has them.
  saveLocal(40, 2);
  // Saving "new" again re-cuts the window over 41 checks, the 40 local ones and itself.
  saveNoticed(kitchenCheck(QStringLiteral("new"), now()));
  EXPECT_EQ(state->recentChecks().size(), 24u);

  // Away from the newest, the window stays at its anchor when newer checks come.
  runVoidTask(state->loadTerminalKitchenChecks(QStringLiteral("older")));
  // The window has grown to 41, five over 36, so one block goes from the front and 29 checks
  // remain.
  ASSERT_EQ(state->trimKitchenChecksWindow(QStringLiteral("older")), 12);
  const QString anchored = state->recentChecks().front()->checkTechnicalName;
  EXPECT_FALSE(state->kitchenFollowNewest());
  // Newer than the anchor, so it must show up as "has newer" and not push the first check down.
  saveNoticed(kitchenCheck(QStringLiteral("newest"), now()));
  EXPECT_EQ(state->recentChecks().front()->checkTechnicalName, anchored);
  EXPECT_TRUE(state->recentChecksHasNewer());
  // The anchor's check finished with the open filter on: the next older one leads.
  state->showOnlyOpenKitchenChecks = true;
  CheckPtr finished = state->getLocalCheckByTechnicalName(anchored)->makeCopy();
  // The record gets a copy of its own before it is stamped, so the finish reaches the stored check
  // through the save and not through a shared pointer.
  finished->productsDateTimes = {finished->productsDateTimes[0]->makeCopy()};
  finished->productsDateTimes[0]->productFinishedDateTime = now();
  saveNoticed(finished);
  EXPECT_NE(state->recentChecks().front()->checkTechnicalName, anchored);
  // The anchor's own check no longer passes the filter, so the anchor follows to the check that
  // now leads.
  EXPECT_EQ(KitchenCheckCursor::fromCheck(*state->recentChecks().front()).compareTo(*state->kitchenWindowAnchor()), 0);
  // "newer" goes back towards the newest checks without a request.
  while (state->recentChecksHasNewer()) runVoidTask(state->loadTerminalKitchenChecks(QStringLiteral("newer")));
  EXPECT_EQ(state->recentChecks().front()->checkTechnicalName, QStringLiteral("newest"));
  // Reaching the newest check turns following on again, and later saves can join at the top.
  EXPECT_TRUE(state->kitchenFollowNewest());
}

TEST_F(KitchenListTest, HistoryCompletesTheLocalChecks) {
  startCloud();
  // 24 recent local checks: the cloud is not asked.
  saveLocal(24);
  runVoidTask(state->loadKitchenChecksPage());
  EXPECT_EQ(historyRequests(), 0);
  EXPECT_EQ(state->recentChecks().size(), 24u);

  // Five local checks: the history fills the window, newest first, the local ones on top.
  ASSERT_NO_FATAL_FAILURE(restart());
  saveLocal(5);
  // The history starts 30 minutes back, behind all five local checks printed 1 to 5 minutes ago,
  // so the two sets do not mix.
  putHistory(60, now().addMinutes(-30));
  state->resetKitchenPagination();
  runVoidTask(state->loadKitchenChecksPage());
  // Five local checks leave room for 19 from the history, H000 to H018.
  ASSERT_EQ(state->recentChecks().size(), 24u);
  EXPECT_EQ(state->recentChecks()[0]->checkTechnicalName, QStringLiteral("L000"));
  EXPECT_EQ(state->recentChecks()[5]->checkTechnicalName, QStringLiteral("H000"));
  EXPECT_EQ(historyRequests(), 1);
  // The cursor stands at the end of the page fetched and not at the end of the window: 24 checks
  // were read, up to H023, though H018 is the last one shown.
  EXPECT_EQ(state->kitchenHistoryCursorId(), QStringLiteral("id_H023"));
  const auto first = mobile.http().requestsTo(QStringLiteral("/checksForKitchenV2")).first().query;
  // No cursor is stored before the first page, so the request carries this fixed id instead.
  EXPECT_EQ(first.queryItemValue(QStringLiteral("cursorId")), QStringLiteral("ffffffffffffffffffffffff"));
  EXPECT_EQ(first.queryItemValue(QStringLiteral("direction")), QStringLiteral("older"));
  EXPECT_EQ(first.queryItemValue(QStringLiteral("limit")), QStringLiteral("24"));
  // Older: the next page from the stored cursor.
  runVoidTask(state->loadKitchenChecksPage(QStringLiteral("older")));
  // The second page reads on from H023 to H047, and the window of 48 holds the five local checks
  // and H000 to H042.
  EXPECT_EQ(state->recentChecks().size(), 48u);
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/checksForKitchenV2")).last().query.queryItemValue(
                QStringLiteral("cursorId")),
            QStringLiteral("id_H023"));
  EXPECT_TRUE(state->recentChecksHasOlder());
}

TEST_F(KitchenListTest, HistoryStopsOnARepeatedCursorAndKeepsQueuedFinishes) {
  startCloud();
  putHistory(3, now().addMinutes(-30));
  // The cloud answers the same page whatever the cursor.
  const Json page = {{"statusCode", 200},
                     {"hasMore", true},
                     {"checks", Json::array({standin::cloudChecks(mobile).kitchenChecks[0]})}};
  // One answer more than the two requests expected, so a third request would get the same page
  // again and show in the count.
  for (int i = 0; i < 3; ++i) {
    mobile.http().queue("GET", QStringLiteral("/checksForKitchenV2"),
                          standin::HttpAnswer::json(QByteArray::fromStdString(page.dump())));
  }
  runVoidTask(state->loadKitchenChecksPage());
  // The first answer ends on H000. The second request is sent with H000 and ends on it again, so
  // loading stops there although the answer still says "hasMore".
  EXPECT_EQ(historyRequests(), 2) << "the second page ended on the cursor it was sent";
  // The same check came twice but stands in the window once.
  EXPECT_EQ(state->recentChecks().size(), 1u);

  // An expired local copy of a history check replaces it only while its finish is queued.
  ASSERT_NO_FATAL_FAILURE(restart());
  startCloud();
  // Four days back is past the 3-day horizon, so the local copy alone would not be in the
  // terminal's source.
  putHistory(1, now().addSeconds(-4 * 86400));
  CheckPtr local = kitchenCheck(QStringLiteral("H000"), now().addSeconds(-4 * 86400));
  // Finished here and open in the cloud: the finish time tells which of the two copies the list
  // shows.
  local->productsDateTimes[0]->productFinishedDateTime = now();
  save(local);
  // The check was printed on 1 March, and without a chosen period a print from an earlier day is
  // left out. February 1 to the end of March 5 takes it in.
  auto period = [&] {
    state->setTopMenuSelectedDateTimeBegin(DateTime::local(2024, 2, 1));
    state->setTopMenuSelectedDateTimeEnd(DateTime::local(2024, 3, 5, 23, 59, 59));
  };
  period();
  runVoidTask(state->loadKitchenChecksPage());
  ASSERT_EQ(state->recentChecks().size(), 1u);
  EXPECT_FALSE(state->recentChecks()[0]->productsDateTimes[0]->productFinishedDateTime) << "the cloud's copy";
  // Tied to the local check by its technical name, H000. While this finish waits in the queue, the
  // local copy knows more than the cloud's.
  PendingOperation op = PendingOperation::generateNewPendingOperationV3(
      QStringLiteral("H000"), sales::Number(2), QStringLiteral("H000"), Json{{"check", Json::object()}}, kTerminal,
      QStringLiteral("MARK_PRODUCT_FINISHED"));
  runVoidTask(state->addToPendingOperationsDurable(op));
  // Nothing is loaded by hand between the two comparisons; the refresh alone has to swap the
  // copies.
  state->_refreshTerminalKitchenChecks();
  ASSERT_EQ(state->recentChecks().size(), 1u);
  EXPECT_TRUE(state->recentChecks()[0]->productsDateTimes[0]->productFinishedDateTime) << "the local copy";
}

TEST_F(KitchenListTest, ResetsAndFilterChanges) {
  saveLocal(30);
  runVoidTask(state->loadTerminalKitchenChecks(QStringLiteral("older")));  // before any window: initial
  // 24 and not 30: with no window yet, a request for older checks gives the first page.
  EXPECT_EQ(state->recentChecks().size(), 24u);
  EXPECT_TRUE(state->kitchenFollowNewest());
  // Kept so the test can show that one filter change causes exactly one reset.
  const qint64 generation = state->recentChecksGeneration();
  // A filter change resets and loads the first page again, in terminal mode too.
  runVoidTask(state->saveShowOnlyOpenKitchenChecksToStorage(true));
  EXPECT_EQ(state->recentChecksGeneration(), generation + 1);
  // The counter is read right after the save, while the reload may still be running; the events
  // pumped here let it finish.
  pumpEvents(std::chrono::milliseconds(20));
  EXPECT_TRUE(state->recentChecksLoaded());
  // All 30 checks are open, so the filter hides none and the page is full again.
  EXPECT_EQ(state->recentChecks().size(), 24u);
  // Another terminal organization between two loads resets the window first.
  runVoidTask(box(store::boxes::cloudInformationBox)
                  .safePut(QStringLiteral("terminalOrganization"), store::Value(QStringLiteral("org2"))));
  runVoidTask(state->loadTerminalKitchenChecks(QStringLiteral("older")));
  // The stored checks belong to the previous organization. Keeping any of them would mix two
  // organizations in one window, so the list is empty although the call asked for older checks.
  EXPECT_TRUE(state->recentChecks().empty());
  EXPECT_EQ(state->recentChecksOrganizationId(), QStringLiteral("org2"));
}

}  // namespace
}  // namespace zelmora::testing
