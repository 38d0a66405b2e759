// A terminal started again while its lists cannot come from the cloud: with
// operations still queued (the lists wait for the queue) or with the cloud
// unreachable, the first full pass shows the menu and the open checks stored
// by the last run.

#include "ui/demo_venue_relay_box_test.h"
#include "records/check.h"
#include "services/store/store.h"

namespace zelmora::ui::testing {
namespace {

class MenuAfterRestartTest : public DemoVenueRelayBoxTest {
 protected:
  // Signed in with the venue's lists loaded and stored, then in memory as a
  // fresh process has them: empty.
  void signedInThenStartedAgain() {
    storeOpenShifts();
    ASSERT_NO_FATAL_FAILURE(signInAt(standin::demo::manager.pin, {1920, 1080}));
    ASSERT_TRUE(waitWhileTicking([&] { return state->products().size() == 42 && !state->categories().empty(); }));
    ASSERT_TRUE(waitWhileTicking([&] { return !state->fullSyncRunning(); }));
    // The run's lists on disk, as the last run left them.
    const auto stored = [](const char* key) {
      return store::Store::instance()->box(QStringLiteral("dataBox"))->get(store::Key(QString::fromLatin1(key))).isList();
    };
    ASSERT_TRUE(waitWhileTicking([&] { return stored("products") && stored("modifiers") && stored("categories"); }, 600));
    _categories = state->categories().size();
    _modifiers = state->modifiers().size();
    _paymentMethods = state->paymentMethods().size();
    state->setProducts({});
    state->setCategories({});
    state->setModifiers({});
    state->setPaymentMethods({});
    state->notify();
  }
  bool runFullPass() {
    const int until = state->syncPassCounts().full + 1;
    return waitWhileTicking([&] { return state->syncPassCounts().full >= until && !state->fullSyncRunning(); }, 1000);
  }
  void expectStoredListsShown(const char* when) {
    EXPECT_EQ(state->products().size(), 42u) << when;
    EXPECT_EQ(state->categories().size(), _categories) << when;
    EXPECT_EQ(state->modifiers().size(), _modifiers) << when;
    EXPECT_EQ(state->paymentMethods().size(), _paymentMethods) << when;
  }
  size_t _categories = 0, _modifiers = 0, _paymentMethods = 0;
};

TEST_F(MenuAfterRestartTest, QueuedOperationsOrAnUnreachableCloudLeaveTheStoredMenu) {
  ASSERT_NO_FATAL_FAILURE(signedInThenStartedAgain());
  // The relay box and the cloud refuse operations: the queue stays.
  for (standin::HttpStandIn* peer : {&relay.http(), &mobile.http()})
    peer->on("POST", QStringLiteral("/operation"), standin::HttpAnswer::json(R"({"statusCode":500})", 500));
  queueOperationOfThisTerminal();
  ASSERT_TRUE(state->pendingOperationsExist());
  ASSERT_TRUE(runFullPass());
  ASSERT_TRUE(state->pendingOperationsExist());
  expectStoredListsShown("operations queued");

  // Empty again, and now the cloud does not answer at all.
  state->setProducts({});
  state->setCategories({});
  state->setModifiers({});
  state->setPaymentMethods({});
  mobile.http().on("GET", QStringLiteral("/cloudInformation"), standin::HttpAnswer::json(R"({"statusCode":500})", 500));
  ASSERT_TRUE(runFullPass());
  expectStoredListsShown("cloud unreachable");
}

// The open checks of the last run are in memory after the first pass however the cloud answers: before,
// they came in only with the cloud's record and an empty queue, so a restart showed their tables free.
TEST_F(MenuAfterRestartTest, QueuedOperationsOrAnUnreachableCloudLeaveTheStoredChecks) {
  ASSERT_TRUE(openTillWithNewCheck([&] { return state->products().size() == 42; }));
  const auto created = state->getCurrentCheck();
  ASSERT_TRUE(created);
  const QString name = created->checkTechnicalName;
  ASSERT_TRUE(waitWhileTicking([&] { return !state->pendingOperationsExist() && !state->fullSyncRunning(); }, 600));
  for (standin::HttpStandIn* peer : {&relay.http(), &mobile.http()})
    peer->on("POST", QStringLiteral("/operation"), standin::HttpAnswer::json(R"({"statusCode":500})", 500));
  queueOperationOfThisTerminal();
  struct Case {
    const char* when;
    bool cloudUnreachable;
  };
  for (const Case& c : {Case{"operations queued", false}, Case{"cloud unreachable", true}}) {
    if (c.cloudUnreachable)
      mobile.http().on("GET", QStringLiteral("/cloudInformation"), standin::HttpAnswer::json(R"({"statusCode":500})", 500));
    // In memory as a fresh process has them: none.
    state->_clearChecksOnSignOut();
    ASSERT_TRUE(state->getLocalChecks().empty());
    ASSERT_TRUE(runFullPass()) << c.when;
    const auto check = state->getLocalCheckByTechnicalName(name);
    EXPECT_TRUE(check && !check->closedDateTime) << c.when;
  }
}

}  // namespace
}  // namespace zelmora::ui::testing
