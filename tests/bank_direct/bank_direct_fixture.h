#pragma once
// The bank sheet on a direct Sber terminal: the sheet fixture (store, fake
// clock, window, navigator), a Sber stand-in on a free loopback port, the
// check being paid in allLocalChecksBox, and a small opener that books an
// approval into the check's fiscal group (card amount, RRN, paid total) and
// answers true, false or fails.

#include "bank_books/sber_stand_in_purchase.h"
#include "bank_direct/direct_sber_booking.h"
#include "bank_sheet/bank_sheet_fixture.h"
#include "bank_terminals/sber_terminal_stand_in.h"
#include "services/bank/bank_operation_sync_service.h"
#include "services/bank/bank_operation_sync_store.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/sber_cancellation_service.h"
#include "support/fake_clock_drive.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

namespace zelmora::bank::testing {

class BankDirectFixture : public BankSheetFixture {
 protected:
  // A commit writes the paid check and answers true. A refusal answers false and a failure throws,
  // both before anything is written.
  enum class Opener { commits, refuses, fails };

  void SetUp() override {
    BankSheetFixture::SetUp();
    SberCancellationService::shared().resetForTests();
    BankOperationSyncService::shared().resetForTests();
    BankPaymentSheetState::directSberStepHook = nullptr;
    ASSERT_NE(terminal.listen(), 0);
    sber = device(QStringLiteral("BANK_TERMINAL"), QStringLiteral("sber"), terminal.port());
    sber->id = QStringLiteral("sber-direct-1");
    // The organization set here matches the org-1_ prefix of the check keys below, so change them
    // together.
    put(QStringLiteral("cloudPrefix"), "demo");
    put(QStringLiteral("terminalOrganization"), "org-1");
  }
  void TearDown() override {
    // Cleared before the sheet closes, so that closing cannot call a test's hook whose captured
    // locals are already gone.
    BankPaymentSheetState::directSberStepHook = nullptr;
    if (route && route->isActive()) nav->popRoute(route);
    // Gives the closed route fake time to finish before the base fixture takes down what it stands
    // on.
    advance(300, 20);
    BankSheetFixture::TearDown();
  }

  void put(const QString& key, const Json& value) {
    runVoidTask(info().safePut(store::Key(key), store::Value::fromJson(value)));
  }
  Json get(const QString& key) { return info().getJson(store::Key(key)); }
  store::Box& checksBox() { return *store->box(QString::fromLatin1(store::boxes::allLocalChecksBox)); }

  // A check with one fiscal group, stored as the terminal's local check.
  std::shared_ptr<sales::Check> makeCheck(const QString& humanName, qint64 operationNumber = 3) {
    auto check = std::make_shared<sales::Check>();
    check->checkHumanName = humanName;
    // storedRecord() builds the same name from the human name, which is how a journal record and
    // its check find each other.
    check->checkTechnicalName = QStringLiteral("tech-") + humanName;
    check->checkOperationNumber = sales::Number(operationNumber);
    auto group = std::make_shared<sales::FiscalGroup>();
    group->fiscalGroupNumber = 1;
    group->businessUnitId = QStringLiteral("bu-1");
    check->fiscalGroups.push_back(group);
    storeCheck(*check);
    return check;
  }
  void storeCheck(const sales::Check& check) {
    runVoidTask(checksBox().safePut(store::Key(QStringLiteral("org-1_") + check.checkTechnicalName),
                                    store::Value::fromJson(check.toJson())));
  }
  // Null when nothing is stored under that name.
  std::shared_ptr<sales::Check> storedCheck(const QString& technicalName) {
    const Json map = checksBox().getJson(store::Key(QStringLiteral("org-1_") + technicalName));
    return map.is_object() ? sales::Check::fromJson(map, std::nullopt) : nullptr;
  }

  BankPaymentSheet sheetFor(std::shared_ptr<sales::Check> check, const QString& operationCode, double amount,
                            Opener opener = Opener::commits) {
    BankPaymentSheet c = config(sber, operationCode, amount);
    c.paymentCheck = check;
    // The check must have at least one fiscal group, as makeCheck() gives it.
    c.fiscalGroup = check->fiscalGroups.front();
    // The list is shared with the opener, so it stays valid for as long as either holds it. The
    // fixture itself is captured as a plain pointer and must outlive the sheet.
    auto booked = _booked;
    auto* self = this;
    // The opener is a coroutine with captures. They live in the closure and not in the coroutine
    // frame, so the closure has to stay alive until the task ends.
    c.onApproved = [booked, self, check, amount, opener](std::optional<QString> rrn,
                                                        std::optional<QString> authCode) -> QCoro::Task<bool> {
      // Noted before the outcome is chosen, so booked() also counts calls that were refused or
      // failed.
      booked->push_back({rrn.value_or(QString()), authCode.value_or(QString())});
      if (opener == Opener::fails) throw std::runtime_error("the payment screen could not save the check");
      if (opener == Opener::refuses) co_return false;
      // The stored check is preferred to the captured one, so that anything written to it in the
      // meantime is kept.
      const auto stored = self->storedCheck(check->checkTechnicalName);
      auto paid = checkWithCardApproval(stored ? *stored : *check, amount, rrn, authCode);
      QCoro::Task<void> writing = self->checksBox().safePut(
          store::Key(QStringLiteral("org-1_") + paid->checkTechnicalName), store::Value::fromJson(paid->toJson()));
      // True is answered only after the write has ended, so an approval reported as booked is
      // already in the store.
      co_await std::move(writing);
      co_return true;
    };
    return c;
  }

  // Moves the fake clock until `condition` holds (sockets answer meanwhile), with the real-time grace
  // of a loaded machine once `maxMs` have passed.
  template <typename F>
  bool until(F condition, qint64 maxMs = 20000, qint64 stepMs = 20) {
    // A second bound in real time, for a machine so slow that the fake steps would take too long.
    QDeadlineTimer real(std::chrono::seconds(20));
    for (qint64 done = 0; done <= maxMs && !real.hasExpired(); done += stepMs) {
      if (condition()) return true;
      // Events get 2 ms of real time before each fake step, and the condition is tested again, so
      // time does not move once an answer has settled it.
      pumpEvents(std::chrono::milliseconds(2));
      if (condition()) return true;
      // Calls still under way are waited for first, otherwise a fake timeout could overtake an
      // answer that is already coming.
      zelmora::testing::awaitCallsBeforeFakeStep();
      clock.advanceMs(stepMs);
    }
    return condition() || zelmora::testing::graceAfterFakeSteps(clock, condition, stepMs);
  }

  // A null value means that the journal holds no record for this device.
  Json journal() {
    const auto record = BankTerminalService().loadDirectSberOperation(*sber);
    return record ? *record : Json();
  }
  int requests(const QString& operation) const {
    int n = 0;
    for (const auto& r : terminal.received()) n += r.operation == operation ? 1 : 0;
    return n;
  }

  // A purchase the stand-in runs and logs, as an earlier sheet sent it.
  quint32 earlierPurchase(qint64 kopecks, const QString& checkName) {
    BankTerminalService service;
    return purchaseAtSberStandIn(terminal, service, *sber, kopecks, checkName, 300);
  }

  // A journal record as an interrupted sheet left it.
  Json storedRecord(const QString& sessionId, std::optional<quint32> requestId, qint64 kopecks, const QString& checkName,
                    const QString& status, bool maySent) {
    // The check names, operation number 3, group 1 and bu-1 match the defaults of makeCheck(), so
    // the record belongs to a check made there. An absent request id is stored as null, not left
    // out. The creation time lies 20 seconds before the fake present.
    Json r = Json{{"bankTerminalNumber", "00912345"},
                  {"bankMerchantId", "780000000001"},
                  {"sessionId", u8(sessionId)},
                  {"status", u8(status)},
                  {"requestId", requestId ? Json(qint64(*requestId)) : Json()},
                  {"requestMayHaveBeenSent", maySent},
                  {"pendingLocalCommit", false},
                  {"checkTechnicalName", u8(QStringLiteral("tech-") + checkName)},
                  {"checkHumanName", u8(checkName)},
                  {"sourceCheckOperationNumber", 3},
                  {"fiscalGroupNumber", 1},
                  {"businessUnitId", "bu-1"},
                  {"tag", "PUR"},
                  {"operationAmountKopecks", kopecks},
                  {"createdDateTime", u8(clock.nowUtc().addMilliseconds(-20000).toIso8601())}};
    return r;
  }
  // Saved under the same device that journal() reads.
  void storeRecord(const Json& record) { runVoidTask(BankTerminalService().saveDirectSberOperation(*sber, record)); }

  struct Booked {
    QString rrn;
    QString authCode;
  };
  const std::vector<Booked>& booked() const { return *_booked; }

  standin::SberTerminalStandIn terminal;
  std::shared_ptr<sales::PrinterDevice> sber;
  BankPaymentSheetView* view = nullptr;

 private:
  std::shared_ptr<std::vector<Booked>> _booked = std::make_shared<std::vector<Booked>>();
};

}  // namespace zelmora::bank::testing
