#pragma once
// The sticker pages' way of printing: each sticker goes over a connection of
// its own, sent and closed without asking the printer anything; a printer
// that cannot be reached is passed over in silence.

#include "utils/task_fwd.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace zelmora::labels {

class LabelPrinterSocket;

class StickerPrinterConnection final {
 public:
  static constexpr qint64 kConnectTimeoutMs = 5000;
  static constexpr qint64 kAfterCloseMs = 1000;

  StickerPrinterConnection();
  // Closes whatever connection is still held.
  ~StickerPrinterConnection();
  StickerPrinterConnection(const StickerPrinterConnection&) = delete;
  StickerPrinterConnection& operator=(const StickerPrinterConnection&) = delete;

  // Prints one sticker bitmap (11,040 bytes); true when it was sent. A
  // connection failure ends it without a failure (false); a missing host or
  // port fails with LabelPrinterAddressException.
  QCoro::Task<bool> printSticker(std::optional<QString> host, std::optional<qint64> port, QByteArray bitmap);
  // The same for a whole job's bytes, with the pause after the close: the
  // device card's test sticker.
  QCoro::Task<bool> printJob(std::optional<QString> host, std::optional<qint64> port, QByteArray job,
                             qint64 afterCloseMs);

  // Closes the connection in the slot (if any), ignoring a failed close, and
  // empties the slot. The pages call it after each item and when they close.
  void _closeSocket();
  bool holdsConnection() const;

  struct Slot;  // the connection slot, shared with a sticker still on its way

 private:
  std::shared_ptr<Slot> _slot;
};

}  // namespace zelmora::labels
