/*
 * Pins down how a pending operation is created, written to JSON, read back and sorted. Creation
 * takes its time from the global clock, which the fixture replaces with a fake one, and remembers
 * the last instant given to each terminal. Because of that memory the order of creations within a
 * test matters, and the fixture clears it before and after each test.
 */
#include "records/pending_operation.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace zelmora {
namespace {

class PendingOperationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setClock(&clock);
    // A remembered instant from an earlier test would push the next time of the same terminal past
    // the clock, and the exact times expected below would be off.
    PendingOperation::forgetCreationInstants();
  }
  void TearDown() override {
    // The global clock points at a member of the fixture, so it is taken back before that member
    // is destroyed.
    setClock(nullptr);
    PendingOperation::forgetCreationInstants();
  }
  FakeClock clock;  // 2024-03-05T11:07:09.120Z
};

Json shiftData() { return Json::parse(R"({"shiftTechnicalName":"s1","shift":{"number":4}})"); }

TEST_F(PendingOperationTest, NewShiftOperationWritesEveryKeyInOrderWithNulls) {
  const auto op = PendingOperation::generateNewPendingOperation(shiftData(), QStringLiteral("s1"),
                                                                QStringLiteral("T-1"), QStringLiteral("OPEN_SHIFT"));
  const Json j = op.toJson();
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  const std::vector<std::string> expected = {
      "operationId",    "operationTechnicalName", "terminalId",        "checkTechnicalName",   "shiftTechnicalName",
      "checkHumanName", "type",                   "operationData",     "operationTag",         "status",
      "executionDateTime", "localCreatedDateTime", "checkOperationNumber", "schemaVersion"};
  // Compares the order as well as the names, which works because Json keeps its keys in the order
  // they were written.
  EXPECT_EQ(keys, expected);
  // One capital letter followed by the clock's time of day, 11:07:09.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]110709$")).match(qs(j["operationId"].get<std::string>())).hasMatch());
  // A random (version 4) UUID, an underscore and the creation instant in milliseconds since the
  // epoch; 1709636829120 is the fake clock's 11:07:09.120Z.
  EXPECT_TRUE(QRegularExpression(QStringLiteral(
                  "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}_1709636829120$"))
                  .match(qs(j["operationTechnicalName"].get<std::string>()))
                  .hasMatch())
      << j["operationTechnicalName"];
  EXPECT_EQ(j["terminalId"], "T-1");
  // A field without a value is written as null and not left out.
  EXPECT_TRUE(j["checkTechnicalName"].is_null());
  EXPECT_EQ(j["shiftTechnicalName"], "s1");
  EXPECT_TRUE(j["checkHumanName"].is_null());
  EXPECT_EQ(j["operationData"], shiftData());
  EXPECT_TRUE(j["operationTag"].is_null());
  EXPECT_EQ(j["status"], "pending");
  EXPECT_TRUE(j["executionDateTime"].is_null());
  EXPECT_EQ(j["localCreatedDateTime"], "2024-03-05T11:07:09.120Z");
  EXPECT_TRUE(j["checkOperationNumber"].is_null());
  // The comparison below would also accept 3.0, so the integer type is checked separately.
  EXPECT_TRUE(j["schemaVersion"].is_number_integer());
  EXPECT_EQ(j["schemaVersion"], 3);
}

TEST_F(PendingOperationTest, CheckOperationCarriesItsCheckFields) {
  const Json check = Json::parse(R"({"checkTechnicalName":"demo_x","checkHumanName":"12","checkOperationNumber":0})");
  const auto op = PendingOperation::generateNewPendingOperationV3(QStringLiteral("12"), sales::Number(0),
                                                                  QStringLiteral("demo_x"), check,
                                                                  QStringLiteral("T-1"), QStringLiteral("CREATE_NEW_CHECK"));
  const Json j = op.toJson();
  // Zero is a real operation number and must not turn into null.
  EXPECT_EQ(j["checkOperationNumber"], 0);
  EXPECT_EQ(j["checkHumanName"], "12");
  EXPECT_EQ(j["checkTechnicalName"], "demo_x");
  EXPECT_TRUE(j["shiftTechnicalName"].is_null());
  EXPECT_EQ(j["operationData"], check);  // the check itself, no wrapper
}

TEST_F(PendingOperationTest, ReadBackKeepsTimeFormsAndValues) {
  auto op = PendingOperation::generateNewPendingOperation(shiftData(), std::nullopt, QStringLiteral("T-1"),
                                                          QStringLiteral("CLOSE_SHIFT"));
  clock.advanceMs(1500);
  op.status = PendingOperation::statusLoading;
  // 620 ms and 5 µs, written as .620005. The creation time has no microseconds and is written with
  // three digits.
  op.executionDateTime = DateTime::local(2024, 3, 5, 14, 7, 10, 620, 5);
  op.operationTag = QStringLiteral("tag");
  const Json written = op.toJson();
  EXPECT_EQ(written["executionDateTime"], "2024-03-05T14:07:10.620005");
  // Goes through text, so the values are parsed anew and not just handed over as Json objects.
  const auto back = PendingOperation::fromJson(Json::parse(jsonText(written)));
  EXPECT_EQ(back.toJson(), written);
  ASSERT_TRUE(back.localCreatedDateTime);
  // The written form decides the kind: a trailing Z is read as UTC, a time without it as local.
  EXPECT_TRUE(back.localCreatedDateTime->isUtc());
  ASSERT_TRUE(back.executionDateTime);
  EXPECT_FALSE(back.executionDateTime->isUtc());
}

TEST_F(PendingOperationTest, ReaderRejectsWrongKinds) {
  const Json good = PendingOperation::generateNewPendingOperation(shiftData(), std::nullopt, std::nullopt,
                                                                  QStringLiteral("OPEN_SHIFT"))
                        .toJson();
  struct Case {
    const char* key;
    const char* value;  // JSON; nullptr: remove the key
    bool readable;
  };
  // Required fields fail when absent or of the wrong kind. Optional ones may be absent but still
  // fail on a wrong kind: terminalId can be missing yet not be 5, and checkOperationNumber takes
  // 2.5 but not the string "3". The value "null" stores a JSON null, while nullptr removes the
  // key.
  const Case cases[] = {
      {"type", nullptr, false},
      {"type", "7", false},
      {"operationId", "null", false},
      {"operationTechnicalName", "[]", false},
      {"terminalId", "5", false},
      {"status", "true", false},
      {"checkOperationNumber", "\"3\"", false},
      {"localCreatedDateTime", "\"not a time\"", false},
      {"terminalId", nullptr, true},
      {"operationData", "[1,2]", true},
      {"schemaVersion", nullptr, true},
      {"checkOperationNumber", "2.5", true},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so one defect is tested at a time.
    Json j = good;
    if (c.value) {
      j[c.key] = Json::parse(c.value);
    } else {
      j.erase(c.key);
    }
    if (c.readable) {
      EXPECT_NO_THROW(PendingOperation::fromJson(j)) << c.key;
    } else {
      EXPECT_THROW(PendingOperation::fromJson(j), JsonReadError) << c.key << " = " << (c.value ? c.value : "absent");
    }
  }
}

// An operation whose clock time is not later than the terminal's last one gets that last time plus
// 1 ms. With a at .120, b gets .121 and c gets .122, although the clock then stands a minute
// earlier.
TEST_F(PendingOperationTest, CreationTimesOfATerminalStrictlyIncrease) {
  auto make = [](const char* terminal) {
    return PendingOperation::generateNewPendingOperation(Json::object(), std::nullopt, QString::fromLatin1(terminal),
                                                         QStringLiteral("EXECUTE_TRANSACTION"));
  };
  const auto a = make("T-1");
  const auto b = make("T-1");  // the clock did not move
  clock.setNowUs(clock.nowUs() - 60'000'000);  // set back a minute
  const auto c = make("T-1");
  const auto other = make("T-2");  // another terminal is not held back
  clock.advanceMs(120'000);
  const auto d = make("T-1");
  EXPECT_EQ(b.localCreatedDateTime->differenceUs(*a.localCreatedDateTime), 1000);
  EXPECT_EQ(c.localCreatedDateTime->differenceUs(*b.localCreatedDateTime), 1000);
  EXPECT_EQ(other.localCreatedDateTime->microsecondsSinceEpoch(), 1709636829120000 - 60'000'000);
  // The clock went back 60 s and forward 120 s, so it is 60 s past the start and beyond c; the
  // plain clock time is used again.
  EXPECT_EQ(d.localCreatedDateTime->microsecondsSinceEpoch(), clock.nowUs());
  // The technical name carries the same instant.
  EXPECT_TRUE(c.operationTechnicalName.endsWith(QStringLiteral("_1709636829122")));
  EXPECT_NE(a.operationTechnicalName, b.operationTechnicalName);
}

TEST_F(PendingOperationTest, SortIsOldestFirstAndKeepsEqualItemsInOrder) {
  auto at = [](const char* name, std::optional<qint64> ms) {
    PendingOperation op;
    op.operationTechnicalName = QString::fromLatin1(name);
    if (ms) op.localCreatedDateTime = DateTime::fromMillisecondsSinceEpoch(*ms, true);
    return op;
  };
  // Equal times are spread over the list to show that the sort is stable. The item without a time
  // counts as older than any other: first in one order, last in the other.
  std::vector<PendingOperation> ops = {at("c", 30), at("a1", 10), at("x", std::nullopt), at("a2", 10),
                                       at("b", 20), at("a3", 10)};
  sortOldestFirst(ops);
  QStringList names;
  for (const auto& op : ops) names << op.operationTechnicalName;
  EXPECT_EQ(names.join(u','), QStringLiteral("x,a1,a2,a3,b,c"));
  sortNewestFirst(ops);
  names.clear();
  for (const auto& op : ops) names << op.operationTechnicalName;
  // The three equal items stay a1, a2, a3; simply reversing the previous order would have given
  // a3, a2, a1.
  EXPECT_EQ(names.join(u','), QStringLiteral("c,b,a1,a2,a3,x"));
}

TEST_F(PendingOperationTest, LettersCoverTheAlphabet) {
  std::set<QChar> seen;
  // With 3000 draws from 26 letters, the chance of missing one is negligible. Upper-casing lets
  // the generator use either case.
  for (int i = 0; i < 3000; ++i) seen.insert(PendingOperation::generateRandomString().toUpper().at(0));
  EXPECT_EQ(seen.size(), 26u);
  // The set is sorted, so 26 different characters running from A to Z can only be the whole
  // alphabet.
  EXPECT_EQ(*seen.begin(), u'A');
  EXPECT_EQ(*seen.rbegin(), u'Z');
}

}  // namespace
}  // namespace zelmora
