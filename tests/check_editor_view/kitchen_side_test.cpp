/*
 * Checks the functions that decide what a check still owes the kitchen, how kitchen timing records
 * are rebuilt and what the footer shows. Checks, lines and servings are built in memory and passed
 * straight to the functions, with no terminal or printing involved. The local builders give lines
 * a cooking place "hot", and a predicate accepting only that place stands for the printing rule.
 * Two of the tests walk a table of cases and name the failing case in the message.
 */
#include "services/checks/kitchen_side.h"

#include "records/check.h"
#include "records/product.h"

#include <gtest/gtest.h>

using namespace zelmora;
using namespace zelmora::checks;

namespace {

// All three ids are equal unless a test changes them, which is why a timing id built from such a
// line repeats its name. With `prints` false the cooking places stay empty and printsHot rejects
// the line.
std::shared_ptr<sales::Product> kitchenLine(const char* id, std::optional<qint64> serving, bool prints = true) {
  auto p = std::make_shared<sales::Product>();
  p->id = QString::fromLatin1(id);
  p->name = p->id;
  p->realId = p->id;
  p->uniqueIdInCheck = p->id;
  p->setQuantity(sales::Number(qint64(1)));
  if (serving) p->servingNumber = sales::Number(*serving);
  if (prints) p->cookingPlaces = {QStringLiteral("hot")};
  return p;
}

std::shared_ptr<sales::Serving> serving(qint64 number, bool sent, std::vector<qint64> guests = {1}) {
  auto s = std::make_shared<sales::Serving>();
  s->servingNumber = sales::Number(number);
  s->sentToKitchen = sent;
  for (qint64 g : guests) s->tablePersonsNumbers->push_back(sales::Number(g));
  return s;
}

const PrintsForKitchen printsHot = [](const sales::Product& l) { return l.cookingPlaces.contains(QStringLiteral("hot")); };

}  // namespace

TEST(KitchenSide, GuestsAndSnapshotKeys) {
  EXPECT_EQ(maxGuestsNumber({}), 0);
  // The highest guest number counts, not how many guests there are: 2, 5 and 3 give 5. A serving
  // without guests adds nothing.
  EXPECT_EQ(maxGuestsNumber({serving(1, false, {}), serving(2, false, {2, 5, 3})}), 5);
  sales::Check check;
  check.checkTechnicalName = QStringLiteral("demo_abc");
  // The number is built from a double on purpose: the key must end in "2", not "2.0", or the same
  // serving would have two keys.
  EXPECT_EQ(servingKitchenSnapshotKey(check, sales::Number(2.0)), "demo_abc::2");
  check.productsOrdered = {kitchenLine("a", 1), kitchenLine("b", 2), kitchenLine("c", 1)};
  const LineCopies copies = copyServingProductsForKitchenSnapshot(&check, sales::Number(qint64(1)));
  // Lines a and c are of serving 1 and b of serving 2, so two copies come back in check order.
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[1]->id, "c");
  EXPECT_NE(copies[0].get(), check.productsOrdered[0].get()) << "copies, not the lines";
  EXPECT_TRUE(copyServingProductsForKitchenSnapshot(nullptr, sales::Number(qint64(1))).empty());
}

TEST(KitchenSide, WhatIsDueInTheKitchen) {
  struct Case {
    const char* what;
    std::function<void(sales::Check&, ServingKitchenSnapshots&, LineCopies&)> setUp;
    // When false, a null pointer is passed, which is not the same input as an empty snapshot.
    bool useQuickSnapshot;
    bool due;
    // Expected when an unsent serving has neither a line to print nor a snapshot that prints.
    bool emptyUnsent;
  };
  const Case cases[] = {
      {"quick check with an unsent printing line",
       [](sales::Check& c, auto&, auto&) { c.productsOrdered = {kitchenLine("a", {})}; }, false, true, false},
      {"quick check whose lines print nowhere",
       [](sales::Check& c, auto&, auto&) { c.productsOrdered = {kitchenLine("a", {}, false)}; }, false, false, false},
      {"quick check already sent",
       [](sales::Check& c, auto&, auto&) {
         c.productsOrdered = {kitchenLine("a", {})};
         // The check's own sent time settles it, although the line carries no sent flag.
         c.sentToKitchenDateTime = DateTime::utc(2024, 3, 5);
       },
       false, false, false},
      {"quick check reopened: the snapshot holds a printing line",
       [](sales::Check& c, auto&, LineCopies& quick) {
         auto l = kitchenLine("a", {});
         // The line is already marked sent, and the snapshot holds a separate copy of it.
         l->sentToKitchen = true;
         c.productsOrdered = {l};
         quick = {l->makeCopy()};
       },
       true, true, false},
      {"table check: unsent serving with a line",
       [](sales::Check& c, auto&, auto&) {
         c.tableName = QStringLiteral("Стол 1");
         c.servings = {serving(1, true), serving(2, false)};
         c.productsOrdered = {kitchenLine("a", 2)};
       },
       false, true, false},
      {"table check: the only unsent serving is empty",
       [](sales::Check& c, auto&, auto&) {
         c.tableName = QStringLiteral("Стол 1");
         c.servings = {serving(1, true), serving(2, false)};
         c.productsOrdered = {kitchenLine("a", 1)};
       },
       false, false, true},
      {"table check: an emptied serving whose snapshot prints a cancellation",
       [](sales::Check& c, ServingKitchenSnapshots& s, auto&) {
         c.tableName = QStringLiteral("Стол 1");
         c.checkTechnicalName = QStringLiteral("t");
         c.servings = {serving(1, false)};
         // The key has the form technical name, "::", serving number, so it must match the name
         // and serving set above. The check has no lines left, yet the serving is due and does not
         // count as empty.
         s[QStringLiteral("t::1")] = {kitchenLine("a", 1)};
       },
       false, true, false},
      {"table check: all servings sent",
       [](sales::Check& c, auto&, auto&) {
         c.tableName = QStringLiteral("Стол 1");
         c.servings = {serving(1, true)};
         c.productsOrdered = {kitchenLine("a", 1)};
       },
       false, false, false},
  };
  for (const auto& c : cases) {
    // Check and snapshots are new for each case, so no case sees what another set up.
    sales::Check check;
    ServingKitchenSnapshots snapshots;
    LineCopies quick;
    c.setUp(check, snapshots, quick);
    EXPECT_EQ(kitchenSendDue(check, c.useQuickSnapshot ? &quick : nullptr, snapshots, printsHot), c.due) << c.what;
    EXPECT_EQ(hasEmptyUnsentServing(check, snapshots, printsHot), c.emptyUnsent) << c.what;
  }
}

TEST(KitchenSide, KitchenTimingRecordsKeepWhatTheKitchenKnows) {
  sales::Check check;
  auto kept = kitchenLine("p1", 2);
  kept->uniqueIdInCheck = QStringLiteral("u7");
  kept->tablePersonNumber = sales::Number(qint64(1));
  // Product p1, unique id u7, serving 2, guest 1. Without a guest that part is empty but its dash
  // stays, as in "p2-p2-2--m:0" below.
  EXPECT_EQ(kitchenProductId(*kept), "p1-u7-2-1-m:0");
  auto fresh = kitchenLine("p2", 2);
  // The new line stands first in the check, so the result shows that old records lead whatever the
  // line order.
  check.productsOrdered = {fresh, kept};

  const DateTime earlier = DateTime::local(2024, 3, 5, 11, 0, 0);
  const DateTime now = DateTime::local(2024, 3, 5, 12, 0, 0);
  auto known = std::make_shared<sales::ProductDateTimesObject>();
  known->uniqueId = QStringLiteral("p1-u7-2-1-m:0");
  known->quantity = sales::Number(qint64(1));
  known->cancelledQuantity = sales::Number(qint64(1));
  known->productPrintedDateTime = earlier;
  known->productFinishedDateTime = earlier;
  auto gone = std::make_shared<sales::ProductDateTimesObject>();
  gone->uniqueId = QStringLiteral("vanished");
  check.productsDateTimes = {gone, known};
  // Changed after the record was made with quantity 1: the rebuilt record must take 3 from the
  // line while keeping its cancelled quantity and both times.
  kept->setQuantity(sales::Number(qint64(3)));

  const auto records = rebuildKitchenTimingRecords(check, now);
  ASSERT_EQ(records.size(), 2u) << "the vanished line's record is dropped";
  EXPECT_EQ(*records[0]->uniqueId, "p1-u7-2-1-m:0") << "old records first, in their order";
  EXPECT_EQ(records[0]->quantity.toInt(), 3);
  EXPECT_EQ(records[0]->cancelledQuantity.toInt(), 1);
  EXPECT_EQ(*records[0]->productPrintedDateTime, earlier);
  EXPECT_EQ(*records[0]->productFinishedDateTime, earlier);
  EXPECT_EQ(*records[1]->uniqueId, "p2-p2-2--m:0");
  // A line without a record counts as printed now, with nothing cancelled and no finish time.
  EXPECT_EQ(*records[1]->productPrintedDateTime, now);
  EXPECT_EQ(records[1]->cancelledQuantity.toInt(), 0);
  EXPECT_FALSE(records[1]->productFinishedDateTime);
}

TEST(KitchenSide, FooterAmountsInCents) {
  struct Case {
    // The total is in whole currency units and the certificate in cents: 150.25 is 15025, less
    // 5000 leaves 10025 to pay.
    double total;
    qint64 gift;
    qint64 toPay;
    qint64 giftShown;
  };
  const Case cases[] = {
      {150.25, 5000, 10025, 5000},
      {150.25, 0, 15025, 0},
      {30.0, 5000, 0, 3000},   // more certificate than total: all of it
      {0.0, 5000, 0, 0},       // nothing to pay: no certificate line
      {10.125, -50, 1013, 0},  // half away from zero; a negative gift counts as none
  };
  for (const auto& c : cases) {
    // The same sum is passed twice, so no discount enters these cases. The difference is the first
    // argument less the second, as 90 and 100 show below.
    const FooterAmounts a = footerAmounts(c.total, c.total, c.gift, false);
    EXPECT_EQ(a.toPayCents, c.toPay) << c.total << " " << c.gift;
    EXPECT_EQ(a.giftCents, c.giftShown) << c.total << " " << c.gift;
  }
  EXPECT_DOUBLE_EQ(footerAmounts(90, 100, 0, false).difference, -10);
  EXPECT_DOUBLE_EQ(footerAmounts(90, 100, 0, true).difference, 0) << "online checks show no discount";
}
