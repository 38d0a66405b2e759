// The failure texts of kitchen tickets reach the user in the interface
// language through the message translation, field and device names and all.

#include "l10n/app_localizations.h"
#include "l10n/terminal_messages.h"
#include "services/kitchen/kitchen_ticket_layout.h"

#include <gtest/gtest.h>

namespace zelmora::kitchen {
namespace {

// Passes the Russian failure texts of kitchen tickets through localizeTerminalMessage and checks
// what the user would read. The texts come from the functions that the ticket code uses, or are
// written out where they carry a printer name, so a change of wording on one side alone shows up
// here. German is used to prove that no field label stays in Russian, and English to compare whole
// messages.
TEST(KitchenTicketTexts, ShowInTheInterfaceLanguage) {
  const l10n::AppLocalizationsEn en;
  // A translation that filled the Russian label into a general sentence would still contain it,
  // and the search for the label would catch that.
  const l10n::AppLocalizationsDe de;
  // Every field label a ticket names has a whole message of its own.
  for (const char* label : {"Инфо-строка", "Ф.И.О. официанта", "Название стола", "Имя гостя", "Адрес заказа",
                            "Комментарий", "Название товара", "Комментарий к товару", "Модификатор", "Опция модификатора"})
    EXPECT_FALSE(l10n::localizeTerminalMessage(de, cp866RejectedText(QString::fromUtf8(label))).contains(QString::fromUtf8(label)))
        << label;
  struct Case {
    QString russian;
    QString english;
  };
  // Line breaks and the spaces after them must match exactly. The printer's name is data and stays
  // "Бар" in Cyrillic, while the quotes around it change to the English form.
  const Case cases[] = {
      {cp866RejectedText(QStringLiteral("Название товара")),
       QStringLiteral("The product name contains INVALID CHARACTERS.\n THE TICKET WAS NOT PRINTED!\n Fix them and try again.")},
      {cp866RejectedText(QStringLiteral("Опция модификатора")),
       QStringLiteral("A modifier option contains INVALID CHARACTERS.\n THE TICKET WAS NOT PRINTED!\n Fix them and try again.")},
      {noStaffMemberText(), QStringLiteral("No signed-in employee found.\nTHE RECEIPT WAS NOT PRINTED!")},
      {QStringLiteral("Нет соединения с принтером \"Бар\"!\nЧЕК НЕ БЫЛ НАПЕЧАТАН!\nПроинформируйте сотрудников цеха и "
                      "свяжитесь с администратором."),
       QStringLiteral("No connection to printer “Бар”!\nTHE TICKET WAS NOT PRINTED!\nInform the kitchen station staff and "
                      "contact your administrator.")},
      {QStringLiteral("Не удалось послать чек на принтер \"Бар\"!\nЧЕК НЕ БЫЛ НАПЕЧАТАН!\nПроинформируйте сотрудников "
                      "цеха и свяжитесь с администратором."),
       QStringLiteral("Could not send the ticket to printer “Бар”!\nTHE TICKET WAS NOT PRINTED!\nInform the kitchen "
                      "station staff and contact your administrator.")},
  };
  // The translated text is printed again on failure as plain UTF-8, so the difference can be read
  // directly.
  for (const Case& c : cases) EXPECT_EQ(l10n::localizeTerminalMessage(en, c.russian), c.english) << l10n::localizeTerminalMessage(en, c.russian).toStdString();
}

}  // namespace
}  // namespace zelmora::kitchen
