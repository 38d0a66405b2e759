#pragma once
// A fresh store in a temporary folder, a fake clock, and a window with an
// overlay host and a root navigator: what the sheet and the demo terminal need.

#include "bank_sheet/bank_sheet_opener.h"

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
#include "support/fake_clock_drive.h"
#include "support/navigator_window_holder.h"
#include "support/run_task.h"
#include "support/store_in_folder.h"
#include "utils/clock.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <tuple>
#include <optional>

namespace zelmora::bank::testing {

using zelmora::testing::waitUntil;

class BankSheetFixture : public zelmora::testing::StoreOnFakeClockTest,
                         public zelmora::testing::NavigatorWindowHolder,
                         public BankSheetOpener {
 protected:
  void SetUp() override {
    StoreOnFakeClockTest::SetUp();
    openWindow();
  }
  void TearDown() override {
    window.reset();
    pumpEvents(std::chrono::milliseconds(20));
    StoreOnFakeClockTest::TearDown();
  }

  void signInTo(const QString& cloudPrefix) {
    runVoidTask(info().safePut(session::key(session::keys::cloudPrefix), store::Value(cloudPrefix)));
  }
  // Moves the fake clock in steps, letting sockets and queued calls run between them.
  void advance(qint64 ms, qint64 stepMs = 100) {
    for (qint64 done = 0; done < ms; done += stepMs) {
      zelmora::testing::awaitCallsBeforeFakeStep();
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
    hearCalls(c);
    return c;
  }

  BankPaymentSheetView* open(BankPaymentSheet c) { return openSheetOn(nav, std::move(c)); }
};

}  // namespace zelmora::bank::testing
