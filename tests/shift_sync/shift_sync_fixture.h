/*
 * Gives shift-sync tests a signed-in terminal with two loopback servers, builders for the JSON
 * those servers send, and readers for what ends up in the terminal's store. A test puts shifts or
 * transactions into boxShifts() or cloudShifts(), runs a step, then looks at the stored records or
 * at the requests the relay box received. SetUp has already started the relay box and pointed the
 * terminal at it.
 */
#pragma once
// The shift store's signed-in terminal with its relay box: the loopback
// relay-box stand-in as the organization's TRELLION device, beside the
// loopback cloud.

#include "shifts/shifts_fixture.h"

#include "cloud/shift_endpoints.h"
#include "records/printer_device.h"
#include "relay_box/shift_endpoints.h"
#include "support/fake_clock_drive.h"
#include "support/loopback_relay_box.h"

namespace zelmora::testing {

class ShiftSyncFixture : public ShiftsFixture {
 protected:
  void SetUp() override {
    ShiftsFixture::SetUp();
    // A failed start leaves SetUp here, and gtest then skips the test body.
    ASSERT_NE(relay.start(), 0);
    useRelayBox();
  }
  void useRelayBox(const QString& organization = kShiftsOrg) { useLoopbackRelayBox(*state, relay, organization); }

  standin::RelayBoxShifts& boxShifts() { return standin::relayBoxShifts(relay); }
  standin::CloudShifts& cloudShifts() { return standin::cloudShifts(mobile); }
  int boxRequests(const char* path) { return int(relay.http().requestsTo(QString::fromLatin1(path)).size()); }
  Json lastBoxBody(const char* path) {
    const auto list = relay.http().requestsTo(QString::fromLatin1(path));
    // Null when the path has had no request yet, since last() must not be called on an empty list.
    return list.isEmpty() ? Json() : parseJson(list.last().body);
  }

  // A shift's JSON as the relay box or the cloud sends it.
  static Json shiftJson(const QString& name, const char* unit = "bu1", const char* org = standin::demo::organizationId,
                        const char* prefix = "demo") {
    sales::Shift s;
    s.cloudPrefix = QString::fromLatin1(prefix);
    s.organizationId = QString::fromLatin1(org);
    s.shiftTechnicalName = name;
    s.businessUnitId = QString::fromLatin1(unit);
    s.startedDateTime = DateTime::utc(2024, 3, 5, 8, 0, 0);
    return s.toJson();
  }
  static Json closedJson(const QString& name) {
    Json j = shiftJson(name);
    j["closedDateTime"] = "2024-03-05 11:00:00.000";
    return j;
  }
  static Json transactionJson(const QString& name, const QString& shift, double amount, const char* type,
                              const char* org = standin::demo::organizationId, const char* prefix = "demo") {
    sales::Transaction t;
    t.cloudPrefix = QString::fromLatin1(prefix);
    t.organizationId = QString::fromLatin1(org);
    t.transactionTechnicalName = name;
    t.shiftTechnicalName = shift;
    t.amount = sales::quantityNumber(amount);
    t.type = QString::fromLatin1(type);
    // A transaction's creation time is local, while a shift's times are UTC, so the two builders
    // differ here.
    t.createdDateTime = DateTime::local(2024, 3, 5, 11, 0, 0);
    return t.toJson();
  }

  std::vector<QString> storedShiftNames() {
    std::vector<QString> out;
    const QString prefix = kShiftsOrg + u'_';
    // Keys are the organization, an underscore and the name; shifts of other organizations are
    // left out and the prefix is cut off.
    for (const QString& key : shiftKeys())
      if (key.startsWith(prefix)) out.push_back(key.mid(prefix.size()));
    return out;
  }
  Json storedTransaction(const QString& name) {
    // Lets writes still waiting in the event loop land before the box is read.
    pumpEvents(std::chrono::milliseconds(10));
    return box(store::boxes::currentTransactionsBox).getJson(QString(kShiftsOrg + u'_' + name));
  }
  void runShiftStep() { ASSERT_TRUE(runVoidTask(state->checkCurrentShiftsTrellionStateAndPerformChanges())); }
  void runTransactionStep() {
    ASSERT_TRUE(runVoidTask(state->loadTransactionsFromTrellion()));
    pumpEvents(std::chrono::milliseconds(20));
  }

  // Runs `task` while the fake clock moves on in steps of 100 ms (the cloud
  // client's retries after a failed answer wait on it).
  void runWhileTimePasses(QCoro::Task<void> task) {
    auto done = std::make_shared<bool>(false);
    // The flag is set after a normal end, and it is passed as a parameter because parameters live
    // in the coroutine's own frame.
    auto marking = [](QCoro::Task<void> t, std::shared_ptr<bool> d) -> QCoro::Task<void> {
      co_await std::move(t);
      *d = true;
    };
    QCoro::Task<void> wrapped = marking(std::move(task), done);
    // Counts real time, so a task that never ends cannot hang the test while the fake clock moves.
    QDeadlineTimer timer(std::chrono::seconds(20));
    while (!*done && !timer.hasExpired()) {
      pumpEvents(std::chrono::milliseconds(5));
      // Looks again after the pump, so that time stands still once the task has finished.
      if (!*done) {
        zelmora::testing::awaitCallsBeforeFakeStep();
        clock.advanceMs(100);
      }
    }
    ASSERT_TRUE(runVoidTask(std::move(wrapped)));
  }

  standin::RelayBoxStandIn relay;
};

}  // namespace zelmora::testing
