/*
 * Drives one shift closing as a chain of coroutines and callbacks on a single object. start()
 * awaits the checks, then launches one settlement per terminal by protocol without awaiting them.
 * The settlements meet again in _totalsDone(), whose counter starts _secondHalf() when it reaches
 * the expected number. The run can be destroyed during a wait, so the code holds a QPointer to
 * itself and tests it before touching members again. Hooks may be empty and are tested before each
 * call.
 */
#include "state/shifts/shift_closing_run.h"

#include "records/printer_device.h"
#include "records/shift.h"
#include "services/bank/bank_totals.h"
#include "services/bank/sber_cancellation_service.h"
#include "state/app_state_model.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QPointer>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::shift_closing {

namespace {

const QString& noTerminalConnectionText() {
  static const QString text = QStringLiteral("Ошибка: нет связи с терминалом.");
  return text;
}

}  // namespace

// Keeps `model` by reference, so the model must outlive the run; shift, amounts, hooks and options
// are held by the run itself. Nothing is sent until start() is called.
ShiftClosingRun::ShiftClosingRun(AppStateModel& model, ShiftPtr shift, ClosingAmounts amounts, Hooks hooks,
                                 ClosingOptions options, QObject* parent)
    : QObject(parent),
      _model(model),
      _shift(std::move(shift)),
      _amounts(std::move(amounts)),
      _hooks(std::move(hooks)),
      _options(std::move(options)) {}

ShiftClosingRun::~ShiftClosingRun() = default;

// Without a stillShown hook the card counts as shown, so a caller that leaves it out gets the
// messages and the settlements are counted.
bool ShiftClosingRun::_shown() const { return !_hooks.stillShown || _hooks.stillShown(); }

QCoro::Task<void> ShiftClosingRun::start() {
  // Becomes null when the run is destroyed. After a co_await the members may be gone, while this
  // local lives in the coroutine frame and can still be read.
  QPointer<ShiftClosingRun> alive(this);
  if (_hooks.setLoading) _hooks.setLoading(true);
  QCoro::Task<ClosingRefusal> checking = runClosingChecks(_model, _shift, _amounts);
  ClosingRefusal refusal = ClosingRefusal::none;
  try {
    refusal = co_await std::move(checking);
  } catch (...) {
    // A check that throws is not a refusal: the cashier gets the internet warning, no terminal is
    // contacted and the run ends here.
    debugLog(u"Could not check the shift before closing: " + errorText(std::current_exception()));
    if (!alive) co_return;
    _finished = true;
    if (_shown() && _hooks.setLoading) _hooks.setLoading(false);
    if (_shown() && _hooks.internetRequired) _hooks.internetRequired();
    co_return;
  }
  if (!alive) co_return;
  if (refusal != ClosingRefusal::none) {
    // Set before the hooks are called, so a hook that asks finished() already gets true.
    _finished = true;
    if (_shown()) {
      if (_hooks.setLoading) _hooks.setLoading(false);
      if (_hooks.refused) _hooks.refused(refusal);
    }
    co_return;
  }

  // Every terminal settles at once; the last to end starts the second half.
  const std::vector<DevicePtr> terminals = closingBankTerminals(_model, *_shift);
  // Both counters are set before the first settlement starts, because one that ends without
  // suspending calls _totalsDone() from inside the loop below. With three terminals the target is
  // 3 from the outset, so an early first end gives 1 of 3 and does not start the second half.
  _bankTotalsDone = 0;
  _bankTotalsExpected = int(terminals.size());
  for (const DevicePtr& device : terminals) {
    const QString protocol = device->bankTerminalProtocol.value_or(QString());
    if (protocol == u"sber") {
      // A QCoro task starts running when it is called, and dropping its handle does not cancel it.
      // The terminals therefore settle side by side instead of one after another.
      QCoro::Task<void> settling = _sberTotals(device, device->communicationThroughTrellion == true);
      (void)settling;
    } else if (protocol == u"inpas") {
      _inPasTotals(device);
    } else {
      // Any protocol other than "sber" and "inpas" ends up here, a device without a protocol
      // included.
      QCoro::Task<void> settling = _pbfTotals(device);
      (void)settling;
    }
    // A settlement may already have called hooks or started the second half, and either may have
    // led to the run's destruction. The next pass would use members.
    if (!alive) co_return;
  }
  // With no terminals nothing would ever call _totalsDone(), so the second half is started
  // directly.
  if (terminals.empty()) {
    QCoro::Task<void> closing = _secondHalf();
    (void)closing;
  }
}

// Called once per ended settlement, whether it succeeded or not. With two terminals the first call
// gives 1 of 2 and returns; the second gives 2 of 2 and starts the second half.
void ShiftClosingRun::_totalsDone() {
  ++_bankTotalsDone;
  if (_bankTotalsDone != _bankTotalsExpected || _secondHalfStarted) return;
  QCoro::Task<void> closing = _secondHalf();
  (void)closing;
}

// Takes the device by value, so the coroutine frame keeps it alive after start() has left its
// loop.
QCoro::Task<void> ShiftClosingRun::_sberTotals(DevicePtr device, bool throughRelayBox) {
  QPointer<ShiftClosingRun> alive(this);
  std::optional<sales::PrinterDevice> relayBox;
  bool send = true;
  if (throughRelayBox) {
    const auto box = _model.getTrellionByOrganizationId(_model.getTerminalOrganization().value_or(QString()));
    if (box) relayBox = *box;
    // Without a relay box for the terminal's organization nothing is sent, yet the settlement
    // still goes on to be counted below.
    send = bool(box);
  }
  if (send) {
    try {
      QCoro::Task<Json> settling = bank::SberCancellationService::shared().checkTotalsForShift(*device, relayBox);
      co_await std::move(settling);
    } catch (...) {
      // A failed settlement is only logged and does not hold up the closing: control falls through
      // to the count.
      debugLog((throughRelayBox ? QStringLiteral("Sber shift totals through Trellion failed: ")
                                : QStringLiteral("Sber shift totals failed: ")) +
               errorText(std::current_exception()));
    }
  }
  if (!alive || !_shown()) co_return;
  _totalsDone();
}

void ShiftClosingRun::_inPasTotals(const DevicePtr& device) {
  // The run is the exchange's QObject parent and deletes it along with itself; the pointers in
  // _inPas own nothing.
  auto* exchange = new bank::InPasTotalsExchange(*device, this);
  _inPas.push_back(exchange);
  QPointer<ShiftClosingRun> alive(this);
  // Only reports the failed connection. The counter is moved by onFinished alone.
  exchange->onConnectFailed = [this, alive]() {
    if (!alive) return;
    if (_shown() && _hooks.setLoading) _hooks.setLoading(false);
    if (_hooks.showError)
      _hooks.showError(QStringLiteral("Ошибка: сверка итогов не была проведена. Смена всё равно будет ЗАКРЫТА, не "
                                      "забудьте провести сверку итогов позднее."));
  };
  exchange->onFinished = [this, alive](const bank::InPasTotalsResult& result) {
    if (!alive) return;
    using Kind = bank::InPasTotalsResult::Kind;
    const bool shown = _shown();
    switch (result.kind) {
      case Kind::succeeded:
        if (shown && _hooks.setLoading) _hooks.setLoading(false);
        // The success dialog needs a totals operation in the result; without one the busy flag is
        // cleared and nothing is said.
        if (shown && result.totalsOperation && _hooks.showSuccess)
          _hooks.showSuccess(QStringLiteral("Сверка итогов прошла успешно."), result.receiptText);
        break;
      case Kind::refused:
      case Kind::noAnswer:
        if (shown && _hooks.setLoading) _hooks.setLoading(false);
        // The error is shown whether or not the card is on screen, unlike the success message.
        if (_hooks.showError) _hooks.showError(noTerminalConnectionText());
        break;
      case Kind::otherStatus:
        break;
    }
    // Every result kind gets this far, so a refusal or a silent terminal counts as an ended
    // settlement just as a success does.
    if (!alive || !_shown()) return;
    _totalsDone();
  };
  // Started last, once both callbacks are in place to receive its outcome.
  exchange->start();
}

QCoro::Task<void> ShiftClosingRun::_pbfTotals(DevicePtr device) {
  QPointer<ShiftClosingRun> alive(this);
  QCoro::Task<std::optional<Json>> settling = bank::pbfCloseBatch(*device);
  // Awaited only for its end: the reply is not examined, and whatever it holds the settlement is
  // counted.
  co_await std::move(settling);
  if (!alive) co_return;
  if (_shown() && _hooks.setLoading) _hooks.setLoading(false);
  _totalsDone();
}

QCoro::Task<void> ShiftClosingRun::_secondHalf() {
  if (_secondHalfStarted) co_return;
  // Set before the first suspension, so a second call made while the closing is in progress
  // returns at once.
  _secondHalfStarted = true;
  QPointer<ShiftClosingRun> alive(this);
  // Turned on again because an ended settlement may already have cleared the busy flag.
  if (_shown() && _hooks.setLoading) _hooks.setLoading(true);
  // A copy, so _options stays as the caller gave it. The handler set next replaces any onRetrying
  // the caller supplied.
  ClosingOptions options = _options;
  options.onRetrying = [this, alive]() {
    if (alive && _shown() && _hooks.internetRequired) _hooks.internetRequired();
  };
  QCoro::Task<ClosingResult> closing = closeShiftAfterTerminalTotals(_model, _shift, _amounts, options);
  ClosingResult result;
  try {
    result = co_await std::move(closing);
  } catch (...) {
    debugLog(u"Could not close the shift: " + errorText(std::current_exception()));
    // An exception is handled as a store failure, so the switch below clears the busy flag and
    // shows the internet warning.
    result.kind = ClosingResult::Kind::storeFailed;
  }
  if (!alive) co_return;
  _finished = true;
  // Drawer failures are told before the outcome and whatever it is, even when the card has left
  // the screen.
  if (_hooks.showError)
    for (const QString& failure : result.equalisationFailures) _hooks.showError(failure);
  const bool shown = _shown();
  switch (result.kind) {
    case ClosingResult::Kind::closed:
      if (shown && _hooks.setLoading) _hooks.setLoading(false);
      // Called even when the card is no longer shown, since the shift is closed either way; only
      // the busy flag depends on the card.
      if (_hooks.closed) _hooks.closed(result);
      break;
    case ClosingResult::Kind::registerUnanswered:
      if (shown && _hooks.setLoading) _hooks.setLoading(false);
      if (shown && _hooks.internetRequired) _hooks.internetRequired();
      if (_hooks.showError) _hooks.showError(closingRegisterFailureText());
      break;
    case ClosingResult::Kind::registerRefused:
      if (shown && _hooks.setLoading) _hooks.setLoading(false);
      if (_hooks.showError) _hooks.showError(result.registerText);
      break;
    case ClosingResult::Kind::storeFailed:
      if (shown && _hooks.setLoading) _hooks.setLoading(false);
      if (shown && _hooks.internetRequired) _hooks.internetRequired();
      break;
  }
}

}  // namespace zelmora::shift_closing
