// What a closed check may still give back, its tender splits and the
// correction's groups and maximum, on small checks built here.

#include "records/checked_km_code.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "services/fiscal_return/fiscal_correction_groups.h"
#include "services/fiscal_return/fiscal_return_amounts.h"
#include "services/fiscal_return/fiscal_return_receipt.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zelmora::fiscal_return {
namespace {

using sales::Number;

// Builds an unselected line with nothing returned. The name also serves as the line's id in the
// check, so lines of one check need different names. The group number ties the line to the
// FiscalGroup with the same number.
std::shared_ptr<Product> line(const char* name, double price, double quantity, double group = 1) {
  auto p = std::make_shared<Product>();
  p->name = QString::fromUtf8(name);
  p->price = Number(price);
  p->setQuantity(sales::quantityNumber(quantity));
  p->fiscalGroupNumber = sales::quantityNumber(group);
  p->uniqueIdInCheck = QString::fromUtf8(name);
  return p;
}

// Builds a printed group. The paid total and the tenders are given separately and need not agree,
// which the certificate tests use to cause a mismatch.
std::shared_ptr<FiscalGroup> group(double number, double paid, std::vector<std::pair<const char*, double>> tenders) {
  auto g = std::make_shared<FiscalGroup>();
  g->fiscalGroupNumber = sales::quantityNumber(number);
  g->paidTotal = Number(paid);
  TenderMap m;
  // The order given is kept, and it matters: in a split the last tender takes the remainder.
  for (const auto& [name, amount] : tenders) m.set(QString::fromUtf8(name), Number(amount));
  g->paymentMethods = m;
  // A group without this mark is not offered for correction.
  g->fiscalPrinted = true;
  return g;
}

// Returns -1 for a tender that is not in the split, so a missing tender is not mistaken for one
// with a zero amount.
double tender(const TenderMap& split, const char* name) {
  const Number* n = split.find(QString::fromUtf8(name));
  return n ? n->toDouble() : -1;
}

// Returned money is turned into units by the price. By parts, 5 at a price of 10 is 0.5, so 1.5 −
// 0.5 = 1.0, but a stored returned quantity wins over the money. For whole units, 150 at 100
// leaves 1.5 of 3, which counts as 1. A free line has no price to divide by, so its returned
// quantity is used.
TEST(FiscalReturnAmounts, AvailableQuantitiesByKindOfLine) {
  struct Case {
    const char* what;
    double price;
    double quantity;
    bool byParts;
    std::optional<double> returnedAmount;
    std::optional<double> returnedQuantity;
    double available;
  };
  const Case cases[] = {
      {"by parts, nothing returned", 10, 1.5, true, {}, {}, 1.5},
      {"by parts, money returned counts as parts", 10, 1.5, true, 5, {}, 1.0},
      {"by parts, returned parts kept", 10, 1.5, true, 5, 1.25, 0.25},
      {"whole units: 100.00 × 3 with 100.00 returned", 100, 3, false, 100, {}, 2},
      {"whole units: a partial unit of money does not make a unit", 100, 3, false, 150, {}, 1},
      {"free line with its units returned", 0, 2, false, {}, 2, 0},
      {"free line with nothing returned", 0, 2, false, {}, {}, 2},
  };
  for (const Case& c : cases) {
    auto p = line("x", c.price, c.quantity);
    p->sellByParts = c.byParts;
    if (c.returnedAmount) p->fiscalReturnAmount = Number(*c.returnedAmount);
    if (c.returnedQuantity) p->fiscalReturnQuantity = Number(*c.returnedQuantity);
    EXPECT_DOUBLE_EQ(getProductAvailableQuantityForReturn(*p), c.available) << c.what;
  }
}

// The two prices differ so that the result shows which one counts. Rounding is done on the line
// total: rounding the unit first would give 334 × 3 = 1002 cents and a sum of 13.02, not 13.01.
TEST(FiscalReturnAmounts, TheFiscalAmountCountsOptionsPerUnit) {
  auto p = line("burger", 3.33, 3);
  p->priceWithDiscounts = Number(3.335);
  auto option = std::make_shared<sales::ModifierOption>();
  option->addPrice = Number(0.5);
  option->appliedQuantity = Number(2);
  auto modifier = std::make_shared<sales::Modifier>();
  modifier->options.push_back(option);
  p->modifiers.push_back(modifier);
  // 3.335 × 100 × 3 = 1000.5 → 1001 cents; options 0.5 × 100 × 2 × 3 = 300 cents.
  EXPECT_DOUBLE_EQ(getProductFiscalAmount(*p, 3.0), 13.01);
  EXPECT_DOUBLE_EQ(getProductFiscalAmount(*p, 0.0), 0.0);
  // When no quantity is passed, the selected one is used; an explicit zero, as above, gives zero.
  p->selectedQuantity = 1;
  EXPECT_DOUBLE_EQ(getProductFiscalAmount(*p), 4.34);  // 333.5 → 334, + 100
}

// One line is taken through selecting, increasing, typing and clearing. Each step starts from the
// state the previous one left, so the order of the checks cannot be changed freely.
TEST(FiscalReturnAmounts, SelectionOfALineSoldByParts) {
  auto p = line("cheese", 10, 1.5);
  p->sellByParts = true;
  toggleLineSelection(*p);
  EXPECT_TRUE(p->selected);
  EXPECT_DOUBLE_EQ(p->selectedQuantity.toDouble(), 1.0);  // at most one at first
  EXPECT_TRUE(canIncreaseQuantity(*p));
  increaseQuantity(*p);
  EXPECT_DOUBLE_EQ(p->selectedQuantity.toDouble(), 1.5);  // 2 cut to what is left
  EXPECT_FALSE(canIncreaseQuantity(*p));
  EXPECT_EQ(quantityFieldText(p->selectedQuantity.toDouble()), QStringLiteral("1.5"));

  // The return value tells whether the field has to be rewritten. 1,25 is within the 1.5 available
  // and gives false, with the comma read as a decimal point; 7 is cut and gives true.
  EXPECT_FALSE(applyTypedQuantity(*p, QStringLiteral("1,25")));
  EXPECT_DOUBLE_EQ(p->selectedQuantity.toDouble(), 1.25);
  EXPECT_TRUE(applyTypedQuantity(*p, QStringLiteral("7")));  // cut: the field is rewritten
  EXPECT_DOUBLE_EQ(p->selectedQuantity.toDouble(), 1.5);
  applyTypedQuantity(*p, QString());
  finishQuantityEntry(*p);
  EXPECT_FALSE(p->selected);  // cleared and left: deselected

  auto rest = line("rest", 10, 1.5);
  rest->sellByParts = true;
  rest->fiscalReturnQuantity = Number(1.1);
  toggleLineSelection(*rest);
  // Less than one unit is left, 1.5 − 1.1, so the first selection takes that rest instead of 1.
  EXPECT_DOUBLE_EQ(rest->selectedQuantity.toDouble(), 0.4);

  struct Text {
    double value;
    const char* text;
  };
  // The text must be one the field itself accepts: no exponent for 0.000001, no trailing zeros
  // after the point, but the zero of 10 has to stay.
  const Text texts[] = {{3, "3"}, {2.5, "2.5"}, {10, "10"}, {0.000001, "0.000001"}, {0, "0"}};
  for (const Text& t : texts) EXPECT_EQ(quantityFieldText(t.value), QString::fromUtf8(t.text)) << t.value;
  // The pattern also matches unfinished input, such as an empty field or "1,", because it is
  // applied while the user is still typing. Up to six decimals are allowed by parts, and none for
  // whole units.
  EXPECT_EQ(quantityInputPattern(*rest), QStringLiteral("^\\d*([.,]\\d{0,6})?$"));
  EXPECT_EQ(quantityInputPattern(*line("w", 1, 1)), QStringLiteral("^\\d*$"));
}

// The codes already used are counted from the money returned: 200 at 100 each is two units, so c1
// and c2 are passed over and the two selected units take c3 and c4.
TEST(FiscalReturnAmounts, MarkingCodesFollowThoseReturnedBefore) {
  Check check;
  auto p = line("vodka", 100, 5);
  p->kmCodes = {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3"), QStringLiteral("c4"),
                QStringLiteral("c5")};
  // The objects are added in the order of kmCodes, because both lists are cut at the same
  // positions.
  for (const QString& code : p->kmCodes) {
    auto o = std::make_shared<sales::CheckedKmCode>();
    o->code = code;
    p->kmCodesObjects.push_back(o);
  }
  p->fiscalReturnAmount = Number(200.0);  // two units returned before
  check.productsOrdered.push_back(p);
  check.fiscalGroups.push_back(group(1, 500, {{"cash", 500}}));
  p->selected = true;
  p->selectedQuantity = 2;
  const auto copies = getSelectedProductsForFiscalGroup(check, *check.fiscalGroups.front());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]->kmCodes, (QStringList{QStringLiteral("c3"), QStringLiteral("c4")}));
  ASSERT_EQ(copies[0]->kmCodesObjects.size(), 2u);
  EXPECT_EQ(copies[0]->kmCodesObjects[0]->code, QStringLiteral("c3"));
  // The copy holds the 2 selected units as its quantity, not the 5 of the line, and as an integer.
  EXPECT_TRUE(copies[0]->quantity->isInteger());
  EXPECT_EQ(copies[0]->quantity->toInt(), 2);
  EXPECT_FALSE(copies[0]->selected);
}

// Each tender gets its share in rounded cents, and the last one takes what is left, so the parts
// add up to the return. For 33.33 the cash share is 33.33 × 60 ÷ 100 = 19.998, so 20.00, and the
// card gets 13.33. For three tenders the rest is 10 − 3.33 − 3.33 = 3.34.
TEST(FiscalReturnAmounts, TenderSplits) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, double>> tenders;
    double amount;
    std::vector<std::pair<const char*, double>> split;
  };
  const Case cases[] = {
      {"cash 60 / card 40, return 33.33", {{"cash", 60}, {"card", 40}}, 33.33, {{"cash", 20.00}, {"card", 13.33}}},
      {"three tenders, the rest on the last",
       {{"cash", 33.34}, {"card", 33.33}, {"qr", 33.33}},
       10,
       {{"cash", 3.33}, {"card", 3.33}, {"qr", 3.34}}},
      {"a zero tender is skipped", {{"cash", 0}, {"card", 100}}, 50, {{"card", 50}}},
      {"nothing to return", {{"cash", 100}}, 0, {}},
  };
  for (const Case& c : cases) {
    Check check;
    auto g = group(1, 100, c.tenders);
    // None of these groups has a certificate amount, so an empty gift split is enough.
    const TenderMap split = buildReturnPaymentMethods(check, *g, c.amount, {});
    ASSERT_EQ(split.size(), c.split.size()) << c.what;
    std::size_t i = 0;
    // Names are compared by position, so the split has to keep the order of the group's tenders.
    for (const auto& [name, value] : split) {
      EXPECT_EQ(name, QString::fromUtf8(c.split[i].first)) << c.what;
      EXPECT_DOUBLE_EQ(value.toDouble(), c.split[i].second) << c.what;
      ++i;
    }
  }
}

// A certificate amount on the group hands the split over to the given function, even for a return
// as small as 0.10. The function works in cents: 10 paid arrives as 1000 and the return of 0.1 as
// 10.
TEST(FiscalReturnAmounts, AGiftGroupAlwaysTakesTheGiftSplitAndItsMismatchStopsTheReturn) {
  Check check;
  auto p = line("cake", 10, 1);
  check.productsOrdered.push_back(p);
  auto g = group(1, 10, {{"prepaid", 4}, {"cash", 6}});
  g->giftCertificateCents = 400;
  check.fiscalGroups.push_back(g);
  qint64 seenReturn = 0;
  const GiftReturnSplit gift = [&](const TenderMap&, qint64 paid, qint64 giftCents, qint64, qint64 ret) {
    EXPECT_EQ(paid, 1000);
    EXPECT_EQ(giftCents, 400);
    seenReturn = ret;
    TenderMap m;
    m.set(QStringLiteral("prepaid"), Number(0.04));
    m.set(QStringLiteral("cash"), Number(0.06));
    return m;
  };
  const TenderMap split = buildReturnPaymentMethods(check, *g, 0.1, gift);
  EXPECT_EQ(seenReturn, 10);
  EXPECT_DOUBLE_EQ(tender(split, "prepaid"), 0.04);

  // A group with nothing selected is left out, so without this selection the split would not run
  // and nothing would be thrown.
  p->selected = true;
  p->selectedQuantity = 1;
  const GiftReturnSplit mismatch = [](const TenderMap&, qint64, qint64, qint64, qint64) -> TenderMap {
    throw GiftSplitError("Не совпадают способы оплаты сертификатом");
  };
  EXPECT_THROW(buildFiscalReturnGroups(check, check, mismatch), GiftSplitError);
}

// Returning all of the 10 paid gives back the original 4 and 6. In the second group the tenders
// add up to only 4 of the 10 paid, and the split throws instead of returning a short sum.
TEST(FiscalReturnAmounts, TheDefaultGiftSplitIsThePaymentAreasAndItsMismatchIsTold) {
  Check check;
  auto g = group(1, 10, {{"prepaid", 4}, {"cash", 6}});
  g->giftCertificateCents = 400;
  const TenderMap split = buildReturnPaymentMethods(check, *g, 10, defaultGiftReturnSplit());
  EXPECT_DOUBLE_EQ(tender(split, "prepaid"), 4.0);
  EXPECT_DOUBLE_EQ(tender(split, "cash"), 6.0);
  auto short_ = group(1, 10, {{"prepaid", 4}});
  short_->giftCertificateCents = 400;
  // The exception is caught by hand because its text is checked too, not just its type.
  try {
    buildReturnPaymentMethods(check, *short_, 10, defaultGiftReturnSplit());
    FAIL() << "tenders below the paid amount";
  } catch (const GiftSplitError& e) {
    EXPECT_STREQ(e.what(), "Не совпадают способы оплаты сертификатом");
  }
}

// The cake's 30 has been returned, so two of the three groups still have something to give back.
// Of these only the tea's group has a selected line, and it alone becomes a return group.
TEST(FiscalReturnAmounts, ReturnGroupsOnlyForGroupsWithSomethingLeftAndSelected) {
  Check check;
  auto a = line("soup", 100, 1, 1);
  auto b = line("tea", 50, 2, 2);
  auto c = line("cake", 30, 1, 3);
  c->fiscalReturnAmount = Number(30.0);  // already returned
  check.productsOrdered = {a, b, c};
  check.fiscalGroups = {group(3, 30, {{"cash", 30}}), group(2, 100, {{"card", 100}}), group(1, 100, {{"cash", 100}})};
  EXPECT_EQ(getFiscalGroupsWithProducts(check).size(), 2u);
  // The selection is made on a copy, but the result must point to the group of the check passed
  // first, so that what is recorded through it later reaches that check.
  auto copy = check.makeCopy();
  copy->productsOrdered[1]->selected = true;
  copy->productsOrdered[1]->selectedQuantity = 1;
  const auto groups = buildFiscalReturnGroups(check, *copy, {});
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].fiscalGroup, check.fiscalGroups[1]);  // the check's own object
  EXPECT_DOUBLE_EQ(groups[0].returnAmount, 50);
  EXPECT_DOUBLE_EQ(tender(groups[0].paymentMethods, "card"), 50);
  EXPECT_DOUBLE_EQ(getSelectedReturnTotal(*copy), 50);
}

// Follows one card part through the bank and the receipt. A bank refund counts as already paid
// until the receipt is recorded, so repeating a return whose receipt is not yet recorded does not
// refund the card twice. Recording the receipt settles it, and the next return starts from its
// full 13.33 again.
TEST(FiscalReturnAmounts, ALaterPartialReturnRefundsItsOwnCardPart) {
  Check check;
  auto g = group(1, 100, {{"cash", 60}, {"card", 40}});
  g->bankPaymentRRN = QStringLiteral("RRN-1");
  TenderMap split;
  split.set(QStringLiteral("cash"), Number(20.0));
  split.set(QStringLiteral("card"), Number(13.33));
  // First return: nothing refunded yet.
  EXPECT_DOUBLE_EQ(bankAmountToRefund(check, *g, split, {}), 13.33);
  // Refunded through the bank, receipt not recorded yet: not again.
  recordBankRefund(check, *g, 13.33);
  EXPECT_DOUBLE_EQ(bankAmountToRefund(check, *g, split, {}), 0);
  // The receipt recorded: a second return refunds its own card part.
  recordFiscalReturn(check, *g, {}, 33.33);
  EXPECT_DOUBLE_EQ(bankAmountToRefund(check, *g, split, {}), 13.33);
}

TEST(FiscalReturnReceipt, SourceFieldsAndReplies) {
  struct Sign {
    std::optional<QString> sign;
    Json sent;
  };
  // A sign of nine digits gets a leading zero, one of ten is sent unchanged, and a missing sign
  // becomes JSON null.
  const Sign signs[] = {{QStringLiteral("123456789"), "0123456789"}, {QStringLiteral("1234567890"), "1234567890"},
                        {std::nullopt, nullptr}};
  for (const Sign& s : signs) EXPECT_EQ(sourceFiscalSign(s.sign), s.sent);

  // Closed at 01:30 local time, held in UTC: the local calendar date.
  Check check;
  // Half past one is early enough for the UTC date to be the day before, March 4, in time zones
  // two or more hours ahead. In a zone at UTC itself both dates agree.
  const DateTime local = DateTime::local(2024, 3, 5, 1, 30);
  check.closedDateTime = local.toUtc();
  const auto date = sourceCheckDate(check);
  ASSERT_TRUE(date);
  EXPECT_EQ(date->year, 2024);
  EXPECT_EQ(date->month, 3);
  EXPECT_EQ(date->day, 5);

  struct Reply {
    std::optional<QString> reply;
    bool printed;
    const char* error;
  };
  // No reply and FAIL give the fallback text passed in. A JSON reply counts as printed unless
  // errorString holds a text, which then becomes the error; null there is no error.
  const Reply replies[] = {
      {std::nullopt, false, "failed"},
      {QStringLiteral("FAIL"), false, "failed"},
      {QStringLiteral("{\"success\":true}"), true, ""},
      {QStringLiteral("{\"errorString\":null}"), true, ""},
      {QStringLiteral("{\"errorString\":\"Смена превысила 24 часа\"}"), false, "Смена превысила 24 часа"},
  };
  for (const Reply& r : replies) {
    const ReplyJudgement j = judgeRegisterReply(r.reply, QStringLiteral("failed"));
    EXPECT_EQ(j.printed, r.printed);
    EXPECT_EQ(j.error, QString::fromUtf8(r.error));
  }
}

TEST(FiscalCorrection, GroupsFormsAndMaximum) {
  Check check;
  check.onlineOrderId = QStringLiteral("order-1");
  auto a = line("pizza", 50, 2, 1);
  a->fiscalReturnAmount = Number(40.0);
  check.productsOrdered = {a};
  auto g = group(1, 100, {{"card", 70}, {"online", 30}});
  g->fiscalReturnAmount = Number(40.0);
  check.fiscalGroups = {g};
  // 30.00 online, 40.00 returned: 30 × 60 ÷ 100 = 18.00.
  EXPECT_DOUBLE_EQ(getMaximumOnlineMoneyback(check), 18.0);
  // The function names a further amount per group to be taken off the maximum: 18 − 5 = 13.
  EXPECT_DOUBLE_EQ(getMaximumOnlineMoneyback(check, [](const FiscalGroup&) { return 5.0; }), 13.0);
  const auto groups = buildFiscalCorrectionGroups(check);
  ASSERT_EQ(groups.size(), 1u);
  // Two pizzas at 50 less the 40 returned leave 60, which is split 70 to 30 like the original
  // payment: 42 by card and 18 online.
  EXPECT_DOUBLE_EQ(groups[0].correctionAmount, 60.0);
  EXPECT_DOUBLE_EQ(tender(groups[0].paymentMethods, "card"), 42.0);
  EXPECT_DOUBLE_EQ(tender(groups[0].paymentMethods, "online"), 18.0);

  struct Form {
    const char* what;
    const char* type;
    const char* order;
    const char* amount;
    bool shown;
    bool on;
    bool valid;
  };
  // Type 0 needs no order number, type 1 does, and type 2 is refused even with one. The amount
  // matters only while the online part is shown and the switch is on; it may equal the maximum but
  // not exceed it.
  const Form forms[] = {
      {"type 0", "0", "", "", false, true, true},
      {"type 1 without an order number", "1", "", "", false, true, false},
      {"type 1 with an order number", "1", "77", "", false, true, true},
      {"type 2", "2", "77", "", false, true, false},
      {"amount above the maximum", "0", "", "18.01", true, true, false},
      {"amount with a comma at the maximum", "0", "", "18,00", true, true, true},
      {"switch off ignores the amount", "0", "", "18.01", true, false, true},
      {"an empty amount is within the maximum", "0", "", "", true, true, true},
  };
  for (const Form& f : forms) {
    CorrectionForm form;
    form.typeText = QString::fromUtf8(f.type);
    form.taxOrderNumber = QString::fromUtf8(f.order);
    form.amountText = QString::fromUtf8(f.amount);
    form.onlineShown = f.shown;
    form.refundSwitch = f.on;
    form.maximum = 18.0;
    EXPECT_EQ(isFormValid(form), f.valid) << f.what;
  }
  // One decimal is kept even for whole amounts, unlike quantityFieldText, which writes 3 for 3.
  EXPECT_EQ(shortestAmountText(150), QStringLiteral("150.0"));
  EXPECT_EQ(shortestAmountText(18), QStringLiteral("18.0"));
  EXPECT_EQ(shortestAmountText(0.1), QStringLiteral("0.1"));
}

// The certificate of 250 covers the whole check, 2 × 100 + 50, and nothing was paid otherwise. The
// receipt then carries a token 0.01 on its first line, zero on the other, and 0.01 in cash.
TEST(FiscalCorrection, PaperCertificateGroupsAndRecording) {
  Check check;
  auto a = line("a", 100, 2, 1);
  auto b = line("b", 50, 1, 1);
  check.productsOrdered = {a, b};
  auto g = group(1, 0, {});
  g->paidTotal = std::nullopt;
  g->appliedCertificate = Number(250.0);
  g->paidTotal = Number(0);
  check.fiscalGroups = {g};
  const auto groups = buildFiscalCorrectionGroups(check);
  ASSERT_EQ(groups.size(), 1u);
  const auto& lines = groups[0].correctionProducts;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(lines[0]->price->toDouble(), 0.01);
  EXPECT_DOUBLE_EQ(lines[1]->price->toDouble(), 0.0);
  EXPECT_EQ(lines[0]->quantity->toInt(), 1);
  const QStringList order{QStringLiteral("cash"), QStringLiteral("card"), QStringLiteral("qr"),
                          QStringLiteral("idgen"), QStringLiteral("online")};
  int i = 0;
  for (const auto& [name, value] : groups[0].paymentMethods) EXPECT_EQ(name, order[i++]);
  EXPECT_DOUBLE_EQ(tender(groups[0].paymentMethods, "cash"), 0.01);

  // Recording marks the full value of the lines as returned, 200 and 50, and not the token 0.01.
  // That leaves nothing for a second correction.
  recordFiscalCorrection(check, *g, groups[0].correctionAmount);
  EXPECT_DOUBLE_EQ(a->fiscalReturnAmount->toDouble(), 200.0);
  EXPECT_DOUBLE_EQ(b->fiscalReturnAmount->toDouble(), 50.0);
  EXPECT_DOUBLE_EQ(check.fiscalReturnAmount->toDouble(), 250.0);
  EXPECT_TRUE(buildFiscalCorrectionGroups(check).empty());

  // This group gets a line with 10 still to return, so it is the missing printed mark alone that
  // keeps it out.
  auto unprinted = group(2, 10, {{"cash", 10}});
  unprinted->fiscalPrinted = std::nullopt;
  check.productsOrdered.push_back(line("c", 10, 1, 2));
  check.fiscalGroups.push_back(unprinted);
  EXPECT_TRUE(getFiscalGroupsAvailableForCorrection(check).empty());
}

}  // namespace
}  // namespace zelmora::fiscal_return
