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
#include "services/stock/stock_document_submission.h"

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
  // The production page from the settings, once the catalog and the warehouses have come.
  void openPage() {
    ASSERT_TRUE(signIn()) << screen();
    ASSERT_TRUE(openFromSettings(QStringLiteral("ПРОИЗВ-ВО"), QStringLiteral("ProductionPage"))) << screen();
    auto* s = AppStateModel::instance();
    ASSERT_TRUE(waitFor([&] { return !s->preparations().empty() && s->warehouses().size() >= 3; }, 60))
        << s->preparations().size() << " preparations, " << s->warehouses().size() << " warehouses";
  }
  // The form from the add button: two portions of broth and three borschts.
  void fillProduction() {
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
  }
};

TEST_F(ProductionTerminal, DISABLED_ProductionForm) {
  ASSERT_NO_FATAL_FAILURE(openPage());
  auto* page = qobject_cast<ui::ProductionPage*>(waitForName(QStringLiteral("ProductionPage")));
  ASSERT_NE(page, nullptr);
  // The catalog and the devices come with the first full pass.
  auto* s = AppStateModel::instance();
  // The café's label printers come with the terminal's devices.
  const bool printers = waitFor([&] { return s->devices().size() >= 3; }, 30);
  ASSERT_TRUE(printers) << "the terminal holds " << s->devices().size() << " devices";
  ASSERT_TRUE(waitFor([&] { return page->list() && page->list()->loadCount() >= 1 && !page->list()->isLoading(); }, 30));
  shot(QStringLiteral("production-list"));
  const std::size_t before = productions()["documents"].size();
  const int printedBefore = stickersPrinted();

  ASSERT_NO_FATAL_FAILURE(fillProduction());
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
    // The last card that can print again, once its button takes the press: once, it prints.
    ASSERT_TRUE(tapFound([&]() -> QWidget* {
      QWidget* reprint = nullptr;
      for (QWidget* w : page->list()->builtCards())
        if (auto* item = qobject_cast<ui::ProductionListItem*>(w); item && item->reprintButton()) reprint = item->reprintButton();
      return reprint;
    })) << screen();
    ASSERT_TRUE(waitFor([&] { return stickersPrinted() >= printedBefore + 8; }, 60)) << "the reprint";
  }
  pumpEvents(std::chrono::milliseconds(2000));
  EXPECT_EQ(productions()["posted"].size(), 1u) << "recorded once";
  EXPECT_NE(waitForName(QStringLiteral("ProductionPage"), 5), nullptr) << screen();
}

// A life of the terminal killed while its production is being sent: the
// stand-in answers late (after storing the document, or storing nothing);
// "SENDING" tells the harness that the kept document is on disk and the
// request is out.
TEST_F(ProductionTerminal, DISABLED_SendAndDie) {
  ASSERT_NO_FATAL_FAILURE(openPage());
  ASSERT_NO_FATAL_FAILURE(fillProduction());
  const std::size_t posted = productions()["posted"].size();
  ASSERT_TRUE(tapInForm(QStringLiteral("productionSendButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && form()->isSending(); }, 10));
  ASSERT_TRUE(waitFor([&] { return productions()["posted"].size() > posted; }, 30));
  sayToHarness("SENDING");
  pumpEvents(std::chrono::milliseconds(60000));
}

// The next life: the production page resolves the kept document before anything else.
TEST_F(ProductionTerminal, DISABLED_ResolveAfterRestart) {
  standInCall(_standIns->mobilePort, "POST", QStringLiteral("/standIn/stockDocumentFault"),
                   Json{{"path", "POST /production"}, {"clear", true}});
  const bool stored = qEnvironmentVariable("ZELMORA_STOCK_STORED") == u"1";
  ASSERT_NO_FATAL_FAILURE(openPage());
  const QString kind = QString::fromLatin1(ui::keptProductionKind);
  if (stored) {
    // Found in the cloud: dropped, no form.
    ASSERT_TRUE(waitFor([&] { return !stock::StockDocumentSubmission::keptDocument(kind, QStringLiteral("demo")); }, 60));
    pumpEvents(std::chrono::milliseconds(1500));
    EXPECT_EQ(form(), nullptr);
    shot(QStringLiteral("kept-production-dropped"));
    return;
  }
  ASSERT_TRUE(waitFor([&] { return form() != nullptr; }, 60)) << screen();
  EXPECT_TRUE(form()->noteLabel()->isVisible());
  EXPECT_EQ(form()->rows().size(), 2u);
  ASSERT_TRUE(waitFor([&] { return form()->sendButton()->isEnabled(); }, 30)) << screen();
  shot(QStringLiteral("kept-production-restored"));
  ASSERT_TRUE(tapInForm(QStringLiteral("productionSendButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && form()->banner()->isVisible(); }, 60)) << screen();
  ASSERT_TRUE(waitFor([&] { return !form(); }, 10)) << "the form closes";
  EXPECT_FALSE(stock::StockDocumentSubmission::keptDocument(kind, QStringLiteral("demo")));
}

constexpr const char* kProductionForm = "ProductionTerminal.DISABLED_ProductionForm";

}  // namespace

TEST(AssembledTerminal, ProductionInRussian) { runInChild(kProductionForm, "ru", "ru_RU.UTF-8", "127.0.0.213"); }
TEST(AssembledTerminal, ProductionInEnglish) { runInChild(kProductionForm, "en", "C.UTF-8", "127.0.0.214"); }

// Killed while its production was on its way, the terminal starts again on
// the same documents: the stand-in that stored it keeps one and the terminal
// drops its kept copy; the stand-in that stored nothing gets it from the form
// the production page opens filled. Never two documents.
TEST(AssembledTerminal, ProductionKilledWhileSending) {
  for (const bool stored : {true, false}) {
    SCOPED_TRACE(stored ? "stored before the kill" : "stored nothing");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    StandInPrograms standIns(QStringLiteral("127.0.0.245"), folder.filePath(QStringLiteral("prints")));
    ASSERT_TRUE(standIns.start());
    const QString screenConfig = writeScreenConfig(folder);
    ASSERT_FALSE(screenConfig.isEmpty());
    const QString documents = folder.filePath(QStringLiteral("documents"));
    const auto cloud = [&] {
      return standInCall(standIns.mobilePort, "GET", QStringLiteral("/standIn/stockDocuments?list=productionResults"));
    };
    const std::size_t before = cloud()["documents"].size();
    // Late: after storing it, or storing nothing.
    Json fault{{"path", "POST /production"}, {"delayMs", 60000}};
    if (!stored) fault["status"] = 500;
    standInCall(standIns.mobilePort, "POST", QStringLiteral("/standIn/stockDocumentFault"), fault);
    ASSERT_TRUE(liveInChild(standIns, documents, screenConfig, QStringLiteral("ProductionTerminal.DISABLED_SendAndDie"),
                                  "SENDING"))
        << "killed while sending";
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("ZELMORA_STOCK_STORED"), stored ? QStringLiteral("1") : QStringLiteral("0"));
    ASSERT_TRUE(liveInChild(standIns, documents, screenConfig,
                                  QStringLiteral("ProductionTerminal.DISABLED_ResolveAfterRestart"), nullptr, extra));
    const Json after = cloud();
    EXPECT_EQ(after["documents"].size(), before + 1) << "one document, never two";
    EXPECT_EQ(after["posted"].size(), stored ? 1u : 2u) << "sent again only when nothing was stored";
  }
}

}  // namespace zelmora::testing
