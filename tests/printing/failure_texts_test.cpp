/*
 * Passes the Russian failure texts of the printing code through localizeTerminalMessage and
 * compares the English and German results whole, line breaks included.
 */
#include "l10n/app_localizations.h"
#include "l10n/terminal_messages.h"
#include "services/printing/pos_printing.h"

#include <gtest/gtest.h>

namespace zelmora::printing {
namespace {

// The replies' texts reach the user through the message translation, device name and all.
TEST(PrintingFailureTexts, ShowInTheInterfaceLanguage) {
  const l10n::AppLocalizationsEn en;
  const l10n::AppLocalizationsDe de;
  // A Cyrillic name with a space and a digit shows that the device name is carried over untouched
  // into either language.
  const QString name = QStringLiteral("Бар 2");
  EXPECT_EQ(l10n::localizeTerminalMessage(en, noPrinterConnectionText(name)),
            QStringLiteral("No connection to printer Бар 2!\n THE GUEST BILL WAS NOT PRINTED!\n"));
  EXPECT_EQ(l10n::localizeTerminalMessage(en, precheckNotSentText(name)),
            QStringLiteral("Could not send the guest bill to printer Бар 2!\n THE BILL WAS NOT PRINTED!\n"
                           " Let the kitchen staff know and contact the administrator."));
  EXPECT_EQ(l10n::localizeTerminalMessage(de, discountReportNotSentText(name)),
            QStringLiteral("Der Rabattbericht konnte nicht an den Drucker Бар 2 gesendet werden. "
                           "Prüfen Sie die Verbindung zum Drucker."));
  // A fixed text with no name in it. formatDiscountReport throws the same words for malformed
  // rows, so the wording there and the one the translation knows have to change together.
  EXPECT_EQ(l10n::localizeTerminalMessage(en, QStringLiteral("Некорректные данные отчета по скидкам.")),
            QStringLiteral("The discount report data is invalid."));
}

}  // namespace
}  // namespace zelmora::printing
