/*
 * Reads transfers and realizations from JSON rows and checks what they keep, what they refuse and
 * how they are written back. Rows go through fromRow, and the written form comes from toJson,
 * where key order, nulls and date forms are part of the contract. Both record types mostly run
 * through the same tables, so a change to one that is not made to the other fails here. The last
 * test covers the status labels and colours.
 */
#include "records/realization.h"
#include "records/transfer.h"
#include "services/stock/document_statuses.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

// Joins the keys in iteration order, so the comparison covers order as well as presence. It works
// because Json keeps insertion order; the expected lists are not alphabetical. An empty object
// gives an empty text.
std::string keysOf(const Json& j) {
  std::string out;
  for (auto it = j.begin(); it != j.end(); ++it) out += (out.empty() ? "" : ",") + it.key();
  return out;
}

TEST(StockDocumentRecords, WrittenFormsHaveEveryKeyInOrderWithNullsAndNeverTheReadOnlyFlags) {
  const Json transfer = Json::parse(R"({"_id":"t1","cloudPrefix":"demo","useRetailPricesInIngredients":true,
    "transferItems":[{"itemId":"i1","quantity":2}],"status":"initiated"})");
  const Json realization = Json::parse(R"({"_id":"r1","cloudPrefix":"demo","useRetailPricesInIngredients":true,
    "paid":true,"items":[],"status":"accepted"})");
  const auto t = stock::Transfer::fromRow(transfer);
  const auto r = stock::Realization::fromRow(realization);
  // The flags must first be seen as read, or their absence from the written keys below would prove
  // nothing.
  EXPECT_TRUE(t->useRetailPricesInIngredients);
  EXPECT_TRUE(r->useRetailPricesInIngredients);
  EXPECT_TRUE(r->paid);
  const Json tw = t->toJson();
  const Json rw = r->toJson();
  EXPECT_EQ(keysOf(tw),
            "_id,cloudPrefix,sourceWarehouseId,targetWarehouseId,transferItems,status,staffId,staffName,"
            "acceptedStaffId,acceptedStaffName,rejectedStaffId,rejectedStaffName,createdDateTime,acceptedDateTime,"
            "rejectedDateTime");
  EXPECT_EQ(keysOf(rw),
            "_id,cloudPrefix,sourceWarehouseId,businessUnitId,targetWarehouseId,counteragentId,items,status,staffId,"
            "staffName,acceptedStaffId,acceptedStaffName,rejectedStaffId,rejectedStaffName,createdDateTime,"
            "acceptedDateTime,rejectedDateTime");
  // A field without a value is written as null and not left out. On a const Json, operator[]
  // requires the key to exist.
  EXPECT_TRUE(tw["sourceWarehouseId"].is_null());
  EXPECT_TRUE(tw["createdDateTime"].is_null());
  EXPECT_EQ(tw["transferItems"], transfer["transferItems"]) << "lines travel as the cloud sent them";
  EXPECT_TRUE(rw["counteragentId"].is_null());
}

// createdDateTime is written in UTC with a T and a Z, so 10:00 at +03:00 becomes 07:00Z. The
// decision times are written with a space and no zone mark. Fractions take three digits, or six
// when there are microseconds.
TEST(StockDocumentRecords, DateTimesAreWrittenInTheirTwoForms) {
  struct Case {
    const char* key;
    const char* read;
    const char* written;
  };
  const Case cases[] = {
      {"createdDateTime", "2024-05-01T10:00:00+03:00", "2024-05-01T07:00:00.000Z"},
      {"createdDateTime", "2024-05-01T07:30:00.250Z", "2024-05-01T07:30:00.250Z"},
      {"acceptedDateTime", "2024-05-01T07:00:00Z", "2024-05-01 07:00:00.000"},
      {"rejectedDateTime", "2024-05-01T07:00:00.123456Z", "2024-05-01 07:00:00.123456"},
      {"acceptedDateTime", "2024-05-01 09:15:00", "2024-05-01 09:15:00.000"},  // local stays local
  };
  for (const Case& c : cases) {
    // The prefix is the one field a row can't do without, so this is the smallest row that reads.
    Json row = Json::parse(R"({"cloudPrefix":"demo"})");
    row[c.key] = c.read;
    EXPECT_EQ(stock::Transfer::fromRow(row)->toJson()[c.key], c.written) << c.key << " " << c.read;
    EXPECT_EQ(stock::Realization::fromRow(row)->toJson()[c.key], c.written) << c.key << " " << c.read;
  }
  const auto created = stock::Transfer::fromRow(Json::parse(R"({"cloudPrefix":"p","createdDateTime":"2024-05-01T10:00:00+03:00"})"));
  ASSERT_TRUE(created->createdDateTime);
  // An offset is turned into UTC on reading, but a text without a zone stays local. Treating the
  // latter as UTC would shift it by the machine's offset.
  EXPECT_TRUE(created->createdDateTime->isUtc());
  const auto local = stock::Transfer::fromRow(Json::parse(R"({"cloudPrefix":"p","createdDateTime":"2024-05-01T10:00:00"})"));
  EXPECT_FALSE(local->createdDateTime->isUtc());
}

TEST(StockDocumentRecords, ReadingIsLenientWithTextsAndFlagsButStrictWithThePrefixAndDates) {
  struct Case {
    const char* name;
    const char* json;
    bool reads;
  };
  // A wrong kind in a text field reads as none and in a flag as false, so a text "true" is not
  // true. A bad prefix or date refuses the whole row.
  const Case cases[] = {
      {"text flags read as false", R"({"cloudPrefix":"p","useRetailPricesInIngredients":"true","paid":"true"})", true},
      {"numbers for texts read as none", R"({"cloudPrefix":"p","status":5,"staffName":null})", true},
      {"no prefix", R"({"status":"initiated"})", false},
      {"a prefix of another kind", R"({"cloudPrefix":7})", false},
      {"a date that is no date", R"({"cloudPrefix":"p","createdDateTime":"yesterday"})", false},
      {"a date of another kind", R"({"cloudPrefix":"p","acceptedDateTime":17})", false},
      {"not a map", R"([1])", false},
  };
  for (const Case& c : cases) {
    const Json row = Json::parse(c.json);
    for (int kind = 0; kind < 2; ++kind) {
      // Stays true unless fromRow throws JsonReadError. The checks inside the try run after a
      // successful read, and another kind of exception is not caught here and fails the test.
      bool read = true;
      try {
        if (kind == 0) {
          const auto t = stock::Transfer::fromRow(row);
          EXPECT_FALSE(t->useRetailPricesInIngredients) << c.name;
          EXPECT_FALSE(t->status) << c.name;
        } else {
          const auto r = stock::Realization::fromRow(row);
          EXPECT_FALSE(r->paid) << c.name;
          EXPECT_FALSE(r->staffName) << c.name;
        }
      } catch (const JsonReadError&) {
        read = false;
      }
      EXPECT_EQ(read, c.reads) << c.name << (kind ? " (realization)" : " (transfer)");
    }
  }
}

TEST(StockDocumentRecords, StatusLabelsAndColours) {
  struct Case {
    std::optional<QString> status;
    const char* transfer;
    const char* realization;
    std::uint32_t colour;
  };
  // Matching is case-sensitive: "Accepted" gets no label and the same grey as an initiated
  // document. The two label sets differ in grammatical gender, neuter for a transfer and feminine
  // for a realization.
  const Case cases[] = {
      {QStringLiteral("initiated"), "Оформлено", "Оформлена", 0xFF999999},
      {QStringLiteral("accepted"), "Принято", "Принята", 0xFF24AC5C},
      {QStringLiteral("rejected"), "Отклонено", "Отклонена", 0xFFFF3B30},
      {QStringLiteral("Accepted"), "", "", 0xFF999999},
      {std::nullopt, "", "", 0xFF999999},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stock::transferHumanStatus(c.status), QString::fromUtf8(c.transfer));
    EXPECT_EQ(stock::realizationHumanStatus(c.status), QString::fromUtf8(c.realization));
    EXPECT_EQ(stock::transferStatusColor(c.status), c.colour);
  }
}

}  // namespace
}  // namespace zelmora::testing
