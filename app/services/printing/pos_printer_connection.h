#pragma once
// One raw TCP connection to a network receipt printer: connect within 5 s,
// flush what was written within 10 s, close within 5 s. Every step answers
// false on failure; the socket is released with the object.

#include "utils/task_fwd.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QTcpSocket;

namespace zelmora::printing {

class PosPrinterConnection final {
 public:
  static constexpr int connectTimeoutMs = 5000;
  static constexpr int flushTimeoutMs = 10000;
  static constexpr int closeTimeoutMs = 5000;

  PosPrinterConnection();
  ~PosPrinterConnection();
  PosPrinterConnection(const PosPrinterConnection&) = delete;
  PosPrinterConnection& operator=(const PosPrinterConnection&) = delete;

  QCoro::Task<bool> connectTo(QString host, quint16 port);
  // Hands the bytes to the socket and waits until all of them are sent.
  QCoro::Task<bool> writeAndFlush(QByteArray bytes);
  // Hands the bytes to the socket at once, without waiting (a job written as
  // it is built); false when the socket is not connected.
  bool write(const QByteArray& bytes);
  // Waits within the flush time-out until everything written is sent.
  QCoro::Task<bool> flush();
  QCoro::Task<bool> close();
  // Drops the connection at once (after a failure).
  void abort();

 private:
  std::unique_ptr<QTcpSocket> _socket;
  bool _failed = false;  // a socket error before our own close
};

}  // namespace zelmora::printing
