// The notice of a new online order on the fake clock: an order a guest
// places reaches the tab's list within one full pass, its period's waiting
// flag and the tab's badge go up, and the chosen order sound is started on
// the host's own audio plug-in, which reports it without an audio device.

#include "orders/orders_cloud_fixture.h"

#include "engine/binary_messenger.h"
#include "engine/engine_api.h"
#include "engine/plugins/audio_player_plugin.h"
#include "engine_bridge.h"
#include "order_sources/order_sources.h"
#include "state/app_state_model.h"
#include "support/fake_clock_drive.h"

#include <gtest/gtest.h>

using namespace zelmora;
using namespace zelmora::testing;

namespace {

// A host that offers the real audio plug-in and nothing else.
class AudioOnlyHost final : public engine::AppContext {
 public:
  AudioOnlyHost() { engine::BinaryMessenger::connectSides(hostSide, appSide); }
  engine::BinaryMessenger* messenger() override { return &appSide; }
  void setRootView(QWidget*) override {}
  QWidget* rootView() const override { return nullptr; }
  QWidget* view() const override { return nullptr; }
  QStringList arguments() const override { return {}; }
  QString version() const override { return QStringLiteral("17.7.2+581"); }
  QString productName() const override { return QStringLiteral("Zelmora"); }
  engine::Plugin* plugin(const QString& name) const override {
    return name == audio.pluginName() ? const_cast<engine::AudioPlayerPlugin*>(&audio) : nullptr;
  }
  void reportStartupFailure(const QString&) override {}

  engine::BinaryMessenger hostSide;
  engine::BinaryMessenger appSide;
  engine::AudioPlayerPlugin audio;
};

class OrderNotice : public OrdersCloudFixture {
 protected:
  void SetUp() override {
    OrdersCloudFixture::SetUp();
    // A sound server that is not there: the plug-in finds no output on any machine.
    qputenv("PULSE_SERVER", "unix:/nonexistent/zelmora-no-sound");
    ui::SoundPlayer::setPlayObserver(nullptr);
    setAppEngine(&host);
    QObject::connect(&host.audio, &engine::AudioPlayerPlugin::soundStarted,
                     [this](const QUrl& url, bool) { reported << url.fileName(); });
    // Nothing waits for acceptance before the guest orders.
    for (auto& o : orders().orders) {
      if (o["orderState"] == "Создан" || o["orderState"] == "Оплачен") o["orderState"] = "Готовится";
    }
  }
  void TearDown() override {
    setAppEngine(nullptr);
    qunsetenv("PULSE_SERVER");
    OrdersCloudFixture::TearDown();
  }

  // One full synchronisation pass with the home's order player.
  void fullPassWithSound() {
    ASSERT_TRUE(runVoidTask(state->_fullSync(&player, QStringLiteral("terminal")), std::chrono::seconds(30)));
    pumpEvents();
  }
  int ordersTabBadge() const {
    for (const auto& item : state->navigationItems())
      if (item.name == u"Заказы") return item.badgeCount;
    return -1;
  }
  QDateTime cloudNow() const { return QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000, QTimeZone::utc()); }
  bool listed(int period, const standin::CloudOrders::Json& order) const {
    return namesOf(state->getRecentOrdersFiltered(period)).contains(QString::fromStdString(order["orderTechnicalName"]));
  }

  AudioOnlyHost host;
  QStringList reported;  // file names the audio plug-in reported
  standin::OrderSources sources{[this] { return cloudNow(); }};
};

}  // namespace

TEST_F(OrderNotice, AGuestAppOrderReachesTheTabWithinOnePassWithItsSound) {
  ASSERT_TRUE(runVoidTask(state->saveNotificationSoundTechnicalNameToStorage(QStringLiteral("bell"))));
  fullPassWithSound();
  EXPECT_FALSE(state->hasWaitingOrdersToday());
  EXPECT_EQ(ordersTabBadge(), 0);
  EXPECT_TRUE(reported.isEmpty()) << "no sound while nothing waits";
  const int todayBefore = state->ordersTodayCount;

  // The guest pays in the app while the tab is shown; the next pass brings it.
  const auto order = standin::placeOrder(mobile, sources.guestApp(true));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(15000);
  fullPassWithSound();
  EXPECT_TRUE(listed(0, order)) << "in СЕГОДНЯ";
  EXPECT_EQ(state->ordersTodayCount, todayBefore + 1);
  EXPECT_TRUE(state->hasWaitingOrdersToday()) << "the today badge turns red";
  EXPECT_FALSE(state->hasWaitingOrdersTomorrow());
  EXPECT_EQ(ordersTabBadge(), 1) << "the tab's badge";
  EXPECT_EQ(reported, QStringList{"order_notification_bell.wav"}) << "the chosen sound, reported by the plug-in";
  EXPECT_FALSE(host.audio.hasPlayer()) << "no audio output: no player opened";

  // Accepted on another terminal: the badge goes grey, and the sound stops coming.
  standin::CloudOrders::Json accepted = order;
  accepted["orderState"] = "Готовится";
  standin::placeOrder(mobile, accepted);
  reported.clear();
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(15000);
  fullPassWithSound();
  EXPECT_FALSE(state->hasWaitingOrdersToday());
  EXPECT_EQ(ordersTabBadge(), 0);
  EXPECT_TRUE(reported.isEmpty());
}

TEST_F(OrderNotice, OrdersDueLaterCountInTheirPeriods) {
  standin::OrderDetails tomorrow;
  tomorrow.makeUntil = QDateTime(QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000).date().addDays(1), QTime(12, 0));
  standin::OrderDetails later;
  later.makeUntil = tomorrow.makeUntil->addDays(2);
  const int tomorrowBefore = state->ordersTomorrowCount;
  fullPassWithSound();
  const int laterBefore = state->ordersLaterCount;
  const auto kiosk = standin::placeOrder(mobile, sources.kiosk(tomorrow));
  const auto market = standin::placeOrder(mobile, sources.marketplace("DC", "native", later));
  zelmora::testing::awaitCallsBeforeFakeStep();
  clock.advanceMs(15000);
  fullPassWithSound();
  EXPECT_TRUE(listed(1, kiosk)) << "in ЗАВТРА";
  EXPECT_TRUE(listed(2, market)) << "in БУДУЩИЕ";
  EXPECT_GE(state->ordersTomorrowCount, tomorrowBefore + 1);
  EXPECT_EQ(state->ordersLaterCount, laterBefore + 1);
  EXPECT_TRUE(state->hasWaitingOrdersTomorrow());
  EXPECT_TRUE(state->hasWaitingOrdersLater());
  EXPECT_FALSE(state->hasWaitingOrdersToday());
  EXPECT_EQ(ordersTabBadge(), 1);
  EXPECT_EQ(reported, QStringList{"order_notification_apple.wav"}) << "the default sound when none was chosen";
}
