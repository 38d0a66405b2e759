/*
 * Checks how four sales records are read from JSON, written back and, for two of them, copied.
 * Records are read with fromJson or filled by hand, then toJson output is compared as exact text,
 * which pins key order and the difference between a null key and an absent one. Each test builds
 * its own records, so no state passes between tests. Loops over bad texts stream the text, so a
 * failure names it.
 */
#include "records/checked_km_code.h"
#include "records/fiscal_group.h"
#include "records/gift_certificate_purchase.h"
#include "records/payment_method.h"

#include "record_test_support.h"

using namespace zelmora;
using namespace zelmora::sales;
using zelmora::testing::js;

TEST(FiscalGroupJson, ReaderDefaultsAndOnlyWhenSetKeys) {
  // Some keys are read leniently: 12.9 cents loses its fraction and becomes 12, the text "true"
  // counts as false instead of failing, and a missing paymentMethods gives an empty map rather
  // than no value.
  const auto g = FiscalGroup::fromJson(js(R"({"fiscalGroupNumber":1,"giftCertificateCents":12.9,"giftBankPending":"true"})"));
  ASSERT_TRUE(g->paymentMethods.has_value());
  EXPECT_TRUE(g->paymentMethods->empty());
  EXPECT_EQ(g->giftCertificateCents, 12);
  EXPECT_FALSE(g->giftBankPending);
  const Json j = g->toJson();
  EXPECT_EQ(j["paymentMethods"], Json::object());
  EXPECT_EQ(j["giftCertificateCents"], 12);

  // Unlike a group that was read, a generated one has no paymentMethods map and writes null for
  // it. Keys such as giftCertificateCents and reservationPrepayments are absent from the expected
  // text, not null, because they are unset.
  const auto fresh = FiscalGroup::generateNewFiscalGroup(QStringLiteral("bu"), QStringLiteral("77"), Number(6),
                                                         Number(1), Number(1), Number(3), QStringLiteral("sh"));
  EXPECT_EQ(jsonText(fresh->toJson()),
            R"({"fiscalGroupNumber":1,"shiftTechnicalName":"sh","shiftNumber":3,"businessUnitId":"bu",)"
            R"("businessUnitInn":"77","businessUnitTaxationType":1,"businessUnitNds":6,"fiscalization":null,)"
            R"("paymentMethods":null,"paidTotal":null,"appliedCertificate":null,"fiscalReturnAmount":null,)"
            R"("fiscalPrinted":null,"fiscalNumber":null,"fiscalSign":null,"kktSerialNumber":null,)"
            R"("fnSerialNumber":null,"ofd":null,"bankPaymentRRN":null,"bankPaymentAuthCode":null,"bankReturnAmount":null})");

  // The prepayment 1.5 must fail although 12.9 cents passed above, so the two fields follow
  // different rules. In the entry with p and q both amounts fit a signed 64-bit integer, but
  // 9223372036854775807 plus 1 does not: the sum has to be checked, not just each amount.
  const char* bad[] = {
      R"({})",
      R"({"fiscalGroupNumber":"1"})",
      R"({"fiscalGroupNumber":1,"businessUnitId":5})",
      R"({"fiscalGroupNumber":1,"paymentMethods":{"cash":"10"}})",
      R"({"fiscalGroupNumber":1,"paymentMethods":[]})",
      R"({"fiscalGroupNumber":1,"reservationPrepayments":{"p":1.5}})",
      R"({"fiscalGroupNumber":1,"reservationPrepayments":{"p":9223372036854775807,"q":1}})",
      R"({"fiscalGroupNumber":1,"fiscalization":"yes"})",
      R"({"fiscalGroupNumber":1,"paidTotal":"1"})",
      R"({"fiscalGroupNumber":1,"fiscalCalculationVersion":1.0})",
  };
  for (const char* text : bad) EXPECT_THROW(FiscalGroup::fromJson(js(text)), JsonReadError) << text;
}

TEST(FiscalGroupCopy, OwnTenderMaps) {
  const auto g = FiscalGroup::fromJson(
      js(R"({"fiscalGroupNumber":1,"paymentMethods":{"cash":10},"reservationPrepayments":{"p":100}})"));
  const auto copy = g->makeCopy();
  // Both maps are changed through the copy; the source must still hold 10 and 100, which fails if
  // makeCopy shares them.
  copy->paymentMethods->set("cash", Number(20));
  copy->reservationPrepayments->set("p", 1);
  EXPECT_EQ(*g->paymentMethods->find("cash"), Number(10));
  EXPECT_EQ(*g->reservationPrepayments->find("p"), 100);
}

TEST(PaymentMethodJson, StoredFormIconsAndCopy) {
  // The id comes from the second argument, as the text has no _id. appliedAmount is read but left
  // out of the written form, so one write and read loses it.
  const auto m = PaymentMethod::fromJson(js(R"({"name":"Карта","technicalName":"card","appliedAmount":100})"),
                                         QStringLiteral("pm1"));
  EXPECT_EQ(jsonText(m->toJson()),
            R"({"_id":"pm1","name":"Карта","technicalName":"card","order":null,"countAsIncome":false,"enabled":true})");
  const auto back = PaymentMethod::fromJson(m->toJson(), m->id);
  EXPECT_EQ(back->countAsIncome, false);
  EXPECT_EQ(back->enabled, true);
  EXPECT_FALSE(back->appliedAmount.has_value());
  struct Case {
    const char* technicalName;
    const char* icon;
    const char* color;
  };
  const Case cases[] = {{"card", "credit_card", "purple"}, {"qr", "qr_code", "blue"}, {"idgen", "gift", "pink"},
                        {"online", "phone", "orange"},     {"cash", "banknotes", "green"}, {"other", "banknotes", "green"}};
  for (const auto& c : cases) {
    PaymentMethod p;
    p.technicalName = c.technicalName;
    p.chooseIcon();
    EXPECT_EQ(p.icon, c.icon);
    EXPECT_EQ(p.color, c.color);
  }
  const auto copy = m->makeCopy();
  copy->appliedAmount = 5;
  EXPECT_EQ(m->appliedAmount, Number(100));
  for (const char* bad : {R"({"name":"n"})", R"({"technicalName":"t"})", R"({"name":"n","technicalName":"t","order":"1"})",
                          R"({"name":"n","technicalName":"t","enabled":1})"}) {
    EXPECT_THROW(PaymentMethod::fromJson(js(bad), std::nullopt), JsonReadError) << bad;
  }
}

TEST(CheckedKmCodeJson, DraughtKeysOnlyWhenPresent) {
  // The fraction of 500.7 is dropped. The unset kegId stays out of the output, while expireDate,
  // productionDate and mrp are written as null when unset.
  const auto k = CheckedKmCode::fromJson(js(R"({"reqId":"r","reqTimestamp":17,"code":"c","portionMl":500.7})"));
  EXPECT_EQ(k->portionMl, 500);
  EXPECT_EQ(jsonText(k->toJson()),
            R"({"reqId":"r","reqTimestamp":17,"code":"c","expireDate":null,"productionDate":null,"mrp":null,"portionMl":500})");
  k->portionMl.reset();
  EXPECT_EQ(k->toJson().size(), 6u);
  for (const char* bad : {R"({"reqTimestamp":1,"code":"c"})", R"({"reqId":"r","code":"c"})",
                          R"({"reqId":"r","reqTimestamp":"1","code":"c"})", R"({"reqId":"r","reqTimestamp":1})",
                          R"({"reqId":"r","reqTimestamp":1,"code":"c","mrp":"1"})",
                          R"({"reqId":"r","reqTimestamp":1,"code":"c","kegId":2})"}) {
    EXPECT_THROW(CheckedKmCode::fromJson(js(bad)), JsonReadError) << bad;
  }
}

TEST(GiftCertificatePurchase, PhonesValidityAndWriter) {
  struct Case {
    const char* typed;
    const char* normalized;  // nullptr: does not normalize
  };
  // An eleven-digit number starting with 8 gets +7 in place of the 8. Ten digits get a plus in
  // front, but not when they start with 0. Nine digits, sixteen digits and letters are refused.
  const Case cases[] = {{"8 (999) 123-45-67", "+79991234567"}, {"+7 999 123 45 67", "+79991234567"},
                        {"123456789", nullptr},                 {"0123456789", nullptr},
                        {"1234567890123456", nullptr},          {"+7 999 abc", nullptr},
                        {"1234567890", "+1234567890"}};
  for (const auto& c : cases) {
    const auto n = sales::GiftCertificatePurchase::normalizePhone(QString::fromUtf8(c.typed));
    if (c.normalized) {
      EXPECT_EQ(n, QString::fromUtf8(c.normalized)) << c.typed;
    } else {
      EXPECT_FALSE(n.has_value()) << c.typed;
    }
  }
  sales::GiftCertificatePurchase g;
  g.senderPhone = "8 (999) 123-45-67";
  g.senderName = "  Анна ";
  // A phone that does not normalize makes the recipient invalid, yet the writer keeps it as typed.
  // The name and message are trimmed on writing.
  g.recipientPhone = "не знаю";
  g.message = " Привет ";
  EXPECT_TRUE(g.senderValid());
  EXPECT_FALSE(g.recipientValid());
  EXPECT_EQ(jsonText(g.toJson()),
            R"({"senderPhone":"+79991234567","senderName":"Анна","recipientPhone":"не знаю","message":"Привет"})");
  g.recipientPhone = "+79997654321";
  // A message of 1000 characters still passes; one more makes the whole purchase invalid.
  g.message = QString(1000, u'x');
  EXPECT_TRUE(g.isValid());
  g.message += u'x';
  EXPECT_FALSE(g.isValid());
  g.message.clear();
  g.senderName = "  ";
  EXPECT_FALSE(g.senderValid());
  const auto read = sales::GiftCertificatePurchase::fromJson(js(R"({"senderName":"A"})"));
  EXPECT_EQ(read->senderPhone, "");
  EXPECT_THROW(sales::GiftCertificatePurchase::fromJson(js(R"({"message":1})")), JsonReadError);
}
