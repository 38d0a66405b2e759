// The checks tab of the whole terminal against the stand-in cloud's demo
// venue: pulls of 99 and 100 px, the pill's sizes, the trim back to 60 that
// keeps the cards in view, the search debounce, and screenshots of the tab
// with open, closed, returned and deleted checks on a tablet and a phone, and
// an open card that rebuilds only when what it shows changes.

#include "ui/terminal_tab_test.h"

#include "cloud/checks_journal_endpoints.h"
#include "cloud/demo_venue.h"
#include "components/checks_list/checks_list_with_refresher.h"
#include "components/round_number_box_widget.h"
#include "components/url_launcher.h"
#include "components/kitchen_grid/kitchen_edge_pill.h"
#include "components/kitchen_grid/kitchen_scroll_view.h"
#include "components/menu_bottom_liquid.h"
#include "components/menu_top.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/payment_method.h"
#include "records/staff_member.h"
#include "screens/bank/pending_check_payment.h"
#include "screens/checks/check_list_item.h"
#include "screens/checks/checks_page.h"
#include "screens/home/home_tab_bar.h"
#include "screens/home/platform_tab_scaffold.h"
#include "screens/login/login_terminal_page.h"
#include "state/app_state_areas.h"
#include "state/checks/checks_journal.h"
#include "support/paint_counter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QPointer>

#include <map>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;

// Drives the checks tab with simulated fingers, fake time and state notices, then reads back the
// journal, the cards and the requests that reached the cloud. A test signs in, stores its local
// checks and then opens the tab, whose journal fills its first page from them. Two kinds of
// evidence recur: counts of requests, builds or paints taken before and after a step, and guarded
// widget pointers that turn null if a card or button is built again. The request log also holds
// the traffic of the sign-in, so counts are compared with an earlier value.
class ChecksTabTest : public TerminalTabTest {
 protected:
  // Hides the base method of the same name, hence the qualified call. A fatal assertion leaves
  // just this function, so a caller has to check for the failure itself before going on.
  void signInCashier(QSize size) {
    ASSERT_NO_FATAL_FAILURE(TerminalTabTest::signInCashier(size));
    // The macro above looks for new failures in its own statement. This check also stops on a
    // fatal failure recorded earlier in the test.
    if (HasFatalFailure()) return;
    // The date bar and the cards' business units and tenders come with the references.
    ASSERT_TRUE(waitWhileTicking([&] { return !state->organizations().empty() && !state->getPaymentMethods().empty(); }));
  }

  ChecksPage* openChecks() { return openLateTab<ChecksPage>(QStringLiteral("Чеки")); }

  // A closed check of the demo venue, `minutesAgo` before now, with two lines.
  CheckPtr journalCheck(int number, int minutesAgo) {
    CheckPtr c = numberedDemoCheck("check", number);
    c->openedBy = QStringLiteral("Анна Кассир");
    const DateTime at = appClock().now().addMinutes(-minutesAgo);
    // The check was open for 20 minutes, so its opening time stays before its closing time
    // whatever minutesAgo is.
    c->createdDateTime = at.addMinutes(-20);
    c->closedDateTime = at;
    // The number is built into the total, which makes cards tell apart by amount: check 1 shows
    // 451. The cash tender below carries the same sum.
    c->checkPaidTotal = sales::Number(qint64(450 + number));
    auto g = firstUnitGroup();
    g->fiscalization = true;
    g->fiscalNumber = QStringLiteral("1842");
    g->fiscalSign = QStringLiteral("3928475610");
    g->shiftNumber = sales::Number(qint64(12));
    sales::TenderMap tenders;
    tenders.set(QStringLiteral("cash"), sales::Number(qint64(450 + number)));
    g->paymentMethods = tenders;
    c->fiscalGroups.push_back(g);
    for (const char* name : {"Борщ", "Пампушки"}) {
      auto line = std::make_shared<sales::Product>();
      // The check number is part of the line id, so the same dish has different ids in different
      // checks.
      line->id = QString::fromUtf8(name) + QString::number(number);
      line->name = QString::fromUtf8(name);
      // Both lines point at fiscal group 1 and cost 225 for one piece, 450 together.
      line->fiscalGroupNumber = sales::Number(qint64(1));
      line->price = sales::Number(225.0);
      line->setQuantity(sales::Number(qint64(1)));
      c->productsOrdered.push_back(line);
    }
    return c;
  }
  // `count` closed checks a minute apart: check-0000 the newest.
  void addLocalChecks(int count) {
    // Index 0 closed one minute ago and index 29 thirty minutes ago, so the names sort the same
    // way as the journal does, newest first.
    storeLocalChecks(count, [&](int i) { return journalCheck(i, 1 + i); });
  }

  // Waits until the journal holds exactly this many checks and is idle, since the count alone can
  // be right while a load is still running. A missing page gives null, which the callers assert
  // on.
  ChecksListWithRefresher* shownList(ChecksPage* checks, size_t cards) {
    if (!checks) return nullptr;
    return shownOnceLoaded<ChecksListWithRefresher>([checks] { return checks->list(); },
                                                    [cards](ChecksListWithRefresher& list) {
                                                      return list.journal().checks().size() == cards &&
                                                             !list.journal().isLoading();
                                                    });
  }
  // Searches and ordinary pages use the same path, so the query item is what tells them apart. The
  // count covers the whole test, and callers compare it with an earlier value.
  int searchRequests() {
    int n = 0;
    for (const auto& r : mobile.http().requestsTo(QStringLiteral("/checksV2"))) {
      n += r.query.hasQueryItem(QStringLiteral("searchText")) ? 1 : 0;
    }
    return n;
  }
};

TEST_F(ChecksTabTest, PullsLoadPagesAndTrimKeepsTheCardsInView) {
  ASSERT_NO_FATAL_FAILURE(signInCashier({1280, 800}));
  addLocalChecks(100);
  // The tab's page loaded once at sign-in, before the terminal held checks.
  const int cloudPages = int(mobile.http().requestsTo(QStringLiteral("/checksV2")).size());
  ChecksPage* checks = openChecks();
  // 100 checks are stored but one page holds 30, so the list starts with check-0000 to check-0029.
  ChecksListWithRefresher* list = shownList(checks, 30);
  ASSERT_NE(list, nullptr);
  journal::ChecksJournal& j = list->journal();
  ASSERT_EQ(j.checks().size(), 30u);
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/checksV2")).size(), cloudPages) << "30 local checks need no cloud";
  EXPECT_FALSE(checks->menuTop()->isLoading());

  KitchenScrollView* view = list->scrollView();
  // A pull of 20 px is a small circle without text.
  view->jumpTo(view->maxExtent());
  zelmora::testing::pumpEvents();
  // The last argument keeps the finger down, so the pill can be measured in mid-pull. The release
  // follows further below.
  pullBy(list, 20, false);
  advance(200, 16);
  KitchenEdgePill* older = list->pill(QStringLiteral("older"));
  EXPECT_EQ(older->content(), KitchenEdgePill::Content::pulling);
  EXPECT_NEAR(older->currentSize().width(), 22.9, 0.1);
  EXPECT_NEAR(older->currentSize().height(), 22.9, 0.1);
  // Further moves repaint the pill alone.
  const int builds = list->cardBuilds();
  const int ticks = list->overlayTick();
  moveHeldFingerUp(view, {30, 40, 50});
  // Three moves give three overlay ticks, while the number of card builds stays where it was.
  EXPECT_EQ(list->overlayTick(), ticks + 3);
  EXPECT_EQ(list->cardBuilds(), builds);
  advance(200, 16);
  EXPECT_NEAR(older->currentSize().width(), 95.2, 0.2);
  EXPECT_NEAR(older->currentSize().height(), 33.0, 0.2);
  shoot(QStringLiteral("checks_pill_pulling"));
  QTest::mouseRelease(view, Qt::LeftButton);
  settle();

  // 99 px released: nothing loads.
  view->jumpTo(view->maxExtent());
  // 99 and 100 px pin the threshold from both sides. The list goes back to its end before each
  // pull so that the full distance counts as pull.
  pullBy(list, 99);
  settle();
  EXPECT_EQ(j.checks().size(), 30u);

  // 100 px released: the next 30 local checks.
  view->jumpTo(view->maxExtent());
  pullBy(list, 100);
  settle();
  ASSERT_EQ(j.checks().size(), 60u);
  EXPECT_TRUE(j.windowStartsAtNewest());

  // A second older page: the window goes back to 60 from the top, the cards in view stay put.
  view->jumpTo(view->maxExtent());
  zelmora::testing::pumpEvents();
  // With 60 checks loaded this is the last but one, so it is in view at the end of the list. It
  // also survives the coming trim, which takes cards from the top.
  CheckListItem* watched = qobject_cast<CheckListItem*>(list->card(QStringLiteral("check-0058")));
  ASSERT_NE(watched, nullptr);
  // The place is taken relative to the view and not to the content, because the content shifts
  // when cards above are removed.
  const QPoint watchedAt = watched->mapTo(view, QPoint(0, 0));
  pullBy(list, 110);
  // Stops at the first step in which the journal reports loaded checks, after 480 ms at most. The
  // note with the count is short-lived, and settling here would run past it.
  for (int i = 0; i < 30 && j.loadedCount() == 0; ++i) advance(16, 16);
  EXPECT_EQ(j.loadedCount(), 30);
  EXPECT_EQ(older->content(), KitchenEdgePill::Content::loaded);
  advance(250, 16);
  shoot(QStringLiteral("checks_pill_loaded"));
  settle();
  ASSERT_EQ(j.checks().size(), 60u);
  // 60 checks plus 30 older ones make 90, and the trim takes the 30 newest away. The window is now
  // check-0030 to check-0089.
  EXPECT_EQ(j.checks().front()->checkTechnicalName, QStringLiteral("check-0030"));
  EXPECT_FALSE(j.windowStartsAtNewest());
  EXPECT_FALSE(checks->windowStartsAtNewest());
  // The same pointer as before the load, so the card was kept and not replaced by one that looks
  // alike.
  ASSERT_EQ(list->card(QStringLiteral("check-0058")), watched) << "the card kept its widget";
  EXPECT_EQ(watched->mapTo(view, QPoint(0, 0)), watchedAt) << "the cards in view did not move";
  // 90 of the 100 local checks have been reached, so the cloud still had nothing to add.
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/checksV2")).size(), cloudPages);

  // At the top the pill offers more; the newer page leaves the formerly first check at the top of the view.
  view->jumpTo(0);
  zelmora::testing::pumpEvents();
  // A negative distance pulls at the top edge. 60 px stay below the threshold, so the release
  // loads nothing and the offer can be read on its own.
  pullBy(list, -60, false);
  advance(200, 16);
  EXPECT_EQ(list->pill(QStringLiteral("newer"))->text(), QStringLiteral("Загрузить ещё"));
  QTest::mouseRelease(view, Qt::LeftButton);
  settle();
  view->jumpTo(0);
  zelmora::testing::pumpEvents();
  pullBy(list, -110);
  settle();
  ASSERT_EQ(j.checks().size(), 60u);
  // The newer page brings check-0000 to check-0029 back on top, and the trim now drops check-0060
  // to check-0089 at the bottom.
  EXPECT_EQ(j.checks().front()->checkTechnicalName, QStringLiteral("check-0000"));
  EXPECT_TRUE(j.windowStartsAtNewest());
  // A chunk is looked up by the names of its first and last check. At y 0 it shows that the 30
  // cards inserted above did not push the view away from where the reader was.
  QWidget* formerFirst = list->chunkBox(QStringLiteral("check-0030|check-0059"));
  ASSERT_NE(formerFirst, nullptr);
  EXPECT_EQ(formerFirst->mapTo(view, QPoint(0, 0)).y(), 0);
  EXPECT_EQ(list->pill(QStringLiteral("newer"))->content(), KitchenEdgePill::Content::none) << "the note went after 650 ms";
}

// Scrolled to its end, the list shows its lowest card above the floating search bar.
TEST_F(ChecksTabTest, TheLowestCardScrollsClearOfTheSearchBar) {
  signInCashier({1280, 800});
  addLocalChecks(12);
  ChecksPage* checks = openChecks();
  ChecksListWithRefresher* list = shownList(checks, 12);
  ASSERT_NE(list, nullptr);
  KitchenScrollView* view = list->scrollView();
  view->jumpTo(view->maxExtent());
  advance(300, 16);
  MenuBottomLiquid* bar = checks->menuBottom();
  ASSERT_NE(bar, nullptr);
  // The bar and the cards have different parents, so both are mapped to the page before they are
  // compared.
  const int barTop = bar->mapTo(checks, QPoint(0, 0)).y();
  int lowest = 0;
  for (JournalCard* card : list->findChildren<JournalCard*>())
    if (card->isVisible()) lowest = std::max(lowest, card->mapTo(checks, QPoint(0, card->height())).y());
  // Zero would mean that no visible card was found, and the comparison below would then pass
  // without proving anything.
  ASSERT_GT(lowest, 0);
  EXPECT_LE(lowest, barTop) << "the search bar covers the lowest card; bar " << bar->height() << " list " << list->height()
                            << " at " << list->mapTo(checks, QPoint(0, 0)).y();
  shoot(QStringLiteral("checks_scrolled_to_the_end"));
}

TEST_F(ChecksTabTest, PillWhileTheCloudLoads) {
  ASSERT_NO_FATAL_FAILURE(signInCashier({1280, 800}));
  // 30 checks are exactly one page, so the next older page has to come from the cloud.
  addLocalChecks(30);
  ChecksListWithRefresher* list = shownList(openChecks(), 30);
  ASSERT_NE(list, nullptr);
  standin::HttpAnswer slow;
  slow.status = 200;
  slow.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
  slow.body = R"({"statusCode":200,"hasMore":false,"checks":[]})";
  // Long enough in real time that a loaded machine still finds it pending.
  slow.delayMs = 2500;
  // Queued after the list has loaded, so that the pull takes the slow answer and not the tab's
  // first page.
  mobile.http().queue("GET", QStringLiteral("/checksV2"), slow);
  KitchenScrollView* view = list->scrollView();
  view->jumpTo(view->maxExtent());
  pullBy(list, 120);
  advance(400, 16);
  KitchenEdgePill* older = list->pill(QStringLiteral("older"));
  // The load must still be running here, or the pill checked below would belong to another phase.
  ASSERT_TRUE(list->journal().isLoading());
  EXPECT_EQ(older->content(), KitchenEdgePill::Content::loading);
  EXPECT_NEAR(older->currentSize().width(), 154, 0.5);
  EXPECT_NEAR(older->currentSize().height(), 34, 0.5);
  // A drag while loading changes neither the pull nor the pill.
  pullBy(list, 60, false);
  // The drag of 60 px is ignored while a load runs. Otherwise the release would act on a pull that
  // began before the answer came.
  EXPECT_FALSE(list->journal().pullArmed());
  EXPECT_EQ(older->content(), KitchenEdgePill::Content::loading);
  shoot(QStringLiteral("checks_pill_loading"));
  QTest::mouseRelease(view, Qt::LeftButton);
  // The answer comes in real time; the fake clock stands still meanwhile so
  // that no time-out on it comes due first.
  waitFor([&] { return !list->journal().isLoading(); }, std::chrono::milliseconds(slow.delayMs + 500));
  // After the real wait, fake time ticks as well, for whatever part of the load depends on the
  // clock.
  ASSERT_TRUE(waitWhileTicking([&] { return !list->journal().isLoading(); }));
  settle();
  // Follows from the hasMore false in the slow answer. The 150 px pull below goes well past the
  // threshold and still brings up no pill.
  EXPECT_FALSE(list->journal().hasOlder());
  // Nothing older: the bottom edge shows no pill however far it is pulled.
  view->jumpTo(view->maxExtent());
  pullBy(list, 150, false);
  advance(100, 16);
  EXPECT_EQ(older->content(), KitchenEdgePill::Content::none);
  QTest::mouseRelease(view, Qt::LeftButton);
  settle();
}

TEST_F(ChecksTabTest, ThreeLettersWithinTheDebounceStartOneSearch) {
  ASSERT_NO_FATAL_FAILURE(signInCashier({1280, 800}));
  addLocalChecks(5);
  ChecksPage* checks = openChecks();
  ASSERT_NE(shownList(checks, 5), nullptr);
  MenuBottomLiquid* bar = checks->menuBottom();
  ASSERT_NE(bar, nullptr);
  // Taken after the list has loaded. The checks below are made against this number and not against
  // zero.
  const int before = searchRequests();
  bar->onSearchTextChanged(QStringLiteral("П"));
  advance(100, 50);
  bar->onSearchTextChanged(QStringLiteral("Па"));
  advance(100, 50);
  bar->onSearchTextChanged(QStringLiteral("Пам"));
  // The first letter is now 500 ms old and the last one 300 ms. Still no request, so each letter
  // must have restarted the wait.
  advance(300, 50);
  EXPECT_EQ(searchRequests(), before) << "the last letter came 300 ms ago";
  // This makes 350 ms since the last letter, enough for the search to start.
  advance(50, 50);
  ASSERT_TRUE(waitWhileTicking([&] { return searchRequests() > before && !checks->list()->journal().isLoading(); }));
  // Another half second gives a leftover timer from the first two letters time to send its own
  // request, which the exact count would catch.
  advance(500, 50);
  EXPECT_EQ(searchRequests(), before + 1);
  // The query travels percent-encoded, so it is fully decoded before it is compared with the
  // Cyrillic text.
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/checksV2")).back().query.queryItemValue(
                QStringLiteral("searchText"), QUrl::FullyDecoded),
            QStringLiteral("Пам"));
  // Each stored check has the line "Пампушки", which contains "Пам", so the five local checks
  // match although the cloud gets the search too.
  EXPECT_EQ(checks->list()->journal().checks().size(), 5u) << "every local check has the line";
  // Clearing the field shows the normal journal again at once.
  bar->onSearchTextChanged(QString());
  // 100 ms is less than the 300 ms that a typed letter still had to wait, so clearing does not go
  // through the debounce.
  advance(100, 50);
  EXPECT_TRUE(checks->list()->journal().searchText().isEmpty());
  EXPECT_EQ(checks->list()->journal().checks().size(), 5u);
}

// A notice that changes nothing the cards show rebuilds and paints none of
// them, keeps the scroll place, and a press held across it opens its card on release.
TEST_F(ChecksTabTest, NoticesThatChangeNoCardLeaveTheCardsAsTheyAre) {
  signInCashier({1280, 800});
  addLocalChecks(30);
  ChecksListWithRefresher* list = shownList(openChecks(), 30);
  ASSERT_NE(list, nullptr);
  KitchenScrollView* view = list->scrollView();
  // Half way down, a lost scroll place shows up as a changed offset. At 0 a reset would go
  // unnoticed.
  view->jumpTo(view->maxExtent() / 2);
  settle();
  const double scrolled = view->offset();
  ASSERT_GT(scrolled, 0);
  zelmora::testing::PaintCounter paints;
  // Guarded pointers become null when their widget is deleted, so a rebuilt card is noticed and no
  // dangling pointer is read.
  std::map<QString, QPointer<CheckListItem>> cards;
  std::map<QString, QPointer<QWidget>> bodies;
  for (const auto& check : list->journal().checks()) {
    auto* card = qobject_cast<CheckListItem*>(list->card(check->checkTechnicalName));
    // A check without a built card is skipped. The count asserted below the loop makes sure that
    // enough cards are left to prove something.
    if (!card) continue;
    cards[check->checkTechnicalName] = card;
    bodies[check->checkTechnicalName] = card->findChild<QWidget*>(QStringLiteral("checkCardBody"));
    paints.watch(card);
    paints.watch(card->header());
  }
  ASSERT_GE(cards.size(), 10u);
  // Names the cards that were replaced or painted. The rebuild test comes first and also catches
  // deleted cards, so the paint counts are read from live ones.
  auto changed = [&] {
    QStringList names;
    for (const auto& [name, card] : cards) {
      if (!card || list->card(name) != card.data() ||
          card->findChild<QWidget*>(QStringLiteral("checkCardBody")) != bodies[name])
        names << name + QStringLiteral(" rebuilt");
      else if (paints.count(card) > 0 || paints.count(card->header()) > 0)
        names << name + QStringLiteral(" painted");
    }
    return names.join(u' ').toStdString();
  };
  // Paints from loading and scrolling are thrown away, so what is counted from here on stems from
  // the two notices.
  paints.reset();
  state->notify();
  state->notify(area::devices | area::queue);
  advance(300, 50);
  // Compared as text, so a failure lists the affected cards by name.
  EXPECT_EQ(changed(), "");
  EXPECT_EQ(view->offset(), scrolled);

  // A finger down on a card's header, a notice, the finger up: the card opens.
  QPointer<CheckListItem> pressed;
  for (const auto& [name, card] : cards) {
    // The simulated press lands in the middle of the header, so a header needs more than a thin
    // strip in view to be chosen.
    if (card && card->header() && card->header()->visibleRegion().boundingRect().height() > 20) {
      pressed = card;
      break;
    }
  }
  ASSERT_TRUE(pressed);
  // If the notice rebuilt the header, this would turn null and the release would have nowhere to
  // go.
  QPointer<QWidget> header = pressed->header();
  QTest::mousePress(header, Qt::LeftButton);
  state->notify();
  advance(300, 50);
  ASSERT_TRUE(header) << "the pressed header went";
  ASSERT_EQ(pressed->header(), header.data());
  QTest::mouseRelease(header, Qt::LeftButton);
  advance(200, 50);
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(pressed->isExpanded());

  // The open card: notices of areas it shows nothing of build nothing of it.
  advance(300, 50);
  // Taken after a further wait, so the body is the one that stays once the card has opened.
  const QPointer<QWidget> openBody = pressed->findChild<QWidget*>(QStringLiteral("checkCardBody"));
  ASSERT_TRUE(openBody);
  const int openBuilds = pressed->rebuildCount();
  // The areas are combined into one notice. A single rebuild for one of them would raise the
  // count.
  state->notify(area::kitchen | area::devices | area::stock | area::reservations | area::checkEditing);
  zelmora::testing::pumpEvents();
  ASSERT_TRUE(pressed);
  EXPECT_EQ(pressed->rebuildCount(), openBuilds);
  EXPECT_EQ(pressed->findChild<QWidget*>(QStringLiteral("checkCardBody")), openBody.data());
}

// An open card rebuilds only when what it shows changes: notices of every area that change none of it
// keep its widgets and a press held on an action across them acts on release; a change of the connection
// flag (riding on any notice), of the check itself, of a tender's name or of a right shows at once.
TEST_F(ChecksTabTest, AnOpenCardRebuildsOnlyWhenWhatItShowsChanges) {
  ASSERT_NO_FATAL_FAILURE(signInCashier({1280, 800}));
  addLocalChecks(12);
  ChecksListWithRefresher* list = shownList(openChecks(), 12);
  ASSERT_NE(list, nullptr);
  const QString name = QStringLiteral("check-0004");
  QPointer<CheckListItem> card = qobject_cast<CheckListItem*>(list->card(name));
  ASSERT_TRUE(card);
  card->toggle();
  settle();
  ASSERT_TRUE(card && card->isExpanded());
  KitchenScrollView* view = list->scrollView();
  // Puts the card 40 px below the top of the view, so its position does not depend on how tall the
  // cards above it are.
  view->jumpTo(card->mapTo(view->content(), QPoint(0, 0)).y() - 40.0);
  settle();
  const double scrolled = view->offset();
  ASSERT_GT(scrolled, 0);
  // A sorted list of the card's named buttons, with "(off)" added to disabled ones. Sorting makes
  // two snapshots equal whatever order the children were created in. Visibility is judged relative
  // to the card, so hidden parents further up do not matter.
  auto buttons = [&] {
    QStringList names;
    if (!card) return names;
    for (const QPushButton* b : card->findChildren<QPushButton*>())
      if (b->isVisibleTo(card) && !b->objectName().isEmpty())
        names << b->objectName() + (b->isEnabled() ? QString() : QStringLiteral("(off)"));
    names.sort();
    return names;
  };
  // Looked up again on each call, because a rebuild would replace the body and a stored pointer
  // would miss that.
  auto body = [&]() -> QWidget* { return card ? card->findChild<QWidget*>(QStringLiteral("checkCardBody")) : nullptr; };
  // This snapshot is the reference for the end of the test, when the changes have been undone.
  const QStringList shown = buttons();
  ASSERT_TRUE(shown.contains(QStringLiteral("checkActionReturn"))) << shown.join(u' ').toStdString();
  ASSERT_TRUE(shown.contains(QStringLiteral("checkHistoryButton"))) << shown.join(u' ').toStdString();

  // Notices of every area, each alone and all at once, that change nothing the card shows.
  const std::vector<std::pair<const char*, NoticeAreas>> quiet = {
      {"session", area::session},   {"references", area::references}, {"devices", area::devices},
      {"catalog", area::catalog},   {"queue", area::queue},           {"sync", area::sync},
      {"checks", area::checks},     {"checkEditing", area::checkEditing}, {"shifts", area::shifts},
      {"floorPlan", area::floorPlan}, {"kitchen", area::kitchen},     {"guests", area::guests},
      {"orders", area::orders},     {"stock", area::stock},           {"reservations", area::reservations},
      {"staff", area::staff},       {"payments", area::payments},     {"all", NoticeAreas::all()}};
  const QPointer<QWidget> openBody = body();
  // Held by a guarded pointer: if the button is built again the old one dies and the pointer turns
  // null, even if the new one looks the same.
  const QPointer<QPushButton> returnButton = card->findChild<QPushButton*>(QStringLiteral("checkActionReturn"));
  const int builds = card->rebuildCount();
  // The areas are sent one by one, so the trace names the one that caused a rebuild. The last row
  // sends them together.
  for (const auto& [areaName, areas] : quiet) {
    SCOPED_TRACE(areaName);
    state->notify(areas);
    advance(100, 50);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->rebuildCount(), builds);
    EXPECT_EQ(body(), openBody.data());
    EXPECT_TRUE(returnButton) << "the return button was built again";
    EXPECT_EQ(view->offset(), scrolled);
  }

  // Changes it shows, each on a notice of an area or riding on another area's notice.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<void()> undo;
    std::function<bool()> shows;  // true once the card shows the change
  };
  // Joins the card's tender labels into one text, so a case can look for a name without knowing
  // which label carries it.
  auto tenderLine = [&] {
    QString text;
    if (card)
      for (const QLabel* l : card->findChildren<QLabel*>(QStringLiteral("tenderLine"))) text += l->text();
    return text;
  };
  // The methods and the signed-in member are kept here to be put back later, so they must not be
  // altered in place.
  const std::vector<std::shared_ptr<sales::PaymentMethod>> methods = state->paymentMethods();
  // The card's own check object. Its fields are changed directly, and the notice that follows is
  // what tells the card to look again.
  std::shared_ptr<sales::Check> check = card->check();
  const auto staff = state->getAuthenticatedStaffMember();
  const std::vector<Case> cases = {
      {"the cloud out of reach, on a kitchen notice",
       [&] {
         // The flag belongs to the connection, yet the notice names the kitchen. The history
         // button has to go all the same.
         state->setCloudConnectionAlive(false);
         state->notify(area::kitchen);
       },
       [&] {
         state->setCloudConnectionAlive(true);
         state->notify(area::kitchen);
       },
       [&] { return !buttons().contains(QStringLiteral("checkHistoryButton")); }},
      {"every line returned in the check itself, on a checks notice",
       [&] {
         // 225 is the full price of each line, so nothing is left to return and the return button
         // goes.
         for (const auto& line : check->productsOrdered) line->fiscalReturnAmount = sales::Number(225.0);
         state->notify(area::checks);
       },
       [&] {
         for (const auto& line : check->productsOrdered) line->fiscalReturnAmount.reset();
         state->notify(area::checks);
       },
       [&] { return !buttons().contains(QStringLiteral("checkActionReturn")); }},
      {"the cash tender renamed, on a references notice",
       [&] {
         std::vector<std::shared_ptr<sales::PaymentMethod>> renamed;
         for (const auto& m : methods) {
           // The method is copied before it is renamed. Renaming the shared object would alter the
           // saved list too, and the undo would restore nothing.
           auto copy = std::make_shared<sales::PaymentMethod>(*m);
           if (copy->technicalName == u"cash") copy->name = QStringLiteral("Касса-наличные");
           renamed.push_back(copy);
         }
         state->setPaymentMethods(renamed);
         state->notify(area::references);
       },
       [&] {
         state->setPaymentMethods(methods);
         state->notify(area::references);
       },
       [&] { return tenderLine().contains(QStringLiteral("Касса-наличные")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Buttons and tenders are recorded before each change, and the undo must lead back to exactly
    // these. That also gives the next case a known start.
    const QStringList before = buttons();
    const QString tendersBefore = tenderLine();
    c.change();
    advance(100, 50);
    ASSERT_TRUE(card);
    EXPECT_TRUE(c.shows()) << buttons().join(u' ').toStdString() << " | " << tenderLine().toStdString();
    EXPECT_EQ(view->offset(), scrolled);
    c.undo();
    advance(100, 50);
    ASSERT_TRUE(card);
    EXPECT_EQ(buttons(), before);
    EXPECT_EQ(tenderLine(), tendersBefore);
  }

  // The same check open again, opened by another cashier: its "ОТКРЫТЬ" follows the admin right and the
  // precheck printing.
  const auto closedAt = check->closedDateTime;
  const auto paid = check->checkPaidTotal;
  const auto openedById = check->openedById;
  // Without a closing time and a paid total the check counts as open again. The foreign opener id
  // makes the open button depend on the admin right.
  check->closedDateTime.reset();
  check->checkPaidTotal.reset();
  check->openedById = QStringLiteral("another-cashier");
  state->notify(area::checks);
  advance(100, 50);
  ASSERT_TRUE(card);
  // Works on copies of the member and of its modules, because staff is handed back at the end. One
  // key is set and the other rights stay as they were.
  auto withRight = [&](bool granted) {
    auto member = std::make_shared<sales::StaffMember>(*staff);
    auto modules = std::make_shared<Json>(member->accessModules ? *member->accessModules : Json::object());
    (*modules)["kassaAdmin"] = granted;
    member->accessModules = modules;
    state->setAuthenticatedStaffMember(member);
    state->notify(area::session);
  };
  const bool admin = state->staffHasAccessToKassaAdmin();
  // The expectation follows the right the demo cashier really has, so the test holds for either
  // value.
  EXPECT_EQ(buttons().contains(QStringLiteral("checkActionOpen")), admin) << buttons().join(u' ').toStdString();
  const std::vector<Case> openCases = {
      {"the admin right changed, on a session notice", [&] { withRight(!admin); }, [&] { withRight(admin); },
       [&] { return buttons().contains(QStringLiteral("checkActionOpen")) == !admin; }},
      {"the precheck printing, on a session notice",
       [&] {
         // The right is granted first, since the button must exist before printing can switch it
         // off. The expected name therefore ends in "(off)".
         withRight(true);
         state->setPrecheckLoading(true);
       },
       [&] {
         state->setPrecheckLoading(false);
         withRight(admin);
       },
       [&] { return buttons().contains(QStringLiteral("checkActionOpen(off)")); }},
  };
  for (const Case& c : openCases) {
    SCOPED_TRACE(c.what);
    const QStringList before = buttons();
    c.change();
    advance(100, 50);
    ASSERT_TRUE(card);
    EXPECT_TRUE(c.shows()) << buttons().join(u' ').toStdString();
    c.undo();
    advance(100, 50);
    ASSERT_TRUE(card);
    EXPECT_EQ(buttons(), before);
  }
  // The member, the three check fields and the notices for both areas come back together, and the
  // card must show the same buttons as at the start.
  state->setAuthenticatedStaffMember(staff);
  check->closedDateTime = closedAt;
  check->checkPaidTotal = paid;
  check->openedById = openedById;
  state->notify(area::checks | area::session);
  advance(100, 50);
  ASSERT_TRUE(card);
  EXPECT_EQ(buttons(), shown);

  shoot(QStringLiteral("checks_open_card_actions"));
  // A finger held on "ВОЗВРАТ" across notices that change nothing: the press acts on release.
  QPointer<QPushButton> held = card->findChild<QPushButton*>(QStringLiteral("checkActionReturn"));
  ASSERT_TRUE(held);
  // Connected before the press, so the one click that belongs to the release is counted.
  QSignalSpy released(held.data(), &QPushButton::clicked);
  QTest::mousePress(held, Qt::LeftButton);
  state->notify();
  state->notify(area::checks | area::session | area::payments);
  advance(100, 50);
  ASSERT_TRUE(held) << "the held button went";
  // Still down after the notices. A button that was replaced or reset would have lost the press,
  // and the release would not click.
  EXPECT_TRUE(held->isDown());
  QTest::mouseRelease(held, Qt::LeftButton);
  EXPECT_EQ(released.count(), 1);
  EXPECT_TRUE(waitWhileTicking([&] {
    // The sheet may be a top-level window itself or sit inside one, so both are tried.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && (w->objectName() == u"fiscalReturnSheet" ||
                             w->findChild<QWidget*>(QStringLiteral("fiscalReturnSheet"))))
        return true;
    return false;
  })) << "the return sheet did not open";
  shoot(QStringLiteral("checks_open_card_after_notices"));
}

// An open, a closed, a returned and a deleted check, collapsed and then expanded.
class ChecksTabScreens : public ChecksTabTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(ChecksTabScreens, FourStates) {
  const QSize size = GetParam();
  ASSERT_NO_FATAL_FAILURE(signInCashier(size));
  // The ages of 5, 15, 25 and 35 minutes fix the order of the closed checks. The open one is the
  // oldest, so its first place comes from being open and not from its time.
  CheckPtr closed = journalCheck(1, 5);
  closed->comments = QStringLiteral("Без лука");
  closed->clientId = QStringLiteral("guest-1");
  closed->clientPhone = QStringLiteral("79991234567");
  closed->clientName = QStringLiteral("Ольга");
  CheckPtr returned = journalCheck(2, 15);
  // 225 is returned out of a total of 452, so this is a partial return. It is noted on the check
  // and on its fiscal group alike.
  returned->fiscalReturnAmount = sales::Number(225.0);
  returned->fiscalGroups[0]->fiscalReturnAmount = sales::Number(225.0);
  CheckPtr deleted = journalCheck(3, 25);
  deleted->deleted = true;
  deleted->fiscalGroups[0]->fiscalNumber.reset();
  CheckPtr open = journalCheck(4, 35);
  // journalCheck builds closed, paid checks. Closing time, payment and fiscal data have to be
  // taken away again to get an open one.
  open->closedDateTime.reset();
  open->checkPaidTotal.reset();
  open->tableName = QStringLiteral("7");
  open->hallName = QStringLiteral("Веранда");
  open->sentToKitchenDateTime = appClock().now().toUtc();
  open->fiscalGroups[0]->paymentMethods.reset();
  open->fiscalGroups[0]->fiscalNumber.reset();
  open->fiscalGroups[0]->fiscalSign.reset();
  for (const CheckPtr& c : {closed, returned, deleted, open}) {
    zelmora::testing::runVoidTask(state->updateInLocalChecks(c, true));
  }
  ChecksPage* checks = openChecks();
  ChecksListWithRefresher* list = shownList(checks, 4);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->journal().checks().front()->checkTechnicalName, open->checkTechnicalName) << "open checks first";
  advance(300, 50);
  // The wider than tall size of 1280 by 800 is tagged as tablet and 390 by 844 as phone, so the
  // screenshots of the two runs do not overwrite each other.
  const QString tag = size.width() > size.height() ? QStringLiteral("tablet") : QStringLiteral("phone");
  shoot(QStringLiteral("checks_tab_collapsed_") + tag);

  auto* openCard = qobject_cast<CheckListItem*>(list->card(open->checkTechnicalName));
  auto* returnedCard = qobject_cast<CheckListItem*>(list->card(returned->checkTechnicalName));
  auto* deletedCard = qobject_cast<CheckListItem*>(list->card(deleted->checkTechnicalName));
  auto* closedCard = qobject_cast<CheckListItem*>(list->card(closed->checkTechnicalName));
  ASSERT_TRUE(openCard && returnedCard && deletedCard && closedCard);
  EXPECT_TRUE(openCard->texts().contains(QStringLiteral("На кухне")));
  EXPECT_TRUE(deletedCard->texts().contains(QStringLiteral("Удалён")));
  // 450 plus the check number 1, shown without decimals. The comment next to it is expected with a
  // full stop and a space added.
  EXPECT_TRUE(closedCard->texts().contains(QStringLiteral("451 ₽")));
  EXPECT_TRUE(closedCard->texts().contains(QStringLiteral("Без лука. ")));
  // While a relay-box card payment of the check is unresolved the card is the waiting view alone.
  const auto holds = state->paymentSeam().paymentRecoveryHolds;
  const QString held = deleted->checkTechnicalName;
  state->paymentSeam().paymentRecoveryHolds = [held](const QString& name) { return name == held; };
  // Setting the same check again makes the card ask the hook anew, both here and after the hook is
  // restored.
  deletedCard->setCheck(deletedCard->check());
  ASSERT_NE(deletedCard->pendingPayment(), nullptr);
  // In the waiting view there is no header, so there is nothing to expand or collapse by a click.
  EXPECT_EQ(deletedCard->header(), nullptr);
  EXPECT_TRUE(deletedCard->texts().contains(QStringLiteral("Проверяем оплату и сохраняем заказ...")));
  state->paymentSeam().paymentRecoveryHolds = holds;
  deletedCard->setCheck(deletedCard->check());
  ASSERT_NE(deletedCard->header(), nullptr);
  for (CheckListItem* c : {openCard, closedCard}) click(c->header());
  advance(200, 50);
  EXPECT_TRUE(openCard->isExpanded());
  shoot(QStringLiteral("checks_tab_expanded_open_closed_") + tag);
  // The guest line calls the guest.
  QList<QUrl> opened;
  // The launcher records the address instead of opening it. It captures a local list by reference,
  // so it is taken out again right after the click.
  setUrlLauncher([&](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  auto* guest = closedCard->findChild<QLabel*>(QStringLiteral("checkCardGuest"));
  ASSERT_NE(guest, nullptr);
  // The stored phone has no plus sign. The card adds it in the text and in the tel address.
  EXPECT_EQ(guest->text(), QStringLiteral("Гость: +79991234567, Ольга"));
  click(guest);
  setUrlLauncher(nullptr);
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("tel:+79991234567"))});
  // While the journal prints this check's receipts its dots pulse; afterwards they are still.
  state->setFiscalLoadingForCheckTechnicalName(closed->checkTechnicalName);
  advance(100, 50);
  EXPECT_TRUE(closedCard->fiscalLoadingAnimationRunning());
  // The loading state names one check, so another open card must stay still.
  EXPECT_FALSE(openCard->fiscalLoadingAnimationRunning());
  // Small steps let the animation run frame by frame. About 500 ms after the start the dots have
  // faded below half, and once loading ends they are fully opaque again.
  advance(400, 16);
  EXPECT_LT(closedCard->fiscalDotOpacity(), 0.5);
  state->setFiscalLoadingForCheckTechnicalName(std::nullopt);
  advance(100, 50);
  EXPECT_FALSE(closedCard->fiscalLoadingAnimationRunning());
  EXPECT_EQ(closedCard->fiscalDotOpacity(), 1.0);
  // A second click closes the first two cards, which makes room for the returned and the deleted
  // one.
  for (CheckListItem* c : {openCard, closedCard}) click(c->header());
  for (CheckListItem* c : {returnedCard, deletedCard}) click(c->header());
  advance(200, 50);
  // The amount stands inside a longer text, so each text is searched and one hit is enough.
  bool returnLine = false;
  for (const QString& t : returnedCard->texts()) returnLine |= t.contains(QStringLiteral("Возврат 225.00 ₽"));
  EXPECT_TRUE(returnLine);
  shoot(QStringLiteral("checks_tab_expanded_returned_") + tag);
  // The deleted check closed earliest of the closed three and stands last, so the list is scrolled
  // to its end for the picture.
  list->scrollView()->jumpTo(list->scrollView()->maxExtent());
  advance(100, 50);
  EXPECT_TRUE(deletedCard->isExpanded());
  shoot(QStringLiteral("checks_tab_expanded_deleted_") + tag);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChecksTabScreens, ::testing::Values(QSize(1280, 800), QSize(390, 844)));

}  // namespace
}  // namespace zelmora::ui::testing
