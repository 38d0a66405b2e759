#pragma once
// The one-shot TTK2 exchanges of the cancellation queue and the totals:
// status query, cancellation and totals. Each opens its own connection after
// a 1 s pause and answers a result map; an inconclusive exchange answers
// {"resolution": "retry"} and nothing is thrown.
//
//   SberCancellationTransport transport;
//   Json st = co_await transport.query(device, ern, requestId);

#include "records/printer_device.h"
#include "services/bank/bank_terminal_service.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <functional>
#include <memory>
#include <optional>

namespace zelmora::bank {

class SberCancellationTransport final {
 public:
  using BeforeSend = std::function<QCoro::Task<void>()>;
  static constexpr qint64 pauseMs = 1000;
  static constexpr qint64 connectMs = 5000;
  static constexpr qint64 writeMs = 5000;
  static constexpr qint64 readMs = 30000;

  SberCancellationTransport();
  ~SberCancellationTransport();

  static Json retryAnswer();
  static bool isRetry(const Json& result);

  // The values of a reply, without `resolution`.
  Json result(const TlvRecords& records) const;
  QCoro::Task<Json> totals(sales::PrinterDevice device, std::optional<qint64> timeoutMs = std::nullopt);
  QCoro::Task<Json> query(sales::PrinterDevice device, QString ern, quint32 requestId);
  // `beforeSend` runs once the connection is open, right before the message is written.
  QCoro::Task<Json> cancel(sales::PrinterDevice device, Json task, QString rrn, BeforeSend beforeSend);
  QCoro::Task<Json> _exchange(sales::PrinterDevice device, QByteArray message, QString ern,
                              std::optional<quint32> requestId, QString operation, BeforeSend beforeSend = {},
                              std::optional<qint64> timeoutMs = std::nullopt);

 private:
  std::unique_ptr<BankTerminalService> _service;
};

}  // namespace zelmora::bank
