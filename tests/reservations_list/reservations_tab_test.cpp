// The reservations tab of the whole terminal against the demo venue's relay
// box (the terminal's reservation store synchronises from it): today's cards
// with the period badges, the debounced search and the hall filter, the
// timeline's slot picking into the editor and the saved block in its lane,
// a cancelled card on the archive page; and a staff session on the cloud's
// paged list. Pictures of each view, on a tablet and a phone, light and dark.

#include "ui/demo_venue_relay_box_test.h"

#include "cloud/reservation_endpoints.h"
#include "components/app_bar.h"
#include "components/elided_label.h"
#include "components/loading_button.h"
#include "components/menu_bottom_liquid.h"
#include "components/reservations/reservation_card_header.h"
#include "components/reservations/reservation_list_item.h"
#include "components/simple_glass.h"
#include "components/text_scale.h"
#include "records/reservation.h"
#include "relay_box/reservation_endpoints.h"
#include "screens/reservation_add/reservation_add_page.h"
#include "screens/reservations/reservations_list.h"
#include "screens/reservations/reservations_page.h"
#include "screens/reservations/reservations_timeline.h"
#include "screens/settings/settings_cards.h"
#include "screens/settings/settings_page.h"
#include "screens/settings/settings_page_builders.h"
#include "services/reservations/reservation_timeline_layout.h"
#include "state/app_state_areas.h"
#include "state/floor_plan/app_state_model_floor_plan.h"
#include "support/screenshot.h"
#include "utils/sales_report_time.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimeZone>
#include <QToolButton>

#include <array>
#include <map>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using BookJson = standin::ReservationBook::Json;

const QString kMoscow = QStringLiteral("Europe/Moscow");

// The demo venue's today at a Moscow hour, as a UTC text.
std::string moscowToday(int hour, int minute = 0, int days = 0) {
  const QDateTime now = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Moscow"));
  const QDateTime t(now.date().addDays(days), QTime(hour, minute), QTimeZone("Europe/Moscow"));
  return t.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

QString periodBadgeText(ReservationsPage* p, int period) {
  QLabel* b = p->periodBadge(period);
  return b ? b->text() : QString();
}

class ReservationsTabTest : public DemoVenueRelayBoxTest {
 protected:
  void TearDown() override {
    QGuiApplication::setPalette(QPalette());
    DemoVenueRelayBoxTest::TearDown();
  }
  standin::ReservationBook& book() { return standin::relayBoxReservations(relay); }

  ReservationsPage* openTab(std::size_t atLeast = 4, QSize size = {1280, 800}) {
    storeOpenShifts();
    signInAt(demo::manager.pin, size);
    if (HasFatalFailure()) return nullptr;
    if (!openLateTab<ReservationsPage>(QStringLiteral("Брони"))) return nullptr;
    waitWhileTicking([&] {
      auto* p = qobject_cast<ReservationsPage*>(app->home()->currentTabPage());
      return p && !p->list()->isLoading() && std::size_t(p->list()->cardCount()) >= atLeast;
    });
    auto* p = qobject_cast<ReservationsPage*>(app->home()->currentTabPage());
    return p && std::size_t(p->list()->cardCount()) >= atLeast ? p : nullptr;
  }
  static QString badge(ReservationsPage* p, int period) { return periodBadgeText(p, period); }
  bool loaded(ReservationsList* list) {
    return waitWhileTicking([&] { return !list->isLoading(); });
  }
  QDate venueToday() const {
    return reservations::venueDate(DateTime::fromMicrosecondsSinceEpoch(clock.nowUs(), true), kMoscow);
  }
  // A long press (the platform's interval on the clock) and taps at an hour of a table's row.
  // The finger lifts where it went down on the screen: the list may lay itself out
  // meanwhile, and a lift that moved with the content would read as a pull to refresh.
  void longPress(ReservationsTimeline* t, QPointF at) {
    const QPoint screenAt = t->mapToGlobal(at.toPoint());
    QTest::mousePress(t, Qt::LeftButton, {}, at.toPoint());
    advance(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 100);
    QTest::mouseRelease(t, Qt::LeftButton, {}, t->mapFromGlobal(screenAt));
    zelmora::testing::pumpEvents();
  }
  void tap(ReservationsTimeline* t, QPointF at) {
    QTest::mouseClick(t, Qt::LeftButton, {}, at.toPoint());
    zelmora::testing::pumpEvents();
  }
  static int wallHour(const DateTime& instant) { return salesReportTime(instant, kMoscow).hour(); }
};

TEST_F(ReservationsTabTest, TodayWithThePeriodBadgesSearchWaitsForTheLastKeyAndAHallReloadsAtOnce) {
  BookJson tomorrow = BookJson::object();
  for (const BookJson& row : standin::ReservationBook::demoVenueToday(demo::cloudPrefix, demo::organizationId,
                                                                     demo::organizationName))
    if (row["_id"] == "demo-res-confirmed") tomorrow = row;
  tomorrow["_id"] = "demo-res-tomorrow";
  tomorrow["reservationNumber"] = "110";
  tomorrow["guestName"] = "Олег";
  tomorrow["startDateTime"] = moscowToday(13, 0, 1);
  tomorrow["endDateTime"] = moscowToday(15, 0, 1);
  book().put(tomorrow);

  ReservationsPage* page = openTab();
  ASSERT_NE(page, nullptr);
  ReservationsList* list = page->list();
  EXPECT_EQ(list->cardCount(), 4) << "today's four; tomorrow's waits for its period";
  EXPECT_EQ(badge(page, 0), u"4"_qs);
  EXPECT_EQ(badge(page, 1), u"1"_qs);
  EXPECT_EQ(page->periodBadge(2), nullptr) << "no badge for an empty period";
  EXPECT_TRUE(list->card(u"demo-res-due"_qs));
  EXPECT_TRUE(list->dayHeaders().isEmpty()) << "today has no day headers";
  shot("reservations_tab_today");

  // Tapping the chosen period again loads nothing; tomorrow loads its one card.
  int requests = list->requestCount();
  QTest::mouseClick(page->periodButton(0), Qt::LeftButton);
  zelmora::testing::pumpEvents();
  EXPECT_EQ(list->requestCount(), requests);
  QTest::mouseClick(page->periodButton(1), Qt::LeftButton);
  ASSERT_TRUE(loaded(list));
  EXPECT_EQ(list->cardCount(), 1);
  EXPECT_TRUE(list->card(u"demo-res-tomorrow"_qs));
  QTest::mouseClick(page->periodButton(0), Qt::LeftButton);
  ASSERT_TRUE(loaded(list));

  // Three keys 100 ms apart: the list shows loading at once and loads once, 300 ms after the last.
  keyboard::VirtualKeyboardTextField* search = page->menuBottom()->searchField();
  ASSERT_NE(search, nullptr);
  requests = list->requestCount();
  const int generation = list->loadGeneration();
  report(search, u"С"_qs);
  EXPECT_TRUE(list->isLoading());
  EXPECT_EQ(list->cardCount(), 0);
  EXPECT_GT(list->loadGeneration(), generation) << "a reply still running is dropped";
  advance(100, 50);
  report(search, u"Св"_qs);
  advance(100, 50);
  report(search, u"Све"_qs);
  advance(250, 50);
  EXPECT_EQ(list->requestCount(), requests) << "nothing before 300 ms of quiet";
  advance(100, 50);
  EXPECT_EQ(list->requestCount(), requests + 1);
  ASSERT_TRUE(loaded(list));
  EXPECT_EQ(list->cardCount(), 1);
  EXPECT_TRUE(list->card(u"demo-res-confirmed"_qs));
  report(search, u"Нет такого"_qs);
  advance(400, 50);
  ASSERT_TRUE(loaded(list));
  EXPECT_EQ(list->emptyText(), u"По запросу ничего не найдено! 🤓"_qs);
  shot("reservations_tab_search_empty");
  report(search, QString());
  advance(400, 50);
  ASSERT_TRUE(loaded(list));

  // A hall: one load at once, with the hall's id.
  requests = list->requestCount();
  MenuBottomLiquidOptions options = page->menuBottom()->options();
  ASSERT_TRUE(options.onHallChanged);
  options.onHallChanged(u"demo-hall-1"_qs);
  EXPECT_EQ(list->requestCount(), requests + 1);
  EXPECT_EQ(list->selectedHallId(), u"demo-hall-1"_qs);
  EXPECT_EQ(page->selectedHallId(), u"demo-hall-1"_qs);
  ASSERT_TRUE(loaded(list));
  // The demo records name their hall but hold no hall id: only the order, which belongs to every hall, stays.
  EXPECT_TRUE(list->card(u"demo-res-order"_qs));
  EXPECT_FALSE(list->card(u"demo-res-due"_qs));

  // The app back from the background reloads; pausing does nothing.
  requests = list->requestCount();
  list->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_EQ(list->requestCount(), requests);
  list->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_EQ(list->requestCount(), requests + 1);
  ASSERT_TRUE(loaded(list));
}

// Counts the hides of the widgets it watches: a column taken apart and put
// together again hides every card in it for a moment.
class HideCounter final : public QObject {
 public:
  void watch(QWidget* w) { w->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) ++count;
    return QObject::eventFilter(watched, event);
  }
};

// Notices of areas the list does not show run nothing of it; those it reads
// but that change nothing of it leave the column as it is: the same cards,
// never taken out, the scroll where it was, the period buttons the same.
TEST_F(ReservationsTabTest, NoticesThatChangeNoCardLeaveTheListAndItsScrollAsTheyAre) {
  BookJson confirmed = BookJson::object();
  for (const BookJson& row : standin::ReservationBook::demoVenueToday(demo::cloudPrefix, demo::organizationId,
                                                                     demo::organizationName))
    if (row["_id"] == "demo-res-confirmed") confirmed = row;
  ASSERT_FALSE(confirmed.empty());
  for (int i = 0; i < 8; ++i) {
    BookJson copy = confirmed;
    copy["_id"] = "demo-res-copy-" + std::to_string(i);
    copy["reservationNumber"] = std::to_string(120 + i);
    book().put(copy);
  }
  ReservationsPage* page = openTab(12);
  ASSERT_NE(page, nullptr);
  ReservationsList* list = page->list();
  advance(300, 50);
  QScrollBar* bar = list->scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the list scrolls";
  bar->setValue(bar->maximum() / 2);
  advance(300, 50);
  const int scrolled = bar->value();
  ASSERT_GT(scrolled, 0);
  HideCounter hides;
  std::map<QString, QPointer<ReservationListItem>> cards;
  for (const auto& r : list->loadedReservations()) {
    if (!r || !r->id) continue;
    ReservationListItem* card = list->card(*r->id);
    ASSERT_NE(card, nullptr);
    cards[*r->id] = card;
    hides.watch(card);
  }
  ASSERT_GE(cards.size(), 12u);
  std::array<QPointer<QWidget>, 3> buttons{page->periodButton(0), page->periodButton(1), page->periodButton(2)};

  struct Case {
    const char* name;
    NoticeAreas areas;
    bool listRuns;  // the list reads the state again (changing nothing)
  };
  const Case cases[] = {
      {"kitchen", area::kitchen, false},
      {"checks and the queue", area::checks | area::queue, false},
      {"orders and devices", area::orders | area::devices, false},
      {"floor plan and reservations", area::floorPlan | area::reservations, true},
      {"every area", NoticeAreas::all(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read on a turn that no notice of the app's own came in: on a loaded machine a late answer or
    // store write may still notify the list. A notice the list reads wakes those listeners itself.
    int runs = 0;
    for (int turn = 0; turn < 50; ++turn) {
      // A rebuild the app's own late work left queued runs first, and the list rests.
      for (int rest = 0; rest < 50; ++rest) {
        QCoreApplication::sendPostedEvents(list, QEvent::MetaCall);
        const int before = list->rebuildCount();
        zelmora::testing::pumpEvents(std::chrono::milliseconds(20));
        if (list->rebuildCount() == before) break;
      }
      runs = list->rebuildCount();
      hides.count = 0;
      int others = 0;
      {
        state->notify(c.areas);
        const Subscription heard = listen(*state, [&others] { ++others; });
        zelmora::testing::pumpEvents();
      }
      if (others == 0 || c.listRuns) break;
    }
    // A notice the list reads may wake the state's own listeners, which may notify again.
    if (c.listRuns) {
      EXPECT_GE(list->rebuildCount() - runs, 1);
    } else {
      EXPECT_EQ(list->rebuildCount(), runs);
    }
    QStringList changed;
    for (const auto& [id, card] : cards)
      if (!card || list->card(id) != card.data()) changed << id;
    EXPECT_EQ(changed.join(u' ').toStdString(), "");
    EXPECT_EQ(hides.count, 0) << "cards taken out of the column";
    EXPECT_EQ(list->scrollArea()->verticalScrollBar()->value(), scrolled);
    for (int period = 0; period < 3; ++period) EXPECT_EQ(page->periodButton(period), buttons[size_t(period)].data());
  }
  shot("reservations_tab_scrolled_after_notices");
}

TEST_F(ReservationsTabTest, ALongPressAndTwoTapsPickThreeHoursTheEditorGetsThemAndTheBlockTakesItsLane) {
  ReservationsPage* page = openTab();
  ASSERT_NE(page, nullptr);
  ReservationsList* list = page->list();
  const int requests = list->requestCount();
  ASSERT_NE(page->menuBottom()->toggleNamed(u"viewToggle"_qs), nullptr);
  EXPECT_EQ(page->menuBottom()->toggleNamed(u"viewToggle"_qs)->shownText().toLower(), u"линии"_qs);
  click(page->menuBottom()->toggleNamed(u"viewToggle"_qs));
  EXPECT_TRUE(page->isTimeline());
  EXPECT_GT(list->requestCount(), requests) << "the view switch reloads";
  ASSERT_TRUE(loaded(list));
  EXPECT_EQ(page->menuBottom()->toggleNamed(u"viewToggle"_qs)->shownText().toLower(), u"список"_qs);
  const QDate today = venueToday();
  ReservationsTimeline* timeline = list->timeline(today, QString::fromLatin1(demo::organizationId));
  ASSERT_NE(timeline, nullptr);
  EXPECT_EQ(list->cardCount(), 0);

  // Rows: the orders' row with the order, tables with reservations, then the empty ones.
  QStringList labels;
  for (const auto& row : timeline->rows()) labels << row.row.label;
  EXPECT_EQ(labels.first(), u"Заказы"_qs) << labels.join(u',').toStdString();
  EXPECT_TRUE(labels.contains(u"4"_qs)) << "every table of the venue has a row";
  zelmora::testing::pumpEvents();
  shot("reservations_timeline_today");

  // 01:00 of table 4, free: a long press, then taps on 02:00 and 03:00. The first frame (and the
  // jump to now that follows it) comes first, or the jump would move the hours under the finger.
  timeline->repaint();
  zelmora::testing::pumpEvents();
  timeline->setScrollOffset(0);
  zelmora::testing::pumpEvents();
  const std::optional<QString> table4 = u"demo-table-4"_qs;
  ASSERT_TRUE(timeline->hourCentre(table4, 1));
  longPress(timeline, *timeline->hourCentre(table4, 1));
  ASSERT_TRUE(list->selection());
  tap(timeline, *timeline->hourCentre(table4, 2));
  tap(timeline, *timeline->hourCentre(table4, 3));
  ASSERT_TRUE(list->selection());
  EXPECT_EQ(list->selection()->table->id, u"demo-table-4"_qs);
  EXPECT_EQ(wallHour(list->selection()->start), 1);
  EXPECT_EQ(wallHour(list->selection()->end), 4);
  QPushButton* create = list->createButton();
  ASSERT_TRUE(create->isVisible());
  EXPECT_EQ(create->objectName(), u"timeline-create-reservation"_qs);
  shot("reservations_timeline_selection");

  // A press over the hour of table 1's reservation is refused; the three hours stay.
  const auto* due = [&]() -> const ReservationsTimeline::Block* {
    for (const auto& row : timeline->rows())
      for (const auto& b : row.blocks)
        if (b.geometry.reservation->id == u"demo-res-due"_qs) return &b;
    return nullptr;
  }();
  ASSERT_NE(due, nullptr);
  const int dueHour = due->geometry.startMinute / 60;
  timeline->setScrollOffset(dueHour * 90.0);
  zelmora::testing::pumpEvents();
  const auto table1 = timeline->hourCentre(u"demo-table-1"_qs, dueHour);
  ASSERT_TRUE(table1);
  longPress(timeline, QPointF(table1->x() + 30, table1->y()));
  ASSERT_TRUE(list->selection());
  EXPECT_EQ(list->selection()->table->id, u"demo-table-4"_qs);
  EXPECT_EQ(wallHour(list->selection()->end), 4);

  // The floating button opens the editor with the table, start and end.
  click(create);
  settle();
  auto* editor = find<ReservationAddPage>();
  ASSERT_NE(editor, nullptr);
  auto& s = editor->editorState();
  EXPECT_EQ(s.selectedTableId, u"demo-table-4"_qs);
  ASSERT_TRUE(s.startDateTime && s.endDateTime);
  EXPECT_EQ(s.startDateTime->hour(), 1) << "the venue's clock";
  EXPECT_EQ(s.endDateTime->hour(), 4);
  s.guestNameController()->setText(u"Тимур"_qs);
  s.repaint();
  settle();
  ASSERT_TRUE(editor->sendButton()->isEnabled());
  click(editor->sendButton());
  ASSERT_TRUE(reached("CREATE_RESERVATION"));
  // The list reloads on the editor's report; the block sits in lane 0 of table 4 from 01:00 to 04:00.
  ASSERT_TRUE(waitWhileTicking([&] {
    ReservationsTimeline* t = list->timeline(today, QString::fromLatin1(demo::organizationId));
    if (!t || list->isLoading()) return false;
    for (const auto& row : t->rows())
      if (row.row.key == table4)
        for (const auto& b : row.blocks)
          if (b.geometry.reservation->guestName == u"Тимур"_qs) return true;
    return false;
  }));
  timeline = list->timeline(today, QString::fromLatin1(demo::organizationId));
  for (const auto& row : timeline->rows()) {
    if (row.row.key != table4) continue;
    ASSERT_EQ(row.blocks.size(), 1u);
    EXPECT_EQ(row.blocks[0].geometry.lane, 0);
    EXPECT_EQ(row.blocks[0].geometry.startMinute, 60);
    EXPECT_EQ(row.blocks[0].geometry.endMinute, 240);
    EXPECT_DOUBLE_EQ(row.blocks[0].rect.left(), 90.0);
    EXPECT_DOUBLE_EQ(row.blocks[0].rect.width(), 270.0);
  }
  EXPECT_FALSE(list->selection()) << "the reload cleared the selection";
}

TEST_F(ReservationsTabTest, ACancelledCardLeavesTheListAndShowsOnTheArchivePage) {
  ReservationsPage* page = openTab();
  ASSERT_NE(page, nullptr);
  ReservationsList* list = page->list();
  ReservationListItem* card = list->card(u"demo-res-confirmed"_qs);
  ASSERT_NE(card, nullptr);
  click(card->header()->toggleButton());
  settle();
  ASSERT_NE(card->cancelButton(), nullptr);
  click(card->cancelButton());
  pressInDialog(u"Да"_qs);
  ASSERT_TRUE(reached("CHANGE_RESERVATION_STATUS"));
  ASSERT_TRUE(waitWhileTicking([&] { return !list->isLoading() && !list->card(u"demo-res-confirmed"_qs); }));

  installBuiltInSettingsPages();
  SettingsPageContext context{*state, nullptr, QString(), nullptr};
  QWidget* built = SettingsPageBuilders::build(QString::fromLatin1(kReservationsArchivePage), context);
  auto* archive = qobject_cast<ReservationsPage*>(built);
  ASSERT_NE(archive, nullptr);
  app->navigator()->push(archive);
  settle();
  EXPECT_TRUE(archive->isArchive());
  EXPECT_EQ(archive->addButton(), nullptr);
  EXPECT_EQ(archive->periodBar(), nullptr);
  ASSERT_NE(archive->menuTop(), nullptr);
  EXPECT_EQ(archive->appBar()->titleLabel()->text(), u"Архив броней"_qs);
  ASSERT_TRUE(waitWhileTicking([&] { return !archive->list()->isLoading() && archive->list()->cardCount() > 0; }));
  EXPECT_TRUE(archive->list()->card(u"demo-res-confirmed"_qs));
  EXPECT_FALSE(archive->list()->card(u"demo-res-due"_qs));
  shot("reservations_archive");
}

TEST_F(ReservationsTabTest, TheHalfMinuteRepaintWaitsWhileTheTabIsNotShown) {
  ReservationsPage* page = openTab();
  ASSERT_NE(page, nullptr);
  ReservationsList* list = page->list();
  const int shownRepaints = list->repaintCount();
  advance(ReservationsList::repaintIntervalMs + 500, 500);
  EXPECT_GT(list->repaintCount(), shownRepaints) << "a shown list is repainted";

  ASSERT_TRUE(tapTab(QStringLiteral("Касса")));
  ASSERT_FALSE(list->isVisible());
  const int hiddenRepaints = list->repaintCount();
  advance(3 * ReservationsList::repaintIntervalMs, 500);
  EXPECT_EQ(list->repaintCount(), hiddenRepaints) << "no card of a hidden list is built again";

  ASSERT_TRUE(tapTab(QStringLiteral("Брони")));
  ASSERT_TRUE(loaded(list));
  advance(ReservationsList::repaintIntervalMs + 500, 500);
  EXPECT_GT(list->repaintCount(), hiddenRepaints) << "shown again, it is repainted again";
}

TEST_F(ReservationsTabTest, EmptyViewsOnAPhoneAndTheTimelineInDarkMode) {
  book().clear();
  ReservationsPage* page = openTab(0, {390, 844});
  ASSERT_NE(page, nullptr);
  ReservationsList* list = page->list();
  ASSERT_TRUE(loaded(list));
  EXPECT_EQ(list->emptyText(), u"На выбранные даты бронирований нет! 🤓"_qs);
  EXPECT_EQ(page->periodBadge(0), nullptr);
  shot("reservations_phone_empty");

  // The timeline of an empty day still shows the venue's tables, opening at 09:00.
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(0x21, 0x21, 0x21));
  dark.setColor(QPalette::Text, Qt::white);
  QGuiApplication::setPalette(dark);
  page->setTimeline(true);
  ASSERT_TRUE(loaded(list));
  ReservationsTimeline* timeline = list->timeline(venueToday(), QString::fromLatin1(demo::organizationId));
  ASSERT_NE(timeline, nullptr);
  EXPECT_EQ(list->emptyText(), QString());
  EXPECT_FALSE(timeline->rows().empty());
  zelmora::testing::pumpEvents();
  shot("reservations_phone_timeline_dark");
}

}  // namespace
}  // namespace zelmora::ui::testing

namespace zelmora::ui::testing {
namespace {

// A manager signed in by phone: no terminal token, so the list reads the cloud's pages of 20.
class StaffReservationsTest : public DemoVenueAppTest {
 protected:
  standin::ReservationBook& book() { return standin::cloudReservations(mobile); }
  int listRequests() { return int(mobile.http().requestsTo(QStringLiteral("/reservation")).size()); }

  ReservationsPage* openTab() {
    put("cloudPrefix", demo::cloudPrefix);
    put("staffToken", demo::managerStaffToken);
    put("interfaceLanguage", "ru");
    startApp({1280, 800});
    if (!waitWhileTicking([&] { return shown() == PlatformTabScaffold::Shown::Tabs; }, 200)) return nullptr;
    if (!waitWhileTicking([&] { return state->organizations().size() >= 2; })) return nullptr;
    return openLateTab<ReservationsPage>(QStringLiteral("Брони"));
  }
  // Today's `count` reservations, four a quarter-hour apart each hour from 8:00.
  void putReservations(int count) {
    for (int i = 0; i < count; ++i) {
      BookJson row{{"_id", "staff-res-" + std::to_string(100 + i)},
                   {"type", "reservation"},
                   {"reservationNumber", std::to_string(200 + i)},
                   {"cloudPrefix", demo::cloudPrefix},
                   {"organizationId", demo::organizationId},
                   {"timezone", "Europe/Moscow"},
                   {"startDateTime", moscowToday(8 + i / 4, (i % 4) * 15)},
                   {"endDateTime", moscowToday(9 + i / 4, (i % 4) * 15)},
                   {"guestName", "Гость " + std::to_string(i)},
                   {"tableId", "demo-table-" + std::to_string(1 + i % 4)},
                   {"tableName", std::to_string(1 + i % 4)},
                   {"hallName", "Основной зал"},
                   {"status", "confirmed"},
                   {"appliedOperations", BookJson::array()}};
      book().put(row);
    }
  }
};

TEST_F(StaffReservationsTest, TheCardListPagesAsItScrollsAndTheTimelineFetchesEveryPageAtOnce) {
  book().clear();
  book().pageSize = 20;
  putReservations(45);
  ReservationsPage* page = openTab();
  ASSERT_NE(page, nullptr);
  ReservationsList* list = page->list();
  ASSERT_TRUE(waitWhileTicking([&] { return !list->isLoading() && list->cardCount() == 20; }));
  EXPECT_EQ(list->nextCursor(), u"20"_qs);
  EXPECT_EQ(periodBadgeText(page, 0), u"45"_qs);

  // Scrolled to the end: the next page is appended, then the last.
  for (int expected : {40, 45}) {
    QScrollBar* bar = list->scrollArea()->verticalScrollBar();
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitWhileTicking([&] { return !list->isLoading() && list->cardCount() == expected; }))
        << list->cardCount();
  }
  EXPECT_FALSE(list->nextCursor());
  EXPECT_TRUE(list->card(u"staff-res-100"_qs) && list->card(u"staff-res-144"_qs));

  // The timeline: one load fetches the three pages at once, and paging never starts.
  const int before = listRequests();
  page->setTimeline(true);
  ASSERT_TRUE(waitWhileTicking([&] { return !list->isLoading() && !list->timelines().empty(); }));
  EXPECT_EQ(listRequests() - before, 3);
  EXPECT_EQ(list->loadedReservations().size(), 45u);
  EXPECT_FALSE(list->nextCursor());
  std::size_t blocks = 0;
  for (auto* t : list->timelines())
    for (const auto& row : t->rows()) blocks += row.blocks.size();
  EXPECT_EQ(blocks, 45u);
}

TEST_F(StaffReservationsTest, AFingerDraggedUpPastTheEndOfAShortListPagesIt) {
  book().clear();
  book().pageSize = 3;
  putReservations(5);
  ReservationsPage* page = openTab();
  ASSERT_NE(page, nullptr);
  ReservationsList* list = page->list();
  ASSERT_TRUE(waitWhileTicking([&] { return !list->isLoading() && list->cardCount() == 3; }));
  ASSERT_TRUE(list->nextCursor());
  zelmora::testing::pumpEvents();
  QScrollBar* bar = list->scrollArea()->verticalScrollBar();
  ASSERT_EQ(bar->maximum(), 0) << "three cards leave the list nothing to scroll";

  // Dragged up by a finger: the list cannot move, the next page still comes.
  QWidget* viewport = list->scrollArea()->viewport();
  const QPoint from(viewport->width() / 2, viewport->height() / 2);
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  for (int dy = 20; dy <= 200; dy += 20) QTest::mouseMove(viewport, from - QPoint(0, dy));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(0, 200));
  ASSERT_TRUE(waitWhileTicking([&] { return !list->isLoading() && list->cardCount() == 5; })) << list->cardCount();
  EXPECT_FALSE(list->nextCursor());
}

}  // namespace
}  // namespace zelmora::ui::testing
