// The automatic kitchen ticket's bytes (golden files; write them anew with
// ZELMORA_AUTOMATION_GOLDEN_WRITE=1 and read them back before committing):
// the switches it differs by from the editor's ticket, every line printed,
// exact per-combo quantities, UTF-8 printers, and whole tickets or none.

#include "kitchen_tickets/kitchen_ticket_fixtures.h"
#include "printers/escpos_reading.h"

#include "services/kitchen/kitchen_ticket_layout.h"
#include "services/printing/capability_profile.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace zelmora::kitchen {
namespace {

using namespace testing;
using Outcome = KitchenTicketLayout::Outcome;
using standin::readEscPos;

QString goldenPath(const QString& name) {
  return QDir(QStringLiteral(ZELMORA_AUTOMATION_GOLDEN_DIR)).filePath(name + QStringLiteral(".bin"));
}

// With the variable set to 1 the bytes are written to disk and not compared, so the helper then
// accepts whatever it is given. Otherwise a missing file is a failure, not a skipped check.
// ASSERT_TRUE leaves only this helper; the calling test goes on.
void expectGolden(const QString& name, const QByteArray& received) {
  const QString path = goldenPath(name);
  if (qEnvironmentVariable("ZELMORA_AUTOMATION_GOLDEN_WRITE") == u"1") {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
    out.write(received);
    return;
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  const QByteArray golden = file.readAll();
  // Compared as spaced hex text, so that a failure shows the differing bytes legibly.
  EXPECT_EQ(received.toHex(' ').toStdString(), golden.toHex(' ').toStdString()) << name.toStdString();
}

// Holds an online order with a phone, an order number, a queue number and one serving, from which
// the cases take away what they are about. input() points to the check member, so the layout has
// to run while the fixture lives.
class AutomaticTicketLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from a blank check because the tests call SetUp() again for every case in their
    // loops; otherwise a field set by one case would leak into the next.
    check = sales::Check();
    check.checkHumanName = QStringLiteral("17");
    check.tableName = QStringLiteral("ОНЛАЙН СТОЛ");
    check.online = true;
    check.clientPhone = QStringLiteral("79001234567");
    check.clientName = QStringLiteral("Ирина");
    check.onlineOrderNumber = sales::Number(3051);
    check.electronicQueueNumber = sales::Number(12);
    check.servings = {serving(1, {1, 2})};
  }
  KitchenTicketLayoutInput input(const std::optional<QString>& encoding = std::nullopt) const {
    KitchenTicketLayoutInput in;
    in.check = &check;
    in.staffName = QStringLiteral("Анна");
    // Copied at this moment, unlike the check itself, so a case has to change the table name
    // before input() is called.
    in.currentTableName = check.tableName.value_or(QString());
    in.codeTable = kitchenCodeTable(encoding);
    // A fixed time keeps the bytes equal from run to run, which the golden files need.
    in.printedAt = DateTime::local(2026, 12, 15, 20, 30, 5);
    in.automatic = true;
    return in;
  }
  KitchenTicketLayout ticket(const sales::ProductList& lines, const std::optional<QString>& encoding = std::nullopt) {
    // Serving 1 is named only while the check has servings; a quick check passes none.
    return layoutKitchenCheck(input(encoding), 2, lines, check.servings.empty() ? std::nullopt : std::optional<qint64>(1),
                              profile);
  }
  // A product line that belongs to a combo. The id stays text so that cases can pass "0", "-1" or
  // "abc", and a null category leaves the field unset.
  static std::shared_ptr<sales::Product> part(const char* name, double quantity, const char* combo,
                                              const char* category) {
    auto p = line(name, quantity);
    p->constructorId = QString::fromUtf8(combo);
    if (category) p->categoryNameForPrinting = QString::fromUtf8(category);
    return p;
  }

  const printing::CapabilityProfile profile = printing::CapabilityProfile::load();
  sales::Check check;
};

TEST_F(AutomaticTicketLayoutTest, EdgeCasesAsGoldenFiles) {
  struct Case {
    const char* golden;
    std::function<void(sales::Check&)> setUp;
    std::function<sales::ProductList()> lines;
    std::optional<QString> encoding;
    QStringList present;  // texts the printer must read
    QStringList absent;   // texts it must not
  };
  // Every call builds a new line, so the cases share no product object. "Чёрный" has quantity 0
  // and must not be printed; "Белый" has 2 and gets its count in front, while "Да" with 1 gets
  // none.
  const auto borscht = [] {
    auto b = line("Борщ", 2);
    b->modifiers = {group("Сметана", {{"Да", 1}}), group("Хлеб", {{"Белый", 2}, {"Чёрный", 0}})};
    b->productComments = QStringLiteral("Горячий");
    return b;
  };
  // The online heading needs both the online flag and the phone. Three cases take away the name,
  // the phone or the flag, and only without the name does the heading stay, with a blank after the
  // phone. In the first case the order number 3051 stands in place of the table.
  const Case cases[] = {
      {"online_order_with_servings", [](sales::Check&) {}, [&] { return sales::ProductList{borscht()}; }, std::nullopt,
       {"Номер заказа:", "\n3051", "Официант: Анна  Гостей: 2", "ОНЛАЙН ЗАКАЗ!\n+79001234567 Ирина", "Подача № 1:",
        "2  Борщ", "    СМЕТАНА: ДА", "    2  ХЛЕБ: БЕЛЫЙ", "    Коммент: Горячий"},
       {"ЧЁРНЫЙ", "Стол:"}},
      {"quick_check_without_servings",
       [](sales::Check& c) {
         // Without servings and a table the ticket goes by the check's own name, 17, and has
         // neither a waiter nor a serving line.
         c.servings.clear();
         c.tableName.reset();
       },
       [] { return sales::ProductList{line("Суп", 1)}; }, std::nullopt, {"Чек №17", "1  Суп"}, {"Официант", "Подача"}},
      {"online_phone_without_name", [](sales::Check& c) { c.clientName.reset(); },
       [] { return sales::ProductList{line("Суп", 1)}; }, std::nullopt, {"ОНЛАЙН ЗАКАЗ!\n+79001234567 "}, {}},
      {"online_without_phone", [](sales::Check& c) { c.clientPhone.reset(); },
       [] { return sales::ProductList{line("Суп", 1)}; }, std::nullopt, {"1  Суп"}, {"ОНЛАЙН ЗАКАЗ!"}},
      {"phone_on_a_check_not_online", [](sales::Check& c) { c.online = false; },
       [] { return sales::ProductList{line("Суп", 1)}; }, std::nullopt, {"1  Суп"}, {"ОНЛАЙН ЗАКАЗ!"}},
      {"queue_number_at_a_table",
       [](sales::Check& c) {
         // Queue number 12 is still set here, and the ticket shows table 5 all the same.
         c.onlineOrderNumber.reset();
         c.tableName = QStringLiteral("5");
       },
       [] { return sales::ProductList{line("Суп", 1)}; }, std::nullopt, {"Стол:", "\n5"}, {"Номер заказа:"}},
      {"combos_exact_quantities_and_every_line",
       [](sales::Check& c) { c.constructorQuantityMap = std::make_shared<Json>(Json{{"1", 2}}); },
       [&] {
         // Combo 1 was ordered twice, so its parts are divided by 2: 2 burgers give 1, 3 colas
         // give 1.5 and 2 sauces give 1, without rounding. Ids "0", "-1" and "abc" are no combos
         // and print as plain lines. Combo 2 has no entry in the map, so its heading has no count
         // and its quantity stays 1.
         return sales::ProductList{part("Бургер", 2, "1", "Основное"), part("Кола", 3, "1", "Напитки"),
                                   part("Соус", 2, "1", nullptr),      part("Компот", 1, "0", nullptr),
                                   part("Морс", 1, "-1", nullptr),     part("Чай", 1, "abc", nullptr),
                                   part("Пирог", 1, "2", "Десерт")};
       },
       std::nullopt,
       {"\n2 x Конструктор № 1:", "1 x Бургер", "1.5 x Кола", "1 x Соус", "1  Компот", "1  Морс", "1  Чай",
        "\nКонструктор № 2:", "1 x Пирог"},
       {"2 x Кола"}},
      {"utf8_printer", [](sales::Check&) {}, [&] { return sales::ProductList{borscht()}; }, QStringLiteral("UTF8"),
       {"2  Борщ", "ОНЛАЙН ЗАКАЗ!\n+79001234567 Ирина"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    SetUp();
    check.constructorQuantityMap.reset();
    c.setUp(check);
    const KitchenTicketLayout t = ticket(c.lines(), c.encoding);
    ASSERT_EQ(t.outcome, Outcome::printed) << t.error.toStdString() << t.message.toStdString();
    const auto reading = readEscPos(t.bytes);
    EXPECT_TRUE(reading.cut);
    // These readable checks come before the byte comparison and also run when golden files are
    // being written, so a ticket with wrong texts is noticed then too.
    for (const QString& text : c.present) EXPECT_NE(reading.find(text), nullptr) << text.toStdString();
    for (const QString& text : c.absent) EXPECT_EQ(reading.find(text), nullptr) << text.toStdString();
    expectGolden(QString::fromLatin1(c.golden), t.bytes);
  }
}

// What the automatic ticket prints differently from the editor's.
TEST_F(AutomaticTicketLayoutTest, ProductCommentsAreSmallInFontAAndUtf8PrintersGetUtf8) {
  auto b = line("Борщ", 1);
  b->productComments = QStringLiteral("Без лука");
  const auto reading = readEscPos(ticket({b}).bytes);
  const auto* comment = reading.find(QStringLiteral("    Коммент: Без лука"));
  ASSERT_NE(comment, nullptr);
  // The font check below also passes when no font was reported, since an empty optional differs
  // from 1.
  EXPECT_EQ(comment->width, 1);
  EXPECT_EQ(comment->height, 1);
  EXPECT_NE(comment->font, std::optional<int>(1));
  EXPECT_EQ(comment->codeTable, std::optional<int>(17));

  const KitchenTicketLayout utf8 = ticket({b}, QStringLiteral("UTF8"));
  // ESC t selects a code table in ESC/POS; a UTF-8 ticket must not contain it, and its text stands
  // there as plain UTF-8 bytes.
  EXPECT_FALSE(utf8.bytes.contains(QByteArrayLiteral("\x1bt")));
  EXPECT_TRUE(utf8.bytes.contains(QStringLiteral("Борщ").toUtf8()));
}

// A text outside code page 866 anywhere in the ticket: not one byte, and the field's text.
TEST_F(AutomaticTicketLayoutTest, AnyUnprintableTextLeavesTheWholeTicketOut) {
  const QString bad = QStringLiteral("\U0001F363");
  struct Case {
    const char* what;
    std::function<sales::ProductList(sales::Check&)> setUp;
    QString label;
  };
  // The bad text also comes after printable lines, in the second product and in a combo part, so a
  // layout that could already print "Чай" must still hand over no bytes.
  const Case cases[] = {
      {"info line", [&](sales::Check& c) { c.badgeString = QStringLiteral("VIP ") + bad; return sales::ProductList{line("Суп", 1)}; },
       QStringLiteral("Инфо-строка")},
      {"waiter's name", [&](sales::Check&) { return sales::ProductList{line("Суп", 1)}; }, QStringLiteral("Ф.И.О. официанта")},
      {"second line's name",
       [&](sales::Check&) {
         auto l = line("Суп", 1);
         l->name += bad;
         return sales::ProductList{line("Чай", 1), l};
       },
       QStringLiteral("Название товара")},
      {"line comment",
       [&](sales::Check&) {
         auto l = line("Суп", 1);
         l->productComments = bad;
         return sales::ProductList{l};
       },
       QStringLiteral("Комментарий к товару")},
      {"modifier option",
       [&](sales::Check&) {
         auto l = line("Суп", 1);
         l->modifiers = {group("Хлеб", {{"Белый", 1}})};
         l->modifiers[0]->options[0]->name += bad;
         return sales::ProductList{l};
       },
       QStringLiteral("Модификатор")},
      {"combo part after the plain lines",
       [&](sales::Check&) {
         auto p = part("Кола", 1, "1", "Напитки");
         p->name += bad;
         return sales::ProductList{line("Чай", 1), p};
       },
       QStringLiteral("Название товара")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const sales::ProductList lines = c.setUp(check);
    KitchenTicketLayoutInput in = input();
    // The waiter's name is part of the input, not of the check, so the case's setUp cannot reach
    // it and the label selects it here.
    if (c.label == u"Ф.И.О. официанта") in.staffName = QStringLiteral("Анна ") + bad;
    // Called directly, because ticket() builds its own input and would lose the changed name.
    const KitchenTicketLayout t = layoutKitchenCheck(in, 2, lines, 1, profile);
    EXPECT_EQ(t.outcome, Outcome::textRejected);
    EXPECT_TRUE(t.bytes.isEmpty());
    EXPECT_EQ(t.message, cp866RejectedText(c.label));
  }
}

}  // namespace
}  // namespace zelmora::kitchen
