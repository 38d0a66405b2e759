// The settings page and the customization page, driven through the whole
// terminal against the stand-in cloud's demo venue: opened from the app bar,
// the cards of each staff member, sign-out, the language, the sounds, the
// restore's message, the update notices and the documentation link.

#include "ui/demo_venue_app_test.h"

#include "cloud/check_endpoints.h"
#include "cloud/demo_venue.h"
#include "components/app_bar.h"
#include "components/navigator.h"
#include "components/round_number_box_widget.h"
#include "components/tab_page.h"
#include "components/notification_badge.h"
#include "components/settings_status_card.h"
#include "components/sound_player.h"
#include "components/terminal_update_notice.h"
#include "components/trailing_buttons.h"
#include "components/url_launcher.h"
#include "components/warning_strip.h"
#include "l10n/localization.h"
#include "records/pending_operation.h"
#include "records/staff_member.h"
#include "screens/home/home_tab_bar.h"
#include "screens/home/platform_tab_scaffold.h"
#include "screens/login/login_page.h"
#include "screens/login/login_terminal_page.h"
#include "screens/settings/choice_sheet.h"
#include "screens/settings/customization_page.h"
#include "screens/settings/settings_item.h"
#include "screens/production/production_page.h"
#include "screens/settings/settings_page.h"
#include "screens/devices/devices_page.h"
#include "screens/settings/settings_placeholder_page.h"
#include "screens/stock/stock_document_pages.h"
#include "services/settings/maker_sites.h"
#include "support/notice_areas.h"
#include "support/paint_counter.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <map>

#include <nlohmann/json.hpp>

namespace zelmora::ui::testing {
namespace {

namespace demo = standin::demo;
using Shown = PlatformTabScaffold::Shown;

// Drives the real pages by clicks in a running app and records the addresses of sounds and links
// instead of playing or opening them. The helpers lead from the home tab to the settings page and
// from there to a card's page; the tests then check widgets, the store and the state.
class SettingsPageTest : public DemoSessionTest {
 protected:
  void SetUp() override {
    DemoSessionTest::SetUp();
    // The observer and the launcher below are global and capture this fixture, so TearDown has to
    // take both away again.
    SoundPlayer::setPlayObserver([this](const QUrl& url) { played << url.toString(); });
    setUrlLauncher([this](const QUrl& url) {
      opened << url.toString();
      // Returning true reports the address as opened, so when a test still sees the failure
      // message, the cause lies before the launcher.
      return true;
    });
  }
  // The app is closed first, while the observers are still in place. The sites and the cloud's
  // latest version are reset because tests here change them outside the fixture, where the next
  // test would find them.
  void TearDown() override {
    closeApp();
    SoundPlayer::setPlayObserver(nullptr);
    setUrlLauncher(nullptr);
    settings::setMakerSites(settings::MakerSites::defaults());
    demo::setCloudInformationField("latestVersion", nullptr);
    AppTest::TearDown();
  }

  // Clicks the settings button of the tab in view. Returns null when the button row or the page is
  // missing, so callers check the result before using it.
  SettingsPage* openSettings() {
    auto* row = app->home()->currentTabPage()->findChild<TrailingButtons*>();
    EXPECT_NE(row, nullptr);
    if (!row) return nullptr;
    click(row->settingsButton());
    waitFor([&] { return page<SettingsPage>() != nullptr; });
    // Lets the page's opening move on before a test clicks into it.
    advance(100);
    return page<SettingsPage>();
  }

  // The names in grid order. They stay Russian in each language and serve as keys; the translated
  // text is the item's title().
  QStringList cardNames(SettingsPage* settings) {
    QStringList names;
    for (SettingsItem* item : settings->grid()->items()) names << item->card().name;
    return names;
  }

  // The ASSERT leaves only this helper, not the test that called it. A missing card therefore
  // shows up again in the caller's next check.
  void tapCard(SettingsPage* settings, const char* russianName) {
    SettingsItem* item = settings->grid()->itemNamed(QString::fromUtf8(russianName));
    ASSERT_NE(item, nullptr) << russianName;
    // A card scrolled out of the viewport could not take the click.
    settings->grid()->scrollArea()->ensureWidgetVisible(item);
    zelmora::testing::pumpEvents();
    click(item);
    advance(200, 20);
  }
  // The manager signed in, the settings page, then its customization card.
  CustomizationPage* openCustomization() {
    signInAt(demo::manager.pin);
    // A fatal failure inside signInAt() ends only that function. ASSERT_NO_FATAL_FAILURE cannot
    // stand here because it returns nothing, while this helper has to return a pointer.
    if (HasFatalFailure()) return nullptr;
    SettingsPage* settings = openSettings();
    if (!settings) return nullptr;
    tapCard(settings, "НАСТРОЙКИ");
    return page<CustomizationPage>();
  }

  void shoot(const char* name) {
    // Gives running animations time to end, so the picture shows the page at rest.
    advance(300, 50);
    zelmora::testing::saveScreenshot(window.get(), QString::fromLatin1(name));
  }

  // In the order of the calls, so a test can compare the whole list and notice a sound or link too
  // many.
  QStringList played;
  QStringList opened;
};

// One walk through the manager's page: its header and lines, a count on a card, three cards that
// open real pages, and the link to the privacy policy. Each opened page is popped before the next
// card is clicked.
TEST_F(SettingsPageTest, TheAppBarOpensTheSettingsOfTheManagerAndACardOpensItsPage) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  SettingsPage* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(app->navigator()->top()->name(), QStringLiteral("/settings"));
  EXPECT_EQ(settings->appBar()->title(), QStringLiteral("Управление заведением"));
  // Only some names are required here; the exact lists for each set of rights are checked without
  // a page in the cards' own tests.
  const QStringList names = cardNames(settings);
  for (const char* n : {"КАССОВАЯ СМЕНА", "УСТРОЙСТВА", "ШТРИХКОДЫ ТОВАРОВ", "ПЕРЕМЕЩЕНИЯ", "НАСТРОЙКИ",
                        "ЧИТАТЬ ДОКУ", "ВЫЙТИ"})
    EXPECT_TRUE(names.contains(QString::fromUtf8(n))) << n;
  // Seven columns is the layout of a tablet lying on its side.
  EXPECT_EQ(settings->grid()->columns(), 7);
  EXPECT_EQ(settings->grid()->cloudLine()->text(), QStringLiteral("Облако <b>demo</b>"));
  EXPECT_EQ(settings->grid()->versionLine()->text(), QStringLiteral("Версия 17.7.2"));
  // The cloud announces no newer version in this test, so the grid has no update card.
  EXPECT_EQ(settings->grid()->updateCard(), nullptr);
  shoot("settings_page_ru");

  // A transfer count shows on its card's bubble.
  state->transfersNotificationCount = 4;
  // The count is a plain field, so the grid learns of the change only through the notice.
  state->notify();
  advance(100);
  // The badge wraps the card, so it is reached as the item's parent.
  auto* badge = qobject_cast<NotificationBadge*>(settings->grid()->itemNamed(QStringLiteral("ПЕРЕМЕЩЕНИЯ"))->parentWidget());
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->bubbleText(), QStringLiteral("4"));

  // "УСТРОЙСТВА" opens the devices page through its builder.
  tapCard(settings, "УСТРОЙСТВА");
  ASSERT_NE(page<DevicesPage>(), nullptr);
  // The route's name is checked besides the page's type, because the navigator knows pages by that
  // name.
  EXPECT_EQ(app->navigator()->top()->name(), QStringLiteral("DevicesPage"));
  app->navigator()->pop();
  advance(100);

  // "ПЕРЕМЕЩЕНИЯ" opens the transfers page.
  tapCard(settings, "ПЕРЕМЕЩЕНИЯ");
  ASSERT_NE(page<TransfersPage>(), nullptr);
  EXPECT_EQ(app->navigator()->top()->name(), QStringLiteral("TransfersPage"));
  app->navigator()->pop();
  advance(100);

  // "ПРОИЗВ-ВО" opens the production page.
  tapCard(settings, "ПРОИЗВ-ВО");
  ASSERT_NE(page<ProductionPage>(), nullptr);
  EXPECT_EQ(app->navigator()->top()->name(), QStringLiteral("ProductionPage"));

  // The privacy policy in the account's language.
  app->navigator()->pop();
  advance(100);
  // Emitting the label's signal takes the place of a click on the link. The size of 1 below also
  // shows that none of the cards opened an address before.
  Q_EMIT settings->grid()->privacyLink()->linkActivated(QStringLiteral("privacy"));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened.front().endsWith(QStringLiteral("/ru/"))) << opened.front().toStdString();
}

// A click is a press and a release on the same widget. If a notice between the two replaced the
// card, the release would reach a new object and nothing would open.
TEST_F(SettingsPageTest, ACardPressedWhileTheGridChangesStillOpensItsPage) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  SettingsPage* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  // A QPointer turns null when its widget is deleted, so the test can tell a kept card from a new
  // one without touching freed memory.
  QPointer<SettingsItem> production = settings->grid()->itemNamed(QStringLiteral("ПРОИЗВ-ВО"));
  QPointer<SettingsItem> transfers = settings->grid()->itemNamed(QStringLiteral("ПЕРЕМЕЩЕНИЯ"));
  ASSERT_TRUE(production && transfers);

  // The finger is down when a sync brings a new transfer count and the staff member loses a right.
  QTest::mousePress(production, Qt::LeftButton);
  // Added to the present value, so the count changes whatever the venue started with.
  state->transfersNotificationCount += 3;
  // The member is taken as JSON, one right is switched off and the record is built again; the
  // other rights stay, so only one card should leave.
  Json access = state->getAuthenticatedStaffMember()->toJson()["accessModules"];
  access["realizations"] = false;
  Json member = state->getAuthenticatedStaffMember()->toJson();
  member["accessModules"] = access;
  state->setAuthenticatedStaffMember(sales::StaffMember::fromJson(member));
  state->notify();
  advance(100);
  // Proves that the grid did change while the finger was down. Without it the checks on the
  // surviving cards would mean little.
  EXPECT_EQ(settings->grid()->itemNamed(QStringLiteral("ОПТ. РЕАЛИЗАЦИИ")), nullptr);
  ASSERT_TRUE(production) << "the pressed card outlives the grid's rebuild";
  EXPECT_EQ(settings->grid()->itemNamed(QStringLiteral("ПРОИЗВ-ВО")), production.data());
  ASSERT_TRUE(transfers);
  EXPECT_EQ(settings->grid()->itemNamed(QStringLiteral("ПЕРЕМЕЩЕНИЯ")), transfers.data());
  auto* badge = qobject_cast<NotificationBadge*>(transfers->parentWidget());
  ASSERT_NE(badge, nullptr);
  // The kept card must still take the new count: it is updated in place, not left as it was.
  EXPECT_EQ(badge->count(), state->transfersNotificationCount);

  // Completes the click on the card that received the press.
  QTest::mouseRelease(production, Qt::LeftButton);
  advance(200, 20);
  ASSERT_NE(page<ProductionPage>(), nullptr);
}

// The page left open: notices that change no card paint no card and leave the grid scrolled
// where it was; a count that changes repaints its own card, not the grid.
TEST_F(SettingsPageTest, ANoticeThatChangesNoCardPaintsNoCard) {
  signInAt(demo::manager.pin);
  SettingsPage* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  // Every card first: the taps' card comes with the venue's draught lines, a load of its own,
  // and a card that comes moves the ones after it.
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return settings->grid()->itemNamed(QStringLiteral("КРАНЫ")) != nullptr; }));
  advance(300, 50);
  QScrollBar* bar = settings->grid()->scrollArea()->verticalScrollBar();
  // Halfway down, so that a jump to the top or the bottom would both show.
  bar->setValue(bar->maximum() / 2);
  const int scrolled = bar->value();
  // Watches the card widgets one by one, so a repaint can be traced to the card's name.
  zelmora::testing::PaintCounter paints;
  std::map<QString, QPointer<SettingsItem>> items;
  for (SettingsItem* item : settings->grid()->items()) {
    items[item->card().name] = item;
    paints.watch(item);
  }
  // Guards against a nearly empty grid, over which the checks below would pass without saying
  // anything.
  ASSERT_GE(items.size(), 20u);
  // Names of the cards painted since the last reset. A card that was deleted is skipped here; the
  // lookup by name further down would find it replaced.
  auto painted = [&] {
    QStringList names;
    for (const auto& [name, item] : items)
      if (item && paints.count(item) > 0) names << name;
    return names;
  };
  // Settled first: on a busy machine the page's first paints and passes may still be coming.
  for (int turn = 0; turn < 20; ++turn) {
    paints.reset();
    advance(200, 50);
    // Ends at the first turn without a paint. After twenty restless turns the test goes on anyway
    // and the strict check below decides.
    if (painted().isEmpty()) break;
  }
  paints.reset();
  // Two kinds of notice: one that names no area, and one for the queue and the checks alone.
  state->notify();
  state->notify(area::queue | area::checks);
  advance(300, 50);
  EXPECT_EQ(painted(), QStringList{});
  // Besides not being painted, each card must be the same object as before; a rebuilt grid would
  // give new ones.
  for (const auto& [name, item] : items) EXPECT_EQ(settings->grid()->itemNamed(name), item.data()) << name.toStdString();
  EXPECT_EQ(bar->value(), scrolled);

  // Changes what one card shows, the counterpart to the notices above that change nothing.
  state->transfersNotificationCount += 2;
  state->notify();
  advance(300, 50);
  // Its card, and at most the neighbour its grown bubble reaches over.
  const QStringList repainted = painted();
  EXPECT_TRUE(repainted.contains(QStringLiteral("ПЕРЕМЕЩЕНИЯ"))) << repainted.join(u',').toStdString();
  // "ПЕРЕМЕЩЕНИЯ" is one of them, so at most one other card may be painted. A repaint of the whole
  // grid would give twenty or more.
  EXPECT_LE(repainted.size(), 2) << repainted.join(u',').toStdString();
  EXPECT_EQ(bar->value(), scrolled);
}

// The grid hears only the areas its cards read; a notice of one of them that changes no card keeps
// every card the same object and the grid where it was scrolled.
TEST_F(SettingsPageTest, TheGridHearsOnlyTheAreasItsCardsRead) {
  signInAt(demo::manager.pin);
  SettingsPage* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(waitWhileTickingAnswered([&] { return settings->grid()->itemNamed(QStringLiteral("КРАНЫ")) != nullptr; }));
  advance(300, 50);
  QScrollBar* bar = settings->grid()->scrollArea()->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  const int scrolled = bar->value();
  // Kept by position and not by name, so that the comparison below also notices cards that changed
  // places.
  std::vector<QPointer<SettingsItem>> items;
  for (SettingsItem* item : settings->grid()->items()) items.emplace_back(item);
  ASSERT_GE(items.size(), 20u);
  // An exact list: an area added to or dropped from the grid's subscription fails here, and the
  // expected list has to follow the areas the cards read.
  EXPECT_EQ(zelmora::testing::areasHeard(*state, settings->grid()),
            (QStringList{"session", "references", "devices", "staff"}));
  const QList<SettingsItem*> now = settings->grid()->items();
  // Compared before the loop, which uses the old list's indexes on the new one.
  ASSERT_EQ(now.size(), qsizetype(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(now[qsizetype(i)], items[i].data()) << i;
  EXPECT_EQ(bar->value(), scrolled);
}

// Uses the exact list and not a selection, as the point is also which cards are missing.
TEST_F(SettingsPageTest, ACourierSeesOnlyTheCardsOfACourier) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::courier.pin));
  SettingsPage* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  // The demo courier has no module besides the courier's own: the terminal's two cards show faded.
  EXPECT_EQ(cardNames(settings), (QStringList{QStringLiteral("КАССОВАЯ СМЕНА"), QStringLiteral("УСТРОЙСТВА"),
                                               QStringLiteral("НАСТРОЙКИ"), QStringLiteral("ЧИТАТЬ ДОКУ")}));
  SettingsItem* shift = settings->grid()->itemNamed(QStringLiteral("КАССОВАЯ СМЕНА"));
  EXPECT_TRUE(shift->card().disabled);
  // Taken before the click, so an opened page would show as one route more, whatever its type.
  const auto routes = app->navigator()->routes().size();
  click(shift);
  advance(200, 20);
  EXPECT_EQ(app->navigator()->routes().size(), routes);  // a faded card opens nothing
  EXPECT_DOUBLE_EQ(shift->pressScale(), 1.0);             // but grew back after the press
  shoot("settings_page_courier");
}

// On 375x667 the shorter side is under 600 and the screen stands upright, which gives three
// columns. The cards must switch to their phone layout along with it.
TEST_F(SettingsPageTest, OnAPhoneTheGridHasThreeColumnsOfSmallTitles) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin, {375, 667}));
  SettingsPage* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->grid()->columns(), 3);
  EXPECT_TRUE(settings->grid()->items().front()->isPhoneLayout());
  shoot("settings_page_phone");
}

TEST_F(SettingsPageTest, TheSettingsPageInArabic) {
  // Stored before the sign-in starts the app, so the pages are built in Arabic from the start and
  // not changed over later.
  put("interfaceLanguage", "ar-AE");
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  SettingsPage* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->appBar()->title(), l10n::l10n(settings).terminal41254b0355());
  // The line above compares the title with the page's own translation, which would hold for
  // Russian too. This one makes sure the language really changed.
  EXPECT_NE(settings->appBar()->title(), QStringLiteral("Управление заведением"));
  // The card is still found by its Russian name; only the title it shows is translated.
  EXPECT_EQ(settings->grid()->itemNamed(QStringLiteral("ВЫЙТИ"))->title(), QStringLiteral("خروج"));
  EXPECT_EQ(settings->layoutDirection(), Qt::RightToLeft);
  shoot("settings_page_ar");
}

// Presses the sign-out card three times: declined, accepted while an operation is still queued,
// and accepted with an empty queue. Only the last may end the session.
TEST_F(SettingsPageTest, SignOutWaitsForQueuedOperationsAndThenEndsOnTheSignInPage) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  SettingsPage* settings = openSettings();
  ASSERT_NE(settings, nullptr);

  // Declining leaves everything as it was.
  tapCard(settings, "ВЫЙТИ");
  EXPECT_EQ(dialogMessage(), QStringLiteral("Вы уверены, что хотите выйти из облака?"));
  pressInDialog(QStringLiteral("Нет, отмена"));
  // The same page object, not a new one: declining does not leave the page.
  EXPECT_EQ(page<SettingsPage>(), settings);

  // Puts an operation into the queue, which is what holds the sign-out back after the user has
  // confirmed it.
  queueOperationOfThisTerminal();
  tapCard(settings, "ВЫЙТИ");
  pressInDialog(QStringLiteral("Да"));
  advance(200);
  EXPECT_EQ(dialogMessage(), QStringLiteral("Пожалуйста, дождитесь синхронизации операций."));
  // The refusal must come before anything is removed, so the token is still in the store while the
  // message is shown.
  EXPECT_EQ(stored("terminalToken"), Json(demo::terminalToken));
  pressInDialog(QStringLiteral("ОК"));  // Cyrillic
  EXPECT_EQ(page<SettingsPage>(), settings);

  // Empties the queue directly, without sending the operation, so the next attempt is no longer
  // held back.
  zelmora::testing::runVoidTask(state->wipeAllPendingOperations());
  tapCard(settings, "ВЫЙТИ");
  pressInDialog(QStringLiteral("Да"));
  // The sign-out writes the store and may wait for a sync pass in flight: room for a busy machine.
  ASSERT_TRUE(waitWhileTicking([&] { return page<LoginPage>() != nullptr; }, 1500));
  EXPECT_EQ(page<SettingsPage>(), nullptr);
  // Reaching the sign-in page is not enough: with the token left in the store the terminal would
  // still hold its session.
  EXPECT_FALSE(stored("terminalToken").has_value());
}

// Makes three choices on one page: a sound, silence and a language. Each goes through a sheet that
// closes by itself, and only then are the store, the state and the row compared.
TEST_F(SettingsPageTest, TheCustomizationPageStoresTheSoundsAndRebuildsTheAppInEnglish) {
  CustomizationPage* custom = openCustomization();
  ASSERT_NE(custom, nullptr);
  advance(200);
  // A fresh device: the defaults, in grey.
  EXPECT_EQ(custom->notificationSoundRow()->value(), QStringLiteral("Звук по умолчанию"));
  // Grey marks a row on which nothing has been chosen, not one that is disabled: the click below
  // opens its sheet.
  EXPECT_TRUE(custom->notificationSoundRow()->isMuted());
  EXPECT_EQ(custom->grammUnitRow()->value(), QStringLiteral("По умолчанию"));
  EXPECT_TRUE(custom->grammUnitRow()->isMuted());
  EXPECT_EQ(custom->languageRow()->value(), QStringLiteral("Русский"));
  shoot("customization_page");

  click(custom->notificationSoundRow());
  advance(300, 50);
  ChoiceSheet* sheet = custom->openSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->title(), QStringLiteral("Звук уведомления о новом заказе"));
  ASSERT_EQ(sheet->entries().size(), 11);
  EXPECT_EQ(sheet->entries().at(4)->text(), QStringLiteral("Звоночек"));
  shoot("customization_sound_sheet");
  click(sheet->entries().at(4));
  // Waited for before the stored value is read, as the sheet closes only once the choice is saved.
  ASSERT_TRUE(waitFor([&] { return custom->openSheet() == nullptr; }));
  // The list has exactly one address: choosing an entry plays its sound once, as a sample for the
  // user.
  EXPECT_EQ(played, QStringList{QStringLiteral("qrc:/assets/sounds/order_notification_bell.wav")});
  EXPECT_EQ(stored("orderNotificationSoundTechnicalName"), Json("bell"));
  EXPECT_EQ(state->orderNotificationSoundTechnicalName(), QStringLiteral("bell"));
  EXPECT_EQ(custom->notificationSoundRow()->value(), QStringLiteral("Звоночек"));
  EXPECT_FALSE(custom->notificationSoundRow()->isMuted());

  // "Без звука" plays nothing and is stored.
  played.clear();
  click(custom->beepSoundRow());
  advance(300, 50);
  ASSERT_NE(custom->openSheet(), nullptr);
  click(custom->openSheet()->entries().at(0));
  ASSERT_TRUE(waitFor([&] { return custom->openSheet() == nullptr; }));
  EXPECT_TRUE(played.isEmpty());
  // Silence is a stored choice of its own and not the absence of one, which would bring back the
  // default sound.
  EXPECT_EQ(stored("beepSoundTechnicalName"), Json("no_sound"));

  // English rebuilds the app: this page, the settings page below it and the home's tabs.
  click(custom->languageRow());
  advance(300, 50);
  sheet = custom->openSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->entries().size(), 9);
  // The sheet marks the language in use. Here that is the sixth of nine entries, counted from 0 as
  // 5.
  ASSERT_EQ(sheet->defaultEntry(), 5);  // Русский
  click(sheet->entries().at(1));        // English (UK)
  ASSERT_TRUE(waitFor([&] { return custom->openSheet() == nullptr; }));
  advance(200);
  EXPECT_EQ(stored("interfaceLanguage"), Json("en-GB"));
  // The same page object answers in English, so the rebuild translates an open page in place
  // instead of replacing it.
  EXPECT_EQ(custom->appBar()->title(), QStringLiteral("Settings"));
  EXPECT_EQ(custom->languageRow()->value(), QStringLiteral("English (UK)"));
  EXPECT_EQ(custom->notificationSoundRow()->value(), QStringLiteral("Little bell"));
  // Searched in the whole window, since the settings page lies underneath the customization page
  // at this point.
  auto* settings = window->findChild<SettingsPage*>();
  ASSERT_NE(settings, nullptr);
  // The settings page below, hidden meanwhile, is in English once shown again.
  Navigator* navigator = Navigator::of(custom);
  ASSERT_NE(navigator, nullptr);
  // Removes the route that belongs to the customization page by looking it up, and so uncovers the
  // settings page.
  navigator->popRoute(navigator->routeOf(custom));
  advance(600);
  EXPECT_EQ(settings->appBar()->title(), l10n::l10n(settings).terminal41254b0355());
  EXPECT_NE(settings->appBar()->title(), QStringLiteral("Управление заведением"));
  QStringList tabs;
  for (const auto& item : app->home()->tabBar()->items()) tabs << item.label;
  // The home's tabs are built apart from the pages, so they are checked on their own: no Russian
  // label may be left.
  EXPECT_FALSE(tabs.contains(QStringLiteral("Касса"))) << tabs.join(u',').toStdString();
}

// Runs the restore twice against the test cloud, first without a file and then with an empty one.
// Both must end in a dialog and give the button back.
TEST_F(SettingsPageTest, TheRestoreSaysWhatTheCheckRestoreDid) {
  CustomizationPage* custom = openCustomization();
  ASSERT_NE(custom, nullptr);

  // No file prepared: the failure is reported, not swallowed.
  standin::cloudChecks(mobile).fallbackHasFile = false;
  click(custom->restoreButton());
  // Checked right after the click, before any time passes: the button is off while a restore runs,
  // so a second one cannot be started beside it.
  EXPECT_FALSE(custom->restoreButton()->isEnabled());
  ASSERT_TRUE(waitWhileTicking([&] { return topDialog() != nullptr; }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Не удалось загрузить резервную копию чеков из облака. Проверьте "
                                            "подключение к интернету и повторите попытку."));
  // The button is back while the dialog is still open; it does not wait for the user to close the
  // message.
  EXPECT_TRUE(custom->restoreButton()->isEnabled());
  pressInDialog(QStringLiteral("ОК"));  // Cyrillic

  // A file with nothing new: the number merged.
  standin::cloudChecks(mobile).fallbackHasFile = true;
  click(custom->restoreButton());
  ASSERT_TRUE(waitWhileTicking([&] { return topDialog() != nullptr; }));
  // Nothing received and nothing merged is a success with the counts 0 and 0, not a failure.
  EXPECT_EQ(dialogMessage(), QStringLiteral("Резервное восстановление завершено. Объединено чеков: 0 из 0."));
  EXPECT_TRUE(custom->restoreButton()->isEnabled());
}

TEST_F(SettingsPageTest, TheUpdateCardAndTheUpdateStripShowANewerVersion) {
  // Set before the sign-in, so the app gets it with the cloud information it loads. 17.8.0 is
  // greater than the installed 17.7.2.
  demo::setCloudInformationField("latestVersion", "17.8.0");
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  SettingsPage* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  // The card is created only after the cloud's answer has arrived, so its absence at first is
  // normal.
  ASSERT_TRUE(waitWhileTicking([&] { return settings->grid()->updateCard() != nullptr; }));
  SettingsStatusCard* card = settings->grid()->updateCard()->card();
  EXPECT_EQ(card->titleText(), QStringLiteral("Доступно обновление!"));
  EXPECT_EQ(card->valueText(), QStringLiteral("Версия 17.8.0"));
  EXPECT_EQ(card->lineText(), QStringLiteral("Установлена версия 17.7.2"));
  // The card only informs: it has no further text and no button that would start an update.
  EXPECT_FALSE(card->hasDetail());
  EXPECT_FALSE(card->hasAction());
  shoot("settings_update_card");

  // The strip, as the order page shows it above its content.
  QWidget host;
  host.resize(700, 120);
  auto* column = new QVBoxLayout(&host);
  column->setContentsMargins(0, 0, 0, 0);
  // The spaces around the number are trimmed, as the label below shows "17.8.0!" without them.
  auto* strip = new TerminalUpdateStrip(QStringLiteral(" 17.8.0 "));
  // The installed version itself. It is not newer, so this widget has no strip and a height of 0
  // and takes no room in the column.
  auto* none = new TerminalUpdateStrip(QStringLiteral("17.7.2"));
  column->addWidget(strip);
  column->addWidget(none);
  column->addStretch(1);
  host.show();
  zelmora::testing::pumpEvents();
  ASSERT_NE(strip->strip(), nullptr);
  EXPECT_EQ(strip->strip()->label()->text(), QStringLiteral("Доступна новая версия: 17.8.0!"));
  EXPECT_EQ(none->strip(), nullptr);
  EXPECT_EQ(none->height(), 0);
  zelmora::testing::saveScreenshot(&host, QStringLiteral("update_strip"));
}

// The same card is tapped with a site that can be opened and with one that cannot. Success leaves
// no dialog; a failure names the address, so the user can type it into a browser.
TEST_F(SettingsPageTest, TheDocumentationCardOpensTheSiteOrSaysWhereToFindIt) {
  ASSERT_NO_FATAL_FAILURE(signInAt(demo::manager.pin));
  SettingsPage* settings = openSettings();
  ASSERT_NE(settings, nullptr);
  tapCard(settings, "ЧИТАТЬ ДОКУ");
  // One documentation site: the one whose links open from the assistant's answers.
  EXPECT_EQ(opened, QStringList{QStringLiteral("https://docs.zelmora.online/")});
  EXPECT_EQ(topDialog(), nullptr);

  // Replaces the site for the whole program; TearDown puts the defaults back. This text is not a
  // full web address.
  settings::setMakerSites({QStringLiteral("docs.example/../x")});
  tapCard(settings, "ЧИТАТЬ ДОКУ");
  ASSERT_TRUE(waitFor([&] { return topDialog() != nullptr; }));
  EXPECT_EQ(dialogMessage(), QStringLiteral("Не удалось открыть документацию. Откройте docs.example/../x в браузере."));
  // Still only the first link: the unusable address never reached the launcher, which would have
  // recorded it and reported success.
  EXPECT_EQ(opened.size(), 1);
}

}  // namespace
}  // namespace zelmora::ui::testing
