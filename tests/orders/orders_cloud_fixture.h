#pragma once
// The demo terminal signed in against the loopback cloud, whose orders are
// the demo venue's around the fake clock's day; the signed-in staff member
// sees every order unless a case says otherwise.

#include "support/fake_clock_drive.h"
#include "tests/state/sync_cloud_fixture.h"

#include "cloud/order_endpoints.h"
#include "components/sound_player.h"
#include "records/cooking_place.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "services/orders/order_rules.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

namespace zelmora::testing {

class OrdersCloudFixture : public SyncCloudFixture {
 protected:
  void SetUp() override {
    SyncCloudFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(startAsDemoTerminal());
    auto org = std::make_shared<sales::Organization>();
    org->id = QString::fromLatin1(standin::demo::organizationId);
    org->cloudPrefix = QString::fromLatin1(standin::demo::cloudPrefix);
    state->setOrganizations({org});
    signInAs("demo-role-manager", Json{{"allOrders", true}});
    orders().resetDemoOrders(orders::localDayOf(clock.now()));
    // The cloud's day and stamps follow the fake clock.
    orders().now = [this] { return QDateTime::fromMSecsSinceEpoch(clock.nowUs() / 1000, QTimeZone::utc()); };
    ui::SoundPlayer::setPlayObserver([this](const QUrl& url) { played.push_back(url.fileName()); });
  }
  void TearDown() override {
    ui::SoundPlayer::setPlayObserver(nullptr);
    pumpEvents(std::chrono::milliseconds(30));
    SyncCloudFixture::TearDown();
  }

  standin::CloudOrders& orders() { return standin::cloudOrders(mobile); }

  void signInAs(const char* roleId, Json accessModules) {
    auto staff = std::make_shared<sales::StaffMember>();
    staff->id = QStringLiteral("staff-1");
    staff->roleId = QString::fromLatin1(roleId);
    staff->accessModules = std::make_shared<Json>(std::move(accessModules));
    state->setAuthenticatedStaffMember(staff);
  }

  void poll(QObject* withPlayer = nullptr) {
    ASSERT_TRUE(runVoidTask(state->loadRecentOrders(withPlayer)));
  }

  // Runs the task while the fake clock moves on in steps of 100 ms (the
  // client's retries and the poll's limit wait on it).
  template <typename T>
  std::optional<T> runAdvancing(QCoro::Task<T> task, int maxSteps = 600) {
    std::optional<T> result;
    bool done = false;
    auto drive = [](QCoro::Task<T> t, std::optional<T>* out, bool* finished) -> QCoro::Task<void> {
      out->emplace(co_await std::move(t));
      *finished = true;
    };
    QCoro::Task<void> running = drive(std::move(task), &result, &done);
    for (int i = 0; i < maxSteps && !done; ++i) {
      pumpEvents(std::chrono::milliseconds(5));
      if (!done) {
        zelmora::testing::awaitCallsBeforeFakeStep();
        clock.advanceMs(100);
      }
    }
    if (!done) zelmora::testing::graceAfterFakeSteps(clock, [&] { return done; }, 100);
    EXPECT_TRUE(done) << "task did not finish";
    return result;
  }
  void pollAdvancing(QObject* withPlayer = nullptr) {
    auto asValue = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
      co_await std::move(t);
      co_return true;
    };
    runAdvancing(asValue(state->loadRecentOrders(withPlayer)));
  }

  QStringList localNames() const {
    QStringList out;
    for (const auto& o : state->recentOrders()) out << o->orderTechnicalName.value_or(QString());
    return out;
  }
  static QStringList namesOf(const sales::OrderList& list) {
    QStringList out;
    for (const auto& o : list) out << o->orderTechnicalName.value_or(QString());
    return out;
  }

  ui::SoundPlayer player;
  QStringList played;  // file names of the sounds started
};

}  // namespace zelmora::testing
