// The receipt options without widgets: the phone pattern, the two validity
// tests and the corrected check's lookup on the simulated clock.

#include "records/check.h"
#include "services/payment/receipt_options.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using payment::CorrectionFields;
using payment::CorrectionSourceFound;

// The pattern judges text while it is being typed, so unfinished input must pass: empty, a lone
// "9" and "+7999" are accepted. A plus is allowed only in front and only once, which is why "9+9"
// and "++7" fail.
TEST(ReceiptOptions, PhoneFieldPatternAndClientPhone) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {{"", true},       {"9", true},    {"+7999", true}, {"9991234567", true},
                        {"99a", false},   {"9+9", false}, {"++7", false},  {"999 12", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(payment::receiptPhoneTextAccepted(QString::fromLatin1(c.text)), c.accepted) << c.text;
  }
  // Both spellings end in the same number: "+7" goes before the ten digits, and a plus already
  // typed is absorbed, not doubled.
  EXPECT_EQ(payment::receiptClientPhone(QStringLiteral("9991234567")), QStringLiteral("+79991234567"));
  EXPECT_EQ(payment::receiptClientPhone(QStringLiteral("+9991234567")), QStringLiteral("+79991234567"));
}

// One-character texts are enough here, so the test is for presence and not for format. The last
// case has both channels on with only the first filled: one filled field does not cover the other.
TEST(ReceiptOptions, ElectronicReceiptNeedsTheFieldOfEachChannelOn) {
  EXPECT_TRUE(payment::electronicCheckParamsAreValid(false, {}, false, {}));
  EXPECT_FALSE(payment::electronicCheckParamsAreValid(true, {}, false, {}));
  EXPECT_TRUE(payment::electronicCheckParamsAreValid(true, QStringLiteral("9"), false, {}));
  EXPECT_FALSE(payment::electronicCheckParamsAreValid(false, {}, true, {}));
  EXPECT_TRUE(payment::electronicCheckParamsAreValid(false, {}, true, QStringLiteral("a")));
  EXPECT_FALSE(payment::electronicCheckParamsAreValid(true, QStringLiteral("9"), true, {}));
}

TEST(ReceiptOptions, CorrectionFieldsTable) {
  struct Case {
    const char* what;
    CorrectionFields fields;
    bool valid;
    bool fnsShown;
  };
  const auto found = CorrectionSourceFound::found;
  // The fields are positional: correction on, type, order number, fiscal sign, searching, lookup
  // result. "type 1 without order" is the row where the two answers part: the field is shown
  // because it still has to be filled.
  const Case cases[] = {
      {"off", {}, true, false},
      {"type 2", {true, "2", "", "123", false, found}, false, false},
      {"type 1 without order", {true, "1", "", "123", false, found}, false, true},
      {"type 1 with order", {true, "1", "77", "123", false, found}, true, true},
      {"type 0", {true, "0", "", "123", false, found}, true, false},
      {"searching", {true, "0", "", "123", true, found}, false, false},
      {"not found", {true, "0", "", "123", false, CorrectionSourceFound::notFound}, false, false},
      {"never looked up", {true, "0", "", "123", false, CorrectionSourceFound::unset}, false, false},
      {"no sign", {true, "0", "", "", false, found}, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(payment::fiscalCorrectionParamsAreValid(c.fields), c.valid) << c.what;
    EXPECT_EQ(payment::fnsNumberFieldShown(c.fields), c.fnsShown) << c.what;
  }
}

class CorrectionLookupTest : public ::testing::Test {
 protected:
  // The clock is installed before the test body builds its lookup, and taken out again while the
  // member still exists, so the global pointer outlives neither.
  void SetUp() override { setClock(&clock); }
  void TearDown() override { setClock(nullptr); }
  FakeClock clock;
};

TEST_F(CorrectionLookupTest, Asks500MsAfterTheLastEdit) {
  auto source = std::make_shared<sales::Check>();
  QStringList asked;
  int changes = 0;
  // The callbacks capture by reference, so source, asked and changes are declared before the
  // lookup and outlive it.
  payment::CorrectionSourceLookup lookup(
      [&](const QString& sign) {
        asked << sign;
        return sign == QLatin1String("1234") ? source : nullptr;
      },
      [&] { ++changes; });
  EXPECT_EQ(lookup.found(), CorrectionSourceFound::unset);
  lookup.edit(QStringLiteral("12"));
  EXPECT_TRUE(lookup.searching());
  EXPECT_TRUE(lookup.fiscalSignEntered());
  clock.advanceMs(300);
  lookup.edit(QStringLiteral("123"));
  // The second edit at 300 ms restarts the wait: at 799 ms nothing has been asked, at 800 ms "123"
  // is, and "12" never is.
  clock.advanceMs(499);
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_TRUE(lookup.searching());
  clock.advanceMs(1);
  EXPECT_EQ(asked, QStringList{QStringLiteral("123")});
  EXPECT_FALSE(lookup.searching());
  EXPECT_EQ(lookup.found(), CorrectionSourceFound::notFound);
  EXPECT_EQ(lookup.sourceCheck(), nullptr);

  lookup.edit(QStringLiteral("1234"));
  EXPECT_EQ(lookup.sourceCheck(), nullptr);  // the old result goes with the edit
  clock.advanceMs(500);
  EXPECT_EQ(lookup.found(), CorrectionSourceFound::found);
  EXPECT_EQ(lookup.sourceCheck(), source);
  // Three edits and two finished lookups make five notifications; more are allowed.
  EXPECT_GE(changes, 5);

  lookup.edit(QString());
  EXPECT_FALSE(lookup.fiscalSignEntered());
  lookup.reset();
  EXPECT_FALSE(lookup.timerPending());
  EXPECT_EQ(lookup.found(), CorrectionSourceFound::unset);
  // Twice the delay passes after the reset, and the list still holds just "123" and "1234".
  clock.advanceMs(1000);
  EXPECT_EQ(asked.size(), 2);
}

}  // namespace
}  // namespace zelmora::testing
