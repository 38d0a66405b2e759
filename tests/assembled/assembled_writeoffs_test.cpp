// The assembled terminal's write-offs in real time: a manager signed in by
// phone opens "СПИСАНИЯ" from the settings grid; today's write-offs of the
// demo venue come as item cards (the two-item write-off as two cards that
// open one sheet), the statistics card under them, a photo through the
// image cache from the object-storage stand-in; the bottom bar's
// organization reloads the page for that organization, and the add button
// opens the write-off form's page. The program alive at the end.

#include "assembled/assembled_terminal.h"

#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "screens/writeoffs/writeoff_comment_page.h"
#include "screens/writeoffs/writeoffs_page.h"
#include "screens/writeoffs/writeoffs_strip.h"

#include <QLabel>
#include <QScrollArea>
#include <QTest>

namespace zelmora::testing {
namespace {

TEST_F(TouchTerminal, DISABLED_Writeoffs) {
  ASSERT_TRUE(waitFor([&] { return _finger->byName(QStringLiteral("loginPage")) != nullptr; }, 30)) << screen();
  ASSERT_TRUE(typeInto(QStringLiteral("phoneField"), QStringLiteral("9990000001"))) << screen();
  closeKeyboard();
  ASSERT_TRUE(tapName(QStringLiteral("signInButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("loginConfirmationPage"), 30)) << screen();
  ASSERT_TRUE(typeInto(QStringLiteral("smsCodeField"), QStringLiteral("246813"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("btm_app_bar"), 60)) << screen();

  ASSERT_TRUE(openFromSettings(QStringLiteral("СПИСАНИЯ"), QStringLiteral("WriteoffsPage"), 60)) << screen();
  auto* page = qobject_cast<ui::WriteoffsPage*>(waitForName(QStringLiteral("WriteoffsPage"), 20));
  ASSERT_NE(page, nullptr) << screen();

  // The bar's organization is the one the pages before it chose (a home tab's bar takes the first one):
  // stepped on to all organizations.
  ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }, 60)) << screen();
  const auto allChosen = [&] {
    QWidget* toggle = _finger->byName(QStringLiteral("organizationToggle"));
    auto* label = toggle ? toggle->findChild<QLabel*>(QStringLiteral("glassPillLabel")) : nullptr;
    return label && tr(QStringLiteral("Все")).contains(label->text(), Qt::CaseInsensitive);
  };
  for (int step = 0; step < 4 && !allChosen(); ++step) {
    ASSERT_TRUE(tapName(QStringLiteral("organizationToggle"))) << screen();
    ASSERT_TRUE(waitFor([&] { return !page->isLoading(); }, 60)) << screen();
  }
  ASSERT_TRUE(allChosen()) << screen();
  // All organizations: the demo venue's four write-offs of today, one of two items.
  // The strip makes its cards on the turn after it shows the list, and anew
  // when the warehouses come with the first full pass (then the kitchen's
  // cards name their warehouse): a card is found anew for every use.
  const auto builtCard = [&](std::size_t i) -> ui::WriteoffItemCard* {
    const auto built = page->strip()->builtCards();
    return i < built.size() ? built[i] : nullptr;
  };
  ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->strip()->cardCount() == 5 && builtCard(4); }, 60))
      << screen();
  ASSERT_TRUE(page->statsCard()->isVisible());
  EXPECT_EQ(page->statsCard()->rows().size(), 5u);
  ASSERT_EQ(page->strip()->builtCards().size(), 5u);
  // The photo comes from the object storage through the image cache.
  ASSERT_TRUE(builtCard(0)->photoLayout());
  pumpEvents(std::chrono::milliseconds(1500));
  shot(QStringLiteral("writeoffs"));

  ASSERT_NE(builtCard(1), nullptr) << screen();
  ASSERT_TRUE(tapFound([&]() -> QWidget* { return builtCard(1) ? builtCard(1)->commentButton() : nullptr; })) << screen();
  auto* sheet = qobject_cast<ui::WriteoffCommentPage*>(waitForName(QStringLiteral("WriteoffCommentPage"), 20));
  ASSERT_NE(sheet, nullptr) << screen();
  ASSERT_TRUE(waitFor([&] { return sheet->commentLabel() != nullptr; }, 10));
  EXPECT_EQ(sheet->itemTexts().size(), 2);
  const auto shown = sheet->writeoff();
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("writeoff-sheet"));
  ASSERT_TRUE(tapName(QStringLiteral("writeoffSheetClose"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("WriteoffCommentPage")); }, 10)) << screen();
  ASSERT_NE(builtCard(2), nullptr) << screen();
  ASSERT_TRUE(tapFound([&]() -> QWidget* { return builtCard(2) ? builtCard(2)->commentButton() : nullptr; })) << screen();
  sheet = qobject_cast<ui::WriteoffCommentPage*>(waitForName(QStringLiteral("WriteoffCommentPage"), 20));
  ASSERT_NE(sheet, nullptr) << screen();
  EXPECT_EQ(sheet->writeoff(), shown) << "both cards open one write-off";
  ASSERT_TRUE(tapName(QStringLiteral("writeoffSheetClose"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("WriteoffCommentPage")); }, 10)) << screen();

  ASSERT_NE(builtCard(0), nullptr) << screen();
  ASSERT_TRUE(tapFound([&]() -> QWidget* { return builtCard(0) ? builtCard(0)->commentButton() : nullptr; })) << screen();
  sheet = qobject_cast<ui::WriteoffCommentPage*>(waitForName(QStringLiteral("WriteoffCommentPage"), 20));
  ASSERT_NE(sheet, nullptr) << screen();
  ASSERT_TRUE(waitFor([&] { return sheet->photo() && sheet->photo()->showsPicture(); }, 30)) << "the stored photo arrives";
  pumpEvents(std::chrono::milliseconds(800));
  shot(QStringLiteral("writeoff-sheet-photo"));
  ASSERT_TRUE(tapName(QStringLiteral("writeoffSheetClose"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !_finger->byName(QStringLiteral("WriteoffCommentPage")); }, 10)) << screen();

  // The bottom bar's organization: the first one's write-offs, then the second one's.
  ASSERT_TRUE(tapName(QStringLiteral("organizationToggle"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->strip()->cardCount() == 4; }, 60)) << screen();
  shot(QStringLiteral("writeoffs-first-organization"));
  ASSERT_TRUE(tapName(QStringLiteral("organizationToggle"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !page->isLoading() && page->strip()->cardCount() == 1; }, 60)) << screen();
  shot(QStringLiteral("writeoffs-second-organization"));

  ASSERT_TRUE(tapName(QStringLiteral("stockAddButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("WriteoffPage"), 20)) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_NE(waitForName(QStringLiteral("WriteoffsPage"), 20), nullptr) << screen();
  pumpEvents(std::chrono::milliseconds(2000));
  EXPECT_NE(waitForName(QStringLiteral("WriteoffsPage"), 5), nullptr) << screen();
}

constexpr const char* kWriteoffs = "TouchTerminal.DISABLED_Writeoffs";

}  // namespace

TEST(AssembledTerminal, WriteoffsInRussian) { runInChild(kWriteoffs, "ru", "ru_RU.UTF-8", "127.0.0.179"); }
TEST(AssembledTerminal, WriteoffsInEnglish) { runInChild(kWriteoffs, "en", "C.UTF-8", "127.0.0.180"); }

}  // namespace zelmora::testing
