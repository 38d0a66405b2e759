/*
 * Checks how one reservation prepayment is read from JSON, validated, written back and turned into
 * amounts. The tests start from the valid map that prepaymentMap builds, override a few keys and
 * hand it to ReservationPrepayment::fromJson, so an outcome traces back to those keys. Reading
 * fails in two ways: JsonReadError for a value that cannot be read as its type or a missing
 * status, ReservationFormatError for readable values that break a rule. The presence of
 * paymentResults matters throughout, because status, receipt fields and collected cents are judged
 * differently with it.
 */
#include "prepayment_test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zelmora;
using namespace zelmora::sales;
using namespace zelmora::sales::testing;

// Once all methods of paymentMethodsCents have a confirmed result, the stored status gives way to
// "confirmed". The base map takes cash 1000 and card 2000, so two confirmed results override a
// stored "uncertain", while a confirmed card alone leaves it "uncertain".
TEST(PrepaymentRecord, StatusOverrideAndAttemptStatusRule) {
  struct Case {
    const char* results;
    const char* stored;
    const char* read;
  };
  const Case cases[] = {
      {R"({"cash":{"requestId":"a","status":"confirmed"},"card":{"requestId":"b","status":"confirmed"}})", "uncertain",
       "confirmed"},
      {R"({"card":{"requestId":"b","status":"confirmed"}})", "uncertain", "uncertain"},
      {R"({"card":{"requestId":"b","status":"failed"}})", "failed", "failed"},
      {R"({})", "pending", "pending"},
  };
  for (const Case& c : cases) {
    // With paymentResults present the receipt fields are validated too; this matching pair keeps
    // them from refusing the record before its status can be compared.
    Json j = prepaymentMap(parsed(R"({"fiscalization":false,"fiscalStatus":"not_required"})"));
    j["paymentResults"] = parsed(c.results);
    j["status"] = c.stored;
    EXPECT_EQ(ReservationPrepayment::fromJson(j)->status, QString::fromUtf8(c.read)) << c.results;
  }
  // Without results the stored status is taken, and the rule gives "pending" for nothing recorded.
  EXPECT_EQ(ReservationPrepayment::fromJson(prepaymentMap(Json::object()))->status, "pending");
}

// The first text answers for amounts, methods, currency, INN and unknown status names, the second
// for a refund on a pending record and for attempt and receipt fields. When a record breaks both
// kinds of rule, the data text is the one reported.
TEST(PrepaymentRecord, InvariantsInOrderFirstFailureWins) {
  const QString data = QStringLiteral("Некорректные данные предоплаты.");
  const QString state = QStringLiteral("Некорректное состояние предоплаты.");
  struct Case {
    const char* extra;
    // A reference, so the string must outlive the table. The QString() temporary in the last row
    // does, because braces initialize the row as an aggregate; a constructor on Case would leave
    // that reference dangling.
    const QString& refusal;
    const char* why;
  };
  // Two data rows rest on sums: cash 1000 + card 1999 = 2999 misses the amount of 3000, and
  // refunded 2000 + applied 1001 = 3001 exceeds it by one. Rows on receipts and results carry
  // paymentResults because those checks run only with it; the last row repeats a refused receipt
  // pair without it and is accepted.
  const Case cases[] = {
      {R"({"refundedCents":5})", state, "pending with a refund"},
      {R"({"status":"confirmed","paymentMethodsCents":{"cash":1000,"card":1999}})", data, "methods short of the amount"},
      {R"({"status":"confirmed","refundedCents":2000,"appliedCents":1001,"paymentMethodsCents":{"cash":3000}})", data,
       "refunded and applied above the amount"},
      {R"({"currency":"JPY"})", data, "unknown currency"},
      {R"({"status":"done"})", data, "unknown status"},
      {R"({"amountCents":0,"paymentMethodsCents":{}})", data, "no amount"},
      {R"({"businessUnitInn":""})", data, "empty INN"},
      {R"({"paymentMethodsCents":{"cash":0,"card":3000}})", data, "a method of 0"},
      {R"({"paymentMethodsCents":{"":3000}})", data, "an empty method"},
      {R"({"status":"done","refundedCents":5})", data, "the data rule wins over the state rule"},
      {R"({"paymentResults":{},"fiscalization":false,"fiscalStatus":"pending"})", state, "no receipt but pending"},
      {R"({"paymentResults":{},"fiscalization":true,"fiscalStatus":"not_required"})", state, "receipt but not required"},
      {R"({"paymentResults":{},"fiscalization":null,"fiscalStatus":"pending"})", state, "fiscalization null"},
      {R"({"status":"confirmed","paymentResults":{"cash":{"requestId":"a","status":"confirmed"},
          "card":{"requestId":"b","status":"confirmed"}},"fiscalization":true,"fiscalStatus":"confirmed"})", state,
       "a confirmed receipt without its result"},
      {R"({"paymentResults":{"qr":{"requestId":"a","status":"uncertain"}},"fiscalization":false,
          "fiscalStatus":"not_required","status":"uncertain"})", state, "a result of a method not taken"},
      {R"({"paymentResults":{"cash":{"requestId":"","status":"uncertain"}},"fiscalization":false,
          "fiscalStatus":"not_required","status":"uncertain"})", state, "a result without request id"},
      {R"({"paymentResults":{"cash":{"requestId":"a","status":"uncertain"}},"fiscalization":false,
          "fiscalStatus":"not_required","status":"pending"})", state, "status against the rule"},
      {R"({"paymentResults":{},"fiscalization":true,"fiscalStatus":"pending",
          "fiscalResult":{"requestId":"pp1","status":"failed"}})", state, "a receipt result of another status"},
      {R"({"fiscalization":false,"fiscalStatus":"pending"})", QString(), "without results these are not checked"},
  };
  // An accepted record yields an empty string here, and only ReservationFormatError is turned into
  // text.
  for (const Case& c : cases) EXPECT_EQ(readRefusal(prepaymentMap(parsed(c.extra))), c.refusal) << c.why;
}

// Cents must be JSON integers, also inside the nested maps: 3000.0 is refused although it is a
// whole number, and so is the string "0".
TEST(PrepaymentRecord, TypeErrorsOnMissingKeysAndRealCents) {
  const char* cases[] = {
      R"({"amountCents":3000.0})",
      R"({"paymentMethodsCents":{"cash":1000.0,"card":2000}})",
      R"({"refundedCents":"0"})",
      R"({"appliedChecks":{"c1":1.5}})",
      R"({"businessUnitId":null})",
      R"({"createdDateTime":"yesterday"})",
      R"({"paymentResults":[]})",
      R"({"refunds":[1]})",
  };
  // Each text changes one key of a map that otherwise reads, so the throw can only come from that
  // key.
  for (const char* c : cases) EXPECT_THROW(ReservationPrepayment::fromJson(prepaymentMap(parsed(c))), JsonReadError) << c;
  Json noStatus = prepaymentMap(Json::object());
  // prepaymentMap can replace a key but not drop it, hence the erase; a null status would be a
  // different case.
  noStatus.erase("status");
  EXPECT_THROW(ReservationPrepayment::fromJson(noStatus), JsonReadError);
}

// Stored records depend on which keys are written and in what order, so both are compared.
TEST(PrepaymentRecord, WriterKeysAndRoundTrip) {
  auto keysOf = [](const Json& j) {
    std::vector<std::string> keys;
    for (const auto& item : j.items()) keys.push_back(item.key());
    return keys;
  };
  // The odd fiscalStatus is accepted because there are no paymentResults, and it must not reappear
  // in the output.
  const Json plain = ReservationPrepayment::fromJson(
                         prepaymentMap(parsed(R"({"createdDateTime":"2024-03-05T13:00:00+03:00","fiscalStatus":"x"})")))
                         ->toJson();
  // The expected order is not alphabetical, so Json has to keep insertion order. Staff, terminal,
  // refunded and applied keys are written although the input has none of them.
  EXPECT_EQ(keysOf(plain), (std::vector<std::string>{"prepaymentTechnicalName", "businessUnitId", "businessUnitInn",
                                                     "amountCents", "currency", "status", "createdDateTime",
                                                     "paymentMethodsCents", "refundedCents", "appliedCents",
                                                     "appliedChecks", "staffId", "staffName", "terminalId"}))
      << "no refunds, and no receipt keys without results";
  EXPECT_EQ(plain["createdDateTime"], "2024-03-05T10:00:00.000Z") << "converted to UTC";
  // The reader throws on real cents, so a writer that produced 3000.0 would make records that
  // cannot be read back.
  EXPECT_TRUE(plain["amountCents"].is_number_integer());

  const Json tracked = trackedPrepayment()->toJson();
  const auto trackedKeys = keysOf(tracked);
  EXPECT_EQ(std::vector<std::string>(trackedKeys.end() - 4, trackedKeys.end()),
            (std::vector<std::string>{"fiscalization", "paymentResults", "fiscalStatus", "fiscalResult"}));
  // The key is written as null while there is no receipt result, and the round trip below shows
  // that the reader accepts that null.
  EXPECT_TRUE(tracked["fiscalResult"].is_null());
  EXPECT_EQ(jsonText(ReservationPrepayment::fromJson(tracked)->toJson()), jsonText(tracked));
}

// Pending cents count refund methods that are neither confirmed nor failed, and a cancelled refund
// holds nothing back. A refund without paymentResults counts as already paid out in full.
TEST(PrepaymentRecord, DerivedAmountsWithRefunds) {
  // Confirmed 3000 cash+card, 500 applied; refunds: one recorded at once (300 cash), one pending
  // (card 400 uncertain, cash 100 no result), one cancelled with a confirmed card 200 and a failed cash 50,
  // one with a failed card 70.
  Json j = prepaymentMap(parsed(R"({"status":"confirmed","appliedCents":500,"appliedChecks":{"c1":500},
    "refundedCents":500,"refunds":[
      {"requestId":"r1","amountCents":300,"paymentMethodsCents":{"cash":300},"evidence":{"source":"manual","amountCents":300}},
      {"requestId":"r2","amountCents":500,"paymentMethodsCents":{"card":400,"cash":100},"status":"uncertain",
       "paymentResults":{"card":{"requestId":"x","status":"uncertain"}}},
      {"requestId":"r3","amountCents":250,"paymentMethodsCents":{"card":200,"cash":50},"status":"uncertain","cancelled":true,
       "paymentResults":{"card":{"requestId":"y","status":"confirmed"},"cash":{"requestId":"z","status":"failed"}}},
      {"requestId":"r4","amountCents":70,"paymentMethodsCents":{"card":70,"sbp":5},"status":"failed",
       "paymentResults":{"card":{"requestId":"w","status":"failed"}}}]})"));
  const auto p = ReservationPrepayment::fromJson(j);
  EXPECT_EQ(p->receivedCents(), 3000);
  EXPECT_EQ(p->collectedCents(), 3000) << "no results: what was received";
  EXPECT_EQ(ReservationPrepayment::refundPendingCents(p->refunds[0]), 0);
  // Uncertain card 400 + cash 100 without a result = 500: an unknown outcome stays reserved, since
  // the money may already have gone.
  EXPECT_EQ(ReservationPrepayment::refundPendingCents(p->refunds[1]), 500);
  EXPECT_EQ(ReservationPrepayment::refundPendingCents(p->refunds[2]), 0) << "cancelled";
  // Taken from the methods, not from the refund's amountCents of 70: the failed card drops out and
  // sbp 5 remains.
  EXPECT_EQ(ReservationPrepayment::refundPendingCents(p->refunds[3]), 5) << "sbp has no result yet";
  // Sum over the four refunds: 0 + 500 + 0 + 5.
  EXPECT_EQ(p->reservedRefundCents(), 505);
  // Received less refunded, applied and reserved cents, which leaves 1495.
  EXPECT_EQ(p->availableCents(), 3000 - 500 - 500 - 505);
  EXPECT_EQ(ReservationPrepayment::refundCollectedCents(p->refunds[0]), 300);
  EXPECT_EQ(ReservationPrepayment::refundCollectedCents(p->refunds[2]), 200);
  const CentsMap left = p->refundableMethodsCents();
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(*left.find("cash"), 1000 - 300 - 100) << "the cancelled and failed cash is not subtracted";
  // Uncertain 400 and confirmed 200 are subtracted, the failed 70 of r4 is not, so 1400 remain.
  EXPECT_EQ(*left.find("card"), 2000 - 400 - 200);
  // The result is not clamped at zero, so callers can meet a negative entry.
  EXPECT_EQ(*left.find("sbp"), -5) << "a method found only in refunds";

  // Money taken and money usable differ until the whole prepayment is confirmed: the confirmed
  // card counts as collected 2000, yet received and available stay 0 while the status is
  // "uncertain".
  const auto tracked = ReservationPrepayment::fromJson(prepaymentMap(parsed(R"({"status":"uncertain",
    "fiscalization":false,"fiscalStatus":"not_required","paymentResults":{"card":{"requestId":"b","status":"confirmed"}}})")));
  EXPECT_EQ(tracked->receivedCents(), 0);
  EXPECT_EQ(tracked->collectedCents(), 2000);
  EXPECT_EQ(tracked->availableCents(), 0);
}

// Overflow has to surface during reading: readRefusal calls no amount method itself, so a record
// that would overflow later must already be refused by fromJson.
TEST(PrepaymentRecord, SumsOfOutsideCentsThatLeave64BitsRefuseTheRecord) {
  const QString data = QStringLiteral("Некорректные данные предоплаты.");
  struct Case {
    const char* extra;
    const QString& refusal;
    const char* why;
  };
  // In the first row two maxima wrap to -2, and adding 3002 gives exactly the amount of 3000, so
  // comparing a wrapped total would accept it. The last row adds 2^62 and 2^62 - 1 to reach 2^63 -
  // 1, the largest value that fits; it is read even though the refund far exceeds the prepayment.
  const Case cases[] = {
      {R"({"status":"confirmed","paymentMethodsCents":{"cash":9223372036854775807,"card":9223372036854775807,
          "sbp":3002}})", data, "methods that wrap round to the amount"},
      {R"({"paymentMethodsCents":{"cash":9223372036854775807,"card":1}})", data, "pending methods past 64 bits"},
      {R"({"status":"confirmed","paymentMethodsCents":{"cash":3000},"refunds":[{"paymentMethodsCents":
          {"card":9223372036854775807,"cash":9223372036854775807},"paymentResults":{}}]})", data,
       "one refund's open methods"},
      {R"({"status":"confirmed","paymentMethodsCents":{"cash":3000},"refunds":[
          {"paymentMethodsCents":{"card":9223372036854775807},"paymentResults":{}},
          {"paymentMethodsCents":{"card":9223372036854775807},"paymentResults":{}}]})", data, "the refunds reserved"},
      {R"({"status":"confirmed","paymentMethodsCents":{"cash":3000},"refunds":[{"paymentMethodsCents":
          {"a":9223372036854775807,"b":9223372036854775807},"paymentResults":{"a":{"status":"confirmed"},
          "b":{"status":"confirmed"}}}]})", data, "a refund's confirmed methods"},
      {R"({"status":"confirmed","paymentMethodsCents":{"cash":3000},"refunds":[{"paymentMethodsCents":
          {"card":-9223372036854775807},"paymentResults":{}}]})", data, "what is left of the amount"},
      {R"({"status":"confirmed","paymentMethodsCents":{"cash":1000},"refunds":[{"paymentMethodsCents":
          {"cash":-9223372036854775808},"paymentResults":{"cash":{"status":"confirmed"}}}]})", data,
       "what a method has left to refund"},
      {R"({"status":"confirmed","paymentMethodsCents":{"cash":3000},"refunds":[{"paymentMethodsCents":
          {"card":4611686018427387904,"cash":4611686018427387903},"paymentResults":{}}]})", QString(),
       "large sums that fit are read"},
  };
  for (const Case& c : cases) EXPECT_EQ(readRefusal(prepaymentMap(parsed(c.extra))), c.refusal) << c.why;
}
