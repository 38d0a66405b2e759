// The assembled terminal's EGAIS waybills in real time: the settings grid's
// "НАКЛАДНЫЕ ЕГАИС" card opens the page with the demo venue's waybills of
// today; yesterday has none; a card opens and its marks are scanned on the
// hardware scanner (saved, repeated, foreign, refused); the waybill is
// accepted with differences and shows "Ожидает"; after the cloud is reset
// it is rejected through its dialog with the link dropped after the cloud
// stored it, which goes out once; the demo cloud's waybill takes the
// supplier's answer. The cloud stand-in keeps every body.

#include "assembled/egais_terminal.h"

#include "components/egais/egais_action_button.h"
#include "components/egais/egais_document_card.h"
#include "screens/egais/egais_scan_page.h"
#include "screens/egais/egais_ttn_list_item.h"
#include "screens/egais/egais_ttns_list.h"
#include "screens/egais/egais_ttns_page.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>

namespace zelmora::testing {
namespace {

class EgaisTerminal : public EgaisStandInTerminal {
 protected:
  ui::EgaisTTNsList* list() {
    auto* page = qobject_cast<ui::EgaisTTNsPage*>(_finger->byName(QStringLiteral("EgaisTTNsPage")));
    return page ? page->list() : nullptr;
  }
  ui::EgaisTTNListItem* card(const char* id) {
    ui::EgaisTTNsList* l = list();
    return l ? l->cardOf(QString::fromLatin1(id)) : nullptr;
  }
  // Scrolls the card up and taps its expand button until it is open.
  bool expand(const char* id) {
    return tapUntil([&]() -> QWidget* {
      ui::EgaisTTNListItem* c = card(id);
      if (!c || !list()) return nullptr;
      list()->scrollArea()->ensureWidgetVisible(c, 0, 80);
      return c->card()->header()->toggleButton();
    }, [&] { return card(id) && card(id)->expanded(); }, 30);
  }
  ui::EgaisActionButton* button(const char* id, const char* name) {
    ui::EgaisTTNListItem* c = card(id);
    if (!c) return nullptr;
    for (auto* b : c->findChildren<ui::EgaisActionButton*>(QString::fromLatin1(name)))
      if (b->isVisible() && b->hasAction()) return b;
    return nullptr;
  }
  // Scrolls the button into view and taps it once, when it takes the press: a card that has just
  // opened may still lay itself out, and the list's scroll range grows a turn later.
  bool tapButton(const char* id, const char* name) {
    return tapFound([&]() -> QWidget* {
      ui::EgaisActionButton* b = button(id, name);
      if (!b || !list()) return nullptr;
      list()->scrollArea()->ensureWidgetVisible(b, 0, 120);
      return b;
    }, 30);
  }
  ui::EgaisScanPage* scanPage() {
    return qobject_cast<ui::EgaisScanPage*>(_finger->byName(QStringLiteral("EgaisScanPage")));
  }
  // One burst of the hardware scanner and the banner it leaves.
  bool scanned(const QString& code, ui::EgaisScanPage::Banner banner) {
    ui::EgaisScanPage* page = scanPage();
    if (!page) return false;
    const int before = page->handled();
    _finger->scan(code);
    return waitFor([&] {
      ui::EgaisScanPage* p = scanPage();
      return p && p->handled() > before && !p->processing() && p->banner() == banner;
    }, 30);
  }
};

TEST_F(EgaisTerminal, DISABLED_Waybills) {
  using Banner = ui::EgaisScanPage::Banner;
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("НАКЛАДНЫЕ ЕГАИС"), QStringLiteral("EgaisTTNsPage"))) << screen();
  ASSERT_TRUE(waitFor([&] { return card("demo-ttn-1") != nullptr; }, 30)) << screen();
  shot(QStringLiteral("egais-list"));
  // Yesterday: none; today again: the waybills.
  ASSERT_TRUE(tapText(QStringLiteral("ВЧЕРА"))) << screen();
  ASSERT_TRUE(waitFor([&] { return list() && !list()->isLoading() && list()->cards().empty(); }, 30)) << screen();
  ASSERT_TRUE(waitForText(tr(QStringLiteral("Нет накладных ЕГАИС.")), 10)) << screen();
  shot(QStringLiteral("egais-empty"));
  ASSERT_TRUE(tapText(QStringLiteral("СЕГОДНЯ"))) << screen();
  ASSERT_TRUE(waitFor([&] { return card("demo-ttn-1") != nullptr; }, 30)) << screen();

  // The marks of the Created waybill on the scanner.
  ASSERT_TRUE(expand("demo-ttn-1")) << screen();
  shot(QStringLiteral("egais-created-expanded"));
  ASSERT_TRUE(tapButton("demo-ttn-1", "egaisScanButton")) << screen();
  ASSERT_TRUE(waitFor([&] { return scanPage() != nullptr; }, 20)) << screen();
  ASSERT_TRUE(scanned(QStringLiteral("DEMO-WINE-001"), Banner::saved)) << screen();
  EXPECT_EQ(scanPage()->getAmountOfValidMarksVsTotalMarks(), QStringLiteral("1 / 6"));
  shot(QStringLiteral("egais-banner-saved"));
  ASSERT_TRUE(scanned(QStringLiteral("DEMO-WINE-002"), Banner::saved)) << screen();
  EXPECT_EQ(scanPage()->getAmountOfValidMarksVsTotalMarks(), QStringLiteral("2 / 6"));
  ASSERT_TRUE(scanned(QStringLiteral("DEMO-WINE-002"), Banner::alreadyScanned)) << screen();
  ASSERT_TRUE(scanned(QStringLiteral("NOT-OURS-777"), Banner::foreign)) << screen();
  shot(QStringLiteral("egais-banner-foreign"));
  cloud("POST", QStringLiteral("/standIn/egaisFault"), Json{{"path", "POST /egaisTtn"}, {"statusCode", 400}});
  ASSERT_TRUE(scanned(QStringLiteral("DEMO-WINE-003"), Banner::failed)) << screen();
  shot(QStringLiteral("egais-banner-failed"));
  cloud("POST", QStringLiteral("/standIn/egaisFault"), Json{{"path", "POST /egaisTtn"}});
  EXPECT_EQ(posted("POST /egaisTtn").size(), 3u) << "two saves and the refused one; the repeat sent nothing";
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return scanPage() == nullptr && card("demo-ttn-1"); }, 20)) << screen();

  // Two bottles of six: with differences, then "Ожидает".
  ASSERT_TRUE(typeInto(QStringLiteral("egaisAcceptanceNote"), QStringLiteral("bez 4"))) << screen();
  pumpEvents(std::chrono::milliseconds(500));
  shot(QStringLiteral("egais-acceptance-keyboard"));
  closeKeyboard();
  ASSERT_TRUE(tapButton("demo-ttn-1", "egaisAcceptButton")) << screen();
  ASSERT_TRUE(waitFor([&] { return posted("/egaisTtnOperation").size() == 1; }, 30)) << screen();
  const Json accept = posted("/egaisTtnOperation").at(0);
  EXPECT_EQ(accept["operationType"], "acceptWithDifferences");
  EXPECT_EQ(accept["acceptedPositions"][0]["marks"], Json::array({"DEMO-WINE-001", "DEMO-WINE-002"}));
  EXPECT_EQ(accept["acceptedPositions"][1]["quantity"], "1.5000");
  EXPECT_EQ(accept["note"], "bez 4");
  ASSERT_TRUE(waitFor([&] { return card("demo-ttn-1") && card("demo-ttn-1")->shownStatus() == QStringLiteral("Pending") &&
                                   !card("demo-ttn-1")->busy(); }, 30)) << screen();
  ASSERT_TRUE(waitForText(tr(QStringLiteral("Ожидает")), 10)) << screen();
  shot(QStringLiteral("egais-pending"));

  // A new day of the cloud: rejected through the dialog, the link dropped once the cloud stored it.
  cloud("POST", QStringLiteral("/standIn/egaisReset"));
  cloud("POST", QStringLiteral("/standIn/egaisOperationStatus"), Json{{"status", "Rejected"}});
  cloud("POST", QStringLiteral("/standIn/egaisFault"), Json{{"path", "/egaisTtnOperation"}, {"dropConnection", true}});
  ASSERT_TRUE(tapText(QStringLiteral("СЕГОДНЯ"))) << screen();
  ASSERT_TRUE(waitFor([&] { return card("demo-ttn-1") && card("demo-ttn-1")->shownStatus() == QStringLiteral("Created"); }, 30))
      << screen();
  ASSERT_TRUE(expand("demo-ttn-1")) << screen();
  ASSERT_TRUE(tapButton("demo-ttn-1", "egaisRejectButton")) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("egaisDialogConfirm"), 20)) << screen();
  shot(QStringLiteral("egais-reject-dialog"));
  ASSERT_TRUE(tapName(QStringLiteral("egaisDialogConfirm"))) << screen();
  ASSERT_TRUE(waitFor([&] { return card("demo-ttn-1") && card("demo-ttn-1")->shownStatus() == QStringLiteral("Rejected") &&
                                   !card("demo-ttn-1")->busy(); }, 40)) << screen();
  pumpEvents(std::chrono::milliseconds(3000));
  const auto operations = posted("/egaisTtnOperation");
  ASSERT_EQ(operations.size(), 1u) << "the lost answer is not resent";
  EXPECT_EQ(operations[0].dump(), R"({"egaisTtnId":"demo-ttn-1","operationType":"reject"})");
  shot(QStringLiteral("egais-rejected"));
  cloud("POST", QStringLiteral("/standIn/egaisFault"), Json{{"path", "/egaisTtnOperation"}});

  // The demo cloud's waybill takes the supplier's answer; the demo venue's own demo waybill offers none.
  cloud("POST", QStringLiteral("/standIn/egaisOperationStatus"), Json{{"status", "Accepted"}});
  ASSERT_TRUE(expand("demo-ttn-6")) << screen();
  EXPECT_EQ(button("demo-ttn-6", "egaisDemoConfirm"), nullptr);
  ASSERT_TRUE(expand("zm2-ttn-1")) << screen();
  shot(QStringLiteral("egais-demo-answers"));
  ASSERT_TRUE(tapButton("zm2-ttn-1", "egaisDemoConfirm")) << screen();
  ASSERT_TRUE(waitFor([&] { return card("zm2-ttn-1") && card("zm2-ttn-1")->shownStatus() == QStringLiteral("Accepted"); }, 30))
      << screen();
  EXPECT_EQ(posted("/egaisTtnOperation").back()["operationType"], "demoConfirm");
  shot(QStringLiteral("egais-demo-accepted"));
  pumpEvents(std::chrono::milliseconds(2000));
  EXPECT_NE(waitForName(QStringLiteral("EgaisTTNsPage"), 5), nullptr) << screen();
}

constexpr const char* kEgaisWaybills = "EgaisTerminal.DISABLED_Waybills";

}  // namespace

TEST(AssembledTerminal, EgaisWaybillsInRussian) { runInChild(kEgaisWaybills, "ru", "ru_RU.UTF-8", "127.0.0.184"); }
TEST(AssembledTerminal, EgaisWaybillsInEnglish) { runInChild(kEgaisWaybills, "en", "C.UTF-8", "127.0.0.185"); }

}  // namespace zelmora::testing
