// The payment keypad and tender rows without widgets: amount kinds and their
// text forms, the keys and their guards, the split rebalancing, row rules,
// the change and the validity of the entered tenders.

#include "records/payment_method.h"
#include "services/payment/tender_entry.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>

namespace zelmora::testing {
namespace {

using payment::KeyOutcome;
using payment::TenderEntryState;
using sales::Number;

std::shared_ptr<sales::PaymentMethod> tender(const char* name, std::optional<Number> amount = std::nullopt) {
  auto t = std::make_shared<sales::PaymentMethod>();
  t->technicalName = QString::fromLatin1(name);
  t->name = t->technicalName;
  t->appliedAmount = amount;
  return t;
}

TenderEntryState stateWith(std::initializer_list<const char*> names, double payable = 1000) {
  TenderEntryState s;
  for (const char* n : names) s.paymentMethods.push_back(tender(n));
  s.payableTotal = payable;
  return s;
}

sales::PaymentMethod& get(TenderEntryState& s, const char* name) {
  for (auto& t : s.paymentMethods) {
    if (t->technicalName == QLatin1String(name)) return *t;
  }
  throw std::runtime_error("no tender");
}

QString amountOf(TenderEntryState& s, const char* name) {
  auto& t = get(s, name);
  return t.appliedAmount ? payment::amountText(*t.appliedAmount) : QStringLiteral("absent");
}

TEST(TenderEntryAmounts, TextFormsKeepTheKindBothWays) {
  struct Case {
    const char* text;
    const char* read;
    bool integer;
  };
  const Case cases[] = {
      {"120", "120", true},   {"120.0", "120.0", false}, {"12.", "12.0", false}, {".0", "0.0", false},
      {".5", "0.5", false},   {"05", "5", true},         {"0.25", "0.25", false}, {"abc", "0", true},
      {"", "0", true},        {"1.2.3", "0", true},      {"12.50", "12.5", false},
  };
  for (const auto& c : cases) {
    const Number n = payment::readAmount(QString::fromLatin1(c.text));
    EXPECT_EQ(payment::amountText(n), QString::fromLatin1(c.read)) << c.text;
    EXPECT_EQ(n.isInteger(), c.integer) << c.text;
  }
}

// One key sequence on the selected cash tender. Letters: digits, '.' the
// separator, '<' backspace, 'C' clear, 'Q' the quick amount 500, 'R' a new
// row selection (replace the next entry).
QString typeOnCash(const Number& preset, bool replace, const char* keys) {
  auto s = stateWith({"cash"});
  s.selectedPaymentMethod = QStringLiteral("cash");
  get(s, "cash").appliedAmount = preset;
  s.replaceAmountOnInput = replace;
  for (const char* k = keys; *k; ++k) {
    if (*k >= '0' && *k <= '9') payment::applyAmount(s, *k - '0');
    if (*k == '.') payment::applyDecimalSeparator(s);
    if (*k == '<') payment::applyBackspace(s);
    if (*k == 'C') payment::applyClear(s);
    if (*k == 'Q') payment::applyQuickAmount(s, 500);
    if (*k == 'R') s.replaceAmountOnInput = true;
  }
  return amountOf(s, "cash");
}

TEST(TenderEntryKeys, SequencesOnTheSelectedTender) {
  struct Case {
    Number preset;
    bool replace;
    const char* keys;
    const char* result;
  };
  const Case cases[] = {
      {Number(1500.0), true, "7", "7"},           // the first digit replaces the preset
      {Number(1234.5), true, "<", "1234.0"},      // backspace edits the preset instead
      {Number(1234.5), true, "<<", "1234"},
      {Number(1234.5), true, "<<<", "123"},
      {Number(0), true, ".53", "0.53"},
      {Number(0), true, "12.005", "12.5"},        // a zero right after the point is not kept
      {Number(12.5), false, ".", "12.5"},
      {Number(0), true, "12..", "12.0"},
      {Number(0), true, "120", "120"},
      {Number(0), true, "12.5", "12.5"},
      {Number(7), false, "<", "0"},
      {Number(0), true, "C5", "5"},                // clear keeps the replace flag
      {Number(0), true, "Q5", "5"},                // quick amount after a selection: digit starts anew
      {Number(0), true, "1Q5", "5005"},           // once typing has begun it appends
      {Number(0), true, ".", "0.0"},
      {Number(0), true, ".5", "0.5"},
      {Number(120), false, "<", "12"},
      {Number(12.0), false, "5", "12.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(typeOnCash(c.preset, c.replace, c.keys), QString::fromLatin1(c.result))
        << c.keys << " on " << payment::amountText(c.preset).toStdString();
  }
}

TEST(TenderEntryKeys, GuardsLeaveEveryAmountAlone) {
  // A pending gift-and-bank attempt locks every key.
  {
    auto s = stateWith({"cash"});
    s.selectedPaymentMethod = QStringLiteral("cash");
    get(s, "cash").appliedAmount = Number(300);
    s.giftBankPending = true;
    s.replaceAmountOnInput = false;
    EXPECT_EQ(payment::applyAmount(s, 5), KeyOutcome::ignored);
    EXPECT_EQ(payment::applyClear(s), KeyOutcome::ignored);
    EXPECT_EQ(payment::applyQuickAmount(s, 100), KeyOutcome::ignored);
    EXPECT_EQ(payment::applyBackspace(s), KeyOutcome::ignored);
    EXPECT_EQ(amountOf(s, "cash"), QStringLiteral("300"));
    EXPECT_FALSE(s.replaceAmountOnInput);
  }
  // A card operation the bank may have charged fixes the tenders: no key, no other row.
  {
    auto s = stateWith({"cash", "card"});
    s.selectedPaymentMethod = QStringLiteral("card");
    get(s, "card").appliedAmount = Number(90);
    get(s, "cash").appliedAmount = Number(0);
    s.cardOperationHeld = true;
    s.payableTotal = 90;
    EXPECT_EQ(payment::applyAmount(s, 5), KeyOutcome::ignored);
    EXPECT_EQ(payment::applyClear(s), KeyOutcome::ignored);
    EXPECT_EQ(payment::applyQuickAmount(s, 100), KeyOutcome::ignored);
    payment::selectTender(s, QStringLiteral("cash"));
    payment::selectBonuses(s);
    EXPECT_EQ(s.selectedPaymentMethod, QStringLiteral("card"));
    EXPECT_EQ(amountOf(s, "card"), QStringLiteral("90"));
    EXPECT_EQ(amountOf(s, "cash"), QStringLiteral("0"));
  }
  // The fixed certificate tender is never typed on.
  {
    auto s = stateWith({"cash", "idgen"});
    s.terminalGiftSelected = true;
    s.selectedPaymentMethod = QStringLiteral("idgen");
    get(s, "idgen").appliedAmount = Number(200.0);
    EXPECT_EQ(payment::applyAmount(s, 1), KeyOutcome::ignored);
    EXPECT_EQ(payment::applyQuickAmount(s, 1000), KeyOutcome::ignored);
    EXPECT_EQ(amountOf(s, "idgen"), QStringLiteral("200.0"));
  }
  // "online" outside correction mode: no typing, clear never; in correction
  // mode quick amounts and backspace act, clear still does not.
  for (const bool correction : {false, true}) {
    auto s = stateWith({"cash", "online"});
    s.correctionMode = correction;
    s.selectedPaymentMethod = QStringLiteral("online");
    get(s, "online").appliedAmount = Number(1000.0);
    EXPECT_EQ(payment::applyClear(s), KeyOutcome::ignored);
    EXPECT_EQ(amountOf(s, "online"), QStringLiteral("1000.0"));
    payment::applyBackspace(s);
    EXPECT_EQ(amountOf(s, "online"), correction ? QStringLiteral("1000") : QStringLiteral("1000.0"));
    payment::applyQuickAmount(s, 200);
    EXPECT_EQ(amountOf(s, "online"), correction ? QStringLiteral("200") : QStringLiteral("1000.0"));
    payment::applyAmount(s, 3);
    EXPECT_EQ(amountOf(s, "online"), correction ? QStringLiteral("3") : QStringLiteral("1000.0"));
  }
}

TEST(TenderEntryKeys, TheBonusRowEditsTheBonusAmountOnly) {
  auto s = stateWith({"cash", "card"});
  s.divideSumMode = true;
  get(s, "cash").appliedAmount = Number(1000.0);
  get(s, "card").appliedAmount = Number(100);
  payment::selectBonuses(s);
  EXPECT_EQ(payment::applyAmount(s, 5), KeyOutcome::bonus);
  EXPECT_EQ(payment::applyAmount(s, 0), KeyOutcome::bonus);
  EXPECT_EQ(payment::amountText(s.bonusesAmount), QStringLiteral("50"));
  // Digits never rebalance for the bonus row.
  EXPECT_EQ(amountOf(s, "cash"), QStringLiteral("1000.0"));
  // A quick amount does: the first tender takes payable − bonus − the others.
  EXPECT_EQ(payment::applyQuickAmount(s, 200), KeyOutcome::bonus);
  EXPECT_EQ(payment::amountText(s.bonusesAmount), QStringLiteral("200"));
  EXPECT_EQ(amountOf(s, "cash"), QStringLiteral("700.0"));
  EXPECT_EQ(payment::applyClear(s), KeyOutcome::bonus);
  EXPECT_EQ(amountOf(s, "cash"), QStringLiteral("900.0"));
}

TEST(TenderEntrySplit, TheFirstTenderBalancesTheRest) {
  // Split on, cash first and card second, payable 1000.
  auto s = stateWith({"cash", "card", "qr"});
  s.divideSumMode = true;
  get(s, "cash").appliedAmount = Number(1000.0);
  payment::selectTender(s, QStringLiteral("card"));
  EXPECT_EQ(amountOf(s, "cash"), QStringLiteral("1000.0"));  // amounts stay with split on
  for (int d : {3, 0, 0}) payment::applyAmount(s, d);
  EXPECT_EQ(amountOf(s, "card"), QStringLiteral("300"));
  EXPECT_EQ(amountOf(s, "cash"), QStringLiteral("700.0"));
  // Typing into the first tender gives it back what is left.
  payment::selectTender(s, QStringLiteral("cash"));
  for (int d : {5, 0}) payment::applyAmount(s, d);
  EXPECT_EQ(amountOf(s, "cash"), QStringLiteral("700.0"));
  // A tender above the payable total leaves the first at 0, never below.
  payment::selectTender(s, QStringLiteral("qr"));
  payment::applyQuickAmount(s, 2000);
  EXPECT_EQ(amountOf(s, "cash"), QStringLiteral("0.0"));

  // Split off: the tapped row takes the whole total, the others 0.
  auto off = stateWith({"cash", "card"});
  get(off, "cash").appliedAmount = Number(1000.0);
  payment::selectTender(off, QStringLiteral("card"));
  EXPECT_EQ(amountOf(off, "card"), QStringLiteral("1000.0"));
  EXPECT_EQ(amountOf(off, "cash"), QStringLiteral("0"));
  EXPECT_TRUE(off.replaceAmountOnInput);

  // The advance modes never rebalance.
  auto advance = stateWith({"cash", "card"});
  advance.divideSumMode = true;
  advance.advanceMode = true;
  get(advance, "cash").appliedAmount = Number(1000.0);
  payment::selectTender(advance, QStringLiteral("card"));
  payment::applyAmount(advance, 3);
  EXPECT_EQ(amountOf(advance, "cash"), QStringLiteral("1000.0"));
}

TEST(TenderEntrySplit, WithATerminalCertificateTheFirstOrdinaryTenderBalances) {
  // online and idgen come first in the list; cash is the balancing tender.
  auto s = stateWith({"online", "idgen", "cash", "card"}, 800);
  s.divideSumMode = true;
  s.terminalGiftSelected = true;
  get(s, "idgen").appliedAmount = Number(200.0);  // the certificate share, outside the payable total
  get(s, "cash").appliedAmount = Number(800.0);
  payment::selectTender(s, QStringLiteral("card"));
  payment::applyQuickAmount(s, 500);
  EXPECT_EQ(amountOf(s, "cash"), QStringLiteral("300.0"));
  EXPECT_EQ(amountOf(s, "idgen"), QStringLiteral("200.0"));
  payment::applyQuickAmount(s, 2000);  // limited to 0..payable
  EXPECT_EQ(amountOf(s, "cash"), QStringLiteral("0.0"));
  // Typing on the balancing tender itself changes nothing else.
  payment::selectTender(s, QStringLiteral("cash"));
  payment::applyAmount(s, 9);
  EXPECT_EQ(amountOf(s, "cash"), QStringLiteral("9"));
  EXPECT_EQ(amountOf(s, "card"), QStringLiteral("2000"));
}

TEST(TenderEntryRows, DisabledRowsByCheckKind) {
  struct Case {
    payment::RowRules rules;
    const char* enabled;  // the enabled tenders among cash, card, online, idgen
  };
  const Case cases[] = {
      {{}, "cash card idgen"},
      {{.correctionMode = true}, "cash card online idgen"},
      {{.onlinePaidInApp = true}, "online"},
      {{.kiosk = true}, "card"},
      {{.terminalGiftSelected = true}, "cash card"},
  };
  for (const auto& c : cases) {
    QStringList enabled;
    for (const char* n : {"cash", "card", "online", "idgen"}) {
      if (!payment::tenderRowDisabled(*tender(n), c.rules)) enabled << QString::fromLatin1(n);
    }
    EXPECT_EQ(enabled.join(QLatin1Char(' ')), QString::fromLatin1(c.enabled));
  }
  EXPECT_FALSE(payment::bonusRowEnabled({}));
  EXPECT_TRUE(payment::bonusRowEnabled({.correctionMode = true}));
}

struct ValidityCase {
  const char* what;
  std::vector<std::pair<const char*, double>> tenders;  // in list order
  double payable;
  bool valid;
  double change;
};

TEST(TenderEntryValidity, AmountsAgainstThePayableTotal) {
  const ValidityCase cases[] = {
      {"cash alone with change", {{"cash", 1234.56}}, 1000, true, 234.56},
      {"card above the total", {{"card", 1500}}, 1000, false, 500},
      {"no cash to give change", {{"cash", 0}, {"card", 700}, {"qr", 500}}, 1000, false, 200},
      {"card 0 cash 1500", {{"card", 0}, {"cash", 1500}}, 1000, true, 500},
      {"exact split", {{"cash", 600}, {"card", 400}}, 1000, true, 0},
      {"short", {{"cash", 999.99}}, 1000, false, 0},
      {"cents sum exactly", {{"card", 0.1}, {"qr", 0.2}}, 0.3, true, 0},
      {"others above the total", {{"cash", 100}, {"card", 600}, {"qr", 500}}, 1000, false, 200},
      {"negative payable", {{"cash", 0}}, -5, false, 5},
  };
  for (const auto& c : cases) {
    payment::TenderList list;
    for (const auto& [n, a] : c.tenders) list.push_back(tender(n, Number(a)));
    payment::PaymentValidityInput in;
    in.tenders = &list;
    in.payableTotal = c.payable;
    in.appliedTotal = payment::appliedTotal(list, false);
    EXPECT_EQ(payment::paidAmountIsValid(in), c.valid) << c.what;
    EXPECT_DOUBLE_EQ(payment::countChange(in.appliedTotal, c.payable), c.change) << c.what;
  }
}

TEST(TenderEntryValidity, RulesInTheirOrder) {
  payment::TenderList list{tender("cash", Number(1000.0))};
  auto base = [&] {
    payment::PaymentValidityInput in;
    in.tenders = &list;
    in.payableTotal = 1000;
    in.appliedTotal = 1000;
    return in;
  };
  EXPECT_TRUE(payment::paidAmountIsValid(base()));
  {
    auto in = base();
    in.calculationError = QStringLiteral("Не удалось рассчитать чек: x");
    EXPECT_FALSE(payment::paidAmountIsValid(in));
  }
  {
    auto in = base();
    in.reservationLoading = true;
    EXPECT_FALSE(payment::paidAmountIsValid(in));
  }
  {
    auto in = base();
    in.hasActiveGroup = false;
    EXPECT_FALSE(payment::paidAmountIsValid(in));
  }
  // A group that already carries a payment: refused after a reservation load
  // or a gift redemption, and once committed on every check.
  {
    auto in = base();
    in.activeGroupHasPayment = true;
    EXPECT_TRUE(payment::paidAmountIsValid(in));
    in.reservationLoaded = true;
    EXPECT_FALSE(payment::paidAmountIsValid(in));
    in.reservationLoaded = false;
    in.activeGroupGiftRedemption = true;
    EXPECT_FALSE(payment::paidAmountIsValid(in));
  }
  {
    auto in = base();
    in.activeGroupCommitted = true;
    EXPECT_FALSE(payment::paidAmountIsValid(in));
  }
  // "online" with an amount on an ordinary check: only in correction mode.
  {
    payment::TenderList online{tender("cash", Number(0)), tender("online", Number(1000.0))};
    auto in = base();
    in.tenders = &online;
    EXPECT_FALSE(payment::paidAmountIsValid(in));
    in.correctionMode = true;
    EXPECT_TRUE(payment::paidAmountIsValid(in));
    in.correctionMode = false;
    in.checkOnline = true;
    EXPECT_TRUE(payment::paidAmountIsValid(in));
  }
  // The fixed certificate tender stays out of the change rule.
  {
    payment::TenderList gift{tender("cash", Number(900)), tender("idgen", Number(5000.0))};
    auto in = base();
    in.tenders = &gift;
    in.terminalGiftSelected = true;
    in.payableTotal = 800;
    in.appliedTotal = payment::appliedTotal(gift, true);
    EXPECT_DOUBLE_EQ(in.appliedTotal, 900);
    EXPECT_TRUE(payment::paidAmountIsValid(in));
  }
}

TEST(TenderEntryValidity, AdvanceLimits) {
  using Mode = payment::PaymentValidityInput::Mode;
  payment::TenderList list{tender("cash", Number(10.0)), tender("card", Number(20.0))};
  {
    payment::PaymentValidityInput in;
    in.mode = Mode::advancePayment;
    in.tenders = &list;
    in.advanceAmountCents = 100000000000;
    in.payableTotal = in.appliedTotal = 1000000000;
    EXPECT_TRUE(payment::paidAmountIsValid(in));
    in.advanceAmountCents = 100000000001;
    EXPECT_FALSE(payment::paidAmountIsValid(in));
  }
  {
    payment::PaymentValidityInput in;
    in.mode = Mode::advanceRefund;
    in.tenders = &list;
    in.advanceAmountCents = 3000;
    in.availableCents = 3000;
    in.refundableMethodsCents = {{QStringLiteral("cash"), 1000}, {QStringLiteral("card"), 2000}};
    EXPECT_TRUE(payment::paidAmountIsValid(in));
    in.refundableMethodsCents[QStringLiteral("card")] = 1999;
    EXPECT_FALSE(payment::paidAmountIsValid(in));
    in.refundRecorded = true;
    EXPECT_TRUE(payment::paidAmountIsValid(in));
  }
}

}  // namespace
}  // namespace zelmora::testing
