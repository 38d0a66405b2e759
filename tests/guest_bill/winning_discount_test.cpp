// The discount a bill prints on a line: the lowest unit price with options
// wins, a surcharge always wins, and ties keep the earlier source (none,
// personal, the line's, the check's).

#include "records/check.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "services/kitchen/kitchen_bill.h"
#include "services/pricing/pricing_engine.h"

#include <gtest/gtest.h>

namespace zelmora::kitchen {
namespace {

// Uses the same text for id and name, so a test can recognize the winner by its name. An applied
// quantity of 0 makes a discount that is present but not applied.
std::shared_ptr<sales::Discount> discountOf(const char* id, const char* type, double amount, bool modifiers = false,
                                            qint64 applied = 1) {
  auto d = std::make_shared<sales::Discount>();
  d->id = QString::fromUtf8(id);
  d->name = QString::fromUtf8(id);
  d->type = QString::fromUtf8(type);
  d->amount = sales::Number(amount);
  d->includeModifiers = modifiers;
  d->appliedQuantity = sales::Number(applied);
  return d;
}

// Each row sets up one line and one check and names the discount that must win. The sources are
// weighed in a fixed order, and a later one has to be strictly cheaper to replace an earlier one,
// unless it is a surcharge.
TEST(PrecheckWinningDiscount, TheTableOfSources) {
  struct Case {
    const char* name;
    std::optional<double> price;
    double personal;  // the check's personal discount, percent
    std::shared_ptr<sales::Discount> line;
    std::shared_ptr<sales::Discount> check;
    // The check's discount is set on the check in any case. This flag decides whether it is also
    // among the line's available discounts, without which it does not compete.
    bool checkAssigned;
    double optionPrice;  // one option chosen twice; 0: none
    const char* expected;  // the winner's name; nullptr: no discount printed
  };
  const Case cases[] = {
      {"Personal and no-discount prices equal: no discount is printed", 100, 0, nullptr, nullptr, false, 0, nullptr},
      {"a personal discount below the plain price wins", 100, 10, nullptr, nullptr, false, 0, "Персональная скидка"},
      {"a line discount equal to the personal price loses", 100, 10, discountOf("line", "percentage", 10), nullptr,
       false, 0, "Персональная скидка"},
      {"a lower line discount wins", 100, 10, discountOf("line", "percentage", 20), nullptr, false, 0, "line"},
      {"a line surcharge wins", 100, 10, discountOf("line", "percentage", -10), nullptr, false, 0, "line"},
      {"the check's surcharge wins over the line's", 100, 0, discountOf("line", "percentage", -10),
       discountOf("check", "percentage", -5), true, 0, "check"},
      {"a check discount equal to the line's loses", 100, 0, discountOf("line", "fix_price", 80),
       discountOf("check", "percentage", 20), true, 0, "line"},
      {"a check discount not assigned to the line does not compete", 100, 0, nullptr,
       discountOf("check", "percentage", 50), false, 0, nullptr},
      {"a check-level discount does not compete", 100, 0, discountOf("line", "check_percentage", 50),
       discountOf("check", "reduction", 50), true, 0, nullptr},
      {"a line discount not applied does not compete", 100, 0, discountOf("line", "percentage", 50, false, 0), nullptr,
       false, 0, nullptr},
      // line: 90 + 2 × 50 = 190; check with options: 92 + 2 × 46 = 184
      {"options priced by the discount decide", 100, 0, discountOf("line", "percentage", 10),
       discountOf("check", "percentage", 8, true), true, 50, "check"},
      // From 0.01, not 0: the personal price (0 without a price) is lower, and the
      // line's 50 % (0.005) is not lower than that.
      {"a line without a price is compared from 0.01", std::nullopt, 0, discountOf("line", "percentage", 50),
       nullptr, false, 0, "Персональная скидка"},
  };
  pricing::PricingContext context;
  context.terminalOrganization = QStringLiteral("org1");
  const pricing::PricingEngine engine(context);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sales::Product line;
    line.name = QStringLiteral("Стейк");
    // Left unset when the case has no price, which is different from a price of zero.
    if (c.price) line.price = sales::Number(*c.price);
    line.appliedDiscount = c.line;
    if (c.check && c.checkAssigned) line.discountsAvailable.push_back(c.check);
    if (c.optionPrice > 0) {
      auto option = std::make_shared<sales::ModifierOption>();
      option->addPrice = sales::Number(c.optionPrice);
      // Chosen twice, so an option price of 50 adds 100 to the unit price. Whether a discount also
      // lowers that part depends on its includeModifiers flag.
      option->appliedQuantity = sales::Number(qint64(2));
      auto group = std::make_shared<sales::Modifier>();
      group->options = {option};
      line.modifiers = {group};
    }
    sales::Check check;
    // The percentage is set even when it is 0. A personal discount of 0 % therefore takes part in
    // the comparison and normally loses by the tie rule, since it equals the plain price.
    check.appliedPersonalDiscount = sales::Number(c.personal);
    check.appliedDiscount = c.check;
    const std::shared_ptr<sales::Discount> won = precheckWinningDiscount(engine, line, check);
    if (!c.expected) {
      // The name is read only if the expectation fails, and it fails only when won is not null, so
      // the dereference cannot hit a null pointer.
      EXPECT_FALSE(won) << won->name.toStdString();
      continue;
    }
    ASSERT_TRUE(won);
    EXPECT_EQ(won->name, QString::fromUtf8(c.expected));
    if (won->name == QStringLiteral("Персональная скидка")) {
      EXPECT_EQ(won->type, QStringLiteral("percentage"));
      // In the case without a price the winner is a personal discount of 0 %, so the amount
      // checked there is 0.
      EXPECT_DOUBLE_EQ(won->amount.toDouble(), c.personal);
      EXPECT_TRUE(won->includeModifiers.value_or(false));
      // The personal record is built for the print and has no catalog id.
      EXPECT_FALSE(won->id);
    } else {
      // A copy, never the record itself.
      EXPECT_NE(won.get(), c.line.get());
      // Handing out the check's own record would let a change made for the print reach the check.
      EXPECT_NE(won.get(), c.check.get());
    }
  }
}

// The register reads the bill's lines as JSON: the personal-discount record
// carries the keys it names and no others (no "_id", no "available"); a
// catalog discount keeps its full form.
TEST(PrecheckWinningDiscount, PayloadWritesThePersonalRecordWithItsOwnKeysOnly) {
  pricing::PricingContext context;
  context.terminalOrganization = QStringLiteral("org1");
  const pricing::PricingEngine engine(context);
  sales::Check check;
  check.appliedPersonalDiscount = sales::Number(10);
  auto personal = std::make_shared<sales::Product>();
  personal->name = QStringLiteral("Стейк");
  personal->price = sales::Number(100.0);
  // Copied before the discount is set, so the first line stays without one. The two lines then
  // differ in the winner: 90 by the personal 10 % on the first, 50 by the line's 50 % on the
  // second.
  auto own = std::make_shared<sales::Product>(*personal);
  own->appliedDiscount = discountOf("line", "percentage", 50);
  check.productsOrdered = {personal, own};

  PrecheckPayloadInput in;
  // Prepares each line in order, so lines[0] of the payload is the personal case and lines[1] the
  // catalog case.
  for (const auto& line : check.productsOrdered)
    in.lines.push_back(prepareProductForPrecheck(engine, line, check, sales::Number(qint64(1))));
  const sales::PrinterDevice device;
  const Json payload = precheckPayload(check, device, in);
  // The payload holds the lines as text, hence the second parse.
  const Json lines = Json::parse(payload.at("productsOrdered").get<std::string>());
  ASSERT_EQ(lines.size(), 2u);

  const Json& record = lines[0].at("appliedDiscount");
  std::vector<std::string> keys;
  for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
  // Compared as a vector, so an extra key, a missing key or another order fails.
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "type", "amount", "includeModifiers", "automated", "appliedQuantity"}));
  EXPECT_EQ(record.at("name"), "Персональная скидка");
  EXPECT_EQ(record.at("type"), "percentage");
  EXPECT_EQ(record.at("amount"), 10);
  EXPECT_EQ(record.at("includeModifiers"), true);
  EXPECT_EQ(record.at("automated"), false);
  EXPECT_EQ(record.at("appliedQuantity"), 1);

  const Json& catalog = lines[1].at("appliedDiscount");
  EXPECT_EQ(catalog.at("_id"), "line");
  // The same key must not appear on the personal record above, so the two forms cannot be merged
  // into one writer without a distinction.
  EXPECT_TRUE(catalog.contains("available"));
}

}  // namespace
}  // namespace zelmora::kitchen
