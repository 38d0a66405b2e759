// The assembled terminal's EGAIS write-offs in real time: the settings
// grid's "СПИСАНИЯ ЕГАИС" card opens the acts of today with the beer sale
// sum; a marked act is collected on the hardware scanner (found, not in
// stock, written off before, the same mark twice) and filed once, both
// pages close and the list shows it; an unmarked act of 3 pieces picked at
// 10:30 Moscow time goes out as 07:30 UTC; a filing answered 500 goes out
// once; one whose link drops after the cloud filed it keeps its bottles and
// goes out again only after "Yes".

#include "assembled/egais_terminal.h"

#include "components/date_time_wheel_picker.h"
#include "components/egais/egais_document_card.h"
#include "screens/egais/egais_scan_writeoff_intro_page.h"
#include "screens/egais/egais_scan_writeoff_page.h"
#include "screens/egais/egais_writeoff_list_item.h"
#include "screens/egais/egais_writeoffs_list.h"
#include "screens/egais/egais_writeoffs_page.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>

namespace zelmora::testing {
namespace {

using Top = ui::EgaisScanWriteoffPage::TopPanel;

// The helpers keep no widget between calls: each looks its page up by name again, since pages open
// and close during the test. A null page or card means it is not up, which the waits below use as
// the sign that a page has closed.
class EgaisWriteoffsTerminal : public EgaisStandInTerminal {
 protected:
  // Counts requests sent, while acts() counts what the cloud holds. The test needs both: a filing
  // whose link drops is one request and one stored act, though the terminal never got an answer.
  // The list grows over the whole test, so the later steps index and count from the earlier ones.
  std::vector<Json> filings() { return posted("POST /egaisWriteoff"); }
  std::size_t acts() { return cloud("GET", QStringLiteral("/standIn/egaisWriteoffs"))["egaisWriteoffs"].size(); }
  // The argument is a copy, so setting the path leaves the caller's object alone. An empty object
  // sends the path by itself, which the test does before the resend that has to go through.
  void fault(Json fault) {
    fault["path"] = "POST /egaisWriteoff";
    cloud("POST", QStringLiteral("/standIn/egaisFault"), fault);
  }
  ui::EgaisWriteoffsList* list() {
    auto* page = qobject_cast<ui::EgaisWriteoffsPage*>(_finger->byName(QStringLiteral("EgaisWriteoffsPage")));
    return page ? page->list() : nullptr;
  }
  ui::EgaisWriteoffListItem* card(const char* id) {
    ui::EgaisWriteoffsList* l = list();
    return l ? l->cardOf(QString::fromLatin1(id)) : nullptr;
  }
  ui::EgaisScanWriteoffIntroPage* setupPage() {
    return qobject_cast<ui::EgaisScanWriteoffIntroPage*>(_finger->byName(QStringLiteral("EgaisScanWriteoffIntroPage")));
  }
  ui::EgaisScanWriteoffPage* scanPage() {
    return qobject_cast<ui::EgaisScanWriteoffPage*>(_finger->byName(QStringLiteral("EgaisScanWriteoffPage")));
  }
  // Picks `russian` in the sheet the named field opens.
  bool pick(const char* field, const QString& russian) {
    // True says that both taps landed, not that the form has taken the value: with the setup page
    // found, the last wait passes at once. A caller that depends on the value waits on setup()
    // itself.
    return tapName(QString::fromLatin1(field)) && tapText(russian) &&
           waitFor([&] { return byText(tr(russian)) == nullptr || setupPage() != nullptr; }, 10);
  }
  // Opens the scanning page of a new marked act of reason "Порча".
  bool startMarkedAct() {
    if (!tapName(QStringLiteral("egaisWriteoffAdd")) || !waitFor([&] { return setupPage() != nullptr; })) return false;
    pumpEvents(_still);
    if (!pick("egaisWriteoffReason", QStringLiteral("Порча"))) return false;
    // Confirm is tapped only once the form holds the reason, otherwise the tap could come before
    // the choice is stored.
    if (!waitFor([&] { return setupPage() && setupPage()->setup().reason.has_value(); }, 10)) return false;
    return tapName(QStringLiteral("egaisWriteoffConfirm")) && waitFor([&] { return scanPage() != nullptr; });
  }
  bool scanned(const QString& code, Top panel) {
    ui::EgaisScanWriteoffPage* page = scanPage();
    if (!page) return false;
    // The count is read before the scan because the panel alone proves little: DEMO-STOCK-007 is
    // scanned while the panel may still show "found" from DEMO-STOCK-001. Only a higher count with
    // no check running ties the panel to this code.
    const int before = page->lookups();
    _finger->scan(code);
    return waitFor([&] {
      ui::EgaisScanWriteoffPage* p = scanPage();
      return p && p->lookups() > before && !p->checking() && p->topPanel() == panel;
    }, 30);
  }
  // Turns a wheel by finger until it shows `index`.
  bool turn(ui::WheelColumn* wheel, int index) {
    // The drag direction is a first guess: -1 moves the finger up to reach a higher index. If a
    // drag leaves the wheel further from the target than before, the sign flips for the next one.
    int sign = -1;
    for (int attempt = 0; attempt < 80 && wheel->currentIndex() != index; ++attempt) {
      const int before = std::abs(wheel->currentIndex() - index);
      // Far from the target the drag is doubled. With a wheel 240 high the step is 40, and at
      // index 5 on the way to 10 the distance of 5 makes it 80; from index 7 the distance is 3 and
      // it stays 40. The floor of 12 applies to wheels lower than 72.
      const int step = std::max(12, wheel->height() / 6) * (before > 3 ? 2 : 1);
      const QPoint centre = wheel->mapTo(window(), wheel->rect().center());
      const int direction = wheel->currentIndex() < index ? sign : -sign;
      _finger->drag(centre, centre + QPoint(0, direction * step));
      // The wheel gets time to move before its index is read, as both the sign check and the next
      // drag rely on that index.
      pumpEvents(std::chrono::milliseconds(350));
      if (std::abs(wheel->currentIndex() - index) > before) sign = -sign;
    }
    return wheel->currentIndex() == index;
  }
  // Valid only while the setup page is open, as the lookup result is used without a check; turn()
  // calls it on every drag.
  QWidget* window() { return _finger->byName(QStringLiteral("EgaisScanWriteoffIntroPage"))->window(); }
};

// googletest skips a DISABLED_ test in a plain run; the two tests at the end pass its name to
// runInChild. The steps build on each other: the filing counts run on from one act to the next.
TEST_F(EgaisWriteoffsTerminal, DISABLED_Writeoffs) {
  ASSERT_TRUE(signIn()) << screen();
  ASSERT_TRUE(openFromSettings(QStringLiteral("СПИСАНИЯ ЕГАИС"), QStringLiteral("EgaisWriteoffsPage"))) << screen();
  ASSERT_TRUE(waitFor([&] { return card("demo-wo-3") != nullptr; }, 30)) << screen();
  ASSERT_NE(card("demo-wo-3")->card()->amountLabel(), nullptr);
  EXPECT_EQ(card("demo-wo-3")->card()->amountLabel()->text(), QStringLiteral("6,67 ₽"));
  // The title is the text that differs by language here; the sum above is expected in the same
  // form in both runs.
  const bool english = qEnvironmentVariable("ZELMORA_ASSEMBLED_LANGUAGE") == u"en";
  EXPECT_EQ(card("demo-wo-1")->card()->header()->titleLabel()->text(),
            english ? QStringLiteral("Alcohol write-off · 2 items") : QStringLiteral("Списание алкоголя · 2 позиции"));
  shot(QStringLiteral("writeoffs-list"));

  // A marked act on the hardware scanner.
  ASSERT_TRUE(startMarkedAct()) << screen();
  ASSERT_TRUE(scanned(QStringLiteral("DEMO-STOCK-001"), Top::found)) << screen();
  shot(QStringLiteral("writeoffs-scan-found"));
  ASSERT_TRUE(scanned(QStringLiteral("NOT-IN-STOCK-9"), Top::notFound)) << screen();
  shot(QStringLiteral("writeoffs-scan-not-found"));
  ASSERT_TRUE(scanned(QStringLiteral("DEMO-WO-001"), Top::alreadyWrittenOff)) << screen();
  shot(QStringLiteral("writeoffs-scan-written-off"));
  ASSERT_TRUE(scanned(QStringLiteral("DEMO-STOCK-001"), Top::found)) << screen();
  ASSERT_TRUE(scanned(QStringLiteral("DEMO-STOCK-007"), Top::found)) << screen();
  // Five scans leave two bottles: 001 and 007 are listed, the unknown mark and the written-off one
  // are not, and the second 001 shows "found" again without adding a row.
  ASSERT_EQ(scanPage()->bottles().size(), 2u) << "the same mark twice is listed once";
  // Copied before sending, because the scanning page is gone by the time the filed positions are
  // compared with it.
  const std::vector<Json> maps = scanPage()->bottles();
  const std::size_t before = acts();
  ASSERT_TRUE(tapName(QStringLiteral("egaisWriteoffSend"))) << screen();
  // The done state has to be caught while the page is still up; the next wait expects both pages
  // to close with no further tap.
  ASSERT_TRUE(waitFor([&] { return scanPage() && scanPage()->done(); }, 30)) << screen();
  shot(QStringLiteral("writeoffs-scan-done"));
  ASSERT_TRUE(waitFor([&] { return scanPage() == nullptr && setupPage() == nullptr; }, 20)) << screen();
  ASSERT_EQ(filings().size(), 1u);
  EXPECT_EQ(filings()[0]["positions"], Json(maps)) << "the lookup's maps, unchanged";
  EXPECT_EQ(acts(), before + 1);
  ASSERT_TRUE(waitFor([&] { return card("writeoff-1") != nullptr; }, 30)) << screen();
  shot(QStringLiteral("writeoffs-list-filed"));

  // An unmarked act: the product, 3 pieces, 10:30 in Moscow.
  ASSERT_TRUE(tapName(QStringLiteral("egaisWriteoffAdd"))) << screen();
  ASSERT_TRUE(waitFor([&] { return setupPage() != nullptr; })) << screen();
  pumpEvents(_still);
  ASSERT_TRUE(pick("egaisWriteoffType", QStringLiteral("Немаркированный (пиво)"))) << screen();
  ASSERT_TRUE(waitFor([&] { return setupPage()->setup().unmarked(); }, 10)) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("egaisWriteoffProduct"))) << screen();
  ASSERT_TRUE(tapText(QStringLiteral("Пиво светлое 0,5"))) << screen();
  ASSERT_TRUE(waitFor([&] { return setupPage()->setup().productId == QStringLiteral("prod-27"); }, 10)) << screen();
  // The choice opens the quantity's own panel.
  ASSERT_TRUE(typeOnPanelOf(setupPage() ? setupPage()->quantityField() : nullptr, QStringLiteral("3"))) << screen();
  closeKeyboard();
  ASSERT_TRUE(waitFor([&] { return setupPage()->setup().quantityText == QStringLiteral("3"); }, 10)) << screen();
  ASSERT_TRUE(pick("egaisWriteoffReason", QStringLiteral("Реализация"))) << screen();
  ui::DateTimeWheelPicker* wheel = setupPage()->wheel();
  // turn() drags at the wheel's centre in window coordinates, so the wheel must be scrolled into
  // view first.
  if (auto* scroll = setupPage()->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(wheel, 0, 40);
  pumpEvents(_still);
  // On both wheels the index is the value itself: 10 is the hour, 30 the minute.
  ASSERT_TRUE(turn(wheel->hourWheel(), 10)) << screen();
  ASSERT_TRUE(turn(wheel->minuteWheel(), 30)) << screen();
  ASSERT_TRUE(waitFor([&] { return setupPage()->wallDate().hour() == 10 && setupPage()->wallDate().minute() == 30; }, 5));
  shot(QStringLiteral("writeoffs-setup-unmarked"));
  ASSERT_TRUE(tapName(QStringLiteral("egaisWriteoffConfirm"))) << screen();
  // An unmarked act is filed straight from the setup page, with no scanning page in between.
  ASSERT_TRUE(waitFor([&] { return filings().size() == 2u; }, 30)) << screen();
  const Json beer = filings()[1];
  // Moscow is UTC+3, so 10:30 becomes 07:30. Only the end of the string is compared, as the date
  // depends on the day of the run.
  EXPECT_TRUE(QString::fromStdString(beer["writeoffDate"].get<std::string>()).endsWith(QStringLiteral("T07:30:00.000Z")))
      << beer.dump();
  // The quantity typed as the text "3" goes out as a number.
  EXPECT_EQ(beer["quantity"], 3);
  EXPECT_EQ(beer["lightAlcoholProductId"], "prod-27");
  ASSERT_TRUE(waitFor([&] { return setupPage() == nullptr; }, 20)) << screen();

  // Answered 500: one POST, the new text, the bottle kept.
  ASSERT_TRUE(startMarkedAct()) << screen();
  ASSERT_TRUE(scanned(QStringLiteral("DEMO-STOCK-002"), Top::found)) << screen();
  fault(Json{{"status", 500}});
  ASSERT_TRUE(tapName(QStringLiteral("egaisWriteoffSend"))) << screen();
  ASSERT_TRUE(waitFor([&] { return scanPage() && !scanPage()->sending() && scanPage()->unconfirmed(); }, 40)) << screen();
  // Leaves time for an unwanted automatic resend to show up before the count: two earlier filings
  // and this one make three.
  pumpEvents(std::chrono::milliseconds(3000));
  EXPECT_EQ(filings().size(), 3u) << "one POST for the 500";
  shot(QStringLiteral("writeoffs-scan-unconfirmed"));
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  // Both pages have a button of this name, so the second tap waits until the scanning page has
  // gone. The list must be back on top before the next act can be added.
  ASSERT_TRUE(waitFor([&] { return scanPage() == nullptr && setupPage() != nullptr; }, 20)) << screen();
  ASSERT_TRUE(tapName(QStringLiteral("backButton"))) << screen();
  ASSERT_TRUE(waitFor([&] { return setupPage() == nullptr; }, 20)) << screen();

  // Filed, then the link drops: one act, the bottle kept, a second filing only after "Yes".
  fault(Json{{"dropConnection", true}});
  ASSERT_TRUE(startMarkedAct()) << screen();
  ASSERT_TRUE(scanned(QStringLiteral("DEMO-STOCK-003"), Top::found)) << screen();
  const std::size_t filed = acts();
  ASSERT_TRUE(tapName(QStringLiteral("egaisWriteoffSend"))) << screen();
  ASSERT_TRUE(waitFor([&] { return scanPage() && !scanPage()->sending() && scanPage()->unconfirmed(); }, 40)) << screen();
  // The cloud has the act although the page calls it unconfirmed, so a blind resend would file the
  // bottle twice.
  EXPECT_EQ(acts(), filed + 1);
  EXPECT_EQ(scanPage()->bottles().size(), 1u);
  EXPECT_TRUE(scanPage()->listText()->text().contains(
      tr(QStringLiteral("Нет подтверждения списания. Проверьте список списаний ЕГАИС, прежде чем отправлять снова.")).front()));
  // Taken after the dropped filing, so that the checks below count only what the resend adds.
  const std::size_t sent = filings().size();
  fault(Json::object());
  ASSERT_TRUE(tapName(QStringLiteral("egaisWriteoffSend"))) << screen();
  ASSERT_TRUE(waitForName(QStringLiteral("confirmationDialog"), 20)) << screen();
  shot(QStringLiteral("writeoffs-resend-question"));
  // A filing sent too early would need a moment to arrive, so the count is checked after a pause
  // with the question still open.
  pumpEvents(std::chrono::milliseconds(1500));
  EXPECT_EQ(filings().size(), sent) << "nothing goes out before the answer";
  ASSERT_TRUE(tapText(QStringLiteral("Да"))) << screen();
  ASSERT_TRUE(waitFor([&] { return filings().size() == sent + 1; }, 30)) << screen();
  ASSERT_TRUE(waitFor([&] { return scanPage() == nullptr && setupPage() == nullptr; }, 30)) << screen();
  pumpEvents(std::chrono::milliseconds(2000));
  EXPECT_NE(waitForName(QStringLiteral("EgaisWriteoffsPage"), 5), nullptr) << screen();
}

// Has to match the fixture and test name above, prefix included.
constexpr const char* kEgaisWriteoffs = "EgaisWriteoffsTerminal.DISABLED_Writeoffs";

}  // namespace

// The runs differ in language, locale and loopback address; the test body is the same.
TEST(AssembledTerminal, EgaisWriteoffsInRussian) { runInChild(kEgaisWriteoffs, "ru", "ru_RU.UTF-8", "127.0.0.223"); }
TEST(AssembledTerminal, EgaisWriteoffsInEnglish) { runInChild(kEgaisWriteoffs, "en", "C.UTF-8", "127.0.0.224"); }

}  // namespace zelmora::testing
