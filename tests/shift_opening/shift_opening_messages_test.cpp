// The register failures an opening tells are texts the message translation
// knows, the register's own words kept, so they show in every language.

#include "l10n/app_localizations.h"
#include "l10n/terminal_messages.h"
#include "state/shifts/shift_opening_routine.h"
#include "support/catalogs_beside_russian.h"

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

// Each text goes through localizeTerminalMessage twice over: with the Russian catalog it must come
// back unchanged, and with each of the other catalogs it must come back different.
TEST(ShiftOpeningMessages, RegisterFailuresAreTranslatedInEveryLanguage) {
  using namespace l10n;
  const auto catalogs = zelmora::testing::catalogsBesideRussian();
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
      // Two of the four texts are built around the register's answer. Those must carry it through
      // translation untouched, since it is the register's own wording and not part of a catalog.
      if (text.contains(registerText)) {
        EXPECT_TRUE(shown.contains(registerText)) << shown.toStdString();
      }
    }
  }
  const AppLocalizationsEn english;
  // Pins one full English sentence, with another register answer than above: the frame is
  // translated and the Cyrillic tail stays as it came.
  EXPECT_EQ(localizeTerminalMessage(english, shift_opening::registerShiftRefusedText(QStringLiteral("Нет бумаги"))),
            QStringLiteral("The shift is open, but the register did not open its shift: Нет бумаги"));
}

}  // namespace
}  // namespace zelmora::testing
