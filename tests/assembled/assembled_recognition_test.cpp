// The assembled terminal's recognition operations in real time: signed in by
// touch as the manager, the shipments page's add button opens the reception
// hub with the cloud's operations; a recognised one's "СОЗДАТЬ ПОСТАВКУ"
// opens the filled form, whose save the cloud takes with the operation's id
// and number, and the card then reads "Поставка сохранена"; a running one's
// "ОСТАНОВИТЬ" asks first, "Нет, отмена" keeps it and "Да" sends the DELETE.

#include "assembled/assembled_terminal.h"

#include "components/stock/stock_document_card.h"
#include "screens/settings/settings_item.h"
#include "screens/settings/settings_page.h"
#include "screens/shipments/recognition_operations_list.h"
#include "screens/shipments/shipment_item_widget.h"
#include "screens/shipments/shipment_scan_document_page.h"
#include "screens/shipments/shipments_page.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace zelmora::testing {
namespace {

Json hubOperation(const char* id, qint64 number, qint64 doneAfterMs) {
  return Json{{"row", Json{{"_id", id}, {"cloudPrefix", "demo"}, {"operationNumber", number}, {"status", "ocr_request_received"},
                           {"sourceImageLinks", Json::array({"https://storage.example/1.jpg"})},
                           {"staffName", "Мария Управляющая"}, {"type", "DOCUMENT"}}},
              {"agoMs", 120000},
              {"plan", Json{{"steps", Json::array({Json::array({0, "ocr_pending"})})}, {"doneAfterMs", doneAfterMs}}}};
}

TEST_F(TouchTerminal, DISABLED_RecognitionOperations) {
  // Seeded before sign-in, so the operations are already there when the hub first loads its list.
  _standIns->cloudJson(QStringLiteral("/standIn/recognitionOperations"),
                       Json{{"operations", Json::array({hubOperation("ro-asm-ok", 2101, 60000),
                                                        hubOperation("ro-asm-running", 2102, 3600000)})}});
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("ПОСТАВКИ"), QStringLiteral("ShipmentsPage"))) << screen();
  ASSERT_TRUE(tapNameUntil(QStringLiteral("stockAddButton"),
                           [&] { return _finger->byName(QStringLiteral("RecognitionOperationsPage")) != nullptr; }))
      << screen();
  auto* hub = qobject_cast<ui::RecognitionOperationsPage*>(waitForName(QStringLiteral("RecognitionOperationsPage"), 20));
  ASSERT_NE(hub, nullptr) << screen();
  ui::RecognitionOperationsList* list = hub->operationsList();
  ASSERT_NE(list, nullptr);
  // Waiting for the end of loading as well as for both cards keeps the lookups below from running
  // against a list still being filled.
  ASSERT_TRUE(waitFor([&] { return list->cards().size() == 2 && !list->isLoading(); }, 30)) << screen();
  pumpEvents(std::chrono::milliseconds(400));
  shot(QStringLiteral("recognition-hub"));

  // The recognised one: its actions, then the form filled from it.
  ui::RecognitionOperationListItem* done = list->cardOf(QStringLiteral("ro-asm-ok"));
  ASSERT_NE(done, nullptr);
  // The label is looked up in what tr gives for the Russian text, so the same check serves the
  // Russian and the English run.
  EXPECT_TRUE(tr(QStringLiteral("Распознан")).contains(done->header()->subtitleLabel()->text()));
  // A card's header button opens it once the list holds still; a tap the list's layout took is made again.
  ASSERT_TRUE(tapUntil([&]() -> QWidget* {
    // The card is looked up anew for each tap, and a null result means there is nothing to tap
    // yet.
    auto* c = list->cardOf(QStringLiteral("ro-asm-ok"));
    return c ? c->header()->toggleButton() : nullptr;
  }, [&] { return done->createButton() && done->createButton()->isVisible(); }, 10)) << screen();
  ASSERT_TRUE(waitFor([&] { return done->createButton() && done->createButton()->isVisible(); }, 10)) << screen();
  EXPECT_TRUE(tr(QStringLiteral("СОЗДАТЬ ПОСТАВКУ")).contains(done->createButton()->text()));
  EXPECT_TRUE(tr(QStringLiteral("ЗАКРЫТЬ")).contains(done->finishButton()->text()));
  pumpEvents(std::chrono::milliseconds(300));
  shot(QStringLiteral("recognition-actions"));
  ASSERT_TRUE(tapFound([&] { return done->createButton(); })) << screen();
  ui::ShipmentScanDocumentPage* form = nullptr;
  ASSERT_TRUE(waitFor([&] {
    // The two page classes are related by inheritance, or p could not be compared with hub. The
    // hub may therefore pass the cast too, and p != hub rules it out.
    QWidget* found = _finger->find([hub](QWidget* w) {
      auto* p = qobject_cast<ui::ShipmentScanDocumentPage*>(w);
      return p && p != hub && p->isFormMode() && p->isVisible();
    });
    form = qobject_cast<ui::ShipmentScanDocumentPage*>(found);
    return form != nullptr;
  }, 20)) << screen();
  // hubOperation sets neither this name nor the two items, so both expectations depend on data
  // kept outside this test.
  EXPECT_EQ(form->form().counteragentName, QStringLiteral("ООО «Фермер»"));
  EXPECT_EQ(form->form().shipmentItems.size(), 2u);
  EXPECT_TRUE(form->recognitionBanner()->isVisible());
  // Checked first because front() on an empty container is undefined behaviour.
  ASSERT_FALSE(form->lineEditors().empty());
  form->formView()->ensureWidgetVisible(form->lineEditors().front());
  pumpEvents(std::chrono::milliseconds(300));
  ASSERT_TRUE(waitForName(QStringLiteral("shipmentSourcePill"), 10)) << screen();
  pumpEvents(std::chrono::milliseconds(400));
  shot(QStringLiteral("recognition-prefilled-form"));
  ASSERT_TRUE(waitFor([&] { return form->confirmButton()->isEnabled(); }, 10)) << screen();
  // A QPointer turns null when its page is destroyed, so the lookup below can tell that the form
  // has gone instead of touching a dead object.
  const QPointer<ui::ShipmentScanDocumentPage> filled(form);
  ASSERT_TRUE(tapFound([&]() -> QWidget* {  // once: it files the shipment
    if (!filled) return nullptr;
    // The view was last scrolled to the first line editor, so the button is brought back into
    // sight before its position is used for the tap.
    filled->formView()->ensureWidgetVisible(filled->confirmButton());
    return filled->confirmButton();
  })) << screen();
  // Stays null until the cloud reports a post, which is what ends the wait; back() then takes the
  // latest one.
  Json posted;
  ASSERT_TRUE(waitFor([&] {
    const Json answer = _standIns->cloudJson(QStringLiteral("/standIn/shipments"));
    if (answer.is_object() && answer["posted"].is_array() && !answer["posted"].empty()) posted = answer["posted"].back();
    return !posted.is_null();
  }, 30)) << screen();
  EXPECT_EQ(posted["shipment"]["recognitionResultId"], "ro-asm-ok");
  // The number is seeded as the integer 2101 but has to arrive as the string "2101".
  EXPECT_EQ(posted["shipment"]["recognitionOperationNumber"], "2101");
  QPointer<ui::ShipmentScanDocumentPage> closing(form);
  // Waits until the form object is destroyed, not merely hidden.
  ASSERT_TRUE(waitFor([&] { return !closing; }, 20)) << screen();
  ASSERT_TRUE(waitFor([&] {
    auto* c = list->cardOf(QStringLiteral("ro-asm-ok"));
    return c && tr(QStringLiteral("Поставка сохранена")).contains(c->header()->subtitleLabel()->text()) && !list->isLoading();
  }, 30)) << screen();
  pumpEvents(std::chrono::milliseconds(400));
  shot(QStringLiteral("recognition-saved"));

  // The running one: stopping asks first.
  ui::RecognitionOperationListItem* running = list->cardOf(QStringLiteral("ro-asm-running"));
  ASSERT_NE(running, nullptr);
  ASSERT_TRUE(tapUntil([&]() -> QWidget* {
    auto* c = list->cardOf(QStringLiteral("ro-asm-running"));
    return c ? c->header()->toggleButton() : nullptr;
  }, [&] { return running->finishButton() && running->finishButton()->isVisible(); }, 10)) << screen();
  ASSERT_TRUE(waitFor([&] { return running->finishButton() && running->finishButton()->isVisible(); }, 10)) << screen();
  EXPECT_EQ(running->createButton(), nullptr);
  // The same finishButton reads "ЗАКРЫТЬ" on the recognised card and "ОСТАНОВИТЬ" on a running
  // one, so its text tells which action a tap will start.
  EXPECT_TRUE(tr(QStringLiteral("ОСТАНОВИТЬ")).contains(running->finishButton()->text()));
  ASSERT_TRUE(tapFound([&] { return running->finishButton(); })) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("confirmationDialog"), 10)) << screen();
  shot(QStringLiteral("recognition-stop-question"));
  ASSERT_TRUE(tapText(QStringLiteral("Нет, отмена"))) << screen();
  // Gives a DELETE sent in spite of the refusal time to reach the cloud; checked at once, the
  // empty list would prove little.
  pumpEvents(std::chrono::milliseconds(800));
  EXPECT_TRUE(_standIns->cloudJson(QStringLiteral("/standIn/recognitionOperations"))["deleted"].empty());
  // The card must still be the same object, since the next tap goes through the pointer taken
  // before the question was asked.
  ASSERT_EQ(list->cardOf(QStringLiteral("ro-asm-running")), running);
  ASSERT_TRUE(tapFound([&] { return running->finishButton(); })) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("confirmationDialog"), 10)) << screen();
  ASSERT_TRUE(tapText(QStringLiteral("Да"))) << screen();
  Json deleted;
  ASSERT_TRUE(waitFor([&] {
    const Json answer = _standIns->cloudJson(QStringLiteral("/standIn/recognitionOperations"));
    if (answer.is_object() && answer["deleted"].is_array() && !answer["deleted"].empty()) deleted = answer["deleted"].back();
    return !deleted.is_null();
  }, 20)) << screen();
  EXPECT_EQ(deleted["_id"], "ro-asm-running");
  // Asserted rather than expected, because get<std::string>() on the next line throws if the value
  // is not a string.
  ASSERT_TRUE(deleted["createdDateTime"].is_string());
  EXPECT_EQ(deleted["createdDateTime"].get<std::string>().find('Z'), std::string::npos) << "sent without its Z";
  // The cloud recording the DELETE is not enough: the card must also leave the list and the
  // loading must end.
  ASSERT_TRUE(waitFor([&] { return !list->cardOf(QStringLiteral("ro-asm-running")) && !list->isLoading(); }, 20)) << screen();
  pumpEvents(std::chrono::milliseconds(400));
  shot(QStringLiteral("recognition-stopped"));
  EXPECT_NE(waitForName(QStringLiteral("RecognitionOperationsPage"), 5), nullptr) << screen();
}

// Has to match the fixture and test name above exactly, DISABLED_ included; renaming either means
// changing this string too.
constexpr const char* kRecognition = "TouchTerminal.DISABLED_RecognitionOperations";

}  // namespace

TEST(AssembledTerminal, RecognitionOperationsInRussian) { runInChild(kRecognition, "ru", "ru_RU.UTF-8", "127.0.0.225"); }
TEST(AssembledTerminal, RecognitionOperationsInEnglish) { runInChild(kRecognition, "en", "C.UTF-8", "127.0.0.226"); }

}  // namespace zelmora::testing
