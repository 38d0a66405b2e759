// The assembled terminal's transfers and realizations in real time: signed in
// by touch, the settings grid's "ПЕРЕМЕЩЕНИЯ" card opens the transfers page
// with the demo venue's documents of today, the initiated transfer to this
// terminal's kitchen is accepted by a tap and the cloud stand-in keeps the
// decision; then "ОПТ. РЕАЛИЗАЦИИ" opens the realizations, the program alive
// at the end.

#include "assembled/assembled_terminal.h"

#include "components/stock/stock_documents_list.h"
#include "components/stock/transfer_list_item.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "screens/stock/stock_document_pages.h"

#include <QScrollArea>

namespace zelmora::testing {
namespace {

TEST_F(TouchTerminal, DISABLED_StockDocuments) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ПЕРЕМЕЩЕНИЯ"), QStringLiteral("TransfersPage"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("transferListItem"), 30)) << screen();
  // The warehouses come with the first full pass: then the decision is offered.
  ASSERT_TRUE(waitForName(QStringLiteral("stockAcceptButton"), 60)) << screen();
  shot(QStringLiteral("transfers"));
  ASSERT_TRUE(tapName(QStringLiteral("stockAcceptButton"))) << screen();
  auto* page = qobject_cast<ui::TransfersPage*>(waitForName(QStringLiteral("TransfersPage"), 5));
  ASSERT_NE(page, nullptr) << screen();
  ASSERT_TRUE(waitFor([&] {
    for (QWidget* w : page->list()->builtCards())
      if (auto* item = qobject_cast<ui::TransferListItem*>(w); item && item->transfer()->id == QStringLiteral("demo-tr-1"))
        return item->transfer()->status == QStringLiteral("accepted");
    return false;
  }, 30)) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  EXPECT_EQ(_finger->byName(QStringLiteral("stockAcceptButton")), nullptr) << "no transfer waits any more";
  shot(QStringLiteral("transfer-accepted"));
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ОПТ. РЕАЛИЗАЦИИ"), QStringLiteral("RealizationsPage"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("realizationListItem"), 30)) << screen();
  shot(QStringLiteral("realizations"));
  pumpEvents(std::chrono::milliseconds(3000));
  EXPECT_NE(waitForName(QStringLiteral("RealizationsPage"), 5), nullptr) << screen();
}

constexpr const char* kStockDocuments = "TouchTerminal.DISABLED_StockDocuments";

}  // namespace

TEST(AssembledTerminal, StockDocumentsInRussian) { runInChild(kStockDocuments, "ru", "ru_RU.UTF-8", "127.0.0.82"); }
TEST(AssembledTerminal, StockDocumentsInEnglish) { runInChild(kStockDocuments, "en", "C.UTF-8", "127.0.0.83"); }

}  // namespace zelmora::testing
