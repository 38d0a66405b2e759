/*
 * Builds whole guest bills from checks and lines made in memory, then reads the printed bytes back
 * as text and looks for passages in it. A check with a table name gets guest sections with prices,
 * while one without gets a list of quantities and names. The fixture holds the printer profile and
 * a set of options which tests change before they call bill or billText. Most passages span
 * several lines, so they fix the order of the lines as well as their wording.
 */
#include "bill_reading.h"

#include "records/check.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/product.h"
#include "services/printing/capability_profile.h"
#include "services/printing/guest_bill.h"
#include "services/printing/printing_error.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::printing {
namespace {

using sales::Check;
using sales::Number;
using sales::Product;
using testing::jobText;
using testing::readJob;

// The price is for one unit. Leaving out the discounted price or the guest leaves that field
// unset, and at a table a line without a guest is printed in a section of its own.
std::shared_ptr<Product> billLine(const QString& name, double quantity, double price,
                                  std::optional<double> priceWithDiscounts = std::nullopt,
                                  std::optional<int> guest = std::nullopt) {
  auto line = std::make_shared<Product>();
  line->name = name;
  line->setQuantity(sales::quantityNumber(quantity));
  line->price = Number(price);
  if (priceWithDiscounts) line->priceWithDiscounts = Number(*priceWithDiscounts);
  if (guest) line->tablePersonNumber = Number(*guest);
  return line;
}

// `cents` is what the discount took off the whole line, so 3000 prints as 30.00. `amount` is the
// percentage or the sum the discount was set up with.
std::shared_ptr<sales::Discount> discount(const QString& name, const QString& type, double amount,
                                          std::optional<qint64> cents = std::nullopt) {
  auto d = std::make_shared<sales::Discount>();
  d->name = name;
  d->type = type;
  d->amount = Number(amount);
  d->appliedTotalCents = cents;
  return d;
}

// The table name is what sets this check apart from quickOrder() and gives the bill its table
// layout.
Check tableCheck() {
  Check check;
  check.checkHumanName = QStringLiteral("12");
  check.checkTechnicalName = QStringLiteral("check-12");
  check.tableName = QStringLiteral("5");
  return check;
}

Check quickOrder() {
  Check check;
  check.checkHumanName = QStringLiteral("7");
  check.checkTechnicalName = QStringLiteral("check-7");
  return check;
}

// GoogleTest makes a new fixture for each test, so changed options don't reach the next one.
class GuestBillTest : public ::testing::Test {
 protected:
  // Overwrites options.total on each call, so a test has to pass the total here; setting it in the
  // options has no effect.
  QByteArray bill(const Check& check, int guests, const sales::ProductList& lines, double total = 0) {
    options.total = total;
    return buildGuestBillBytes(check, guests, lines, options, profile);
  }
  // Reads the job in jobText's default encoding, which suits CP866. A bill printed in UTF-8 has to
  // be made with bill() and decoded with the encoding named.
  QString billText(const Check& check, int guests, const sales::ProductList& lines, double total = 0) {
    return jobText(bill(check, guests, lines, total));
  }

  CapabilityProfile profile = CapabilityProfile::load();
  // The print time is fixed so that the header can be compared as text: 15.12.26 20:30. The tips
  // codes are not filled in here; the tips test adds them.
  GuestBillOptions options = [] {
    GuestBillOptions o;
    o.staffName = QStringLiteral("Олег");
    o.printedAt = DateTime::local(2026, 12, 15, 20, 30);
    o.firstTipsSiteName = QStringLiteral("tips.example");
    o.bankTipsPageAddress = QStringLiteral("https://bank.example/tips");
    return o;
  }();
};

// Guest 1 owes 2 × 150 + 0.5 × 1000 = 800. Guest 2 ordered nothing but still gets a section with
// 0.00, because sections follow the guest count and not the lines.
TEST_F(GuestBillTest, PerGuestSectionsWithPricesAndTotals) {
  auto cheese = billLine(QStringLiteral("Сыр"), 0.5, 1000, std::nullopt, 1);
  // Changes the unit printed after the quantity from "шт." to "гр."; the amount is still quantity
  // times price.
  cheese->sellByWeight = true;
  const QString text = billText(tableCheck(), 2, {billLine(QStringLiteral("Борщ"), 2, 150, std::nullopt, 1), cheese}, 800);
  EXPECT_TRUE(text.contains(QStringLiteral("Стол:\n\n5\n\nГостевой счёт\n\nНапечатан: 15.12.26 20:30 \nОфициант: Олег  Гостей: 2")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Гость 1:\nБорщ * 2шт. = 300.00 руб.\nСыр * 0.5гр. = 500.00 руб.\n"
                                           "Итого гость 1:\n 800.00 руб.\nГость 2:\nИтого гость 2:\n 0.00 руб.")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\nК оплате: 800.00 руб.\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("Спасибо! Ждём Вас снова!")));
  EXPECT_FALSE(text.contains(QStringLiteral("Без гостя")));
}

// A discount is printed below its line when it has a name and the two prices differ. The line then
// shows the full price, followed by the discount and a subtotal.
TEST_F(GuestBillTest, DiscountLines) {
  struct Case {
    const char* name;
    std::shared_ptr<Product> line;
    QString expected;
    QString absent;
  };
  // The discount has a name, but both prices are 100, so there is nothing to show.
  auto equalPrices = billLine(QStringLiteral("Чай"), 1, 100, 100, 1);
  equalPrices->appliedDiscount = discount(QStringLiteral("Счастливый час"), QStringLiteral("percentage"), 10);
  // A discount from the list brings its own amount: 3000 cents print as -30.00.
  auto stacked = billLine(QStringLiteral("Стейк"), 1, 300, 270, 1);
  stacked->appliedDiscounts = sales::DiscountList{discount(QStringLiteral("Скидка 10"), QStringLiteral("percentage"), 10, 3000)};
  // Without a name there is no discount row and no subtotal. The line itself shows the reduced
  // amount, 2 × 90 = 180, so the guest's total still adds up.
  auto unnamed = billLine(QStringLiteral("Кофе"), 2, 100, 90, 1);
  unnamed->appliedDiscount = discount(QString(), QStringLiteral("percentage"), 10);
  // The single discount carries no cents, so its amount comes from the prices: (100 - 90) × 2 = 20
  // off 200.
  auto single = billLine(QStringLiteral("Кофе"), 2, 100, 90, 1);
  single->appliedDiscount = discount(QStringLiteral("Утро"), QStringLiteral("percentage"), 10);
  // A price that rises from 500 to 550 turns the sign round, and the row says +50.00. A reduction
  // is a sum, so no percentage follows its name.
  auto surcharge = billLine(QStringLiteral("Вино"), 1, 500, 550, 1);
  surcharge->appliedDiscount = discount(QStringLiteral("Наценка"), QStringLiteral("reduction"), -50);
  // In the list, a discount without cents prints its percentage and no amount. The subtotal still
  // comes from the discounted price.
  auto noCents = billLine(QStringLiteral("Суп"), 1, 200, 180, 1);
  noCents->appliedDiscounts = sales::DiscountList{discount(QStringLiteral("Бизнес-ланч"), QStringLiteral("check_percentage"), 10)};
  const Case cases[] = {
      {"equal prices show no discount", equalPrices, QStringLiteral("Чай * 1шт. = 100.00 руб.\nИтого гость"),
       QStringLiteral("Счастливый час")},
      {"stacked percentage", stacked,
       QStringLiteral("Стейк * 1шт. = 300.00 руб.\n  Скидка 10 -10%: -30.00 руб.\n  Итого: 270.00 руб."), QString()},
      {"unnamed discount is never shown", unnamed, QStringLiteral("Кофе * 2шт. = 180.00 руб.\nИтого гость"),
       QStringLiteral("  Итого:")},
      {"single discount from the price difference", single,
       QStringLiteral("Кофе * 2шт. = 200.00 руб.\n  Утро -10%: -20.00 руб.\n  Итого: 180.00 руб."), QString()},
      {"surcharge", surcharge, QStringLiteral("Вино * 1шт. = 500.00 руб.\n  Наценка: +50.00 руб.\n  Итого: 550.00 руб."),
       QString()},
      {"stacked without cents", noCents, QStringLiteral("Суп * 1шт. = 200.00 руб.\n  Бизнес-ланч -10%\n  Итого: 180.00 руб."),
       QString()},
  };
  for (const Case& c : cases) {
    const QString text = billText(tableCheck(), 1, {c.line});
    EXPECT_TRUE(text.contains(c.expected)) << c.name << "\n" << text.toStdString();
    // An empty text is contained in every other, so a case with nothing to exclude has to skip
    // this check.
    if (!c.absent.isEmpty()) {
      EXPECT_FALSE(text.contains(c.absent)) << c.name;
    }
  }
}

// Options are charged for each unit of the line: syrup is 50 × 1 × 2 = 100. The one discount row
// covers line and options together, (200 - 180) × 2 + (50 - 45) × 2 = 50, and 400 + 100 - 50
// leaves 450 for the line and the guest.
TEST_F(GuestBillTest, OptionsAddToTheLineAndTheGuest) {
  auto line = billLine(QStringLiteral("Латте"), 2, 200, 180, 1);
  auto group = std::make_shared<sales::Modifier>();
  auto syrup = std::make_shared<sales::ModifierOption>();
  syrup->name = QStringLiteral("Сироп");
  syrup->addPrice = Number(50);
  syrup->addPriceWithDiscounts = Number(45);
  syrup->appliedQuantity = Number(1);
  // Applied but without a price, so just its name is printed, with neither quantity nor amount.
  auto ice = std::make_shared<sales::ModifierOption>();
  ice->name = QStringLiteral("Лёд");
  ice->appliedQuantity = Number(1);
  // Has a price but no applied quantity: it was not chosen, so it is neither printed nor charged.
  auto unused = std::make_shared<sales::ModifierOption>();
  unused->name = QStringLiteral("Корица");
  unused->addPrice = Number(30);
  group->options = {syrup, ice, unused};
  line->modifiers = {group};
  line->appliedDiscount = discount(QStringLiteral("Утро"), QStringLiteral("percentage"), 10);
  const QString text = billText(tableCheck(), 1, {line});
  EXPECT_TRUE(text.contains(QStringLiteral("Латте * 2шт. = 400.00 руб.\n  Сироп * 1шт. = 100.00 руб.\n  Лёд\n"
                                           "  Утро -10%: -50.00 руб.\n  Итого: 450.00 руб.\nИтого гость 1:\n 450.00 руб.")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Корица")));
}

TEST_F(GuestBillTest, AccountCurrencyFollowsEveryAmount) {
  // The code replaces "руб." in the lines as well as in the amount due; the last check makes sure
  // that none is left over.
  options.currencyCode = QStringLiteral("KZT");
  const QString text = billText(tableCheck(), 1, {billLine(QStringLiteral("Борщ"), 2, 150, std::nullopt, 1)}, 300);
  EXPECT_TRUE(text.contains(QStringLiteral("Борщ * 2шт. = 300.00 KZT")));
  EXPECT_TRUE(text.contains(QStringLiteral("К оплате: 300.00 KZT")));
  EXPECT_FALSE(text.contains(QStringLiteral("руб.")));
}

TEST_F(GuestBillTest, TableWithoutLinesHasHeaderSeparatorAndFooterOnly) {
  const QString text = billText(tableCheck(), 2, {});
  // The header's "Гостевой" and "Гостей" don't contain this word with its soft sign, so the check
  // does rule out guest sections, although the count is 2.
  EXPECT_FALSE(text.contains(QStringLiteral("Гость")));
  EXPECT_TRUE(text.contains(QString(40, u'-')));
  EXPECT_TRUE(text.contains(QStringLiteral("К оплате: 0.00 руб.")));
}

// Lines of no guest, or of a guest beyond the count, are charged and so printed.
TEST_F(GuestBillTest, LinesOfNoGuestGoInTheirOwnSection) {
  // With two guests, the bread has no guest and the water belongs to a third. Both go under the
  // section without a guest, 20 + 80 = 100, and with guest 1's 150 the sections add up to the 250
  // due.
  const QString text = billText(tableCheck(), 2,
                                {billLine(QStringLiteral("Борщ"), 1, 150, std::nullopt, 1),
                                 billLine(QStringLiteral("Хлеб"), 1, 20), billLine(QStringLiteral("Вода"), 1, 80, std::nullopt, 3)},
                                250);
  EXPECT_TRUE(text.contains(QStringLiteral("Итого гость 2:\n 0.00 руб.\nБез гостя:\nХлеб * 1шт. = 20.00 руб.\n"
                                           "Вода * 1шт. = 80.00 руб.\nИтого без гостя:\n 100.00 руб.\n")))
      << text.toStdString();
}

// Each option gets its own row in capitals with its own quantity: 2 stays 2 and is not multiplied
// by the line's 1.5.
TEST_F(GuestBillTest, QuickOrderPrintsQuantitiesAndNamesWithoutPrices) {
  auto soup = billLine(QStringLiteral("Суп дня"), 1.5, 200);
  auto group = std::make_shared<sales::Modifier>();
  auto bread = std::make_shared<sales::ModifierOption>();
  bread->name = QStringLiteral("хлеб");
  bread->appliedQuantity = Number(2);
  group->options = {bread};
  soup->modifiers = {group};
  soup->productComments = QStringLiteral("без соли");
  Check check = quickOrder();
  check.comments = QStringLiteral("у окна");
  const QString text = billText(check, 0, {soup}, 300);
  EXPECT_TRUE(text.contains(QStringLiteral("\nЗаказ №7\nНапечатан: 15.12.26 20:30 \nКассир: Олег\n") + QString(40, u'-') +
                            QStringLiteral("\nКомментарий: у окна\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\n1.5 x Суп дня\n2 x ХЛЕБ\nКоммент: без соли\n\n")));
  // 200 is the price of one soup. Its absence shows that no unit price gets onto a quick order,
  // where the amount due is the one sum printed.
  EXPECT_FALSE(text.contains(QStringLiteral("200")));
  EXPECT_TRUE(text.contains(QStringLiteral("К оплате: 300.00 руб.")));
}

// Lines of a group are printed for one set: with two sets ordered, 6 noodles become 3 and 2 sauces
// become 1. Plain lines come first, although they were added last, and then the group with a
// heading for each category.
TEST_F(GuestBillTest, ConstructorGroups) {
  Check check = quickOrder();
  // nlohmann reads the inner pair as a key and its value, so this is an object that gives group
  // "1" the quantity 2.
  check.constructorQuantityMap = std::make_shared<Json>(Json{{"1", 2}});
  auto base = billLine(QStringLiteral("Лапша"), 6, 100);
  base->constructorId = QStringLiteral("1");
  base->categoryNameForPrinting = QStringLiteral("Основа");
  auto sauce = billLine(QStringLiteral("Терияки"), 2, 50);
  sauce->constructorId = QStringLiteral("1");
  sauce->categoryNameForPrinting = QStringLiteral("Соус");
  auto loose = billLine(QStringLiteral("Кунжут"), 2, 10);
  loose->constructorId = QStringLiteral("1");  // no category: printed after the group's categories
  auto odd = billLine(QStringLiteral("Морс"), 1, 90);
  odd->constructorId = QStringLiteral("01");  // not a group number: a plain line
  auto word = billLine(QStringLiteral("Чай"), 1, 90);
  word->constructorId = QStringLiteral("special");
  const QString text = billText(check, 0, {base, sauce, loose, odd, word});
  EXPECT_EQ(getConstructorQuantity(check, QStringLiteral("1")), 2);
  // A group the map doesn't list gives 0 and no exception.
  EXPECT_EQ(getConstructorQuantity(check, QStringLiteral("2")), 0);
  EXPECT_TRUE(text.contains(QStringLiteral("\n1 x Морс\n\n1 x Чай\n\n2 x Конструктор № 1:\n    \nОснова\n3 x Лапша\n"
                                           "    \nСоус\n1 x Терияки\n1 x Кунжут\n")))
      << text.toStdString();
}

// Both bills are printed with the same codes set, so the missing block on the second comes from
// the kind of order. The closing thanks are left out there too.
TEST_F(GuestBillTest, TipsBlockOnlyAtATable) {
  options.firstTipsCode = QStringLiteral("OLEG-42");
  options.bankTipsCode = QStringLiteral("777");
  const QString atTable = billText(tableCheck(), 1, {});
  // The bank's code is added to the page address after a slash, while the first code is printed
  // beside the site's name.
  EXPECT_TRUE(atTable.contains(QStringLiteral("БЕЗНАЛИЧНЫЕ ЧАЕВЫЕ\nНаведите камеру на QR-код\n\nИли введите код сотрудника "
                                              "OLEG-42 на tips.example\n\nИли посетите https://bank.example/tips/777\n")))
      << atTable.toStdString();
  const QString quick = billText(quickOrder(), 1, {});
  EXPECT_FALSE(quick.contains(QStringLiteral("ЧАЕВЫЕ")));
  EXPECT_FALSE(quick.contains(QStringLiteral("OLEG-42")));
  EXPECT_FALSE(quick.contains(QStringLiteral("Спасибо")));
}

// The bill is written in the printer's own encoding.
TEST_F(GuestBillTest, EncodingOfThePrinter) {
  // The accented letters exist in CP1252 but not in CP866, which is what makes the CP866 bill
  // below fail.
  const sales::ProductList lines{billLine(QStringLiteral("Café crème"), 1, 150, std::nullopt, 1)};
  const sales::ProductList russian{billLine(QStringLiteral("Борщ"), 1, 150, std::nullopt, 1)};

  // UTF-8 printing selects no code table, so the job must hold none, and the name must be there as
  // UTF-8 bytes.
  options.deviceEncoding = QStringLiteral("UTF8");
  const QByteArray utf8 = bill(tableCheck(), 1, russian);
  EXPECT_TRUE(readJob(utf8).codeTables.empty());
  EXPECT_TRUE(jobText(utf8, "UTF-8").contains(QStringLiteral("Борщ * 1шт. = 150.00 руб.")));
  EXPECT_TRUE(utf8.contains(QStringLiteral("Борщ").toUtf8()));

  // With no encoding given, the bill is printed in CP866, table 17.
  options.deviceEncoding = QString();
  const QByteArray cp866 = bill(tableCheck(), 1, russian);
  for (const int table : readJob(cp866).codeTables) EXPECT_EQ(table, 17);
  // Needed beside the loop above, which would pass without checking anything if the job selected
  // no table.
  EXPECT_FALSE(readJob(cp866).codeTables.empty());
  EXPECT_TRUE(jobText(cp866).contains(QStringLiteral("Борщ * 1шт. = 150.00 руб.")));

  // Text the code page cannot hold, or a code table the printer lacks, fails the bill.
  options.deviceEncoding = QStringLiteral("CP866");
  EXPECT_THROW(bill(quickOrder(), 1, lines), PrintingError);
  // A Latin code page cannot hold the bill's own Russian texts.
  options.deviceEncoding = QStringLiteral("CP1252");
  EXPECT_THROW(bill(quickOrder(), 1, lines), PrintingError);
  // The encoding could hold the Russian text, but the profile has no table for it, so the bill
  // fails before the letters matter.
  options.deviceEncoding = QStringLiteral("KOI8-R");
  EXPECT_THROW(bill(quickOrder(), 1, russian), PrintingError);
}

// The order has both an online and a queue number, and the online one is printed large. Once the
// kiosk key is set on the same check, the queue number 15 takes its place.
TEST_F(GuestBillTest, HeaderOfOnlineAndNumberedOrders) {
  Check check = quickOrder();
  check.badgeString = QStringLiteral("VIP");
  check.electronicQueueNumber = Number(15);
  check.onlineOrderNumber = Number(4021);
  check.online = true;
  // Stored without a plus sign; the bill adds one in front.
  check.clientPhone = QStringLiteral("79990000001");
  check.clientName = QStringLiteral("Ирина");
  check.clientAddress = QStringLiteral("ул. Ленина, 1");
  check.makeUntilDateTime = DateTime::local(2026, 12, 15, 21, 0);
  const QString text = billText(check, 0, {});
  EXPECT_TRUE(text.contains(QStringLiteral("\nИнфо: VIP\nНомер заказа:\n\n4021\n\nЗаказ №7\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("КО ВРЕМЕНИ: 15.12.26 21:00\n") + QString(40, u'-') +
                            QStringLiteral("\nОНЛАЙН ЗАКАЗ!\n+79990000001 Ирина\nДОСТАВКА НА АДРЕС: ул. Ленина, 1\n") +
                            QString(40, u'-')))
      << text.toStdString();
  // A guest app's order carries the "+" already: it is printed once.
  check.clientPhone = QStringLiteral("+79990000001");
  EXPECT_TRUE(billText(check, 0, {}).contains(QStringLiteral("\nОНЛАЙН ЗАКАЗ!\n+79990000001 Ирина\n"))) << billText(check, 0, {}).toStdString();
  check.kioskApiKey = QStringLiteral("kiosk");
  EXPECT_TRUE(billText(check, 0, {}).contains(QStringLiteral("Номер заказа:\n\n15\n")));
  // A reservation replaces the title: its number is printed and "Гостевой счёт" is gone. This
  // needs a table check, since quick orders don't have that title.
  options.reservationNumber = QStringLiteral("R-3");
  const QString reserved = billText(tableCheck(), 2, {});
  EXPECT_TRUE(reserved.contains(QStringLiteral("\nБронь № R-3\n")));
  EXPECT_FALSE(reserved.contains(QStringLiteral("Гостевой счёт")));
}

}  // namespace
}  // namespace zelmora::printing
