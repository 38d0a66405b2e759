/*
 * Plays the terminal side of a framed TCP protocol. The constructor's socket handlers collect
 * bytes into whole frames and pass each to onFrame, which records it, takes the script for its
 * operation code, updates the operation log and composes the answer fields. The deliver method
 * then encodes those fields and sends, distorts or withholds them as the script says. Since the
 * log is updated before delivery, an operation whose answer is lost can still be queried,
 * cancelled or counted over a later connection. All of this state lives in Impl and is shared by
 * every connection.
 */
#include "bank_terminals/sber_terminal_stand_in.h"

#include "bank_terminals/script_book.h"
#include "bank_terminals/spaced_writes.h"
#include "bank_terminals/ttk_wire.h"
#include "common/http_stand_in.h"

#include <QTcpServer>
#include <QTcpSocket>


namespace zelmora::standin {

namespace {

using ttk::Field;

Field textField(const char* hex, const QString& text) { return {ttk::tag(hex), ttk::cp1251(text)}; }

// An absent tag becomes a null string, which matches no operation code and converts to 0 as an
// amount.
QString latin(const std::optional<QByteArray>& bytes) {
  return bytes ? QString::fromLatin1(*bytes) : QString();
}

}  // namespace

struct SberTerminalStandIn::Impl {
  QTcpServer server;
  ScriptBook<Script> scripts;
  QList<Received> received;
  int connections = 0;
  std::map<quint32, Operation> operations;
  // Request ids in the order they were first logged, since the map sorts by id. Each id here must
  // have an entry in the map: operations() looks it up with at(), which throws if it is missing.
  QList<quint32> order;
  QString cardNumber;
  QString terminalNumber = QStringLiteral("00912345");
  QString merchantId = QStringLiteral("780000000001");
  int nextRrn = 1;
  SilentLinks silences;  // requests left unanswered on purpose

  // A repeated request id overwrites the earlier record but keeps its place in the order. Requests
  // without a usable id all share the key 0.
  void log(const Operation& op) {
    if (!operations.count(op.requestId)) order.push_back(op.requestId);
    operations[op.requestId] = op;
  }

  QList<Field> head(const QString& kind, const QString& ern) const {
    return {textField("81", kind), textField("82", QStringLiteral("zelmoraPOS")), textField("83", ern)};
  }

  QByteArray interim(const QString& ern, quint32 id, const Script& script) const {
    QList<Field> f = head(QStringLiteral("INF"), ern);
    f.push_back({ttk::tag("5F0A"), ttk::idBytes(id)});
    f.push_back(textField("1F70", QStringLiteral("1")));
    // The test is for null, not empty: an empty but non-null text still sends the tag, with no
    // value.
    if (!script.interimText.isNull()) f.push_back(textField("1F71", script.interimText));
    if (!script.interimTimeout.isNull()) f.push_back(textField("1F7C", script.interimTimeout));
    f.push_back(textField("9D", terminalNumber));
    f.push_back(textField("90", merchantId));
    return ttk::replyFrame(f);
  }

  QString slip(const QString& title) const {
    QString text = title;
    if (!cardNumber.isEmpty()) text += QStringLiteral("\nКарта: ") + cardNumber;
    return text;
  }

  void onFrame(QTcpSocket* socket, const QByteArray& frame) {
    silences.answering(socket);
    const auto fields = ttk::readFields(frame);
    Received r;
    r.frame = frame;
    if (fields) {
      for (const Field& f : *fields) {
        const QString key = QString::fromLatin1(f.first.toHex()).toUpper();
        // The first occurrence of a repeated tag wins.
        if (!r.tags.count(key)) r.tags[key] = f.second;
      }
      r.operation = latin(ttk::value(*fields, "01"));
    }
    // Recorded before the check below, so a frame whose fields cannot be read still shows up in
    // received(), though it gets no answer and takes no script.
    received.push_back(r);
    if (!fields) return;
    const QString op = r.operation;
    const QString ern = latin(ttk::value(*fields, "03"));
    std::optional<quint32> id;
    // The id is four bytes, least significant first: 01 02 00 00 gives 1 + 2 * 256 = 513. Any
    // other length leaves the id unset, which is not the same as an id of 0 until value_or(0)
    // merges them.
    if (auto raw = ttk::value(*fields, "5F0A"); raw && raw->size() == 4) {
      quint32 v = 0;
      for (int i = 0; i < 4; ++i) v |= quint32(quint8(raw->at(i))) << (8 * i);
      id = v;
    }
    const Script script = scripts.take(op);
    QList<QByteArray> before;
    QList<Field> answer;
    if (op == u"PUR" || op == u"REF") {
      Operation o;
      o.requestId = id.value_or(0);
      o.operation = op;
      o.ern = ern;
      o.amountKopecks = latin(ttk::value(*fields, "04")).toLongLong();
      o.approved = script.approve;
      o.originalRrn = latin(ttk::value(*fields, "18"));
      if (o.approved) {
        // With nextRrn at 1 this gives 400000000001 and A00001. A declined operation keeps both
        // fields empty and leaves the counter alone.
        o.rrn = QStringLiteral("4%1").arg(nextRrn, 11, 10, QLatin1Char('0'));
        o.authCode = QStringLiteral("A%1").arg(nextRrn, 5, 10, QLatin1Char('0'));
        ++nextRrn;
      }
      // Must come before delivery, so that a silent or cut answer still leaves a record for a
      // status query to find.
      log(o);
      for (int i = 0; i < script.interimMessages; ++i) before.push_back(interim(ern, o.requestId, script));
      answer = head(op, ern);
      answer.push_back({ttk::tag("5F0A"), ttk::idBytes(o.requestId)});
      answer.push_back(textField("A1", o.approved ? QStringLiteral("Y") : QStringLiteral("N")));
      answer.push_back(textField("9B", o.approved ? QStringLiteral("00") : QStringLiteral("05")));
      answer.push_back(textField("A5", o.approved ? QStringLiteral("0") : script.errorCode));
      answer.push_back(textField("A0", o.approved ? QStringLiteral("ОДОБРЕНО") : QStringLiteral("ОТКАЗ")));
      if (o.approved) {
        answer.push_back(textField("98", o.rrn));
        answer.push_back(textField("8C", o.authCode));
      }
      answer.push_back(textField("84", QString::number(o.amountKopecks)));
      answer.push_back(textField("9D", terminalNumber));
      answer.push_back(textField("90", merchantId));
      answer.push_back(textField("1F1A", slip(QStringLiteral("ЧЕК ОПЛАТЫ"))));
    } else if (op == u"VOI") {
      const QString rrn = latin(ttk::value(*fields, "18"));
      // Looks for a live original by its reference number. Approved cancellations copy that number
      // into their own record, hence the exclusion of VOI. The pointer stays valid while the map
      // is unchanged in size, and std::map insertions do not move existing entries either.
      Operation* target = nullptr;
      for (auto& [key, o] : operations) {
        if (o.rrn == rrn && o.approved && !o.cancelled && o.operation != u"VOI") target = &o;
      }
      const bool ok = script.approve && target;
      // The original keeps its approved flag; cancelled alone takes it out of the totals and turns
      // its status answer negative. A second cancellation with the same number then finds no
      // target.
      if (ok) target->cancelled = true;
      Operation v;
      v.requestId = id.value_or(0);
      v.operation = op;
      v.ern = ern;
      v.amountKopecks = latin(ttk::value(*fields, "04")).toLongLong();
      v.approved = ok;
      v.originalRrn = rrn;
      if (ok) {
        v.rrn = rrn;
        // Draws on the same counter as purchases and refunds: a purchase that took 1 is followed
        // by a cancellation with V00002, and the next approval uses 3.
        v.authCode = QStringLiteral("V%1").arg(nextRrn++, 5, 10, QLatin1Char('0'));
      }
      log(v);
      answer = head(op, ern);
      answer.push_back({ttk::tag("5F0A"), ttk::idBytes(v.requestId)});
      answer.push_back(textField("A1", ok ? QStringLiteral("Y") : QStringLiteral("N")));
      answer.push_back(textField("9B", ok ? QStringLiteral("00")
                                          : (script.responseCode.isEmpty() ? QStringLiteral("05") : script.responseCode)));
      answer.push_back(textField("A5", ok ? QStringLiteral("0") : (script.errorCode.isEmpty() ? QStringLiteral("4311") : script.errorCode)));
      if (ok) {
        answer.push_back(textField("98", v.rrn));
        answer.push_back(textField("8C", v.authCode));
      }
      answer.push_back(textField("9D", terminalNumber));
      answer.push_back(textField("90", merchantId));
    } else if (op == u"SRV" && latin(ttk::value(*fields, "1A")) == u"B") {
      bool okId = false;
      // The id being asked about arrives as hexadecimal text, unlike the binary id in 5F0A: "1F"
      // means 31. Text that does not parse is handled like an id that was never logged.
      const quint32 asked = latin(ttk::value(*fields, "17")).toUInt(&okId, 16);
      const auto it = okId ? operations.find(asked) : operations.end();
      answer = head(op, ern);
      // An unknown id and a declining script give the same answer, without the amount or response
      // code that a found operation carries.
      if (it == operations.end() || !script.approve) {
        answer.push_back(textField("A1", QStringLiteral("N")));
        answer.push_back(textField("A5", script.errorCode.isEmpty() ? QStringLiteral("4311") : script.errorCode));
      } else {
        const Operation& o = it->second;
        // For a declined or cancelled operation the query itself succeeds, so A5 is "0" while A1
        // is "N" and 9B is "05".
        const bool good = o.approved && !o.cancelled;
        answer.push_back(textField("A1", good ? QStringLiteral("Y") : QStringLiteral("N")));
        answer.push_back(textField("9B", good ? QStringLiteral("00") : QStringLiteral("05")));
        answer.push_back(textField("A5", QStringLiteral("0")));
        if (good) {
          answer.push_back(textField("98", o.rrn));
          answer.push_back(textField("8C", o.authCode));
        }
        answer.push_back(textField("84", QString::number(o.amountKopecks)));
      }
      answer.push_back(textField("9D", terminalNumber));
      answer.push_back(textField("90", merchantId));
    } else if (op == u"SRV") {
      // Counts approved purchases that were not cancelled; refunds are not subtracted. Purchases
      // of 10000 and 5000 kopecks with the second cancelled give a count of 1 and a sum of 10000.
      // The figures are printed even when the script declines the totals.
      int approved = 0;
      qint64 sum = 0;
      for (const auto& [key, o] : operations) {
        if (o.operation == u"PUR" && o.approved && !o.cancelled) {
          ++approved;
          sum += o.amountKopecks;
        }
      }
      answer = head(op, ern);
      answer.push_back(textField("A1", script.approve ? QStringLiteral("Y") : QStringLiteral("N")));
      answer.push_back(textField("9B", script.approve ? QStringLiteral("00") : QStringLiteral("05")));
      answer.push_back(textField("A5", script.approve ? QStringLiteral("0") : script.errorCode));
      answer.push_back(textField("A0", script.approve ? QStringLiteral("Итоги совпали") : QStringLiteral("Ошибка сверки")));
      answer.push_back(textField("1F1A", QStringLiteral("СВЕРКА ИТОГОВ\nОплат: %1\nСумма: %2").arg(approved).arg(sum)));
      answer.push_back(textField("9D", terminalNumber));
      answer.push_back(textField("90", merchantId));
    } else {
      // An unrecognised code is refused without being logged, though its script's delivery mode
      // still applies.
      answer = head(op, ern);
      answer.push_back(textField("A1", QStringLiteral("N")));
      answer.push_back(textField("A5", QStringLiteral("9999")));
    }
    deliver(socket, script.delivery, before, answer, id);
  }

  void deliver(QTcpSocket* socket, Delivery delivery, const QList<QByteArray>& before, QList<Field> answer,
               std::optional<quint32> id) {
    // The changes are made to the fields before encoding, so the frame is built from the altered
    // values. Only a tag that is present can change: status and totals answers carry no 5F0A, so
    // otherRequestId leaves their content as it was.
    for (Field& f : answer) {
      if (delivery == Delivery::otherRequestId && f.first == ttk::tag("5F0A")) f.second = ttk::idBytes(id.value_or(0) + 1);
      if (delivery == Delivery::otherErn && f.first == ttk::tag("83")) f.second = ttk::cp1251(QStringLiteral("OTHER-ERN"));
      if (delivery == Delivery::otherSender && f.first == ttk::tag("82")) f.second = ttk::cp1251(QStringLiteral("otherPOS"));
    }
    const QByteArray frame = ttk::replyFrame(answer);
    switch (delivery) {
      case Delivery::silent:
        silences.keep(socket);
        return;
      case Delivery::interimOnly:
        writeSpaced(socket, before, 10);
        silences.keep(socket);
        return;
      case Delivery::dropMidFrame:
        // Interim messages go out whole and only the final frame is halved, rounding down: 41
        // bytes become 20.
        writeSpaced(socket, before + QList<QByteArray>{frame.left(frame.size() / 2)}, 10, true);
        return;
      case Delivery::answerTwice:
        writeSpaced(socket, before + QList<QByteArray>{frame, frame}, 10);
        return;
      case Delivery::splitChunks: {
        QList<QByteArray> pieces = before;
        // Interim messages stay whole, while the answer is cut every 3 bytes; 8 bytes become
        // pieces of 3, 3 and 2.
        for (qsizetype i = 0; i < frame.size(); i += 3) pieces.push_back(frame.mid(i, 3));
        writeSpaced(socket, pieces, 2);
        return;
      }
      case Delivery::glued: {
        // Without interim messages this is simply the answer in one write.
        QByteArray all;
        for (const QByteArray& b : before) all += b;
        writeSpaced(socket, {all + frame}, 0);
        return;
      }
      default:
        writeSpaced(socket, before + QList<QByteArray>{frame}, 10);
        // A frame the app drops as another's: the answer it waits for never comes.
        if (delivery == Delivery::otherRequestId || delivery == Delivery::otherErn || delivery == Delivery::otherSender)
          silences.keep(socket);
    }
  }
};

// Each connection gets its own buffer, held by the readyRead handler's shared pointer, so partial
// frames from different clients never mix. The socket is the handler's context object, so the
// connection goes away with the socket.
SberTerminalStandIn::SberTerminalStandIn(QObject* parent) : QObject(parent), _impl(std::make_unique<Impl>()) {
  QObject::connect(&_impl->server, &QTcpServer::newConnection, this, [this]() {
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = _impl->server.nextPendingConnection()) {
      ++_impl->connections;
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
        *buffer += socket->readAll();
        // TCP keeps no message boundaries, so one read may hold part of a frame or several frames.
        // The first two bytes give the payload length, high byte first: 01 2C means 300, a frame
        // of 302 bytes with its prefix. An incomplete frame stays in the buffer until more data
        // arrives.
        while (buffer->size() >= 2) {
          const int n = (quint8(buffer->at(0)) << 8) | quint8(buffer->at(1));
          if (buffer->size() < n + 2) break;
          const QByteArray frame = buffer->left(n + 2);
          buffer->remove(0, n + 2);
          _impl->onFrame(socket, frame);
        }
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
SberTerminalStandIn::~SberTerminalStandIn() = default;

// Port 0 lets the system choose a free port, and the return value is the one actually bound. A
// return of 0 means listening failed.
quint16 SberTerminalStandIn::listen(const QHostAddress& address, quint16 port) {
  if (!_impl->server.listen(address, port)) return 0;
  return _impl->server.serverPort();
}

quint16 SberTerminalStandIn::port() const { return _impl->server.serverPort(); }
void SberTerminalStandIn::close() { _impl->server.close(); }
void SberTerminalStandIn::setScript(const QString& operation, Script script) { _impl->scripts.set(operation, script); }
void SberTerminalStandIn::queueScript(const QString& operation, Script script) {
  _impl->scripts.queue(operation, script);
}
void SberTerminalStandIn::setCardNumber(const QString& pan) { _impl->cardNumber = pan; }
void SberTerminalStandIn::setTerminalNumber(const QString& number) { _impl->terminalNumber = number; }
void SberTerminalStandIn::setMerchantId(const QString& id) { _impl->merchantId = id; }
QList<SberTerminalStandIn::Received> SberTerminalStandIn::received() const { return _impl->received; }
int SberTerminalStandIn::connections() const { return _impl->connections; }

// Returns copies, so later cancellations do not show in a list already taken.
QList<SberTerminalStandIn::Operation> SberTerminalStandIn::operations() const {
  QList<Operation> out;
  for (quint32 id : _impl->order) out.push_back(_impl->operations.at(id));
  return out;
}

std::optional<SberTerminalStandIn::Operation> SberTerminalStandIn::operation(quint32 requestId) const {
  const auto it = _impl->operations.find(requestId);
  if (it == _impl->operations.end()) return std::nullopt;
  return it->second;
}

// Empties the records but keeps scripts, card and terminal settings, and nextRrn, so reference
// numbers issued afterwards do not repeat earlier ones. The map and the order list must be cleared
// together.
void SberTerminalStandIn::clear() {
  _impl->received.clear();
  _impl->operations.clear();
  _impl->order.clear();
  _impl->connections = 0;
}

}  // namespace zelmora::standin
