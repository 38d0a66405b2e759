#pragma once
// Kitchen product labels on TSPL label printers: one copy printed over its own
// connection with the printer's status asked before and after, and the label
// picture drawn from the lines of a label job.

#include "utils/task_fwd.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

namespace zelmora::sales {
class PrinterDevice;
}

namespace zelmora::labels {

class LabelPrinterSocket;

class ProductLabels final {
 public:
  using SubmittedCallback = std::function<QCoro::Task<void>()>;

  static constexpr quint16 kDefaultPort = 9100;
  static constexpr qint64 kConnectTimeoutMs = 5000;
  static constexpr qint64 kAnswerTimeoutMs = 3000;
  static constexpr qint64 kQueryPauseMs = 500;
  static constexpr int kMaxQueries = 20;
  static constexpr qint64 kSettleMs = 1000;

  // Prints one copy of `bitmap` (11,040 bytes) and completes once the printer
  // reports idle again; `onSubmitted` runs (and is awaited) right after the
  // label was sent. With `statusOnly` nothing is printed: the call only waits
  // until the printer is idle. Fails with a LabelPrinterFailure.
  static QCoro::Task<void> printCopy(const sales::PrinterDevice& device, QByteArray bitmap,
                                     SubmittedCallback onSubmitted, bool statusOnly = false);
  // Asks for the status until the printer is idle, on an open, listening
  // connection.
  static QCoro::Task<void> waitReady(std::shared_ptr<LabelPrinterSocket> socket);

  // The label bitmap of a job's lines (at least one), shrunk until it fits;
  // LabelPrinterException "Текст маркировки не помещается на этикетке" when
  // it does not fit at the smallest scale.
  static QByteArray render(const QStringList& lines);

  // The outcome of one status byte: 0 ready, 1 ask again, or the failure message.
  struct StatusVerdict {
    enum class Kind { Ready, Busy, Failure } kind;
    const char* message = nullptr;
  };
  static StatusVerdict judgeStatus(quint8 status);
};

}  // namespace zelmora::labels
