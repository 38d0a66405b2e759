#include "bank_terminals/inpas_terminal_stand_in.h"

#include "bank_terminals/script_book.h"
#include "bank_terminals/spaced_writes.h"
#include "common/http_stand_in.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <array>

namespace zelmora::standin {

namespace {

constexpr char stx = 0x02;
constexpr char ack = 0x06;
constexpr char nak = 0x15;
constexpr char eot = 0x04;

// CRC-16/UMTS by table, unlike the app's bit loop.
const std::array<quint16, 256>& crcTable() {
  static const std::array<quint16, 256> table = [] {
    std::array<quint16, 256> t{};
    for (int i = 0; i < 256; ++i) {
      quint16 r = quint16(i << 8);
      for (int b = 0; b < 8; ++b) r = (r & 0x8000) ? quint16((r << 1) ^ 0x8005) : quint16(r << 1);
      t[size_t(i)] = r;
    }
    return t;
  }();
  return table;
}

// Windows-1251, as the terminal's texts travel; the Cyrillic letters and ASCII are enough here.
QByteArray windows1251(const QString& text) {
  QByteArray out;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
      out += char(u);
    } else if (u >= 0x410 && u <= 0x44F) {
      out += char(0xC0 + (u - 0x410));
    } else if (u == 0x401) {
      out += char(0xA8);
    } else if (u == 0x451) {
      out += char(0xB8);
    } else {
      out += '?';
    }
  }
  return out;
}

// The receipt lines of the service operations: "<n>^<name>^<text>~" each.
QByteArray serviceReceipt(const QByteArray& operation) {
  if (operation == "26") return windows1251(QStringLiteral("0^TEST^ТЕСТ СВЯЗИ~1^RESULT^\nСвязь с банком установлена~"));
  if (operation == "59") return windows1251(QStringLiteral("0^TOTALS^СВЕРКА ИТОГОВ~1^RESULT^\nИтоги совпали~"));
  if (operation == "63") return windows1251(QStringLiteral("0^REPORT^ОТЧЁТ ПО ОПЕРАЦИЯМ~1^RESULT^\nОпераций: 0~"));
  return {};
}

}  // namespace

quint16 InPasTerminalStandIn::crc(const QByteArray& bytes) {
  quint16 r = 0;
  for (char c : bytes) r = quint16((r << 8) ^ crcTable()[size_t(((r >> 8) ^ quint8(c)) & 0xFF)]);
  return r;
}

QByteArray InPasTerminalStandIn::frame(const QList<QPair<int, QByteArray>>& fields) {
  QByteArray body;
  for (const auto& [number, value] : fields) {
    body += char(number);
    body += char(value.size() & 0xFF);
    body += char((value.size() >> 8) & 0xFF);
    body += value;
  }
  QByteArray out;
  out += stx;
  out += char(body.size() & 0xFF);
  out += char((body.size() >> 8) & 0xFF);
  out += body;
  const quint16 c = crc(out);
  out += char(c >> 8);
  out += char(c & 0xFF);
  return out;
}

struct InPasTerminalStandIn::Impl {
  QTcpServer server;
  ScriptBook<Script> scripts;
  std::map<QTcpSocket*, int> naksLeft;  // per connection, for the request in hand
  std::map<QTcpSocket*, Script> current;
  SilentLinks silences;  // requests left unanswered on purpose
  QList<Received> requests;
  QByteArray controls;
  int bad = 0;
  int connections = 0;
  QString cardNumber;
  QString terminalId;
  int nextRrn = 1;

  QByteArray reply(const Script& script, const std::map<int, QByteArray>& request) {
    QList<QPair<int, QByteArray>> f;
    const QByteArray op = request.count(25) ? request.at(25) : QByteArray("1");
    f.push_back({25, op});
    if (script.withStatus) f.push_back({39, script.status ? *script.status : script.approve ? QByteArray("1") : QByteArray("53")});
    if (script.approve) {
      f.push_back({14, script.rrn ? *script.rrn : QStringLiteral("5%1").arg(nextRrn, 11, 10, QLatin1Char('0')).toLatin1()});
      f.push_back({13, QStringLiteral("B%1").arg(nextRrn, 5, 10, QLatin1Char('0')).toLatin1()});
      ++nextRrn;
    }
    if (!terminalId.isEmpty()) {
      f.push_back({27, terminalId.toLatin1()});
    } else if (request.count(27)) {
      f.push_back({27, request.at(27)});
    }
    const QByteArray pan = cardNumber.toLatin1();
    f.push_back({19, pan.isEmpty() ? QByteArray("OK") : QByteArray("PAN ") + pan});
    QByteArray print = "0^TOTAL^" + (request.count(0) ? request.at(0) : QByteArray("0")) + "~";
    if (!pan.isEmpty()) print += "1^CARD^" + pan + "~";
    const QByteArray service = script.approve ? serviceReceipt(op) : QByteArray();
    f.push_back({90, script.printData ? *script.printData : !service.isEmpty() ? service : print});
    return frame(f);
  }

  void onRequest(QTcpSocket* socket, const QByteArray& whole) {
    silences.answering(socket);
    Received r;
    r.frame = whole;
    const int n = int(whole.size()) - 2;
    int i = 3;
    while (i + 3 <= n) {
      const int number = quint8(whole.at(i));
      const int len = quint8(whole.at(i + 1)) | (quint8(whole.at(i + 2)) << 8);
      if (i + 3 + len > n) break;
      r.fields[number] = whole.mid(i + 3, len);
      i += 3 + len;
    }
    requests.push_back(r);
    const QString op = QString::fromLatin1(r.fields.count(25) ? r.fields.at(25) : QByteArray());
    if (!current.count(socket)) {
      current[socket] = scripts.take(op);
      naksLeft[socket] = current[socket].naks;
    }
    const Script script = current[socket];
    if (naksLeft[socket] > 0) {
      --naksLeft[socket];
      writeSpaced(socket, {QByteArray(1, nak)}, 0);
      return;
    }
    current.erase(socket);  // the next request on this link takes the next script
    if (script.nakBurst) {
      writeSpaced(socket, {QByteArray(3, nak)}, 0);
      return;
    }
    QList<QByteArray> pieces;
    QByteArray final = reply(script, r.fields);
    if (script.delivery == Delivery::badCrc) final[final.size() - 1] = char(final.at(final.size() - 1) ^ 0x5A);
    QList<QByteArray> interim;
    for (int k = 0; k < script.interimMessages; ++k) interim.push_back(frame({{25, QByteArray("53")}}));
    switch (script.delivery) {
      case Delivery::silent:
        silences.keep(socket);
        return;
      case Delivery::ackOnly:
        writeSpaced(socket, {QByteArray(1, ack)}, 0);
        silences.keep(socket);
        return;
      case Delivery::dropMidFrame:
        writeSpaced(socket, QList<QByteArray>{QByteArray(1, ack)} + interim + QList<QByteArray>{final.left(final.size() / 2)}, 10, true);
        return;
      case Delivery::answerTwice:
        writeSpaced(socket, QList<QByteArray>{QByteArray(1, ack)} + interim + QList<QByteArray>{final, final}, 10);
        return;
      case Delivery::splitChunks: {
        pieces.push_back(QByteArray(1, ack));
        pieces += interim;
        for (qsizetype k = 0; k < final.size(); k += 4) pieces.push_back(final.mid(k, 4));
        writeSpaced(socket, pieces, 3);
        return;
      }
      case Delivery::gluedToAck: {
        QByteArray all(1, ack);
        for (const QByteArray& b : interim) all += b;
        writeSpaced(socket, {all + final}, 0);
        return;
      }
      case Delivery::badCrc: {
        pieces.push_back(QByteArray(1, ack));
        pieces += interim;
        for (int k = 0; k < 3; ++k) pieces.push_back(final);
        writeSpaced(socket, pieces, 20);
        return;
      }
      default:
        writeSpaced(socket, QList<QByteArray>{QByteArray(1, ack)} + interim + QList<QByteArray>{final}, 10);
    }
  }

  void onBytes(QTcpSocket* socket, QByteArray& buffer) {
    while (!buffer.isEmpty()) {
      if (buffer.at(0) != stx) {
        const char c = buffer.at(0);
        if (c == ack || c == nak || c == eot) controls += c;
        buffer.remove(0, 1);
        continue;
      }
      if (buffer.size() < 3) return;
      const int len = quint8(buffer.at(1)) | (quint8(buffer.at(2)) << 8);
      if (buffer.size() < len + 5) return;
      const QByteArray whole = buffer.left(len + 5);
      buffer.remove(0, len + 5);
      const quint16 c = crc(whole.left(len + 3));
      if (quint8(whole.at(len + 3)) != (c >> 8) || quint8(whole.at(len + 4)) != (c & 0xFF)) {
        ++bad;
        writeSpaced(socket, {QByteArray(1, nak)}, 0);
        continue;
      }
      onRequest(socket, whole);
    }
  }
};

InPasTerminalStandIn::InPasTerminalStandIn(QObject* parent) : QObject(parent), _impl(std::make_unique<Impl>()) {
  QObject::connect(&_impl->server, &QTcpServer::newConnection, this, [this]() {
    while (QTcpSocket* socket = _impl->server.nextPendingConnection()) {
      ++_impl->connections;
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
        *buffer += socket->readAll();
        _impl->onBytes(socket, *buffer);
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket]() {
        _impl->current.erase(socket);
        _impl->naksLeft.erase(socket);
        socket->deleteLater();
      });
    }
  });
}

// Links still open end first: their end reaches the per-link state, which must still be there.
InPasTerminalStandIn::~InPasTerminalStandIn() { qDeleteAll(_impl->server.findChildren<QTcpSocket*>()); }

quint16 InPasTerminalStandIn::listen(const QHostAddress& address, quint16 port) {
  if (!_impl->server.listen(address, port)) return 0;
  return _impl->server.serverPort();
}

quint16 InPasTerminalStandIn::port() const { return _impl->server.serverPort(); }
void InPasTerminalStandIn::close() { _impl->server.close(); }
void InPasTerminalStandIn::setScript(const QString& operationCode, Script script) {
  _impl->scripts.set(operationCode, script);
}
void InPasTerminalStandIn::queueScript(const QString& operationCode, Script script) {
  _impl->scripts.queue(operationCode, script);
}
void InPasTerminalStandIn::setCardNumber(const QString& pan) { _impl->cardNumber = pan; }
void InPasTerminalStandIn::setTerminalId(const QString& id) { _impl->terminalId = id; }
QList<InPasTerminalStandIn::Received> InPasTerminalStandIn::requests() const { return _impl->requests; }
QByteArray InPasTerminalStandIn::controlBytes() const { return _impl->controls; }
int InPasTerminalStandIn::badFrames() const { return _impl->bad; }
int InPasTerminalStandIn::connections() const { return _impl->connections; }

void InPasTerminalStandIn::clear() {
  _impl->requests.clear();
  _impl->controls.clear();
  _impl->bad = 0;
  _impl->connections = 0;
}

}  // namespace zelmora::standin
