// The waybills page against the cloud stand-in: the list and its cards in
// every status, marks scanned on the barcode channel with their banners,
// acceptance with differences, rejection after its dialog, the demo
// supplier's answers, an operation whose answer is lost, and the scanner
// given back to its previous owner when the scanning page closes.

#include "egais/egais_screens_fixture.h"

#include "components/app_bar.h"
#include "components/egais/egais_action_button.h"
#include "components/egais/egais_bottle.h"
#include "components/egais/egais_bottles.h"
#include "components/egais/egais_document_card.h"
#include "components/egais/egais_ttn_acceptance.h"
#include "screens/egais/egais_ttn_list_item.h"
#include "screens/egais/egais_ttns_list.h"
#include "components/navigator.h"
#include "components/pull_to_refresh.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "keyboard/text_controller.h"
#include "keyboard/keyboard_overlay.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "screens/egais/egais_scan_page.h"
#include "screens/egais/egais_ttns_page.h"
#include "services/scanning/scanner_channel.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <qcoro/qcorotask.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace zelmora::testing {
namespace {

namespace se = standin::egais;
using namespace ui;

class EgaisScreensTest : public EgaisScreensFixture {
 protected:
  // The base goes first because signing in needs the state it provides. The scanner is connected
  // before any page exists, so a page that takes the scans finds the channel ready.
  void SetUp() override {
    EgaisScreensFixture::SetUp();
    connectScanner();
    signInKassaAdmin(*state, Json{{"egais", true}}, "demo-staff-manager", "Мария Управляющая");
  }
  EgaisTTNsPage* open(int width = 900, const char* language = nullptr) { return showPage<EgaisTTNsPage>(width, language); }
  // Visibility is asked relative to the given widget, so a label hidden inside it is left out even
  // though it exists.
  static QStringList texts(QWidget* w) {
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
      if (l->isVisibleTo(w)) out << l->text();
    return out;
  }
  // Returns null when no button of that name is visible inside the widget, also when a hidden one
  // exists. The tests rely on this to state that an action is not offered.
  static EgaisActionButton* button(QWidget* w, const char* name) {
    for (auto* b : w->findChildren<EgaisActionButton*>(QString::fromLatin1(name)))
      if (b->isVisibleTo(w)) return b;
    return nullptr;
  }
  // Scrolls the card to the top of the list and expands it.
  EgaisTTNListItem* expand(EgaisTTNsPage* page, const char* id) {
    // Null for an id that is not in the list; callers check it before using the card.
    EgaisTTNListItem* card = page->list()->cardOf(QString::fromLatin1(id));
    if (!card) return nullptr;
    // Toggling an expanded card would close it, so calling this twice for the same card is
    // harmless.
    if (!card->expanded()) card->toggle();
    // The expanded card needs its new height before the scroll, or the position would be worked
    // out from the collapsed layout.
    settle();
    page->list()->scrollArea()->ensureWidgetVisible(card, 0, 60);
    settle();
    return card;
  }
  EgaisScanPage* scanPage() {
    // Null when the navigator is empty or its top page is of another type, so one check covers
    // both.
    return qobject_cast<EgaisScanPage*>(navigator->top() ? navigator->top()->content() : nullptr);
  }
};

TEST_F(EgaisScreensTest, TheListShowsEveryStatusAndTheEmptyText) {
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  settle();
  EXPECT_EQ(page->appBar()->title(), QStringLiteral("Накладные ЕГАИС"));
  EXPECT_EQ(page->menuBottom(), nullptr) << "a terminal token, no staff token: no bottom bar";
  const auto cards = page->list()->cards();
  ASSERT_EQ(cards.size(), se::demoEgaisTtns().size());
  struct Shown {
    const char* id;
    const char* status;
    // Null means that the card must have no marker label at all, not an empty one.
    const char* marker;
  };
  const Shown shown[] = {{"demo-ttn-1", "Оформлена", nullptr},        {"demo-ttn-2", "Принята", nullptr},
                         {"demo-ttn-3", "Отклонена", nullptr},        {"demo-ttn-4", "Принята", "С РАСХОЖДЕНИЯМИ"},
                         {"demo-ttn-5", "Ждёт ЕГАИС", nullptr},       {"demo-ttn-6", "Ждёт поставщика", "ДЕМО ЕГАИС"},
                         {"zm2-ttn-1", "Ждёт поставщика", "ДЕМО ЕГАИС"}};
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.id);
    EgaisTTNListItem* card = page->list()->cardOf(QString::fromLatin1(s.id));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->card()->statusLabel()->text(), QString::fromUtf8(s.status));
    if (s.marker) EXPECT_EQ(card->card()->markerLabel()->text(), QString::fromUtf8(s.marker));
    else EXPECT_EQ(card->card()->markerLabel(), nullptr);
    EXPECT_FALSE(card->card()->hasItems()) << "collapsed";
  }
  auto* first = page->list()->cardOf(QStringLiteral("demo-ttn-1"));
  EXPECT_EQ(first->card()->header()->titleLabel()->text(), QStringLiteral("ООО «Винный двор»"));
  // 6 × 850 + 1.5 × 1200 + 4 × 150.
  EXPECT_EQ(first->card()->amountLabel()->text(), QStringLiteral("7\u00A0500,00 ₽"));
  QStringList facts;
  for (EgaisFact* f : first->card()->facts()) facts << f->label() + u'=' + f->value();
  // Must stop the test on a wrong count, since the first entry is indexed right below.
  ASSERT_EQ(facts.size(), 6);
  const auto organization = state->getOrganizationById(QStringLiteral("demo-org-1"));
  // The venue's name comes from the state, so it is checked apart and then cut down to its label.
  // If it does not match, the full text stays and the comparison below fails showing it.
  facts[0] = facts[0].startsWith(QStringLiteral("Заведение=")) &&
                     facts[0].endsWith(organization ? organization->spotName : QStringLiteral("—"))
                 ? QStringLiteral("Заведение")
                 : facts[0];
  EXPECT_EQ(facts, (QStringList{QStringLiteral("Заведение"), QStringLiteral("Дата создания=05.03.24"),
                                QStringLiteral("Дата отгрузки=04.03.24"), QStringLiteral("Товары в составе=3"),
                                QStringLiteral("Номер=ВД-101"), QStringLiteral("ID ТТН=WB-000101")}))
      << facts.join(u'|').toStdString();
  EXPECT_TRUE(texts(page->list()->cardOf(QStringLiteral("demo-ttn-3"))).contains(QStringLiteral("Поставщик отозвал накладную")));
  shoot(QStringLiteral("egais_list_ru"));
  for (const Shown& s : shown) {
    EgaisTTNListItem* card = expand(page, s.id);
    ASSERT_NE(card, nullptr);
    // The items are there only after expanding; the loop above found none on the collapsed cards.
    EXPECT_TRUE(card->card()->hasItems());
    shoot(QStringLiteral("egais_card_%1_ru").arg(QString::fromLatin1(s.id)));
  }
  // Read-only cards draw their bottles; the accepted one with marks left offers scanning.
  auto* accepted = page->list()->cardOf(QStringLiteral("demo-ttn-2"));
  EXPECT_NE(button(accepted, "egaisScanButton"), nullptr);
  EXPECT_EQ(button(page->list()->cardOf(QStringLiteral("demo-ttn-4")), "egaisScanButton"), nullptr)
      << "accepted with differences: no scanning";
  EXPECT_EQ(button(page->list()->cardOf(QStringLiteral("demo-ttn-6")), "egaisDemoConfirm"), nullptr)
      << "a demo waybill of another cloud offers no demo answers";
  EXPECT_NE(button(page->list()->cardOf(QStringLiteral("zm2-ttn-1")), "egaisDemoConfirm"), nullptr);

  // A failed load is an empty list with its text.
  se::setEgaisFault(QStringLiteral("/egaisTtn"), {.status = 500});
  page->list()->loadEgaisTTNs(true);
  // Asks for the second load: with the default of one, the finished first load could satisfy the
  // wait before the failed one has ended.
  ASSERT_TRUE(loaded(page->list(), 2));
  settle();
  EXPECT_TRUE(page->list()->cards().empty());
  EXPECT_TRUE(page->list()->emptyLabel()->isVisible());
  EXPECT_EQ(page->list()->emptyLabel()->text(), QStringLiteral("Нет накладных ЕГАИС."));
  shoot(QStringLiteral("egais_list_empty_ru"));
}

TEST_F(EgaisScreensTest, ASupersededLoadKeepsTheCardsAndEndsTheLoading) {
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  const std::size_t shown = page->list()->cards().size();
  ASSERT_GT(shown, 0u);
  // The delay keeps the first load under way while the second one starts; without it the first
  // could finish and nothing would be superseded.
  se::setEgaisFault(QStringLiteral("/egaisTtn"), {.delayMs = 800});
  // The list's own load, then another list load of the state takes the slot.
  auto listLoad = page->list()->loadEgaisTTNs(false);
  // Shared with the coroutine, which may outlive this scope if an assertion ends the test early.
  auto other = std::make_shared<bool>(false);
  auto runner = [](QCoro::Task<ListLoad<egais::EgaisTTNList>> t, std::shared_ptr<bool> done) -> QCoro::Task<void> {
    co_await std::move(t);
    *done = true;
  };
  QCoro::Task<void> second = runner(state->loadEgaisTTNs(), other);
  ASSERT_TRUE(waitUntil([&] { return !page->list()->isLoading(); }, std::chrono::seconds(5)));
  settle();
  // The overtaken load ends without an answer of its own. Taking that for an empty answer would
  // wipe the cards and show the empty text.
  EXPECT_EQ(page->list()->cards().size(), shown) << "a superseded load is no empty answer";
  EXPECT_FALSE(page->list()->emptyLabel()->isVisible());
  // Lets the second load finish as well, so that no answer is still on its way when the fixture is
  // torn down.
  ASSERT_TRUE(waitUntil([&] { return *other; }, std::chrono::seconds(20)));
}

TEST_F(EgaisScreensTest, MarksOnTheBarcodeChannelAndTheScannerGivenBack) {
  // Whoever had the scans before (the order grid) gets them back after the page.
  QObject grid;
  QStringList gridScans;
  // Installed before the page opens: the scan page then takes the scans over, and closing it must
  // bring back this handler without a new install.
  scanning::ScannerChannel::install(&grid, [&](const QString& code) { gridScans << code; });
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  EgaisTTNListItem* card = expand(page, "demo-ttn-1");
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->acceptance(), nullptr);
  ASSERT_NE(button(card, "egaisScanButton"), nullptr);
  button(card, "egaisScanButton")->click();
  settle();
  EgaisScanPage* scan = scanPage();
  ASSERT_NE(scan, nullptr);
  EXPECT_EQ(scan->banner(), EgaisScanPage::Banner::none);
  EXPECT_EQ(scan->getAmountOfValidMarksVsTotalMarks(), QStringLiteral("0 / 6"));

  // The count and the number of posts are running totals after the step, not changes made by it.
  struct Step {
    const char* code;
    EgaisScanPage::Banner banner;
    const char* count;
    // Stays at 2 for the last two steps, which shows that the repeat and the foreign mark were
    // decided on the device.
    std::size_t posts;
    const char* shot;
  };
  // The first code has blanks and a line end around it, as a scanner may send, and still counts.
  // The last differs from a real mark only in letter case and is foreign, so marks are compared
  // case-sensitively.
  const Step steps[] = {
      {"  DEMO-WINE-001 \r\n", EgaisScanPage::Banner::saved, "1 / 6", 1, "egais_banner_saved_ru"},
      {"DEMO-WINE-002", EgaisScanPage::Banner::saved, "2 / 6", 2, nullptr},
      {"DEMO-WINE-001", EgaisScanPage::Banner::alreadyScanned, "2 / 6", 2, "egais_banner_repeat_ru"},
      {"demo-wine-003", EgaisScanPage::Banner::foreign, "2 / 6", 2, "egais_banner_foreign_ru"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.code);
    // Read before the scan is sent. Waiting only for the page to be idle would succeed at once,
    // because it is idle until the scan arrives.
    const int before = scan->handled();
    hostScan(QString::fromLatin1(s.code));
    ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return scan->handled() > before && !scan->processing(); }, 50));
    settle();
    EXPECT_EQ(scan->banner(), s.banner);
    EXPECT_EQ(scan->getAmountOfValidMarksVsTotalMarks(), QString::fromLatin1(s.count));
    EXPECT_EQ(posted("POST /egaisTtn").size(), s.posts) << "a repeat or a foreign mark sends nothing";
    if (s.shot) shoot(QString::fromLatin1(s.shot));
  }
  // The cloud refuses the next one.
  se::setEgaisFault(QStringLiteral("POST /egaisTtn"), {.statusCode = 400});
  const int before = scan->handled();
  hostScan(QStringLiteral("DEMO-WINE-003"));
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return scan->handled() > before && !scan->processing(); }, 50));
  settle();
  EXPECT_EQ(scan->banner(), EgaisScanPage::Banner::failed);
  EXPECT_EQ(scan->bannerText()->text(), QStringLiteral("Не удалось сохранить данные в ЕГАИС. Повторите попытку."));
  // If the page still remembered the code, the next read of this mark would look like a repeat and
  // the user could not try again.
  EXPECT_FALSE(scan->lastCode()) << "the same mark may be read again";
  shoot(QStringLiteral("egais_banner_failed_ru"));
  EXPECT_TRUE(gridScans.isEmpty()) << "the page had the scans";

  // Closed: the grid takes the next scan.
  navigator->pop();
  settle();
  hostScan(QStringLiteral("4601234567890"));
  // The scan travels over the channel, so its arrival is waited for and not assumed right after
  // the call.
  ASSERT_TRUE(waitUntil([&] { return !gridScans.isEmpty(); }, std::chrono::seconds(5)));
  EXPECT_EQ(gridScans, QStringList{QStringLiteral("4601234567890")});
  // The card counts the two saved marks as received, also after the app-wide state has
  // notified (the list repaints with the records of its last load).
  state->notify();
  settle();
  // The same widget must survive the repaint: a rebuilt card would leave this pointer dangling and
  // lose the expanded state.
  ASSERT_EQ(page->list()->cardOf(QStringLiteral("demo-ttn-1")), card);
  ASSERT_NE(card->acceptance(), nullptr);
  // Two, not three: the mark the cloud refused is not counted.
  EXPECT_EQ(egais::egaisReceived(card->ttn()->positions[0], QString()), 2.0);
}

TEST_F(EgaisScreensTest, AcceptanceWithDifferencesThenPendingUntilTheReload) {
  se::setOperationStatus(QStringLiteral("Pending"));
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  EgaisTTNListItem* card = expand(page, "demo-ttn-1");
  ASSERT_NE(card, nullptr);
  EgaisTtnAcceptance* sheet = card->acceptance();
  ASSERT_NE(sheet, nullptr);
  // The field is in litres while the waybill counts in decalitres: 1.5 × 10 = 15.
  EXPECT_EQ(sheet->receivedController(QStringLiteral("2"))->text(), QStringLiteral("15")) << "1.5 daL shown in litres";
  EXPECT_EQ(sheet->receivedController(QStringLiteral("3"))->text(), QStringLiteral("4"));
  // Typed on the on-screen keyboard.
  auto* field = sheet->findChild<keyboard::VirtualKeyboardTextField*>(QStringLiteral("received-2"));
  ASSERT_NE(field, nullptr);
  field->showKeyboard();
  EXPECT_TRUE(advanceFakeClockUntil(clock, [&] { return sheet->keyboardOpen(); }, 20));  // the panel's frame timer
  // A decimal comma is accepted. 12.345 of 15 litres leaves 2.655 not received, and the amount
  // goes out as 1.2345 decalitres.
  sheet->receivedController(QStringLiteral("2"))->setText(QStringLiteral("12,345"));
  // Makes the sheet work out its values and labels again from the new text before they are
  // checked.
  sheet->refresh();
  settle();
  EXPECT_TRUE(sheet->values().valid);
  EXPECT_EQ(sheet->notReceivingLabel(QStringLiteral("2"))->text(), QStringLiteral("Не принимаем: 2,655 л"));
  EXPECT_TRUE(sheet->acceptButton()->isVisible());
  EXPECT_EQ(sheet->acceptButton()->text(), QStringLiteral("С РАСХОЖДЕНИЯМИ"));
  shoot(QStringLiteral("egais_acceptance_keyboard_ru"));
  field->hideKeyboard();
  advanceFakeClockUntil(clock, [&] { return !sheet->keyboardOpen(); }, 20);
  // Five ciders of four: the quantity error and no acceptance.
  sheet->receivedController(QStringLiteral("3"))->setText(QStringLiteral("5"));
  sheet->refresh();
  settle();
  EXPECT_TRUE(sheet->errorLabel()->isVisible());
  EXPECT_FALSE(sheet->acceptButton()->hasAction());
  // Only brings the error label into the picture; the checks above do not depend on the scroll.
  page->list()->scrollArea()->ensureWidgetVisible(sheet->errorLabel(), 0, 200);
  shoot(QStringLiteral("egais_acceptance_error_ru"));
  sheet->receivedController(QStringLiteral("3"))->setText(QStringLiteral("4"));
  sheet->noteController()->setText(QStringLiteral("Кег повреждён"));
  sheet->refresh();
  ASSERT_TRUE(sheet->acceptButton()->hasAction());
  sheet->acceptButton()->click();
  // A recorded request is not enough: the card stays busy until the reload is through, and only
  // then is its status worth reading.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !posted("/egaisTtnOperation").empty() && !card->busy(); }, 50));
  settle();
  const auto bodies = posted("/egaisTtnOperation");
  ASSERT_EQ(bodies.size(), 1u);
  // The quantities are texts with four decimals. No mark of the wine was scanned, so position 1
  // goes out with zero and an empty list of marks; the other two positions carry no marks key.
  EXPECT_EQ(bodies[0].dump(),
            R"({"egaisTtnId":"demo-ttn-1","operationType":"acceptWithDifferences","acceptedPositions":[)"
            R"({"positionNumber":"1","quantity":"0.0000","marks":[]},{"positionNumber":"2","quantity":"1.2345"},)"
            R"({"positionNumber":"3","quantity":"4.0000"}],"note":"Кег повреждён"})");
  EXPECT_EQ(card->card()->statusLabel()->text(), QStringLiteral("Ожидает"));
  EXPECT_EQ(card->acceptance(), nullptr) << "no sheet once the waybill left \"Created\"";
  shoot(QStringLiteral("egais_card_pending_ru"));
}

TEST_F(EgaisScreensTest, RejectionAfterItsDialog) {
  se::setOperationStatus(QStringLiteral("Rejected"));
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  EgaisTTNListItem* card = expand(page, "demo-ttn-1");
  ASSERT_NE(card, nullptr);
  button(card, "egaisRejectButton")->click();
  settle();
  // Searched from the window, because the dialog is not part of the card.
  auto* confirm = window->findChild<QPushButton*>(QStringLiteral("egaisDialogConfirm"));
  ASSERT_NE(confirm, nullptr);
  shoot(QStringLiteral("egais_reject_dialog_ru"));
  // Cancelled first: nothing goes out.
  window->findChild<QPushButton*>(QStringLiteral("egaisDialogCancel"))->click();
  settle();
  // Opening the dialog and leaving it must not send anything; the request may only follow the
  // confirmation.
  EXPECT_TRUE(posted("/egaisTtnOperation").empty());
  button(card, "egaisRejectButton")->click();
  settle();
  // Looked up again, since the pointer found earlier belongs to the first dialog, which has been
  // closed.
  window->findChild<QPushButton*>(QStringLiteral("egaisDialogConfirm"))->click();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !posted("/egaisTtnOperation").empty() && !card->busy(); }, 50));
  settle();
  // A rejection carries only the id and the operation; positions and a note belong to the
  // acceptance with differences.
  EXPECT_EQ(posted("/egaisTtnOperation").at(0).dump(), R"({"egaisTtnId":"demo-ttn-1","operationType":"reject"})");
  EXPECT_EQ(card->card()->statusLabel()->text(), QStringLiteral("Отклонена")) << "the reload brought the new status";
}

TEST_F(EgaisScreensTest, DemoSupplierAnswersOnTheDemoCloudsWaybill) {
  se::setOperationStatus(QStringLiteral("Accepted"));
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  // The other waybill with the demo marker belongs to another cloud and has no such buttons, so
  // this one has to be used.
  EgaisTTNListItem* card = expand(page, "zm2-ttn-1");
  ASSERT_NE(card, nullptr);
  button(card, "egaisDemoConfirm")->click();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !posted("/egaisTtnOperation").empty() && !card->busy(); }, 50));
  settle();
  EXPECT_EQ(posted("/egaisTtnOperation").at(0).dump(), R"({"egaisTtnId":"zm2-ttn-1","operationType":"demoConfirm"})");
  EXPECT_EQ(card->card()->statusLabel()->text(), QStringLiteral("Принята"));
  // Once the supplier has answered, the waybill is settled and the same answer cannot be given
  // twice.
  EXPECT_EQ(button(card, "egaisDemoConfirm"), nullptr);
}

TEST_F(EgaisScreensTest, ALostAnswerIsNeverResentTheListTellsTheOutcome) {
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  // Refused before it is stored: still "Created", the error and the typed values stay.
  se::setEgaisFault(QStringLiteral("/egaisTtnOperation"), {.status = 500});
  EgaisTTNListItem* card = expand(page, "demo-ttn-1");
  EgaisTtnAcceptance* sheet = card->acceptance();
  ASSERT_NE(sheet, nullptr);
  // Differs from the 15 litres filled in at the start, so finding "10" after the failure proves
  // that the typed value was kept.
  sheet->receivedController(QStringLiteral("2"))->setText(QStringLiteral("10"));
  sheet->noteController()->setText(QStringLiteral("Пересчитать"));
  sheet->refresh();
  sheet->acceptButton()->click();
  // Waits through the failed request and the reload after it; the status still "Created" below is
  // what the cloud holds, not a guess made from the error.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !posted("/egaisTtnOperation").empty() && !card->busy(); }, 50));
  settle();
  EXPECT_EQ(posted("/egaisTtnOperation").size(), 1u) << "a 500 is not tried again";
  EXPECT_EQ(card->shownStatus(), QStringLiteral("Created"));
  ASSERT_NE(card->card()->errorLabel(), nullptr);
  EXPECT_EQ(card->card()->errorLabel()->text(), QStringLiteral("Не удалось сохранить данные в ЕГАИС. Повторите попытку."));
  // Compared by pointer: a new sheet would start again with the shipped quantities and an empty
  // note.
  ASSERT_EQ(card->acceptance(), sheet) << "the same sheet";
  EXPECT_EQ(sheet->receivedController(QStringLiteral("2"))->text(), QStringLiteral("10"));
  EXPECT_EQ(sheet->noteController()->text(), QStringLiteral("Пересчитать"));
  shoot(QStringLiteral("egais_card_failed_ru"));

  // Stored, then the link drops: one request, and the reload shows the settled waybill.
  se::setEgaisFault(QStringLiteral("/egaisTtnOperation"), {.dropConnection = true});
  // The second request comes from this click. It needs no new typing, because the sheet still
  // holds its values.
  sheet->acceptButton()->click();
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return posted("/egaisTtnOperation").size() == 2 && !card->busy(); }, 50));
  settle();
  // The condition is never true, so this just lets time pass. A repeat planned for later would go
  // out now and show up in the count below.
  advanceFakeClockUntil(clock, [] { return false; }, 100, std::chrono::milliseconds(600));
  EXPECT_EQ(posted("/egaisTtnOperation").size(), 2u) << "exactly one more request";
  // The answer never arrived, yet the operation had been stored; the status can only come from the
  // reload.
  EXPECT_EQ(card->shownStatus(), QStringLiteral("Pending"));
  EXPECT_EQ(card->card()->statusLabel()->text(), QStringLiteral("Ожидает"));
  EXPECT_EQ(card->card()->errorLabel(), nullptr) << "the settled waybill carries no error";
}

TEST_F(EgaisScreensTest, BottleRowsGrowByTheirButtonAndAMarkOpensLarge) {
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  EgaisTTNListItem* card = expand(page, "demo-ttn-2");
  ASSERT_NE(card, nullptr);
  auto* bottles = card->findChild<EgaisBottles*>();
  ASSERT_NE(bottles, nullptr);
  // Only the first 48 of the 60 bottles are drawn; the remaining 12 are behind the "+12" button.
  EXPECT_EQ(bottles->glyphs().size(), 48u);
  ASSERT_EQ(bottles->moreMarks().size(), 1u);
  EXPECT_EQ(bottles->moreMarks()[0].text, QStringLiteral("+12"));
  EXPECT_TRUE(bottles->moreMarks()[0].button);
  EXPECT_TRUE(bottles->glyphs()[0]->hasCode());
  EXPECT_EQ(bottles->glyphs()[0]->accessibleName(), QStringLiteral("Показать марку"));
  shoot(QStringLiteral("egais_bottles_more_ru"));
  bottles->findChild<QPushButton*>(QStringLiteral("egaisBottlesMore"))->click();
  settle();
  EXPECT_EQ(bottles->glyphs().size(), 60u);
  // With all the bottles drawn there is nothing left to open, so the button's entry goes away.
  EXPECT_TRUE(bottles->moreMarks().empty());
  bottles->glyphs()[0]->showMarkDialog();
  settle();
  ASSERT_NE(window->findChild<QWidget*>(QStringLiteral("egaisMarkDialog")), nullptr);
  shoot(QStringLiteral("egais_mark_dialog_ru"));
  // The dialog is closed before the next card is used, so that it does not lie over the page.
  window->findChild<QPushButton*>(QStringLiteral("egaisMarkClose"))->click();
  settle();
  // Unmarked bottles have no code and no "+N" button.
  EgaisTTNListItem* beer = expand(page, "demo-ttn-4");
  auto* beerBottles = beer->findChild<EgaisBottles*>();
  ASSERT_NE(beerBottles, nullptr);
  // Without a code there is no mark to enlarge, and the state of the bottle is then all the glyph
  // has to tell.
  EXPECT_FALSE(beerBottles->glyphs()[0]->hasCode());
  EXPECT_EQ(beerBottles->glyphs()[0]->bottleState(), egais::EgaisBottleState::writtenOff);
}

TEST_F(EgaisScreensTest, EnglishAndDarkTheme) {
  // The palette belongs to the whole application, not to this window, so a copy is kept and put
  // back at the end for the tests that follow.
  const QPalette light = QApplication::palette();
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  // Set before the page is built, so its widgets are created under the dark colours.
  QApplication::setPalette(dark);
  auto* page = open(900, "en");
  ASSERT_TRUE(loaded(page->list()));
  settle();
  EXPECT_EQ(page->appBar()->title(), QStringLiteral("EGAIS delivery notes"));
  EgaisTTNListItem* card = expand(page, "demo-ttn-1");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->card()->statusLabel()->text(), QStringLiteral("Recorded"));
  shoot(QStringLiteral("egais_card_created_en_dark"));
  expand(page, "demo-ttn-2");
  shoot(QStringLiteral("egais_card_accepted_en_dark"));
  QApplication::setPalette(light);
}

// The sheet repaints as the keyboard opens; the note field still ends above the panel.
TEST_F(EgaisScreensTest, TheNoteFieldScrollsAboveTheOpenKeyboard) {
  auto* page = open(1600);
  ASSERT_TRUE(loaded(page->list()));
  EgaisTTNListItem* card = expand(page, "demo-ttn-1");
  ASSERT_NE(card, nullptr);
  auto* note = card->acceptance()->findChild<keyboard::VirtualKeyboardTextField*>(QStringLiteral("egaisAcceptanceNote"));
  ASSERT_NE(note, nullptr);
  // The bottom edge of the field in window coordinates, taken before the keyboard opens, to
  // compare with the top of the panel later.
  const int bottomBefore = note->mapTo(window.get(), QPoint(0, note->height())).y();
  note->showKeyboard();
  settleFakeClock(clock, 40);  // the panel's slide and the list's scroll
  settle();
  // The overlay exists once the keyboard has been opened; its height is needed right below.
  ASSERT_NE(note->overlay(), nullptr);
  // The panel is attached to the lower edge of the window, so its top is the window's height less
  // its own.
  const int panelTop = window->height() - note->overlay()->panelHeight();
  // Without this the test could pass with no scrolling at all, simply because the field was never
  // covered.
  ASSERT_GT(bottomBefore, panelTop) << "the field starts where the panel covers it";
  // Measured again in the same coordinates: touching the panel's edge is allowed, going below it
  // is not.
  EXPECT_LE(note->mapTo(window.get(), QPoint(0, note->height())).y(), panelTop);
}

}  // namespace
}  // namespace zelmora::testing
