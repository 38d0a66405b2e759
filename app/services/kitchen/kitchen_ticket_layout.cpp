/*
 * Lays out kitchen tickets as ESC/POS bytes: the full ticket with its combos, and the shorter
 * change ticket or serving call. Each layout function makes one writer and hands its run method a
 * body that writes the ticket from top to bottom. Record texts lose their control characters
 * first, and the names, comments and guest texts are tested against CP866 before they are written.
 * A failed test throws, and run turns that into an outcome with a message. Head texts are tested
 * before the first byte, product and option texts as the ticket reaches them.
 */
#include "services/kitchen/kitchen_ticket_layout.h"

#include "services/checks/checks_repository.h"
#include "services/checks/line_applied_options.h"
#include "services/printing/capability_profile.h"
#include "services/printing/code_page.h"
#include "services/printing/escpos_builder.h"
#include "services/printing/guest_bill.h"
#include "services/printing/printing_error.h"
#include "utils/money.h"
#include "utils/number_text.h"
#include "utils/phone_text.h"

#include <cmath>
#include <functional>
#include <set>

namespace zelmora::kitchen {

namespace {

using printing::EscPosAlign;
using printing::EscPosFont;
using printing::EscPosStyle;
using sales::Check;
using sales::Product;

bool kitchenHasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Client names, addresses and comments keep only letters, digits and plain marks.
QString kitchenSanitizedText(const QString& text) { return checks::ChecksRepository::sanitizeTextField(text); }

QString kitchenTwoDigits(int value) { return QString::number(value).rightJustified(2, u'0'); }

// "dd.MM.yy HH:mm" on the terminal's clock, whatever zone the value carries.
QString kitchenDateTimeText(const DateTime& value) {
  const DateTime local = value.toLocal();
  // The double modulo keeps the year within 0 to 99 even if it is negative; 2031 gives "31".
  return kitchenTwoDigits(local.day()) + u'.' + kitchenTwoDigits(local.month()) + u'.' +
         kitchenTwoDigits(((local.year() % 100) + 100) % 100) + u' ' + kitchenTwoDigits(local.hour()) + u':' +
         kitchenTwoDigits(local.minute());
}

// A whole quantity without a fraction, any other in its shortest form.
QString kitchenTicketQuantityText(double value) {
  // The finite test and the bound keep the cast to qint64 in range, and below 9.0e15 a double
  // still holds each whole number exactly. So 2.0 prints as "2", while 0.5 goes to numberText.
  if (std::isfinite(value) && std::fmod(value, 1.0) == 0 && std::fabs(value) < 9.0e15)
    return QString::number(qint64(value));
  return numberText(value);
}

// Integers are printed directly, without a detour through double that could lose digits of a long
// order number.
QString kitchenTicketNumberText(const sales::Number& value) {
  return value.isInteger() ? QString::number(value.toInt()) : kitchenTicketQuantityText(value.toDouble());
}

// The combo a constructor id names: its plain decimal text from 1 up.
std::optional<qint64> kitchenComboNumber(const std::optional<QString>& constructorId) {
  // The number must turn back into the very same text, so "7" is accepted but "07", "+7" and "0"
  // are not. combos relies on this: it rebuilds the id from the number and compares it with the
  // lines' constructor ids as text.
  if (!constructorId) return std::nullopt;
  bool ok = false;
  const qint64 value = constructorId->toLongLong(&ok);
  if (!ok || value < 1 || QString::number(value) != *constructorId) return std::nullopt;
  return value;
}

// A line outside every combo: no constructor id (an empty one names none either).
bool kitchenPlainLine(const Product& line) { return !kitchenHasText(line.constructorId); }

// Ends a ticket where it is, with the message to show.
struct KitchenTicketStop {
  QString message;
};

// Writes a single ticket. It keeps references to the input and to its check, so both must outlive
// the writer, and input.check must not be null because the constructor dereferences it.
class KitchenTicketWriter {
 public:
  KitchenTicketWriter(const KitchenTicketLayoutInput& input, const printing::CapabilityProfile& profile)
      : _input(input), _check(*input.check), _printer(profile), _cp866(QByteArrayLiteral("ibm-866")) {}

  // Runs the body and translates the way it ends: a normal return is printed, a KitchenTicketStop
  // is textRejected with a message for the user, and a std::exception is buildFailed with its
  // technical text. KitchenTicketStop does not derive from std::exception, so the two handlers
  // cannot take each other's case.
  KitchenTicketLayout run(const std::function<void()>& body) {
    KitchenTicketLayout out;
    try {
      // A code table the profile lacks fails before anything is written.
      if (_input.codeTable) _printer.encode(QString(), _input.codeTable);
      body();
      out.outcome = KitchenTicketLayout::Outcome::printed;
    } catch (const KitchenTicketStop& stop) {
      out.outcome = KitchenTicketLayout::Outcome::textRejected;
      out.message = stop.message;
    } catch (const std::exception& e) {
      out.outcome = KitchenTicketLayout::Outcome::buildFailed;
      out.error = QString::fromUtf8(e.what());
    }
    // The bytes are taken on each outcome. An editor ticket stopped at its third product still
    // carries the head and the first two products, while an automatic one gives bytes only when it
    // is complete.
    out.bytes = _printer.takeBytes();
    if (_input.automatic && out.outcome != KitchenTicketLayout::Outcome::printed) out.bytes.clear();
    return out;
  }

  // Full ticket, in the order the kitchen reads it.
  void kitchenCheck(std::optional<int> guests, const sales::ProductList& lines, std::optional<qint64> servingNumber) {
    const bool servings = !_check.servings.empty();
    // Comes before the first feed, so a rejected head text leaves no bytes at all.
    requireHeadTexts(servings, kitchenTicketText(_input.currentTableName));

    _printer.feed(2);
    orderAndTable(true);
    _printer.setGlobalFont(EscPosFont::a);
    const QString number = kitchenTicketText(_check.checkHumanName);
    text(_input.reservationMode ? QStringLiteral("Бронь № ") + number : QStringLiteral("Чек №") + number,
         EscPosAlign::left, 1);
    text(QStringLiteral("Напечатан: ") + kitchenDateTimeText(_input.printedAt), EscPosAlign::left, 1);
    if (servings) {
      QString waiter = QStringLiteral("Официант: ") + staffName() + QStringLiteral("  ");
      // A missing guest count prints as 0, and the count appears only when the check has a table
      // name.
      if (kitchenHasText(_check.tableName)) waiter += QStringLiteral("Гостей: ") + QString::number(guests.value_or(0));
      text(waiter, EscPosAlign::left, 1);
    }
    separator();
    // A reservation is treated as an online order, so it gets the client block and the separator
    // below it even if the check is not marked online.
    const bool online = _check.online.value_or(false) || _input.reservationMode;
    const QString phone = kitchenTicketText(_check.clientPhone);
    const QString clientName = kitchenTicketText(_check.clientName);
    // The automatic ticket needs a phone for this block and prints nothing for a name alone. The
    // editor's ticket accepts either one, so a guest known only by name still appears.
    if (_input.automatic) {
      if (online && !phone.isEmpty())
        text(QStringLiteral("ОНЛАЙН ЗАКАЗ!\n") + phoneWithPlus(phone) + u' ' + kitchenSanitizedText(clientName), EscPosAlign::left, 1);
    } else if (online && (!phone.isEmpty() || !clientName.isEmpty())) {
      QString client = _input.reservationMode ? QStringLiteral("БРОНЬ!\n") : QStringLiteral("ОНЛАЙН ЗАКАЗ!\n");
      if (!phone.isEmpty()) client += phoneWithPlus(phone) + u' ';
      client += kitchenSanitizedText(clientName);
      text(client, EscPosAlign::left, 1);
    }
    const QString address = kitchenTicketText(_check.clientAddress);
    if (!address.isEmpty())
      text(QStringLiteral("ДОСТАВКА НА АДРЕС: ") + kitchenSanitizedText(address), EscPosAlign::left, 1);
    if (online) separator();
    const QString comments = kitchenTicketText(_check.comments);
    if (!comments.isEmpty()) {
      text(QStringLiteral("Комментарий: ") + kitchenSanitizedText(comments), EscPosAlign::left, 2, false, EscPosFont::b);
      _printer.setGlobalFont(EscPosFont::a);
      separator();
    }
    if (_check.makeUntilDateTime) {
      text(QStringLiteral("КО ВРЕМЕНИ: ") + kitchenDateTimeText(*_check.makeUntilDateTime), EscPosAlign::left, 2, true,
           EscPosFont::b);
      separator(EscPosFont::a);
    }

    // The serving heading needs both: a check without servings gets none even if a number is
    // passed.
    if (servings && servingNumber) {
      _printer.setGlobalFont(EscPosFont::b);
      text(QStringLiteral("Подача № ") + QString::number(*servingNumber) + u':', EscPosAlign::left, 2, false,
           std::nullopt, 1);
    }
    // First pass over the lines: those outside a combo, in list order. It cannot share a line with
    // combos below, since plainLine never accepts a line whose constructor id gives a combo
    // number.
    for (const auto& line : lines)
      if (line && plainLine(*line)) printProduct(*line);
    combos(lines);
    _printer.feedAndCut();
  }

  // Change ticket or serving call.
  void kitchenNotification(int guests, const sales::ProductList& lines, const QString& title) {
    const bool servings = !_check.servings.empty();
    // As on the full ticket, the head is tested before anything is written; with servings this
    // also demands a signed-in staff member.
    requireHeadTexts(servings, kitchenTicketText(_check.tableName));

    _printer.feed(1);
    separator();
    orderAndTable(false);
    _printer.setGlobalFont(EscPosFont::a);
    text(QStringLiteral("Чек №") + kitchenTicketText(_check.checkHumanName), EscPosAlign::left, 1);
    text(QStringLiteral("Напечатан: ") + kitchenDateTimeText(_input.printedAt), EscPosAlign::left, 1);
    if (servings && _input.staffName) {
      QString waiter = QStringLiteral("Официант: ") + staffName() + QStringLiteral("  ");
      if (kitchenHasText(_check.tableName)) waiter += QStringLiteral("Гостей: ") + QString::number(guests);
      text(waiter, EscPosAlign::left, 1);
    }
    separator();
    const QString comments = kitchenTicketText(_check.comments);
    if (!comments.isEmpty()) {
      text(QStringLiteral("Комментарий: ") + kitchenSanitizedText(comments), EscPosAlign::left, 1);
      separator();
    }
    _printer.setGlobalFont(EscPosFont::b);
    text(title, EscPosAlign::left, 2, false, std::nullopt, 1);
    // Combo parts are printed here like ordinary lines, in list order and with their full
    // quantity, without combo headings or division by the combo count.
    for (const auto& line : lines)
      if (line) printProduct(*line);
    _printer.feedAndCut();
  }

 private:
  QString badge() const { return kitchenTicketText(_check.badgeString); }

  // The editor's ticket leaves out a line whose constructor id names no combo;
  // the automatic one prints it, since nobody would notice it missing.
  bool plainLine(const Product& line) const {
    return _input.automatic ? !kitchenComboNumber(line.constructorId) : kitchenPlainLine(line);
  }
  QString staffName() const { return kitchenTicketText(_input.staffName); }

  // The input's code table is set on each text here, so callers choose only the look. Without a
  // font the style leaves it unset, and the font last given to setGlobalFont applies.
  void text(const QString& value, EscPosAlign align, int size, bool bold = false,
            std::optional<EscPosFont> font = std::nullopt, int blankLines = 0) {
    EscPosStyle style;
    style.align = align;
    style.size = size;
    style.bold = bold;
    style.font = font;
    style.codeTable = _input.codeTable;
    _printer.streamedText(value, style, blankLines);
  }

  // Forty hyphens in the default style, in the global font unless one is given.
  void separator(std::optional<EscPosFont> font = std::nullopt) {
    EscPosStyle style;
    style.font = font;
    // Hyphens are plain ASCII, so they go out as raw bytes and the style needs no code table.
    _printer.streamedTextBytes(QByteArray(40, '-'), style);
  }

  // Ends the ticket by throwing when the value has a character CP866 lacks; the label tells the
  // user which field to correct. Empty values pass. The test is against CP866 whatever code table
  // the ticket is written in.
  void require(const QString& value, const QString& label) const {
    if (!convertsToCp866(value, _cp866)) throw KitchenTicketStop{cp866RejectedText(label)};
  }

  // Only an absent name stops the ticket here; a name that is present but empty passes.
  void requireStaff() const {
    if (!_input.staffName) throw KitchenTicketStop{noStaffMemberText()};
  }

  // What a ticket's head prints: the badge, with servings the waiter and the
  // table, and the guest's texts.
  void requireHeadTexts(bool servings, const QString& tableName) const {
    // The first failure ends the ticket, so the order of the tests decides which message the user
    // sees when several fields are bad.
    require(badge(), QStringLiteral("Инфо-строка"));
    if (servings) {
      requireStaff();
      require(staffName(), QStringLiteral("Ф.И.О. официанта"));
      require(tableName, QStringLiteral("Название стола"));
    }
    requireClientTexts();
  }

  void requireClientTexts() const {
    const std::pair<const std::optional<QString>*, const char16_t*> texts[] = {
        {&_check.clientName, u"Имя гостя"}, {&_check.clientAddress, u"Адрес заказа"}, {&_check.comments, u"Комментарий"}};
    for (const auto& [value, label] : texts) {
      // The test runs on the cleaned and sanitized form because that is what gets printed; a
      // character the sanitizer removes does not stop the ticket.
      const QString cleaned = kitchenTicketText(*value);
      if (!cleaned.isEmpty()) require(kitchenSanitizedText(cleaned), QString::fromUtf16(label));
    }
  }

  // Header rows 1 to 5. The full ticket puts the order number and the table
  // name on a line of their own.
  void orderAndTable(bool leadingBreak) {
    const QString badgeText = badge();
    if (!badgeText.isEmpty()) text(badgeText, EscPosAlign::center, 2, true);
    const bool table = kitchenHasText(_check.tableName);
    const QString lead = leadingBreak ? QStringLiteral("\n") : QString();
    // The order number gives way to the table unless the check also has an online order number.
    // With table "5" and queue number 12, the ticket shows only the table; add online number 340
    // and it shows 340 and no table.
    if (_check.electronicQueueNumber && _check.electronicQueueNumber->toDouble() > 0 &&
        (!table || _check.onlineOrderNumber)) {
      text(QStringLiteral("Номер заказа:"), EscPosAlign::center, 2);
      // The online number is preferred, but a check with a kiosk key keeps its queue number, so
      // the 340 of such a check would print as 12.
      const sales::Number number = _check.onlineOrderNumber && !kitchenHasText(_check.kioskApiKey)
                                       ? *_check.onlineOrderNumber
                                       : *_check.electronicQueueNumber;
      text(lead + kitchenTicketNumberText(number), EscPosAlign::center, 4, true);
    }
    if (table && !_check.onlineOrderNumber) {
      text(QStringLiteral("Стол:"), EscPosAlign::center, 2);
      text(lead + kitchenTicketText(_check.tableName), EscPosAlign::center, 4, true);
    }
  }

  // The texts of a line are tested before any of them is written.
  void requireLineTexts(const QString& name, const QString& comment) const {
    require(name, QStringLiteral("Название товара"));
    if (!comment.isEmpty()) require(comment, QStringLiteral("Комментарий к товару"));
  }

  // Writes quantity and name, then the applied options, then the comment. It switches the global
  // font to b for the name and leaves it at a, so code that follows must set the font it needs.
  void printProduct(const Product& line) {
    _printer.setGlobalFont(EscPosFont::b);
    const QString name = kitchenTicketText(line.name);
    const QString comment = kitchenTicketText(line.productComments);
    requireLineTexts(name, comment);
    text(kitchenTicketQuantityText(line.quantityValue()) + QStringLiteral("  ") + name, EscPosAlign::left, 2, false,
         std::nullopt, 1);
    // Options are tested one at a time as they are reached, so a bad option text stops the ticket
    // after the product's name has already been written.
    checks::forEachAppliedOption(line, [this](const sales::Modifier& group, const sales::ModifierOption& option,
                                              double applied) {
      const QString groupName = kitchenTicketText(group.name);
      const QString optionName = kitchenTicketText(option.name);
      require(groupName, QStringLiteral("Модификатор"));
      require(optionName, _input.automatic ? QStringLiteral("Модификатор") : QStringLiteral("Опция модификатора"));
      QString optionText = QStringLiteral("    ");
      // A count is shown only above 1: an option applied twice starts with "2", one applied once
      // shows just its group and name.
      if (applied > 1) optionText += kitchenTicketQuantityText(applied) + QStringLiteral("  ");
      optionText += groupName.toUpper() + QStringLiteral(": ") + optionName.toUpper();
      text(optionText, EscPosAlign::right, 2, false, EscPosFont::b, 1);
    });
    _printer.setGlobalFont(EscPosFont::a);
    if (!comment.isEmpty()) {
      if (_input.automatic) text(QStringLiteral("    Коммент: ") + comment, EscPosAlign::left, 1, false, std::nullopt, 1);
      else text(QStringLiteral("    Коммент: ") + comment, EscPosAlign::left, 2, false, EscPosFont::b, 1);
    }
  }

  void combos(const sales::ProductList& lines) {
    // The set prints each combo once and in ascending order: lines of combos 3, 1 and 3 give combo
    // 1, then combo 3.
    std::set<qint64> numbers;
    for (const auto& line : lines)
      if (line)
        if (const auto number = kitchenComboNumber(line->constructorId)) numbers.insert(*number);
    for (const qint64 number : numbers) {
      const QString id = QString::number(number);
      // The count is asked of the whole check, not of the lines on this ticket, which may be just
      // a part of it.
      const qint64 count = printing::getConstructorQuantity(_check, id);
      _printer.setGlobalFont(EscPosFont::b);
      // A count below 1 leaves the prefix out, so the heading never reads "0 x".
      const QString countText = count >= 1 ? QString::number(count) + QStringLiteral(" x ") : QString();
      text(u'\n' + countText + QStringLiteral("Конструктор № ") + id + u':', EscPosAlign::left, 2);
      // Print categories in order of first appearance among this combo's lines; that order becomes
      // the order of the groups.
      QStringList categories;
      for (const auto& line : lines) {
        if (!line || line->constructorId != id) continue;
        const QString category = kitchenTicketText(line->categoryNameForPrinting);
        if (!category.isEmpty() && !categories.contains(category)) categories.append(category);
      }
      for (const QString& category : categories) {
        _printer.setGlobalFont(EscPosFont::a);
        text(QStringLiteral("    \n") + category, EscPosAlign::right, 1);
        for (const auto& line : lines)
          if (line && line->constructorId == id && kitchenTicketText(line->categoryNameForPrinting) == category)
            printComboPart(*line, count);
      }
      if (!_input.automatic) continue;
      // Parts without a print category come after the groups, not nowhere.
      for (const auto& line : lines)
        if (line && line->constructorId == id && kitchenTicketText(line->categoryNameForPrinting).isEmpty())
          printComboPart(*line, count);
    }
  }

  void printComboPart(const Product& line, qint64 count) {
    _printer.setGlobalFont(EscPosFont::b);
    const QString name = kitchenTicketText(line.name);
    const QString comment = kitchenTicketText(line.productComments);
    requireLineTexts(name, comment);
    const double quantity = line.quantityValue();
    QString quantityText;
    // The line holds the quantity for all the combos together, and the ticket shows it for one: 4
    // in a combo ordered twice reads "2 x", and 3 reads "1.5 x" on the automatic ticket. With a
    // count of 1 or less the quantity is printed undivided, which also keeps zero out of the
    // divisor.
    if (count <= 1) quantityText = kitchenTicketQuantityText(quantity);
    // Rounded, 3 of a combo ordered twice would read "2 x" and the kitchen would make 4.
    else if (_input.automatic) quantityText = kitchenTicketQuantityText(quantity / double(count));
    else quantityText = kitchenTicketQuantityText(money::roundToWholeUnits(quantity / double(count)));
    text(quantityText + QStringLiteral(" x ") + name, EscPosAlign::right, 2);
    _printer.setGlobalFont(EscPosFont::a);
    if (!comment.isEmpty()) text(QStringLiteral("    Коммент: ") + comment, EscPosAlign::left, 1, false, std::nullopt, 1);
  }

  // Hides the free function of the same name inside the class and uses the converter the writer
  // already holds, instead of naming the code page again for each text.
  static bool convertsToCp866(const QString& value, const printing::CodePageConverter& converter) {
    return value.isEmpty() || converter.encode(value).has_value();
  }

  const KitchenTicketLayoutInput& _input;
  const Check& _check;
  // Collects the bytes and remembers the global font between calls, so the order of the writing
  // calls is the order on paper.
  printing::EscPosBuilder _printer;
  const printing::CodePageConverter _cp866;
};

}  // namespace

// No encoding, or an empty one, means CP866. Exactly "UTF8" gives none, and run then skips its
// code table test. Any other name is passed on unchanged, and run fails the ticket early if the
// profile lacks it.
std::optional<QString> kitchenCodeTable(const std::optional<QString>& deviceEncoding) {
  if (!deviceEncoding || deviceEncoding->isEmpty()) return QStringLiteral("CP866");
  if (*deviceEncoding == u"UTF8") return std::nullopt;
  return *deviceEncoding;
}

QString kitchenTicketText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // ESC and the other control codes that begin printer commands must not get into the stream
    // from a name or comment. Line feeds stay, so a comment keeps its line breaks; a tab is
    // removed without a space, turning "a", tab, "b" into "ab".
    if ((u < 0x20 && u != u'\n') || u == 0x7F) continue;
    out.append(c);
  }
  return out;
}

// An absent text becomes an empty one, so callers need just one isEmpty test for both cases.
QString kitchenTicketText(const std::optional<QString>& text) { return text ? kitchenTicketText(*text) : QString(); }

bool convertsToCp866(const QString& text) {
  return text.isEmpty() || printing::encodeToCodePage(text, QByteArrayLiteral("ibm-866")).has_value();
}

// The label opens the sentence, so it must read as its subject, as "Имя гостя" does.
QString cp866RejectedText(const QString& fieldLabel) {
  return fieldLabel + QStringLiteral(" содержит НЕДОПУСТИМЫЕ СИМВОЛЫ.\n ЧЕК НЕ БЫЛ НАПЕЧАТАН!\n Устраните и попробуйте снова.");
}

QString noStaffMemberText() { return QStringLiteral("Не найден авторизованный сотрудник.\nЧЕК НЕ БЫЛ НАПЕЧАТАН!"); }

// The lines may be a part of the check's lines, and null entries are skipped. The writer lives
// until run returns, so the body can capture everything by reference.
KitchenTicketLayout layoutKitchenCheck(const KitchenTicketLayoutInput& input, std::optional<int> guestsNumber,
                                       const sales::ProductList& lines, std::optional<qint64> servingNumber,
                                       const printing::CapabilityProfile& profile) {
  KitchenTicketWriter writer(input, profile);
  return writer.run([&] { writer.kitchenCheck(guestsNumber, lines, servingNumber); });
}

// Takes no serving number, so a serving is named on this ticket only if the title does it.
KitchenTicketLayout layoutKitchenNotification(const KitchenTicketLayoutInput& input, int guestsNumber,
                                              const sales::ProductList& lines, const QString& title,
                                              const printing::CapabilityProfile& profile) {
  KitchenTicketWriter writer(input, profile);
  return writer.run([&] { writer.kitchenNotification(guestsNumber, lines, title); });
}

}  // namespace zelmora::kitchen
