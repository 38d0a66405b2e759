/*
 * Lays out the unpaid bill as printer bytes. buildGuestBillBytes makes one GuestBillLayout, whose
 * build runs reset, header, one of two bodies and footer against a single shared EscPosBuilder, so
 * the order of calls is the order on paper. A table name, or a line with a filled appliedDiscounts
 * list, selects the body by guest with prices. Other checks get the plain body, which prints
 * quantities and names through the free functions at the end of the file. The global font is
 * shared builder state, so the bodies and the footer set it again before their own text.
 */
#include "services/printing/guest_bill.h"

#include "services/checks/line_applied_options.h"
#include "services/printing/printing_error.h"
#include "services/printing/receipt_text.h"
#include "utils/money.h"
#include "utils/phone_text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

namespace zelmora::printing {

namespace {

using sales::Check;
using sales::Product;

// Absent and empty text count as the same thing throughout the layout, so callers may dereference
// the optional once this answers true.
bool billHasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// Pads on the left and does not shorten: 7 gives "07", 12 stays "12".
QString billTwoDigits(int value) { return QString::number(value).rightJustified(2, u'0'); }

// "dd.MM.yy HH:mm" in local time.
QString billDateTimeText(const DateTime& value) {
  const DateTime local = value.toLocal();
  // The double remainder keeps the year part within 0 to 99 even for a negative year: 2031 gives
  // 31, and -1 gives -1, then 99.
  return billTwoDigits(local.day()) + u'.' + billTwoDigits(local.month()) + u'.' + billTwoDigits(((local.year() % 100) + 100) % 100) +
         u' ' + billTwoDigits(local.hour()) + u':' + billTwoDigits(local.minute());
}

// An absent font leaves the choice to the builder, and an absent code table is passed on as
// absent, which is the "UTF8" case of guestBillCodeTable.
EscPosStyle billStyle(EscPosAlign align, int size, bool bold, const std::optional<QString>& codeTable,
                      std::optional<EscPosFont> font = std::nullopt) {
  EscPosStyle style;
  style.align = align;
  style.size = size;
  style.bold = bold;
  style.font = font;
  style.codeTable = codeTable;
  return style;
}

// The group number a constructor id names: its plain decimal text from 1 up.
std::optional<qint64> constructorGroupNumber(const std::optional<QString>& constructorId) {
  // The number is turned back into text and compared, so one group has exactly one spelling. "7"
  // gives 7, while "07", "+7", "0" and "7a" give nothing. plainBody relies on this when it finds
  // the lines of group k by comparing their id with the text of k.
  if (!constructorId || constructorId->isEmpty()) return std::nullopt;
  bool ok = false;
  const qint64 value = constructorId->toLongLong(&ok);
  if (!ok || value < 1 || QString::number(value) != *constructorId) return std::nullopt;
  return value;
}

// Holds the state of one bill while it is laid out. The check, the lines and the options are kept
// by reference, so they must outlive the object; buildGuestBillBytes keeps it as a local for that
// reason.
class GuestBillLayout {
 public:
  GuestBillLayout(const Check& check, int guestsCount, const sales::ProductList& lines, const GuestBillOptions& options,
                  const CapabilityProfile& profile)
      : _check(check),
        _guests(guestsCount),
        _lines(lines),
        _options(options),
        _printer(profile),
        _codeTable(guestBillCodeTable(options.deviceEncoding)),
        _currency(currencyWord(options.currencyCode)) {
    // The code table is required here, before any text is laid out, so an encoding the profile
    // does not offer shows up at construction. With "UTF8" there is no table to require.
    if (_codeTable) profile.requireCodeTable(*_codeTable);
  }

  QByteArray build() {
    _printer.reset();
    header();
    // The choice is made once for the whole bill, so priced and unpriced lines are not mixed on
    // one paper.
    if (perGuestBody())
      guestBody();
    else
      plainBody();
    footer();
    return _printer.bytes();
  }

 private:
  bool hasTable() const { return billHasText(_check.tableName); }
  bool isReservation() const { return billHasText(_options.reservationNumber); }
  QString money(double units) const { return moneyText(units, _currency); }

  // The bill's own text goes through here so that it carries the code table of the device. A style
  // built elsewhere has to pass _codeTable itself, as the calls to the free print functions do.
  void text(const QString& value, EscPosAlign align, int size, bool bold = false,
            std::optional<EscPosFont> font = std::nullopt) {
    _printer.text(value, billStyle(align, size, bold, _codeTable, font));
  }

  // Forty "-" in plain ASCII with the default style.
  void separator() { _printer.textBytes(QByteArray(40, '-'), EscPosStyle{}); }

  // Most blocks depend on whether the check has a table. A reservation number changes the title
  // and also makes the check count as online further down.
  void header() {
    const bool table = hasTable();
    if (billHasText(_check.badgeString) && !table)
      text(QStringLiteral("\nИнфо: ") + *_check.badgeString, EscPosAlign::left, 1, true);
    // The electronic queue number opens this block; an online order number alone does not. On a
    // table check both are needed. The online number is the one shown unless the check has a kiosk
    // key: with queue number 12 and online number 345 the bill shows 345, or 12 when the key is
    // set.
    if (_check.electronicQueueNumber && (!table || _check.onlineOrderNumber)) {
      text(QStringLiteral("Номер заказа:"), EscPosAlign::center, 2);
      const sales::Number number = _check.onlineOrderNumber && !billHasText(_check.kioskApiKey)
                                       ? *_check.onlineOrderNumber
                                       : *_check.electronicQueueNumber;
      text(u'\n' + wholeNumberText(number.toDouble()), EscPosAlign::center, 4, true);
    }
    // Excludes the block above: a table check enters that one only with an online order number and
    // this one only without it, so a single large heading is printed at most.
    if (table && !_check.onlineOrderNumber) {
      text(QStringLiteral("Стол:"), EscPosAlign::center, 2);
      text(u'\n' + *_check.tableName, EscPosAlign::center, 4, true);
    }
    // A reservation number replaces the usual title in both cases. The usual title is the guest
    // bill heading at a table and the order number elsewhere.
    if (table) {
      text(isReservation() ? QStringLiteral("\nБронь № ") + *_options.reservationNumber + u'\n'
                           : QStringLiteral("\nГостевой счёт\n"),
           EscPosAlign::center, 2);
    } else {
      text(isReservation() ? QStringLiteral("\nБронь № ") + *_options.reservationNumber
                           : QStringLiteral("\nЗаказ №") + _check.checkHumanName,
           EscPosAlign::left, 1);
    }
    // A missing staff name leaves the label with nothing after it rather than dropping the line.
    const QString staff = _options.staffName.value_or(QString());
    QString printLine = QStringLiteral("Напечатан: ") + billDateTimeText(_options.printedAt) + QStringLiteral(" \n");
    if (table)
      printLine += QStringLiteral("Официант: ") + staff + QStringLiteral("  Гостей: ") + QString::number(_guests);
    else
      printLine += QStringLiteral("Кассир: ") + staff;
    text(printLine, EscPosAlign::left, 1);
    separator();
    // The check's comment is printed only without a table, and it brings its own separator so that
    // no double rule appears when it is absent.
    if (!table && billHasText(_check.comments)) {
      text(QStringLiteral("Комментарий: ") + *_check.comments, EscPosAlign::left, 1);
      separator();
    }
    // The due time is printed in font B, so the global font is set to A before the rest of the
    // header follows.
    if (_check.makeUntilDateTime) {
      text(QStringLiteral("КО ВРЕМЕНИ: ") + billDateTimeText(*_check.makeUntilDateTime), EscPosAlign::left, 2, true,
           EscPosFont::b);
      _printer.setGlobalFont(EscPosFont::a);
      separator();
    }
    // A reservation counts as online even when the check's own flag is absent or false. The client
    // block still needs a phone or a name, but the closing separator is printed for an online
    // check without either.
    const bool online = _check.online.value_or(false) || isReservation();
    if (online && (billHasText(_check.clientPhone) || billHasText(_check.clientName))) {
      QString client = isReservation() ? QStringLiteral("БРОНЬ!\n") : QStringLiteral("ОНЛАЙН ЗАКАЗ!\n");
      if (billHasText(_check.clientPhone)) client += phoneWithPlus(*_check.clientPhone) + u' ';
      client += _check.clientName.value_or(QString());
      text(client, EscPosAlign::left, 1);
    }
    if (billHasText(_check.clientAddress))
      text(QStringLiteral("ДОСТАВКА НА АДРЕС: ") + *_check.clientAddress, EscPosAlign::left, 1);
    if (online) {
      _printer.setGlobalFont(EscPosFont::a);
      separator();
    }
  }

  bool perGuestBody() const {
    // Only the appliedDiscounts list matters here. A line with just the single appliedDiscount
    // does not switch a check without a table to the priced body.
    if (hasTable()) return true;
    for (const auto& line : _lines)
      if (line && line->appliedDiscounts && !line->appliedDiscounts->empty()) return true;
    return false;
  }

  // The guest a line belongs to, or 0 when it belongs to none of 1 … guests.
  int guestOf(const Product& line) const {
    if (!line.tablePersonNumber) return 0;
    // The number is checked as a double before the cast. With 3 guests, 2 gives guest 2, while 0,
    // 4 and 2.5 give 0. The range test is written in the negative so that a NaN also ends up as 0.
    const double n = line.tablePersonNumber->toDouble();
    if (!(n >= 1 && n <= _guests) || std::fmod(n, 1.0) != 0) return 0;
    return int(n);
  }

  void guestBody() {
    _printer.setGlobalFont(EscPosFont::a);
    // Without lines there are no guest sections at all. With lines, each guest from 1 to the count
    // gets a section, and a guest who has none of them gets a heading and a zero total.
    if (_lines.empty()) return;
    for (int n = 1; n <= _guests; ++n) {
      guestSection(QStringLiteral("Гость ") + QString::number(n) + u':',
                   QStringLiteral("Итого гость ") + QString::number(n) + QStringLiteral(":\n "), n);
    }
    // Lines of no guest (or of a guest beyond the count) are charged too, so they are shown.
    bool unassigned = false;
    // A separate pass looks for unassigned lines first, so the extra section appears only when it
    // has something to show.
    for (const auto& line : _lines)
      if (line && guestOf(*line) == 0) unassigned = true;
    if (unassigned) guestSection(QStringLiteral("Без гостя:"), QStringLiteral("Итого без гостя:\n "), 0);
  }

  // Goes over all lines and keeps those of this guest, in their original order. The total adds up
  // what guestLine returns, so printing a line and counting it cannot drift apart.
  void guestSection(const QString& heading, const QString& totalLabel, int guest) {
    text(heading, EscPosAlign::left, 1, false, EscPosFont::a);
    double guestTotal = 0;
    for (const auto& line : _lines)
      if (line && guestOf(*line) == guest) guestTotal += guestLine(*line);
    text(totalLabel + money(guestTotal), EscPosAlign::right, 1, false, EscPosFont::a);
  }

  // One applied option, held back until the discounts are known. Both amounts cover the whole line
  // quantity: base before discounts, final after them. They stay 0 for an option without a
  // positive price.
  struct CountedOption {
    QString name;
    double appliedQuantity = 0;
    double base = 0;
    double final = 0;
  };

  // Prints one line of a guest section; answers its final amount with options.
  double guestLine(const Product& line) {
    const double q = line.quantityValue();
    const double p = sales::valueOr0(line.price);
    // Without a discounted price the plain price stands in, so base and final agree for an
    // undiscounted line. Options follow the same rule below.
    const double pd = line.priceWithDiscounts ? line.priceWithDiscounts->toDouble() : p;
    double base = p * q;
    double final = pd * q;
    std::vector<CountedOption> options;
    checks::forEachAppliedOption(line, [&](const sales::Modifier&, const sales::ModifierOption& option, double applied) {
      const double a = sales::valueOr0(option.addPrice);
      const double ad = option.addPriceWithDiscounts ? option.addPriceWithDiscounts->toDouble() : a;
      CountedOption counted{option.name, applied, 0, 0};
      // An option with no positive price adds nothing to either sum, but it is still listed by
      // name.
      if (a > 0) {
        counted.base = a * applied * q;
        counted.final = ad * applied * q;
        base += counted.base;
        final += counted.final;
      }
      options.push_back(counted);
    });
    // The list takes precedence as soon as it is present, even when empty: the single discount is
    // then ignored and the line prints without discounts.
    const bool stacked = line.appliedDiscounts.has_value();
    sales::DiscountList discounts;
    if (stacked)
      discounts = *line.appliedDiscounts;
    else if (line.appliedDiscount)
      discounts.push_back(line.appliedDiscount);
    // Amounts closer than half a hundredth count as equal, so floating-point residue does not
    // bring up a discount of 0.00.
    const bool priceDifference = std::fabs(final - base) >= 0.005;
    // These pointers refer to discounts owned by the local list above, which must stay unchanged
    // while they are in use. A named discount from appliedDiscounts is shown even if the price did
    // not move; the single one needs a price difference.
    std::vector<const sales::Discount*> shown;
    for (const auto& discount : discounts)
      if (discount && !discount->name.isEmpty() && (stacked || priceDifference)) shown.push_back(discount.get());
    const bool showsDiscounts = !shown.empty();

    const QString unit = line.sellByWeight ? QStringLiteral("гр.") : QStringLiteral("шт.");
    // When discounts are listed, the line and its options show amounts before discounts, and the
    // discount lines and the total explain the step down. Otherwise the final amount is shown
    // directly, with nothing to explain it.
    text(line.name + QStringLiteral(" * ") + wholeNumberText(q) + unit + QStringLiteral(" = ") +
             money(showsDiscounts ? p * q : pd * q),
         EscPosAlign::left, 1, false, EscPosFont::a);
    for (const CountedOption& option : options) {
      const double amount = showsDiscounts ? option.base : option.final;
      QString optionText = QStringLiteral("  ") + option.name;
      if (amount > 0)
        optionText += QStringLiteral(" * ") + wholeNumberText(option.appliedQuantity) + QStringLiteral("шт. = ") +
                      money(amount);
      text(optionText, EscPosAlign::left, 1, false, EscPosFont::a);
    }
    if (showsDiscounts) {
      for (const sales::Discount* discount : shown) {
        // A listed discount has its own total in hundredths, positive for a reduction: 1500
        // becomes -15.0. The single discount has none, so it gets the whole difference between
        // final and base.
        const double value = stacked ? (discount->appliedTotalCents ? -double(*discount->appliedTotalCents) / 100.0 : 0.0)
                                     : final - base;
        const double amount = discount->amount.toDouble();
        // A value above zero is a surcharge and gets a plus. At exactly zero the sign of the
        // discount's own amount decides: a percentage of -10 without an applied total prints as
        // +10%, and 10 prints as -10%.
        const QString sign = value > 0 || (value == 0 && amount < 0) ? QStringLiteral("+") : QStringLiteral("-");
        QString percentage;
        if (discount->type == u"percentage" || discount->type == u"check_percentage")
          percentage = u' ' + sign + wholeNumberText(std::fabs(amount)) + u'%';
        QString discountText = QStringLiteral("  ") + discount->name + percentage;
        // A listed discount without an applied total prints its name and percentage only, because
        // there is no sum to state.
        if (!stacked || discount->appliedTotalCents)
          discountText += QStringLiteral(": ") + sign + amountText(std::fabs(value)) + u' ' + _currency;
        text(discountText, EscPosAlign::left, 1, false, EscPosFont::a);
      }
      text(QStringLiteral("  Итого: ") + money(final), EscPosAlign::left, 1, false, EscPosFont::a);
    }
    return final;
  }

  void plainBody() {
    if (_lines.empty()) return;
    // The set drops repeated ids and keeps the groups in ascending numeric order, so group 2 comes
    // before group 10, which a sort by text would reverse.
    std::set<qint64> groups;
    for (const auto& line : _lines)
      if (line)
        if (const auto k = constructorGroupNumber(line->constructorId)) groups.insert(*k);
    // A line outside every group (no id, or an id that names no group) is a plain line.
    for (const auto& line : _lines)
      if (line && !constructorGroupNumber(line->constructorId)) printProduct(*line, _printer, _codeTable);
    for (const qint64 k : groups) {
      // Comparing with this text finds the group's lines because constructorGroupNumber accepts an
      // id only when it equals the decimal text of its number.
      const QString id = QString::number(k);
      printConstructorNumber(_check, k, _printer, _codeTable);
      // Categories keep the order in which the group's lines first mention them. A list is used
      // rather than a set, which would sort them by name.
      QStringList categories;
      for (const auto& line : _lines)
        if (line && line->constructorId == id && billHasText(line->categoryNameForPrinting) &&
            !categories.contains(*line->categoryNameForPrinting))
          categories.append(*line->categoryNameForPrinting);
      for (const QString& category : categories) {
        _printer.setGlobalFont(EscPosFont::a);
        _printer.rawBytes(QByteArray(4, ' '));
        text(u'\n' + category, EscPosAlign::right, 1);
        for (const auto& line : _lines)
          if (line && line->constructorId == id && line->categoryNameForPrinting == category)
            printConstructorProduct(_check, *line, _printer, _codeTable);
      }
      // Lines of the group without a category still belong on the bill.
      for (const auto& line : _lines)
        if (line && line->constructorId == id && !billHasText(line->categoryNameForPrinting))
          printConstructorProduct(_check, *line, _printer, _codeTable);
    }
  }

  // The amount to pay is the caller's total, not a sum of the body, so the plain body needs no
  // prices.
  void footer() {
    _printer.feed(1);
    _printer.setGlobalFont(EscPosFont::a);
    separator();
    _printer.setGlobalFont(EscPosFont::b);
    text(QStringLiteral("\nК оплате: ") + money(_options.total) + u'\n', EscPosAlign::right, 2);
    const bool table = hasTable();
    const bool firstCode = billHasText(_options.firstTipsCode);
    const bool bankCode = billHasText(_options.bankTipsCode);
    // The tips text and the image belong to table bills and are shared by both codes: either code
    // brings them up once, and each code then adds its own line below.
    if (table && (firstCode || bankCode)) {
      text(QStringLiteral("Вознаграждение официанта приветствуется,\nно всегда остаётся на Ваше усмотрение.\n\n"
                          "БЕЗНАЛИЧНЫЕ ЧАЕВЫЕ\nНаведите камеру на QR-код"),
           EscPosAlign::center, 1);
      // The image is null both when the caller gave no picture and when the file's data could not
      // be decoded; the text is printed either way.
      if (!_options.tipsQrImage.isNull()) _printer.image(_options.tipsQrImage);
    }
    if (table && firstCode)
      text(QStringLiteral("\nИли введите код сотрудника ") + *_options.firstTipsCode + QStringLiteral(" на ") +
               _options.firstTipsSiteName,
           EscPosAlign::center, 1);
    if (table && bankCode)
      text(QStringLiteral("\nИли посетите ") + _options.bankTipsPageAddress + u'/' + *_options.bankTipsCode,
           EscPosAlign::center, 1);
    if (table) text(QStringLiteral("\nСпасибо! Ждём Вас снова!"), EscPosAlign::center, 1);
    // The feed comes before the cut so that the last text has moved on before the paper is cut.
    _printer.lineFeeds(5);
    _printer.fullCut();
  }

  const Check& _check;
  const int _guests;
  const sales::ProductList& _lines;
  const GuestBillOptions& _options;
  EscPosBuilder _printer;
  const std::optional<QString> _codeTable;
  const QString _currency;
};

}  // namespace

std::optional<QString> guestBillCodeTable(const QString& deviceEncoding) {
  // The name is compared exactly. Any other non-empty value passes through as a table name and is
  // tested against the profile in the GuestBillLayout constructor.
  if (deviceEncoding == u"UTF8") return std::nullopt;
  if (deviceEncoding.isEmpty()) return QStringLiteral("CP866");
  return deviceEncoding;
}

QByteArray buildGuestBillBytes(const Check& check, int guestsCount, const sales::ProductList& lines,
                               const GuestBillOptions& options, const CapabilityProfile& profile) {
  GuestBillLayout layout(check, guestsCount, lines, options, profile);
  return layout.build();
}

void printProduct(const Product& line, EscPosBuilder& printer, const std::optional<QString>& codeTable) {
  // Sets font B itself, so it can be called in any order with the other print functions.
  printer.setGlobalFont(EscPosFont::b);
  const QString unit = line.sellByWeight ? QStringLiteral("гр. x ") : QStringLiteral(" x ");
  printer.text(u'\n' + quantityPatternText(line.quantityValue()) + unit + line.name,
               billStyle(EscPosAlign::left, 2, false, codeTable));
  checks::forEachAppliedOption(line, [&](const sales::Modifier&, const sales::ModifierOption& option, double applied) {
    // A count is shown only above one: 2 gives "2 x " before the name, 1 gives the name alone.
    const QString count = applied > 1 ? wholeNumberText(applied) + QStringLiteral(" x ") : QString();
    printer.text(count + option.name.toUpper(), billStyle(EscPosAlign::right, 2, false, codeTable, EscPosFont::b));
  });
  if (billHasText(line.productComments)) {
    printer.text(QStringLiteral("Коммент: ") + *line.productComments, billStyle(EscPosAlign::left, 2, false, codeTable));
    printer.lineFeeds(1);
  }
}

void printConstructorNumber(const Check& check, qint64 groupNumber, EscPosBuilder& printer,
                            const std::optional<QString>& codeTable) {
  const qint64 c = getConstructorQuantity(check, QString::number(groupNumber));
  // Here a count of 1 is printed too. Only 0, which also stands for an unknown group, or a
  // negative value drops it.
  const QString count = c >= 1 ? QString::number(c) + QStringLiteral(" x ") : QString();
  printer.setGlobalFont(EscPosFont::b);
  printer.text(u'\n' + count + QStringLiteral("Конструктор № ") + QString::number(groupNumber) + u':',
               billStyle(EscPosAlign::left, 2, false, codeTable));
}

void printConstructorProduct(const Check& check, const Product& line, EscPosBuilder& printer,
                             const std::optional<QString>& codeTable) {
  printer.setGlobalFont(EscPosFont::b);
  const qint64 c = getConstructorQuantity(check, line.constructorId.value_or(QString()));
  double quantity = line.quantityValue();
  // The heading already states how many sets there are, so the line shows the quantity for one
  // set: 6 pieces over 3 sets print as 2. Counts of 0 and 1 skip the division, which also keeps
  // zero out of the divisor.
  if (c > 1) quantity = money::roundToWholeUnits(quantity / double(c));
  printer.text(wholeNumberText(quantity) + QStringLiteral(" x ") + line.name,
               billStyle(EscPosAlign::right, 2, false, codeTable));
  // The product's comment is set smaller and in font A; the next product or heading switches back
  // to font B by itself.
  printer.setGlobalFont(EscPosFont::a);
  if (billHasText(line.productComments)) {
    printer.text(QStringLiteral("    Коммент: ") + *line.productComments,
                 billStyle(EscPosAlign::left, 1, false, codeTable));
    printer.lineFeeds(1);
  }
}

qint64 getConstructorQuantity(const Check& check, const QString& constructorId) {
  const Json* map = check.constructorQuantityMap.get();
  // A missing map, a map that is not an object, an unknown id and a value that is not a number are
  // all answered with 0, which the callers treat as no count.
  if (!map || !map->is_object()) return 0;
  const auto it = map->find(constructorId.toStdString());
  if (it == map->end() || !it->is_number()) return 0;
  if (it->is_number_integer()) return it->get<qint64>();
  const double value = it->get<double>();
  // A fractional count is cut toward zero, so 2.9 gives 2. Infinity and NaN have no integer value
  // and give 0.
  return std::isfinite(value) ? qint64(std::trunc(value)) : 0;
}

}  // namespace zelmora::printing
