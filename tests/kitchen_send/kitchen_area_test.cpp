// The kitchen area of the state object: its busy flag and what sign-out leaves.

#include "kitchen_send/kitchen_send_fixture.h"

#include "utils/change_notifier.h"

namespace zelmora::testing {
namespace {

class KitchenAreaTest : public KitchenSendFixture {};

TEST_F(KitchenAreaTest, TheBusyFlagNotifiesAndAScannedCodeCountsAsBusy) {
  int notices = 0;
  const auto id = state->addListener([&notices] { ++notices; });
  state->setSendToKitchenLoading(true);
  // The count is read right after the setter, with no event loop turn between, so the listener has
  // to run inside the call, and just once.
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(state->getSendToKitchenLoading());
  state->setSendToKitchenLoading(false);
  EXPECT_FALSE(state->getSendToKitchenLoading());
  state->setProcessingScannedQr(true);
  EXPECT_TRUE(state->getSendToKitchenLoading());
  // The stored flag alone is still false here; only the getter above also counts a scanned code
  // being processed.
  EXPECT_FALSE(state->sendToKitchenLoading());
  // The listener holds a reference to the local counter, so it is removed before that counter goes
  // out of scope.
  state->removeListener(id);
}

TEST_F(KitchenAreaTest, SignOutForgetsTheSnapshotsAndTheFlag) {
  auto check = makeKitchenCheck(QStringLiteral("Q-8"));
  check->productsOrdered = {kitchenLine(QStringLiteral("a"))};
  state->saveQuickKitchenSnapshot(*check);
  const QString key = QStringLiteral("Q-8::1");
  (*state->servingKitchenSnapshots())[key] = {};
  // Kept from before the sign-out to compare pointers afterwards: the map must be emptied in
  // place, not replaced.
  const auto shared = state->servingKitchenSnapshots();
  state->setSendToKitchenLoading(true);
  state->_clearAreasOnSignOut();
  EXPECT_EQ(state->getQuickKitchenSnapshot(QStringLiteral("Q-8")), nullptr);
  EXPECT_EQ(state->getServingKitchenSnapshot(key), nullptr);
  EXPECT_EQ(state->servingKitchenSnapshots(), shared);  // editors keep the same map
  EXPECT_FALSE(state->sendToKitchenLoading());
}

}  // namespace
}  // namespace zelmora::testing
