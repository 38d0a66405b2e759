// The check card's derived values: header state, amount, number chip, fiscal
// groups and dots, and the discount and tender texts.

#include "state/checks_test_support.h"

#include "l10n/localization.h"
#include "records/discount.h"
#include "records/payment_method.h"
#include "screens/checks/check_list_item_rules.h"

namespace zelmora::testing {
namespace {

namespace card = ui::check_card;

// Feeds hand-built checks, fiscal groups and discounts to the card's rule functions and compares
// the returned states, numbers and texts. No widget or stored state is involved, so a result
// depends just on the fields set here. The first and third tests change one object step by step,
// so their later lines build on the earlier ones. The table tests build a new object for each row,
// so no field leaks from one case into the next.
TEST(CheckCardRules, HeaderStateAndAmount) {
  CheckPtr c = makeCheck(QStringLiteral("c"));
  EXPECT_EQ(card::headerState(*c), card::HeaderState::open);
  // The earlier times stay set as each new one is added, so the steps also prove the ranking:
  // kitchen gives way to precheck, precheck to closed, and closed to deleted.
  c->sentToKitchenDateTime = DateTime::utc(2024, 3, 5, 9);
  EXPECT_EQ(card::headerState(*c), card::HeaderState::kitchen);
  c->precheckPrintedDateTime = DateTime::utc(2024, 3, 5, 9, 5);
  EXPECT_EQ(card::headerState(*c), card::HeaderState::precheck);
  c->closedDateTime = DateTime::utc(2024, 3, 5, 10);
  EXPECT_EQ(card::headerState(*c), card::HeaderState::closed);
  c->deleted = true;
  // 100 paid and 100 returned make the check a returned one, yet the header still reads deleted.
  // The two answers are independent.
  c->checkPaidTotal = sales::Number(100.0);
  c->fiscalReturnAmount = sales::Number(100.0);
  EXPECT_EQ(card::headerState(*c), card::HeaderState::deleted) << "a deleted returned check reads deleted";
  EXPECT_TRUE(card::isCheckReturned(*c));

  struct Case {
    std::optional<double> paid;
    double total;
    const char* text;
  };
  // A paid total wins over the passed total, even when that is 0. Whole amounts drop the decimals
  // and others show two, so 1250.5 reads 1250.50. 99.999 rounds to 100.00 and then reads 100, and
  // -5 is raised to 0.
  const Case cases[] = {{1250.0, 0, "1250"}, {1250.5, 0, "1250.50"}, {std::nullopt, 99.999, "100"},
                        {std::nullopt, -5, "0"}, {std::nullopt, 10, "10"}};
  for (const Case& k : cases) {
    CheckPtr x = makeCheck(QStringLiteral("x"));
    if (k.paid) x->checkPaidTotal = sales::Number(*k.paid);
    EXPECT_EQ(card::checkTotalString(*x, k.total), QLatin1String(k.text));
  }
}

TEST(CheckCardRules, NumberChip) {
  struct Case {
    const char* what;
    std::function<void(sales::Check&)> set;
    std::optional<QString> number;
    std::optional<QString> table;
    int size;
  };
  // An empty optional means that part of the chip is absent. The size is 19 for a single part or
  // none and 16 when number and table share the chip.
  const Case cases[] = {
      {"kiosk shows its queue number, even 0",
       [](sales::Check& c) {
         // The kiosk key is what lets the queue number through. The last row has the same 0
         // without the key and expects no number.
         c.kioskApiKey = QStringLiteral("k");
         c.electronicQueueNumber = sales::Number(qint64(0));
       },
       QStringLiteral("0"), std::nullopt, 19},
      {"table without online number: table only",
       [](sales::Check& c) {
         // The table name is trimmed from " 12 " to "12", and queue number 5 stays hidden because
         // there is no kiosk key.
         c.tableName = QStringLiteral(" 12 ");
         c.electronicQueueNumber = sales::Number(qint64(5));
       },
       std::nullopt, QStringLiteral("12"), 19},
      {"online order number with a table",
       [](sales::Check& c) {
         c.onlineOrderNumber = sales::Number(qint64(417));
         c.tableName = QStringLiteral("3");
       },
       QStringLiteral("417"), QStringLiteral("3"), 16},
      {"no number: queue number 0 without kiosk", [](sales::Check& c) { c.electronicQueueNumber = sales::Number(qint64(0)); },
       std::nullopt, std::nullopt, 19},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CheckPtr c = makeCheck(QStringLiteral("c"));
    k.set(*c);
    EXPECT_EQ(card::headerNumber(*c), k.number);
    EXPECT_EQ(card::headerTableName(*c), k.table);
    // The size is worked out from the two resolved texts and not from the check, so it follows
    // what the chip shows.
    EXPECT_EQ(card::chipTextSize(card::headerNumber(*c), card::headerTableName(*c)), k.size);
  }
}

TEST(CheckCardRules, FiscalGroupsDotsAndTenders) {
  CheckPtr c = makeCheck(QStringLiteral("c"));
  // Groups that makeCheck may have put in are dropped, so that exactly the three below are
  // counted.
  c->fiscalGroups.clear();
  // The numbers are added as 2, 1, 3 and the lines belong to 2 and 1. Group 3 has no line and
  // falls out, and the rest come back sorted as 1, 2.
  for (double n : {2.0, 1.0, 3.0}) c->fiscalGroups.push_back(group(n));
  c->productsOrdered.push_back(line(QStringLiteral("a"), 2));
  c->productsOrdered.push_back(line(QStringLiteral("b"), 1));
  const auto groups = card::fiscalGroupsWithProducts(*c);
  ASSERT_EQ(groups.size(), 2u) << "the group without lines is left out";
  EXPECT_EQ(groups[0]->fiscalGroupNumber.toDouble(), 1.0);
  // A group that needs no fiscalization is green without a fiscal number or sign. With
  // fiscalization on, the number alone is not enough and the sign must be there too.
  groups[0]->fiscalization = false;
  EXPECT_TRUE(card::fiscalDotGreen(*groups[0]));
  groups[1]->fiscalization = true;
  groups[1]->fiscalNumber = QStringLiteral("7");
  EXPECT_FALSE(card::fiscalDotGreen(*groups[1]));
  groups[1]->fiscalSign = QStringLiteral("9");
  EXPECT_TRUE(card::fiscalDotGreen(*groups[1]));

  const auto& t = l10n::l10n();
  auto cash = std::make_shared<sales::PaymentMethod>();
  cash->technicalName = QStringLiteral("cash");
  cash->name = QStringLiteral("Наличные");
  sales::FiscalGroup g = *groups[0];
  sales::TenderMap tenders;
  tenders.set(QStringLiteral("prepaid"), sales::Number(0.0));
  tenders.set(QStringLiteral("cash"), sales::Number(0.0));
  g.paymentMethods = tenders;
  // Returns its text unchanged, so the expected string holds the names as they are.
  auto same = [](const QString& n) { return n; };
  EXPECT_TRUE(card::tenderText(t, g, {cash}, QStringLiteral("₽"), same).isEmpty()) << "amounts of 0 list nothing";
  tenders.set(QStringLiteral("cash"), sales::Number(150.5));
  tenders.set(QStringLiteral("prepaid"), sales::Number(20.0));
  // No method in the passed list has this technical name, so its 5 is left out. "prepaid" is not
  // in the list either but has a label of its own.
  tenders.set(QStringLiteral("unknown"), sales::Number(5.0));
  g.paymentMethods = tenders;
  // Amounts show two decimals even when whole, and each entry ends in a space, so the text has a
  // trailing one.
  EXPECT_EQ(card::tenderText(t, g, {cash}, QStringLiteral("₽"), same), QStringLiteral("Предоплата: 20.00 ₽ Наличные: 150.50 ₽ "));
}

TEST(CheckCardRules, DiscountTexts) {
  const auto& t = l10n::l10n();
  struct Case {
    const char* type;
    double amount;
    const char* line;
    const char* check;
  };
  // A negative amount turns a discount into a markup with the sign reversed, so -5 percent reads
  // +5. A positive fix_price is shown as the price itself. The line text upper-cases the name, the
  // check text keeps it, and a bonus has no check text.
  const Case cases[] = {
      {"fix_price", -50, "ОБЕД (НАЦЕНКА +50 ₽)", "Наценка: Обед (+50₽ за товар)"},
      {"fix_price", 99, "ОБЕД (ФИКС 99 ₽)", "Скидка: Обед (99₽ фикс. цена за товар)"},
      {"percentage", -5, "ОБЕД (НАЦЕНКА +5 %)", "Наценка: Обед (+5%)"},
      {"check_percentage", 10, "ОБЕД (10 %)", "Скидка: Обед (10%)"},
      {"reduction", 30, "ОБЕД (30 %)", "Скидка: Обед (-30₽)"},
      {"reduction", -30, "ОБЕД (НАЦЕНКА +30 %)", "Наценка: Обед (+30₽)"},
      {"bonus", 10, "ОБЕД (10 %)", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    sales::Discount d;
    d.name = QStringLiteral("Обед");
    d.type = QString::fromLatin1(k.type);
    d.amount = sales::Number(k.amount);
    // The expected texts are Cyrillic and need fromUtf8, while the type names are plain ASCII.
    EXPECT_EQ(card::lineDiscountText(t, d, QStringLiteral("₽")), QString::fromUtf8(k.line));
    EXPECT_EQ(card::checkDiscountText(t, d, QStringLiteral("₽")), QString::fromUtf8(k.check));
  }
}

}  // namespace
}  // namespace zelmora::testing
