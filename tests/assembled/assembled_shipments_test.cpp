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
  ASSERT_TRUE(openFromSettings(QStringLiteral("ПОСТАВКИ"), QStringLiteral("ShipmentsPage"))) << screen();
  const QPointer<ui::ShipmentsPage> page = qobject_cast<ui::ShipmentsPage*>(waitForName(QStringLiteral("ShipmentsPage"), 20));
  ASSERT_NE(page, nullptr) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("shipmentListItem"), 30)) << screen();
  ASSERT_TRUE(waitFor([&] { return page && page->list() && page->list()->shownCount() >= 4; }, 30)) << screen();
  shot(QStringLiteral("shipments"));

  // The kassa-paid shipment's card, expanded by its header's button (found anew: a load builds the cards again).
  const auto kassa = [&]() -> ui::ShipmentListItem* {
    if (!page || !page->list()) return nullptr;
    for (auto* c : page->list()->cards())
      if (c->shipment()->id == QStringLiteral("demo-sh-kassa")) return c;
    return nullptr;
  };
  ASSERT_TRUE(waitFor([&] { return kassa() != nullptr; }, 10)) << screen();
  EXPECT_EQ(kassa()->header()->badgeIcon()->glyph(), ui::StockGlyph::TickCircle) << "the manager has the finance right";
  // The list scrolls the card in and lays it out: a tap it took leaves the card shut (a second
  // one is made only then, so it never shuts an open card).
  ASSERT_TRUE(tapUntil([&]() -> QWidget* {
    ui::ShipmentListItem* card = kassa();
    if (!card) return nullptr;
    page->list()->scrollArea()->ensureWidgetVisible(card);
    return card->header()->toggleButton();
  }, [&] { return kassa() && kassa()->expanded(); })) << screen();
  ASSERT_TRUE(waitFor([&] { return kassa() && kassa()->expanded() && kassa()->lineTexts().size() == 2; }, 10)) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("shipmentSourcePill"), 10)) << screen();
  shot(QStringLiteral("shipment-expanded"));

  ASSERT_TRUE(page);
  const int loads = page->list()->loadCount();
  ASSERT_TRUE(tapNameUntil(QStringLiteral("stockAddButton"),
                           [&] { return _finger->byName(QStringLiteral("RecognitionOperationsPage")) != nullptr; }))
      << screen();
  shot(QStringLiteral("reception-hub"));
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();  // once: a second would leave the shipments too
  ASSERT_TRUE(waitFor([&] { return page && page->list()->loadCount() > loads && !page->list()->isLoading(); }, 30)) << screen();
  pumpEvents(std::chrono::milliseconds(3000));
  EXPECT_NE(waitForName(QStringLiteral("ShipmentsPage"), 5), nullptr) << screen();
}

constexpr const char* kShipments = "TouchTerminal.DISABLED_Shipments";

}  // namespace

TEST(AssembledTerminal, ShipmentsInRussian) { runInChild(kShipments, "ru", "ru_RU.UTF-8", "127.0.0.121"); }
TEST(AssembledTerminal, ShipmentsInEnglish) { runInChild(kShipments, "en", "C.UTF-8", "127.0.0.122"); }

}  // namespace zelmora::testing
