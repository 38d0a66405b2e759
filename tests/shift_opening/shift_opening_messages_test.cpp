// The register failures an opening tells are texts the message translation
// knows, the register's own words kept, so they show in every language.

#include "l10n/app_localizations.h"
#include "l10n/terminal_messages.h"
#include "state/shifts/shift_opening_routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelmora::testing {
namespace {

TEST(ShiftOpeningMessages, RegisterFailuresAreTranslatedInEveryLanguage) {
  using namespace l10n;
  std::vector<std::unique_ptr<AppLocalizations>> catalogs;
  catalogs.push_back(std::make_unique<AppLocalizationsAr>());
  catalogs.push_back(std::make_unique<AppLocalizationsDe>());
  catalogs.push_back(std::make_unique<AppLocalizationsEn>());
  catalogs.push_back(std::make_unique<AppLocalizationsEs>());
  catalogs.push_back(std::make_unique<AppLocalizationsFr>());
  catalogs.push_back(std::make_unique<AppLocalizationsKk>());
  catalogs.push_back(std::make_unique<AppLocalizationsTr>());
  const QString registerText = QStringLiteral("Смена превысила 24 часа");
  const QString texts[] = {
      shift_opening::cashEqualisationUnansweredText(),
      shift_opening::cashEqualisationRefusedText(registerText),
      shift_opening::registerShiftUnconfirmedText(),
      shift_opening::registerShiftRefusedText(registerText),
  };
  const AppLocalizationsRu russian;
  for (const QString& text : texts) {
    EXPECT_EQ(localizeTerminalMessage(russian, text), text);
    for (const auto& catalog : catalogs) {
      const QString shown = localizeTerminalMessage(*catalog, text);
      EXPECT_NE(shown, text) << text.toStdString();
      if (text.contains(registerText)) {
        EXPECT_TRUE(shown.contains(registerText)) << shown.toStdString();
      }
    }
  }
  const AppLocalizationsEn english;
  EXPECT_EQ(localizeTerminalMessage(english, shift_opening::registerShiftRefusedText(QStringLiteral("Нет бумаги"))),
            QStringLiteral("The shift is open, but the register did not open its shift: Нет бумаги"));
}

}  // namespace
}  // namespace zelmora::testing
