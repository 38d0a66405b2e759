// Finishing a kitchen line on the state side: the stamp, the next operation
// number (from 0 for a check that never had one), the MARK_PRODUCT_FINISHED
// with its three keys, and the local save; and the store's key watch the
// label-retry buttons follow.

#include "state/kitchen/kitchen_finish.h"

#include "records/check.h"
#include "records/modifier.h"
#include "records/product_date_times_object.h"
#include "services/store/box.h"
#include "support/app_state_fixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace zelmora::kitchen {
namespace {

// Calls the finish function directly on the state, with no widget between, and compares the
// record, the check's number, the queued operation and the locally stored check afterwards. A
// failed attempt has to leave the record, the number and the queue as they were. The last test
// stands apart and counts the callbacks of key watches on a store box.
class KitchenFinishTest : public zelmora::testing::AppStateFixture {
 protected:
  // Without an operation number the field stays unset, which is a different case from 0. Two
  // records are added so that a test can finish one and see that the other is untouched.
  std::shared_ptr<sales::Check> kitchenCheck(const char* name, std::optional<qint64> operationNumber) {
    auto check = std::make_shared<sales::Check>();
    check->checkHumanName = QStringLiteral("17");
    check->checkTechnicalName = QString::fromLatin1(name);
    if (operationNumber) check->checkOperationNumber = sales::Number(*operationNumber);
    for (const char* id : {"r1", "r2"}) {
      auto r = std::make_shared<sales::ProductDateTimesObject>();
      r->uniqueId = QString::fromLatin1(id);
      r->name = QStringLiteral("Борщ");
      r->quantity = sales::Number(qint64(2));
      // One of two is cancelled; the operation must carry this count along, as the test checks
      // with "cancelledQuantity".
      r->cancelledQuantity = sales::Number(qint64(1));
      r->productPrintedDateTime = appClock().now().addMinutes(-30);
      check->productsDateTimes.push_back(r);
    }
    state->addToTerminalLocalChecks(check);
    return check;
  }
  std::vector<PendingOperation> finishes() {
    std::vector<PendingOperation> found;
    for (const PendingOperation& op : state->getPendingOperations())
      if (op.type == u"MARK_PRODUCT_FINISHED") found.push_back(op);
    return found;
  }
};

TEST_F(KitchenFinishTest, FinishQueuesTheWholeCheckWithTheLineWithoutTimes) {
  // Stored before any finish, because the queued operation is expected to carry this terminal id.
  storeTerminalIdentity(QStringLiteral("terminal-1"), QStringLiteral("org-1"), QStringLiteral("demo"));
  struct Case {
    const char* name;
    std::optional<qint64> before;
    qint64 after;
  };
  // A check that never had a revision counts from 0: the finish is still queued.
  const Case cases[] = {{"numbered check", 4, 5}, {"check without a number", std::nullopt, 1}};
  for (const Case& c : cases) {
    // Each pass expects exactly one finish in the queue, so the one from the pass before has to
    // go.
    zelmora::testing::runVoidTask(state->wipeAllPendingOperations());
    auto check = kitchenCheck(c.name, c.before);
    // The second record is used so that a finish landing on index 0 by mistake would be noticed.
    auto record = check->productsDateTimes[1];
    zelmora::testing::runVoidTask(markProductAsFinished(*state, check, record));

    ASSERT_TRUE(record->productFinishedDateTime) << c.name;
    EXPECT_TRUE(record->productFinishedDateTime->isUtc());
    EXPECT_FALSE(check->productsDateTimes[0]->productFinishedDateTime);
    EXPECT_EQ(check->checkOperationNumber->toInt(), c.after) << c.name;
    const auto ops = finishes();
    ASSERT_EQ(ops.size(), 1u) << c.name;
    const PendingOperation& op = ops[0];
    EXPECT_EQ(op.checkOperationNumber->toInt(), c.after);
    EXPECT_EQ(op.checkTechnicalName, check->checkTechnicalName);
    EXPECT_EQ(op.checkHumanName, u"17"_qs);
    EXPECT_EQ(op.terminalId, u"terminal-1"_qs);
    ASSERT_TRUE(op.operationData);
    const Json& data = *op.operationData;
    // Comparing the whole list of keys catches an extra key as well as a missing one.
    std::vector<std::string> keys;
    for (auto it = data.begin(); it != data.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"check", "checkTechnicalName", "product"}));
    const Json& product = data["product"];
    // Both keys must be present with a null value. The contains() test comes first because reading
    // a missing key through a const Json is undefined.
    EXPECT_TRUE(product.contains("productPrintedDateTime") && product["productPrintedDateTime"].is_null());
    EXPECT_TRUE(product.contains("productFinishedDateTime") && product["productFinishedDateTime"].is_null());
    EXPECT_EQ(product["_id"], "r2");
    EXPECT_EQ(product["cancelledQuantity"], 1);
    // kitchenCheck() sets no cooking time, so this 5 is a default and not a value from the test.
    EXPECT_EQ(product["cookingTime"], 5);
    // The check inside the operation already has the raised number, equal to the operation's own:
    // 4 gives 5, no number gives 1.
    EXPECT_EQ(data["check"]["checkOperationNumber"], c.after);
    const Json& stamped = data["check"]["productsDateTimes"][1];
    EXPECT_TRUE(stamped["productFinishedDateTime"].is_string());
    // The check is stored locally with the finish.
    auto stored = state->getLocalCheckByTechnicalName(check->checkTechnicalName);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->productsDateTimes[1]->productFinishedDateTime);
  }
}

TEST_F(KitchenFinishTest, RecordThatCannotBeReadBackStaysUnfinished) {
  auto check = kitchenCheck("unreadable", 2);
  auto record = check->productsDateTimes[0];
  record->modifiers = {std::make_shared<sales::Modifier>()};  // a group without its id
  // The attempt fails as a whole: no stamp, the number stays at 2, and nothing is queued.
  zelmora::testing::runVoidTask(markProductAsFinished(*state, check, record));
  EXPECT_FALSE(record->productFinishedDateTime);
  EXPECT_EQ(check->checkOperationNumber->toInt(), 2);
  EXPECT_TRUE(finishes().empty());
}

TEST_F(KitchenFinishTest, BoxWatchFollowsOneKey) {
  store::Box& data = box(store::boxes::dataBox);
  int changes = 0, others = 0;
  // The callbacks capture local counters by reference, so both watches have to be taken off before
  // the test returns.
  const auto id = data.watch(store::Key(u"productLabels:a"_qs), [&] { ++changes; });
  const auto other = data.watch(store::Key(u"productLabels:b"_qs), [&] { ++others; });
  data.putJson(u"productLabels:a"_qs, Json::object({{"copies", 1}}));
  data.putJson(u"unrelated"_qs, Json::object());
  data.remove(u"productLabels:a"_qs);
  data.remove(u"productLabels:a"_qs);  // nothing to remove: no change
  // The put and the first remove make two; the write to another key and the repeated remove add
  // nothing.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(others, 0);
  data.unwatch(id);
  // The same key changes once more, but its watch is gone and the count stays at 2.
  data.putJson(u"productLabels:a"_qs, Json::object());
  EXPECT_EQ(changes, 2);
  data.unwatch(other);
}

}  // namespace
}  // namespace zelmora::kitchen
