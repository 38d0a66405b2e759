// The automation sheet as the home opens it: a 370 px panel without controls,
// its title, text and status line in Russian and in English, in each status
// (pictures with ZELMORA_SCREENSHOT_DIR).

#include "components/app_bar.h"
#include "components/bottom_sheet.h"
#include "components/elided_label.h"
#include "components/icons.h"
#include "l10n/locale.h"
#include "l10n/localization.h"
#include "screens/automations/automations_sheet.h"
#include "state/orders/online_order_automation.h"
#include "support/app_state_fixture.h"
#include "support/navigator_window.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QLabel>

namespace zelmora::testing {
namespace {

class AutomationsSheetTest : public AppStateFixture {
 protected:
  void SetUp() override {
    AppStateFixture::SetUp();
    // The switch is static and must be off before a sheet is shown. A sheet that started its
    // automation would change the status by itself and overwrite what the test sets.
    ui::AutomationsSheet::setStartsOnShow(false);
  }
  void TearDown() override {
    // The window goes first because the sheet in it was built over the state, which the base
    // fixture takes down afterwards. The static switch is then turned on again, or sheets in later
    // tests of this process would never start.
    window.reset();
    ui::AutomationsSheet::setStartsOnShow(true);
    AppStateFixture::TearDown();
  }
  std::unique_ptr<QWidget> window;
};

TEST_F(AutomationsSheetTest, ShowsEachStatusInRussianAndEnglishWithoutControls) {
  struct Language {
    const char* code;
    l10n::Locale locale;
    const char* title;
    const char* text;
    QStringList statuses;  // as shown: none, accepting, printing, retrying
  };
  // The texts are written out here instead of being looked up, so a missing or changed translation
  // fails the test.
  const Language languages[] = {
      {"ru", l10n::Locale(QStringLiteral("ru"), QStringLiteral("RU")), "Автоматические операции",
       "Выполняются автоматические операции, ожидайте.",
       {QString(), QStringLiteral("Принимаю онлайн-заказы..."), QStringLiteral("Печатаю чеки по цехам..."),
        QStringLiteral("Не удалось напечатать. Повторяю попытку...")}},
      {"en", l10n::Locale(QStringLiteral("en"), QStringLiteral("GB")), "Automatic operations",
       "Automatic operations are running, please wait.",
       {QString(), QStringLiteral("Accepting online orders..."), QStringLiteral("Printing kitchen station tickets..."),
        QStringLiteral("Could not print. Retrying...")}},
  };
  // Index i means the same status here, in `names` and in each language's `statuses`, so the three
  // lists must keep one order. The first entry is the empty status, which must show no text.
  const QString statuses[] = {QString(), OnlineOrderAutomation::acceptingStatus(),
                              OnlineOrderAutomation::printingStatus(), OnlineOrderAutomation::retryingStatus()};
  const char* names[] = {"empty", "accepting", "printing", "retrying"};
  for (const Language& language : languages) {
    SCOPED_TRACE(language.code);
    window = std::make_unique<QWidget>();
    auto [host, nav] = showNavigatorWindow(*window, QSize(1280, 800));
    // The scope is a child of the window and is deleted with it. The locale is set before the
    // sheet is created, so the sheet's first texts are already in that language.
    auto* scope = new l10n::LocalizationScope(window.get());
    scope->setLocale(language.locale);
    auto* sheet = new ui::AutomationsSheet(*state, true, true, {});
    ui::showModalBottomSheet(nav, sheet, {.fullHeight = false, .dismissible = false});
    pumpEvents(std::chrono::milliseconds(400));
    EXPECT_EQ(sheet->height(), ui::AutomationsSheet::sheetHeight);
    // The user has nothing to press and cannot dismiss the sheet either, so closing it is left to
    // the automation.
    EXPECT_TRUE(sheet->findChildren<QAbstractButton*>().isEmpty());
    auto* bar = sheet->findChild<ui::AppBar*>(QStringLiteral("automationsSheetBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->title(), QString::fromUtf8(language.title));
    auto* icon = sheet->findChild<ui::IconView*>(QStringLiteral("automationsSheetIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->icon(), ui::Icon::AutoMode);
    auto* text = sheet->findChild<QLabel*>(QStringLiteral("automationsSheetText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QString::fromUtf8(language.text));
    EXPECT_LE(text->width(), ui::AutomationsSheet::contentMaxWidth);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(names[i]);
      // The same status value is set for both languages. Only the shown text differs, so the
      // translation has to happen in the sheet and not in the automation.
      sheet->automation().setStatus(statuses[i]);
      pumpEvents(std::chrono::milliseconds(60));
      EXPECT_EQ(sheet->statusText(), language.statuses[i]);
      // The language and the status make the name unique, as in automations_sheet_ru_empty, so no
      // picture replaces another.
      saveScreenshot(window.get(), QStringLiteral("automations_sheet_%1_%2").arg(QLatin1String(language.code),
                                                                                 QLatin1String(names[i])));
    }
    // The sheet still has its route after all four statuses: a change of status alone must not
    // close it.
    EXPECT_NE(nav->routeOf(sheet), nullptr);
    // Takes the navigator, the scope and the sheet with it, so the next language starts from a new
    // window.
    window.reset();
  }
}

}  // namespace
}  // namespace zelmora::testing
