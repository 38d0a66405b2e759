// The payment's arithmetic and formats without a peer: group totals and
// texts, tenders written into a group, the line/payment check, the order of
// groups, the receipt payload and how a register's reply is judged.

#include "payment/payment_fixture.h"

#include "services/pricing/pricing_error.h"

#include <cstdlib>
#include <ctime>

namespace zelmora::payment::testing {
namespace {

using Rules = PaymentTest;

// Every case opens a page on a check of one line, with or without one option on it, and compares
// both the numeric group total and the text shown for it. A whole amount is shown with one
// decimal, 1500 as "1500.0", any other of these with two, 1234.5 as "1234.50".
TEST_F(Rules, GroupTotalsRoundEachLineAndOptionToCentsAndShowTheirText) {
  struct Case {
    const char* name;
    double price;
    double quantity;
    double optionPrice;  // 0: no option
    double optionQuantity;
    double total;
    const char* text;
  };
  // 1.005 has no exact binary form, so rounding the raw product could give 1.00 instead of 1.01.
  // The option case tells apart where rounding happens: 0.125 × 2 is 0.25, while rounding the unit
  // price to 0.13 first would give 0.26 and a total of 1.26.
  const Case cases[] = {
      {"0.335 × 3 is 100.5 cents, rounded up", 0.335, 3, 0, 0, 1.01, "1.01"},
      {"an option of 0.125 twice is 25 cents", 1, 1, 0.125, 2, 1.25, "1.25"},
      {"a whole amount", 1500, 1, 0, 0, 1500, "1500.0"},
      {"half a unit", 1234.5, 1, 0, 0, 1234.5, "1234.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto check = venueCheck(QStringLiteral("t"), {{1, unit1, {{c.price, c.quantity}}}});
    if (c.optionPrice > 0) {
      auto modifier = std::make_shared<sales::Modifier>();
      auto option = std::make_shared<sales::ModifierOption>();
      option->addPrice = sales::Number(c.optionPrice);
      // Both prices are set alike, so the expected total holds whichever of them the page reads.
      option->addPriceWithDiscounts = sales::Number(c.optionPrice);
      option->appliedQuantity = sales::Number(c.optionQuantity);
      modifier->options.push_back(option);
      check->productsOrdered[0]->modifiers.push_back(modifier);
    }
    PaymentPageState& page = open(check);
    EXPECT_DOUBLE_EQ(page.getFiscalGroupTotalNum(*check, *check->fiscalGroups[0]), c.total);
    EXPECT_EQ(page.getActiveFiscalGroupTotal(), QString::fromUtf8(c.text));
  }
}

// The groups are handed over as 3, 1, 2, so the expected 1, 2, 3 cannot come from the order in
// which the check stores them.
TEST_F(Rules, GroupsArePaidInTheOrderOfTheirNumbers) {
  auto check = venueCheck(QStringLiteral("order"),
                          {{3, unit1, {{10, 1}}}, {1, unit2, {{20, 1}}}, {2, unit1, {{30, 1}}}});
  PaymentPageState& page = open(check);
  std::vector<double> order;
  std::vector<QString> progress;
  while (page.activeFiscalGroup) {
    order.push_back(page.activeFiscalGroup->fiscalGroupNumber.toDouble());
    progress.push_back(page.getFiscalGroupProgressText());
    // Nothing is paid here: the test moves the active group itself. The loop ends only because
    // getNextFiscalGroup returns nothing after the last group, so a result that wraps round to the
    // first would run forever.
    page.activeFiscalGroup = page.getNextFiscalGroup();
  }
  EXPECT_EQ(order, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(progress, (std::vector<QString>{QStringLiteral(" (1/3)"), QStringLiteral(" (2/3)"), QStringLiteral(" (3/3)")}));
  // A check with a single group shows no progress text at all, not " (1/1)". The earlier page
  // reference stays valid, since the fixture holds each page by its own pointer.
  PaymentPageState& single = open(venueCheck(QStringLiteral("one"), {{1, unit1, {{10, 1}}}}));
  EXPECT_TRUE(single.getFiscalGroupProgressText().isEmpty());
}

// Change is taken out of the cash only. Cash 1000 and card 800 make 1800 on 1500, so 300 is
// change: 700 cash is stored, the card stays 800 and the paid total is 1500. The returned value is
// the card part. With card 1600 there is no cash to reduce, so the paid total is 1600, above the
// payable.
TEST_F(Rules, TendersAreWrittenIntoTheGroupWithoutTheChange) {
  struct Case {
    const char* name;
    double cash;
    double card;
    double payable;
    double storedCash;
    double bank;
  };
  const Case cases[] = {
      {"cash 2000 on 1500", 2000, 0, 1500, 1500, 0},
      {"cash 1000 and card 800 on 1500", 1000, 800, 1500, 700, 800},
      {"a card above the payable stays as it is", 0, 1600, 1500, 0, 1600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sales::FiscalGroup group;
    PaymentMethodList tenders;
    for (auto [name, amount] : {std::pair{"cash", c.cash}, std::pair{"card", c.card}}) {
      auto m = std::make_shared<sales::PaymentMethod>();
      m->technicalName = QString::fromLatin1(name);
      m->appliedAmount = sales::Number(amount);
      tenders.push_back(m);
    }
    EXPECT_DOUBLE_EQ(PaymentPageState::applyPaymentMethodsToFiscalGroup(group, tenders, c.payable), c.bank);
    // The entry is dereferenced in the third case too, so a tender of zero must still be written
    // into the group.
    EXPECT_DOUBLE_EQ(group.paymentMethods->find(QStringLiteral("cash"))->toDouble(), c.storedCash);
    EXPECT_DOUBLE_EQ(group.paidTotal->toDouble(), c.storedCash + c.card);
  }
}

TEST_F(Rules, LinesAndPaymentMustAgreeToTheCent) {
  auto check = venueCheck(QStringLiteral("v"), {{1, unit1, {{1500, 1}}}});
  auto& group = *check->fiscalGroups[0];
  group.fiscalCalculationVersion = 1;
  // The tender goes straight into the group's map and no page is opened, as the validation is
  // called as a static function on the check and the group.
  group.paymentMethods->set(QStringLiteral("cash"), sales::Number(1499.99));
  try {
    PaymentPageState::_validateFiscalGroupBeforePrinting(*check, group);
    // Reached only when the call did not throw. The failure it records is not an exception, so the
    // handler below cannot swallow it.
    ADD_FAILURE() << "no refusal";
  } catch (const pricing::PricingError& e) {
    EXPECT_EQ(e.userText(),
              QStringLiteral("Фискальный чек не будет напечатан: сумма позиций 1500.00 не равна оплате 1499.99."));
  }
  // The same check and group are used again, so the missing cent is the only difference between
  // the refusal and the acceptance.
  group.paymentMethods->set(QStringLiteral("cash"), sales::Number(1500.0));
  EXPECT_NO_THROW(PaymentPageState::_validateFiscalGroupBeforePrinting(*check, group));
}

// The expected key list is not alphabetical, so this test also depends on Json keeping the order
// of insertion. A key added, dropped or moved in the payload fails the comparison.
TEST_F(Rules, TheReceiptPayloadKeepsItsKeysInOrderWithTheCorrectionKeys) {
  auto check = venueCheck(QStringLiteral("payload"), {{1, unit1, {{100, 1}}}});
  auto reg = venueRegister(register1, unit1);
  FiscalCheckPayloadInput in;
  in.check = check.get();
  in.group = check->fiscalGroups[0].get();
  in.fiscalRegister = reg.get();
  in.staffName = QStringLiteral("Кассир");
  in.staffInn = QStringLiteral("500100732259");
  in.lines = check->productsOrdered;
  FiscalCorrectionKeys keys;
  // Nine digits on purpose: the payload is expected to carry ten, filled with a zero on the left,
  // "0123456789".
  keys.sourceFiscalSign = QStringLiteral("123456789");
  // Half past midnight makes the date sensitive to the time zone. At UTC+3 this moment is 21:30 on
  // 4 March in UTC, so taking the day from the stored value without converting it back would give
  // 4 instead of 5.
  keys.sourceClosedDateTime = DateTime::local(2024, 3, 5, 0, 30, 0).toUtc();  // held in UTC
  in.correction = keys;
  in.withBluetoothMacAddress = true;
  const Json payload = fiscalCheckPayload(in);
  std::vector<std::string> names;
  for (auto it = payload.begin(); it != payload.end(); ++it) names.push_back(it.key());
  EXPECT_EQ(names, (std::vector<std::string>{"fiscalIp", "fiscalPort", "checkTechnicalName", "shiftTechnicalName",
                                              "staffName", "staffInn", "productsOrdered", "productInformation",
                                              "paymentMethods", "taxationType", "nds", "electronicQueueNumber",
                                              "tableName", "orderNumber", "serialNumber", "correctionType",
                                              "sourceFiscalSign", "sourceCheckYear", "sourceCheckMonth",
                                              "sourceCheckDay", "correctionFnsNumber", "bluetoothMacAddress"}));
  EXPECT_TRUE(payload["productsOrdered"].is_string()) << "the lines travel as JSON text";
  // venueRegister puts the serial into the id, the name and the MAC address alike, so this does
  // not show which of them the payload reads.
  EXPECT_EQ(payload["serialNumber"], u8(register1));
  EXPECT_EQ(payload["sourceFiscalSign"], "0123456789");
  EXPECT_EQ(payload["sourceCheckYear"], 2024);
  EXPECT_EQ(payload["sourceCheckMonth"], 3);
  EXPECT_EQ(payload["sourceCheckDay"], 5) << "the receipt's local calendar date";
}

// A reply counts as printed only with usable receipt data: valid JSON, even with a success flag,
// is still a failure when the receipt or its fiscal sign is absent. An error text from the
// register is a kind of its own and is passed on to the cashier with a hint added.
TEST_F(Rules, ARegistersReplyIsJudgedByItsReceiptData) {
  struct Case {
    const char* name;
    std::optional<QString> reply;
    FiscalCheckReplyKind kind;
    const char* fiscalSign;
    const char* message;
  };
  const char* failed =
      "При печати фискального чека произошла ошибка. Попробуйте распечатать его позже в разделе 'Чеки'.";
  // The receipt is JSON text inside a JSON string, hence the escaped quotes, and has to be parsed
  // a second time. Its sign "0001234" is expected back as "1234", without the leading zeros.
  const QString receipt = QStringLiteral(
      R"({"lastPrintedCheckJsonString":"{\"documentNumber\":\"17\",\"fiscalSign\":\"0001234\",\"kktSerialNumber\":\"K\",\"fnSerialNumber\":\"F\",\"ofdInn\":\"O\"}"})");
  const Case cases[] = {
      {"nothing", std::nullopt, FiscalCheckReplyKind::failed, "", failed},
      {"FAIL", QStringLiteral("FAIL"), FiscalCheckReplyKind::failed, "", failed},
      {"neither key", QStringLiteral(R"({"success":true})"), FiscalCheckReplyKind::failed, "", failed},
      {"receipt FAIL", QStringLiteral(R"({"lastPrintedCheckJsonString":"FAIL"})"), FiscalCheckReplyKind::failed, "",
       failed},
      {"no sign", QStringLiteral(R"({"lastPrintedCheckJsonString":"{\"documentNumber\":\"1\"}"})"),
       FiscalCheckReplyKind::failed, "", failed},
      {"error string", QStringLiteral(R"({"errorString":"Нет бумаги"})"), FiscalCheckReplyKind::registerError, "",
       "Нет бумаги. Вы можете напечатать фискальный чек позже в разделе 'Чеки'."},
      {"null error string and a receipt", receipt, FiscalCheckReplyKind::printed, "1234", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FiscalCheckReply judged = judgeFiscalCheckReply(c.reply);
    EXPECT_EQ(judged.kind, c.kind);
    // Only a printed reply is checked for a receipt, and the others for their message. The
    // assertion stops the test before an empty receipt would be dereferenced.
    if (c.kind == FiscalCheckReplyKind::printed) {
      ASSERT_TRUE(judged.receipt);
      EXPECT_EQ(judged.receipt->fiscalSign, QString::fromUtf8(c.fiscalSign));
      EXPECT_EQ(judged.receipt->fiscalNumber, QStringLiteral("17"));
      EXPECT_EQ(judged.receipt->ofd, QStringLiteral("O"));
    } else {
      EXPECT_EQ(judged.message, QString::fromUtf8(c.message));
    }
  }
  // A sign that is present but not a number throws, unlike a missing one, which is judged as
  // failed. Callers therefore have to expect an exception as well as the three kinds.
  EXPECT_THROW(judgeFiscalCheckReply(QStringLiteral(
                   R"({"lastPrintedCheckJsonString":"{\"documentNumber\":\"1\",\"fiscalSign\":\"12a\"}"})")),
               std::runtime_error);
}

}  // namespace
}  // namespace zelmora::payment::testing
