// The hall and table records: their JSON forms and the visuals a table
// derives from its type and texture.

#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::sales {
namespace {

// Checks that hall and table records read and write their JSON forms exactly, and that a table
// derives its look from its type and color. The table tests start from the valid row built here
// and then erase or replace keys in their own copy, so a failure points to the key that was
// changed. Written forms are compared as dumped text, which fixes the key order and number format
// as well as the values.
Json tableRow() {
  return Json::parse(R"({"_id":"t1","cloudPrefix":"demo","name":"5","posX":12,"posY":30.5,
                         "type":"circle","color":"marble","hallId":"h1","organizationId":"org1"})");
}

TEST(GuestHallRecord, WritesItsFourKeysInOrderAndNamesItself) {
  const auto hall = GuestHall::fromJson(Json::parse(R"({"_id":"h1","cloudPrefix":"demo","name":"Зал"})"));
  // The missing organization is written as an explicit null, so the key is present in what a
  // reader receives.
  EXPECT_EQ(hall->toJson().dump(), R"({"_id":"h1","cloudPrefix":"demo","name":"Зал","organizationId":null})");
  EXPECT_EQ(hall->toString(), QStringLiteral("Зал (name: Зал, id: h1)"));
  // The id may come apart from the map (a created hall's reply).
  EXPECT_EQ(GuestHall::fromJson(Json::parse(R"({"cloudPrefix":"demo","name":" "})"), QStringLiteral("h9"))->id, "h9");
  // This row lacks cloudPrefix, which a hall cannot be read without.
  EXPECT_THROW(GuestHall::fromJson(Json::parse(R"({"_id":"h1","name":"Зал"})")), std::exception);
}

TEST(GuestTableRecord, WritesAllElevenKeysWithNullsAndPositionsAsReals) {
  Json row = tableRow();
  // Color and hall are optional: without them the read succeeds and both keys are written as null.
  row.erase("color");
  row.erase("hallId");
  const auto table = GuestTable::fromJson(row);
  // The row gives posX as the integer 12. It is held as a real number and therefore written as
  // 12.0.
  EXPECT_EQ(table->toJson().dump(),
            R"({"_id":"t1","cloudPrefix":"demo","name":"5","posX":12.0,"posY":30.5,"mobilePosX":null,)"
            R"("mobilePosY":null,"type":"circle","color":null,"hallId":null,"organizationId":"org1"})");
  // The type here is the fixed word table, not the table's own type, which is circle in this row.
  EXPECT_EQ(table->toItemMap().dump(), R"({"itemId":"t1","itemName":"5","type":"table"})");
  // What it writes reads back the same.
  EXPECT_EQ(GuestTable::fromJson(table->toJson())->toJson(), table->toJson());
}

// The id is passed as an argument, so it is not among the keys tested here.
TEST(GuestTableRecord, AMissingOrMistypedRequiredKeyFailsTheRead) {
  const char* required[] = {"cloudPrefix", "name", "posX", "posY", "type"};
  for (const char* key : required) {
    Json missing = tableRow();
    missing.erase(key);
    EXPECT_THROW(GuestTable::fromJsonBase(missing, QStringLiteral("t1")), std::exception) << key;
    Json mistyped = tableRow();
    // Each key gets a value of the wrong kind: the two positions a string, the three text keys a
    // number. Numeric text such as "12" is not converted.
    mistyped[key] = std::string(key).starts_with("pos") ? Json("12") : Json(12);
    EXPECT_THROW(GuestTable::fromJsonBase(mistyped, QStringLiteral("t1")), std::exception) << key;
  }
  Json badPhone = tableRow();
  // A phone position may be absent, but if it is present it must be a number.
  badPhone["mobilePosX"] = "60";
  EXPECT_THROW(GuestTable::fromJsonBase(badPhone, QStringLiteral("t1")), std::exception);
}

// Type decides shape, size and corner radius, while color names the texture file: dark_oak gives
// assets/images/dark_oak.jpg. A null color falls back to oak. The circle's radius of 100 is more
// than half its side of 90.
TEST(GuestTableRecord, ShapeSizeRadiusAndTextureFollowTypeAndColor) {
  struct Case {
    const char* type;
    Json color;
    TableShape shape;
    double width, height, radius;
    const char* texture;
  };
  const Case cases[] = {
      {"square", "oak", TableShape::square, 90, 90, 4, "assets/images/oak.jpg"},
      {"circle", "dark_oak", TableShape::circle, 90, 90, 100, "assets/images/dark_oak.jpg"},
      {"longVertical", "marble", TableShape::longVertical, 80, 140, 4, "assets/images/marble.jpg"},
      {"longHorizontal", nullptr, TableShape::longHorizontal, 140, 70, 4, "assets/images/oak.jpg"},
      {"hexagon", nullptr, TableShape::square, 90, 90, 4, "assets/images/oak.jpg"},  // unknown: the default tile
  };
  for (const Case& c : cases) {
    Json row = tableRow();
    row["type"] = c.type;
    row["color"] = c.color;
    // The last argument is the map of open checks; being empty, it leaves the table unmarked, as
    // the final expectation confirms.
    const auto t = GuestTable::fromJsonFast(row, QStringLiteral("t1"), {});
    EXPECT_EQ(t->shape, c.shape) << c.type;
    EXPECT_EQ(t->width, c.width) << c.type;
    EXPECT_EQ(t->height, c.height) << c.type;
    EXPECT_EQ(t->cornerRadius, c.radius) << c.type;
    EXPECT_EQ(t->textureAsset, QString::fromLatin1(c.texture)) << c.type;
    EXPECT_FALSE(t->hasOpenCheck);
  }
}

}  // namespace
}  // namespace zelmora::sales
