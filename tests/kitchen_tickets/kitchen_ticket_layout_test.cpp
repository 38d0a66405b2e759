// The kitchen ticket's bytes as the printer reads them: the full ticket byte
// for byte, the header blocks, the stop inside a line block, texts that could
// carry printer commands, UTF-8 printers, change tickets and serving calls.

#include "kitchen_ticket_fixtures.h"
#include "printers/escpos_reading.h"

#include "services/kitchen/kitchen_ticket_layout.h"
#include "services/kitchen/kitchen_tickets.h"
#include "services/printing/capability_profile.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::kitchen {
namespace {

using namespace testing;
using Outcome = KitchenTicketLayout::Outcome;
using standin::readEscPos;

// Drives the layout functions that turn a sales check and its lines into printer bytes, with no
// connection involved. The fixture holds one mutable check and a loaded printer profile: a test
// shapes the check, builds an input that points at it and passes both to the layout. Results are
// judged either as raw bytes against hand-built commands, where order and repetition matter, or
// through readEscPos, where texts and their styles matter. A refused ticket is judged by its
// outcome, its message and the bytes already laid out. Loops whose cases change the check reset it
// first, since the earlier case's fields would otherwise stay in it.
class KitchenTicketLayoutTest : public ::testing::Test {
 protected:
  // The input keeps a pointer to the fixture's check, not a copy, so a change made to the check
  // after this call still reaches the layout. With no encoding given, the code table comes out as
  // CP866. The fixed print time is what every "Напечатан: 15.12.26 20:30" below comes from; the
  // five seconds are not printed.
  KitchenTicketLayoutInput input(const std::optional<QString>& encoding = std::nullopt) const {
    KitchenTicketLayoutInput in;
    in.check = &check;
    in.staffName = QStringLiteral("Анна");
    in.currentTableName = QStringLiteral("5");
    in.codeTable = kitchenCodeTable(encoding);
    in.printedAt = DateTime::local(2026, 12, 15, 20, 30, 5);
    return in;
  }

  // A table check with one serving of one guest.
  void tableCheck() {
    // The serving is what makes this a table check: with it the ticket needs a staff member and
    // prints the waiter line and the serving header. A test that leaves the servings empty gets
    // the quick-check form, even if a table name is set.
    check.checkHumanName = QStringLiteral("17");
    check.tableName = QStringLiteral("5");
    check.servings = {serving(1, {1})};
  }

  // Lays out a full ticket for 2 guests, the number behind "Гостей: 2". Passing no serving number,
  // on a check without servings, puts the first product line straight after the separator.
  KitchenTicketLayout full(const sales::ProductList& lines, std::optional<qint64> servingNumber = 1,
                           const std::optional<QString>& encoding = std::nullopt) const {
    return layoutKitchenCheck(input(encoding), 2, lines, servingNumber, profile);
  }

  const printing::CapabilityProfile profile = printing::CapabilityProfile::load();
  sales::Check check;
};

// A serving with options and a line comment, a check comment and a combo of
// two categories: every byte as the printer must receive it.
TEST_F(KitchenTicketLayoutTest, FullTicketBytesAsTheWireTable) {
  // The lines go in as burger, borscht, cola but come out with the plain dish first and the combo
  // parts after it, so the expected bytes also pin that regrouping.
  tableCheck();
  check.comments = QStringLiteral("Без лука");
  // Two combos were sold and each part has quantity 2, so the header reads "2 x" while each part
  // prints 2 / 2 = "1 x", the amount for one combo.
  check.constructorQuantityMap = std::make_shared<Json>(Json{{"1", 2}});
  auto borscht = line("Борщ", 2);
  // Three option counts, three results: 1 prints without a number, 2 prints as "2  ХЛЕБ: БЕЛЫЙ",
  // and 0 leaves the option out. Group and option names are put in upper case.
  borscht->modifiers = {group("Сметана", {{"Да", 1}}), group("Хлеб", {{"Белый", 2}, {"Чёрный", 0}})};
  borscht->productComments = QStringLiteral("Горячий");
  auto burger = line("Бургер", 2);
  burger->constructorId = QStringLiteral("1");
  burger->categoryNameForPrinting = QStringLiteral("Основное");
  auto cola = line("Кола", 2);
  cola->constructorId = QStringLiteral("1");
  cola->categoryNameForPrinting = QStringLiteral("Напитки");

  const KitchenTicketLayout ticket = full({burger, borscht, cola});
  ASSERT_EQ(ticket.outcome, Outcome::printed) << ticket.error.toStdString();

  // The stream starts at the feed, with no ESC @ in front: the reset is not part of the layout's
  // bytes and is sent ahead of them by the printing code.
  QByteArray expected;
  expected += hex("1b6402");                                  // feed 2
  expected += streamed("1b6131" "1d2111", "Стол:");           // centre, ×2
  expected += streamed("1b4501" "1d2133", "\n5");             // bold, ×4
  expected += hex("1b4d00");                                  // global font A
  // left, not bold, font A (the previous text had no font), ×1
  expected += streamed("1b6130" "1b4500" "1b4d00" "1d2100", "Чек №17");
  // An empty style list means the text repeats the alignment, weight, font and size of the text
  // before it, so no style command may appear again. Adding a redundant one would break the byte
  // comparison even though the paper looked the same.
  expected += streamed("", "Напечатан: 15.12.26 20:30");
  expected += streamed("", "Официант: Анна  Гостей: 2");
  expected += separatorLine();
  expected += streamed("1b4d01" "1d2111", "Комментарий: Без лука");  // font B, ×2
  // The separator has to name font A and size ×1 here because the comment above it was in font B
  // at ×2. The earlier separator followed plain text and needed neither.
  expected += hex("1b4d00") + separatorLine("1b4d00" "1d2100");
  // The font set for the whole printer and the font a text carries are counted apart: the first
  // 1b4d01 does not spare the text from naming font B itself.
  expected += hex("1b4d01") + streamed("1b4d01" "1d2111", "Подача № 1:", 2);
  expected += hex("1b4d01") + streamed("", "2  Борщ", 2);
  // Options move to the right edge and carry no font command. The product comment after them goes
  // back to the left and names font B again, although the dish line was already in it.
  expected += streamed("1b6132", "    СМЕТАНА: ДА", 2);
  expected += streamed("", "    2  ХЛЕБ: БЕЛЫЙ", 2);
  expected += hex("1b4d00") + streamed("1b6130" "1b4d01", "    Коммент: Горячий", 2);
  expected += hex("1b4d01") + streamed("", "\n2 x Конструктор № 1:");
  // Each category heading drops to font A at ×1 and the part below it returns to font B at ×2. The
  // right alignment is sent with the first heading alone, since nothing after it changes the
  // alignment.
  expected += hex("1b4d00") + streamed("1b6132" "1b4d00" "1d2100", "    \nОсновное");
  expected += hex("1b4d01") + streamed("1b4d01" "1d2111", "1 x Бургер") + hex("1b4d00");
  expected += hex("1b4d00") + streamed("1b4d00" "1d2100", "    \nНапитки");
  expected += hex("1b4d01") + streamed("1b4d01" "1d2111", "1 x Кола") + hex("1b4d00");
  // Five line feeds move the last text past the cutter before GS V 0 cuts; the cut is the final
  // command of a finished ticket.
  expected += QByteArray(5, '\n') + hex("1d5630");
  // Both sides are compared as spaced hex, so a failure shows readable byte pairs instead of raw
  // control characters.
  EXPECT_EQ(ticket.bytes.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

// Header blocks by the check's kind: order number, table, online client,
// delivery, reservation, due time; a quick check has no waiter and no serving.
TEST_F(KitchenTicketLayoutTest, HeaderBlocksFollowTheCheck) {
  struct Case {
    const char* what;
    std::function<void(sales::Check&)> setUp;
    bool reservation;
    QStringList expected;  // texts before the first separator's follower, in order
  };
  // The cases fix which number heads the ticket. An online number beats both the queue number and
  // the table, so 3051 wins over 12 and "5"; a kiosk key turns that round and 12 prints. Client
  // texts lose some punctuation: "Иван <VIP>" becomes "Иван VIP" and "1; кв. 2" becomes "1 кв. 2",
  // while the comma stays. The due time 17:45 UTC is expected as 20:45, so this case needs a local
  // zone three hours ahead of UTC.
  const Case cases[] = {
      {"quick order with a queue number",
       [](sales::Check& c) { c.electronicQueueNumber = sales::Number(12); },
       false,
       {"Номер заказа:", "\n12", "Чек №17", "Напечатан: 15.12.26 20:30", QString(40, u'-')}},
      {"online order at a table shows the order, not the table",
       [](sales::Check& c) {
         c.tableName = QStringLiteral("5");
         c.electronicQueueNumber = sales::Number(12);
         c.onlineOrderNumber = sales::Number(3051);
         c.online = true;
         c.clientPhone = QStringLiteral("79001234567");
         c.clientName = QStringLiteral("Иван <VIP>");
         c.clientAddress = QStringLiteral("Ленина, 1; кв. 2");
       },
       false,
       {"Номер заказа:", "\n3051", "Чек №17", "Напечатан: 15.12.26 20:30", QString(40, u'-'),
        "ОНЛАЙН ЗАКАЗ!\n+79001234567 Иван VIP", "ДОСТАВКА НА АДРЕС: Ленина, 1 кв. 2", QString(40, u'-')}},
      {"kiosk order prints the queue number",
       [](sales::Check& c) {
         c.electronicQueueNumber = sales::Number(12);
         c.onlineOrderNumber = sales::Number(3051);
         c.kioskApiKey = QStringLiteral("kiosk-1");
       },
       false,
       {"Номер заказа:", "\n12", "Чек №17", "Напечатан: 15.12.26 20:30", QString(40, u'-')}},
      {"queue number 0 prints no order block",
       [](sales::Check& c) { c.electronicQueueNumber = sales::Number(0); },
       false,
       {"Чек №17", "Напечатан: 15.12.26 20:30", QString(40, u'-')}},
      {"reservation preorder",
       [](sales::Check& c) { c.clientName = QStringLiteral("Ольга"); },
       true,
       {"Бронь № 17", "Напечатан: 15.12.26 20:30", QString(40, u'-'), "БРОНЬ!\nОльга", QString(40, u'-')}},
      {"due time given in UTC prints on the terminal's clock",
       [](sales::Check& c) { c.makeUntilDateTime = DateTime::utc(2026, 12, 15, 17, 45); },
       false,
       {"Чек №17", "Напечатан: 15.12.26 20:30", QString(40, u'-'), "КО ВРЕМЕНИ: 15.12.26 20:45", QString(40, u'-')}},
  };
  for (const Case& c : cases) {
    // Start from an empty check, or a phone, kiosk key or due time from the case before would add
    // blocks to this one.
    check = sales::Check{};
    check.checkHumanName = QStringLiteral("17");
    c.setUp(check);
    KitchenTicketLayoutInput in = input();
    in.reservationMode = c.reservation;
    // Serving number 4 is passed on purpose although the check has no servings: the number alone
    // must not bring out a serving header.
    const KitchenTicketLayout ticket = layoutKitchenCheck(in, std::nullopt, {line("Чай", 1)}, 4, profile);
    ASSERT_EQ(ticket.outcome, Outcome::printed) << c.what;
    const standin::EscPosReading read = readEscPos(ticket.bytes);
    QStringList texts = read.textLines();
    // The list must hold an entry before takeLast removes the product line. What is left is then
    // compared as a whole, so an extra header block fails the case as surely as a missing one.
    ASSERT_GE(texts.size(), 1) << c.what;
    EXPECT_EQ(texts.takeLast(), QStringLiteral("1  Чай")) << c.what << ": no serving header on a quick check";
    EXPECT_EQ(texts, c.expected) << c.what;
  }
}

// A guest app's order carries its phone with the "+" already: it is printed once,
// by hand and by the automation alike; a phone without one gets it.
TEST_F(KitchenTicketLayoutTest, AnOnlineOrdersPhoneIsPrintedWithOnePlus) {
  // Both spellings of the phone are crossed with both values of the automatic flag, and all four
  // must give the same text.
  const struct {
    const char* phone;
    bool automatic;
    const char* expected;
  } cases[] = {
      {"+79991112233", false, "ОНЛАЙН ЗАКАЗ!\n+79991112233 Анна"},
      {"+79991112233", true, "ОНЛАЙН ЗАКАЗ!\n+79991112233 Анна"},
      {"79991112233", false, "ОНЛАЙН ЗАКАЗ!\n+79991112233 Анна"},
      {"79991112233", true, "ОНЛАЙН ЗАКАЗ!\n+79991112233 Анна"},
  };
  for (const auto& c : cases) {
    check = sales::Check{};
    check.checkHumanName = QStringLiteral("17");
    check.online = true;
    check.clientPhone = QString::fromUtf8(c.phone);
    check.clientName = QStringLiteral("Анна");
    KitchenTicketLayoutInput in = input();
    in.automatic = c.automatic;
    const KitchenTicketLayout ticket = layoutKitchenCheck(in, std::nullopt, {line("Чай", 1)}, 4, profile);
    ASSERT_EQ(ticket.outcome, Outcome::printed) << c.phone;
    // The list is searched for a whole entry, not for a part of one, so a doubled "++7" or a lost
    // line break would not match.
    EXPECT_TRUE(readEscPos(ticket.bytes).textLines().contains(QString::fromUtf8(c.expected)))
        << c.phone << (c.automatic ? " automatic: " : ": ") << readEscPos(ticket.bytes).textLines().join(u'|').toStdString();
  }
}

TEST_F(KitchenTicketLayoutTest, StyleSizesAndFontsAsTheRowsSay) {
  tableCheck();
  check.badgeString = QStringLiteral("VIP");
  check.makeUntilDateTime = DateTime::local(2026, 12, 15, 21, 0);
  // A fractional quantity prints with its decimals, as "0.5  Чай".
  auto tea = line("Чай", 0.5);
  const standin::EscPosReading read = readEscPos(full({tea}).bytes);
  const auto* badge = read.find(QStringLiteral("VIP"));
  // The found text is a pointer, so its presence is asserted before its style is read; a missing
  // text then ends the test with a clear failure instead of a crash.
  ASSERT_TRUE(badge);
  EXPECT_TRUE(badge->bold);
  EXPECT_EQ(badge->align, 1);
  EXPECT_EQ(badge->width, 2);
  const auto* due = read.find(QStringLiteral("КО ВРЕМЕНИ: 15.12.26 21:00"));
  ASSERT_TRUE(due);
  EXPECT_TRUE(due->bold);
  EXPECT_EQ(due->font, 1);
  EXPECT_EQ(due->height, 2);
  const auto* quantity = read.find(QStringLiteral("0.5  Чай"));
  ASSERT_TRUE(quantity);
  // One blank line after a text means two line feeds on the wire: one ends the line, the other
  // leaves the gap.
  EXPECT_EQ(quantity->blankLinesAfter, 1);
  EXPECT_EQ(read.feedsBeforeCut, 5);
  EXPECT_TRUE(read.cut);
  // The last step is the cut, and its value is the character '0', the byte 30 that closes 1d5630,
  // not the number zero.
  EXPECT_EQ(read.steps.last().value, '0');
}

// A line's name outside code page 866: the texts before it stay, nothing of
// it and no cut follows, and the message names the field.
TEST_F(KitchenTicketLayoutTest, TextOutsideCp866StopsInTheLineBlock) {
  tableCheck();
  struct Case {
    std::function<void(sales::Product&)> spoil;
    const char* label;
  };
  // Each case spoils one field and leaves the others printable, so the label in the message can
  // come from that field alone. A modifier group and its option have separate labels.
  const Case cases[] = {
      {[](sales::Product& p) { p.name = QStringLiteral("Суши 🍣"); }, "Название товара"},
      {[](sales::Product& p) { p.productComments = QStringLiteral("без €"); }, "Комментарий к товару"},
      {[](sales::Product& p) { p.modifiers = {group("Соус ☂", {{"Сырный", 1}})}; }, "Модификатор"},
      {[](sales::Product& p) { p.modifiers = {group("Соус", {{"Сырный ✓", 1}})}; }, "Опция модификатора"},
  };
  for (const Case& c : cases) {
    auto first = line("Борщ", 1);
    auto bad = line("Суши", 1);
    c.spoil(*bad);
    // The spoiled line stands between two good ones: the first shows that earlier output is kept,
    // the last that the layout stops instead of skipping the bad line.
    const KitchenTicketLayout ticket = full({first, bad, line("Чай", 1)});
    EXPECT_EQ(ticket.outcome, Outcome::textRejected) << c.label;
    EXPECT_EQ(ticket.message, QString::fromUtf8(c.label) + QStringLiteral(" содержит НЕДОПУСТИМЫЕ СИМВОЛЫ.\n ЧЕК НЕ БЫЛ "
                                                                          "НАПЕЧАТАН!\n Устраните и попробуйте снова."));
    const standin::EscPosReading read = readEscPos(ticket.bytes);
    // A missing cut is part of the contract, not a detail: unlike a header failure, this one
    // returns bytes, and they must not end like a finished ticket.
    EXPECT_FALSE(read.cut) << c.label;
    EXPECT_TRUE(read.find(QStringLiteral("1  Борщ"))) << c.label;
    EXPECT_FALSE(read.find(QStringLiteral("Чай"))) << c.label;
  }
}

// Header texts are tested before anything but the reset is written.
TEST_F(KitchenTicketLayoutTest, HeaderChecksComeBeforeAnyByte) {
  struct Case {
    std::function<void(sales::Check&, KitchenTicketLayoutInput&)> spoil;
    QString message;
  };
  // The four cases cover the badge, an absent staff member, an unprintable staff name and an
  // unprintable table name. The table name is spoiled in the input's currentTableName, while the
  // check keeps its valid "5"; a full ticket tests the former.
  const Case cases[] = {
      {[](sales::Check& c, KitchenTicketLayoutInput&) { c.badgeString = QStringLiteral("★"); },
       cp866RejectedText(QStringLiteral("Инфо-строка"))},
      {[](sales::Check&, KitchenTicketLayoutInput& in) { in.staffName.reset(); }, noStaffMemberText()},
      {[](sales::Check&, KitchenTicketLayoutInput& in) { in.staffName = QStringLiteral("Ǆ"); },
       cp866RejectedText(QStringLiteral("Ф.И.О. официанта"))},
      {[](sales::Check&, KitchenTicketLayoutInput& in) { in.currentTableName = QStringLiteral("☕"); },
       cp866RejectedText(QStringLiteral("Название стола"))},
  };
  for (const Case& c : cases) {
    check = sales::Check{};
    // The servings from tableCheck are needed here, since a quick check asks for no staff member
    // and the absent-name case would print.
    tableCheck();
    KitchenTicketLayoutInput in = input();
    // Spoiling after input() works for both arguments, because the input refers to this same
    // check.
    c.spoil(check, in);
    const KitchenTicketLayout ticket = layoutKitchenCheck(in, 2, {line("Чай", 1)}, 1, profile);
    EXPECT_EQ(ticket.outcome, Outcome::textRejected);
    EXPECT_EQ(ticket.message, c.message);
    EXPECT_TRUE(ticket.bytes.isEmpty());
  }
  // Client texts are tested as they print: a mark the sanitizer drops does not stop the ticket.
  check = sales::Check{};
  check.checkHumanName = QStringLiteral("17");
  check.comments = QStringLiteral("к 19:00 ☺");
  // The same kind of mark that stops a ticket in the badge is removed from the check comment
  // before the test, so this ticket prints.
  EXPECT_EQ(layoutKitchenCheck(input(), std::nullopt, {line("Чай", 1)}, std::nullopt, profile).outcome,
            Outcome::printed);
}

// Control characters from the check, its lines or staff never reach the
// printer: no ESC, GS, FS or DEL (which code page 866 turns into FS).
TEST_F(KitchenTicketLayoutTest, ControlCharactersNeverReachTheWire) {
  tableCheck();
  // Control bytes are planted so that, together with the letters after them, they would form
  // printer commands. The letters are ordinary text and stay: ESC p in the badge leaves "VpIP", GS
  // V 0 in the name leaves "СупV0".
  check.badgeString = QStringLiteral("V\x1b" "pIP");
  auto soup = line("Суп\x1d" "V0", 1);
  // QStringLiteral takes its length from the literal, so the NUL in the middle does not end the
  // text. Of ESC, NUL, 0x19, DEL, CR, tab and line feed, the line feed alone survives in a product
  // comment, which gives "безpлукаострый\nпожалуйста".
  soup->productComments = QStringLiteral("без\x1b" "p\x00\x19" "лука\x7f" "\r\tострый\nпожалуйста");
  soup->productComments->append(QChar(0));
  soup->modifiers = {group("Со\x1b" "усы", {{"Сыр\x7f" "ный", 1}})};
  KitchenTicketLayoutInput in = input();
  in.staffName = QStringLiteral("Ан\x1b" "@на");
  const KitchenTicketLayout ticket = layoutKitchenCheck(in, 2, {soup}, 1, profile);
  ASSERT_EQ(ticket.outcome, Outcome::printed);
  const standin::EscPosReading read = readEscPos(ticket.bytes);
  // The cast to quint8 matters: where char is signed, Cyrillic bytes of code page 866 are negative
  // and would fail the comparison with 0x20.
  for (const auto& text : read.texts)
    for (const char b : text.bytes) EXPECT_TRUE(quint8(b) >= 0x20 || b == '\n') << text.text.toStdString();
  EXPECT_TRUE(read.find(QStringLiteral("    Коммент: безpлукаострый\nпожалуйста")));
  EXPECT_TRUE(read.find(QStringLiteral("1  СупV0")));
  EXPECT_TRUE(read.find(QStringLiteral("    СОУСЫ: СЫРНЫЙ")));
  EXPECT_TRUE(read.find(QStringLiteral("Официант: Ан@на  Гостей: 2")));
  // A command that slipped through could be read as a command and not as text, which the loop over
  // texts would miss. Unknown steps are therefore refused, and the cuts are counted: a GS V 0 from
  // the dish name would make a second one.
  for (const auto& step : read.steps) EXPECT_NE(step.kind, standin::EscPosStep::Kind::unknown);
  int cuts = 0;
  for (const auto& step : read.steps) cuts += step.kind == standin::EscPosStep::Kind::cut;
  EXPECT_EQ(cuts, 1);
}

// UTF8 printers get UTF-8 and never ESC t; a text outside code page 866 still
// stops them. An absent encoding is CP866; one the profile lacks fails to build.
TEST_F(KitchenTicketLayoutTest, CodeTableByDeviceEncoding) {
  tableCheck();
  const KitchenTicketLayout utf8 = full({line("Борщ", 1)}, 1, QStringLiteral("UTF8"));
  ASSERT_EQ(utf8.outcome, Outcome::printed);
  EXPECT_FALSE(utf8.bytes.contains(hex("1b74")));
  EXPECT_TRUE(utf8.bytes.contains(QStringLiteral("1  Борщ").toUtf8()));
  // UTF-8 could encode this name, yet it is refused as on a CP866 printer: the allowed characters
  // do not depend on the device's encoding.
  EXPECT_EQ(full({line("Суши 🍣", 1)}, 1, QStringLiteral("UTF8")).outcome, Outcome::textRejected);

  const KitchenTicketLayout absent = full({line("Борщ", 1)});
  // ESC t with table 0x11 must stand directly before the text, so the two are searched for as one
  // run of bytes.
  EXPECT_TRUE(absent.bytes.contains(QByteArray(hex("1b7411") + cp866("1  Борщ"))));
  EXPECT_EQ(kitchenCodeTable(QString()), QStringLiteral("CP866"));

  const KitchenTicketLayout unknown = full({line("Борщ", 1)}, 1, QStringLiteral("CP9999"));
  // An unknown encoding is a build failure, not a rejected text, and it leaves no bytes at all,
  // whereas a text rejected in a line block keeps what came before it.
  EXPECT_EQ(unknown.outcome, Outcome::buildFailed);
  EXPECT_TRUE(unknown.bytes.isEmpty());
}

// A quick order's first line follows the separator in font A: its quantity
// line names font B itself, on CP866 and UTF8 printers alike.
TEST_F(KitchenTicketLayoutTest, QuantityLineAfterTheSeparatorNamesItsFont) {
  check.checkHumanName = QStringLiteral("17");
  struct Case {
    std::optional<QString> encoding;
    QByteArray codeTable;  // ESC t before the text, none for UTF8
    QByteArray text;
  };
  const Case cases[] = {
      {std::nullopt, hex("1b7411"), cp866("1  Борщ")},
      {QStringLiteral("CP866"), hex("1b7411"), cp866("1  Борщ")},
      {QStringLiteral("UTF8"), QByteArray(), QStringLiteral("1  Борщ").toUtf8()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding.value_or(QStringLiteral("absent")).toStdString());
    // Without a serving number or servings there is no "Подача" header, which would otherwise come
    // between the separator and the line and set font B first.
    const KitchenTicketLayout ticket = full({line("Борщ", 1)}, std::nullopt, c.encoding);
    ASSERT_EQ(ticket.outcome, Outcome::printed) << ticket.error.toStdString();
    // One contiguous run is searched for, from the separator to the blank line. Font B appears
    // twice, once for the printer and once within the text's own commands; dropping the second
    // would leave the text relying on the font state before it.
    const QByteArray expected = separatorLine() + hex("1b4d01") + hex("1b240000" "1b4d01" "1d2111" "1c2e") +
                                c.codeTable + c.text + "\n\n";
    EXPECT_TRUE(ticket.bytes.contains(expected)) << ticket.bytes.toHex(' ').toStdString();
  }
}

TEST_F(KitchenTicketLayoutTest, OptionsAndQuantities) {
  tableCheck();
  auto soup = line("Суп", 2);
  // Within one group the options get a row each: 1 prints bare, 3 prints with its count, 0 prints
  // nothing.
  soup->modifiers = {group("Хлеб", {{"белый", 1}, {"серый", 3}, {"чёрный", 0}})};
  auto juice = line("Сок", 1.25);
  const standin::EscPosReading read = readEscPos(full({soup, juice}).bytes);
  QStringList texts = read.textLines();
  const qsizetype at = texts.indexOf(QStringLiteral("2  Суп"));
  ASSERT_GE(at, 0);
  // Comparing everything from the soup to the end also proves that the zero option leaves no row
  // behind.
  EXPECT_EQ(texts.mid(at), (QStringList{"2  Суп", "    ХЛЕБ: БЕЛЫЙ", "    3  ХЛЕБ: СЕРЫЙ", "1.25  Сок"}));
}

// Combos by number: 1 and 3 print, 2 has no parts, "x" and "0" never print;
// the count comes from the printed check, so a reservation prints its own.
TEST_F(KitchenTicketLayoutTest, CombosByNumberWithTheirCounts) {
  tableCheck();
  // Combo 1 was sold 3 times, so 6 rolls print as 6 / 3 = 2, and 1.5 sauces, 0.5 for each combo,
  // print as 1. Combo 3 has count 0: its header loses the "N x" prefix and its soup keeps quantity
  // 1 undivided.
  check.constructorQuantityMap = std::make_shared<Json>(Json{{"1", 3}, {"3", 0}});
  // A part given no category keeps that field unset; such a part is left off the ticket, as the
  // expected list shows.
  const auto part = [](const char* name, double quantity, const char* combo, std::optional<const char*> category) {
    auto p = line(name, quantity);
    p->constructorId = QString::fromUtf8(combo);
    if (category) p->categoryNameForPrinting = QString::fromUtf8(*category);
    return p;
  };
  const sales::ProductList lines = {part("Ролл", 6, "1", "Роллы"), part("Суп", 1, "3", "Супы"),
                                    part("Без категории", 1, "1", std::nullopt), part("Икс", 1, "x", "Роллы"),
                                    part("Ноль", 1, "0", "Роллы"), part("Соус", 1.5, "1", "Роллы")};
  QStringList texts = readEscPos(full(lines).bytes).textLines();
  const qsizetype at = texts.indexOf(QStringLiteral("\n3 x Конструктор № 1:"));
  ASSERT_GE(at, 0) << texts.join(u'|').toStdString();
  // The roll and the sauce are apart in the input but share one "Роллы" heading, so parts are
  // gathered by category within their combo.
  EXPECT_EQ(texts.mid(at), (QStringList{"\n3 x Конструктор № 1:", "    \nРоллы", "2 x Ролл", "1 x Соус",
                                        "\nКонструктор № 3:", "    \nСупы", "1 x Суп"}));
}

// Change tickets: feed 1, the separator, the short header without line breaks,
// the title in ×2 and every line plainly (combo parts too).
TEST_F(KitchenTicketLayoutTest, NotificationLayout) {
  check.checkHumanName = QStringLiteral("17");
  check.tableName = QStringLiteral("5");
  check.servings = {serving(1, {1, 2})};
  check.comments = QStringLiteral("Аллергия: орехи");
  // The combo count is set to show that it has no effect here: 4 rolls print as "4  Ролл", not as
  // 2 for each combo, and no combo header appears.
  check.constructorQuantityMap = std::make_shared<Json>(Json{{"1", 2}});
  auto roll = line("Ролл", 4);
  roll->constructorId = QStringLiteral("1");
  roll->categoryNameForPrinting = QStringLiteral("Роллы");
  const KitchenTicketLayout ticket =
      layoutKitchenNotification(input(), 2, {line("Борщ", 1), roll}, QString::fromUtf16(titles::servingCall), profile);
  ASSERT_EQ(ticket.outcome, Outcome::printed);
  // A change ticket feeds one line and draws a separator at once, where the full ticket feeds two
  // and starts with the table.
  EXPECT_TRUE(ticket.bytes.startsWith(QByteArray(hex("1b6401") + separatorLine())));
  const standin::EscPosReading read = readEscPos(ticket.bytes);
  EXPECT_EQ(read.textLines(),
            (QStringList{QString(40, u'-'), "Стол:", "5", "Чек №17", "Напечатан: 15.12.26 20:30",
                         "Официант: Анна  Гостей: 2", QString(40, u'-'), "Комментарий: Аллергия: орехи",
                         QString(40, u'-'), "ГОТОВИТЬ ПОДАЧУ!", "1  Борщ", "4  Ролл"}));
  const auto* title = read.find(QStringLiteral("ГОТОВИТЬ ПОДАЧУ!"));
  EXPECT_EQ(title->font, 1);
  EXPECT_EQ(title->width, 2);
  EXPECT_EQ(title->blankLinesAfter, 1);
  // The comment is at single width here, while the full ticket prints it at ×2. The search finds
  // it by a part of its text.
  EXPECT_EQ(read.find(QStringLiteral("Комментарий"))->width, 1);
  EXPECT_TRUE(read.cut);

  // The table name tested is the check's own; a quick check needs no staff member.
  check.servings.clear();
  KitchenTicketLayoutInput in = input();
  in.staffName.reset();
  const KitchenTicketLayout quick =
      layoutKitchenNotification(in, 0, {line("Борщ", 1)}, QString::fromUtf16(titles::quickAdd), profile);
  ASSERT_EQ(quick.outcome, Outcome::printed);
  EXPECT_FALSE(readEscPos(quick.bytes).find(QStringLiteral("Официант")));
  check.servings = {serving(1, {1})};
  check.tableName = QStringLiteral("Стол ☀");
  EXPECT_EQ(layoutKitchenNotification(input(), 2, {line("Борщ", 1)}, QStringLiteral("T"), profile).message,
            cp866RejectedText(QStringLiteral("Название стола")));
}

}  // namespace
}  // namespace zelmora::kitchen
