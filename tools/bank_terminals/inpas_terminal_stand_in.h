#pragma once
// A loopback stand-in of an InPas SmartSale card terminal over TCP: frames of
// 0x02, a little-endian length, numbered fields and a CRC-16 (high byte
// first), and the one-byte ACK, NAK and EOT. Its frame code is its own. It
// records every request and control byte it receives; each operation code
// ("1" purchase, "4" refund, "26", "59", "63") can be scripted: approve or
// decline, NAK the request n times, interim messages, and how the reply is
// delivered (whole, split, glued to the ACK, silent). Its final replies carry
// fields 25, 39, 27 and the receipt text of field 90.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace zelmora::standin {

class InPasTerminalStandIn final : public QObject {
 public:
  enum class Delivery {
    normal,         // ACK, interim messages and the reply, each in its own write
    silent,         // nothing at all, not even an ACK
    ackOnly,        // ACK, then nothing
    dropMidFrame,   // ACK, then half of the reply, then the link is cut
    answerTwice,    // the reply twice
    splitChunks,    // the reply in pieces of a few bytes
    gluedToAck,     // ACK and the reply in one write
    badCrc,         // the reply with a wrong CRC, every time it is asked
  };
  struct Script {
    bool approve = true;
    bool withStatus = true;  // a final reply without field 39 when false
    Delivery delivery = Delivery::normal;
    int naks = 0;            // NAK the request this many times first
    int interimMessages = 0;
    // Field 39 and field 90 as given, in place of the usual ones.
    std::optional<QByteArray> status;
    std::optional<QByteArray> printData;
    // Three NAKs in one write, in place of the answer.
    bool nakBurst = false;
    // Field 14 of an approval as given (a refund under the payment's own RRN);
    // none: the next of the terminal's own numbers.
    std::optional<QByteArray> rrn;
  };
  struct Received {
    QByteArray frame;
    std::map<int, QByteArray> fields;
  };

  explicit InPasTerminalStandIn(QObject* parent = nullptr);
  ~InPasTerminalStandIn() override;

  quint16 listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
  quint16 port() const;
  void close();

  void setScript(const QString& operationCode, Script script);
  void queueScript(const QString& operationCode, Script script);
  // Put into the reply's print data and additional data, to show it never leaks.
  void setCardNumber(const QString& pan);
  // The terminal's own id, sent in field 27 of every final reply (as a real
  // terminal does); empty: field 27 echoes the request's, if any.
  void setTerminalId(const QString& id);

  QList<Received> requests() const;  // whole request frames with a good CRC
  QByteArray controlBytes() const;   // ACK, NAK and EOT received, in order
  int badFrames() const;
  int connections() const;
  void clear();

  // The stand-in's own frame of the fields (for tests that write replies by hand).
  static QByteArray frame(const QList<QPair<int, QByteArray>>& fields);
  static quint16 crc(const QByteArray& bytes);

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace zelmora::standin
