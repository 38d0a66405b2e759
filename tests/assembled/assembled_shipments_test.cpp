// The assembled terminal's shipments in real time: signed in by touch as the
// manager (shipments and their finance), the settings grid's "ПОСТАВКИ" card
// opens the shipments page with the demo venue's shipments of today, a card
// expands to its lines and pills, the add button opens the reception hub and
// closing it reloads the list; the program alive at the end.

#include "assembled/assembled_terminal.h"

#include "components/stock/stock_document_card.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "screens/shipments/shipment_list_item.h"
#include "screens/shipments/shipments_page.h"

#include <QScrollArea>

namespace zelmora::testing {
namespace {

TEST_F(TouchTerminal, DISABLED_Shipments) {
  ASSERT_TRUE(signIn()) << screen();
  if (!_finger->byName(QStringLiteral("settingsGrid"))) {
    ASSERT_TRUE(tapName(QStringLiteral("settingsButton"))) << screen();
  }
  auto* grid = qobject_cast<ui::SettingsGrid*>(waitForName(QStringLiteral("settingsGrid")));
  ASSERT_NE(grid, nullptr) << screen();
  ui::SettingsItem* item = nullptr;
  ASSERT_TRUE(waitFor([&] { return (item = grid->itemNamed(QStringLiteral("ПОСТАВКИ"))) && item->isVisible(); })) << screen();
  if (auto* scroll = grid->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(item);
  pumpEvents(std::chrono::milliseconds(400));
  ASSERT_TRUE(_finger->tap(item)) << screen();
  auto* page = qobject_cast<ui::ShipmentsPage*>(waitForName(QStringLiteral("ShipmentsPage"), 20));
  ASSERT_NE(page, nullptr) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("shipmentListItem"), 30)) << screen();
  ASSERT_TRUE(waitFor([&] { return page->list() && page->list()->shownCount() >= 4; }, 30)) << screen();
  shot(QStringLiteral("shipments"));

  // The kassa-paid shipment's card, expanded by its header's button.
  ui::ShipmentListItem* card = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (auto* c : page->list()->cards())
      if (c->shipment()->id == QStringLiteral("demo-sh-kassa")) card = c;
    return card != nullptr;
  }, 10)) << screen();
  EXPECT_EQ(card->header()->badgeIcon()->glyph(), ui::StockGlyph::TickCircle) << "the manager has the finance right";
  page->list()->scrollArea()->ensureWidgetVisible(card);
  pumpEvents(std::chrono::milliseconds(300));
  ASSERT_TRUE(_finger->tap(card->header()->toggleButton())) << screen();
  ASSERT_TRUE(waitFor([&] { return card->expanded() && card->lineTexts().size() == 2; }, 10)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("shipmentSourcePill"), 10)) << screen();
  shot(QStringLiteral("shipment-expanded"));

  const int loads = page->list()->loadCount();
  ASSERT_TRUE(tapName(QStringLiteral("stockAddButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("RecognitionOperationsPage"), 10)) << screen();
  shot(QStringLiteral("reception-hub"));
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return page->list()->loadCount() > loads && !page->list()->isLoading(); }, 30)) << screen();
  pumpEvents(std::chrono::milliseconds(3000));
  EXPECT_NE(waitForName(QStringLiteral("ShipmentsPage"), 5), nullptr) << screen();
}

constexpr const char* kShipments = "TouchTerminal.DISABLED_Shipments";

}  // namespace

TEST(AssembledTerminal, ShipmentsInRussian) { runInChild(kShipments, "ru", "ru_RU.UTF-8", "127.0.0.121"); }
TEST(AssembledTerminal, ShipmentsInEnglish) { runInChild(kShipments, "en", "C.UTF-8", "127.0.0.122"); }

}  // namespace zelmora::testing
