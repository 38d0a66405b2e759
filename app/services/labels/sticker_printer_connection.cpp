/*
 * Sends a sticker job to a printer over a new socket, closes it and then pauses, without reading a
 * status. printSticker wraps the bitmap into a job, printJob validates the address, and sendJob
 * does the transfer. The socket in use sits in a slot shared between the connection object and the
 * running coroutine, so _closeSocket or the destructor can close it in mid-transfer while the
 * coroutine's own references stay valid.
 */
#include "services/labels/sticker_printer_connection.h"

#include "services/labels/label_printer_failure.h"
#include "services/labels/label_printer_socket.h"
#include "services/labels/tspl_commands.h"
#include "utils/clock.h"

#include <qcoro/qcorotask.h>

#include <exception>

namespace zelmora::labels {

struct StickerPrinterConnection::Slot {
  std::shared_ptr<LabelPrinterSocket> socket;

  void closeSocket() {
    // The slot is emptied before close runs, so it reads as free even if closing fails. The
    // destructor comes through here too, and an exception leaving it would terminate the program.
    auto held = std::move(socket);
    socket.reset();
    if (!held) return;
    try {
      held->close();
    } catch (...) {
    }
  }
};

namespace {

QCoro::Task<bool> sendJob(std::shared_ptr<StickerPrinterConnection::Slot> slot, QString host, quint16 port,
                          QByteArray job, qint64 afterCloseMs);

}  // namespace

StickerPrinterConnection::StickerPrinterConnection() : _slot(std::make_shared<Slot>()) {}

StickerPrinterConnection::~StickerPrinterConnection() { _closeSocket(); }

void StickerPrinterConnection::_closeSocket() { _slot->closeSocket(); }

bool StickerPrinterConnection::holdsConnection() const { return _slot->socket != nullptr; }

QCoro::Task<bool> StickerPrinterConnection::printSticker(std::optional<QString> host, std::optional<qint64> port,
                                                         QByteArray bitmap) {
  QByteArray job = tsplStickerHeader() + bitmap + tsplJobTrailer();
  auto printing = printJob(std::move(host), port, std::move(job), kAfterCloseMs);
  const bool sent = co_await std::move(printing);
  co_return sent;
}

QCoro::Task<bool> StickerPrinterConnection::printJob(std::optional<QString> host, std::optional<qint64> port,
                                                     QByteArray job, qint64 afterCloseMs) {
  if (!host || host->isEmpty()) throw LabelPrinterAddressException(QString::fromUtf8(printerMessages::noAddress));
  if (!port || *port <= 0 || *port > 65535) {
    throw LabelPrinterAddressException(QString::fromUtf8(printerMessages::noAddress));
  }
  auto slot = _slot;  // the page may go while the sticker is on its way
  auto sending = sendJob(slot, *host, quint16(*port), std::move(job), afterCloseMs);
  const bool sent = co_await std::move(sending);
  co_return sent;
}

namespace {

QCoro::Task<bool> sendJob(std::shared_ptr<StickerPrinterConnection::Slot> slot, QString host, quint16 port,
                          QByteArray job, qint64 afterCloseMs) {
  bool sent = false;
  auto socket = std::make_shared<LabelPrinterSocket>();
  // Replaces whatever the slot held. An overlapping earlier job keeps its own socket reference,
  // and the identity tests below stop it from closing or clearing this newer one.
  slot->socket = socket;
  std::exception_ptr failure;
  try {
    auto connecting = socket->connectTo(host, port, StickerPrinterConnection::kConnectTimeoutMs);
    co_await std::move(connecting);
    socket->write(job);
    auto flushing = socket->flush();
    co_await std::move(flushing);
    // Set once the flush has completed, so a connection error while connecting or flushing leaves
    // it false.
    sent = true;
    if (slot->socket == socket) slot->closeSocket();
    // The slot is already empty during this pause, so holdsConnection can answer false while the
    // job is still running.
    auto pause = delay(afterCloseMs);
    co_await std::move(pause);
  } catch (const LabelConnectionException&) {
    // A printer that is off or unreachable is skipped without a message.
  } catch (...) {
    // Rethrown only after the slot is released and the socket destroyed.
    failure = std::current_exception();
  }
  if (slot->socket == socket) slot->socket.reset();
  socket->destroy();
  if (failure) std::rethrow_exception(failure);
  co_return sent;
}

}  // namespace

}  // namespace zelmora::labels
