// The settings cards against the sign-in, the staff member's rights, the
// selected organization and the devices; the grid's columns; what the
// restore tells the user; the bundled sounds of both sound tables.

#include "components/sound_player.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "records/staff_member.h"
#include "screens/settings/customization_page.h"
#include "screens/settings/settings_cards.h"
#include "services/checks/check_guards.h"
#include "l10n/localization.h"
#include "support/app_state_fixture.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace zelmora::ui {
namespace {

using zelmora::testing::runVoidTask;

// Neither "courier" nor "cafeSettings" is in this list. "courier" takes cards away instead of
// adding them, so the courier case appends it by hand.
const QStringList kEveryModule = {"kassa",   "devices",   "menuRegistration", "schedule",  "checklists",
                                  "egais",   "production", "transfers",       "realizations", "shipments",
                                  "leftovers", "writeoffs", "orders",          "cloudExit"};

// Builds a sign-in, a staff member, an organization and devices directly in the state and asks
// settingsCardsFor for the cards. No page or grid is involved, so names, order and flags are
// checked as plain data.
class SettingsCardsTest : public zelmora::testing::AppStateFixture {
 protected:
  // A terminal sign-in is the token together with the organization's id; organization() below uses
  // the same "org-1", so its record is the selected one.
  void signInTerminal() {
    runVoidTask(state->saveTerminalTokenToStorage(QStringLiteral("terminal-token")));
    runVoidTask(state->setTerminalOrganization(QStringLiteral("org-1")));
  }
  // The number of prefixes matters: one cloud leaves the card for changing it disabled, two enable
  // it.
  void signInPhone(QStringList prefixes) {
    runVoidTask(state->setStaffToken(QStringLiteral("staff-token")));
    runVoidTask(state->setStaffAvailableCloudPrefixes(prefixes));
  }
  // Only the named modules get a key, set to true; the others are absent, not false. Each call
  // replaces the staff member, so no right carries over from the call before.
  void staff(const QStringList& modules) {
    Json access = Json::object();
    for (const QString& m : modules) access[m.toStdString()] = true;
    state->setAuthenticatedStaffMember(
        sales::StaffMember::fromJson(Json{{"_id", "s1"}, {"cloudPrefix", "demo"}, {"name", "Тест"}, {"roleId", "r1"}, {"accessModules", access}}));
  }
  void organization(bool draftDrinks) {
    state->setOrganizations(
        {sales::Organization::fromJson(Json{{"_id", "org-1"}, {"cloudPrefix", "demo"}, {"name", "Кафе"}, {"spotName", "Кафе"}, {"draftDrinksEnabled", draftDrinks}})});
  }
  // Replaces the device list. Ids follow the position, so two types give d1 and d2.
  void devices(const QStringList& types) {
    DeviceList list;
    int n = 0;
    for (const QString& type : types) {
      const QString id = QStringLiteral("d%1").arg(++n);
      list.push_back(sales::PrinterDevice::fromJson(Json{{"_id", id.toStdString()}, {"cloudPrefix", "demo"}, {"type", type.toStdString()}}, id));
    }
    state->setDevices(list);
  }
  // Computed from the state at each call, so a test may change a field and ask again without
  // sending a notice.
  std::vector<SettingsCard> cards() { return settingsCardsFor(*state, l10n::l10n(), {}); }
  QStringList names() {
    QStringList list;
    for (const SettingsCard& c : cards()) list << c.name;
    return list;
  }
  // The result points into _cards, which the next call overwrites, so a pointer must not be used
  // after another cardNamed().
  const SettingsCard* cardNamed(const QString& name) {
    _cards = cards();
    for (const SettingsCard& c : _cards)
      if (c.name == name) return &c;
    return nullptr;
  }
  std::vector<SettingsCard> _cards;
};

// Compares the full list of names in order for each kind of sign-in, and separately the names of
// the disabled cards, which are still shown.
TEST_F(SettingsCardsTest, TheCardsFollowTheRightsOfTheSignIn) {
  struct Case {
    const char* name;
    bool terminal;
    QStringList clouds;  // empty: no phone sign-in
    QStringList modules;
    QStringList deviceTypes;
    QStringList expected;
    QStringList disabled;
  };
  // Read the rows in pairs. With every right a terminal has 23 cards, and adding "courier" leaves
  // 12. Without "kassa" and "devices" the first two cards stay but are disabled. The last two rows
  // differ only in the sticker printer, which brings "МАРКИРОВКА СЫРЬЯ". The taps' card is absent
  // even with "egais", as no organization record is set here.
  const Case cases[] = {
      {"terminal, every right", true, {}, kEveryModule, {"STICKER_PRINTER"},
       {"КАССОВАЯ СМЕНА", "УСТРОЙСТВА", "ШТРИХКОДЫ ТОВАРОВ", "РАСПИСАНИЕ СМЕН", "ЧЕКИНЫ", "ЧЕКАУТЫ", "ЧЕК-ЛИСТЫ",
        "НАКЛАДНЫЕ ЕГАИС", "СПИСАНИЯ ЕГАИС", "МАРКИРОВКА СЫРЬЯ", "ПРОИЗВ-ВО", "ПЕРЕМЕЩЕНИЯ", "ОПТ. РЕАЛИЗАЦИИ",
        "ПОСТАВКИ", "ИНВЕНТАР-ИЯ", "СКЛАДСКИЕ ОСТАТКИ", "СПИСАНИЯ", "АРХИВ БРОНЕЙ", "АРХИВ ЗАКАЗОВ", "КУРЬЕРЫ",
        "НАСТРОЙКИ", "ЧИТАТЬ ДОКУ", "ВЫЙТИ"},
       {}},
      {"courier with every right", true, {}, kEveryModule + QStringList{"courier"}, {"STICKER_PRINTER"},
       {"КАССОВАЯ СМЕНА", "УСТРОЙСТВА", "РАСПИСАНИЕ СМЕН", "ЧЕКИНЫ", "ЧЕКАУТЫ", "ПОСТАВКИ", "СКЛАДСКИЕ ОСТАТКИ",
        "АРХИВ ЗАКАЗОВ", "КУРЬЕРЫ", "НАСТРОЙКИ", "ЧИТАТЬ ДОКУ", "ВЫЙТИ"},
       {}},
      {"terminal without kassa", true, {}, {"orders"}, {},
       {"КАССОВАЯ СМЕНА", "УСТРОЙСТВА", "ИНВЕНТАР-ИЯ", "АРХИВ БРОНЕЙ", "АРХИВ ЗАКАЗОВ", "КУРЬЕРЫ", "НАСТРОЙКИ",
        "ЧИТАТЬ ДОКУ"},
       {"КАССОВАЯ СМЕНА", "УСТРОЙСТВА"}},
      {"terminal without a staff member", true, {}, {}, {},
       {"КАССОВАЯ СМЕНА", "УСТРОЙСТВА", "ИНВЕНТАР-ИЯ", "НАСТРОЙКИ", "ЧИТАТЬ ДОКУ"},
       {"КАССОВАЯ СМЕНА", "УСТРОЙСТВА"}},
      {"phone sign-in, one cloud", false, {"demo"}, {"schedule"}, {},
       {"РАСПИСАНИЕ СМЕН", "ЧЕКИНЫ", "ЧЕКАУТЫ", "ИНВЕНТАР-ИЯ", "НАСТРОЙКИ", "ЧИТАТЬ ДОКУ", "СМЕНИТЬ ОБЛАКО", "ВЫЙТИ"},
       {"СМЕНИТЬ ОБЛАКО"}},
      {"phone sign-in, two clouds", false, {"demo", "other"}, {}, {},
       {"ИНВЕНТАР-ИЯ", "НАСТРОЙКИ", "ЧИТАТЬ ДОКУ", "СМЕНИТЬ ОБЛАКО", "ВЫЙТИ"},
       {}},
      {"production without a sticker printer", true, {}, {"kassa", "devices", "production"}, {"POS_PRINTER"},
       {"КАССОВАЯ СМЕНА", "УСТРОЙСТВА", "ПРОИЗВ-ВО", "ИНВЕНТАР-ИЯ", "НАСТРОЙКИ", "ЧИТАТЬ ДОКУ"},
       {}},
      {"production with a sticker printer", true, {}, {"kassa", "devices", "production"},
       {"POS_PRINTER", "STICKER_PRINTER"},
       {"КАССОВАЯ СМЕНА", "УСТРОЙСТВА", "МАРКИРОВКА СЫРЬЯ", "ПРОИЗВ-ВО", "ИНВЕНТАР-ИЯ", "НАСТРОЙКИ", "ЧИТАТЬ ДОКУ"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The state lives through the whole loop. Without this and the next line a terminal token from
    // an earlier row would still be there when the phone rows are checked.
    runVoidTask(state->removeCloudPrefixAndToken());
    state->setAuthenticatedStaffMember(nullptr);
    if (c.terminal) signInTerminal();
    if (!c.clouds.isEmpty()) signInPhone(c.clouds);
    // An empty list leaves no staff member at all, which is a different case from a member whose
    // rights are all missing.
    if (!c.modules.isEmpty()) staff(c.modules);
    // Called for an empty list too, since it has to clear the printers of the row before.
    devices(c.deviceTypes);
    EXPECT_EQ(names(), c.expected);
    QStringList disabled;
    for (const SettingsCard& card : cards())
      if (card.disabled) disabled << card.name;
    EXPECT_EQ(disabled, c.disabled);
  }
}

TEST_F(SettingsCardsTest, TheTapsCardNeedsTheRightAndAnOrganizationWithDraftDrinks) {
  struct Case {
    QStringList modules;
    bool draftDrinks;
    bool shown;
  };
  // Either "egais" or "cafeSettings" is enough, but the organization must serve draught drinks as
  // well. In the last row "courier" hides the card although both conditions are met.
  const Case cases[] = {
      {{"egais"}, true, true},
      {{"cafeSettings"}, true, true},
      {{"egais"}, false, false},
      {{"orders"}, true, false},
      {{"egais", "courier"}, true, false},
  };
  // Once is enough: the rows change only the staff member and the organization, and both helpers
  // replace the earlier record.
  signInTerminal();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modules.join(u',').toStdString());
    staff(c.modules);
    organization(c.draftDrinks);
    const SettingsCard* taps = cardNamed(QStringLiteral("КРАНЫ"));
    EXPECT_EQ(taps != nullptr, c.shown);
    // The rows that expect no card have nothing further to check and must not follow the null
    // pointer.
    if (taps) {
      EXPECT_EQ(taps->route, QString::fromLatin1(kTapsPage));
      ASSERT_NE(taps->organization, nullptr);
      EXPECT_EQ(taps->organization->id, QStringLiteral("org-1"));
    }
  }
}

// The counts are plain fields of the state, and each card must carry its own: 0 for transfers and
// 3 for realizations, so a mix-up of the two would show.
TEST_F(SettingsCardsTest, TransferAndRealizationCardsCarryTheirCounts) {
  signInTerminal();
  staff({"transfers", "realizations"});
  state->transfersNotificationCount = 0;
  state->realizationsNotificationCount = 3;
  EXPECT_EQ(cardNamed(QStringLiteral("ПЕРЕМЕЩЕНИЯ"))->notificationCount, 0);
  EXPECT_EQ(cardNamed(QStringLiteral("ОПТ. РЕАЛИЗАЦИИ"))->notificationCount, 3);
  // Only the documentation card acts by itself; the sign-out card has neither action nor page.
  for (const SettingsCard& c : cards()) {
    // An empty callback converts to false, so this demands one on the documentation card and none
    // on the others.
    EXPECT_EQ(bool(c.onTap), c.name == QStringLiteral("ЧИТАТЬ ДОКУ")) << c.name.toStdString();
    EXPECT_FALSE(c.isSignOut() && c.name != QStringLiteral("ВЫЙТИ"));
  }
}

// The shorter side picks the device and the orientation picks the columns: a tablet has 4 upright
// and 7 across, a phone 3 and 5. So 900x600 gives 7 while 900x599 gives 5. A square is not wider
// than high and counts as upright, hence 4 for 600x600.
TEST(SettingsGridColumns, SixHundredOnTheShortestSideIsATablet) {
  struct Case {
    int width, height, columns;
  };
  const Case cases[] = {{600, 900, 4}, {900, 600, 7}, {599, 900, 3}, {900, 599, 5},
                        {1280, 800, 7}, {800, 1280, 4}, {375, 667, 3}, {667, 375, 5}, {600, 600, 4}};
  for (const Case& c : cases) EXPECT_EQ(settingsGridColumns(c.width, c.height), c.columns) << c.width << "x" << c.height;
}

// Pins the exact text and the success flag for each way a restore can end. Only
// FallbackRestoreFailure::none counts as a success.
TEST(RestoreOutcome, EveryOutcomeHasAMessage) {
  using checks::FallbackRestoreFailure;
  struct Case {
    FallbackRestoreFailure failure;
    bool success;
    const char* text;
  };
  const Case cases[] = {
      {FallbackRestoreFailure::none, true, "Резервное восстановление завершено. Объединено чеков: 2 из 5."},
      {FallbackRestoreFailure::noOrganization, false, "Чеки не восстановлены: терминал не привязан к организации."},
      {FallbackRestoreFailure::noApiHost, false,
       "Чеки не восстановлены: адрес облака ещё не получен. Проверьте подключение к интернету."},
      {FallbackRestoreFailure::loadFailed, false,
       "Не удалось загрузить резервную копию чеков из облака. Проверьте подключение к интернету и повторите попытку."},
      {FallbackRestoreFailure::timedOut, false,
       "Облако не прислало резервную копию чеков за 60 секунд. Повторите попытку позже."},
      {FallbackRestoreFailure::localEditRecent, false,
       "Чеки не восстановлены: чек только что изменён. Повторите попытку через несколько секунд."},
      {FallbackRestoreFailure::operationsQueued, false,
       "Чеки не восстановлены: дождитесь синхронизации операций и повторите попытку."},
  };
  for (const Case& c : cases) {
    checks::FallbackRestoreOutcome outcome;
    outcome.failure = c.failure;
    // The counts are set for the failures too. Only the successful text uses them, as "2 из 5";
    // the others must read the same whatever the numbers are.
    outcome.received = 5;
    outcome.merged = 2;
    const RestoreReport report = restoreOutcomeMessage(outcome);
    EXPECT_EQ(report.success, c.success);
    EXPECT_EQ(report.text, QString::fromUtf8(c.text));
  }
}

// Opens each sound of both tables from the program's resources, so a table entry whose file was
// not bundled fails here and not silently on a device.
TEST(SoundAssets, EverySoundOfTheTablesIsBundled) {
  int bundled = 0;
  for (const auto* table : {&AppStateModel::notificationSounds(), &AppStateModel::beepSounds()}) {
    for (const SoundEntry& e : *table) {
      // An entry without a path has no file to look for.
      if (!e.path) continue;
      const QUrl url = soundAssetUrl(*e.path);
      ASSERT_TRUE(url.isValid()) << e.path->toStdString();
      // QFile wants the resource form with a leading colon: qrc:/assets/sounds/x.wav has the path
      // /assets/sounds/x.wav and becomes :/assets/sounds/x.wav.
      QFile file(QLatin1Char(':') + url.path());
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << url.toString().toStdString();
      // A WAVE file starts with "RIFF", four bytes of size and "WAVE", so the first 12 bytes must
      // begin with the one and end with the other.
      const QByteArray head = file.read(12);
      EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE")) << url.toString().toStdString();
      EXPECT_GT(file.size(), 1000);
      ++bundled;
    }
  }
  // Counts the entries with a path in both tables together, so a sound added to or taken from a
  // table changes this number. It also keeps the test from passing over empty tables.
  EXPECT_EQ(bundled, 11);
  // A path that climbs out of the sound folder and a name that is not bundled both give an invalid
  // address, which callers can test before playing.
  EXPECT_FALSE(soundAssetUrl(QStringLiteral("../secret.mp3")).isValid());
  EXPECT_FALSE(soundAssetUrl(QStringLiteral("missing.mp3")).isValid());
}

}  // namespace
}  // namespace zelmora::ui
