// The assembled terminal's reservations tab in real time: signed in by touch
// (the manager), the tab lists today's reservations from the relay box with
// the period badges; a search typed on the panel reloads once after the last
// key; a hall tapped on the bottom bar's sheet reloads at once; on the
// timeline a long press on a free hour of table 4 and two taps pick three hours, a
// press over the due reservation is refused, the floating button opens the
// editor with the table and the hours, and the saved reservation's block sits
// in its lane; back on the cards one is cancelled and leaves the list, and
// the archive page of the settings shows it. Then the due reservation is
// seated, the tab shown, the relay box holding every operation and the check
// deleted from its card in the journal: the tab shows the reservation waiting
// again at once, with its seat button, and the box agrees once it takes the
// deletion. The program alive at the end.

#include "assembled/reservation_advance_steps.h"

#include "components/reservations/reservation_card_header.h"
#include "components/reservations/reservation_list_item.h"
#include "records/reservation.h"
#include "screens/reservation_add/reservation_add_page.h"
#include "screens/reservations/reservations_list.h"
#include "screens/reservations/reservations_page.h"
#include "screens/reservations/reservations_timeline.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "utils/sales_report_time.h"

#include <QGuiApplication>
#include <QLabel>
#include <QStyleHints>
#include <QToolButton>

namespace zelmora::testing {
namespace {

class AssembledReservationsTab : public ReservationAdvanceSteps {};

TEST_F(AssembledReservationsTab, DISABLED_ReservationsTabListsSearchesPicksSlotsAndArchives) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Брони"))) << screen();
  auto* page = qobject_cast<ui::ReservationsPage*>(waitForName(QStringLiteral("reservationsPage"), 30));
  ASSERT_NE(page, nullptr) << screen();
  ui::ReservationsList* list = page->list();
  // The store synchronises from the relay box when the tab opens: today's four.
  ASSERT_TRUE(waitFor([&] { return !list->isLoading() && list->cardCount() >= 4; }, 60)) << screen();
  ASSERT_TRUE(waitFor([&] { return page->periodBadge(0) != nullptr; }, 10)) << screen();
  EXPECT_EQ(page->periodBadge(0)->text(), QString::number(list->cardCount()));
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("reservations-today"));

  // "102", the number of Светлана's reservation, typed key by key: one load, after the last key.
  const int requests = list->requestCount();
  ASSERT_TRUE(tapName(QStringLiteral("bottomBarSearch"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("keyboardKey"), 10)) << screen();
  pumpEvents(std::chrono::milliseconds(800));
  shot(QStringLiteral("reservations-search-keyboard"));
  const QPointer<QWidget> search = _finger->byName(QStringLiteral("bottomBarSearchField"));
  ASSERT_TRUE(typeOnPanelOf(search, QStringLiteral("102"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !list->isLoading() && list->searchText() == u"102"_qs; }, 20)) << screen();
  pumpEvents(std::chrono::milliseconds(600));
  EXPECT_EQ(list->requestCount(), requests + 1) << "one load for three keys";
  EXPECT_EQ(list->cardCount(), 1);
  EXPECT_TRUE(list->card(u"demo-res-confirmed"_qs));
  shot(QStringLiteral("reservations-search"));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(tapKeyOnPanelOf(search, keyboard::VirtualKeyboardKeyAction::backspace)) << screen();
  closeKeyboard();
  ASSERT_TRUE(waitFor([&] { return !list->isLoading() && list->searchText().isEmpty() && list->cardCount() >= 4; }, 20))
      << screen();

  // A hall tapped on the bar's sheet: the load starts at the choice.
  const int before = list->requestCount();
  ASSERT_TRUE(tapName(QStringLiteral("hallToggle"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("longListSelectorSheet"), 10)) << screen();
  pumpEvents(std::chrono::milliseconds(800));
  shot(QStringLiteral("reservations-hall-sheet"));
  ASSERT_TRUE(tapText(QStringLiteral("Основной зал"))) << screen();
  ASSERT_TRUE(waitFor([&] { return list->selectedHallId() == u"demo-hall-1"_qs; }, 10)) << screen();
  EXPECT_EQ(list->requestCount(), before + 1);
  ASSERT_TRUE(waitFor([&] { return !list->isLoading() && !_finger->byName(QStringLiteral("longListSelectorSheet")); }, 20))
      << screen();
  pumpEvents(std::chrono::milliseconds(400));
  shot(QStringLiteral("reservations-hall"));
  // All halls again.
  ASSERT_TRUE(tapName(QStringLiteral("hallToggle"))) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("pickerAllRow"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !list->selectedHallId() && !list->isLoading() && list->cardCount() >= 4; }, 20))
      << screen();

  // The timeline.
  ASSERT_TRUE(tapName(QStringLiteral("viewToggle"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !list->isLoading() && !list->timelines().empty(); }, 30)) << screen();
  ui::ReservationsTimeline* timeline = list->timelines().front();
  QPointer<ui::ReservationsTimeline> watched(timeline);
  pumpEvents(std::chrono::milliseconds(800));
  shot(QStringLiteral("reservations-timeline"));
  const std::optional<QString> table4 = u"demo-table-4"_qs;
  const int hold = QGuiApplication::styleHints()->mousePressAndHoldInterval() + 300;
  // The finger lifts where it went down on the screen, whatever the list laid out meanwhile.
  auto press = [&](QPointF at, int ms) {
    const QPoint screenAt = timeline->mapToGlobal(at.toPoint());
    QTest::mousePress(timeline, Qt::LeftButton, {}, at.toPoint());
    QTest::qWait(ms);
    ASSERT_TRUE(watched) << "the timeline was replaced under the finger";
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, timeline->mapFromGlobal(screenAt));
    pumpEvents(std::chrono::milliseconds(300));
  };
  // Hours early in the day: the row's free hours whatever the time; dragged into view by the finger.
  const QPointF start = *timeline->hourCentre(table4, 5);
  QTest::mousePress(timeline, Qt::LeftButton, {}, start.toPoint());
  for (int dx = 20; dx <= 600; dx += 20) {
    QTest::mouseMove(timeline, (start + QPointF(dx, 0)).toPoint());
    QTest::qWait(10);
  }
  QTest::mouseRelease(timeline, Qt::LeftButton, {}, (start + QPointF(600, 0)).toPoint());
  pumpEvents(std::chrono::milliseconds(300));
  ASSERT_TRUE(waitFor([&] { return timeline->hourCentre(table4, 1)->x() > 95; }, 5)) << timeline->scrollOffset();
  for (int hour = 1; hour <= 3; ++hour) {
    ASSERT_TRUE(watched) << "the timeline was replaced under the finger";
    press(*timeline->hourCentre(table4, hour), hour == 1 ? hold : 40);
  }
  ASSERT_TRUE(watched) << "the timeline was replaced under the finger";
  ASSERT_TRUE(list->selection()) << screen();
  EXPECT_EQ(salesReportTime(list->selection()->start, QStringLiteral("Europe/Moscow")).hour(), 1);
  EXPECT_EQ(salesReportTime(list->selection()->end, QStringLiteral("Europe/Moscow")).hour(), 4);
  pumpEvents(std::chrono::milliseconds(300));
  shot(QStringLiteral("reservations-selection"));

  // A press over the due reservation's own table and hour is refused.
  ASSERT_TRUE(watched) << "the timeline was replaced";
  ASSERT_FALSE(list->timelines().empty());
  ASSERT_EQ(list->timelines().front(), timeline) << "another timeline is shown";
  const ui::ReservationsTimeline::Block* due = nullptr;
  for (const auto& row : timeline->rows())
    for (const auto& b : row.blocks)
      if (b.geometry.reservation->id == u"demo-res-due"_qs) due = &b;
  ASSERT_NE(due, nullptr);
  const QPointF overDue(90 + due->rect.left() - timeline->scrollOffset() + 2, 40 + due->rect.center().y());
  if (overDue.x() > 90 && overDue.x() < timeline->width()) {
    press(overDue, hold);
    ASSERT_TRUE(list->selection());
    EXPECT_EQ(list->selection()->table->id, u"demo-table-4"_qs);
  }

  // The floating button: the editor with the table and the hours; saved, its block in table 4's first lane.
  ASSERT_TRUE(tapName(QStringLiteral("timeline-create-reservation"))) << screen();
  auto* editor = qobject_cast<ui::ReservationAddPage*>(waitForName(QStringLiteral("reservationAddPage"), 10));
  ASSERT_NE(editor, nullptr) << screen();
  EXPECT_EQ(editor->editorState().selectedTableId, u"demo-table-4"_qs);
  ASSERT_TRUE(editor->editorState().startDateTime && editor->editorState().endDateTime);
  EXPECT_EQ(editor->editorState().startDateTime->hour(), 1);
  EXPECT_EQ(editor->editorState().endDateTime->hour(), 4);
  shot(QStringLiteral("reservations-editor-from-slot"));
  ASSERT_TRUE(tapName(QStringLiteral("reservationSendButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return editor->editorState().reservationId.has_value(); }, 20)) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] {
    if (list->isLoading() || list->timelines().empty()) return false;
    for (const auto& row : list->timelines().front()->rows())
      if (row.row.key == table4)
        for (const auto& b : row.blocks)
          if (b.geometry.startMinute == 60 && b.geometry.endMinute == 240) return b.geometry.lane == 0;
    return false;
  }, 30)) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("reservations-saved-block"));

  // The cards again: one cancelled leaves the list.
  ASSERT_TRUE(tapName(QStringLiteral("viewToggle"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !list->isLoading() && list->card(u"demo-res-confirmed"_qs); }, 30)) << screen();
  const auto confirmedCard = [&] { return list->card(u"demo-res-confirmed"_qs); };
  // Opened by its header button; a tap the list's layout took is made again (it opens, never shuts).
  ASSERT_TRUE(tapUntil([&]() -> QWidget* { return confirmedCard() ? confirmedCard()->header()->toggleButton() : nullptr; },
                       [&] { return confirmedCard() && confirmedCard()->isExpanded(); }))
      << screen();
  ASSERT_TRUE(tapFound([&]() -> QWidget* { return confirmedCard() ? confirmedCard()->cancelButton() : nullptr; })) << screen();
  ASSERT_TRUE(tapText(QStringLiteral("Да"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !list->isLoading() && !list->card(u"demo-res-confirmed"_qs); }, 30)) << screen();

  // The archive page of the settings shows it.
  ASSERT_TRUE(openFromSettings(QStringLiteral("АРХИВ БРОНЕЙ"), QStringLiteral("reservationsArchivePage"))) << screen();
  auto* archive = qobject_cast<ui::ReservationsPage*>(waitForName(QStringLiteral("reservationsArchivePage"), 10));
  ASSERT_NE(archive, nullptr) << screen();
  ASSERT_TRUE(waitFor([&] { return !archive->list()->isLoading() && archive->list()->card(u"demo-res-confirmed"_qs); }, 30))
      << screen();
  pumpEvents(std::chrono::milliseconds(600));
  shot(QStringLiteral("reservations-archive"));
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("settingsGrid"), 10)) << screen();

  // The due reservation seated (the shifts opened at a table no reservation holds), the tab shown with the box's
  // record of the seating.
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("btm_app_bar"), 10)) << screen();
  ASSERT_TRUE(backToPlan()) << screen();
  ASSERT_TRUE(openShiftsAt(QStringLiteral("guestTable_demo-table-4"))) << screen();
  ASSERT_TRUE(backToPlan()) << screen();
  ASSERT_TRUE(seatAtReservedTable()) << screen();
  ASSERT_TRUE(waitFor([&] { return !liveCheckName().isEmpty(); }, 20)) << screen();
  const QString seated = liveCheckName();
  ASSERT_TRUE(waitFor([&] {
    const Json booked = bookedReservation();
    return booked.value("status", std::string()) == "seated" &&
           booked.value("checkTechnicalName", Json()) == Json(seated.toStdString());
  }, 60)) << bookedReservation().dump();
  ASSERT_TRUE(backToPlan()) << screen();
  ASSERT_TRUE(openDueCard()) << screen();
  ASSERT_TRUE(waitFor([&] { return dueCard() && dueCard()->reservation()->status == u"seated"_qs; }, 30)) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("reservation-seated"));

  // The box holds every operation; the check deleted from its card in the journal.
  _standIns->relayBoxPost(QStringLiteral("/standIn/operationHold"), Json{{"hold", true}});
  ASSERT_TRUE(deleteCheckInJournal(seated)) << screen();
  // The tab again: waiting at once, without the check, to be seated again.
  ASSERT_TRUE(openDueCard()) << screen();
  const auto waitingAgain = [&] {
    ui::ReservationListItem* card = dueCard();
    return card && card->reservation()->status == u"confirmed"_qs && !card->reservation()->checkTechnicalName &&
           inDueCard("reservationSeatButton") && inDueCard("reservationEditorButton");
  };
  EXPECT_TRUE(waitFor(waitingAgain, 30)) << screen();
  const QStringList confirmed = tr(QStringLiteral("Подтверждено"));
  EXPECT_TRUE(std::any_of(confirmed.begin(), confirmed.end(), [&](const QString& text) {
    return dueCard() && dueCard()->shownTexts().join(u'|').contains(text);
  })) << (dueCard() ? dueCard()->shownTexts().join(u'|').toStdString() : std::string());
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("reservation-check-deleted-box-holding"));
  EXPECT_EQ(bookedReservation().value("status", std::string()), "seated") << "the box has not taken the deletion";

  // The box takes operations again: its record agrees.
  _standIns->relayBoxPost(QStringLiteral("/standIn/operationHold"), Json{{"hold", false}});
  EXPECT_TRUE(waitFor([&] {
    const Json booked = bookedReservation();
    return booked.value("status", std::string()) == "confirmed" &&
           booked.value("previousCheckTechnicalName", Json()) == Json(seated.toStdString());
  }, 90)) << bookedReservation().dump();
  ASSERT_TRUE(backToPlan()) << screen();
  ASSERT_TRUE(_window->isVisible());
}

constexpr const char* kReservationsTab = "AssembledReservationsTab.DISABLED_ReservationsTabListsSearchesPicksSlotsAndArchives";

}  // namespace

TEST(AssembledTerminal, ReservationsTabInRussian) { runInChild(kReservationsTab, "ru", "ru_RU.UTF-8", "127.0.0.92"); }
TEST(AssembledTerminal, ReservationsTabInEnglish) { runInChild(kReservationsTab, "en", "C.UTF-8", "127.0.0.93"); }

}  // namespace zelmora::testing
