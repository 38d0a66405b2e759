// The change-ticket difference: lines matched by `uniqueIdInCheck`, compared
// by their JSON text without the quantity and the kitchen and seating keys.

#include "kitchen_ticket_fixtures.h"

#include "services/kitchen/kitchen_serving_delta.h"

#include <gtest/gtest.h>

namespace zelmora::kitchen {
namespace {

using namespace testing;

// Feeds lists of earlier and current lines to the delta builders and compares what is to be added
// and cancelled. Lines are reduced to a name and a quantity, so each expectation fits in a table
// row. The general builder is tested first, then the quick-mode and serving builders, which take
// the current lines from a check and the earlier ones from a snapshot.
struct Row {
  QString name;
  double quantity;
  bool operator==(const Row&) const = default;
};

std::vector<Row> rows(const sales::ProductList& lines) {
  std::vector<Row> out;
  for (const auto& l : lines) out.push_back({l->name, l->quantityValue()});
  return out;
}

// GoogleTest finds this by argument lookup when a comparison fails, so it has to stay in the same
// namespace as Row.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name.toStdString() << " x" << row.quantity; }

TEST(KitchenServingDelta, DifferenceTable) {
  struct Case {
    const char* what;
    std::function<void(sales::Product&)> change;  // applied to the current copy of line "a"
    std::vector<Row> add;
    std::vector<Row> cancel;
  };
  const auto raise = [](double q) { return [q](sales::Product& p) { p.setQuantity(sales::quantityNumber(q)); }; };
  // When only the quantity differs, the difference prints: 2 to 3 adds 1, and 2 to 1 cancels 1.
  // When anything else that counts has changed, the old line is cancelled whole and the new one
  // added whole, so a new price with 2 raised to 4 cancels 2 and adds 4, not 2.
  const Case cases[] = {
      {"quantity raised", raise(3), {{"Борщ", 1}}, {}},
      {"quantity lowered", raise(1), {}, {{"Борщ", 1}}},
      {"nothing changed", [](sales::Product&) {}, {}, {}},
      {"only the kitchen and seating fields changed",
       [](sales::Product& p) {
         p.sentToKitchen = false;
         p.selected = true;
         p.selectedQuantity = 1;
         p.servingNumber = sales::Number(2);
         p.tablePersonNumber = sales::Number(3);
       },
       {},
       {}},
      {"comment changed", [](sales::Product& p) { p.productComments = QStringLiteral("острый"); }, {{"Борщ", 2}},
       {{"Борщ", 2}}},
      {"price changed and quantity raised",
       [](sales::Product& p) {
         p.price = sales::Number(200);
         p.setQuantity(sales::Number(4));
       },
       {{"Борщ", 4}},
       {{"Борщ", 2}}},
      {"option added", [](sales::Product& p) { p.modifiers = {group("Хлеб", {{"Белый", 1}})}; }, {{"Борщ", 2}},
       {{"Борщ", 2}}},
  };
  for (const Case& c : cases) {
    auto before = line("Борщ", 2, "a");
    before->price = sales::Number(150);
    // The earlier line is marked as sent so that the last two loops mean something: the copies in
    // the delta must have the mark cleared.
    before->sentToKitchen = true;
    before->servingNumber = sales::Number(1);
    before->tablePersonNumber = sales::Number(1);
    // The change is made to a copy; made on the same object, it would alter both sides and no
    // difference could show.
    auto after = before->makeCopy();
    c.change(*after);
    const KitchenServingDelta delta = buildKitchenDelta({before}, {after});
    EXPECT_EQ(rows(delta.toAdd), c.add) << c.what;
    EXPECT_EQ(rows(delta.toCancel), c.cancel) << c.what;
    EXPECT_EQ(delta.isEmpty(), c.add.empty() && c.cancel.empty()) << c.what;
    for (const auto& copy : delta.toAdd) EXPECT_FALSE(copy->sentToKitchen) << c.what;
    for (const auto& copy : delta.toCancel) EXPECT_FALSE(copy->sentToKitchen) << c.what;
  }
}

TEST(KitchenServingDelta, RemovedNewAndUnidentifiedLines) {
  auto kept = line("Чай", 1, "k");
  auto removed = line("Суп", 3, "r");
  auto removedWithoutQuantity = line("Хлеб", 1, "q");
  // A line with no quantity at all still has to be cancelled, and it counts as 1.
  removedWithoutQuantity->quantity.reset();
  auto added = line("Сок", 2, "n");
  // This line has no id in the check and stands in both lists. It cannot be matched, so it shows
  // up neither as added nor as cancelled.
  auto anonymous = line("Вода", 1);
  const KitchenServingDelta delta =
      buildKitchenDelta({kept, removed, removedWithoutQuantity, anonymous}, {added, kept->makeCopy(), anonymous});
  EXPECT_EQ(rows(delta.toCancel), (std::vector<Row>{{"Суп", 3}, {"Хлеб", 1}}));
  EXPECT_EQ(rows(delta.toAdd), (std::vector<Row>{{"Сок", 2}}));
  // Copies: the quantity set through the setter, the check's lines untouched.
  EXPECT_TRUE(delta.toCancel[0]->quantity->isInteger());
  // The delta must hold a new object, since changing its quantity or mark would otherwise change
  // the line of the check.
  EXPECT_NE(delta.toCancel[0], removed);
}

// A repeated id keeps its first place and its last line.
TEST(KitchenServingDelta, RepeatedIdTakesItsLastLine) {
  auto first = line("Чай", 1, "x");
  auto second = line("Чай", 3, "x");
  auto other = line("Кофе", 1, "y");
  const KitchenServingDelta delta = buildKitchenDelta({first, other, second}, {second, other});
  // The earlier list counts "x" as 3, its last line, and not as 1 or as the sum 4, so it equals
  // the current list.
  EXPECT_TRUE(delta.isEmpty());
  const KitchenServingDelta grown = buildKitchenDelta({first}, {first, other, second});
  // Here "x" goes from 1 to 3, which adds 2. It comes before the coffee because it keeps the place
  // of its first line.
  EXPECT_EQ(rows(grown.toAdd), (std::vector<Row>{{"Чай", 2}, {"Кофе", 1}}));
}

TEST(KitchenServingDelta, QuickAndServingBuilders) {
  sales::Check check;
  auto soup = line("Суп", 2, "s");
  soup->servingNumber = sales::Number(1);
  auto tea = line("Чай", 1, "t");
  tea->servingNumber = sales::Number(2);
  check.productsOrdered = {soup, tea};

  // With no snapshot there is nothing to compare with, so the delta is empty instead of adding
  // every line. A null check gives an empty delta as well.
  EXPECT_TRUE(buildQuickKitchenDelta(&check, nullptr).isEmpty());
  EXPECT_TRUE(buildKitchenServingDelta(nullptr, sales::Number(1), &check.productsOrdered).isEmpty());

  // The serving's snapshot held the soup once; serving 2's tea is not its business.
  auto snapSoup = soup->makeCopy();
  snapSoup->setQuantity(sales::Number(1));
  const sales::ProductList servingSnapshot = {snapSoup};
  // The check has 2 of the soup and the snapshot 1, so 1 is added. If the tea were not filtered
  // out by its serving, it would show up as a new line.
  const KitchenServingDelta serving = buildKitchenServingDelta(&check, sales::Number(1), &servingSnapshot);
  EXPECT_EQ(rows(serving.toAdd), (std::vector<Row>{{"Суп", 1}}));
  EXPECT_TRUE(serving.toCancel.empty());

  // Moving the tea to another guest or serving changes nothing in quick mode.
  const sales::ProductList quickSnapshot = {soup->makeCopy(), tea->makeCopy()};
  // The snapshot was copied before this change, so the two sides really do differ in the guest
  // number.
  tea->tablePersonNumber = sales::Number(2);
  EXPECT_TRUE(buildQuickKitchenDelta(&check, &quickSnapshot).isEmpty());
}

}  // namespace
}  // namespace zelmora::kitchen
