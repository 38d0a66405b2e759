#include "writeoffs/writeoffs_cloud_fixture.h"

#include "components/app_bar.h"
#include "components/loading_widget.h"
#include "components/menu_bottom_liquid.h"
#include "components/navigator.h"
#include "components/simple_glass.h"
#include "components/theme.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "records/measurement_item.h"
#include "records/organization.h"
#include "screens/writeoffs/writeoff_comment_page.h"
#include "screens/writeoffs/writeoff_photos.h"
#include "screens/writeoffs/writeoffs_page.h"
#include "screens/writeoffs/writeoffs_strip.h"
#include "screens/writeoffs/writeoffs_texts.h"
#include "support/fake_clock_drive.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"
#include "support/signed_in_admin.h"

#include <qcoro/qcorotask.h>

#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace zelmora::testing {
namespace {

namespace wo = standin::writeoffs;
using namespace ui;

constexpr auto demoPhotoPath = "/demo-writeoffs/demo-photo-1.jpg";

Json pageItem(const char* name, const char* unitId, const char* unit, double amount, double losses) {
  return Json{{"itemId", "i"}, {"itemName", name}, {"type", "ingredient"}, {"measurementItemId", unitId},
              {"measurementItemName", unit}, {"amount", amount}, {"losses", losses}};
}

// The hour is local and is turned into UTC for the row, so the first card shows 09:05 in any time
// zone. imageLink is left out here, and a row that does not add it, like w2, is shown without a
// photo.
Json pageRow(const char* id, const char* organization, const char* warehouse, int hour, Json items, double losses) {
  return Json{{"_id", id}, {"cloudPrefix", "demo"}, {"organizationId", organization}, {"warehouseId", warehouse},
              {"losses", losses}, {"comments", nullptr},
              {"createdDateTime", u8(DateTime::local(2024, 3, 5, hour, 5, 0).toUtc().toIso8601())},
              {"staffName", "Мария Управляющая"}, {"staffId", "demo-staff-manager"}, {"category", nullptr},
              {"writeoffTechnicalName", std::string("demo_") + id}, {"items", std::move(items)}};
}

class WriteoffsPageTest : public WriteoffsCloudTest {
 protected:
  void SetUp() override {
    WriteoffsCloudTest::SetUp();
    storage.seedDemoPhotos();
    // The rows carry only warehouse and category ids. The names the tests expect, such as Склад
    // кухни and Питание персонала, come from these loads, so they run before a page opens.
    runVoidTask(state->loadWarehouses(info()));
    runVoidTask(state->loadWriteoffCategories(info()));
    auto kg = std::make_shared<sales::MeasurementItem>();
    kg->id = QStringLiteral("mi-kg");
    kg->name = QStringLiteral("кг");
    auto g = std::make_shared<sales::MeasurementItem>();
    g->id = QStringLiteral("mi-g");
    g->name = QStringLiteral("гр");
    state->setMeasurementItems({kg, g});
    std::vector<std::shared_ptr<sales::Organization>> organizations;
    for (const char* id : {"demo-org-1", "demo-org-2"}) {
      auto o = std::make_shared<sales::Organization>();
      o->id = QString::fromLatin1(id);
      o->spotName = id == std::string("demo-org-1") ? QStringLiteral("Демо-кафе") : QStringLiteral("Демо-бар");
      organizations.push_back(o);
    }
    state->setOrganizations(organizations);
    put("staffToken", standin::demo::managerStaffToken);
    // Only the plain right is given, so the statistics show losses; the retail test signs in again
    // with the second right.
    signInKassaAdmin(*state, Json{{"writeoffs", true}}, "demo-staff-manager", "Мария Управляющая");

    photoUrl = storage.origin() + QString::fromLatin1(demoPhotoPath);
    Json w1 = pageRow("w1", "demo-org-1", "demo-wh-kitchen", 9, Json::array({pageItem("Томаты", "mi-kg", "кг", 2.5, 150)}), 150);
    w1["imageLink"] = u8(photoUrl);
    w1["comments"] = "Помялись при доставке";
    w1["category"] = "demo-wc-spoiled";
    Json broth = pageItem("Бульон говяжий", "mi-g", "гр", 500, 80.25);
    // Two portions of 250 make the amount of 500. The card shows this as "2 порц. (500 гр.)", the
    // sheet as plain grams.
    broth["quantityUnit"] = "portion";
    broth["portionQuantity"] = 2;
    broth["portionWeight"] = 250;
    Json w2 = pageRow("w2", "demo-org-1", "demo-wh-bar", 10, Json::array({pageItem("Курица", "mi-g", "гр", 400, 160.25), broth}), 240.5);
    w2["category"] = "demo-wc-staff";
    w2["comments"] = "Обед смены";
    Json w3 = pageRow("w3", "demo-org-2", "demo-wh-city", 11, Json::array({pageItem("Говядина", "mi-kg", "кг", 1.5, 1000.5)}), 1000.5);
    w3["imageLink"] = "";
    w3["category"] = "demo-wc-unknown";
    // One card is built per item, so this gives 1 + 2 + 1 = 4 cards, of which 3 belong to
    // demo-org-1. The tests pick cards by index, so the order of the rows matters too.
    wo::setWriteoffs(Json::array({w1, w2, w3}));
  }
  void TearDown() override {
    // The pages were built on *state, so the window that shows them goes before the base fixture
    // is taken down.
    window.reset();
    WriteoffsCloudTest::TearDown();
  }

  // Each call replaces the window, so pointers taken from an earlier page must not be used
  // afterwards. Without a language no locale scope is set, and the tests then expect Russian
  // texts.
  WriteoffsPage* open(QSize size = QSize(1280, 800), const char* language = nullptr) {
    window = std::make_unique<QWidget>();
    if (language) {
      auto* scope = new l10n::LocalizationScope(window.get());
      scope->setLocale(l10n::Locale(QString::fromLatin1(language), QStringLiteral("GB")));
    }
    auto [host, nav] = showNavigatorWindow(*window, size);
    navigator = nav;
    auto* page = new WriteoffsPage(*state);
    nav->push(page, {.name = QStringLiteral("page")});
    return page;
  }
  // Being idle is not enough, since a page that has not yet begun a reload is idle too. The page's
  // own count and the requests seen by the cloud must both have reached the number asked for, so
  // after a reload the total is passed, as in loaded(page, 2).
  bool loaded(WriteoffsPage* page, int loads = 1) {
    return advanceFakeClockUntil(clock, [&] { return !page->isLoading() && page->loadCount() >= loads && requests("/writeoff") >= loads; }, 50);
  }
  // Two kinds of time have to pass. The local event loop runs for ms real milliseconds, then
  // outstanding calls are awaited before the fake clock jumps by 400, and a last 30 ms of event
  // handling lets the widgets react to that jump.
  void settle(int ms = 150) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    zelmora::testing::awaitCallsBeforeFakeStep();
    clock.advanceMs(400);
    pumpEvents(std::chrono::milliseconds(30));
  }
  void shoot(const QString& name) {
    settle();
    saveScreenshot(window.get(), name);
  }
  WriteoffCommentPage* openSheetOf(WriteoffItemCard* card) {
    QTest::mouseClick(card->commentButton(), Qt::LeftButton, {}, card->commentButton()->rect().center());
    WriteoffCommentPage* sheet = nullptr;
    // The sheet may exist before it is visible or has its text, so all three are awaited. The
    // outcome of the wait is not checked here: if no sheet is ever made, null comes back, and the
    // callers assert on that.
    advanceFakeClockUntil(clock, [&] {
      sheet = window->findChild<WriteoffCommentPage*>();
      return sheet && sheet->isVisible() && sheet->commentLabel();
    }, 50);
    settle(300);
    return sheet;
  }
  void closeSheet(WriteoffCommentPage* sheet) {
    navigator->maybePop();
    // The order of the two conditions matters: sheet is dereferenced only while the window still
    // holds a comment page, as a closed one may already be deleted. The pointer should not be used
    // after this call.
    advanceFakeClockUntil(clock, [&] { return !window->findChild<WriteoffCommentPage*>() || !sheet->isVisible(); }, 50);
    settle(300);
  }

  QString photoUrl;
  std::unique_ptr<QWidget> window;
  Navigator* navigator = nullptr;
};

TEST_F(WriteoffsPageTest, ItemCardsOpenTheirWriteoffsSheetAndTheStatisticsShowTheCloudsGrouping) {
  // Both pictures are put into the caches under the photo's address before the page opens, so they
  // do not depend on a download finishing in time. Cards and sheet have separate caches, hence two
  // calls.
  WriteoffPhotos::cards().putDecoded(photoUrl, QImage::fromData(standin::ObjectStorageStandIn::demoPhotoJpeg(0, 280)));
  WriteoffPhotos::sheet().putDecoded(photoUrl, QImage::fromData(standin::ObjectStorageStandIn::demoPhotoJpeg(0, 800)));
  auto* page = open();
  EXPECT_TRUE(page->isLoading()) << "made loading";
  ASSERT_TRUE(loaded(page));
  settle();
  EXPECT_EQ(page->appBar()->title(), QStringLiteral("Списания"));
  const auto cards = page->strip()->builtCards();
  ASSERT_EQ(cards.size(), 4u) << "one card per item";
  EXPECT_EQ(cards[0]->nameText(), QStringLiteral("Томаты (Склад кухни)")) << "two warehouses: the warehouse is named";
  EXPECT_EQ(cards[0]->quantityText(), QStringLiteral("2.5 кг"));
  EXPECT_EQ(cards[0]->dateText(), QStringLiteral("09:05, 05 марта"));
  EXPECT_TRUE(cards[0]->photoLayout());
  EXPECT_EQ(cards[1]->nameText(), QStringLiteral("Курица (Склад бара)"));
  EXPECT_EQ(cards[2]->quantityText(), QStringLiteral("2 порц. (500 гр.)"));
  EXPECT_FALSE(cards[1]->photoLayout());
  EXPECT_EQ(cards[1]->commentButton()->color(), theme::green) << "no photo: the green icon";
  EXPECT_EQ(cards[3]->nameText(), QStringLiteral("Говядина")) << "one warehouse: the name alone";
  EXPECT_TRUE(cards[3]->photoLayout()) << "an empty link still takes the photo layout";
  EXPECT_EQ(cards[3]->commentButton()->color(), QColor(Qt::white));

  WriteoffsStatsCard* stats = page->statsCard();
  ASSERT_TRUE(stats->isVisible());
  EXPECT_EQ(stats->headerTexts(), (QStringList{"Название", "Кол-во", "Потери"}));
  ASSERT_EQ(stats->rows().size(), 4u);
  EXPECT_EQ(stats->rows()[0].name, QStringLiteral("Томаты"));
  EXPECT_EQ(stats->rows()[0].count, QStringLiteral("2.5 кг."));
  EXPECT_EQ(stats->rows()[0].losses, QStringLiteral("150.00 ₽"));
  // 150 + 160.25 + 80.25 + 1000.5 = 1391. The total has no decimals and groups thousands with a
  // no-break space, unlike the losses in the rows.
  EXPECT_EQ(stats->totalText(), QStringLiteral("1\u00A0391 ₽"));
  EXPECT_EQ(stats->width(), int(page->scrollArea()->viewport()->width() * 0.97)) << "tablet landscape: 97 %";
  shoot(QStringLiteral("writeoffs_page_tablet_ru"));

  // Both cards of the two-item write-off open one sheet that lists both items.
  auto* sheet = openSheetOf(cards[1]);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->writeoff()->id, QStringLiteral("w2"));
  EXPECT_EQ(sheet->itemTexts(), (QStringList{"Курица - 400.0 гр.", "Бульон говяжий - 500.0 гр."}));
  ASSERT_NE(sheet->reasonLabel(), nullptr);
  EXPECT_EQ(sheet->reasonLabel()->text(), QStringLiteral("Причина: Питание персонала"));
  EXPECT_EQ(sheet->commentLabel()->text(), QStringLiteral("Обед смены"));
  ASSERT_NE(sheet->dateLabel(), nullptr);
  EXPECT_EQ(sheet->dateLabel()->text(), QStringLiteral("05 марта, 10:05"));
  EXPECT_EQ(sheet->staffLabel()->text(), QStringLiteral("Мария Управляющая"));
  EXPECT_EQ(sheet->photo(), nullptr) << "no link: no photo";
  EXPECT_TRUE(sheet->tabletLayout());
  shoot(QStringLiteral("writeoff_sheet_without_photo_tablet_ru"));
  closeSheet(sheet);
  sheet = openSheetOf(cards[2]);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->writeoff(), cards[1]->writeoff()) << "the same write-off";
  closeSheet(sheet);

  sheet = openSheetOf(cards[0]);
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->photo(), nullptr);
  EXPECT_EQ(sheet->photo()->url(), photoUrl);
  EXPECT_TRUE(sheet->photo()->showsPicture());
  EXPECT_FALSE(sheet->photo()->squareCorners());
  shoot(QStringLiteral("writeoff_sheet_with_photo_tablet_ru"));
  closeSheet(sheet);

  sheet = openSheetOf(cards[3]);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->reasonLabel(), nullptr) << "an unknown category: no reason";
  ASSERT_NE(sheet->photo(), nullptr) << "an empty link: the placeholder";
  EXPECT_FALSE(sheet->photo()->showsPicture());
  closeSheet(sheet);
}

TEST_F(WriteoffsPageTest, OnAPhoneTheSheetIsOneColumnWithASquarePhotoAndTheCardTakesItsShare) {
  WriteoffPhotos::cards().putDecoded(photoUrl, QImage::fromData(standin::ObjectStorageStandIn::demoPhotoJpeg(0, 280)));
  WriteoffPhotos::sheet().putDecoded(photoUrl, QImage::fromData(standin::ObjectStorageStandIn::demoPhotoJpeg(0, 800)));
  auto* page = open(QSize(400, 800), "en");
  ASSERT_TRUE(loaded(page));
  settle();
  EXPECT_EQ(page->appBar()->title(), QStringLiteral("Write-offs"));
  EXPECT_EQ(page->statsCard()->headerTexts(), (QStringList{"Name", "Qty", "Losses"}));
  EXPECT_EQ(page->statsCard()->width(), int(page->scrollArea()->viewport()->width() * 0.93));
  const auto cards = page->strip()->builtCards();
  ASSERT_GE(cards.size(), 3u);
  EXPECT_EQ(cards[0]->dateText(), QStringLiteral("09:05, 05 March"));
  shoot(QStringLiteral("writeoffs_page_phone_en"));
  auto* sheet = openSheetOf(cards[0]);
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->tabletLayout());
  ASSERT_NE(sheet->photo(), nullptr);
  EXPECT_TRUE(sheet->photo()->squareCorners());
  ASSERT_NE(sheet->reasonLabel(), nullptr);
  EXPECT_TRUE(sheet->reasonLabel()->text().startsWith(QStringLiteral("Reason: "))) << sheet->reasonLabel()->text().toStdString();
  shoot(QStringLiteral("writeoff_sheet_with_photo_phone_en"));
}

TEST_F(WriteoffsPageTest, RetailLossesAndTheirTotalFollowTheStaffMembersRight) {
  signInKassaAdmin(*state, Json{{"writeoffs", true}, {"writeoffsRetailPrices", true}}, "demo-staff-manager",
                   "Мария Управляющая");
  // This fixed answer takes the place of the three stored write-offs. Its entries cover a member
  // with the retail right three ways: losses alone, both figures, retail losses alone. The counts
  // 3 and 1.0 also show that the number's kind decides whether a decimal is printed.
  mobile.route("GET", QStringLiteral("/writeoff"),
               standin::jsonAnswer(Json{{"statusCode", 200}, {"writeoffs", Json::array()},
                                        {"writeoffsGrouped", {{"Томаты", {{"count", 2.5}, {"measurementItemName", "кг"}, {"losses", 150}}},
                                                              {"Сыр", {{"count", 3}, {"measurementItemName", "шт"}, {"losses", 1}, {"retailLosses", 1000.5}}},
                                                              {"Хлеб", {{"count", 1.0}, {"measurementItemName", "шт"}, {"retailLosses", 2000.25}}}}}}));
  auto* page = open();
  ASSERT_TRUE(loaded(page));
  settle();
  const auto& rows = page->statsCard()->rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].count, QStringLiteral("2.5 кг."));
  EXPECT_EQ(rows[0].losses, QStringLiteral("0.00 ₽")) << "the right and no retail losses";
  EXPECT_EQ(rows[1].count, QStringLiteral("3 шт."));
  EXPECT_EQ(rows[1].losses, QStringLiteral("1000.50 ₽"));
  EXPECT_EQ(rows[2].count, QStringLiteral("1.0 шт."));
  // 0 + 1000.5 + 2000.25 = 3000.75, rounded to 3001; the plain losses of 150 and 1 are left out.
  EXPECT_EQ(page->statsCard()->totalText(), QStringLiteral("3\u00A0001 ₽"));
  EXPECT_EQ(page->strip()->emptyLabel()->text(), QStringLiteral("Списаний нет 🤓"));
  EXPECT_TRUE(page->strip()->emptyLabel()->isVisible());

  // On a 400-pixel phone the figures keep to one line ("1000.50 ₽" wrapped in its fifth of the card).
  page = open(QSize(400, 800));
  ASSERT_TRUE(loaded(page));
  settle();
  const WriteoffsStatsCard* card = page->statsCard();
  // The header cell gives the height of one line. A wrapped cell would be about twice as high, so
  // 1.5 times separates the two. Rows 1 to 3 are the entries and row 4 is the total.
  const double line = card->cell(0, 2).height();
  for (std::size_t r = 1; r <= 4; ++r) {
    EXPECT_LT(card->cell(r, 1).height(), 1.5 * line) << "row " << r;
    EXPECT_LT(card->cell(r, 2).height(), 1.5 * line) << "row " << r;
  }
  shoot(QStringLiteral("writeoffs_stats_phone_ru"));
}

TEST_F(WriteoffsPageTest, AnEmptyOrFailedAnswerShowsBothEmptyTexts) {
  struct Case {
    const char* name;
    standin::HttpAnswer answer;
  };
  const Case cases[] = {
      {"empty", standin::jsonAnswer(Json{{"writeoffs", Json::array()}, {"writeoffsGrouped", Json::object()}})},
      {"HTTP 500", standin::jsonAnswer(Json{{"statusCode", 500}}, 500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mobile.route("GET", QStringLiteral("/writeoff"), c.answer);
    mobile.http().clearRequests();
    auto* page = open();
    // A failed load is counted like a successful one, so the HTTP 500 case reaches 1 as well.
    ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !page->isLoading() && page->loadCount() == 1; }, 100));
    settle();
    EXPECT_TRUE(page->strip()->emptyLabel()->isVisible());
    EXPECT_EQ(page->strip()->cardCount(), 0);
    EXPECT_TRUE(page->statsCard()->isVisible());
    EXPECT_TRUE(page->statsCard()->isEmptyCard());
    EXPECT_EQ(page->statsCard()->emptyText(), QStringLiteral("Списаний за этот период нет."));
    if (std::string(c.name) == "empty") shoot(QStringLiteral("writeoffs_page_empty_ru"));
    window.reset();
  }
}

TEST_F(WriteoffsPageTest, AnOrganizationChangeReloadsWithTheLoadingViewAndACancelledLoadLeavesIt) {
  auto* page = open();
  ASSERT_TRUE(loaded(page));
  settle();
  EXPECT_EQ(page->strip()->cardCount(), 4);
  MenuBottomLiquid* bar = page->menuBottom();
  ASSERT_NE(bar, nullptr);
  GlassPill* toggle = bar->toggleNamed(QStringLiteral("organizationToggle"));
  ASSERT_NE(toggle, nullptr);
  QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
  // Checked straight after the click, before the clock is advanced: the loading view has to come
  // with the click and not with the answer.
  EXPECT_TRUE(page->isLoading());
  EXPECT_TRUE(page->strip()->loadingIndicator()->isVisible());
  EXPECT_FALSE(page->statsCard()->isVisible());
  ASSERT_TRUE(loaded(page, 2));
  settle();
  const auto request = mobile.http().requestsTo(QStringLiteral("/writeoff")).back();
  EXPECT_EQ(request.query.queryItemValue(QStringLiteral("organizationId")), QStringLiteral("demo-org-1"));
  EXPECT_EQ(page->strip()->cardCount(), 3) << "the first organization's items";

  // Another list's load takes the shared slot while the page waits: the page keeps its cards.
  wo::setWriteoffFault(QStringLiteral("/writeoff"), {.delayMs = 3000});
  toggle = page->menuBottom()->toggleNamed(QStringLiteral("organizationToggle"));  // the bar was built anew
  ASSERT_NE(toggle, nullptr);
  QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
  ASSERT_TRUE(page->isLoading());
  settle(50);
  // A QCoro task starts running when it is called, so the transfers load begins at this line. The
  // task is kept and driven to its end at the bottom, so it is not left unfinished when the
  // fixture is torn down.
  QCoro::Task<ListLoad<stock::TransferList>> other = state->loadTransfers();
  // Only the end of loading is awaited, not a third counted load. Had the delayed answer been
  // shown, there would be 1 card for demo-org-2 or 4 for both organizations, so the 3 below proves
  // that the old cards stayed.
  ASSERT_TRUE(advanceFakeClockUntil(clock, [&] { return !page->isLoading(); }, 50));
  EXPECT_EQ(page->strip()->cardCount(), 3) << "what it showed stays";
  EXPECT_TRUE(page->statsCard()->isVisible());
  EXPECT_FALSE(page->strip()->loadingIndicator()->isVisible());
  driveOnFakeClock(clock, std::move(other));
}

TEST(WriteoffsTexts, StatisticsFiguresAndDates) {
  // A missing or null figure adds nothing. Without the retail flag a and b give 1000.5 + 2000.25;
  // with it a has no retailLosses and b has null, so only the 7 of c remains.
  const Json grouped = Json::parse(R"({"a":{"losses":1000.5},"b":{"losses":2000.25,"retailLosses":null},"c":{"retailLosses":7}})");
  EXPECT_EQ(writeoffs::totalLosses(grouped, false), 3000.75);
  EXPECT_EQ(writeoffs::totalLosses(grouped, true), 7);
  EXPECT_EQ(writeoffs::totalLosses(Json::object(), false), 0);
  // The total takes a currency code and turns it into the sign, while the row text is handed the
  // sign itself.
  EXPECT_EQ(writeoffs::totalLossesText(3000.75, QStringLiteral("RUB")), QStringLiteral("3\u00A0001 ₽"));
  EXPECT_EQ(writeoffs::groupedLossesText(150, QStringLiteral("₽")), QStringLiteral("150.00 ₽"));
  struct Count {
    const char* entry;
    const char* text;
  };
  // An integer 3 prints without decimals and a real 3.0 keeps one. A missing count becomes a dash,
  // and a missing unit leaves only the closing dot.
  const Count counts[] = {{R"({"count":2.5,"measurementItemName":"кг"})", "2.5 кг."},
                          {R"({"count":3,"measurementItemName":"шт"})", "3 шт."},
                          {R"({"count":3.0,"measurementItemName":"л"})", "3.0 л."},
                          {R"({"measurementItemName":"кг"})", "— кг."},
                          {R"({"count":1})", "1."}};
  for (const Count& c : counts) EXPECT_EQ(writeoffs::groupedCountText(Json::parse(c.entry)), QString::fromUtf8(c.text)) << c.entry;
  const struct {
    const char* mode;
    double factor;
  } widths[] = {{"phonePortrait", 0.93}, {"phoneLandscape", 0.85}, {"tabletPortrait", 0.95}, {"tabletLandscape", 0.97}};
  for (const auto& w : widths) EXPECT_EQ(writeoffs::statsCardWidthFactor(QString::fromLatin1(w.mode)), w.factor);
  // Russian needs the month in the form used after a day, мая and not май. The single-digit day,
  // hour and minute show that leading zeros are kept.
  const DateTime t = DateTime::local(2024, 5, 1, 7, 3, 0);
  EXPECT_EQ(writeoffs::writeoffDateText(t, QStringLiteral("ru"), u"HH:mm, dd MMMM"), QStringLiteral("07:03, 01 мая"));
  EXPECT_EQ(writeoffs::writeoffDateText(t, QStringLiteral("en"), u"dd MMMM, HH:mm"), QStringLiteral("01 May, 07:03"));
}

}  // namespace
}  // namespace zelmora::testing
