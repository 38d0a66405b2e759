// The relay box's failure texts, as the transport writes them, are shown in
// every interface language.

#include "l10n/app_localizations.h"
#include "l10n/terminal_messages.h"
#include "services/fiscal_registers/register_commands.h"
#include "support/catalogs_beside_russian.h"

#include <gtest/gtest.h>

namespace zelmora::fiscal_registers {
namespace {

// Each mark's Russian text must have an exact key, come back unchanged for Russian, and come back
// changed and still naming Trellion from the other catalogs.
TEST(RelayBoxFailureTexts, EachIsTranslatedInEveryLanguage) {
  const auto catalogs = zelmora::testing::catalogsBesideRussian();
  const l10n::AppLocalizationsRu ru;
  for (OnConnectionFailure mark : {OnConnectionFailure::textA, OnConnectionFailure::textB, OnConnectionFailure::textC}) {
    const QString russian = relayBoxFailureText(mark);
    // Stops the test at a text with no key, since the comparisons below rely on that lookup.
    ASSERT_FALSE(l10n::terminalExactKey(russian).isNull()) << russian.toStdString();
    EXPECT_EQ(l10n::localizeTerminalMessage(ru, russian), russian);
    QStringList seen;
    for (const auto& catalog : catalogs) {
      const QString shown = l10n::localizeTerminalMessage(*catalog, russian);
      EXPECT_NE(shown, russian) << russian.toStdString();
      EXPECT_TRUE(shown.contains(QStringLiteral("Trellion"))) << shown.toStdString();
      // Two languages that show the same sentence fail here, so a translation copied from one
      // catalog into another is caught. The list starts empty for each mark.
      EXPECT_FALSE(seen.contains(shown)) << shown.toStdString();
      seen << shown;
    }
  }
  EXPECT_EQ(l10n::localizeTerminalMessage(l10n::AppLocalizationsEn(), relayBoxFailureText(OnConnectionFailure::textB)),
            QStringLiteral("No connection to Trellion. Check that it is switched on and connected to the network."));
}

}  // namespace
}  // namespace zelmora::fiscal_registers
