#pragma once
// A loopback stand-in of a network ESC/POS receipt printer. It keeps the
// bytes of every connection as they came, and can be told to fail the way a
// printer does: refuse connections, accept and never read, or close the
// connection after some bytes.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>

#include <memory>

namespace zelmora::standin {

class EscPosPrinter final : public QObject {
  Q_OBJECT
 public:
  enum class Mode {
    Print,        // read everything until the terminal closes
    Refuse,       // nothing listens: connections are refused
    NeverRead,    // accept, then read nothing (the terminal's flush stalls)
    CloseEarly,   // close the connection once closeAfterBytes have come
  };

  explicit EscPosPrinter(QObject* parent = nullptr);
  ~EscPosPrinter() override;

  // Listens on a loopback address (port 0 picks a free one); returns the
  // port, or 0 when it cannot listen.
  quint16 listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
  quint16 port() const;
  void close();

  // Refuse stops listening (the port stays reserved for a later mode).
  void setMode(Mode mode);
  Mode mode() const;
  void setCloseAfterBytes(qint64 bytes);

  // The bytes of every connection, in order of arrival, including one still open.
  QList<QByteArray> jobs() const;
  // Connections that have ended (closed by either side).
  int finishedJobs() const;
  int connections() const;
  void clearJobs();

 Q_SIGNALS:
  // A connection ended; `index` is its place in jobs().
  void jobFinished(int index);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace zelmora::standin
