#pragma once
// A loopback stand-in of a Sber card terminal speaking TTK2 over TCP. It
// records every frame it receives, keeps a log of the operations it ran by
// request id (whatever became of the client), and answers status queries,
// cancellations and totals from that log. Each operation ("PUR", "REF",
// "VOI", "SRV") can be scripted: approve or decline, and how the answer is
// delivered (silence, a link dropped mid-frame, twice, in split chunks,
// glued to the interim message, or with another request id, ERN or sender).

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace zelmora::standin {

class SberTerminalStandIn final : public QObject {
 public:
  enum class Delivery {
    normal,          // interim messages, then the answer, each in its own write
    silent,          // nothing at all; the operation is still logged
    dropMidFrame,    // half of the answer, then the link is cut
    answerTwice,     // the answer, then the same again
    splitChunks,     // the answer in pieces of a few bytes
    glued,           // the interim messages and the answer in one write
    otherRequestId,  // the answer carries the request id + 1
    otherErn,        // the answer carries another ERN
    otherSender,     // the answer carries another sender id
    interimOnly,     // the interim messages, then nothing; the operation is still logged
  };
  struct Script {
    bool approve = true;
    Delivery delivery = Delivery::normal;
    int interimMessages = 0;
    QString errorCode;  // A5 of a declined answer ("4311", ...)
    QString responseCode;  // 9B of a declined answer; empty: "05"
    // Tag 1F7C and 1F71 of the interim messages; a null text leaves the tag out.
    QString interimTimeout = QStringLiteral("60");
    QString interimText = QStringLiteral("Вставьте или приложите карту");
  };
  struct Operation {
    quint32 requestId = 0;
    QString operation;  // "PUR", "REF", "VOI"
    QString ern;
    qint64 amountKopecks = 0;
    bool approved = false;
    bool cancelled = false;
    QString rrn;
    QString authCode;
    QString originalRrn;  // tag 18 of the request
  };
  struct Received {
    QByteArray frame;
    QString operation;                           // tag 01
    std::map<QString, QByteArray> tags;          // upper-case hex tag → value bytes (first of each)
  };

  explicit SberTerminalStandIn(QObject* parent = nullptr);
  ~SberTerminalStandIn() override;

  quint16 listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
  quint16 port() const;
  void close();

  // The script of every later operation of that code; queued ones are used once each first.
  void setScript(const QString& operation, Script script);
  void queueScript(const QString& operation, Script script);
  // Printed into the answer's receipt tag (unnamed by the protocol) to show it never leaks.
  void setCardNumber(const QString& pan);
  void setTerminalNumber(const QString& number);
  void setMerchantId(const QString& id);

  QList<Received> received() const;
  int connections() const;
  QList<Operation> operations() const;
  std::optional<Operation> operation(quint32 requestId) const;
  void clear();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace zelmora::standin
