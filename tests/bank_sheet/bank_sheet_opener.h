#pragma once
// The bank payment sheet opened on a navigator and what its opener was told:
// the part the sheet's fixtures share, on a direct terminal or a relay box.

#include "components/bottom_sheet.h"
#include "components/navigator.h"
#include "screens/bank/bank_payment_sheet.h"
#include "screens/bank/bank_payment_sheet_state.h"
#include "support/run_task.h"

#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zelmora::bank::testing {

// What the sheet's tests run their tasks and events by.
using zelmora::testing::pumpEvents;
using zelmora::testing::runTask;
using zelmora::testing::runVoidTask;

class BankSheetOpener {
 public:
  // What the opener sees.
  struct Calls {
    int approved = 0;
    std::optional<QString> rrn;
    std::optional<QString> authCode;
    int failed = 0;
    int afterFailed = 0;
    QStringList closed;
    bool answer = true;  // the opener's answer to an approval
  };
  Calls& calls() { return *_calls; }

  // Points the sheet's callbacks at `calls()`.
  void hearCalls(BankPaymentSheet& c) {
    auto calls = _calls;
    c.onApproved = [calls](std::optional<QString> r, std::optional<QString> a) -> QCoro::Task<bool> {
      ++calls->approved;
      calls->rrn = r;
      calls->authCode = a;
      co_return calls->answer;
    };
    c.onFailed = [calls]() -> QCoro::Task<void> {
      ++calls->failed;
      co_return;
    };
    c.afterFailed = [calls]() { ++calls->afterFailed; };
    c.onClosed = [calls](QString sessionId) { calls->closed << sessionId; };
  }

  BankPaymentSheetView* openSheetOn(ui::Navigator* nav, BankPaymentSheet c) {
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

  QPointer<ui::Route> route;

 private:
  std::shared_ptr<Calls> _calls = std::make_shared<Calls>();
};

}  // namespace zelmora::bank::testing
