#pragma once
// Cuts TTK2 reply frames out of a Sber terminal's byte stream. The reader
// keeps one receive buffer: bytes after a frame stay for the next read, so
// two replies in one chunk give two reads without waiting. Bytes are
// appended and consumed from the front without moving the rest each time,
// so a stream fed byte by byte costs linear time.
//
//   SberFrameReader reader;
//   reader.attach(socket);                         // or feed() / endStream() by hand
//   QByteArray frame = co_await reader.readFrame(30000);
//
// readFrame fails with TerminalSocketError ("Sber terminal connection was
// closed", "... before complete TTK2 frame"), TtkFormatError ("Invalid TTK2
// message length: N", the buffer then emptied) or TerminalTimeoutError; after
// those but the length error the buffer keeps what it had.

#include "services/bank/bank_errors.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <optional>

class QIODevice;

namespace zelmora::bank {

class SberFrameReader final {
 public:
  static constexpr qint64 maxFrameLength = 1 << 20;

  SberFrameReader();
  ~SberFrameReader();  // a waiting read fails with the closed-connection error
  SberFrameReader(const SberFrameReader&) = delete;
  SberFrameReader& operator=(const SberFrameReader&) = delete;

  // Takes the chunks of `device` (a connected socket) until it closes or the
  // reader is cancelled; the device is not owned.
  void attach(QIODevice* device);
  // Bytes and the end of the stream, by hand (tests, the in-app demo link).
  void feed(const QByteArray& chunk);
  void endStream();
  // Stops taking chunks and ends the stream: a waiting read fails at once.
  void cancel();

  // One whole frame (length field, marker and fields). `timeoutMs` bounds
  // each wait for more bytes, on the app clock; without it there is none.
  // One read at a time.
  QCoro::Task<QByteArray> readFrame(std::optional<qint64> timeoutMs = std::nullopt);

  qsizetype buffered() const;  // bytes received and not yet consumed
  void clearBuffer();
  bool hasEnded() const;

  struct Core;  // shared with a waiting read

 private:
  std::shared_ptr<Core> _core;
};

// The sheet's reading operation: without a reader it fails with
// TerminalSocketError "Sber terminal stream is not available".
QCoro::Task<QByteArray> readDirectSberFrame(SberFrameReader* reader, std::optional<qint64> timeoutMs = std::nullopt);

}  // namespace zelmora::bank
