// The assembled terminal's reservation editor in real time: signed in by
// touch, the till tab's plan, the due reservation's mark on its table tapped,
// the editor of that reservation shown, its guest count typed on the panel and
// saved, its history read from the cloud, and the editor left by its back
// button with the program alive.

#include "assembled/assembled_terminal.h"

#include "keyboard/text_controller.h"
#include "records/reservation.h"
#include "screens/orders/guest_table_widget.h"
#include "screens/reservation_add/reservation_add_page.h"

namespace zelmora::testing {
namespace {

TEST_F(TouchTerminal, DISABLED_ReservationEditorOpensFromThePlanAndSaves) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(tapTab(QStringLiteral("Касса"))) << screen();
  // Today's reservations reach the plan from the relay box; the due one marks table 1.
  ui::GuestTableWidget* tile = nullptr;
  ASSERT_TRUE(waitFor([&] {
    tile = qobject_cast<ui::GuestTableWidget*>(_finger->byName(QStringLiteral("guestTable_demo-table-1")));
    return tile && tile->facts().mark.has_value();
  }, 60)) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  ASSERT_TRUE(waitFor([&] {
    if (_finger->byName(QStringLiteral("reservationAddPage"))) return true;
    tile = qobject_cast<ui::GuestTableWidget*>(_finger->byName(QStringLiteral("guestTable_demo-table-1")));
    if (tile) _finger->tapAt(tile->mapTo(tile->window(), tile->markRect().center().toPoint()));
    pumpEvents(std::chrono::milliseconds(700));
    return _finger->byName(QStringLiteral("reservationAddPage")) != nullptr;
  }, 30)) << screen();
  auto* page = qobject_cast<ui::ReservationAddPage*>(waitForName(QStringLiteral("reservationAddPage"), 5));
  ASSERT_NE(page, nullptr) << screen();
  ASSERT_TRUE(waitFor([&] { return page->editorState().reservation != nullptr; }, 30)) << screen();
  EXPECT_EQ(page->editorState().reservationId, std::optional<QString>(QStringLiteral("demo-res-due")));
  shot(QStringLiteral("reservation-editor"));

  const auto before = page->editorState().reservation->guestCount;
  ASSERT_TRUE(typeInto(QStringLiteral("guestCountField"), QStringLiteral("5"))) << screen();
  closeKeyboard();
  ASSERT_TRUE(waitFor([&] { return page->editorState().hasReservationChanges(); }, 10)) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("reservationSendButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !page->editorState().isSaving && !page->editorState().hasReservationChanges(); }, 30))
      << screen();
  EXPECT_FALSE(page->editorState().showSaveError) << screen();
  // The digit goes after what the field held.
  const QString typed = page->editorState().guestCountController()->text();
  EXPECT_TRUE(typed.endsWith(u'5')) << typed.toStdString();
  EXPECT_EQ(page->editorState().reservation->guestCount, std::optional<qint64>(typed.toLongLong()));
  EXPECT_NE(page->editorState().reservation->guestCount, before);
  shot(QStringLiteral("reservation-editor-saved"));

  ASSERT_TRUE(tapName(QStringLiteral("loadHistoryButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("historyHeading"), 30)) << screen();
  shot(QStringLiteral("reservation-editor-history"));
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return _finger->byName(QStringLiteral("reservationAddPage")) == nullptr; }, 10)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("guestTable_demo-table-1"), 10)) << screen();
}

constexpr const char* kReservationEditor = "TouchTerminal.DISABLED_ReservationEditorOpensFromThePlanAndSaves";

}  // namespace

TEST(AssembledTerminal, ReservationEditorInRussian) {
  runInChild(kReservationEditor, "ru", "ru_RU.UTF-8", "127.0.0.78");
}
TEST(AssembledTerminal, ReservationEditorInEnglish) {
  runInChild(kReservationEditor, "en", "C.UTF-8", "127.0.0.79");
}

}  // namespace zelmora::testing
