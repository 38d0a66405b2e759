/*
 * Passes a hand-written list of printer failure texts through localizeTerminalMessage, which must
 * return each one unchanged for Russian and a different, non-empty text for the other catalogues.
 */
#include "l10n/app_localizations.h"
#include "l10n/terminal_messages.h"
#include "services/labels/label_printer_failure.h"
#include "support/catalogs_beside_russian.h"

#include <gtest/gtest.h>

using namespace zelmora::l10n;
namespace messages = zelmora::labels::printerMessages;

namespace {

// The printer failures the label code raises are the very texts the message
// translation knows, so screens show them in every interface language.
TEST(LabelMessages, EveryFailureIsTranslatedInEveryLanguage) {
  const char* const failures[] = {
      messages::coverOpen,     messages::paperJam,      messages::outOfLabels,  messages::outOfRibbon,
      messages::paused,        messages::printerError,  messages::notResponding, messages::notFinished,
      messages::labelTextDoesNotFit, messages::connectionDropped, messages::noAddress,
  };
  // Russian stays out of this set because its result equals the source text, which would break the
  // inequality check below.
  const auto catalogs = zelmora::testing::catalogsBesideRussian();
  const AppLocalizationsRu russian;
  for (const char* failure : failures) {
    const QString text = QString::fromUtf8(failure);
    EXPECT_EQ(localizeTerminalMessage(russian, text), text);
    for (const auto& catalog : catalogs) {
      const QString shown = localizeTerminalMessage(*catalog, text);
      EXPECT_FALSE(shown.isEmpty());
      EXPECT_NE(shown, text) << failure;
    }
  }
  // The loop shows only that a text changes, not that it changes into the right one. These two
  // lookups tie a failure to its own catalogue entry, so swapped translations of them are noticed.
  const AppLocalizationsEn english;
  EXPECT_EQ(localizeTerminalMessage(english, QString::fromUtf8(messages::outOfLabels)), english.productLabelPrinterError2());
  EXPECT_EQ(localizeTerminalMessage(english, QString::fromUtf8(messages::connectionDropped)),
            english.productLabelPrinterError9());
}

}  // namespace
