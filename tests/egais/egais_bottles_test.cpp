// Bottle progress of a position, the presentation functions and the rules of
// acceptance and of finding a scanned mark.

#include "components/egais/egais_document_presentation.h"
#include "components/theme.h"
#include "services/egais/egais_acceptance.h"
#include "services/egais/egais_bottle_progress.h"
#include "services/egais/egais_scan_rules.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace zelmora::egais {
namespace {

// Both ends are included: marks("M", 1, 3) gives M1, M2, M3. A range whose end lies before its
// start gives an empty array.
Json marks(const char* prefix, int from, int to) {
  Json out = Json::array();
  for (int i = from; i <= to; ++i) out.push_back(std::string(prefix) + std::to_string(i));
  return out;
}

// Fills in position number "1" when the test does not care about it; a number given in the JSON is
// kept.
EgaisTTNPosition pos(Json json) {
  if (!json.contains("positionNumber")) json["positionNumber"] = "1";
  return EgaisTTNPosition::fromJson(json);
}

TEST(EgaisBottleProgress, CountsAndGroups) {
  using S = EgaisBottleState;
  struct Group {
    S state;
    int count;
    // Size of the group's mark list, which can be smaller than count: bottles without marks give a
    // group of 100 with 0 marks.
    int marks;
    // Null when the group has no marks to look at; the check of the first mark is then skipped.
    const char* firstMark;
  };
  struct Case {
    const char* what;
    Json position;
    const char* status;
    bool countable, tracked, unmarked;
    // In each row accepted + waiting equals total, and writtenOff is a part of accepted, not a
    // further share. The group counts also add up to total, because the accepted group holds what
    // is left after the written-off bottles: with 5 accepted and 1 written off the groups are 1
    // and 4.
    int total, accepted, writtenOff, waiting;
    std::vector<Group> groups;
  };
  // In the balance row M1 to M3 are accepted and 2 bottles are removed. The removal takes marks
  // from the front, so the accepted group keeps one bottle, M3, while M4 still waits although
  // acceptedQuantity says 4. In the written-off row FOREIGN is not among the position's marks and
  // is not counted, which leaves writtenOff at 1. An accepted quantity of 8.9 is cut to 8 whole
  // bottles. A rejected waybill ignores its validated marks, so all 6 wait.
  const Case cases[] = {
      {"bulk in any letter case", Json{{"quantity", "10"}, {"unitType", "UnPacked"}}, "Created", false, false, false, 0, 0, 0, 0, {}},
      {"a quantity of 2.5", Json{{"quantity", "2.5"}}, "Created", false, false, false, 0, 0, 0, 0, {}},
      {"6 marks, 2 validated, Created",
       Json{{"quantity", "6"}, {"informF2", Json{{"marks", marks("M", 1, 6)}, {"validatedMarks", marks("M", 1, 2)}}}},
       "Created", true, true, false, 6, 2, 0, 4,
       {{S::accepted, 2, 2, "M1"}, {S::waiting, 4, 4, "M3"}}},
      {"the same rejected: nothing taken",
       Json{{"quantity", "6"}, {"informF2", Json{{"marks", marks("M", 1, 6)}, {"validatedMarks", marks("M", 1, 2)}}}},
       "Rejected", true, true, false, 6, 0, 0, 6, {{S::waiting, 6, 6, "M1"}}},
      {"100 unmarked waiting", Json{{"quantity", "100"}, {"vCode", "500"}}, "Created", true, false, true, 100, 0, 0, 100,
       {{S::waiting, 100, 0, nullptr}}},
      {"10 without marks, 3 written off by quantity",
       Json{{"quantity", "10"}, {"vCode", ""}, {"writtenOffQuantity", 3}}, "Created", true, true, true, 10, 3, 3, 7,
       {{S::writtenOff, 3, 0, nullptr}, {S::waiting, 7, 0, nullptr}}},
      {"accepted in EGAIS: acceptedMarks count, written-off marks leave the accepted first",
       Json{{"quantity", "5"},
            {"acceptedQuantity", "5"},
            {"informF2", Json{{"marks", marks("M", 1, 5)}, {"acceptedMarks", marks("M", 1, 4)},
                              {"writtenOffMarks", Json::array({"M5", "FOREIGN"})}}}},
       "Accepted", true, true, false, 5, 5, 1, 0, {{S::writtenOff, 1, 0, nullptr}, {S::accepted, 4, 4, "M1"}}},
      {"removed from the balance without marks cut the accepted ones",
       Json{{"quantity", "4"},
            {"acceptedQuantity", "4"},
            {"balanceRemovedQuantity", 2},
            {"informF2", Json{{"marks", marks("M", 1, 4)}, {"acceptedMarks", marks("M", 1, 3)}}}},
       "Accepted", true, true, false, 4, 3, 2, 1, {{S::writtenOff, 2, 0, nullptr}, {S::accepted, 1, 1, "M3"}, {S::waiting, 1, 1, "M4"}}},
      {"accepted without marks by its acceptedQuantity", Json{{"quantity", "10"}, {"acceptedQuantity", "8.9"}, {"vCode", "403"}},
       "Accepted", true, false, false, 10, 8, 0, 2, {{S::accepted, 8, 0, nullptr}, {S::waiting, 2, 0, nullptr}}},
      {"an empty marks list means unmarked", Json{{"quantity", "2"}, {"informF2", Json{{"marks", Json::array()}}}},
       "Created", true, false, true, 2, 0, 0, 2, {{S::waiting, 2, 0, nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EgaisBottleProgress p(pos(c.position), QString::fromLatin1(c.status));
    EXPECT_EQ(p.countable, c.countable);
    EXPECT_EQ(p.tracked, c.tracked);
    EXPECT_EQ(p.unmarked, c.unmarked);
    EXPECT_EQ(p.total, c.total);
    EXPECT_EQ(p.accepted, c.accepted);
    EXPECT_EQ(p.writtenOff, c.writtenOff);
    EXPECT_EQ(p.waiting, c.waiting);
    // The loop below indexes both lists by the same i, so a different number of groups has to stop
    // the test here. The assertion leaves the whole test function, and the cases after it do not
    // run.
    ASSERT_EQ(p.groups.size(), c.groups.size());
    for (std::size_t i = 0; i < c.groups.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(p.groups[i].state, c.groups[i].state);
      EXPECT_EQ(p.groups[i].count, c.groups[i].count);
      EXPECT_EQ(int(p.groups[i].marks.size()), c.groups[i].marks);
      if (c.groups[i].firstMark) {
        EXPECT_EQ(p.groups[i].marks.front(), QString::fromLatin1(c.groups[i].firstMark));
      }
    }
  }
}

TEST(EgaisPresentation, MoneyToneIconAndDates) {
  // The thousands separator is a non-breaking space. It is spelled out because it looks like an
  // ordinary space in the source but does not compare equal to one.
  const QString nb(QChar(0x00A0));
  struct Money {
    std::optional<double> value;
    const char* code;
    QString text;
  };
  // Amounts are rounded to two decimals after a comma, so 1234567.891 ends in 567,89. Zero is a
  // real amount and is shown as such, while a missing, infinite or NaN value becomes a dash. A
  // code without a known sign, such as CHF here, is printed as it stands.
  const Money money[] = {
      {1234.5, "RUB", QStringLiteral("1") + nb + QStringLiteral("234,50 ₽")},
      {0, "RUB", QStringLiteral("0,00 ₽")},
      {1234567.891, "EUR", QStringLiteral("1") + nb + QStringLiteral("234") + nb + QStringLiteral("567,89 €")},
      {-5, "GBP", QStringLiteral("-5,00 £")},
      {12, "CHF", QStringLiteral("12,00 CHF")},
      {std::nullopt, "RUB", QStringLiteral("—")},
      {std::numeric_limits<double>::infinity(), "RUB", QStringLiteral("—")},
      {std::numeric_limits<double>::quiet_NaN(), "RUB", QStringLiteral("—")},
  };
  for (const Money& m : money) {
    SCOPED_TRACE(m.code);
    EXPECT_EQ(ui::egaisMoney(m.value, QString::fromLatin1(m.code)), m.text);
  }
  struct Tone {
    const char* status;
    QColor tone;
    ui::StockGlyph icon;
  };
  // The status is matched with its letter case, so "accepted" gets the same grey document as
  // "Created" and the empty status. The Pending variants share one look.
  const Tone tones[] = {{"Accepted", ui::theme::green, ui::StockGlyph::TickCircle},
                        {"Pending", ui::theme::orange, ui::StockGlyph::Clock},
                        {"Pending_EGAIS", ui::theme::orange, ui::StockGlyph::Clock},
                        {"Pending_Supplier", ui::theme::orange, ui::StockGlyph::Clock},
                        {"Rejected", ui::theme::red, ui::StockGlyph::CrossCircle},
                        {"Created", ui::theme::grey, ui::StockGlyph::Document},
                        {"", ui::theme::grey, ui::StockGlyph::Document},
                        {"accepted", ui::theme::grey, ui::StockGlyph::Document}};
  for (const Tone& t : tones) {
    SCOPED_TRACE(t.status);
    EXPECT_EQ(ui::egaisTone(QString::fromLatin1(t.status)), t.tone);
    EXPECT_EQ(ui::egaisIcon(QString::fromLatin1(t.status)), t.icon);
  }
  // The day comes from the date written in the text. Converting 23:30 UTC to a zone east of
  // Greenwich could turn it into the 6th.
  EXPECT_EQ(ui::egaisDay(QStringLiteral("2024-03-05T23:30:00Z")), QStringLiteral("05.03.24")) << "as written, no zone change";
  EXPECT_EQ(ui::egaisDay(QStringLiteral("2024-03-05")), QStringLiteral("05.03.24"));
  EXPECT_EQ(ui::egaisDay(QString()), QStringLiteral("—"));
  EXPECT_EQ(ui::egaisDay(QStringLiteral("вчера")), QStringLiteral("—"));
  EXPECT_EQ(ui::egaisDay(std::nullopt), QStringLiteral("—"));
  const DateTime instant = DateTime::utc(2024, 3, 5, 22, 40);
  EXPECT_EQ(ui::egaisDate(instant, QString()), QStringLiteral("05.03.24, 22:40"));
  // A zone name that cannot be found is treated like an empty one: the time is shown in UTC.
  EXPECT_EQ(ui::egaisDate(instant, QStringLiteral("No/Such_Zone")), QStringLiteral("05.03.24, 22:40"));
  // Five hours are added, which carries 22:40 past midnight and changes the day as well. The
  // expected text depends on the zone database giving Almaty that offset for this day.
  EXPECT_EQ(ui::egaisDate(instant, QStringLiteral("Asia/Almaty")), QStringLiteral("06.03.24, 03:40"));
  EXPECT_EQ(ui::egaisDate(std::nullopt, QString()), QStringLiteral("—"));
}

TEST(EgaisAcceptance, BulkInLitresPiecesWholeAndMarksFromScans) {
  EgaisTTN ttn;
  ttn.cloudPrefix = QStringLiteral("demo");
  ttn.positions.push_back(pos(Json{{"positionNumber", "1"}, {"quantity", "1.5"}, {"unitType", "unpacked"}}));
  ttn.positions.push_back(pos(Json{{"positionNumber", "2"}, {"quantity", "6"}}));
  ttn.positions.push_back(pos(Json{{"positionNumber", "3"},
                                   {"quantity", "6"},
                                   {"informF2", Json{{"marks", marks("M", 1, 6)},
                                                     {"validatedMarks", Json::array({"M4", "X", "M1", "M2", "M3"})}}}}));
  // Bulk is entered in units ten times smaller than the stored quantity, so 1.5 is offered as 15.
  // Pieces, below, are offered unchanged.
  EXPECT_EQ(egaisInitialReceivedText(ttn.positions[0]), QStringLiteral("15"));
  EXPECT_EQ(egaisInitialReceivedText(ttn.positions[1]), QStringLiteral("6"));
  // The accepted quantity takes precedence over the quantity of 2. It is trimmed, multiplied by
  // ten and written with a comma: 0.12345 becomes 1,2345.
  EXPECT_EQ(egaisInitialReceivedText(pos(Json{{"quantity", "2"}, {"acceptedQuantity", " 0.12345 "}, {"unitType", "unpacked"}})),
            QStringLiteral("1,2345"));
  // For a position with marks the received amount is the number of its own marks that were
  // validated. The text argument is empty here and plays no part.
  EXPECT_EQ(egaisReceived(ttn.positions[2], QString()), 4.0) << "the foreign validated mark is not counted";

  // The texts are keyed by position number. Position 3 has no entry because its amount comes from
  // the scans.
  EgaisReceivedTexts texts{{QStringLiteral("1"), QStringLiteral("12,345")}, {QStringLiteral("2"), QStringLiteral("6")}};
  EgaisAcceptance a = egaisAcceptance(ttn, texts);
  EXPECT_TRUE(a.valid);
  // Not full, because 12.345 of 15 and 4 of 6 marks were received; a partial receipt is still
  // valid.
  EXPECT_FALSE(a.full);
  EXPECT_TRUE(a.hasReceived);
  // 12.345 has no exact binary form, so the difference carries a tiny error that the formatting
  // has to round away.
  EXPECT_EQ(egaisRuNumber(15 - 12.345), QStringLiteral("2,655"));
  const Json sent = egaisAcceptedPositions(ttn, texts);
  // Bulk is divided by ten again on the way out, 12.345 to 1.2345, and each quantity is sent as
  // text with four decimals. The marks go in the order they were scanned, without the foreign X.
  // Comparing the dumped text also fixes the order of the keys.
  EXPECT_EQ(sent.dump(),
            R"([{"positionNumber":"1","quantity":"1.2345"},{"positionNumber":"2","quantity":"6.0000"},)"
            R"({"positionNumber":"3","quantity":"4.0000","marks":["M4","M1","M2","M3"]}])");

  struct Case {
    const char* bulk;
    const char* pieces;
    bool valid;
  };
  // Bulk may have up to three decimals, so "14,0001" fails although it is below 15, and "15.001"
  // fails for exceeding it. Pieces must be whole and at most 6. Zero is a valid amount, but an
  // empty text is not.
  const Case cases[] = {{"15", "6", true},   {"14,0001", "6", false}, {"15.001", "6", false}, {"", "6", false},
                        {"0", "0", true},    {"15", "7", false},      {"15", "5.5", false}, {"abc", "6", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bulk) + " / " + c.pieces);
    // Both entries are overwritten in each round, so no value from the previous case remains.
    texts[QStringLiteral("1")] = QString::fromLatin1(c.bulk);
    texts[QStringLiteral("2")] = QString::fromLatin1(c.pieces);
    EXPECT_EQ(egaisAcceptance(ttn, texts).valid, c.valid);
  }
  // Everything received: "accept".
  ttn.positions[2].setMarkList("validatedMarks", {QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("M3"),
                                                  QStringLiteral("M4"), QStringLiteral("M5"), QStringLiteral("M6")});
  // Full needs the complete amount in each position: 15 of bulk, 6 pieces and all six marks
  // validated.
  a = egaisAcceptance(ttn, {{QStringLiteral("1"), QStringLiteral("15")}, {QStringLiteral("2"), QStringLiteral("6")}});
  EXPECT_TRUE(a.valid && a.full);
  // Nothing received.
  EgaisTTN empty = ttn;
  // Drops the position with marks. Its six validated marks would count as received even with both
  // texts at zero.
  empty.positions.resize(2);
  EXPECT_FALSE(egaisAcceptance(empty, {{QStringLiteral("1"), QStringLiteral("0")}, {QStringLiteral("2"), QStringLiteral("0")}}).hasReceived);
  EXPECT_FALSE(egaisAcceptance(EgaisTTN{}, {}).valid) << "a waybill without positions cannot be accepted";

  struct Filter {
    bool bulk;
    const char* text;
    bool allowed;
  };
  // This checks the form of a text while it is being entered, so an empty field is allowed here
  // although the acceptance above refuses it. A second separator, a fourth decimal, a minus sign
  // and a fraction of a piece are turned away.
  const Filter filters[] = {{true, "12,345", true}, {true, "12.3456", false}, {true, "1,2,3", false}, {false, "6", true},
                            {false, "6.5", false},  {false, "-1", false},     {true, "", true}};
  for (const Filter& f : filters) {
    SCOPED_TRACE(f.text);
    EXPECT_EQ(egaisReceivedTextAllowed(f.bulk ? ttn.positions[0] : ttn.positions[1], QString::fromLatin1(f.text)), f.allowed);
  }
}

TEST(EgaisScanRules, ExactMatchFirstPositionAndCount) {
  // Mark B stands twice in position 1 and once more in position 2, so lookup order and counting of
  // duplicates can be told apart. Position 3 has a quantity but no marks.
  std::vector<EgaisTTNPosition> positions{
      pos(Json{{"positionNumber", "1"}, {"informF2", Json{{"marks", Json::array({"A", "B", "B"})}, {"validatedMarks", Json::array({"A"})}}}}),
      pos(Json{{"positionNumber", "2"}, {"informF2", Json{{"marks", Json::array({"B", "C"})}}}}),
      pos(Json{{"positionNumber", "3"}, {"quantity", "4"}}),
  };
  EXPECT_EQ(findPositionByBarcode(positions, QStringLiteral("B"))->positionNumber, QStringLiteral("1")) << "first in order";
  EXPECT_EQ(findPositionByBarcode(positions, QStringLiteral("C"))->positionNumber, QStringLiteral("2"));
  EXPECT_EQ(findPositionByBarcode(positions, QStringLiteral("c")), nullptr) << "case matters";
  EXPECT_EQ(findPositionByBarcode(positions, QStringLiteral("B ")), nullptr) << "no trimming here";
  EXPECT_TRUE(markAlreadyWasScanned(positions[0], QStringLiteral("A")));
  // B is among the marks of position 2, but nothing is validated there; being listed does not
  // count as being scanned.
  EXPECT_FALSE(markAlreadyWasScanned(positions[1], QStringLiteral("B")));
  // The marks number 3 + 2 = 5 with each B counted, and one of them is validated. The quantity of
  // 4 in position 3 adds nothing to the total.
  EXPECT_EQ(getAmountOfValidMarksVsTotalMarks(positions), QStringLiteral("1 / 5")) << "duplicates counted as they stand";
}

}  // namespace
}  // namespace zelmora::egais
