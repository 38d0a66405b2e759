// The kitchen card's prepared rows and texts: servings and their captions,
// lines of no serving in a group of their own, constructors before plain
// lines, quantity badges, totals, the number box, the due label in local
// time, timer colours and the footer.

#include "components/kitchen_item/kitchen_card_rows.h"

#include "l10n/localization.h"
#include "records/check.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

#include <ctime>

#include <nlohmann/json.hpp>

namespace zelmora::ui {
namespace {

using RecordPtr = std::shared_ptr<sales::ProductDateTimesObject>;

// Name and realId both derive from the id: "a" gives the name "a" and the realId "real-a", which a
// product must carry to be matched with this record. Without a serving the field stays unset,
// which is a different input from serving 0. The cancelled quantity is set even when it is 0.
RecordPtr recordOfCard(const char* id, double quantity, std::optional<double> serving = {},
                       std::optional<QString> constructorId = {}, double cancelled = 0) {
  auto r = std::make_shared<sales::ProductDateTimesObject>();
  r->uniqueId = QString::fromLatin1(id);
  r->name = QString::fromLatin1(id);
  r->realId = QStringLiteral("real-") + QString::fromLatin1(id);
  r->quantity = sales::Number(quantity);
  r->cancelledQuantity = sales::Number(cancelled);
  if (serving) r->servingNumber = sales::Number(*serving);
  r->constructorId = std::move(constructorId);
  return r;
}

// The rows as "S1", "C:k1[a,b]", "P:x", "S-" (the group of no serving).
QStringList shapeOfRows(const std::vector<KitchenPreparedRow>& rows) {
  // Flattens the rows into short strings, so a whole card can be compared in one expectation that
  // covers order, grouping and captions together. Whatever is neither a header nor a product is
  // read as a constructor.
  QStringList out;
  for (const auto& row : rows) {
    if (row.kind == KitchenRowType::servingHeader) {
      out << (row.servingNumber ? u"S" + QString::number(*row.servingNumber) : QStringLiteral("S-"));
    } else if (row.kind == KitchenRowType::product) {
      out << u"P:" + row.record->name;
    } else {
      QStringList names;
      for (const auto& r : row.constructorRecords) names << r->name;
      out << u"C:" + row.constructorId + u'[' + names.join(u',') + u']';
    }
  }
  return out;
}

class KitchenCardRowsTest : public ::testing::Test {
 protected:
  // Local noon on a fixed day, so times given as minutes before now stay on the same date and
  // elapsed minutes come out exact.
  void SetUp() override {
    clock.setNowUs(DateTime::local(2024, 7, 10, 12, 0, 0).microsecondsSinceEpoch());
    setClock(&clock);
  }
  // The clock is a member of the fixture, so it has to be uninstalled before the fixture is
  // destroyed.
  void TearDown() override { setClock(nullptr); }
  FakeClock clock;
};

TEST_F(KitchenCardRowsTest, RowsByServing) {
  struct Case {
    const char* name;
    std::vector<RecordPtr> records;
    QStringList rows;
  };
  const QString k1 = QStringLiteral("k1"), k2 = QStringLiteral("k2");
  // Captions depend on the check as a whole: with nothing but unset and 0 servings there are none,
  // while a single serving 1 is enough to give serving 0 its "S0". Servings are sorted by number,
  // not by input order. Lines of one constructor are gathered even when another stands between
  // them: c2b joins c2a past c1a. In the cancelled case 2 - 2 = 0 removes "gone" and with it the
  // caption of serving 1, while 2 - 1 = 1 keeps "kept".
  const Case cases[] = {
      {"no servings: one group without captions",
       {recordOfCard("a", 1), recordOfCard("b", 1, 0.0), recordOfCard("c", 2)},
       {"P:a", "P:b", "P:c"}},
      {"servings 1 and 3: captions for those only",
       {recordOfCard("a", 1, 3.0), recordOfCard("b", 1, 1.0)},
       {"S1", "P:b", "S3", "P:a"}},
      {"serving 0 gets a caption of its own once there are servings",
       {recordOfCard("a", 1, 1.0), recordOfCard("z", 1, 0.0)},
       {"S0", "P:z", "S1", "P:a"}},
      // A line of no serving in a check with servings stays on the card, after the servings.
      {"lines of no serving follow in a group of their own",
       {recordOfCard("none", 1), recordOfCard("a", 1, 1.0), recordOfCard("neg", 1, -1.0), recordOfCard("b", 1, 2.0)},
       {"S1", "P:a", "S2", "P:b", "S-", "P:none", "P:neg"}},
      {"constructors first, in first-seen order, then plain lines",
       {recordOfCard("p", 1, 1.0), recordOfCard("c2a", 1, 1.0, k2), recordOfCard("c1a", 1, 1.0, k1),
        recordOfCard("c2b", 1, 1.0, k2)},
       {"S1", "C:k2[c2a,c2b]", "C:k1[c1a]", "P:p"}},
      {"fully cancelled lines never appear",
       {recordOfCard("gone", 2, 1.0, {}, 2), recordOfCard("kept", 2, 2.0, {}, 1)},
       {"S2", "P:kept"}},
      {"all cancelled: no rows", {recordOfCard("gone", 1, {}, {}, 1)}, {}},
  };
  for (const Case& c : cases) {
    // The check shares the records of the case through their pointers, so preparing rows works on
    // the same objects the case built.
    sales::Check check;
    check.productsDateTimes = c.records;
    EXPECT_EQ(shapeOfRows(kitchen_card::prepareRows(check)), c.rows) << c.name;
  }
}

TEST_F(KitchenCardRowsTest, RowsHoldTheChecksOwnRecordsRecomputed) {
  sales::Check check;
  auto r = recordOfCard("a", 1);
  r->cookingTime = sales::Number(10.0);
  // Printed 12 minutes ago with 10 allowed, so the line is 2 minutes late. Nothing in the test
  // computes that; the values checked below can only come from prepareRows.
  r->productPrintedDateTime = appClock().now().addMinutes(-12);
  check.productsDateTimes = {r};
  const auto rows = kitchen_card::prepareRows(check);
  ASSERT_EQ(rows.size(), 1u);
  // Compares addresses, not contents: a row holding a copy would fail here.
  EXPECT_EQ(rows[0].record.get(), r.get());
  EXPECT_EQ(r->elapsedMinutes, 12);
  EXPECT_TRUE(r->isLate);
}

TEST_F(KitchenCardRowsTest, QuantityBadges) {
  struct Case {
    double quantity;
    std::optional<QString> label;
  };
  // A badge is shown only for a positive quantity other than 1. A third is cut to six significant
  // digits, and whole numbers carry no decimals.
  const Case cases[] = {{1, std::nullopt}, {2, u"×2"_qs}, {0.5, u"×0.5"_qs}, {1.0 / 3.0, u"×0.333333"_qs},
                        {0, std::nullopt}, {-1, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(kitchen_card::quantityText(c.quantity), c.label) << c.quantity;

  // A constructor ordered twice with a component of 4: ×2 on both; half of it cancelled: 1 constructor, ×2 left.
  sales::Check check;
  check.constructorQuantityMap = std::make_shared<Json>(Json::object({{"k1", 2}}));
  auto part = recordOfCard("part", 4, 1.0, QStringLiteral("k1"));
  check.productsDateTimes = {part};
  // The component's 4 pieces are spread over 2 constructors, 4 / 2 = 2 in each, hence ×2 on both
  // labels.
  EXPECT_EQ(kitchen_card::constructorQuantityLabel(check, u"k1"_qs), u"×2"_qs);
  EXPECT_EQ(kitchen_card::productQuantityLabel(check, *part), u"×2"_qs);
  // 2 of the 4 pieces remain, so the constructor count falls to 2 × 2 / 4 = 1 and loses its badge,
  // while each constructor still holds 2 / 1 = 2 pieces. The quantity map itself stays at 2; the
  // drop comes from the cancelled part alone.
  part->cancelledQuantity = sales::Number(2.0);
  EXPECT_EQ(kitchen_card::constructorQuantityLabel(check, u"k1"_qs), std::nullopt);
  EXPECT_EQ(kitchen_card::productQuantityLabel(check, *part), u"×2"_qs);
}

TEST_F(KitchenCardRowsTest, HeaderTexts) {
  struct TotalCase {
    double amount;
    qint64 certificate;
    const char* symbol;
    const char* text;
  };
  // Decimals appear only when there is a fraction. A certificate larger than the amount gives 0,
  // not a negative total. As a double 0.015 lies slightly below its written value, so plain
  // two-digit formatting would print 0.01, yet 0.02 is expected. The last amount, 1e13, is held at
  // 10000000000.
  const TotalCase totals[] = {{1250, 0, "₽", "1250 ₽"}, {12.5, 0, "₽", "12.50 ₽"}, {100, 20000, "₽", "0 ₽"},
                              {0.015, 0, "CHF", "0.02 CHF"}, {1e13, 0, "₽", "10000000000 ₽"}};
  for (const TotalCase& c : totals)
    EXPECT_EQ(kitchen_card::totalText(c.amount, c.certificate, QString::fromUtf8(c.symbol)), QString::fromUtf8(c.text));

  struct NumberCase {
    const char* name;
    std::optional<QString> kiosk;
    std::optional<double> queue, online;
    std::optional<QString> table;
    std::optional<QString> number;
  };
  // A kiosk check shows its queue number and nothing else: 0 counts, and when it is missing
  // neither the online number nor the table steps in. Other checks take the online number, then a
  // table name that is not blank, then a queue number above 0.
  const NumberCase numbers[] = {
      {"kiosk with queue number 0", u"key"_qs, 0.0, {}, {}, u"0"_qs},
      {"kiosk without queue number", u"key"_qs, {}, 7.0, u"T1"_qs, std::nullopt},
      {"online number first", {}, 5.0, 12.0, u"T1"_qs, u"12"_qs},
      {"trimmed table name", {}, 5.0, {}, u"  T1 "_qs, u"T1"_qs},
      {"queue number above 0", {}, 5.0, {}, u" "_qs, u"5"_qs},
      {"queue number 0 and nothing else", {}, 0.0, {}, {}, std::nullopt},
  };
  for (const NumberCase& c : numbers) {
    sales::Check check;
    check.kioskApiKey = c.kiosk;
    if (c.queue) check.electronicQueueNumber = sales::Number(qint64(*c.queue));
    if (c.online) check.onlineOrderNumber = sales::Number(qint64(*c.online));
    check.tableName = c.table;
    EXPECT_EQ(kitchen_card::headerNumber(check), c.number) << c.name;
  }

  sales::Check check;
  check.checkHumanName = QStringLiteral(" 42 ");
  // Parts that are missing leave no separator behind; the same check then gains a name and a hall,
  // and the bullets appear.
  EXPECT_EQ(kitchen_card::staffLine(check), u"№42"_qs);
  check.openedBy = QStringLiteral(" Анна ");
  check.hallName = QStringLiteral("Зал");
  EXPECT_EQ(kitchen_card::staffLine(check), u"Анна  •  Зал  •  №42"_qs);
}

// The kitchen's wall clock five hours ahead of UTC, so a UTC reading shows.
class KitchenCardLocalZoneTest : public ::testing::Test {
 protected:
  // The zone must change before DateTime::local is called, or noon would be computed in the
  // machine's own zone. In the POSIX notation of TZ the sign is reversed, so "UTC-5" means five
  // hours ahead of UTC and noon here is 07:00 UTC. After the variable changes, tzset() makes the C
  // library read it again.
  void SetUp() override {
    _zone = qgetenv("TZ");
    qputenv("TZ", "UTC-5");
    tzset();
    clock.setNowUs(DateTime::local(2024, 7, 10, 12, 0, 0).microsecondsSinceEpoch());
    setClock(&clock);
  }
  void TearDown() override {
    setClock(nullptr);
    // The variable belongs to the whole process, so it is put back for the tests that follow, and
    // tzset() has to run after that.
    if (_zone.isEmpty()) {
      qunsetenv("TZ");
    } else {
      qputenv("TZ", _zone);
    }
    tzset();
  }
  FakeClock clock;

 private:
  QByteArray _zone;
};

TEST_F(KitchenCardLocalZoneTest, DueLabelReadsLocalTime) {
  const auto t = l10n::lookupAppLocalizations(l10n::Locale(u"ru"_qs));
  const DateTime now = appClock().now();
  struct Case {
    const char* name;
    DateTime due;
    QString label;
  };
  // The date is added only when the due time falls on another local day than now. In the last case
  // 20:00 UTC on the 10th is 01:00 on the 11th here, so the label carries 11.07 although the UTC
  // date equals today's.
  const Case cases[] = {
      {"today", DateTime::local(2024, 7, 10, 9, 5, 0), u"Ко времени 09:05"_qs},
      {"another day", DateTime::local(2024, 7, 15, 9, 5, 0), u"Ко времени 09:05, 15.07"_qs},
      // 21:30 UTC on the 9th is 02:30 on the 10th here: today, at the local hour.
      {"UTC due time", DateTime::utc(2024, 7, 9, 21, 30, 0), u"Ко времени 02:30"_qs},
      {"UTC due time of another local day", DateTime::utc(2024, 7, 10, 20, 0, 0), u"Ко времени 01:00, 11.07"_qs},
  };
  for (const Case& c : cases) {
    sales::Check check;
    check.makeUntilDateTime = c.due;
    EXPECT_EQ(kitchen_card::makeUntilLabel(check, now, *t), c.label) << c.name;
  }
  sales::Check none;
  // Without a due time the label is an empty text.
  EXPECT_TRUE(kitchen_card::makeUntilLabel(none, now, *t).isEmpty());
}

TEST_F(KitchenCardRowsTest, TimerColours) {
  struct Case {
    double cookingTime;
    int elapsed;
    QColor colour;
  };
  const QColor green = QColor::fromRgba(0xFF24AC5C), orange = QColor::fromRgba(0xFFFF9500),
               red = QColor::fromRgba(0xFFFF3B30);
  // The cooking time itself is still green, and the next minute turns orange. Red depends on the
  // ratio, not on a fixed number of minutes: 17 / 10 = 1.7 is orange, while 12 / 7, about 1.71, is
  // red.
  const Case cases[] = {{10, 10, green}, {10, 11, orange}, {10, 17, orange}, {10, 18, red},
                        {7, 7, green},   {7, 8, orange},   {7, 11, orange},  {7, 12, red}};
  for (const Case& c : cases) {
    auto r = recordOfCard("a", 1);
    r->cookingTime = sales::Number(c.cookingTime);
    r->productPrintedDateTime = appClock().now().addMinutes(-c.elapsed);
    // No rows are prepared here, so the elapsed time behind the colour has to be recomputed by
    // hand.
    r->recomputeVisualFields(std::nullopt);
    EXPECT_EQ(kitchen_card::timerColor(*r), c.colour) << c.cookingTime << " " << c.elapsed;
    EXPECT_EQ(kitchen_card::statusColor(*r), c.colour);
    // Set only after the running colours were checked, because a finished line turns grey however
    // late it was.
    r->productFinishedDateTime = appClock().now();
    EXPECT_EQ(kitchen_card::statusColor(*r), QColor::fromRgba(0xFF9E9E9E));
  }
}

TEST_F(KitchenCardRowsTest, CommentsAndModifiers) {
  sales::Check check;
  auto line = std::make_shared<sales::Product>();
  line->realId = QStringLiteral("real-a");
  line->servingNumber = sales::Number(qint64(1));
  line->productComments = QStringLiteral(" без лука ");
  auto blank = std::make_shared<sales::Product>();
  blank->realId = QStringLiteral("real-b");
  blank->productComments = QStringLiteral("  ");
  check.productsOrdered = {line, blank};
  const auto comments = kitchen_card::productComments(check);
  // Two lines went in, but a comment of blanks makes no entry.
  ASSERT_EQ(comments.size(), 1u);
  auto r = recordOfCard("a", 1, 1.0);
  // The record's key has to equal the one made from the product, although one serving was set as
  // the integer 1 and the other as 1.0. The stored comment keeps its outer blanks.
  EXPECT_EQ(comments.at(kitchen_card::productCommentKey(r->realId, r->servingNumber, r->tablePersonNumber)),
            u" без лука "_qs);

  auto group = std::make_shared<sales::Modifier>();
  // The first entry names std::pair, which gives the braces after it their type.
  for (auto [name, q] : {std::pair{"сыр", 2.0}, {"лук", 0.0}, {"соус", 1.0}}) {
    auto o = std::make_shared<sales::ModifierOption>();
    o->name = QString::fromUtf8(name);
    // A quantity of 0 leaves the field unset, so "лук" stands for an option that was not applied.
    if (q) o->appliedQuantity = sales::Number(qint64(q));
    group->options.push_back(o);
  }
  // The null group has to be skipped. Names are put in capitals, and a quantity of 1 is not
  // written out.
  r->modifiers = {group, nullptr};
  EXPECT_EQ(kitchen_card::modifierLines(*r), (QStringList{u"СЫР × 2"_qs, u"СОУС"_qs}));
}

}  // namespace
}  // namespace zelmora::ui
