/*
 * Loads the transaction categories through the state and checks when the cloud is asked, which
 * list remains afterwards and which hash is kept; a last test covers the checklist questions asked
 * before a shift opens or closes. The cloud's rows and the local copy have different names, so the
 * resulting list shows where it came from. Loads and checklist questions run as coroutines while
 * the test pumps events and moves the fake clock, since a silent cloud ends them only through a
 * timeout on that clock. Table tests restart the terminal for each case where stored data matters,
 * and must sign in again after it.
 */
#include "shifts/shifts_fixture.h"

#include "cloud/shift_endpoints.h"
#include "records/cloud_information.h"
#include "records/transaction_category.h"
#include "services/shifts/transaction_categories_repository.h"
#include "support/fake_clock_drive.h"
#include "utils/debug_log.h"

using namespace zelmora;
using namespace zelmora::testing;

namespace {

using Json = nlohmann::ordered_json;

Json categoryRow(const char* id, const char* name) {
  return Json{{"_id", id}, {"cloudPrefix", "demo"}, {"name", name}, {"availableOnTerminal", true}};
}

class TransactionCategories : public ShiftsFixture {
 protected:
  void SetUp() override {
    ShiftsFixture::SetUp();
    // The cloud's ids are c1 and c2, while the local copy uses "local", so a lookup of c2 succeeds
    // only after a fetch.
    standin::cloudShifts(mobile).categories = {categoryRow("c1", "Инкассация"), categoryRow("c2", "Размен")};
  }
  // The local copy as a list of one category named `name`.
  void storeLocalCopy(const char* name) {
    auto c = sales::TransactionCategory::fromJson(categoryRow("local", name), QStringLiteral("local"));
    ASSERT_TRUE(runVoidTask(state->transactionCategoriesRepository().saveTransactionCategoriesToLocalStorage({c})));
  }
  void storeHash(std::optional<QString> hash) { ASSERT_TRUE(runVoidTask(state->setTransactionCategoriesHash(hash))); }
  // Runs one load to its end with the given latest hash. Failures inside the load are swallowed,
  // so tests judge it by the state it leaves behind.
  void load(std::optional<QString> latest) {
    CloudInformation info;
    info.cloudPrefix = QStringLiteral("demo");
    info.latestTransactionCategoriesHash = latest;
    // The wait is bounded by the fake clock: move it on while the load runs.
    auto* driver = new QCoro::Task<void>(state->loadTransactionCategories(info));
    bool done = false;
    // The lambda captures nothing and takes pointers as parameters: parameters are kept in the
    // coroutine frame, while captures would belong to the lambda object. The flag is set after an
    // exception too, or the loop below would wait for its full limit.
    auto finish = [](QCoro::Task<void>* t, bool* flag) -> QCoro::Task<void> {
      try {
        co_await std::move(*t);
      } catch (...) {
      }
      *flag = true;
    };
    auto finishing = finish(driver, &done);
    // This limit is real time and only stops a hung test. The load's own 5 s pass on the fake
    // clock, in 20 steps of 250 ms.
    QDeadlineTimer timer(std::chrono::seconds(20));
    while (!done && !timer.hasExpired()) {
      pumpEvents(std::chrono::milliseconds(10));
      // Checked again after pumping, so that the clock does not move on once the load has ended.
      if (!done) {
        zelmora::testing::awaitCallsBeforeFakeStep();
        clock.advanceMs(250);
      }
    }
    ASSERT_TRUE(done);
    // Deleted only once done is set, because the finishing coroutine works on this task until
    // then.
    delete driver;
  }
  std::vector<QString> names() {
    std::vector<QString> out;
    for (const auto& c : state->transactionCategories()) out.push_back(c->name);
    return out;
  }
};

}  // namespace

// A request is saved only if the two hashes agree and a local copy exists. Two absent hashes count
// as agreeing, as the third case shows.
TEST_F(TransactionCategories, TheHashGate) {
  struct Case {
    const char* what;
    const char* localCopy;  // nullptr: none
    std::optional<QString> storedHash;
    std::optional<QString> latest;
    int requests;
    std::vector<QString> expected;
    std::optional<QString> hashAfter;
  };
  const Case cases[] = {
      {"same hash and a copy: no request", "Местная", QStringLiteral("h1"), QStringLiteral("h1"), 0, {"Местная"},
       QStringLiteral("h1")},
      {"same hash, no copy: fetched", nullptr, QStringLiteral("h1"), QStringLiteral("h1"), 1,
       {"Инкассация", "Размен"}, QStringLiteral("h1")},
      {"no hash on either side, a copy: kept", "Местная", std::nullopt, std::nullopt, 0, {"Местная"}, std::nullopt},
      {"a new hash: fetched", "Местная", QStringLiteral("h1"), QStringLiteral("h2"), 1, {"Инкассация", "Размен"},
       QStringLiteral("h2")},
  };
  for (const auto& c : cases) {
    // Cases must not see each other's data: the second expects no copy although the first stored
    // one, and the third expects 0 requests right after a case that made one.
    ASSERT_NO_FATAL_FAILURE(restart());
    signInTerminal();
    if (c.localCopy) storeLocalCopy(c.localCopy);
    storeHash(c.storedHash);
    load(c.latest);
    EXPECT_EQ(requests("/transactionCategory"), c.requests) << c.what;
    EXPECT_EQ(names(), c.expected) << c.what;
    EXPECT_EQ(state->getTransactionCategoriesHash(), c.hashAfter) << c.what;
    EXPECT_EQ(state->getTransactionCategoryNameById(QStringLiteral("c2")), c.requests ? "Размен" : "") << c.what;
  }
}

// Stored h1 against latest h2 forces a fetch, which then fails. The old list must survive, but the
// stored hash must go, so that the kept copy does not pass for current.
TEST_F(TransactionCategories, AFailedFetchKeepsTheCopyAndAsksAgainNextTime) {
  struct Case {
    const char* what;
    standin::HttpAnswer answer;
  };
  standin::HttpAnswer silent;
  silent.neverAnswer = true;
  const Case cases[] = {
      {"status 500", standin::HttpAnswer::json(R"({"error":"boom"})", 500)},
      {"a row without availableOnTerminal",
       standin::HttpAnswer::json(R"({"transactionCategories":[{"cloudPrefix":"demo","name":"x"}]})")},
      {"no answer within 5 s", silent},
  };
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(restart());
    signInTerminal();
    storeLocalCopy("Местная");
    storeHash(QStringLiteral("h1"));
    // Set to true beforehand, so that the false expected below can only come from the failed load.
    state->setCloudConnectionAlive(true);
    // Every attempt of the client meets the failure.
    for (int i = 0; i < cloud::InterceptorHttpClient::maxAttempts; ++i)
      mobile.http().queue("GET", QStringLiteral("/transactionCategory"), c.answer);
    DebugLogCapture log;
    load(QStringLiteral("h2"));
    EXPECT_EQ(names(), (std::vector<QString>{"Местная"})) << c.what;
    pumpEvents(std::chrono::milliseconds(20));
    EXPECT_FALSE(state->getTransactionCategoriesHash()) << c.what << ": the next pass asks again";
    EXPECT_FALSE(state->cloudConnectionAlive()) << c.what;
    EXPECT_TRUE(log.contains(QStringLiteral("start: transaction cats job"))) << c.what;
    EXPECT_TRUE(log.contains(QStringLiteral("end: transaction cats job"))) << c.what;
  }
}

// An empty list is stored with its hash, yet the gate treats it like a missing copy: the second
// load has the same h1 on both sides and still sends a request.
TEST_F(TransactionCategories, AnEmptyListIsStoredAndFetchedAgain) {
  standin::cloudShifts(mobile).categories.clear();
  load(QStringLiteral("h1"));
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(state->getTransactionCategoriesHash(), QStringLiteral("h1"));
  load(QStringLiteral("h1"));
  EXPECT_EQ(requests("/transactionCategory"), 2) << "an empty copy is asked for again";
}

TEST_F(TransactionCategories, SignOutAndACloudChangeEmptyTheLists) {
  load(QStringLiteral("h1"));
  ASSERT_EQ(names().size(), 2u);
  ASSERT_TRUE(runVoidTask(state->clearShiftListsOnCloudChange()));
  EXPECT_TRUE(names().empty());
  // The hash is cleared together with the list.
  EXPECT_FALSE(state->getTransactionCategoriesHash());
  load(QStringLiteral("h1"));
  state->_clearAreasOnSignOut();
  // Sign-out returns no task to run; the lists must be empty as soon as the call returns.
  EXPECT_TRUE(names().empty());
  EXPECT_TRUE(state->transactions().empty());
  EXPECT_TRUE(state->shifts().empty());
}

TEST_F(TransactionCategories, ChecklistGatesNeverBlockOnFailure) {
  struct Case {
    const char* what;
    std::optional<standin::HttpAnswer> answer;  // none: the stand-in's count
    int count;
    bool expected;
  };
  standin::HttpAnswer silent;
  silent.neverAnswer = true;
  // Every failure must read as "no open checklists". The status 500 body carries a count of 3,
  // which shows that the status decides before the count does.
  const Case cases[] = {
      {"two open checklists", std::nullopt, 2, true},
      {"none open", std::nullopt, 0, false},
      {"status 500", standin::HttpAnswer::json(R"({"openChecklistsAmount":3})", 500), 0, false},
      {"count missing", standin::HttpAnswer::json(R"({"statusCode":200})"), 0, false},
      {"no answer within 5 s", silent, 0, false},
  };
  for (const auto& c : cases) {
    for (const bool opening : {true, false}) {
      auto& shifts = standin::cloudShifts(mobile);
      // Only the side being asked gets the count and the other gets 0, so a question sent to the
      // wrong endpoint would return false in the case with two open checklists.
      shifts.openChecklistsBeforeOpening = opening ? c.count : 0;
      shifts.openChecklistsBeforeClosing = opening ? 0 : c.count;
      const QString path = opening ? QStringLiteral("/openChecklistsBeforeShiftOpening")
                                   : QStringLiteral("/openChecklistsBeforeShiftClosing");
      for (int i = 0; c.answer && i < cloud::InterceptorHttpClient::maxAttempts; ++i)
        mobile.http().queue("POST", path, *c.answer);
      // Makes the first request recorded below belong to this case and direction.
      mobile.http().clearRequests();
      auto* task = new QCoro::Task<bool>(opening ? state->hasOpenChecklistsUponShiftOpening(kShiftsOrg)
                                                 : state->hasOpenChecklistsUponShiftClosing(kShiftsOrg));
      std::optional<bool> answer;
      // Exceptions are not caught here: if the question threw, answer would stay empty and the
      // assertion after the loop would fail.
      auto finish = [](QCoro::Task<bool>* t, std::optional<bool>* out) -> QCoro::Task<void> { *out = co_await std::move(*t); };
      auto finishing = finish(task, &answer);
      QDeadlineTimer timer(std::chrono::seconds(20));
      while (!answer && !timer.hasExpired()) {
        pumpEvents(std::chrono::milliseconds(10));
        if (!answer) {
          zelmora::testing::awaitCallsBeforeFakeStep();
          clock.advanceMs(250);
        }
      }
      ASSERT_TRUE(answer) << c.what;
      EXPECT_EQ(*answer, c.expected) << c.what << (opening ? " (opening)" : " (closing)");
      const auto sent = mobile.http().requestsTo(path);
      ASSERT_FALSE(sent.isEmpty()) << c.what;
      EXPECT_EQ(Json::parse(sent.front().body.toStdString())["organizationId"], u8(kShiftsOrg));
      delete task;
    }
  }
}
