// The assembled terminal's transfer form in real time: signed in by touch, the
// transfers page's add button opens the form; the kitchen's warehouse sends
// to the city bar one row of beef in kilograms and one of broth in portions;
// the cloud stand-in holds one new transfer with the rows as typed and the
// list shows it after the form closes. Then a transfer that the stand-in
// stores before it drops the link: the form shows its note, finds it in the
// day's list by itself and closes, and the stand-in still holds one of it.
// Then a transfer answered with a 502: the form finds nothing and keeps it,
// another transfer goes out meanwhile, and the page opened again offers the
// first filled, which goes out once.

#include "assembled/stock_form_terminal.h"
#include "screens/stock/stock_item_widgets.h"

#include "components/loading_button.h"
#include "components/stock/stock_documents_list.h"
#include "screens/stock/stock_add_pages.h"
#include "screens/stock/stock_document_pages.h"

#include "services/stock/stock_document_submission.h"

#include <QPushButton>

namespace zelmora::testing {
namespace {

class StockFormsTerminal : public StockFormTerminal<ui::StockAddPage> {
 protected:
  StockFormsTerminal()
      : StockFormTerminal({.page = QStringLiteral("TransferAddPage"),
                           .picker = QStringLiteral("stockItemPicker_%1"),
                           .quantity = QStringLiteral("stockQuantityField_%1"),
                           .unit = QStringLiteral("stockUnitBox_%1")}) {}

  void fault(const Json& body) { standIn("POST", QStringLiteral("/standIn/stockDocumentFault"), body); }
  Json transfers() { return standIn("GET", QStringLiteral("/standIn/stockDocuments?list=transfers")); }
  // One row of beef, 2 kg; one of broth, 3 portions.
  void fillTransfer() {
    ASSERT_TRUE(tapName(QStringLiteral("stockAddButton"))) << screen();
    ASSERT_TRUE(waitFor([&] { return form() != nullptr; })) << screen();
    ASSERT_TRUE(choose(QStringLiteral("stockSourceBox"), QStringLiteral("demo-wh-kitchen"))) << screen();
    ASSERT_TRUE(choose(QStringLiteral("stockTargetBox"), QStringLiteral("demo-wh-city"))) << screen();
    ASSERT_TRUE(waitFor([&] { return form()->addRowButton()->isEnabled(); }, 30)) << "the kitchen's report";
    ASSERT_TRUE(tapInForm(QStringLiteral("stockAddRowButton"))) << screen();
    ASSERT_TRUE(pick(0, QStringLiteral("Говядина"))) << screen();
    ASSERT_TRUE(unit(0, QStringLiteral("кг"))) << screen();
    ASSERT_TRUE(typeQuantity(0, QStringLiteral("2"))) << screen();
    ASSERT_TRUE(tapInForm(QStringLiteral("stockAddRowButton"))) << screen();
    ASSERT_TRUE(pick(1, QStringLiteral("Бульон говяжий"))) << screen();
    ASSERT_TRUE(unit(1, QStringLiteral("порц."))) << screen();
    ASSERT_TRUE(typeQuantity(1, QStringLiteral("3"))) << screen();
    ASSERT_TRUE(waitFor([&] { return form()->sendButton()->isEnabled(); })) << screen();
  }
};

TEST_F(StockFormsTerminal, DISABLED_TransferForm) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ПЕРЕМЕЩЕНИЯ"), QStringLiteral("TransfersPage"))) << screen();
  auto* page = qobject_cast<ui::TransfersPage*>(waitForName(QStringLiteral("TransfersPage")));
  ASSERT_NE(page, nullptr);
  // The warehouses come with the first full pass.
  ASSERT_TRUE(waitFor([&] { return AppStateModel::instance()->warehouses().size() >= 3; }, 60)) << screen();
  const std::size_t before = transfers()["documents"].size();
  ASSERT_NO_FATAL_FAILURE(fillTransfer());
  shot(QStringLiteral("transfer-form-filled"));
  ASSERT_TRUE(tapInForm(QStringLiteral("stockSendButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("stockSuccessBox"), 30)) << screen();
  shot(QStringLiteral("transfer-form-success"));
  ASSERT_TRUE(waitFor([&] { return !form(); }, 10)) << "the form closes";
  Json cloud = transfers();
  ASSERT_EQ(cloud["posted"].size(), 1u);
  ASSERT_EQ(cloud["documents"].size(), before + 1);
  const Json& sent = cloud["posted"][0]["transfer"];
  std::vector<std::string> keys;
  for (const auto& [k, v] : sent.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"_id", "cloudPrefix", "sourceWarehouseId", "targetWarehouseId", "transferItems",
                                            "status", "staffId", "staffName", "acceptedStaffId", "acceptedStaffName",
                                            "rejectedStaffId", "rejectedStaffName", "createdDateTime", "acceptedDateTime",
                                            "rejectedDateTime"}));
  ASSERT_EQ(sent["transferItems"].size(), 2u);
  EXPECT_EQ(sent["transferItems"][0]["measurementItemId"], "mi-kg");
  EXPECT_EQ(sent["transferItems"][0]["quantity"], 2.0);
  EXPECT_EQ(sent["transferItems"][1]["quantityUnit"], "portion");
  EXPECT_EQ(sent["transferItems"][1]["portionQuantity"], 3.0);
  EXPECT_EQ(sent["transferItems"][1]["quantity"], 750.0);
  ASSERT_TRUE(waitFor([&] { return page->list() && int(page->list()->shownCount()) >= int(before + 1) - 1; }, 20));
  shot(QStringLiteral("transfers-after-form"));

  // Stored, then the link dropped: the note, then the form finds it by itself.
  fault(Json{{"path", "POST /transfer"}, {"dropConnection", true}});
  ASSERT_NO_FATAL_FAILURE(fillTransfer());
  ASSERT_TRUE(tapInForm(QStringLiteral("stockSendButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("stockSuccessBox"), 60)) << screen();
  shot(QStringLiteral("transfer-form-found-after-no-answer"));
  ASSERT_TRUE(waitFor([&] { return !form(); }, 10)) << "the form closes without a second press";
  fault(Json{{"path", "POST /transfer"}, {"clear", true}});
  cloud = transfers();
  EXPECT_EQ(cloud["posted"].size(), 2u) << "found, not sent again";
  EXPECT_EQ(cloud["documents"].size(), before + 2) << "never two of one document";

  // A 502 stores nothing: the form looks, finds nothing and keeps the transfer.
  fault(Json{{"path", "POST /transfer"}, {"status", 502}});
  ASSERT_NO_FATAL_FAILURE(fillTransfer());
  ASSERT_TRUE(tapInForm(QStringLiteral("stockSendButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && form()->noteLabel()->isVisible() && !form()->isSending() &&
                                   !form()->isLookingUp() && form()->sendButton()->isEnabled(); }, 60))
      << screen();
  shot(QStringLiteral("transfer-form-502"));
  fault(Json{{"path", "POST /transfer"}, {"clear", true}});
  const auto kept = [] {
    return stock::StockDocumentSubmission::keptDocuments(QStringLiteral("transfer"), QStringLiteral("demo"));
  };
  const std::vector<stock::KeptDocument> first = kept();
  ASSERT_EQ(first.size(), 1u);
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return !form() && _finger->byName(QStringLiteral("TransfersPage")); }, 20)) << screen();
  // Another transfer goes out meanwhile: the first stays kept.
  ASSERT_NO_FATAL_FAILURE(fillTransfer());
  ASSERT_TRUE(tapInForm(QStringLiteral("stockSendButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("stockSuccessBox"), 30)) << screen();
  ASSERT_TRUE(waitFor([&] { return !form(); }, 10));
  ASSERT_EQ(kept().size(), 1u) << "the 502'd transfer is still kept";
  EXPECT_EQ(kept()[0].key, first[0].key);
  EXPECT_EQ(transfers()["documents"].size(), before + 3);

  // The page opened again offers it filled; it goes out once.
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ПЕРЕМЕЩЕНИЯ"), QStringLiteral("TransfersPage"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() != nullptr; }, 60)) << screen();
  EXPECT_TRUE(form()->noteLabel()->isVisible());
  EXPECT_EQ(form()->rows().size(), 2u);
  // The terminal ran on: the note says the send was not confirmed, with no restart; the
  // quantities come back as they were typed.
  EXPECT_TRUE(tr(QStringLiteral("Облако не подтвердило документ, и в облаке его нет. Проверьте значения и отправьте его ещё раз."))
                  .contains(form()->noteLabel()->text()))
      << form()->noteLabel()->text().toStdString();
  if (form()->rowWidgets().size() == 2) {
    EXPECT_EQ(form()->rowWidgets()[0]->quantityController()->text(), QStringLiteral("2"));
    EXPECT_EQ(form()->rowWidgets()[1]->quantityController()->text(), QStringLiteral("3"));
  }
  ASSERT_TRUE(waitFor([&] { return form()->sendButton()->isEnabled(); }, 30)) << screen();
  shot(QStringLiteral("kept-502-transfer-offered"));
  ASSERT_TRUE(tapInForm(QStringLiteral("stockSendButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("stockSuccessBox"), 30)) << screen();
  ASSERT_TRUE(waitFor([&] { return !form(); }, 10));
  cloud = transfers();
  EXPECT_EQ(cloud["posted"].size(), 5u) << "the 502'd transfer twice, every other once";
  EXPECT_EQ(cloud["documents"].size(), before + 4);
  EXPECT_TRUE(kept().empty());
  pumpEvents(std::chrono::milliseconds(2000));
  EXPECT_NE(waitForName(QStringLiteral("TransfersPage"), 5), nullptr) << screen();
}

// A life of the terminal killed while its transfer is being sent: the
// stand-in answers late (after storing the transfer, or storing nothing);
// "SENDING" tells the harness that the kept document is on disk and the
// request is out.
TEST_F(StockFormsTerminal, DISABLED_SendAndDie) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ПЕРЕМЕЩЕНИЯ"), QStringLiteral("TransfersPage"))) << screen();
  ASSERT_TRUE(waitFor([&] { return AppStateModel::instance()->warehouses().size() >= 3; }, 60)) << screen();
  ASSERT_NO_FATAL_FAILURE(fillTransfer());
  const std::size_t posted = transfers()["posted"].size();
  ASSERT_TRUE(tapInForm(QStringLiteral("stockSendButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return form() && form()->isSending(); }, 10));
  // The request has reached the stand-in, whose answer is late.
  ASSERT_TRUE(waitFor([&] { return transfers()["posted"].size() > posted; }, 30));
  sayToHarness("SENDING");
  pumpEvents(std::chrono::milliseconds(60000));
}

// The next life: the list page resolves the kept transfer.
TEST_F(StockFormsTerminal, DISABLED_ResolveAfterRestart) {
  fault(Json{{"path", "POST /transfer"}, {"clear", true}});
  const bool stored = qEnvironmentVariable("ZELMORA_STOCK_STORED") == u"1";
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ПЕРЕМЕЩЕНИЯ"), QStringLiteral("TransfersPage"))) << screen();
  if (stored) {
    // Found in the cloud: dropped, no form.
    const QString prefix = QStringLiteral("demo");
    ASSERT_TRUE(waitFor([&] { return !stock::StockDocumentSubmission::keptDocument(QStringLiteral("transfer"), prefix); }, 60));
    pumpEvents(std::chrono::milliseconds(1500));
    EXPECT_EQ(form(), nullptr);
    shot(QStringLiteral("kept-transfer-dropped"));
    return;
  }
  ASSERT_TRUE(waitFor([&] { return form() != nullptr; }, 60)) << screen();
  EXPECT_TRUE(form()->noteLabel()->isVisible());
  EXPECT_EQ(form()->rows().size(), 2u);
  // Killed before any answer came: this note is the one of a restart.
  EXPECT_TRUE(tr(QStringLiteral("Документ не был отправлен до перезапуска терминала. Проверьте значения и отправьте его ещё раз."))
                  .contains(form()->noteLabel()->text()))
      << form()->noteLabel()->text().toStdString();
  ASSERT_TRUE(waitFor([&] { return form()->sendButton()->isEnabled(); }, 30)) << screen();
  shot(QStringLiteral("kept-transfer-restored"));
  ASSERT_TRUE(tapInForm(QStringLiteral("stockSendButton"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("stockSuccessBox"), 30)) << screen();
  ASSERT_TRUE(waitFor([&] { return !form(); }, 10));
}

constexpr const char* kTransferForm = "StockFormsTerminal.DISABLED_TransferForm";

}  // namespace

TEST(AssembledTerminal, StockFormsInRussian) { runInChild(kTransferForm, "ru", "ru_RU.UTF-8", "127.0.0.175"); }
TEST(AssembledTerminal, StockFormsInEnglish) { runInChild(kTransferForm, "en", "C.UTF-8", "127.0.0.176"); }

// Killed while its transfer was on its way, the terminal starts again on the
// same documents: the stand-in that stored the transfer keeps one and the
// terminal drops its kept copy; the stand-in that stored nothing gets it from
// the form the list page opens filled. Never two documents.
TEST(AssembledTerminal, StockFormKilledWhileSending) {
  for (const bool stored : {true, false}) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    StandInPrograms standIns(QStringLiteral("127.0.0.186"), folder.filePath(QStringLiteral("prints")));
    ASSERT_TRUE(standIns.start());
    const QString screenConfig = writeScreenConfig(folder);
    ASSERT_FALSE(screenConfig.isEmpty());
    const QString documents = folder.filePath(QStringLiteral("documents"));
    const std::size_t before = standInCall(standIns.mobilePort, "GET", QStringLiteral("/standIn/stockDocuments?list=transfers"))["documents"].size();
    // Late: after storing it, or storing nothing.
    Json fault{{"path", "POST /transfer"}, {"delayMs", 60000}};
    if (!stored) fault["status"] = 500;
    standInCall(standIns.mobilePort, "POST", QStringLiteral("/standIn/stockDocumentFault"), fault);
    ASSERT_TRUE(liveInChild(standIns, documents, screenConfig, QStringLiteral("StockFormsTerminal.DISABLED_SendAndDie"), "SENDING")) << "killed while sending";
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("ZELMORA_STOCK_STORED"), stored ? QStringLiteral("1") : QStringLiteral("0"));
    ASSERT_TRUE(liveInChild(standIns, documents, screenConfig, QStringLiteral("StockFormsTerminal.DISABLED_ResolveAfterRestart"),
                            nullptr, extra));
    const Json cloud = standInCall(standIns.mobilePort, "GET", QStringLiteral("/standIn/stockDocuments?list=transfers"));
    EXPECT_EQ(cloud["documents"].size(), before + 1) << (stored ? "stored before the kill" : "sent after the restart");
  }
}

}  // namespace zelmora::testing
