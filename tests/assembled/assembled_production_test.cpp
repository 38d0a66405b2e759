// The assembled terminal's production in real time: signed in by touch, the
// settings card opens the production page, whose add button opens the form;
// a broth in portions and a borscht are recorded; the cloud stand-in holds
// one new document with the rows as typed, the TSPL stand-in prints the two
// stickers on each of the demo café's two label printers, the banner shows,
// the form closes and the list shows the card; its reprint button prints
// the stickers again.

#include "assembled/stock_form_terminal.h"

#include "components/loading_button.h"
#include "screens/production/produced_item_widget.h"
#include "screens/production/production_add_page.h"
#include "screens/production/production_list.h"
#include "screens/production/production_page.h"

#include <QDir>
#include <QPushButton>

namespace zelmora::testing {
namespace {

class ProductionTerminal : public StockFormTerminal<ui::ProductionAddPage> {
 protected:
  ProductionTerminal()
      : StockFormTerminal({.page = QStringLiteral("ProductionAddPage"),
                           .picker = QStringLiteral("producedItemPicker_%1"),
                           .quantity = QStringLiteral("producedQuantityField_%1"),
                           .unit = QStringLiteral("producedUnitBox_%1")}) {}

  Json productions() { return standIn("GET", QStringLiteral("/standIn/stockDocuments?list=productionResults")); }
  // The stickers the TSPL stand-in printed so far, as it saved them.
  int stickersPrinted() const {
    return int(QDir(_folder.filePath(QStringLiteral("prints"))).entryList({QStringLiteral("label-*.png")}, QDir::Files).size());
  }
};

TEST_F(ProductionTerminal, DISABLED_ProductionForm) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ПРОИЗВ-ВО"), QStringLiteral("ProductionPage"))) << screen();
  auto* page = qobject_cast<ui::ProductionPage*>(waitForName(QStringLiteral("ProductionPage")));
  ASSERT_NE(page, nullptr);
  // The catalog and the devices come with the first full pass.
  auto* s = AppStateModel::instance();
  ASSERT_TRUE(waitFor([&] { return !s->preparations().empty() && s->warehouses().size() >= 3; }, 60))
      << s->preparations().size() << " preparations, " << s->warehouses().size() << " warehouses";
  // The café's label printers come with the terminal's devices.
  const bool printers = waitFor([&] { return s->devices().size() >= 3; }, 30);
  ASSERT_TRUE(printers) << "the terminal holds " << s->devices().size() << " devices";
  ASSERT_TRUE(waitFor([&] { return page->list() && page->list()->loadCount() >= 1 && !page->list()->isLoading(); }, 30));
  shot(QStringLiteral("production-list"));
  const std::size_t before = productions()["documents"].size();
  const int printedBefore = stickersPrinted();

  ASSERT_TRUE(tapName(QStringLiteral("stockAddButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() != nullptr; })) << screen();
  ASSERT_TRUE(tapInForm(QStringLiteral("productionAddRowButton"))) << screen();
  ASSERT_TRUE(pick(0, QStringLiteral("Бульон говяжий"))) << screen();
  ASSERT_TRUE(unit(0, QStringLiteral("порц."))) << screen();
  ASSERT_TRUE(typeQuantity(0, QStringLiteral("2"))) << screen();
  ASSERT_TRUE(tapInForm(QStringLiteral("productionAddRowButton"))) << screen();
  ASSERT_TRUE(pick(1, QStringLiteral("Борщ с говядиной"))) << screen();
  ASSERT_TRUE(typeQuantity(1, QStringLiteral("3"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form()->sendButton()->isEnabled(); })) << screen();
  shot(QStringLiteral("production-form-filled"));
  ASSERT_TRUE(tapInForm(QStringLiteral("productionSendButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("productionBanner"), 60) && waitFor([&] {
    return form() && form()->banner()->isVisible();
  }, 60)) << screen();
  shot(QStringLiteral("production-form-banner"));
  ASSERT_TRUE(waitFor([&] { return !form(); }, 10)) << "the form closes";

  const Json cloud = productions();
  ASSERT_EQ(cloud["posted"].size(), 1u);
  ASSERT_EQ(cloud["documents"].size(), before + 1);
  const Json& sent = cloud["posted"][0]["production"];
  std::vector<std::string> keys;
  for (const auto& [k, v] : sent.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"_id", "cloudPrefix", "organizationId", "warehouseId", "producedItems",
                                            "staffId", "staffName", "createdDateTime"}));
  ASSERT_EQ(sent["producedItems"].size(), 2u);
  EXPECT_EQ(sent["producedItems"][0]["quantityUnit"], "portion");
  EXPECT_EQ(sent["producedItems"][0]["portionQuantity"].dump(), "2");
  EXPECT_EQ(sent["producedItems"][0]["quantity"].dump(), "500.0");
  EXPECT_EQ(sent["producedItems"][1]["measurementItemId"], "mi-pcs");
  // Two stickers on each of the café's two label printers, on the one stand-in.
  ASSERT_TRUE(waitFor([&] { return stickersPrinted() >= printedBefore + 4; }, 30));

  ASSERT_TRUE(waitFor([&] { return page->list() && page->list()->shownCount() >= 1 && !page->list()->isLoading(); }, 20));
  pumpEvents(std::chrono::milliseconds(800));
  shot(QStringLiteral("production-list-after-form"));
  if (printers) {
    ui::ProductionListItem* card = nullptr;
    ASSERT_TRUE(waitFor([&] {
      for (QWidget* w : page->list()->builtCards())
        if (auto* item = qobject_cast<ui::ProductionListItem*>(w); item && item->reprintButton()) card = item;
      return card != nullptr;
    })) << screen();
    ASSERT_TRUE(_finger->tap(card->reprintButton())) << screen();
    ASSERT_TRUE(waitFor([&] { return stickersPrinted() >= printedBefore + 8; }, 60)) << "the reprint";
  }
  pumpEvents(std::chrono::milliseconds(2000));
  EXPECT_EQ(productions()["posted"].size(), 1u) << "recorded once";
  EXPECT_NE(waitForName(QStringLiteral("ProductionPage"), 5), nullptr) << screen();
}

constexpr const char* kProductionForm = "ProductionTerminal.DISABLED_ProductionForm";

}  // namespace

TEST(AssembledTerminal, ProductionInRussian) { runInChild(kProductionForm, "ru", "ru_RU.UTF-8", "127.0.0.213"); }
TEST(AssembledTerminal, ProductionInEnglish) { runInChild(kProductionForm, "en", "C.UTF-8", "127.0.0.214"); }

}  // namespace zelmora::testing
