#pragma once
// One press of a shift card's close button: the refusable checks, then the
// settlement of every bank terminal of the shift's unit at once (each with
// a connection and a timer of its own), and when the last has ended the
// second half of the closing. What the cashier sees goes out through hooks.
// Destroying the run (the card goes) closes the terminals' connections.

#include "state/shifts/shift_closing.h"

#include <QObject>

#include <vector>

namespace zelmora::bank {
class InPasTotalsExchange;
}

namespace zelmora::shift_closing {

class ShiftClosingRun final : public QObject {
 public:
  struct Hooks {
    std::function<bool()> stillShown;                 // the card is on screen
    std::function<void(bool)> setLoading;             // the card's busy flag
    std::function<void(ClosingRefusal)> refused;      // a refusable check stopped the closing
    std::function<void()> internetRequired;           // the warning of a closing that could not finish
    std::function<void(const QString&)> showError;    // an error dialog (Russian text)
    std::function<void(const QString&, const QString&)> showSuccess;  // message, details
    std::function<void(const ClosingResult&)> closed;  // the shift is closed
  };

  ShiftClosingRun(AppStateModel& model, ShiftPtr shift, ClosingAmounts amounts, Hooks hooks,
                  ClosingOptions options = {}, QObject* parent = nullptr);
  ~ShiftClosingRun() override;

  // Runs the whole closing; completes when the first half is over (the second
  // half starts from the last settlement).
  QCoro::Task<void> start();

  int bankTotalsDone() const { return _bankTotalsDone; }
  int bankTotalsExpected() const { return _bankTotalsExpected; }
  bool secondHalfStarted() const { return _secondHalfStarted; }
  bool finished() const { return _finished; }

 private:
  void _totalsDone();
  QCoro::Task<void> _sberTotals(DevicePtr device, bool throughRelayBox);
  void _inPasTotals(const DevicePtr& device);
  QCoro::Task<void> _pbfTotals(DevicePtr device);
  QCoro::Task<void> _secondHalf();
  bool _shown() const;

  AppStateModel& _model;
  ShiftPtr _shift;
  ClosingAmounts _amounts;
  Hooks _hooks;
  ClosingOptions _options;
  int _bankTotalsDone = 0;
  int _bankTotalsExpected = 0;
  bool _secondHalfStarted = false;
  bool _finished = false;
  std::vector<bank::InPasTotalsExchange*> _inPas;  // children
};

}  // namespace zelmora::shift_closing
