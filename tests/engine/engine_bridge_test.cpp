/*
 * Two linked messengers play the two sides of the engine: one answers a method call, the other
 * awaits the reply in a coroutine that the test runs to its end. A refusal also arrives as a
 * reply, not as an empty result.
 */
#include "engine_bridge.h"

#include "support/run_task.h"

#include <gtest/gtest.h>

namespace zelmora {
namespace {

TEST(EngineBridge, ACoroutineAwaitsTheReplyOfAChannelCall) {
  engine::BinaryMessenger host;
  engine::BinaryMessenger app;
  engine::BinaryMessenger::connectSides(host, app);
  // This channel object is a temporary, yet its handler still answers the calls below.
  engine::MethodChannel(&host, QStringLiteral("online.zelmora.app/windows"))
      .setMethodCallHandler([](const engine::MethodCall& call, engine::MethodResult result) {
        if (call.method == QLatin1String("getLocalIp")) {
          result.success("10.0.0.7");
        } else {
          result.notImplemented();
        }
      });
  const engine::MethodChannel channel(&app, QStringLiteral("online.zelmora.app/windows"));
  const auto ip = testing::runTask(invokeMethod(channel, QStringLiteral("getLocalIp")));
  ASSERT_TRUE(ip);
  EXPECT_EQ(ip->value, engine::EncodableValue("10.0.0.7"));
  const auto other = testing::runTask(invokeMethod(channel, QStringLiteral("other")));
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->isNotImplemented());
}

}  // namespace
}  // namespace zelmora
