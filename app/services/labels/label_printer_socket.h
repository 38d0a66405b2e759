#pragma once
// One raw TCP connection to a label printer, with its time limits on the app
// clock and the one slot for a pending status request: the first byte of the
// next chunk that arrives answers it.

#include "utils/task_fwd.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace zelmora::labels {

class LabelPrinterSocket final {
 public:
  LabelPrinterSocket();
  // Destroys the connection.
  ~LabelPrinterSocket();
  LabelPrinterSocket(const LabelPrinterSocket&) = delete;
  LabelPrinterSocket& operator=(const LabelPrinterSocket&) = delete;

  // Fails with LabelConnectionException when the printer refuses, cannot be
  // reached or has not answered within `timeoutMs`.
  QCoro::Task<void> connectTo(QString host, quint16 port, qint64 timeoutMs);
  // One call is one write.
  void write(const QByteArray& bytes);
  // Waits until every written byte has gone out; LabelConnectionException
  // when the connection breaks first.
  QCoro::Task<void> flush();

  // Incoming bytes answer status requests from now on, until stopListening.
  void startListening();
  void stopListening();
  // Opens a new pending request in the slot (replacing an older one).
  void openStatusRequest();
  // The answer of the pending request: its status byte. Fails with the
  // connection's error, with "Принтер разорвал соединение" when the printer
  // closes the connection, and with "Принтер не отвечает" after `timeoutMs`.
  QCoro::Task<quint8> statusAnswer(qint64 timeoutMs);

  // Closes the connection in order; a failure of the close is ignored.
  void close();
  // Drops the connection at once.
  void destroy();
  bool isConnected() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> _impl;
};

}  // namespace zelmora::labels
