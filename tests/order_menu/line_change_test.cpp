// The guarded line change every caller shares: refusals before anything is
// queued or counted, and an operation that carries the check after the change.

#include "state/check_editing_fixture.h"

#include "records/fiscal_group.h"
#include "services/check_editing/check_edit_error.h"
#include "services/checks/check_guards.h"
#include "state/check_editing/check_line_change.h"

using namespace zelmora;
using namespace zelmora::testing;

namespace {

// Runs line changes and deletions against the fixture's state, then reads back the operation
// queue, the given check and the current check in memory. The two helpers turn a thrown pricing
// error into its text, so one table can hold allowed and refused cases side by side. The later
// tests chain calls: the check returned by one change is the input of the next, and the operation
// number climbs with it. The last one starts two changes from one record to show that the second
// builds on the first's result.
class LineChange : public CheckEditingFixture {
 protected:
  // The refusal text of a line change, or an empty text when it went through.
  QString refusalOfChange(std::shared_ptr<sales::Check> check, std::shared_ptr<sales::Product> newLine,
                          std::optional<QString> id) {
    // Only a PricingError counts as a refusal. Another exception leaves the helper and fails the
    // test instead of passing for a refusal text.
    try {
      runTask(state->changeLineInCheck(std::move(check), std::move(newLine), std::move(id), Json::object()));
    } catch (const pricing::PricingError& e) {
      return e.userText();
    }
    return {};
  }
  // Deletes the line with id A, which the refusal test puts into the check beforehand, so a
  // refusal here cannot come from a missing line.
  QString refusalOfDelete(std::shared_ptr<sales::Check> check) {
    try {
      runTask(state->deleteLineFromCheck(std::move(check), QStringLiteral("A"), QStringLiteral("A")));
    } catch (const pricing::PricingError& e) {
      return e.userText();
    }
    return {};
  }
};

// The expected texts are Cyrillic UTF-8 literals, which a Latin-1 conversion would garble.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

TEST_F(LineChange, ARefusedChangeQueuesNothingAndLeavesTheCheck) {
  struct Case {
    const char* what;
    // Takes the fixture as well as the check, because some conditions lie outside the check: the
    // loaded units and the pending box payment.
    std::function<void(sales::Check&, LineChange&)> setUp;
    const char* text;  // none: allowed
  };
  // The "open" case is the control: without it, a guard that refuses everything would pass the
  // table. Closed, deleted and paid checks share one text, so only the case name in the trace
  // tells them apart.
  const Case cases[] = {
      {"open", [](sales::Check&, LineChange&) {}, nullptr},
      {"another cloud", [](sales::Check& c, LineChange&) { c.cloudPrefix = QStringLiteral("other"); },
       "Чек относится к другому заведению или облаку. Оплата и изменение на этой кассе заблокированы."},
      {"unit not loaded", [](sales::Check&, LineChange& f) { f.units.pop_back(); },
       "Настройки кассы не загружены полностью. Обновите настройки, чтобы продолжить работу с этим чеком."},
      {"card payment unresolved", [](sales::Check& c, LineChange& f) { f.boxPaymentPendingFor = c.checkTechnicalName; },
       "Ожидается подтверждение оплаты чека."},
      {"gift redemption pending",
       [](sales::Check& c, LineChange&) { c.fiscalGroups[0]->giftRedemptionRequestId = QStringLiteral("req"); },
       checks::texts::giftPaymentPending},
      {"closed", [](sales::Check& c, LineChange&) { c.closedDateTime = DateTime::local(2024, 3, 5, 11, 0, 0); },
       "Изменение чека запрещено"},
      {"deleted", [](sales::Check& c, LineChange&) { c.deleted = true; }, "Изменение чека запрещено"},
      {"paid", [](sales::Check& c, LineChange&) { c.fiscalGroups[0]->paidTotal = sales::Number(10.0); },
       "Изменение чека запрещено"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto check = openCheck();
    check->productsOrdered = {line("A", 1, 100)};
    // The check is stored while still open and unpaid; setUp spoils the record only afterwards, so
    // storing it never meets the condition under test.
    runVoidTask(state->updateInLocalChecks(check, true));
    // All cases run on one fixture, and "unit not loaded" removes an entry from units. The copy
    // lets the end of the loop put it back, or later cases would be refused for the wrong reason.
    const auto savedUnits = units;
    c.setUp(*check, *this);
    loadVenue();
    // Counted after the store write and loadVenue, so the difference below comes from the two
    // calls alone.
    const auto before = queued().size();
    const auto counterBefore = check->checkOperationNumber;

    const QString added = refusalOfChange(check, line("B", 2, 50), std::nullopt);
    const QString removed = refusalOfDelete(check);
    const QString expected = c.text ? u(c.text) : QString();
    EXPECT_EQ(added, expected);
    EXPECT_EQ(removed, expected);
    // The given record is never changed; a refusal stores and queues nothing.
    EXPECT_EQ(check->productsOrdered.size(), 1u);
    EXPECT_EQ(check->checkOperationNumber, counterBefore);
    // When allowed, the change and the deletion queue one operation each: before + 2. When
    // refused, neither adds one.
    EXPECT_EQ(queued().size(), before + (c.text ? 0 : 2));
    units = savedUnits;
    loadVenue();
    boxPaymentPendingFor.clear();
  }
}

TEST_F(LineChange, TheOperationCarriesTheCheckAfterTheChangeAndTheLineAsStored) {
  auto check = openCheck();
  auto soup = line("A", 1, 100);
  soup->uniqueIdInCheck = QStringLiteral("u-soup");
  check->productsOrdered = {soup};
  runVoidTask(state->updateInLocalChecks(check, true));

  // A new line: a fresh id, in the operation's check, as its product.
  auto fromMenu = line("B", 2, 50);
  fromMenu->uniqueIdInCheck.reset();
  const auto added = runTask(state->changeLineInCheck(check, fromMenu, std::nullopt, Json{{"realId", "B"}}));
  ASSERT_TRUE(added);
  auto ops = queued();
  ASSERT_EQ(ops.size(), 1u);
  const Json data = ops[0].data();
  EXPECT_EQ(ops[0].type, "ADD_PRODUCT_TO_CHECK");
  // The number appears both on the operation and inside the check it carries, and the two must
  // agree.
  EXPECT_EQ(ops[0].checkOperationNumber->toInt(), 1);
  EXPECT_EQ(data["check"]["checkOperationNumber"], 1);
  ASSERT_EQ(data["check"]["productsOrdered"].size(), 2u);
  // The id is generated during the call, so the test reads it from the operation and then requires
  // the same value on the check's second line, on the product and on the returned line.
  const std::string newId = data["uniqueIdInCheck"].get<std::string>();
  EXPECT_EQ(newId.size(), 36u);  // a version-4 UUID
  EXPECT_EQ(data["check"]["productsOrdered"][1]["uniqueIdInCheck"], newId);
  EXPECT_EQ(data["product"]["uniqueIdInCheck"], newId);
  EXPECT_EQ(data["product"]["quantity"], 2);
  EXPECT_EQ(data["diff"]["realId"], "B");
  std::vector<std::string> keys;
  for (const auto& [key, value] : data.items()) keys.push_back(key);
  // The vector comparison also fixes the order of the keys, not just their presence: "diff" comes
  // after "product", which sorted keys would not give.
  EXPECT_EQ(keys, (std::vector<std::string>{"check", "checkTechnicalName", "product", "servingNumber",
                                             "tablePersonNumber", "diff", "uniqueIdInCheck"}));
  // The given record and line stay; the stored current check is the changed copy.
  EXPECT_EQ(check->productsOrdered.size(), 1u);
  EXPECT_FALSE(fromMenu->uniqueIdInCheck);
  // Compares pointers, so the check in memory has to be the very object the call returned, not an
  // equal copy.
  ASSERT_EQ(state->currentCheckInMemory(), added->check);
  EXPECT_EQ(added->check->productsOrdered.size(), 2u);
  EXPECT_EQ(added->line->uniqueIdInCheck, QString::fromStdString(newId));

  // An edited line is replaced in place under its id; the check carries its new content.
  auto edited = soup->makeCopy();
  // The quantity is set on a copy because soup is still held by the original check's line list;
  // editing it directly would alter that record too.
  edited->setQuantity(sales::Number(qint64(4)));
  // Starts from the check the first change returned, which holds both lines. Passing an id selects
  // replacement: quantity 1 becomes 4 at index 0 and the operation number goes from 1 to 2.
  const auto changed = runTask(state->changeLineInCheck(added->check, edited, QStringLiteral("u-soup"), Json::object()));
  ASSERT_TRUE(changed);
  ops = queued();
  ASSERT_EQ(ops.size(), 2u);
  const Json second = ops[1].data();
  EXPECT_EQ(second["check"]["checkOperationNumber"], 2);
  EXPECT_EQ(second["check"]["productsOrdered"][0]["quantity"], 4);
  EXPECT_EQ(second["check"]["productsOrdered"][0]["uniqueIdInCheck"], "u-soup");
  EXPECT_EQ(second["uniqueIdInCheck"], "u-soup");

  // Deleting: the operation's check no longer holds the line.
  const auto after = runTask(state->deleteLineFromCheck(changed->check, QStringLiteral("u-soup"), QStringLiteral("A")));
  ASSERT_TRUE(after);
  ops = queued();
  ASSERT_EQ(ops.size(), 3u);
  EXPECT_EQ(ops[2].type, "DELETE_PRODUCT_FROM_CHECK");
  const Json third = ops[2].data();
  // Two lines minus the soup leaves the added one, and the deletion takes operation number 3.
  EXPECT_EQ(third["check"]["productsOrdered"].size(), 1u);
  EXPECT_EQ(third["check"]["checkOperationNumber"], 3);
  EXPECT_EQ(third["productName"], "A");
  EXPECT_EQ(third["uniqueIdInCheck"], "u-soup");
  EXPECT_EQ(state->currentCheckInMemory(), *after);
}

TEST_F(LineChange, TwoChangesStartedTogetherKeepBothLines) {
  auto check = openCheck();
  runVoidTask(state->setCurrentCheck(check));
  auto first = line("A", 1, 100);
  first->uniqueIdInCheck.reset();
  auto second = line("B", 1, 50);
  second->uniqueIdInCheck.reset();
  // A scan arrives while the menu's change waits for its queue write: both start from the same record.
  auto one = state->changeLineInCheck(check, first, std::nullopt, Json::object());
  auto two = state->changeLineInCheck(check, second, std::nullopt, Json::object());
  // Both tasks exist before either is run to its end. The given record has neither line, so a
  // second change built on it alone would end with one line and repeat operation number 1.
  const auto a = runTask(std::move(one));
  const auto b = runTask(std::move(two));
  ASSERT_TRUE(a && b);
  const auto current = state->currentCheckInMemory();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->productsOrdered.size(), 2u);
  const auto ops = queued();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].data()["check"]["checkOperationNumber"], 1);
  EXPECT_EQ(ops[1].data()["check"]["checkOperationNumber"], 2);
  // The second operation must already carry the first one's line, since it holds the whole check
  // and not just the added product.
  EXPECT_EQ(ops[1].data()["check"]["productsOrdered"].size(), 2u);
}

}  // namespace
