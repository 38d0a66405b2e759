// The journal's window over the real check store and the cloud stand-in: the
// first window in terminal and staff mode, edge loads, trims, search and the
// list order.

#include "journal_cloud_fixture.h"
#include "state/checks/checks_journal.h"
#include "support/fake_clock_drive.h"

#include <coroutine>
#include <functional>
#include <utility>

namespace zelmora::testing {
namespace {

using journal::ChecksJournal;
using journal::JournalSource;

// A larger index means an older check: saveLocal(3) stores L000, L001 and L002 closed 1, 2 and 3
// minutes ago. The zero-padded names let a test read a row's expected place from its name.
class JournalWindowTest : public JournalCloudFixture {
 protected:
  // `count` local checks a minute apart, L000 the newest.
  void saveLocal(int count, int newestMinutesAgo = 1) {
    for (int i = 0; i < count; ++i) save(journalCheck(QStringLiteral("L%1").arg(i, 3, 10, QChar(u'0')), newestMinutesAgo + i));
  }
  void putCloudRange(const QString& prefix, int count, int newestMinutesAgo) {
    for (int i = 0; i < count; ++i) putCloud(journalCheck(prefix + QStringLiteral("%1").arg(i, 3, 10, QChar(u'0')), newestMinutesAgo + i));
  }
  // Loads started by a timer finish.
  bool idle(const ChecksJournal& j) {
    // The tests get no task to await from searchChanged, so they poll the loading flag instead.
    return waitUntil([&] { return !j.isLoading(); });
  }
  std::unique_ptr<ChecksJournal> window() { return std::make_unique<ChecksJournal>(JournalSource::fromAppState(*state)); }
};

// Pages hold 30 checks: the first load takes L000 to L029 and the next the remaining 15, both
// without a request. Only the third load has to ask the cloud.
TEST_F(JournalWindowTest, FortyFiveLocalChecksPageLocallyBeforeTheCloud) {
  saveLocal(45);
  putCloudRange(QStringLiteral("H"), 5, 100);  // older than every local check
  auto w = window();
  ASSERT_TRUE(runVoidTask(w->loadChecks(true)));
  EXPECT_EQ(w->checks().size(), 30u);
  EXPECT_EQ(w->checks().front()->checkTechnicalName, QStringLiteral("L000"));
  EXPECT_EQ(w->checks().back()->checkTechnicalName, QStringLiteral("L029"));
  EXPECT_TRUE(w->hasOlder());
  EXPECT_FALSE(w->hasNewer());
  EXPECT_EQ(journalRequests(), 0);
  EXPECT_FALSE(w->isLoading());

  ASSERT_TRUE(runVoidTask(w->_loadChecksPage(QStringLiteral("older"))));
  EXPECT_EQ(w->checks().size(), 45u);
  EXPECT_EQ(w->checks().back()->checkTechnicalName, QStringLiteral("L044"));
  EXPECT_EQ(journalRequests(), 0);
  EXPECT_EQ(w->loadedDirection(), QStringLiteral("older"));
  // The count covers just the last page, 45 - 30 = 15, and it is cleared by time on the fake
  // clock, not by another load.
  EXPECT_EQ(w->loadedCount(), 15);
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(650);
  EXPECT_EQ(w->loadedCount(), 0);

  // Beyond the local checks the cloud is asked, from the window's last check.
  ASSERT_TRUE(runVoidTask(w->_loadChecksPage(QStringLiteral("older"))));
  EXPECT_EQ(journalRequests(), 1);
  const auto q = mobile.http().requestsTo(QStringLiteral("/checksV2")).back().query;
  EXPECT_EQ(q.queryItemValue(QStringLiteral("direction")), QStringLiteral("older"));
  // The cursor names the last row shown, L044, together with its phase, so the cloud continues
  // right after it and the five H checks bring the window to 50.
  EXPECT_EQ(q.queryItemValue(QStringLiteral("cursorCheckTechnicalName")), QStringLiteral("L044"));
  EXPECT_EQ(q.queryItemValue(QStringLiteral("cursorPhase")), QStringLiteral("closed"));
  EXPECT_EQ(w->checks().size(), 50u);
  EXPECT_FALSE(w->hasOlder());
  EXPECT_FALSE(w->_canLoadDirection(QStringLiteral("older")));
}

// A first page that local checks can't fill is completed from the cloud in one request, and a
// check known to both sides appears once.
TEST_F(JournalWindowTest, TwelveLocalChecksMergeTheCloudsFirstPage) {
  saveLocal(12);
  // The cloud holds copies of L000..L004 (with other comments) and 20 checks of its own.
  for (int i = 0; i < 5; ++i) {
    CheckPtr copy = journalCheck(QStringLiteral("L%1").arg(i, 3, 10, QChar(u'0')), 1 + i);
    copy->comments = QStringLiteral("cloud copy");
    putCloud(copy);
  }
  // Aged 30 to 49 minutes, these are all older than L011 at 12 minutes, so the 30 rows are the 12
  // locals followed by H000 to H017.
  putCloudRange(QStringLiteral("H"), 20, 30);
  auto w = window();
  ASSERT_TRUE(runVoidTask(w->loadChecks(true)));
  EXPECT_EQ(journalRequests(), 1);
  QStringList names = namesOf(w->checks());
  EXPECT_EQ(names.size(), 30);
  // removeDuplicates returns how many entries it removed, so 0 means that each name was unique.
  EXPECT_EQ(names.removeDuplicates(), 0);
  EXPECT_EQ(names.front(), QStringLiteral("L000"));
  for (const CheckPtr& c : w->checks()) {
    if (c->checkTechnicalName.startsWith(u'L')) {
      // Compares the check objects, not their names: for L000 to L004 the window must keep the
      // store's own check and not the copy commented "cloud copy".
      EXPECT_EQ(c, state->getLocalCheckByTechnicalName(c->checkTechnicalName)) << c->checkTechnicalName.toStdString();
    }
  }
  // 12 locals and the cloud's 25 make 32 distinct checks: the window keeps 30 and more remain.
  EXPECT_TRUE(w->hasOlder());
}

// Without a terminal token and with a staff token, local checks stay out of the journal. L000 to
// L002 are newer than H000, so they would head the list if they were merged in.
TEST_F(JournalWindowTest, StaffModeShowsTheCloudAlone) {
  runVoidTask(box(store::boxes::cloudInformationBox).safeDelete(QStringLiteral("terminalToken")));
  runVoidTask(box(store::boxes::cloudInformationBox).safePut(QStringLiteral("staffToken"), store::Value("st")));
  saveLocal(3);
  putCloudRange(QStringLiteral("H"), 40, 30);
  auto w = window();
  ASSERT_TRUE(runVoidTask(w->loadChecks(true)));
  EXPECT_EQ(w->checks().size(), 30u);
  EXPECT_EQ(w->checks().front()->checkTechnicalName, QStringLiteral("H000"));
  EXPECT_TRUE(w->hasOlder());
  ASSERT_TRUE(runVoidTask(w->_loadChecksPage(QStringLiteral("older"))));
  EXPECT_EQ(w->checks().size(), 40u);
  EXPECT_FALSE(w->hasOlder());
  EXPECT_TRUE(w->hasNewer());
}

// The window holds at most 60 rows and drops them from the end opposite to the load. The third
// page makes 90 rows, L000 to L089, and the 30 newest are cut, leaving L030 to L089.
TEST_F(JournalWindowTest, OlderPagesTrimTheWindowToSixty) {
  saveLocal(100);
  auto w = window();
  ASSERT_TRUE(runVoidTask(w->loadChecks(true)));
  ASSERT_TRUE(runVoidTask(w->_loadChecksPage(QStringLiteral("older"))));
  EXPECT_EQ(w->checks().size(), 60u);
  EXPECT_TRUE(w->windowStartsAtNewest());
  ASSERT_TRUE(runVoidTask(w->_loadChecksPage(QStringLiteral("older"))));
  EXPECT_EQ(w->checks().size(), 60u);
  EXPECT_EQ(w->checks().front()->checkTechnicalName, QStringLiteral("L030"));
  EXPECT_EQ(w->checks().back()->checkTechnicalName, QStringLiteral("L089"));
  EXPECT_FALSE(w->windowStartsAtNewest());
  EXPECT_TRUE(w->hasNewer());
  // The top edge now loads the 30 newer checks next to the window.
  ASSERT_TRUE(runVoidTask(w->_loadChecksPage(QStringLiteral("newer"))));
  // L000 to L029 come back in front and the 30 oldest rows go, so the size stays at 60.
  EXPECT_EQ(w->checks().front()->checkTechnicalName, QStringLiteral("L000"));
  EXPECT_EQ(w->checks().size(), 60u);
  EXPECT_TRUE(w->windowStartsAtNewest());
  EXPECT_EQ(journalRequests(), 0);
}

TEST_F(JournalWindowTest, FiltersAndOrder) {
  // Not closed and 300 minutes old, yet expected first: open checks stand before closed ones
  // whatever their age.
  CheckPtr open = journalCheck(QStringLiteral("open"), 300, false);
  CheckPtr a = journalCheck(QStringLiteral("a"), 10);
  CheckPtr b = journalCheck(QStringLiteral("b"), 10);  // same closing instant: the greater name first
  // This check and byOther are newer than a and b, and the whole set is far below one page, so
  // their absence can only come from the filters, not from paging.
  CheckPtr otherOrg = journalCheck(QStringLiteral("other"), 5);
  otherOrg->organizationId = QStringLiteral("org2");
  CheckPtr yesterday = journalCheck(QStringLiteral("yesterday"), 13 * 60);
  CheckPtr byOther = journalCheck(QStringLiteral("byOther"), 6);
  byOther->openedById = QStringLiteral("staff2");
  for (const CheckPtr& c : {open, a, b, otherOrg, yesterday, byOther}) save(c);
  // Narrows the journal to checks opened by staff1. The same limit must travel to the cloud as
  // openedById, otherwise the cloud's pages would bring back other people's checks.
  state->setSelectedStaffMember(AppStateChecks::StaffAccess{QStringLiteral("staff1"), false});
  auto w = window();
  ASSERT_TRUE(runVoidTask(w->loadChecks(true)));
  EXPECT_EQ(namesOf(w->checks()), (QStringList{"open", "b", "a"}));
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/checksV2")).back().query.queryItemValue(
                QStringLiteral("openedById")),
            QStringLiteral("staff1"));
}

// A typed text waits for a pause before it is sent, and each found page leaves cursors from which
// the next one continues.
TEST_F(JournalWindowTest, SearchPagesKeepTheirCursors) {
  for (int i = 0; i < 40; ++i) {
    CheckPtr c = journalCheck(QStringLiteral("S%1").arg(i, 3, 10, QChar(u'0')), 10 + i);
    c->comments = QStringLiteral("Окно у двери");
    putCloud(c);
  }
  saveLocal(3);
  auto w = window();
  // The text is a fragment from inside the comment "Окно у двери", so a match needs neither the
  // whole word nor the start of the field.
  w->searchChanged(QStringLiteral("двер"));
  EXPECT_TRUE(w->searchPending());
  EXPECT_EQ(journalRequests(), 0);
  zelmora::testing::awaitCallsBeforeFakeStep();
  // Moves the clock past the typing delay. Until then the search is only pending and no request
  // has gone out.
  clock.advanceMs(350);
  ASSERT_TRUE(idle(*w));
  EXPECT_EQ(w->checks().size(), 30u);
  EXPECT_TRUE(w->remoteSearchAnswered());
  EXPECT_TRUE(w->hasOlder());
  // S029 is the last of the first 30 results. Its cursor must be kept, because the older page
  // below is asked from it and brings S030 to S039.
  ASSERT_EQ(w->searchCursors().count(QStringLiteral("S029")), 1u);
  ASSERT_TRUE(runVoidTask(w->_loadChecksPage(QStringLiteral("older"))));
  EXPECT_EQ(w->checks().size(), 40u);
  EXPECT_FALSE(w->hasOlder());
  const auto q = mobile.http().requestsTo(QStringLiteral("/checksV2")).back().query;
  EXPECT_EQ(q.queryItemValue(QStringLiteral("cursorCheckTechnicalName")), QStringLiteral("S029"));
  EXPECT_EQ(q.queryItemValue(QStringLiteral("searchText"), QUrl::FullyDecoded), QStringLiteral("двер"));

  // Clearing the text returns to the normal first window at once.
  w->searchChanged(QString());
  ASSERT_TRUE(idle(*w));
  // L000, one minute old, leads again, ahead of S000 at ten minutes; the search had hidden it
  // because its comment doesn't match.
  EXPECT_EQ(w->checks().front()->checkTechnicalName, QStringLiteral("L000"));
}

// Five local checks don't fill a page, so the first load goes to the cloud and is still waiting
// for the delayed answer when the search text arrives.
TEST_F(JournalWindowTest, ASearchTextDropsTheRunningLoad) {
  saveLocal(5);
  standin::HttpAnswer slow;
  slow.delayMs = 300;
  slow.status = 200;
  slow.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
  slow.body = R"({"statusCode":200,"checks":[],"hasMore":false})";
  mobile.http().queue("GET", QStringLiteral("/checksV2"), slow);
  auto w = window();
  QCoro::Task<void> load = w->loadChecks(true);
  EXPECT_TRUE(w->isLoading());
  w->searchChanged(QStringLiteral("L003"));
  // The flag drops at once, before the search has started its own load, so the abandoned load no
  // longer counts as running.
  EXPECT_FALSE(w->isLoading());
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(350);
  // The abandoned task still runs to its end. Its late, empty page must not replace the search
  // result, which is L003 alone.
  ASSERT_TRUE(runVoidTask(std::move(load)));
  ASSERT_TRUE(idle(*w));
  EXPECT_EQ(namesOf(w->checks()), QStringList{"L003"});
}

// Holds the journal's cloud pages until opened: a load stays on its way as long as a case needs.
struct PageGate {
  bool open = false;
  // Room for one coroutine, so only one load may wait at the closed gate at a time.
  std::coroutine_handle<> waiting;
  // The awaiter refers to the gate: the task's promise may copy what it awaits.
  struct Wait {
    PageGate* gate;
    bool await_ready() const { return gate->open; }
    void await_suspend(std::coroutine_handle<> h) const { gate->waiting = h; }
    void await_resume() const {}
  };
  Wait wait() { return Wait{this}; }
  void release() {
    // Opened before resuming, so that loads started from then on pass without waiting. The handle
    // is emptied before resume() because the resumed load runs inside this call and must not find
    // itself still registered.
    open = true;
    if (waiting) std::exchange(waiting, {}).resume();
  }
};

using PageLoad = std::function<QCoro::Task<std::optional<checks::JournalPage>>(checks::ChecksV2Query)>;

// A free coroutine keeps its parameters in its own frame, so the loader and the query live through
// the wait. The gate is only pointed to and must outlive the load.
QCoro::Task<std::optional<checks::JournalPage>> gatedPage(PageGate* gate, PageLoad load, checks::ChecksV2Query query) {
  co_await gate->wait();
  QCoro::Task<std::optional<checks::JournalPage>> loading = load(std::move(query));
  std::optional<checks::JournalPage> page = co_await std::move(loading);
  co_return page;
}

// A check stored while the first load waits for the cloud, and the reload the tab asks for
// then: the window holds it once the loads end (the reload was dropped, the check never shown).
TEST_F(JournalWindowTest, AReloadAskedDuringALoadTakesTheChecksStoredMeanwhile) {
  // One local check is less than a page, so the first load reads L001 and then stops at the gate
  // on its way to the cloud.
  save(journalCheck(QStringLiteral("L001"), 2));
  PageGate gate;
  JournalSource source = JournalSource::fromAppState(*state);
  // The init capture copies the real loader before the assignment replaces it; the wrapper
  // therefore calls the original and not itself.
  source.loadPage = [&gate, load = source.loadPage](checks::ChecksV2Query q) {
    return gatedPage(&gate, load, std::move(q));
  };
  ChecksJournal w(std::move(source));
  QCoro::Task<void> first = w.loadChecks(true);
  ASSERT_TRUE(w.isLoading());
  save(journalCheck(QStringLiteral("L000"), 1));
  // Asked while the first load is still held, after L000 was stored. This request has to survive
  // until that load ends, since the first load read the local checks too early to see L000.
  QCoro::Task<void> reload = w.loadChecks(true);
  gate.release();
  ASSERT_TRUE(runVoidTask(std::move(first)));
  ASSERT_TRUE(runVoidTask(std::move(reload)));
  ASSERT_TRUE(idle(w));
  EXPECT_EQ(namesOf(w.checks()), (QStringList{"L000", "L001"}));
}

}  // namespace
}  // namespace zelmora::testing
