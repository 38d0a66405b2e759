#pragma once
// The settlement (totals) of a bank terminal when a shift closes: the InPas
// totals exchange over the terminal's own TCP connection, and the PBF
// "closebatch" request. Timers run on the app clock. A settlement never
// decides whether the shift closes; its owner only learns how it ended.
//
//   auto exchange = new InPasTotalsExchange(device, owner);
//   exchange->onConnectFailed = [] { ... };                 // the first dialog
//   exchange->onFinished = [](const InPasTotalsResult& r) { ... };  // once
//   exchange->start();

#include "records/sales_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zelmora::bank {

// The totals request: operation "59", the terminal id (left out when none)
// and the software id, under the CRC.
QByteArray inPasTotalsFrame(const std::optional<QString>& terminalId);

// The receipt text of a final answer's field 90: of every "~" piece that is
// not blank, the third "^" part, or "No Value"; joined without separators.
QString inPasTotalsReceiptText(const std::map<int, QString>& fields);

struct InPasTotalsResult {
  enum class Kind {
    succeeded,    // field 39 is 1
    refused,      // field 39 is 0
    otherStatus,  // another field 39, or none
    noAnswer,     // a timer ran out, a third NAK or bad frame, a broken link, no connection
  };
  Kind kind = Kind::noAnswer;
  bool totalsOperation = false;  // field 25 of the answer is "59"
  QString receiptText;
};

class InPasTotalsExchange final : public QObject {
 public:
  static constexpr qint64 sendDelayMs = 1000;
  static constexpr qint64 requestTimeoutMs = 15000;
  static constexpr qint64 nextFrameTimeoutMs = 45000;
  static constexpr qint64 resendDelayMs = 2000;
  static constexpr int maxNaks = 3;

  explicit InPasTotalsExchange(const sales::PrinterDevice& device, QObject* parent = nullptr);
  ~InPasTotalsExchange() override;

  // Connects, waits a second and sends the request.
  void start();

  // The connection could not be made (before the exchange ends without answer).
  std::function<void()> onConnectFailed;
  // Once, when the exchange has ended; the socket is closed by then.
  std::function<void(const InPasTotalsResult&)> onFinished;

  bool isFinished() const;
  int nakCount() const;
  int sendings() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// The PBF settlement: "closebatch" with a new version-4 uid, bounded by
// `deadlineMs`; the decoded 200 answer, or none.
inline constexpr qint64 pbfCloseBatchDeadlineMs = 60000;
QCoro::Task<std::optional<Json>> pbfCloseBatch(const sales::PrinterDevice& device,
                                               qint64 deadlineMs = pbfCloseBatchDeadlineMs);

}  // namespace zelmora::bank
