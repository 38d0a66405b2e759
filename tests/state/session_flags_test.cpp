/*
 * Checks the settings the session keeps in cloudInformationBox, its change notices and its static
 * lookups for layout, sounds and taxes. The boolean flags run through one table that pairs a store
 * key with a getter and a setter, so the same steps cover each row. Setters and box writes are
 * coroutines, and runVoidTask runs them before the next read. Several tests look at both the
 * getter and the raw box entry, because a getter alone can't show whether a value is stored as
 * false or missing.
 */
#include "support/app_state_fixture.h"

#include "state/session/app_state_model_session.h"
#include "services/store/box.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

// One row ties a store key to the getter and setter that must use it. A flag is covered by these
// tests only if it has a row in the table below.
struct FlagCase {
  const char* key;
  bool (AppStateSession::*get)() const;
  // The setter takes an optional while the getter returns a plain bool: nullopt means "remove the
  // key", and the getter then answers false.
  QCoro::Task<void> (AppStateSession::*set)(std::optional<bool>);
};

const FlagCase flagCases[] = {
    {"terminalDisplayMode", &AppStateSession::terminalDisplayModeEnabled,
     &AppStateSession::setTerminalDisplayModeEnabled},
    {"terminalOpenCashDrawer", &AppStateSession::terminalOpenCashDrawerEnabled,
     &AppStateSession::setTerminalOpenCashDrawerEnabled},
    {"terminalPrintPrecheck", &AppStateSession::terminalPrintPrecheckEnabled,
     &AppStateSession::setTerminalPrintPrecheckEnabled},
    {"terminalPrintProductInformationOnFiscalCheck",
     &AppStateSession::terminalPrintProductInformationOnFiscalCheckEnabled,
     &AppStateSession::setTerminalPrintProductInformationOnFiscalCheckEnabled},
    {"terminalPrintElectronicQueueNumberOnFiscalCheck",
     &AppStateSession::terminalPrintElectronicQueueNumberOnFiscalCheckEnabled,
     &AppStateSession::setTerminalPrintElectronicQueueNumberOnFiscalCheckEnabled},
    {"terminalCanGrabOrdersFromAllOrganizations", &AppStateSession::terminalCanGrabOrdersFromAllOrganizations,
     &AppStateSession::setTerminalCanGrabOrdersFromAllOrganizations},
    {"terminalCanEditAvailabilityForAllOrganizations", &AppStateSession::terminalCanEditAvailabilityForAllOrganizations,
     &AppStateSession::setTerminalCanEditAvailabilityForAllOrganizations},
    {"terminalUseTableMode", &AppStateSession::tableModeOn, &AppStateSession::setTableModeOn},
    {"terminalAllowWriteoffsWithoutPhoto", &AppStateSession::terminalAllowWriteoffsWithoutPhoto,
     &AppStateSession::setTerminalAllowWriteoffsWithoutPhoto},
};

// Hands each table row to a check together with the shared box and session. The rows run one after
// another on the same box, so a check has to remove its key before it returns.
class SessionFlagsTest : public AppStateFixture {
 protected:
  // Runs `check(flag, key, info, session)` for every flag, traced by its key.
  template <typename Check>
  void forEveryFlag(Check check) {
    store::Box& info = box("cloudInformationBox");
    AppStateSession& session = *state;
    for (const FlagCase& c : flagCases) {
      // Adds the key to failure messages, since the assertions inside the check are the same lines
      // for each flag.
      SCOPED_TRACE(c.key);
      check(c, QString::fromLatin1(c.key), info, session);
    }
  }
};

TEST_F(SessionFlagsTest, EveryFlagReadsItsOwnKeyAndTrueOnlyForAStoredTrue) {
  forEveryFlag([](const FlagCase& c, const QString& key, store::Box& info, AppStateSession& session) {
    // Each flag goes through absent, true, false and absent again, starting from a box without its
    // key.
    EXPECT_FALSE((session.*c.get)());
    runVoidTask((session.*c.set)(true));
    EXPECT_EQ(info.get(key), store::Value(true));
    EXPECT_TRUE((session.*c.get)());
    runVoidTask((session.*c.set)(false));
    // A stored false and a missing key give the same getter result, so the box itself is compared
    // here.
    EXPECT_EQ(info.get(key), store::Value(false));
    EXPECT_FALSE((session.*c.get)());
    runVoidTask((session.*c.set)(std::nullopt));
    // nullopt deletes the entry instead of storing an empty value.
    EXPECT_FALSE(info.containsKey(key));
    EXPECT_FALSE((session.*c.get)());
  });
  // Only the one key of each flag was touched.
  EXPECT_EQ(box("cloudInformationBox").length(), 0);
}

TEST_F(SessionFlagsTest, AStoredNonFlagFailsEveryGetterButTheWriteOffOne) {
  forEveryFlag([](const FlagCase& c, const QString& key, store::Box& info, AppStateSession& session) {
    // The text "true" and the number 1 look like a set flag but are not converted: only a stored
    // boolean is accepted.
    for (const store::Value& stored : {store::Value("true"), store::Value(1)}) {
      runVoidTask(info.safePut(key, stored));
      // This getter answers false for a value of the wrong type, where the others throw
      // SessionValueError. Any change to the shared reading of flags has to keep that difference.
      if (QString::fromLatin1(c.key) == QStringLiteral("terminalAllowWriteoffsWithoutPhoto")) {
        EXPECT_FALSE((session.*c.get)());
      } else {
        // The cast only discards the result; the exception is what is being checked.
        EXPECT_THROW((void)(session.*c.get)(), SessionValueError);
      }
    }
    // Removes the wrong-typed value, so that no later read of this flag meets it.
    runVoidTask(info.safeDelete(key));
  });
}

TEST_F(SessionFlagsTest, DisplayModeTerminalIdIsATextOrNone) {
  EXPECT_EQ(state->getDisplayModeTerminalId(), std::nullopt);
  runVoidTask(state->setDisplayModeTerminalId(QStringLiteral("t7")));
  EXPECT_EQ(box("cloudInformationBox").get(QStringLiteral("displayModeTerminalId")), store::Value("t7"));
  EXPECT_EQ(state->getDisplayModeTerminalId(), QStringLiteral("t7"));
  // Clearing brings back the state of a key never written: the getter answers nullopt, not an
  // empty text.
  runVoidTask(state->setDisplayModeTerminalId(std::nullopt));
  EXPECT_EQ(state->getDisplayModeTerminalId(), std::nullopt);
}

TEST_F(SessionFlagsTest, TerminalDataWritesGivenValuesAndTheTwoAlwaysWrittenFlags) {
  store::Box& info = box("cloudInformationBox");
  // Three flags are stored up front and then left out of `data`. What remains after the call shows
  // which missing fields erase the stored value and which leave it alone.
  runVoidTask(info.safePut(QStringLiteral("terminalPrintProductInformationOnFiscalCheck"), true));
  runVoidTask(info.safePut(QStringLiteral("terminalAllowWriteoffsWithoutPhoto"), true));
  runVoidTask(info.safePut(QStringLiteral("terminalOpenCashDrawer"), true));
  AppStateSession::TerminalData data;
  data.terminalId = QStringLiteral("t1");
  data.terminalName = QStringLiteral("Бар");
  data.terminalOrganization = QStringLiteral("o1");
  data.useTableMode = true;
  data.printPrecheck = false;
  data.displayMode = true;
  data.displayModeTerminalId = QStringLiteral("t2");
  runVoidTask(state->setTerminalData(data));

  EXPECT_EQ(state->getTerminalId(), QStringLiteral("t1"));
  EXPECT_EQ(state->getTerminalName(), QStringLiteral("Бар"));
  EXPECT_EQ(state->getTerminalOrganization(), QStringLiteral("o1"));
  EXPECT_TRUE(state->tableModeOn());
  // A given false is stored as false. It is not treated like a field that was left out.
  EXPECT_EQ(info.get(QStringLiteral("terminalPrintPrecheck")), store::Value(false));
  // Not given: removed for the two that are written whatever they are, kept for the rest.
  EXPECT_FALSE(info.containsKey(QStringLiteral("terminalPrintProductInformationOnFiscalCheck")));
  EXPECT_FALSE(info.containsKey(QStringLiteral("terminalAllowWriteoffsWithoutPhoto")));
  EXPECT_TRUE(state->terminalOpenCashDrawerEnabled());
  // This flag was neither stored before nor given, so the call must not create it with a default.
  EXPECT_FALSE(info.containsKey(QStringLiteral("terminalCanGrabOrdersFromAllOrganizations")));
  EXPECT_TRUE(state->terminalDisplayModeEnabled());
  EXPECT_EQ(state->getDisplayModeTerminalId(), QStringLiteral("t2"));
}

TEST_F(SessionFlagsTest, DeviceModeByShortestSideAndOrientation) {
  struct Case {
    double width, height;
    const char* mode;
  };
  // The shortest side decides between phone and tablet, and 600 still counts as a phone: 1000x601
  // is tabletLandscape. At exactly 600 the answer is phonePortrait both ways round, while 1000x599
  // is phoneLandscape. A square counts as portrait, as 800x800 and 500x500 show.
  const Case cases[] = {
      {599, 1000, "phonePortrait"}, {1000, 599, "phoneLandscape"}, {600, 1000, "phonePortrait"},
      {1000, 600, "phonePortrait"}, {601, 1000, "tabletPortrait"}, {1000, 601, "tabletLandscape"},
      {800, 800, "tabletPortrait"}, {500, 500, "phonePortrait"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppStateSession::getDeviceMode(c.width, c.height), QString::fromLatin1(c.mode))
        << c.width << "x" << c.height;
  }
}

TEST_F(SessionFlagsTest, LeftPanelWidthKeyFollowsTheLayoutClass) {
  store::Box& info = box("cloudInformationBox");
  // setLeftPanelWidth changes the width held in memory; the save then stores it under a key chosen
  // by the mode. The width changes between the two saves so that the keys can be told apart.
  state->setLeftPanelWidth(420.5);
  runVoidTask(state->saveLeftPanelWidthToStorage(QStringLiteral("tabletLandscape")));
  state->setLeftPanelWidth(300.0);
  runVoidTask(state->saveLeftPanelWidthToStorage(QStringLiteral("tabletPortrait")));
  EXPECT_EQ(info.get(QStringLiteral("leftPanelWidth")), store::Value(420.5));
  EXPECT_EQ(info.get(QStringLiteral("leftPanelWidthPortrait")), store::Value(300.0));
  // Memory holds 300 at this point, so 420.5 can only come from the landscape key.
  state->loadLeftPanelWidthFromStorage(QStringLiteral("tabletLandscape"));
  EXPECT_EQ(state->leftPanelWidth(), 420.5);
  // phonePortrait was never saved, yet it loads 300 because it shares the portrait key with
  // tabletPortrait.
  state->loadLeftPanelWidthFromStorage(QStringLiteral("phonePortrait"));
  EXPECT_EQ(state->leftPanelWidth(), 300.0);
}

TEST_F(SessionFlagsTest, InterfaceLanguageIsNormalisedAndNotifiesOnlyOnChange) {
  // Counts the notices sent to listeners. The number is read after each load, so a needless notice
  // shows up at the step that caused it.
  int notices = 0;
  auto sub = ui::listen(*state, [&] { ++notices; });
  store::Box& info = box("cloudInformationBox");
  state->loadInterfaceLanguageFromStorage();
  // With no stored key the language stays at its initial nullopt. Nothing changed, so no notice is
  // due.
  EXPECT_EQ(state->interfaceLanguage(), std::nullopt);
  EXPECT_EQ(notices, 0);
  // The load turns the underscore into a hyphen and the region into capitals, so "en_us" is held
  // as "en-US".
  runVoidTask(info.safePut(QStringLiteral("interfaceLanguage"), store::Value("en_us")));
  state->loadInterfaceLanguageFromStorage();
  EXPECT_EQ(state->interfaceLanguage(), QStringLiteral("en-US"));
  EXPECT_EQ(notices, 1);
  // The comparison uses the normalised value: "en_us" gives "en-US" again, which is already held,
  // so the count stays at 1.
  state->loadInterfaceLanguageFromStorage();
  EXPECT_EQ(notices, 1);
  // A number is not a language, but it does not throw here as it does for most flags. It reads as
  // none, and going from "en-US" to none is a change, hence the second notice.
  runVoidTask(info.safePut(QStringLiteral("interfaceLanguage"), store::Value(7)));
  state->loadInterfaceLanguageFromStorage();
  EXPECT_EQ(state->interfaceLanguage(), std::nullopt);
  EXPECT_EQ(notices, 2);
  runVoidTask(state->saveInterfaceLanguageToStorage(QStringLiteral("ru")));
  state->loadInterfaceLanguageFromStorage();
  EXPECT_EQ(state->interfaceLanguage(), QStringLiteral("ru"));
}

TEST_F(SessionFlagsTest, SoundChoice) {
  struct Case {
    const char* stored;  // nullptr: nothing chosen
    bool notification;
    const char* plays;  // nullptr: silence
  };
  // No choice at all plays the default file of its kind, while a name the lookup doesn't know is
  // silent and does not fall back to the default. The names belong to one kind: "bell" has a
  // notification file but gives silence as a scan beep.
  const Case cases[] = {
      {nullptr, false, "scan_beep.mp3"},
      {"no_sound", false, nullptr},
      {"standard", false, "scan_beep.mp3"},
      {"bell", false, nullptr},
      {nullptr, true, "order_notification_apple.mp3"},
      {"no_sound", true, nullptr},
      {"bell", true, "order_notification_bell.mp3"},
      {"system", true, "order_notification_system.mp3"},
      {"unknown", true, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<QString> name = c.stored ? std::optional<QString>(QString::fromLatin1(c.stored)) : std::nullopt;
    // Both kinds share optionalSoundPath and differ only in the default file and the lookup
    // function passed in.
    const auto path = c.notification
                          ? AppStateSession::optionalSoundPath(QStringLiteral("order_notification_apple.mp3"), name,
                                                               &AppStateSession::getNotificationSoundByTechnicalName)
                          : AppStateSession::optionalSoundPath(QStringLiteral("scan_beep.mp3"), name,
                                                               &AppStateSession::getBeepSoundByTechnicalName);
    const std::optional<QString> expected =
        c.plays ? std::optional<QString>(QString::fromLatin1(c.plays)) : std::nullopt;
    EXPECT_EQ(path, expected) << (c.stored ? c.stored : "none") << " " << c.notification;
  }
  // ASSERT ends the test when the size is wrong, so the index on the next line stays inside the
  // list.
  ASSERT_EQ(AppStateSession::notificationSounds().size(), 11u);
  EXPECT_EQ(AppStateSession::notificationSounds()[1].name, QStringLiteral("В стиле iOS"));
}

TEST_F(SessionFlagsTest, TaxLabels) {
  // The argument is a code, not a rate: 6 gives "7%". A code outside the known ones, here 7, gives
  // a dash.
  EXPECT_EQ(AppStateSession::getNds(1), QStringLiteral("Без НДС"));
  EXPECT_EQ(AppStateSession::getNds(6), QStringLiteral("7%"));
  EXPECT_EQ(AppStateSession::getNds(7), QStringLiteral("-"));
  EXPECT_EQ(AppStateSession::getTaxationType(3), QStringLiteral("УСН (доходы-расходы)"));
  // An unknown taxation type gives an empty string, unlike the dash from getNds.
  EXPECT_EQ(AppStateSession::getTaxationType(6), QString());
  // The values are fractions while the names show percent, so "5%" goes with 0.05. Comparing the
  // text also fixes the order of the entries and the way the numbers are written.
  const Json types = AppStateSession::getTaxTypes();
  EXPECT_EQ(jsonText(types),
            "[{\"name\":\"Без НДС\",\"value\":0},{\"name\":\"5%\",\"value\":0.05},{\"name\":\"7%\",\"value\":0.07},"
            "{\"name\":\"10%\",\"value\":0.1},{\"name\":\"20%\",\"value\":0.2},{\"name\":\"22%\",\"value\":0.22}]");
}

TEST_F(SessionFlagsTest, TopDateBarDefaultsToTodayAndIgnoresAnEqualValue) {
  int notices = 0;
  auto sub = ui::listen(*state, [&] { ++notices; });
  // Nothing was chosen yet, so the range is the whole of the test's current day, 5 March 2024, up
  // to its last millisecond.
  EXPECT_EQ(state->getTopMenuSelectedDateTimeBegin(), DateTime::local(2024, 3, 5));
  EXPECT_EQ(state->getTopMenuSelectedDateTimeEnd(), DateTime::local(2024, 3, 5, 23, 59, 59, 999));
  const DateTime start = DateTime::local(2024, 3, 4);
  state->setTopMenuSelectedDateTimeBegin(start);
  EXPECT_EQ(notices, 1);
  state->setTopMenuSelectedDateTimeBegin(start);
  EXPECT_EQ(notices, 1);
  // The UTC copy is not taken as equal, so it counts as a change and sends a notice. The getter
  // still answers a value equal to the local `start`.
  state->setTopMenuSelectedDateTimeBegin(start.toUtc());  // same instant, other zone kind
  EXPECT_EQ(notices, 2);
  EXPECT_EQ(state->getTopMenuSelectedDateTimeBegin(), start);
}

}  // namespace
}  // namespace zelmora::testing
