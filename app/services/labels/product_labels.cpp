/*
 * Prints a label copy over a socket opened for that copy, asking for the printer's status before
 * the data goes out and again afterwards. printCopy checks the address, connects and hands the
 * socket to printCopyOn, which calls waitReady on both sides of the write; judgeStatus decides
 * from each status byte whether that wait ends, goes on or fails.
 */
#include "services/labels/product_labels.h"

#include "records/printer_device.h"
#include "services/labels/label_printer_failure.h"
#include "services/labels/label_printer_socket.h"
#include "services/labels/label_raster.h"
#include "services/labels/tspl_commands.h"
#include "utils/clock.h"

#include <qcoro/qcorotask.h>

#include <exception>

namespace zelmora::labels {

// A byte with no failure bit that is still not 0 counts as busy: 0x20 gives Busy, while 0x05
// carries two failure bits and reports the open cover, whose mask comes first.
ProductLabels::StatusVerdict ProductLabels::judgeStatus(quint8 status) {
  struct Bit {
    quint8 mask;
    const char* message;
  };
  // Tested in this order: the first set bit decides.
  static const Bit failures[] = {
      {0x01, printerMessages::coverOpen},  {0x02, printerMessages::paperJam},
      {0x04, printerMessages::outOfLabels}, {0x08, printerMessages::outOfRibbon},
      {0x10, printerMessages::paused},      {0x80, printerMessages::printerError},
  };
  for (const Bit& bit : failures) {
    if (status & bit.mask) return {StatusVerdict::Kind::Failure, bit.message};
  }
  if (status == 0) return {StatusVerdict::Kind::Ready, nullptr};
  return {StatusVerdict::Kind::Busy, nullptr};
}

QCoro::Task<void> ProductLabels::waitReady(std::shared_ptr<LabelPrinterSocket> socket) {
  for (int query = 1; query <= kMaxQueries; ++query) {
    socket->openStatusRequest();
    socket->write(tsplStatusQuery());
    auto flushing = socket->flush();
    co_await std::move(flushing);
    auto answer = socket->statusAnswer(kAnswerTimeoutMs);
    const quint8 status = co_await std::move(answer);
    const StatusVerdict verdict = judgeStatus(status);
    if (verdict.kind == StatusVerdict::Kind::Failure) throw LabelPrinterException(QString::fromUtf8(verdict.message));
    if (verdict.kind == StatusVerdict::Kind::Ready) co_return;
    // The last query has no pause after it, so a printer that stays busy costs 20 queries and 19
    // pauses (9.5 s of pausing) before the timeout is thrown.
    if (query < kMaxQueries) {
      auto pause = delay(kQueryPauseMs);
      co_await std::move(pause);
    }
  }
  throw LabelPrintTimeoutException(QString::fromUtf8(printerMessages::notFinished));
}

namespace {

QCoro::Task<void> printCopyOn(std::shared_ptr<LabelPrinterSocket> socket, QByteArray bitmap,
                              ProductLabels::SubmittedCallback onSubmitted, bool statusOnly) {
  socket->startListening();
  auto ready = ProductLabels::waitReady(socket);
  co_await std::move(ready);
  if (statusOnly) co_return;
  socket->write(tsplLabelJobHeader());
  socket->write(bitmap);
  socket->write(tsplJobTrailer());
  auto flushing = socket->flush();
  co_await std::move(flushing);
  // Awaited before the final status check, so the caller has learnt of the submission even when
  // that check throws.
  if (onSubmitted) {
    auto submitted = onSubmitted();
    co_await std::move(submitted);
  }
  // waitReady returns on the first status of 0, so the job gets this pause before the printer is
  // asked whether it is idle.
  auto settle = delay(ProductLabels::kSettleMs);
  co_await std::move(settle);
  auto confirmed = ProductLabels::waitReady(socket);
  co_await std::move(confirmed);
}

}  // namespace

QCoro::Task<void> ProductLabels::printCopy(const sales::PrinterDevice& device, QByteArray bitmap,
                                           SubmittedCallback onSubmitted, bool statusOnly) {
  // Since device is a reference, host and port are copied out before the first suspension, and
  // nothing after a co_await touches it.
  const QString host = device.ipAddress.value_or(QString());
  if (host.isEmpty()) throw LabelPrinterAddressException(QString::fromUtf8(printerMessages::noAddress));
  const qint64 portValue = device.port.value_or(kDefaultPort);
  // The range is tested on the 64-bit value because the cast to quint16 would turn 65537 into port
  // 1.
  if (portValue <= 0 || portValue > 65535) {
    throw LabelPrinterAddressException(QString::fromUtf8(printerMessages::noAddress));
  }
  auto socket = std::make_shared<LabelPrinterSocket>();
  std::exception_ptr failure;
  try {
    auto connecting = socket->connectTo(host, quint16(portValue), kConnectTimeoutMs);
    co_await std::move(connecting);
    auto printing = printCopyOn(socket, std::move(bitmap), std::move(onSubmitted), statusOnly);
    co_await std::move(printing);
  } catch (...) {
    // Kept until the socket is stopped and destroyed, so that cleanup runs on success and failure
    // alike.
    failure = std::current_exception();
  }
  socket->stopListening();
  socket->destroy();
  if (failure) std::rethrow_exception(failure);
}

QByteArray ProductLabels::render(const QStringList& lines) { return _rgbaToTspl1bpp(renderLabelRgba(lines)); }

}  // namespace zelmora::labels
