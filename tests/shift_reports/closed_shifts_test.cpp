// The latest closed shifts and their cached reports: remembering, reading,
// the refresh from the cloud, the reports of a closed shift from the cloud's
// data or from the cache, and closing a shift through the store.

#include "shifts/shifts_fixture.h"

#include "cloud/reservation_endpoints.h"
#include "cloud/shift_endpoints.h"
#include "cloud/shift_report_endpoints.h"
#include "services/sales_reports/shift_report_document.h"
#include "services/shifts/shifts_repository.h"
#include "shift_reports/report_records.h"
#include "support/fake_clock_drive.h"
#include "utils/sales_report_time.h"

#include <ctime>

namespace zelmora::testing {
namespace {

namespace sr = sales_reports;
using standin::HttpAnswer;
using standin::jsonAnswer;

// Puts the device in Yekaterinburg (+5) and the organization in Moscow (+3), so a report that
// reads the wrong zone prints a time two hours off. The helpers below build shifts, checks and
// report sets, and runRetrying drives the store's cloud calls on the fake clock.
class ClosedShifts : public ShiftsFixture {
 protected:
  void SetUp() override {
    // TZ belongs to the whole process, so the old value is kept for TearDown. The new one is set
    // before the base SetUp runs, so whatever that builds already sees the Yekaterinburg zone;
    // tzset makes the C library read the variable again.
    _savedTz = qgetenv("TZ");
    qputenv("TZ", "Asia/Yekaterinburg");
    ::tzset();
    ShiftsFixture::SetUp();
    state->getOrganizationById(kShiftsOrg)->timezone = QStringLiteral("Europe/Moscow");
    put("terminalName", "Касса 1");
  }
  // The base fixture is torn down first, while the test's zone still holds.
  void TearDown() override {
    ShiftsFixture::TearDown();
    // qgetenv gives a null array when the variable was not set and an empty one when it was set to
    // nothing, so the null test restores either state exactly.
    if (_savedTz.isNull()) qunsetenv("TZ");
    else qputenv("TZ", _savedTz);
    ::tzset();
  }

  // The start is fixed at 06:00 UTC, which prints as 09:00 in Moscow. A null unit leaves the
  // business unit id unset, and no shift number is given: tests that need one set it themselves.
  ShiftPtr closedShift(const QString& name, const char* unit, DateTime closed) {
    auto s = std::make_shared<sales::Shift>();
    s->cloudPrefix = QStringLiteral("demo");
    s->organizationId = kShiftsOrg;
    s->shiftTechnicalName = name;
    if (unit) s->businessUnitId = QString::fromLatin1(unit);
    s->businessUnitName = QStringLiteral("ООО Ромашка");
    s->startedDateTime = DateTime::utc(2026, 3, 5, 6, 0);
    s->closedDateTime = closed;
    return s;
  }
  // A paid, closed check of the shift.
  std::shared_ptr<sales::Check> paidCheck(const QString& name, const QString& shift, double amount) {
    // One cash group pays the whole amount and one line of quantity 1 costs the same, so a check
    // of 150 gives 150,00 both in the payments and in the product sales. The group carries the
    // shift's name, and the check is dated an hour before the fake clock's present.
    auto group = reports::reportGroup(1, amount, {{"cash", amount}}, shift);
    auto check = reports::reportCheck(name, clock.nowUtc().addSeconds(-3600), {group},
                                      {reports::reportLine(QStringLiteral("Борщ"), amount, 1)});
    check->cloudPrefix = QStringLiteral("demo");
    check->organizationId = kShiftsOrg;
    return check;
  }
  // The raw cache of the organization: an object keyed by business unit id, each entry holding
  // "shift" and, when they are known, "reports". Reading it directly shows entries that
  // getLatestClosedShifts leaves out.
  Json entries() {
    return state->_closedShiftEntries(QStringLiteral("demo"), kShiftsOrg);
  }
  // The checks are handed over explicitly, so an empty list gives reports with zero sums whatever
  // the state holds. Tests use that to tell cached reports from those built out of the cloud's
  // checks.
  std::shared_ptr<const sr::ShiftReportSet> reportsOf(const sales::Shift& shift, const AppStateShifts::ReportCheckList& checks) {
    return std::make_shared<const sr::ShiftReportSet>(state->_prepareShiftReports(shift, &checks, nullptr));
  }
  // Runs a task whose cloud calls retry on the fake clock.
  template <typename T>
  std::optional<T> runRetrying(QCoro::Task<T> task) {
    // The driver coroutine and this function share the task state: the driver leaves the result or
    // the error there, and the loop below watches its done flag.
    auto st = std::make_shared<detail::TaskState<T>>();
    auto* driver = new QCoro::Task<void>(detail::drive<T>(std::move(task), st));
    // This limit runs on real time. The fake clock moves only when the loop moves it, so it could
    // not end the wait for a task that hangs.
    QDeadlineTimer timer(std::chrono::seconds(20));
    // Each round first lets real events arrive and then moves the fake clock by 250 ms, so a retry
    // delay of one second passes in four rounds.
    while (!st->done && !timer.hasExpired()) {
      pumpEvents(std::chrono::milliseconds(5));
      drainReadyEvents();  // an answer on its way lands before the clock passes its bound
      // Checked again after the events: once the task is done the clock must not move, because
      // callers compare the printed current time with clock.nowUtc().
      if (!st->done) {
        zelmora::testing::awaitCallsBeforeFakeStep();
        clock.advanceMs(250);
      }
    }
    if (!st->done) {
      ADD_FAILURE() << "task did not finish";
      return std::nullopt;
    }
    // The driver is deleted only after the task has finished, never while it is still suspended.
    delete driver;
    // An error inside the task is thrown again here, which lets a test expect it with
    // EXPECT_ANY_THROW. An empty optional therefore means a timeout and not a failed call.
    if (st->error) std::rethrow_exception(st->error);
    return std::move(st->result);
  }
  QString rowValue(const sr::ShiftReportDocument& document, const char* label) {
    for (const Json& row : parseJson(u8(document.reportRows)))
      if (row.value("text", std::string()) == label) return qs(row.value("value", std::string()));
    return QStringLiteral("<none>");
  }
  QByteArray _savedTz;
};

TEST_F(ClosedShifts, TwoUnitsUnderOneKeyTheLaterClosedFirst) {
  // The key ends in a JSON array, whose quoting keeps the cloud prefix and the organization id
  // apart.
  EXPECT_EQ(AppStateShifts::_closedShiftsKey(QStringLiteral("demo"), QStringLiteral("org-1")),
            QStringLiteral("latestClosedShifts:[\"demo\",\"org-1\"]"));
  // Five shifts go in and four are stored: the one without a closing time is skipped. The unknown
  // unit and the missing unit are kept in the store and left out only on reading.
  ASSERT_TRUE(runVoidTask(state->rememberClosedShifts({
      closedShift(QStringLiteral("X"), "bu1", DateTime::utc(2026, 3, 5, 10)),
      closedShift(QStringLiteral("Y"), "bu2", DateTime::utc(2026, 3, 5, 11)),
      closedShift(QStringLiteral("gone"), "bu9", DateTime::utc(2026, 3, 5, 12)),  // no longer a unit of the organization
      closedShift(QStringLiteral("nounit"), nullptr, DateTime::utc(2026, 3, 5, 12)),
      [&] { auto open = closedShift(QStringLiteral("open"), "bu1", DateTime::utc(2026, 3, 5, 13)); open->closedDateTime.reset(); return open; }(),
  })));
  const Json stored = entries();
  EXPECT_EQ(stored.size(), 4u);
  EXPECT_TRUE(stored.contains("")) << "a shift without a unit is kept under an empty key";
  EXPECT_EQ(stored["bu1"]["shift"]["shiftTechnicalName"], "X");
  const auto latest = state->getLatestClosedShifts();
  // The two shifts closed at 12:00 are the latest in the store, yet neither is listed, as bu9 and
  // the empty key match no unit of the organization. Y at 11:00 then comes before X at 10:00.
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest[0]->shiftTechnicalName, "Y");
  EXPECT_EQ(latest[1]->shiftTechnicalName, "X");
}

// An entry is replaced only by a shift that closed later, or updated by the same shift. The number
// 41 and the reports are stored first so that the cases can show neither is lost.
TEST_F(ClosedShifts, TheCacheNeverGoesBackAndKeepsTheSameShiftsReports) {
  const DateTime ten = DateTime::utc(2026, 3, 5, 10);
  auto cached = closedShift(QStringLiteral("A"), "bu1", ten);
  cached->shiftNumber = sales::Number(qint64(41));
  const auto reports = reportsOf(*cached, {});
  ASSERT_TRUE(runVoidTask(state->rememberClosedShifts({cached}, reports)));

  // Describes one attempt to overwrite the entry of shift A, and what must be in the cache
  // afterwards.
  struct Case {
    const char* what;
    const char* name;
    DateTime closed;
    bool withReports;
    const char* cachedAfter;
    bool reportsKept;
  };
  // All the cases run against one cache, and each has to leave A in place for the next. An equal
  // closing time is not later, so B does not displace A, and C at 09:59 does not either, even
  // though it brings reports.
  const Case cases[] = {
      {"another shift closed at the same time", "B", ten, false, "A", true},
      {"an older shift", "C", ten.addSeconds(-60), true, "A", true},
      {"the same shift again without reports", "A", ten, false, "A", true},
  };
  for (const Case& c : cases) {
    auto shift = closedShift(QString::fromLatin1(c.name), "bu1", c.closed);
    // The call reports success even when the cache keeps what it had, so the result does not tell
    // whether the shift was taken. Only the stored entry does.
    ASSERT_TRUE(runVoidTask(state->rememberClosedShifts({shift}, c.withReports ? reportsOf(*shift, {}) : nullptr)));
    const Json entry = entries()["bu1"];
    EXPECT_EQ(entry["shift"]["shiftTechnicalName"], c.cachedAfter) << c.what;
    EXPECT_EQ(entry.contains("reports"), c.reportsKept) << c.what;
    // The repeated shift A arrives without a number. The call changes the caller's object and
    // fills in the cached 41, so a shift passed to it must not be treated as read-only.
    if (std::string(c.name) == "A") {
      EXPECT_EQ(shift->shiftNumber, sales::Number(qint64(41))) << "the cached number is copied into the shift";
    }
  }
  EXPECT_EQ(entries()["bu1"]["shift"]["shiftNumber"], 41);

  // The same shift with reports: they are replaced; a later shift replaces the entry.
  auto again = closedShift(QStringLiteral("A"), "bu1", ten);
  // A check of 100 makes these reports differ from the first set, which had no checks, so
  // comparing the whole JSON shows that the old set was replaced.
  auto other = reportsOf(*again, {paidCheck(QStringLiteral("c1"), QStringLiteral("A"), 100)});
  ASSERT_TRUE(runVoidTask(state->rememberClosedShifts({again}, other)));
  EXPECT_EQ(entries()["bu1"]["reports"], other->toJson());
  // One second later is enough to replace the entry. No reports are given, so the entry has none
  // until someone stores them.
  ASSERT_TRUE(runVoidTask(state->rememberClosedShifts({closedShift(QStringLiteral("D"), "bu1", ten.addSeconds(1))})));
  EXPECT_EQ(entries()["bu1"]["shift"]["shiftTechnicalName"], "D");
  EXPECT_FALSE(entries()["bu1"].contains("reports")) << "another shift's reports are not carried over";
}

// The cloud is given no shift here, so the report has to come from the cached set. Rows about the
// present are written anew, and the shift's own sums and opening time stay as cached.
TEST_F(ClosedShifts, WithoutTheCloudAReportComesFromTheCacheWithFreshRows) {
  auto shift = closedShift(QStringLiteral("A"), "bu1", DateTime::utc(2026, 3, 5, 10));
  shift->shiftNumber = sales::Number(qint64(7));
  ASSERT_TRUE(runVoidTask(state->rememberClosedShifts({shift}, reportsOf(*shift, {paidCheck(QStringLiteral("c1"), QStringLiteral("A"), 150)}))));
  // Later: another member signs in, the terminal is renamed and the cloud knows the shift by a number.
  zelmora::testing::awaitCallsBeforeFakeStep();
  // Three hours, the staff member, the terminal name and the number all change after caching, so
  // each refreshed row has an old value it could wrongly show.
  clock.advanceMs(3 * 3600 * 1000);
  auto staff = std::make_shared<sales::StaffMember>();
  staff->id = QStringLiteral("staff2");
  staff->name = QStringLiteral("Борис");
  state->setAuthenticatedStaffMember(staff);
  put("terminalName", "Касса 2");
  // Only the caller's shift gets 8; the cached one still has 7. The printed row must follow the
  // shift that was passed in.
  shift->shiftNumber = sales::Number(qint64(8));

  const auto hourly = runRetrying(state->prepareClosedShiftReport(shift, QStringLiteral("hourly")));
  ASSERT_TRUE(hourly && *hourly);
  // The clock stands still once the report is made: it read this time.
  EXPECT_EQ(rowValue(**hourly, "Текущее время:"),
            sr::shiftReportDateTimeText(salesReportTime(clock.nowUtc(), QStringLiteral("Europe/Moscow"))));
  EXPECT_EQ(rowValue(**hourly, "Текущий пользователь:"), "Борис");
  EXPECT_EQ(rowValue(**hourly, "Терминал:"), "Касса 2");
  EXPECT_EQ(rowValue(**hourly, "Кассовая смена:"), "8");
  EXPECT_EQ(rowValue(**hourly, "Смена открыта:"), "05.03.2026 09:00") << "kept as cached";
  EXPECT_EQ((*hourly)->staffName, "Борис");
  // The discount report prints its time in the device's zone, where the hourly one uses the
  // organization's. It is compared with the clock as it stands after this second call.
  const auto discounts = runRetrying(state->prepareClosedShiftReport(shift, QStringLiteral("discounts")));
  ASSERT_TRUE(discounts && *discounts);
  EXPECT_EQ(rowValue(**discounts, "Текущее время:"), sr::shiftReportDateTimeText(clock.nowUtc().toLocal()));
  EXPECT_EQ(rowValue(**discounts, "Всего продаж (без скид.)"), "150,00");

  // No entry of that shift, or no such kind: nothing to print.
  EXPECT_FALSE(*runRetrying(state->prepareClosedShiftReport(shift, QStringLiteral("weekly"))));
  // This shift has the same unit as the cached one but another name. The entry must match the
  // shift itself, or one shift's sums would print under another's heading.
  auto older = closedShift(QStringLiteral("older"), "bu1", DateTime::utc(2026, 3, 5, 9));
  EXPECT_FALSE(*runRetrying(state->prepareClosedShiftReport(older, QStringLiteral("hourly"))));
}

TEST_F(ClosedShifts, ACloudReplyWithoutReportDataCountsAsNone) {
  auto shift = closedShift(QStringLiteral("A"), "bu1", DateTime::utc(2026, 3, 5, 10));
  ASSERT_TRUE(runVoidTask(state->rememberClosedShifts({shift}, reportsOf(*shift, {}))));
  // The cache was built without checks and the cloud holds one of 150, so 0,00 or 150,00 in the
  // report tells which source was used.
  standin::cloudShifts(mobile).shifts = {shift->toJson()};
  standin::cloudShiftReports(mobile).checks = {paidCheck(QStringLiteral("c1"), QStringLiteral("A"), 150)->toJson()};
  // The first answer has both lists but status 201, the second has status 200 but no reservations.
  // A reply counts only with status 200 and both lists, and anything less falls back to the cache.
  const HttpAnswer answers[] = {
      jsonAnswer(Json{{"statusCode", 201}, {"checks", Json::array()}, {"reservations", Json::array()}}),
      jsonAnswer(Json{{"statusCode", 200}, {"checks", Json::array()}}),
  };
  for (const HttpAnswer& answer : answers) {
    // A queued answer serves one request. After the loop none is left, and the cloud answers from
    // the shift and check set above.
    mobile.http().queue("POST", QStringLiteral("/shiftInformation"), answer);
    const auto revenue = runRetrying(state->prepareClosedShiftReport(shift, QStringLiteral("revenue")));
    ASSERT_TRUE(revenue && *revenue);
    EXPECT_EQ(rowValue(**revenue, "Итого оборот с НДС"), "0,00") << "the cached report, not the cloud's check";
  }
  // The cloud's own answer rebuilds the reports from its checks and caches them.
  const auto revenue = runRetrying(state->prepareClosedShiftReport(shift, QStringLiteral("revenue")));
  ASSERT_TRUE(revenue && *revenue);
  EXPECT_EQ(rowValue(**revenue, "Итого оборот с НДС"), "150,00");
  ASSERT_FALSE(standin::cloudShiftReports(mobile).informationRequests.empty());
  const auto& request = standin::cloudShiftReports(mobile).informationRequests.back();
  // The comparison is exact: without includeReportData the reply would carry no checks to build
  // reports from.
  EXPECT_EQ(request, (Json{{"shiftTechnicalName", "A"}, {"includeReportData", true}}));
  const auto cached = sr::ShiftReportDocument::fromJson(entries()["bu1"]["reports"]["revenue"]);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->reportRows, (*revenue)->reportRows);
}

// Building a report and caching it are separate steps. The older shift prints its 75,00 from the
// cloud's check, while the cache refuses to go back from 5 March to 4 March.
TEST_F(ClosedShifts, AnOlderShiftsReportIsBuiltWhileTheCacheKeepsTheNewer) {
  auto newer = closedShift(QStringLiteral("N"), "bu1", DateTime::utc(2026, 3, 5, 12));
  ASSERT_TRUE(runVoidTask(state->rememberClosedShifts({newer})));
  auto older = closedShift(QStringLiteral("O"), "bu1", DateTime::utc(2026, 3, 4, 12));
  standin::cloudShifts(mobile).shifts = {older->toJson(), newer->toJson()};
  standin::cloudShiftReports(mobile).checks = {paidCheck(QStringLiteral("c1"), QStringLiteral("O"), 75)->toJson()};
  const auto products = runRetrying(state->prepareClosedShiftReport(older, QStringLiteral("products")));
  ASSERT_TRUE(products && *products);
  EXPECT_EQ(rowValue(**products, "Итого:"), "75,00");
  EXPECT_EQ(entries()["bu1"]["shift"]["shiftTechnicalName"], "N");
}

TEST_F(ClosedShifts, ACloudCheckThatCannotBeReadFailsThePrint) {
  auto shift = closedShift(QStringLiteral("A"), "bu1", DateTime::utc(2026, 3, 5, 10));
  // Status and both lists are in order, so the reply is accepted, and then its single check turns
  // out to be a string. The error reaches the caller instead of passing as a missing report.
  mobile.http().queue("POST", QStringLiteral("/shiftInformation"),
                      jsonAnswer(Json{{"statusCode", 200}, {"checks", Json::array({Json("not a check")})},
                                      {"reservations", Json::array()}}));
  EXPECT_ANY_THROW(runRetrying(state->prepareClosedShiftReport(shift, QStringLiteral("revenue"))))
      << "the call ends with the error";
}

TEST_F(ClosedShifts, TheRefreshTakesTheCloudsLatestClosedShiftsOfTheOrganization) {
  // This is a reference to the list the cloud serves from, so the later additions and the number
  // set by index count for the request too.
  auto& cloud = standin::cloudShifts(mobile).shifts;
  cloud = {closedShift(QStringLiteral("b1-old"), "bu1", DateTime::utc(2026, 3, 4, 10))->toJson(),
           closedShift(QStringLiteral("b1-new"), "bu1", DateTime::utc(2026, 3, 5, 10))->toJson(),
           closedShift(QStringLiteral("b2"), "bu2", DateTime::utc(2026, 3, 5, 9))->toJson(),
           closedShift(QStringLiteral("b9"), "bu9", DateTime::utc(2026, 3, 5, 11))->toJson()};
  // The foreign shift and the open one are both dated 6 March, later than all the others. If
  // either got through the filter, it would take the place of b1-new or b2.
  Json foreign = closedShift(QStringLiteral("foreign"), "bu1", DateTime::utc(2026, 3, 6, 10))->toJson();
  foreign["organizationId"] = "org-2";
  cloud.push_back(foreign);
  Json open = closedShift(QStringLiteral("open"), "bu2", DateTime::utc(2026, 3, 6, 10))->toJson();
  open["closedDateTime"] = nullptr;
  cloud.push_back(open);
  cloud[1]["shiftNumber"] = 5;

  EXPECT_TRUE(*runRetrying(state->refreshLatestClosedShifts()));
  const auto latest = state->getLatestClosedShifts();
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest[0]->shiftTechnicalName, "b1-new");
  EXPECT_EQ(latest[0]->shiftNumber, sales::Number(qint64(5))) << "the cloud's numbers count";
  EXPECT_EQ(latest[1]->shiftTechnicalName, "b2");
  // The refresh drops a unit that the organization does not have before storing, whereas
  // rememberClosedShifts keeps such an entry.
  EXPECT_FALSE(entries().contains("bu9"));

  // A failed request leaves the cache as it is.
  const Json before = entries();
  // A bad status and a shift that is not an object both end in false and not in an exception,
  // unlike an unreadable check when printing. The cache is compared whole, so a partial write
  // would show.
  mobile.http().queue("GET", QStringLiteral("/shift"), jsonAnswer(Json{{"statusCode", 500}}));
  EXPECT_FALSE(*runRetrying(state->refreshLatestClosedShifts()));
  mobile.http().queue("GET", QStringLiteral("/shift"), jsonAnswer(Json{{"statusCode", 200}, {"shifts", Json::array({Json(1)})}}));
  EXPECT_FALSE(*runRetrying(state->refreshLatestClosedShifts()));
  EXPECT_EQ(entries(), before);
}

TEST_F(ClosedShifts, ClosingAShiftCachesItsFourReportsAndListsIt) {
  auto opened = *runTask(state->openShift(unit("bu1")));
  auto check = paidCheck(QStringLiteral("demo_paid"), opened->shiftTechnicalName, 250);
  // paidCheck dates the check an hour back, which is before this shift was opened. Closing it now
  // puts it inside the shift.
  check->closedDateTime = clock.nowUtc();
  ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(check, true)));
  zelmora::testing::awaitCallsBeforeFakeStep();
  // A minute passes so that the shift closes later than it opened and later than its check.
  clock.advanceMs(60000);
  auto closed = runTask(state->closeShift(opened));
  ASSERT_TRUE(closed);

  const auto latest = state->getLatestClosedShifts();
  ASSERT_EQ(latest.size(), 1u);
  EXPECT_EQ(latest[0]->shiftTechnicalName, opened->shiftTechnicalName);
  EXPECT_EQ(latest[0]->closedDateTime, closed->shift->closedDateTime);
  const Json reports = entries()["bu1"]["reports"];
  ASSERT_TRUE(reports.is_object());
  std::vector<std::string> kinds;
  for (const auto& [kind, document] : reports.items()) {
    kinds.push_back(kind);
    ASSERT_TRUE(sr::ShiftReportDocument::fromJson(document)) << kind;
    EXPECT_EQ(document["staffName"], "Анна");
  }
  // Json keeps the order in which keys were added, and that order is checked here: sorted by name,
  // hourly would come before revenue.
  EXPECT_EQ(kinds, (std::vector<std::string>{"discounts", "revenue", "hourly", "products"}));
  EXPECT_EQ(rowValue(*sr::ShiftReportDocument::fromJson(reports["revenue"]), "Итого оборот с НДС"), "250,00");
  EXPECT_EQ(rowValue(*sr::ShiftReportDocument::fromJson(reports["products"]), "Итого:"), "250,00");

  // Printed later while the cloud has no record of it: from the cache.
  const auto printed = runRetrying(state->prepareClosedShiftReport(latest[0], QStringLiteral("products")));
  ASSERT_TRUE(printed && *printed);
  EXPECT_EQ(rowValue(**printed, "Итого:"), "250,00");
}

TEST_F(ClosedShifts, AReportMadeOnTheWorkerIsTheOneMadeHere) {
  // The shift is still open here, so reports can be made before closing. The check is stored in
  // the state because neither call below is given any checks.
  auto opened = *runTask(state->openShift(unit("bu1")));
  auto check = paidCheck(QStringLiteral("demo_paid"), opened->shiftTechnicalName, 120);
  ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(check, true)));
  for (const char* kind : {"discounts", "revenue", "hourly", "products"}) {
    const auto made = runTask(state->prepareShiftReportOffThread(opened, QString::fromLatin1(kind)));
    ASSERT_TRUE(made && *made) << kind;
    const sr::ShiftReportSet here = state->_prepareShiftReports(*opened);
    // The rows contain the current time, so the two texts are equal only while the fake clock
    // shows the same minute for both calls.
    EXPECT_EQ((*made)->reportRows, here.ofKind(QString::fromLatin1(kind))->reportRows) << kind;
  }
  EXPECT_FALSE(*runTask(state->prepareShiftReportOffThread(opened, QStringLiteral("weekly"))));
}

// The account's currency, as the cloud information names it, closes every report.
TEST_F(ClosedShifts, AnAccountInAnotherCurrencyIsNamedInTheFooter) {
  auto shift = closedShift(QStringLiteral("A"), "bu1", DateTime::utc(2026, 3, 5, 10));
  // The currency line has to be the very last row, so only that row is read.
  auto lastRow = [](const sr::ShiftReportDocument& document) {
    return parseJson(u8(document.reportRows)).back().value("text", std::string());
  };
  EXPECT_EQ(lastRow(state->prepareShiftDiscountReport(*shift)), "ВСЕ СУММЫ В РУБЛЯХ");
  // The currency is read when reports are made. Changing the cloud information is enough, and the
  // same shift now prints dollars in all four documents.
  put("cloudInformation", Json{{"cloudPrefix", "demo"}, {"currency", "USD"}});
  const sr::ShiftReportSet set = state->_prepareShiftReports(*shift);
  for (const auto* document : {&set.discounts, &set.revenue, &set.hourly, &set.products})
    EXPECT_EQ(lastRow(*document), "ВСЕ СУММЫ В ДОЛЛАРАХ США");
}

TEST_F(ClosedShifts, ShiftInformationForTheFinancesCard) {
  // The repository is called directly here, without the state, its cache or its fallback.
  shifts::ShiftsRepository repository;
  const QString host = mobile.host();
  auto shift = closedShift(QStringLiteral("A"), "bu1", DateTime::utc(2026, 3, 5, 10));
  standin::cloudShifts(mobile).shifts = {shift->toJson()};
  auto reply = runRetrying(repository.fetchShiftInformation(host, QStringLiteral("A")));
  ASSERT_TRUE(reply && *reply);
  EXPECT_EQ((**reply)["shift"]["shiftTechnicalName"], "A");
  // Without the report flag the reply describes the shift alone. The request checked below leaves
  // the flag out altogether and does not send it as false.
  EXPECT_FALSE((**reply).contains("checks"));
  EXPECT_EQ(standin::cloudShiftReports(mobile).informationRequests.back(), (Json{{"shiftTechnicalName", "A"}}));
  // An unknown shift gives an empty reply, while a body that cannot be parsed throws. Callers have
  // to handle the two separately.
  EXPECT_FALSE(*runRetrying(repository.fetchShiftInformation(host, QStringLiteral("unknown"))));
  mobile.http().queue("POST", QStringLiteral("/shiftInformation"), HttpAnswer::text("not json"));
  EXPECT_ANY_THROW(runRetrying(repository.fetchShiftInformation(host, QStringLiteral("A")))) << "a body that is not JSON";
}

}  // namespace
}  // namespace zelmora::testing
