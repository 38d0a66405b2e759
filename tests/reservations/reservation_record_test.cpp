/*
 * Feeds JSON text through Reservation::fromJson and checks the resulting fields, the JSON that
 * toJson writes back, and the inputs that must throw. Both helpers keep the tests on one path:
 * text becomes Json, Json becomes a record, and the round-trip test sends the record back to Json.
 * The tests share no state and can run in any order.
 */
#include "records/reservation.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zelmora;
using namespace zelmora::sales;

namespace {

Json reservationJson(const char* text) { return parseJson(std::string_view(text)); }

// The id is handed over beside the JSON, so input without "_id" can still be read, as the order in
// the last test shows.
std::shared_ptr<Reservation> readReservation(const Json& j) { return Reservation::fromJson(j, json::optString(j, "_id")); }

}  // namespace

TEST(ReservationRecord, WritesTheFullFormInOrderAndCarriesWhatItDoesNotRead) {
  // The input is chosen to differ from what must come out: a numeric reservation number, a
  // fractional guest count, a stored prepayment amount that contradicts the list, and two keys the
  // record does not write itself.
  const Json in = reservationJson(R"({"_id":"r1","organizationId":"org","startDateTime":"2024-03-05T18:00:00.000Z",
    "endDateTime":"2024-03-05T20:00:00.000Z","reservationNumber":42,"guestCount":2.7,"tableId":"t1",
    "checkHumanName":"12","availablePrepaymentCents":1500,"prepayments":[{"prepaymentTechnicalName":"p1",
    "businessUnitId":"bu","businessUnitInn":"77","amountCents":3000,"currency":"RUB","status":"confirmed",
    "createdDateTime":"2024-03-05T10:00:00Z","paymentMethodsCents":{"cash":3000},"appliedCents":1000}],
    "cloudPrefix":"demo","timezone":"Europe/Moscow","preorder":{"tableMode":true,"servings":[]}})");
  const auto r = readReservation(in);
  EXPECT_EQ(r->type, "reservation") << "absent type";
  EXPECT_EQ(r->reservationNumber, "42") << "a number is read as its text";
  EXPECT_EQ(r->guestCount, 2) << "truncated";
  EXPECT_TRUE(r->startDateTime.isUtc());
  EXPECT_EQ(r->startDateTime, DateTime::utc(2024, 3, 5, 18));

  const Json out = r->toJson();
  std::vector<std::string> keys;
  // Keys are collected in iteration order, so the comparison below also fails when toJson merely
  // reorders them. This relies on Json keeping insertion order.
  for (const auto& item : out.items()) keys.push_back(item.key());
  const std::vector<std::string> expected = {
      "_id", "type", "reservationNumber", "organizationName", "tableName", "hallName", "checkTechnicalName",
      "checkHumanName", "status", "statusChangedStaffName", "statusChangedDateTime", "availablePrepaymentCents",
      "prepayments", "appliedOperations", "syncError", "preorder", "reservationTechnicalName", "organizationId",
      "startDateTime", "endDateTime", "guestName", "guestPhone", "guestCount", "tableId", "comments",
      "cloudPrefix", "timezone"};
  EXPECT_EQ(keys, expected) << "the 25 keys in order, then the further keys that came";
  EXPECT_EQ(out["checkHumanName"], "12");
  // 3000 confirmed minus 1000 applied gives 2000; the input's own 1500 must not survive.
  EXPECT_EQ(out["availablePrepaymentCents"], 2000) << "from the loaded prepayments, not the stored amount";
  EXPECT_EQ(out["prepayments"][0]["prepaymentTechnicalName"], "p1");
  EXPECT_EQ(out["appliedOperations"], Json::array());
  EXPECT_TRUE(out["status"].is_null());
  EXPECT_EQ(out["startDateTime"], "2024-03-05T18:00:00.000Z") << "a UTC value ends in Z";
  EXPECT_EQ(out["guestCount"], 2);
  EXPECT_TRUE(out["guestCount"].is_number_integer());
  EXPECT_EQ(out["preorder"]["tableMode"], true);
  // Comparing text rather than values also covers key order, and reading the output again proves
  // that the written nulls and empty lists are accepted as input.
  EXPECT_EQ(jsonText(readReservation(out)->toJson()), jsonText(out)) << "a second round changes nothing";
}

TEST(ReservationRecord, RefusesWhatItCannotRead) {
  struct Case {
    const char* json;
    const char* why;
  };
  // An organization and a readable start are the minimum, so each object below lacks or spoils one
  // thing. Guests as the text "4" are refused, although the number 2.7 is accepted and truncated.
  const Case cases[] = {
      {R"({"startDateTime":"2024-03-05T18:00:00Z"})", "no organization"},
      {R"({"organizationId":"org"})", "no start"},
      {R"({"organizationId":"org","startDateTime":"yesterday"})", "a start that is no date"},
      {R"({"organizationId":5,"startDateTime":"2024-03-05T18:00:00Z"})", "an organization that is no text"},
      {R"({"organizationId":"org","startDateTime":"2024-03-05T18:00:00Z","guestCount":"4"})", "guests as text"},
      {R"({"organizationId":"org","startDateTime":"2024-03-05T18:00:00Z","preorder":[]})", "a preorder that is no map"},
      {R"(["not a map"])", "not a map"},
  };
  for (const Case& c : cases) EXPECT_THROW(readReservation(reservationJson(c.json)), JsonReadError) << c.why;
}

TEST(ReservationRecord, TypeAndNumberForms) {
  const auto order = readReservation(reservationJson(R"({"organizationId":"o","startDateTime":"2024-03-05T18:00:00Z",
      "type":"order","reservationNumber":"A-7","checkTechnicalName":""})"));
  EXPECT_TRUE(order->isOrder());
  EXPECT_EQ(order->reservationNumber, "A-7");
  EXPECT_FALSE(order->hasLinkedCheck()) << "an empty check name links nothing";
  EXPECT_FALSE(order->endDateTime);
  EXPECT_TRUE(order->toJson()["endDateTime"].is_null());
}
