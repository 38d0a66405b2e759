// The EGAIS write-off pages against the cloud stand-in: the list with the
// acts of every kind, the act setup without a terminal token, a marked act
// collected on the barcode channel and filed once, an unmarked act filed at
// once in UTC, and the filings whose answer is refused or lost.

#include "egais/egais_screens_fixture.h"

#include "components/app_bar.h"
#include "components/date_time_wheel_picker.h"
#include "components/egais/egais_document_card.h"
#include "components/loading_button.h"
#include "components/long_list_selector.h"
#include "components/navigator.h"
#include "components/pull_to_refresh.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "records/product.h"
#include "screens/egais/egais_scan_writeoff_intro_page.h"
#include "screens/egais/egais_scan_writeoff_page.h"
#include "screens/egais/egais_writeoff_list_item.h"
#include "screens/egais/egais_writeoffs_list.h"
#include "screens/egais/egais_writeoffs_page.h"
#include "services/scanning/scanner_channel.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <qcoro/qcorotask.h>

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace zelmora::testing {
namespace {

namespace se = standin::egais;
using namespace ui;
using Top = EgaisScanWriteoffPage::TopPanel;

// Each test gets freshly dated acts, the demo organizations, three products and a signed-in
// manager, then drives the pages through the helpers below. The helpers report a missing page,
// sheet or dialog as null or false instead of failing the test themselves, so a caller has to
// assert on the result before going on.
class EgaisWriteoffScreensTest : public EgaisScreensFixture {
 protected:
  void SetUp() override {
    EgaisScreensFixture::SetUp();
    // The demo acts on the fixture's day.
    Json rows = se::demoEgaisWriteoffs();
    int minutes = 0;
    for (Json& row : rows) row["writeoffDate"] = u8(DateTime::utc(2024, 3, 5, 8, minutes += 5).toIso8601());
    se::setEgaisWriteoffs(rows);
    OrganizationList organizations;
    for (const Json& row : standin::demo::rows("organizations")) organizations.push_back(sales::Organization::fromJson(row));
    state->setOrganizations(organizations);
    auto beer = std::make_shared<sales::Product>();
    beer->id = QStringLiteral("prod-27");
    beer->realId = QStringLiteral("prod-27");
    beer->name = QStringLiteral("Пиво светлое 0,5");
    beer->alcoholLight = true;
    beer->roles = {QStringLiteral("demo-role-manager")};
    // Copied from the beer, so it keeps the name and the light-alcohol flag and differs only in
    // its ids and role. If the picker leaves it out, the role is the reason.
    auto otherRole = std::make_shared<sales::Product>(*beer);
    otherRole->id = QStringLiteral("prod-28");
    otherRole->realId = QStringLiteral("prod-28");
    otherRole->roles = {QStringLiteral("demo-role-waiter")};
    // The opposite case: the member's own role but no light-alcohol flag set here.
    auto juice = std::make_shared<sales::Product>();
    juice->id = QStringLiteral("prod-1");
    juice->realId = QStringLiteral("prod-1");
    juice->name = QStringLiteral("Сок");
    juice->roles = {QStringLiteral("demo-role-manager")};
    // Juice goes first on purpose. A picker that did not filter would offer it as row 0, and the
    // test that chooses row 0 expects prod-27.
    state->setProducts({juice, beer, otherRole});
    connectScanner();
    signInKassaAdmin(*state, Json{{"egais", true}}, "demo-staff-manager", "Мария Управляющая", "demo-role-manager");
  }
  // A null language gives the Russian page, which is what the texts matched by most tests and by
  // the dialog helper rely on.
  EgaisWriteoffsPage* open(const char* language = nullptr, int width = 900) {
    return showPage<EgaisWriteoffsPage>(width, language);
  }
  template <typename T>
  T* topPage() {
    // The cast gives null both when nothing is on top and when the top page is of another type, so
    // asserting on the result also checks which page was opened.
    return qobject_cast<T*>(navigator->top() ? navigator->top()->content() : nullptr);
  }
  QWidget* topContent() { return navigator->top() ? navigator->top()->content() : nullptr; }
  // Gives false when the condition does not come true within the limit. Conditions are polled, so
  // they must stay valid to call while pages close.
  bool until(const std::function<bool()>& done, int seconds = 20) { return advanceFakeClockUntil(clock, done, seconds); }
  // Taps the row `text` of the sheet on top.
  bool chooseInSheet(const QString& text) {
    settle();
    // Read only after settling, so that a sheet opened by the click just before is already on top.
    // Searching that sheet alone keeps widgets of the page beneath out of the match.
    QWidget* sheet = topContent();
    if (!sheet) return false;
    for (auto* b : sheet->findChildren<QPushButton*>(QStringLiteral("egaisChoice")))
      if (b->text() == text) {
        b->click();
        settle();
        // Leaves at once, because choosing a row can close the sheet and destroy the buttons the
        // loop would visit next.
        return true;
      }
    return false;
  }
  bool answerDialog(bool yes) {
    settle();
    // Found by object name from the window, not through the navigator's top. False here means no
    // question was asked, so asserting on the result also proves that the dialog appeared.
    QWidget* dialog = window->findChild<QWidget*>(QStringLiteral("confirmationDialog"));
    if (!dialog) return false;
    const QString want = yes ? QStringLiteral("Да") : QStringLiteral("Нет, отмена");
    for (auto* b : dialog->findChildren<QPushButton*>())
      if (b->text().compare(want, Qt::CaseInsensitive) == 0) {
        b->click();
        settle();
        return true;
      }
    return false;
  }
  // The setup page of a new act, opened by the plus.
  EgaisScanWriteoffIntroPage* openSetup(EgaisWriteoffsPage* page) {
    static_cast<QPushButton*>(page->addButton())->click();
    settle();
    return topPage<EgaisScanWriteoffIntroPage>();
  }
  // Without the terminal's own token the staff member picks the venue.
  void withoutTerminalToken() {
    box("cloudInformationBox").putJson(store::Key("terminalToken"), Json());
    put("staffToken", standin::demo::managerStaffToken);
  }
  // Bodies of the filings only, in the order sent. The POST prefix matters because the list loads
  // from the same path. Tests count these to show that nothing went out twice or before a yes.
  std::vector<Json> filings() { return posted("POST /egaisWriteoff"); }
};

// Each language runs the full cycle on its own page: load, compare the cards, expand them, then
// make a reload fail.
TEST_F(EgaisWriteoffScreensTest, TheListShowsEveryKindOfActInBothLanguages) {
  // The two nullable fields differ in meaning. A null status is simply not compared, while a null
  // amount demands that the card has no amount strip at all.
  struct Shown {
    const char* id;
    const char* title;
    const char* status;
    const char* marker;
    const char* amount;  // null: no amount strip
  };
  struct Language {
    const char* code;
    std::vector<Shown> shown;
    const char* empty;
  };
  const Language languages[] = {
      {nullptr,
       {{"demo-wo-1", "Списание алкоголя · 2 позиции", "Принято", "Маркированный", "3\u00A0200,00 ₽"},
        {"demo-wo-2", "Водка «Озёрная», 0,5 л", "Отклонено", "Маркированный", nullptr},
        {"demo-wo-3", "Пиво светлое 0,5", "Оформлено", "Немаркированный (пиво)", "6,67 ₽"},
        {"demo-wo-4", "Пиво светлое 0,5", "Ждёт ЕГАИС", "Немаркированный (пиво)", "1\u00A0280,00 ₽"},
        {"demo-wo-5", "Пиво светлое 0,5", "Ожидает", "Немаркированный (пиво)", nullptr},
        {"demo-wo-6", "Иные цели", "Ожидает", "Маркированный", nullptr}},
       "Нет списаний ЕГАИС."},
      {"en",
       {{"demo-wo-1", "Alcohol write-off · 2 items", "Accepted", "Marked", "3\u00A0200,00 ₽"},
        {"demo-wo-6", "Other purposes", nullptr, "Marked", nullptr}},
       "No EGAIS write-offs."},
  };
  for (const Language& language : languages) {
    SCOPED_TRACE(language.code ? language.code : "ru");
    // The previous language ended with a 500 armed on this path. Without clearing it, the next
    // page would load no acts.
    se::setEgaisFault(QStringLiteral("/egaisWriteoff"), {});
    const QString suffix = QString::fromLatin1(language.code ? language.code : "ru");
    auto* page = open(language.code);
    ASSERT_TRUE(loaded(page->list()));
    settle();
    // Compared with the whole demo set, not with the table, since the English table names only two
    // acts.
    ASSERT_EQ(page->list()->cards().size(), se::demoEgaisWriteoffs().size());
    for (const Shown& s : language.shown) {
      SCOPED_TRACE(s.id);
      EgaisWriteoffListItem* card = page->list()->cardOf(QString::fromLatin1(s.id));
      ASSERT_NE(card, nullptr);
      EXPECT_EQ(card->card()->header()->titleLabel()->text(), QString::fromUtf8(s.title));
      if (s.status) {
        EXPECT_EQ(card->card()->statusLabel()->text(), QString::fromUtf8(s.status));
      }
      ASSERT_NE(card->card()->markerLabel(), nullptr);
      EXPECT_EQ(card->card()->markerLabel()->text(), QString::fromUtf8(s.marker));
      if (s.amount) {
        ASSERT_NE(card->card()->amountLabel(), nullptr);
        EXPECT_EQ(card->card()->amountLabel()->text(), QString::fromUtf8(s.amount));
      } else {
        EXPECT_EQ(card->card()->amountLabel(), nullptr);
      }
    }
    shoot(QStringLiteral("egais_writeoffs_list_%1").arg(suffix));
    // Every card expanded, one picture each.
    for (EgaisWriteoffListItem* card : page->list()->cards()) {
      card->toggle();
      settle();
      EXPECT_TRUE(card->card()->hasItems());
      // Expanded cards make the list taller, so each one is scrolled into view before its picture
      // is taken.
      page->list()->scrollArea()->ensureWidgetVisible(card, 0, 60);
      shoot(QStringLiteral("egais_writeoff_%1_%2").arg(card->writeoff()->id.value_or(QString()), suffix));
    }
    // Done once, in the Russian pass. The expected labels come from the page's own localization,
    // so this checks which facts are shown and in what order, not their wording.
    if (!language.code) {
      // The accepted date wins over the rejected one; the operation id comes last.
      QStringList facts;
      for (EgaisFact* f : page->list()->cardOf(QStringLiteral("demo-wo-1"))->card()->facts()) facts << f->label();
      const auto& t = l10n::l10n(page);
      EXPECT_EQ(facts, (QStringList{t.egaisOrganization(), t.egaisOperationDate(), t.egaisQuantity(), t.egaisReplyDate(),
                                    t.egaisWriteoffReason(), t.egaisOperationId()}))
          << facts.join(u'|').toStdString();
      // A reload keeps an expanded card expanded.
      page->list()->loadEgaisWriteoffs(true);
      // The second load: the first came with opening the page. The card is then looked up afresh
      // instead of through a kept pointer, since a reload may replace the widgets.
      ASSERT_TRUE(loaded(page->list(), 2));
      EXPECT_TRUE(page->list()->cardOf(QStringLiteral("demo-wo-1"))->expanded());
    }
    // A failed load: the empty text.
    se::setEgaisFault(QStringLiteral("/egaisWriteoff"), {.status = 500});
    // Taken relative to the current count because the passes differ: the Russian page has loaded
    // twice by now and waits for 3, the English one has loaded once and waits for 2.
    const int loads = page->list()->loadCount();
    page->list()->loadEgaisWriteoffs(true);
    ASSERT_TRUE(loaded(page->list(), loads + 1));
    settle();
    EXPECT_TRUE(page->list()->cards().empty());
    EXPECT_TRUE(page->list()->emptyLabel()->isVisible());
    EXPECT_EQ(page->list()->emptyLabel()->text(), QString::fromUtf8(language.empty));
    // Drops this language's page before the next pass opens its own. The page pointer must not be
    // used after this.
    window.reset();
  }
}

// The acts list and the TTN list share one loading slot. A load pushed out of it must neither
// clear the cards nor leave the list marked as loading.
TEST_F(EgaisWriteoffScreensTest, ASupersededLoadKeepsTheActsAndEndsTheLoading) {
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  const std::size_t shown = page->list()->cards().size();
  se::setEgaisFault(QStringLiteral("/egaisWriteoff"), {.delayMs = 1500});
  const int asked = requests("/egaisWriteoff");
  page->list()->loadEgaisWriteoffs(true);
  ASSERT_TRUE(until([&] { return requests("/egaisWriteoff") > asked; }, 5));
  ASSERT_TRUE(page->list()->isLoading());
  // Another list takes the shared slot.
  auto other = state->loadEgaisTTNs();
  ASSERT_TRUE(until([&] { return !page->list()->isLoading(); }, 5));
  EXPECT_EQ(page->list()->cards().size(), shown) << "the acts shown stay";
  se::setEgaisFault(QStringLiteral("/egaisWriteoff"), {});
  // Read again here, so the check holds whether or not the superseded load was counted.
  const int loads = page->list()->loadCount();
  page->list()->loadEgaisWriteoffs(true);
  EXPECT_TRUE(loaded(page->list(), loads + 1)) << "the list takes loads again";
}

// Follows the confirm button as the form fills up, and the date through two changes of venue, one
// before and one after the user sets it.
TEST_F(EgaisWriteoffScreensTest, WithoutATerminalTokenTheVenueIsChosenAndResetsTheDate) {
  withoutTerminalToken();
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  EXPECT_NE(page->menuBottom(), nullptr) << "a staff token: the bottom bar";
  auto* setup = openSetup(page);
  ASSERT_NE(setup, nullptr);
  EXPECT_TRUE(setup->setup().organizationId.isEmpty());
  EXPECT_EQ(setup->organizationField()->text(), QStringLiteral("Выберите заведение"));
  setup->reasonField()->click();
  shoot(QStringLiteral("egais_writeoff_reason_sheet_ru"));
  // The reason is chosen first so that the venue is the one thing still missing. Confirm is
  // disabled here and enabled right after the venue is picked.
  ASSERT_TRUE(chooseInSheet(QStringLiteral("Порча")));
  EXPECT_FALSE(setup->confirmButton()->isEnabled()) << "no venue yet";
  setup->organizationField()->click();
  shoot(QStringLiteral("egais_writeoff_venue_sheet_ru"));
  const auto venue = state->organizations().front();
  ASSERT_TRUE(chooseInSheet(venue->spotName));
  EXPECT_EQ(setup->setup().organizationId, venue->id);
  EXPECT_TRUE(setup->confirmButton()->isEnabled());
  EXPECT_FALSE(setup->dateChangedByUser()) << "chosen before the wheel turned: the date follows the venue";
  shoot(QStringLiteral("egais_writeoff_setup_marked_ru"));

  // A date the user picked stays through another venue.
  const DateTime picked = DateTime::local(2024, 3, 5, 10, 30);
  // Has to come between the two venue choices: the first shows a date that is not yet the user's,
  // the second shows that a picked one is kept. The demo data must hold at least two organizations
  // for the second choice to be a real change.
  setup->setWallDate(picked);
  setup->organizationField()->click();
  ASSERT_TRUE(chooseInSheet(state->organizations().back()->spotName));
  EXPECT_EQ(setup->wallDate(), picked);
  // The form's value and the wheel are checked separately, since the wheel could show another time
  // while the form still holds 10:30.
  EXPECT_EQ(setup->wheel()->dateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 30))) << "the wheel starts at it again";

  setup->typeField()->click();
  shoot(QStringLiteral("egais_writeoff_type_sheet_ru"));
  ASSERT_TRUE(chooseInSheet(QStringLiteral("Немаркированный (пиво)")));
  EXPECT_FALSE(setup->confirmButton()->isEnabled()) << "no product, no quantity";
  shoot(QStringLiteral("egais_writeoff_setup_unmarked_ru"));
}

// Takes one marked act from setup through scanning to the list, and checks that the scanner is
// handed over and handed back along the way.
TEST_F(EgaisWriteoffScreensTest, AMarkedActIsCollectedOnTheChannelAndFiledOnce) {
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  // Whoever had the scanner before gets it back when the scanning page goes.
  QObject previous;
  QStringList before;
  // Pushed before the setup page opens, so that the scanning page's handler lies above this one.
  // The local object's address serves as the owner, and the lambda writes to a local list, so the
  // handler must be popped before the test ends.
  scanning::ScannerChannel::push(&previous, [&](const QString& code) { before << code; });
  auto* setup = openSetup(page);
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->setup().organizationId, QString::fromLatin1(standin::demo::organizationId)) << "the terminal's own";
  EXPECT_FALSE(setup->organizationField()->isEnabled());
  setup->chooseReason(QStringLiteral("Реализация"));
  setup->confirmButton()->click();
  settle();
  auto* scan = topPage<EgaisScanWriteoffPage>();
  ASSERT_NE(scan, nullptr);

  // The bottle count is the total after the step, not what the step adds.
  struct Step {
    QString code;
    Top panel;
    std::size_t bottles;
  };
  // The order matters. Mark 1 comes with blanks around it and is collected; two codes that add
  // nothing follow; then mark 1 is found again but the total stays 1, so a bottle is never listed
  // twice. Mark 7 brings it to 2.
  const Step steps[] = {
      {QStringLiteral("  ") + se::demoStockMark(1) + QStringLiteral(" \n"), Top::found, 1},
      {QStringLiteral("FOREIGN-MARK"), Top::notFound, 1},
      {QStringLiteral("DEMO-WO-001"), Top::alreadyWrittenOff, 1},
      {se::demoStockMark(1), Top::found, 1},
      {se::demoStockMark(7), Top::found, 2},
  };
  // Names for the pictures of the first three steps, in the same order as the table above.
  const char* colours[] = {"found", "notFound", "alreadyWrittenOff"};
  int shot = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.code.toStdString());
    // Taken before the scan. Waiting only for checking to end could succeed before the lookup
    // starts and read the panel left by the previous step.
    const int lookups = scan->lookups();
    hostScan(s.code);
    ASSERT_TRUE(until([&] { return scan->lookups() > lookups && !scan->checking(); }));
    settle(50);
    EXPECT_EQ(scan->topPanel(), s.panel);
    EXPECT_EQ(scan->bottles().size(), s.bottles);
    if (shot < 3) shoot(QStringLiteral("egais_writeoff_scan_%1_ru").arg(QString::fromLatin1(colours[shot++])));
  }
  EXPECT_EQ(posted("/egaisGetMarkInfo").front()["mark"], u8(se::demoStockMark(1))) << "trimmed";
  EXPECT_TRUE(scan->topText()->text().startsWith(QStringLiteral("Марка найдена: Коньяк")));
  EXPECT_TRUE(scan->listText()->text().contains(QStringLiteral("* Вино красное сухое «Долина», 0,75 л")));
  // A lookup answered with another error is a failed lookup: no bottle, no panel.
  hostScan(QStringLiteral("BAD-CODE"));
  // Waits for the last code to be cleared instead of for the lookup count. The panel then goes
  // from found back to none, while both bottles stay.
  ASSERT_TRUE(until([&] { return !scan->checking() && !scan->lastCode(); }));
  EXPECT_EQ(scan->topPanel(), Top::none);
  EXPECT_EQ(scan->bottles().size(), 2u);

  // Copied before the click, so the body sent can be compared with what was collected, whatever
  // the page does with its own list afterwards.
  const std::vector<Json> maps = scan->bottles();
  scan->writeOffButton()->click();
  ASSERT_TRUE(until([&] { return scan->done(); }));
  shoot(QStringLiteral("egais_writeoff_scan_done_ru"));
  ASSERT_EQ(filings().size(), 1u);
  EXPECT_EQ(filings()[0]["positions"], Json(maps)) << "the lookup's maps, unchanged";
  EXPECT_EQ(filings()[0]["type"], "marked");
  EXPECT_TRUE(filings()[0]["quantity"].is_null());
  // Codes during the two seconds change nothing; then both pages close and the list shows the act.
  const int lookups = scan->lookups();
  hostScan(se::demoStockMark(8));
  settle(50);
  EXPECT_EQ(scan->lookups(), lookups);
  // Both pages close by themselves after success. These pointers turn null when the pages are
  // destroyed, whereas the raw ones must not be touched once the wait below has passed.
  QPointer<EgaisScanWriteoffPage> scanAlive(scan);
  QPointer<EgaisScanWriteoffIntroPage> setupAlive(setup);
  ASSERT_TRUE(until([&] { return !scanAlive && !setupAlive && !page->list()->isLoading(); }, 10));
  ASSERT_TRUE(until([&] { return page->list()->cardOf(QStringLiteral("writeoff-1")) != nullptr; }, 10));
  // Two positions, one for each of marks 1 and 7; the repeated scan of mark 1 added none.
  EXPECT_EQ(page->list()->cardOf(QStringLiteral("writeoff-1"))->card()->header()->titleLabel()->text(),
            QStringLiteral("Списание алкоголя · 2 позиции"));
  hostScan(QStringLiteral("AFTER"));
  settle(50);
  // Exact equality also shows that none of the codes scanned earlier leaked through to the outer
  // handler.
  EXPECT_EQ(before, QStringList{QStringLiteral("AFTER")}) << "the scanner went back to its previous handler";
  scanning::ScannerChannel::pop(&previous);
}

// A rebuilt product field would lose its state, so the test checks the identity of the widget and
// not its content.
TEST_F(EgaisWriteoffScreensTest, NoticesLeaveTheProductFieldUntilTheChoiceChanges) {
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  auto* setup = openSetup(page);
  ASSERT_NE(setup, nullptr);
  setup->chooseType(QStringLiteral("Немаркированный (пиво)"));
  settle();
  // Guarded, because a destroyed field turns this null. A new field that happened to get the same
  // address would otherwise pass for the old one.
  const QPointer<LongListSelectorWidget> field = setup->productField();
  ASSERT_TRUE(field);
  for (const ui::NoticeAreas areas : {ui::NoticeAreas::all(), area::catalog, area::references, area::session}) {
    state->notify(areas);
    settle();
    EXPECT_EQ(setup->productField(), field.data()) << "a notice of nothing it shows: " << areas.bits;
  }
  // A choice is shown by a field made with it.
  setup->productField()->openSheet();
  settle();
  auto* picker = window->findChild<LongIngredientListSelectorModalBodyWidget*>();
  ASSERT_NE(picker, nullptr);
  picker->chooseRow(0);
  settle();
  // The opposite expectation: a choice must replace the field. The new one then has to outlive a
  // notice in turn.
  EXPECT_NE(setup->productField(), field.data());
  const QPointer<LongListSelectorWidget> chosen = setup->productField();
  state->notify();
  settle();
  EXPECT_EQ(setup->productField(), chosen.data());
}

// An unmarked act has no scanning step. The setup page itself files it, shows success and closes.
TEST_F(EgaisWriteoffScreensTest, AnUnmarkedActIsFiledAtOnceInUtc) {
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  auto* setup = openSetup(page);
  ASSERT_NE(setup, nullptr);
  setup->chooseType(QStringLiteral("Немаркированный (пиво)"));
  setup->chooseReason(QStringLiteral("Реализация"));
  // The picker offers only the light-alcohol products of the member's role.
  setup->productField()->openSheet();
  settle();
  auto* picker = window->findChild<LongIngredientListSelectorModalBodyWidget*>();
  ASSERT_NE(picker, nullptr);
  // One row out of three products: juice lacks the light-alcohol flag and prod-28 belongs to
  // another role.
  ASSERT_EQ(picker->rows().size(), 1);
  shoot(QStringLiteral("egais_writeoff_product_sheet_ru"));
  picker->chooseRow(0);
  settle();
  EXPECT_EQ(setup->setup().productId, QStringLiteral("prod-27"));
  EXPECT_FALSE(setup->confirmButton()->isEnabled()) << "no quantity yet";
  setup->quantityController()->setText(QStringLiteral("0"));
  // The handler is called by hand with the same text, so that the form reacts to the edit as it
  // would to typing.
  setup->quantityField()->options().onChanged(QStringLiteral("0"), {});
  EXPECT_FALSE(setup->confirmButton()->isEnabled()) << "0 pieces";
  setup->quantityController()->setText(QStringLiteral("3"));
  setup->quantityField()->options().onChanged(QStringLiteral("3"), {});
  EXPECT_TRUE(setup->confirmButton()->isEnabled());
  setup->setWallDate(DateTime::local(2024, 3, 5, 10, 30));  // Moscow, three hours ahead of UTC
  shoot(QStringLiteral("egais_writeoff_setup_wheel_ru"));
  QPointer<EgaisScanWriteoffIntroPage> alive(setup);
  setup->confirmButton()->click();
  // The page closes itself after success, so the condition tests the pointer before reading the
  // form. The assertion that follows fails if the page went away before success was seen.
  ASSERT_TRUE(until([&] { return !alive || alive->setup().success; }));
  ASSERT_TRUE(alive);
  shoot(QStringLiteral("egais_writeoff_setup_success_ru"));
  ASSERT_EQ(filings().size(), 1u);
  const Json body = filings()[0];
  // 10:30 on the wheel less three hours is 07:30, still on 5 March.
  EXPECT_EQ(body["writeoffDate"], "2024-03-05T07:30:00.000Z");
  // Sent as a number, although it was entered as text.
  EXPECT_EQ(body["quantity"], 3);
  EXPECT_EQ(body["lightAlcoholProductId"], "prod-27");
  EXPECT_EQ(body["type"], "unmarked");
  ASSERT_TRUE(until([&] { return !alive; }, 5)) << "closed a second later";
  ASSERT_TRUE(until([&] { return page->list()->cardOf(QStringLiteral("writeoff-1")) != nullptr; }, 10));
}

// Goes through the three ways a filing can fail. A refusal is final and lets the next attempt go
// out directly; a server error or a lost answer leaves the outcome open, so the next attempt must
// ask first. The count of POSTs runs 1, 2, 3, 4 over the test.
TEST_F(EgaisWriteoffScreensTest, ARefusedOrLostFilingGoesOutOnceAndAgainOnlyAfterYes) {
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  auto* setup = openSetup(page);
  ASSERT_NE(setup, nullptr);
  setup->chooseReason(QStringLiteral("Порча"));
  setup->confirmButton()->click();
  settle();
  auto* scan = topPage<EgaisScanWriteoffPage>();
  ASSERT_NE(scan, nullptr);
  auto read = [&](int mark) {
    const int lookups = scan->lookups();
    hostScan(se::demoStockMark(mark));
    return until([&] { return scan->lookups() > lookups && !scan->checking(); });
  };
  // Only presses and settles, which is enough for a question to show. Waiting for the filing to
  // end is left to the caller, since behind a question nothing has been sent yet.
  auto writeOff = [&] {
    scan->writeOffButton()->click();
    settle();
  };
  // Includes the demo acts, so later checks compare against this number and not against a fixed
  // one.
  const std::size_t acts = se::egaisWriteoffs().size();
  ASSERT_TRUE(read(2));

  // Refused: the red failure text, the button gone until the next code.
  se::setEgaisFault(QStringLiteral("POST /egaisWriteoff"), {.statusCode = 400});
  writeOff();
  ASSERT_TRUE(until([&] { return !scan->sending(); }));
  EXPECT_TRUE(scan->failed());
  EXPECT_EQ(scan->listText()->text(), QStringLiteral("Не удалось провести списание. Попробуйте позже."));
  EXPECT_FALSE(scan->writeOffButton()->isVisible());
  shoot(QStringLiteral("egais_writeoff_scan_failed_ru"));
  // A new code clears the failure and brings the button back. The bottle read before the refusal
  // is kept, so the total is 2.
  ASSERT_TRUE(read(3));
  EXPECT_FALSE(scan->failed());
  EXPECT_TRUE(scan->writeOffButton()->isVisible());
  EXPECT_EQ(scan->bottles().size(), 2u);

  // A server error after the request went out: one POST, an unknown outcome.
  se::setEgaisFault(QStringLiteral("POST /egaisWriteoff"), {.status = 500});
  writeOff();
  ASSERT_TRUE(until([&] { return !scan->sending(); }));
  // The refused filing counts as well: one for the 400 and one for the 500.
  EXPECT_EQ(filings().size(), 2u) << "one POST for the 500, never retried";
  EXPECT_TRUE(scan->unconfirmed());
  EXPECT_TRUE(scan->listText()->text().startsWith(
      QStringLiteral("Нет подтверждения списания. Проверьте список списаний ЕГАИС, прежде чем отправлять снова.")));
  EXPECT_EQ(scan->bottles().size(), 2u) << "the bottles stay";

  // Filed, then the link drops. The next WRITE OFF asks first; "No" sends nothing.
  se::setEgaisFault(QStringLiteral("POST /egaisWriteoff"), {.dropConnection = true});
  writeOff();
  shoot(QStringLiteral("egais_writeoff_resend_question_ru"));
  ASSERT_TRUE(answerDialog(false));
  EXPECT_EQ(filings().size(), 2u);
  writeOff();
  ASSERT_TRUE(answerDialog(true));
  // Both conditions are needed: sending can also be false before the request has started.
  ASSERT_TRUE(until([&] { return filings().size() == 3u && !scan->sending(); }));
  // Of the three filings so far only the dropped one was stored. The page cannot know that, which
  // is why it stays unconfirmed and not done.
  EXPECT_EQ(se::egaisWriteoffs().size(), acts + 1) << "one act filed";
  EXPECT_TRUE(scan->unconfirmed());
  EXPECT_FALSE(scan->done());
  EXPECT_EQ(scan->bottles().size(), 2u);
  shoot(QStringLiteral("egais_writeoff_scan_unconfirmed_ru"));

  // Only after another yes does it go out again.
  se::setEgaisFault(QStringLiteral("POST /egaisWriteoff"), {});
  writeOff();
  EXPECT_EQ(filings().size(), 3u) << "nothing before the answer";
  ASSERT_TRUE(answerDialog(true));
  ASSERT_TRUE(until([&] { return scan->done(); }));
  // The refusal, the server error, the dropped connection and the one that was answered.
  EXPECT_EQ(filings().size(), 4u);
}

// The same uncertainty on the setup page, where the entered data takes the place of the bottles
// and must survive for another attempt.
TEST_F(EgaisWriteoffScreensTest, AnUnmarkedFilingWithoutAnswerKeepsTheForm) {
  auto* page = open();
  ASSERT_TRUE(loaded(page->list()));
  auto* setup = openSetup(page);
  ASSERT_NE(setup, nullptr);
  setup->chooseType(QStringLiteral("Немаркированный (пиво)"));
  setup->chooseReason(QStringLiteral("Порча"));
  // Set directly, without the picker, because only the filing matters here.
  setup->chooseProduct(QStringLiteral("prod-27"), QStringLiteral("Пиво светлое 0,5"));
  setup->quantityController()->setText(QStringLiteral("3"));
  setup->quantityField()->options().onChanged(QStringLiteral("3"), {});
  setup->commentController()->setText(QStringLiteral("Бой"));
  se::setEgaisFault(QStringLiteral("POST /egaisWriteoff"), {.dropConnection = true});
  setup->confirmButton()->click();
  ASSERT_TRUE(until([&] { return filings().size() == 1u && !setup->setup().sending; }));
  EXPECT_EQ(setup->errorText(),
            QStringLiteral("Нет подтверждения списания. Проверьте список списаний ЕГАИС, прежде чем отправлять снова."));
  // Everything the user entered is checked field by field, since a form reset after a lost answer
  // would have to be filled in again.
  EXPECT_EQ(setup->setup().productId, QStringLiteral("prod-27"));
  EXPECT_EQ(setup->setup().quantityText, QStringLiteral("3"));
  EXPECT_EQ(setup->commentController()->text(), QStringLiteral("Бой"));
  EXPECT_EQ(setup->setup().reason, QStringLiteral("Порча"));
  shoot(QStringLiteral("egais_writeoff_setup_unconfirmed_ru"));
  setup->confirmButton()->click();
  ASSERT_TRUE(answerDialog(false));
  EXPECT_EQ(filings().size(), 1u);
  // Refused and never sent keep the usual failure text.
  se::setEgaisFault(QStringLiteral("POST /egaisWriteoff"), {.statusCode = 400});
  setup->confirmButton()->click();
  // The question comes because the previous outcome is still open. Once the new attempt is
  // refused, the text changes from unconfirmed to the ordinary failure.
  ASSERT_TRUE(answerDialog(true));
  ASSERT_TRUE(until([&] { return filings().size() == 2u && !setup->setup().sending; }));
  EXPECT_EQ(setup->errorText(), QStringLiteral("Не удалось сохранить данные в ЕГАИС. Повторите попытку."));
}

}  // namespace
}  // namespace zelmora::testing
