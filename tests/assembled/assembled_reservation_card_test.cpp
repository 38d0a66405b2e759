// The assembled terminal's reservation cards in real time: signed in by touch,
// the reservations tab opened from the bar, the demo venue's reservations of
// today as cards from the relay box (the shifts opened first at the till), a card expanded, its seat sheet opened
// and closed, then the guests seated at their reserved table,
// which opens the till with their check; the program alive at the end.

#include "assembled/assembled_terminal.h"

#include "state/app_state_model.h"

#include <QElapsedTimer>

namespace zelmora::testing {
namespace {

TEST_F(TouchTerminal, DISABLED_ReservationCardSeatsTheGuests) {
  ASSERT_TRUE(signIn()) << screen();
  // Seating needs the cash shifts open: opened at a table no reservation holds.
  ASSERT_TRUE(tapTab(QStringLiteral("Касса"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("tableMode"), 30)) << screen();
  ASSERT_TRUE(openShiftsAt(QStringLiteral("guestTable_demo-table-4"))) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Брони"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("reservationsPage"), 30)) << screen();
  // The store synchronises from the relay box when the tab opens.
  ASSERT_TRUE(waitForName(QStringLiteral("reservationListItem"), 40)) << screen();
  shot(QStringLiteral("reservations-tab"));
  // A card of a reservation at a table, expanded.
  ASSERT_TRUE(tapNameUntil(QStringLiteral("stockDocumentToggle"),
                           [&] { return _finger->byName(QStringLiteral("reservationSeatButton")) != nullptr; }, 30))
      << screen();
  shot(QStringLiteral("reservation-card-expanded"));
  ASSERT_TRUE(tapName(QStringLiteral("reservationSeatButton"))) << screen();
  ASSERT_TRUE(waitForText(tr(QStringLiteral("Посадка гостей")), 20)) << screen();
  shot(QStringLiteral("reservation-seat-sheet"));
  ASSERT_TRUE(tapText(QStringLiteral("Отмена"))) << screen();
  pumpEvents(std::chrono::milliseconds(800));
  ASSERT_FALSE(byText(tr(QStringLiteral("Посадка гостей")))) << "the cancelled sheet closed\n" << screen();

  // Seated at the reserved table: the till opens with the guests' check.
  ASSERT_TRUE(tapName(QStringLiteral("reservationSeatButton"))) << screen();
  ASSERT_TRUE(waitForText(tr(QStringLiteral("Посадка гостей")), 20)) << screen();
  // "На стол 3", "At table 3": the reserved table of the expanded card.
  const QString atTable = language() == u"en" ? QStringLiteral("At table ") : QStringLiteral("На стол ");
  auto reservedTable = [&] {
    return _finger->find([&](QWidget* w) { return Finger::textOf(w).startsWith(atTable); });
  };
  ASSERT_TRUE(tapFound(reservedTable, 10)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("spotOrdersPage"), 30)) << screen();
  shot(QStringLiteral("reservation-seated-till"));
  // A full pass (every 15 s) with the till shown.
  QElapsedTimer shown;
  shown.start();
  while (shown.elapsed() < 17000) pumpEvents(std::chrono::milliseconds(250));
  ASSERT_TRUE(waitForName(QStringLiteral("spotOrdersPage"), 5)) << screen();
}

constexpr const char* kReservationCard = "TouchTerminal.DISABLED_ReservationCardSeatsTheGuests";

}  // namespace

TEST(AssembledTerminal, ReservationCardSeatsTheGuestsInRussian) {
  runInChild(kReservationCard, "ru", "ru_RU.UTF-8", "127.0.0.76");
}
TEST(AssembledTerminal, ReservationCardSeatsTheGuestsInEnglish) {
  runInChild(kReservationCard, "en", "C.UTF-8", "127.0.0.77");
}

}  // namespace zelmora::testing
