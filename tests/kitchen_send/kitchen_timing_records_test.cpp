// Kitchen timing records: the kitchen product id, the rebuild after a send,
// and the quantities a fiscal return books as cancelled.

#include "records/check.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "services/checks/kitchen_side.h"
#include "services/kitchen/kitchen_timing_records.h"

#include <gtest/gtest.h>

namespace zelmora::kitchen {
namespace {

// Tests the id that ties a check line to its kitchen timing record, and the two operations that
// rely on it: rebuilding the records from the lines, and booking returned quantities on them as
// cancelled. The builders below make a line, a modifier group with one option, and a record. The
// rebuild returns a new list, while the booking changes the records inside the check and also
// returns what it booked by record id.
std::shared_ptr<sales::Product> lineOfTiming(std::optional<QString> realId, std::optional<QString> unique,
                                             std::optional<qint64> serving, std::optional<qint64> person,
                                             double quantity = 1) {
  auto p = std::make_shared<sales::Product>();
  p->name = QStringLiteral("Блюдо");
  p->realId = std::move(realId);
  p->uniqueIdInCheck = std::move(unique);
  // An absent serving or person leaves its field unset, which the id shows as an empty part: with
  // nothing known it reads "null----m:0".
  if (serving) p->servingNumber = sales::Number(*serving);
  if (person) p->tablePersonNumber = sales::Number(*person);
  p->setQuantity(sales::quantityNumber(quantity));
  return p;
}

std::shared_ptr<sales::Modifier> groupOfTiming(const QString& realId, const QString& option, double applied) {
  auto m = std::make_shared<sales::Modifier>();
  m->realId = realId;
  auto o = std::make_shared<sales::ModifierOption>();
  o->name = option;
  o->appliedQuantity = sales::quantityNumber(applied);
  m->options.push_back(o);
  return m;
}

std::shared_ptr<sales::ProductDateTimesObject> recordOfTiming(const QString& id, double quantity,
                                                             std::optional<QString> constructorId = {},
                                                             bool finished = false) {
  auto r = std::make_shared<sales::ProductDateTimesObject>();
  r->uniqueId = id;
  r->quantity = sales::quantityNumber(quantity);
  r->constructorId = std::move(constructorId);
  // The date itself is arbitrary; what the tests use is that the finish time has a value.
  if (finished) r->productFinishedDateTime = DateTime::local(2024, 3, 5, 12, 30, 0);
  return r;
}

// An id is the real id, the id in the check, the serving and the person joined by dashes, then the
// modifier signature, "m:0" when there are no modifiers.
TEST(KitchenTimingRecords, KitchenProductIds) {
  struct Case {
    const char* name;
    std::shared_ptr<sales::Product> line;
    QString id;
  };
  auto withModifiers = lineOfTiming(QStringLiteral("p1"), QStringLiteral("u7"), 2, 1);
  // Group g2 is put in first but g1 must lead the signature, so the order in which modifiers were
  // chosen does not change the id. Quantities print without trailing zeros: 2 and 0.5.
  withModifiers->modifiers = {groupOfTiming(QStringLiteral("g2"), QStringLiteral("сыр"), 2),
                              groupOfTiming(QStringLiteral("g1"), QStringLiteral("лук"), 0.5)};
  auto combo = lineOfTiming(QStringLiteral("p1"), QStringLiteral("u7"), 2, 1);
  // The combo id follows the signature with no dash between them, giving "m:0c5".
  combo->constructorId = QStringLiteral("c5");
  const Case cases[] = {
      {"plain", lineOfTiming(QStringLiteral("p1"), QStringLiteral("u7"), 2, 1), QStringLiteral("p1-u7-2-1-m:0")},
      {"nothing known", lineOfTiming(std::nullopt, std::nullopt, std::nullopt, std::nullopt),
       QStringLiteral("null----m:0")},
      {"modifiers sorted", withModifiers, QStringLiteral("p1-u7-2-1-g1[лук=0.5];g2[сыр=2]")},
      {"combo right after the signature", combo, QStringLiteral("p1-u7-2-1-m:0c5")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checks::kitchenProductId(*c.line), c.id);
  }
}

TEST(KitchenTimingRecords, RebuildKeepsWhatTheKitchenKnows) {
  sales::Check check;
  auto kept = lineOfTiming(QStringLiteral("a"), QStringLiteral("u1"), std::nullopt, std::nullopt, 3);
  auto fresh = lineOfTiming(QStringLiteral("b"), QStringLiteral("u2"), std::nullopt, std::nullopt);
  // The new line stands first on purpose: in the result the known one must come first, so the
  // order cannot simply be that of the check.
  check.productsOrdered = {fresh, kept};
  const DateTime printed = DateTime::local(2024, 3, 5, 11, 0, 0);
  const DateTime finished = DateTime::local(2024, 3, 5, 11, 20, 0);
  // The record says 2 while the line now says 3. The rebuild takes the quantity from the line, and
  // the cancelled 1 and both times from the record.
  auto old = recordOfTiming(checks::kitchenProductId(*kept), 2);
  old->cancelledQuantity = 1;
  old->productPrintedDateTime = printed;
  old->productFinishedDateTime = finished;
  // The first record matches no line and must vanish, which leaves two entries for the two lines.
  check.productsDateTimes = {recordOfTiming(QStringLiteral("gone-u9--m:0"), 1), old};

  // One hour after the old print time, so a kept time and a newly stamped one cannot be confused.
  const DateTime now = DateTime::local(2024, 3, 5, 12, 0, 0);
  const sales::ProductDateTimesList rebuilt = checks::rebuildKitchenTimingRecords(check, now);
  ASSERT_EQ(rebuilt.size(), 2u);
  // The known line keeps its place before the new one, its times and its cancelled quantity.
  EXPECT_EQ(rebuilt[0]->uniqueId, checks::kitchenProductId(*kept));
  EXPECT_EQ(rebuilt[0]->quantity, sales::Number(qint64(3)));
  EXPECT_EQ(rebuilt[0]->cancelledQuantity, sales::Number(qint64(1)));
  EXPECT_EQ(rebuilt[0]->productPrintedDateTime, std::optional<DateTime>(printed));
  EXPECT_EQ(rebuilt[0]->productFinishedDateTime, std::optional<DateTime>(finished));
  EXPECT_EQ(rebuilt[1]->uniqueId, checks::kitchenProductId(*fresh));
  EXPECT_EQ(rebuilt[1]->productPrintedDateTime, std::optional<DateTime>(now));
  EXPECT_EQ(rebuilt[1]->cancelledQuantity, sales::Number(qint64(0)));
  EXPECT_FALSE(rebuilt[1]->productFinishedDateTime.has_value());
}

TEST(KitchenTimingRecords, ReturnedQuantitiesBookedAsCancelled) {
  struct Case {
    const char* name;
    sales::ProductDateTimesList records;
    sales::ProductList returned;
    std::map<QString, double> answer;
  };
  // Every returned line has real id "p", serving 1 and person 1, so only the id in the check, the
  // combo and the quantity tell the cases apart.
  const auto line = [](const QString& unique, double quantity, std::optional<QString> combo = {}) {
    auto l = lineOfTiming(QStringLiteral("p"), unique, 1, 1, quantity);
    l->constructorId = std::move(combo);
    return l;
  };
  // Returning 3 of an ordered 2 books 2. A finished record books nothing, and one finished part
  // blocks the whole combo c1. The id "u1:fiscal:2" fits no record directly, so it is matched
  // through "u1" despite other modifiers, but only when a single record fits; with two nothing is
  // booked. In the last case lines of 1 and 2 for one record end at 3 of the ordered 5.
  const Case cases[] = {
      {"limited to the ordered quantity", {recordOfTiming("p-u1-1-1-m:0", 2)}, {line("u1", 3)}, {{"p-u1-1-1-m:0", 2}}},
      {"finished in the kitchen", {recordOfTiming("p-u1-1-1-m:0", 2, {}, true)}, {line("u1", 1)}, {}},
      {"a combo with a finished part",
       {recordOfTiming("p-u1-1-1-m:0c1", 1, QStringLiteral("c1")),
        recordOfTiming("p-u2-1-1-m:0c1", 1, QStringLiteral("c1"), true)},
       {line("u1", 1, QStringLiteral("c1"))},
       {}},
      {"nothing returned", {recordOfTiming("p-u1-1-1-m:0", 2)}, {line("u1", 0)}, {}},
      {"fiscal copy with other modifiers",
       {recordOfTiming("p-u1-1-1-g[x=1]", 2)},
       {line("u1:fiscal:2", 1)},
       {{"p-u1-1-1-g[x=1]", 1}}},
      {"two records fit the fiscal copy",
       {recordOfTiming("p-u1-1-1-g[x=1]", 2), recordOfTiming("p-u1-1-1-g[y=1]", 2)},
       {line("u1:fiscal:2", 1)},
       {}},
      {"a later line for the same record wins",
       {recordOfTiming("p-u1-1-1-m:0", 5)},
       {line("u1", 1), line("u1", 2)},
       {{"p-u1-1-1-m:0", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sales::Check check;
    for (const auto& r : c.records) {
      // recordOfTiming sets only the id text, so the separate fields are filled here to agree with
      // the "p", 1 and 1 inside it.
      r->realId = QStringLiteral("p");
      r->servingNumber = sales::Number(qint64(1));
      r->tablePersonNumber = sales::Number(qint64(1));
      check.productsDateTimes.push_back(r);
    }
    const auto answer = cancelReturnedKitchenProducts(check, c.returned);
    std::map<QString, double> got;
    for (const auto& [id, n] : answer) got[id] = n.toDouble();
    // The maps must be equal, so a record with nothing booked has to be absent from the answer and
    // not listed with 0.
    EXPECT_EQ(got, c.answer);
    for (const auto& r : check.productsDateTimes) {
      const auto it = c.answer.find(*r->uniqueId);
      // The booking must show on the record too: the same number as in the answer, or 0 for a
      // record the answer leaves out.
      EXPECT_EQ(r->cancelledQuantity.toDouble(), it == c.answer.end() ? 0.0 : it->second);
    }
  }
}

}  // namespace
}  // namespace zelmora::kitchen
