#pragma once
// A fresh store in a temporary folder, a fake clock, and a window with an
// overlay host and a root navigator: what the sheet and the demo terminal need.

#include "components/bottom_sheet.h"
#include "components/navigator.h"
#include "components/overlay_host.h"
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/printer_device.h"
#include "screens/bank/bank_payment_sheet.h"
#include "screens/bank/bank_payment_sheet_state.h"
#include "services/session/session_keys.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "utils/clock.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zelmora::bank::testing {

using zelmora::testing::pumpEvents;
using zelmora::testing::runTask;
using zelmora::testing::runVoidTask;
using zelmora::testing::waitUntil;

class BankSheetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setClock(&clock);
    store = std::make_unique<store::Store>(dir.path());
    store::Store::setInstance(store.get());
    runVoidTask(store::StorageCleanup::openBoxes(*store));
    window = std::make_unique<QWidget>();
    window->resize(800, 600);
    host = new ui::OverlayHost(window.get());
    nav = new ui::Navigator(host);
    ui::Navigator::setRootNavigator(nav);
    nav->setRoot(new QWidget);
    window->show();
  }
  void TearDown() override {
    window.reset();
    pumpEvents(std::chrono::milliseconds(20));
    store.reset();
    store::Store::setInstance(nullptr);
    setClock(nullptr);
  }

  store::Box& info() { return *store->box(QString::fromLatin1(store::boxes::cloudInformationBox)); }
  void signInTo(const QString& cloudPrefix) {
    runVoidTask(info().safePut(session::key(session::keys::cloudPrefix), store::Value(cloudPrefix)));
  }
  // Moves the fake clock in steps, letting sockets and queued calls run between them.
  void advance(qint64 ms, qint64 stepMs = 100) {
    for (qint64 done = 0; done < ms; done += stepMs) {
      clock.advanceMs(std::min(stepMs, ms - done));
      pumpEvents(std::chrono::milliseconds(2));
    }
    pumpEvents(std::chrono::milliseconds(5));
  }

  static std::shared_ptr<sales::PrinterDevice> device(const QString& type, const QString& protocol, quint16 port) {
    auto d = std::make_shared<sales::PrinterDevice>();
    d->type = type;
    d->bankTerminalProtocol = protocol;
    d->ipAddress = QStringLiteral("127.0.0.1");
    d->port = port;
    d->name = type == QStringLiteral("KIOSK") ? QStringLiteral("Киоск у входа") : QStringLiteral("Терминал кассы");
    d->cloudPrefix = QStringLiteral("demo");
    d->organizationId = QStringLiteral("org-1");
    return d;
  }

  // What the opener sees.
  struct Calls {
    int approved = 0;
    std::optional<QString> rrn;
    std::optional<QString> authCode;
    int failed = 0;
    int afterFailed = 0;
    QStringList closed;
  };

  BankPaymentSheet config(std::shared_ptr<sales::PrinterDevice> terminal, const QString& operationCode, double amount,
                          std::optional<QString> rrn = std::nullopt, std::optional<QString> authCode = std::nullopt) {
    BankPaymentSheet c;
    c.operationCode = operationCode;
    c.paymentAmount = amount;
    c.terminalDevice = std::move(terminal);
    auto check = std::make_shared<sales::Check>();
    check->checkHumanName = QStringLiteral("A-2024-000123");
    c.paymentCheck = check;
    auto group = std::make_shared<sales::FiscalGroup>();
    group->fiscalGroupNumber = 1;
    group->bankPaymentRRN = std::move(rrn);
    group->bankPaymentAuthCode = std::move(authCode);
    c.fiscalGroup = group;
    auto calls = _calls;
    c.onApproved = [calls](std::optional<QString> r, std::optional<QString> a) -> QCoro::Task<bool> {
      ++calls->approved;
      calls->rrn = r;
      calls->authCode = a;
      co_return true;
    };
    c.onFailed = [calls]() -> QCoro::Task<void> {
      ++calls->failed;
      co_return;
    };
    c.afterFailed = [calls]() { ++calls->afterFailed; };
    c.onClosed = [calls](QString sessionId) { calls->closed << sessionId; };
    return c;
  }

  BankPaymentSheetView* open(BankPaymentSheet c) {
    route = showBankPaymentSheet(nav, std::move(c));
    pumpEvents(std::chrono::milliseconds(5));
    return shown();
  }
  // The sheet's content widget, found again after it may have gone.
  BankPaymentSheetView* shown() const {
    if (!route || !route->isActive()) return nullptr;
    auto* sheet = qobject_cast<ui::BottomSheet*>(route->content());
    return sheet ? qobject_cast<BankPaymentSheetView*>(sheet->content()) : nullptr;
  }
  void shot(const char* name) { zelmora::testing::saveScreenshot(window.get(), QString::fromLatin1(name)); }

  Calls& calls() { return *_calls; }

  QTemporaryDir dir;
  FakeClock clock;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<QWidget> window;
  ui::OverlayHost* host = nullptr;
  ui::Navigator* nav = nullptr;
  QPointer<ui::Route> route;

 private:
  std::shared_ptr<Calls> _calls = std::make_shared<Calls>();
};

}  // namespace zelmora::bank::testing
