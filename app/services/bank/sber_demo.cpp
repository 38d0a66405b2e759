/*
 * Simulates a Sber card terminal over loopback TCP and opens the client end of a Sber exchange,
 * either to that simulation or to a device's own address. A server is kept for each store prefix,
 * and _serve ties an accepted socket to a shared Connection. _onData cuts frames out of the
 * incoming bytes, and _serve_handle decodes them and answers a status query, a purchase or a
 * reversal. Records in the store box link these paths: a purchase is saved before it is answered,
 * so a query or reversal on a later connection still finds it. _serve_close ends a connection and
 * may cancel its waiting purchase.
 */
#include "services/bank/sber_demo.h"

#include "records/printer_device.h"
#include "services/bank/bank_errors.h"
#include "services/bank/bank_terminal_service.h"
#include "services/cloud/http_types.h"
#include "services/session/session_keys.h"
#include "services/session/session_store.h"
#include "services/store/hive_write_protector.h"
#include "services/store/store.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/loopback_only.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorotask.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace zelmora::bank {

namespace {

constexpr auto sberDemoTerminalNumber = "99990002";
constexpr auto sberDemoMerchantId = "ZM2TEST00002";
constexpr auto sberDemoAuthCode = "TEST02";

// Pads with leading zeros to 12 digits, so 10000 becomes 000000010000. The width is a minimum: a
// longer value keeps all its digits.
QString demoPadded(qint64 value) { return QStringLiteral("%1").arg(value, 12, 10, QLatin1Char('0')); }

// Callers must check for null. _load then reports no record, while _save throws BoxClosedError.
store::Box* demoBox() { return store::openedBox(store::boxes::cloudInformationBox); }

// A missing field reads as empty text, so a status comparison on a damaged record fails quietly
// instead of throwing.
QString demoText(const Json& record, const char* key) { return json::lenientText(record, key).value_or(QString()); }

// A missing or non-integer field reads as 0. For "due" that means a time long past, so a waiting
// record without it counts as paid in _load.
qint64 demoInt(const Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

// The amounts that rehearse each outcome, in kopecks.
constexpr qint64 demoDeclinedFunds = 10000;
constexpr qint64 demoDeclinedBank = 20000;
// The purchase is stored as paid, then the link closes before any reply, so the client learns the
// result only through a status query.
constexpr qint64 demoPaidThenDropped = 30000;
// Waits 360000 ms, and closing the connection does not cancel it: the purchase still turns paid
// once its due time passes.
constexpr qint64 demoLongWait = 40000;
// Waits 180000 ms, and closing the connection before then turns the purchase into a cancelled one.
constexpr qint64 demoCancellableWait = 50000;
// Like demoPaidThenDropped, but for the next 60000 ms any frame for the same store prefix closes
// its connection too.
constexpr qint64 demoOutage = 60000;
// The purchase is stored as paid and only the interim message is sent. A reversal of this amount
// is stored as well, then the link drops unanswered.
constexpr qint64 demoNoFinalAnswer = 70000;
// The link closes before anything is stored, so a later status query finds no such operation and
// answers 4311.
constexpr qint64 demoDroppedAtOnce = 80000;
// The purchase is paid but gets no final answer on its connection. Its reversal is declined with
// 05 and leaves the purchase paid.
constexpr qint64 demoReversalRefused = 90000;

}  // namespace

// State of one accepted socket. _connections owns it, signal handlers hold it weakly, and a
// running coroutine holds it by shared pointer, so it can outlive its socket. Once closed is set,
// socket is null and nothing more is read or sent.
struct SberDemo::Connection {
  QTcpSocket* socket = nullptr;
  QString prefix;
  QByteArray buffer;
  std::optional<quint32> activePurchase;
  ClockTimer answerTimer;
  bool closed = false;
};

SberDemo& SberDemo::shared() {
  // Created on first use and kept for the whole run, with its servers.
  static SberDemo* demo = new SberDemo();
  return *demo;
}

SberDemo::SberDemo() : _service(std::make_unique<BankTerminalService>()) {}

SberDemo::~SberDemo() = default;

// Builds the record whose fields enabled later compares, so a change to the type, protocol,
// address or MAC here must be made there too. No id is assigned here.
std::shared_ptr<sales::PrinterDevice> SberDemo::discover(const QString& cloudPrefix, const QString& organizationId) {
  if (cloudPrefix != QLatin1String(sberDemoCloudPrefix)) return nullptr;
  auto device = std::make_shared<sales::PrinterDevice>();
  device->ipAddress = QString::fromLatin1(sberDemoHost);
  // connect asks the server it started for its port, so this number does not decide where the demo
  // listens.
  device->port = 8888;
  device->type = QStringLiteral("BANK_TERMINAL");
  device->cloudPrefix = cloudPrefix;
  device->bankTerminalProtocol = QStringLiteral("sber");
  device->name = QStringLiteral("Тестовый Сбер — без списания");
  device->model = device->name;
  device->macAddress = QString::fromLatin1(sberDemoMacAddress);
  device->organizationId = organizationId;
  device->communicationThroughTrellion = false;
  return device;
}

// All the fields must match here, while marked is content with either the MAC or the address. The
// session is read again on each call, so a connect after a change of cloud is judged by the new
// one.
bool SberDemo::enabled(const sales::PrinterDevice& device) {
  const auto sessionPrefix = session::SessionStore().text(session::key(session::keys::cloudPrefix));
  return sessionPrefix == QLatin1String(sberDemoCloudPrefix) &&
         device.cloudPrefix == QLatin1String(sberDemoCloudPrefix) && device.type == QStringLiteral("BANK_TERMINAL") &&
         device.bankTerminalProtocol == QStringLiteral("sber") &&
         device.macAddress == QLatin1String(sberDemoMacAddress) && device.ipAddress == QLatin1String(sberDemoHost);
}

// Either field is enough, so a record that matches only in part still goes to the demo and is
// refused there, instead of being dialled as a real terminal.
bool SberDemo::marked(const sales::PrinterDevice& device) {
  return device.macAddress == QLatin1String(sberDemoMacAddress) || device.ipAddress == QLatin1String(sberDemoHost);
}

// A device without an id falls back to its MAC: organization "org1" gives
// "sberDemo_org1_ZM2-SBER-DEMO_". The prefix keys both the servers and the stored records, so a
// device that gains an id starts with an empty history.
QString SberDemo::storePrefix(const sales::PrinterDevice& device) {
  return QStringLiteral("sberDemo_") + device.organizationId.value_or(QString()) + u'_' +
         device.id.value_or(QString::fromLatin1(sberDemoMacAddress)) + u'_';
}

std::optional<quint16> SberDemo::serverPort(const QString& prefix) const {
  const auto it = _servers.find(prefix);
  if (it == _servers.end()) return std::nullopt;
  return it->second->serverPort();
}

// Reuses the running server for the prefix or starts one, then connects a client socket to it. The
// caller owns the returned socket; the server keeps the other end.
QCoro::Task<std::unique_ptr<QTcpSocket>> SberDemo::connect(const sales::PrinterDevice& device) {
  if (!enabled(device)) throw TerminalSocketError(QString::fromLatin1(sberDemoRestrictedText));
  const QString prefix = storePrefix(device);
  auto it = _servers.find(prefix);
  if (it == _servers.end()) {
    // Listening is immediate here, so a second connect never sees a half-bound server.
    auto* server = new QTcpServer(this);
    // Port 0 lets the system choose a free port, so several demo servers can run side by side. The
    // failed server is deleted before the throw and is not entered in _servers, so the next
    // connect tries again.
    if (!server->listen(QHostAddress::LocalHost, 0)) {
      const QString why = server->errorString();
      delete server;
      throw TerminalSocketError(QStringLiteral("Test Sber could not listen: ") + why);
    }
    // One signal may stand for several pending connections, hence the loop until none is left. The
    // prefix is captured by value because the handler outlives this call.
    QObject::connect(server, &QTcpServer::newConnection, this, [this, server, prefix]() {
      while (QTcpSocket* accepted = server->nextPendingConnection()) _serve(accepted, prefix);
    });
    it = _servers.emplace(prefix, server).first;
  }
  const quint16 port = it->second->serverPort();
  auto socket = std::make_unique<QTcpSocket>();
  auto connecting = qCoro(socket.get()).connectToHost(QHostAddress(QHostAddress::LocalHost), port);
  const bool connected = co_await std::move(connecting);
  if (!connected) throw TerminalSocketError(QStringLiteral("Test Sber connection failed"));
  co_return socket;
}

// The handlers capture a weak pointer, so erasing the entry from _connections is enough to let the
// connection go once no coroutine uses it.
void SberDemo::_serve(QTcpSocket* socket, const QString& prefix) {
  auto connection = std::make_shared<Connection>();
  connection->socket = socket;
  connection->prefix = prefix;
  _connections[socket] = connection;
  std::weak_ptr<Connection> weak = connection;
  QObject::connect(socket, &QIODevice::readyRead, this, [this, weak]() {
    if (auto c = weak.lock()) _onData(c);
  });
  // An error and a disconnect can both be reported for the same socket. The closed flag turns the
  // second call into a no-op. The dropped Task does not stop the coroutine, which has already
  // started and runs on by itself.
  auto end = [this, weak]() {
    if (auto c = weak.lock()) auto task = _serve_close(c);
  };
  QObject::connect(socket, &QAbstractSocket::disconnected, this, end);
  QObject::connect(socket, &QAbstractSocket::errorOccurred, this, [end](QAbstractSocket::SocketError) { end(); });
}

void SberDemo::_onData(const std::shared_ptr<Connection>& connection) {
  if (connection->closed) return;
  connection->buffer += connection->socket->readAll();
  // One frame per data event; the bytes after it wait for the next one.
  if (connection->buffer.size() < 2) return;
  // The first two bytes are the length, high byte first, and do not count themselves: 01 2C gives
  // 256 + 44 + 2 = 302 bytes in all. The casts to quint8 keep bytes above 7F from turning
  // negative.
  const qsizetype whole = qsizetype(quint8(connection->buffer[0])) * 256 + quint8(connection->buffer[1]) + 2;
  if (connection->buffer.size() < whole) return;
  QByteArray frame = connection->buffer.left(whole);
  connection->buffer.remove(0, whole);
  auto task = _serve_handle(connection, std::move(frame));
}

// Callers may come back from a wait after the link has closed, so the check sits here and a late
// answer is simply dropped.
void SberDemo::_send(const std::shared_ptr<Connection>& connection, const QByteArray& frame) {
  if (!connection->closed && connection->socket) connection->socket->write(frame);
}

// Tears the socket down first and only then touches the store, so the link is already gone while
// the record update waits. The pointer is taken by value because erasing the entry from
// _connections may drop the last other owner.
QCoro::Task<void> SberDemo::_serve_close(std::shared_ptr<Connection> connection) {
  if (connection->closed) co_return;
  // Set before abort, whose signals could otherwise lead back into this method.
  connection->closed = true;
  connection->answerTimer.stop();
  if (QTcpSocket* socket = connection->socket) {
    socket->disconnect(this);
    socket->abort();
    // Deletion is deferred because this can run inside one of the socket's own signals.
    socket->deleteLater();
    _connections.erase(socket);
    connection->socket = nullptr;
  }
  store::Box* box = demoBox();
  if (!connection->activePurchase || !box) co_return;
  const QString key = connection->prefix + QString::number(*connection->activePurchase);
  const qint64 now = appClock().nowMs();
  try {
    // The status is checked inside the update, against the value stored at that moment. In
    // practice this cancels a demoCancellableWait purchase whose time has not come. Other
    // purchases are stored as paid or declined from the start, or are the long wait, and are
    // returned unchanged.
    auto update = store::HiveWriteProtector::safeUpdate(*box, key, [now](const store::Value& stored) {
      Json record = stored.toJson();
      if (record.is_object() && demoText(record, "status") == QStringLiteral("waiting") &&
          demoInt(record, "amount") != demoLongWait && demoInt(record, "due") > now) {
        record["status"] = "cancelled";
        return store::Value::fromJson(record);
      }
      return stored;
    });
    co_await std::move(update);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not update the demo purchase: ") + QString::fromUtf8(e.what()));
  }
}

// Returns a copy of the record as it stands now: a waiting purchase whose due time has come is
// reported as paid. The store itself is not changed, so callers that want to keep the new status
// must pass the record to _save.
std::optional<Json> SberDemo::_load(const QString& prefix, quint32 id) const {
  store::Box* box = demoBox();
  if (!box) return std::nullopt;
  const store::Value value = box->get(QString(prefix + QString::number(id)));
  if (!value.isMap()) return std::nullopt;
  Json record = value.toJson();
  if (demoText(record, "status") == QStringLiteral("waiting") && demoInt(record, "due") <= appClock().nowMs()) {
    record["status"] = "paid";
  }
  return record;
}

// The key comes from the record's own "id", so a record without one would land under id 0. Both
// arguments are taken by value, as the coroutine may outlive the caller's variables.
QCoro::Task<void> SberDemo::_save(QString prefix, Json record) {
  store::Box* box = demoBox();
  if (!box) throw store::BoxClosedError();
  const QString key = prefix + QString::number(demoInt(record, "id"));
  auto put = store::HiveWriteProtector::safePut(*box, key, store::Value::fromJson(record));
  co_await std::move(put);
}

QByteArray SberDemo::_frame(const QByteArray& tlvs) const { return ttkFrame(ttkReplyMarker0, tlvs); }

// Builds a reply frame. The presence of an error, not the row's status, decides between approval
// and refusal, so callers pass on the "error" field of the record.
QByteArray SberDemo::_response(const QString& operation, const QString& ern, std::optional<quint32> requestId,
                               std::optional<QString> error, const Json* row, std::optional<QString> text) const {
  const bool failed = error.has_value();
  QByteArray tlvs;
  tlvs += BankTerminalService::encodeCustomTLV(QStringLiteral("81"), operation);
  tlvs += BankTerminalService::encodeCustomTLV(QStringLiteral("82"), QString::fromLatin1(ttkSenderId));
  tlvs += BankTerminalService::encodeCustomTLV(QStringLiteral("83"), ern);
  tlvs += BankTerminalService::encodeCustomTLV(QStringLiteral("9D"), QString::fromLatin1(sberDemoTerminalNumber));
  tlvs += BankTerminalService::encodeCustomTLV(QStringLiteral("90"), QString::fromLatin1(sberDemoMerchantId));
  tlvs += BankTerminalService::encodeCustomTLV(QStringLiteral("A1"), failed ? QStringLiteral("N") : QStringLiteral("Y"));
  // Tag 9B has room for just two outcomes of failure: 51 stays 51, and any other code, such as
  // 4311 or 12, becomes 05.
  const QString code = !failed ? QStringLiteral("00") : *error == QStringLiteral("51") ? QStringLiteral("51")
                                                                                       : QStringLiteral("05");
  tlvs += BankTerminalService::encodeCustomTLV(QStringLiteral("9B"), code);
  const QString shown = text ? *text
                        : failed ? QStringLiteral("ТЕСТ: Операция не найдена")
                                 : QStringLiteral("ТЕСТ: ОДОБРЕНО");
  tlvs += BankTerminalService::encodeCustomTLV(QStringLiteral("A0"), shown);
  // Codes longer than two characters travel in full in A5, so 4311 gives 05 in 9B and 4311 here.
  if (failed && error->size() > 2) tlvs += BankTerminalService::encodeCustomTLV(QStringLiteral("A5"), *error);
  if (row) {
    tlvs += BankTerminalService::encodeCustomTLV(QStringLiteral("84"), demoPadded(demoInt(*row, "amount")));
    // A refusal with a row still reports the amount, but carries neither the reference number nor
    // the authorization code.
    if (!failed) {
      tlvs += BankTerminalService::encodeCustomTLV(QStringLiteral("98"), demoText(*row, "rrn"));
      tlvs += BankTerminalService::encodeCustomTLV(QStringLiteral("8C"), QString::fromLatin1(sberDemoAuthCode));
    }
  }
  if (requestId) {
    QByteArray id(4, '\0');
    // Lowest byte first: id 0x01020304 is sent as 04 03 02 01.
    for (int i = 0; i < 4; ++i) id[i] = char((*requestId >> (8 * i)) & 0xFF);
    tlvs += BankTerminalService::encodeBinaryTLV(QStringLiteral("5F0A"), id);
  }
  return _frame(tlvs);
}

// Handles one frame. Checks run in a fixed order: outage, status query, missing id, repeated id,
// then the operation. Status queries come before the id checks because they name the earlier
// operation in tag 17 and may carry no id of their own.
QCoro::Task<void> SberDemo::_serve_handle(std::shared_ptr<Connection> connection, QByteArray frame) {
  bool failed = false;
  try {
    const TlvRecords records = _service->decodeTLVStrict(frame);
    const QString op = tlvTagValue(records, QStringLiteral("01")).value_or(QString());
    const QString ern = tlvTagValue(records, QStringLiteral("03")).value_or(QString());
    const std::optional<quint32> id = _service->getDirectSberResponseRequestId(records);
    const QString prefix = connection->prefix;

    store::Box* box = demoBox();
    if (!box) throw store::BoxClosedError();
    // The outage end is kept in the store under the prefix, so it holds for new connections too.
    // Status queries are cut off as well, because this test precedes them.
    const store::Value outageUntil = box->get(QString(prefix + QStringLiteral("outageUntil")));
    if (outageUntil.isInt() && outageUntil.toInt() > appClock().nowMs()) {
      auto closing = _serve_close(connection);
      co_await std::move(closing);
      co_return;
    }
    if (op == QStringLiteral("SRV")) {
      // This form of the request is approved at once, without looking up a record.
      if (tlvTagValue(records, QStringLiteral("1A")) == QStringLiteral("2")) {
        _send(connection, _response(op, ern, std::nullopt));
        co_return;
      }
      bool ok = false;
      // Tag 17 holds the id in hexadecimal, while store keys use decimal: "1F" looks up the record
      // under 31. A missing or malformed tag leaves ok false and ends in the 4311 answer.
      const quint32 asked = tlvTagValue(records, QStringLiteral("17")).value_or(QString()).toUInt(&ok, 16);
      std::optional<Json> record = ok ? _load(prefix, asked) : std::nullopt;
      if (record) {
        // Writes back what _load worked out, so a purchase whose time has come is now stored as
        // paid.
        auto saving = _save(prefix, *record);
        co_await std::move(saving);
      }
      const QString status = record ? demoText(*record, "status") : QString();
      if (status == QStringLiteral("waiting")) {
        _send(connection, _response(op, ern, std::nullopt, QStringLiteral("4317"), nullptr,
                                    QStringLiteral("ТЕСТ: Операция ещё выполняется")));
      } else if (record && status != QStringLiteral("cancelled")) {
        // The record's own error and text are repeated, so a declined purchase answers with its
        // original code and a paid one, having no error, is approved.
        _send(connection, _response(op, ern, asked, json::lenientText(*record, "error"), &*record,
                                    json::lenientText(*record, "text")));
      } else {
        _send(connection, _response(op, ern, asked, QStringLiteral("4311")));
      }
      co_return;
    }
    if (!id) {
      _send(connection, _response(op, ern, std::nullopt, QStringLiteral("12")));
      co_return;
    }
    // An id can be used once per prefix. Without this check a repeated request would overwrite the
    // earlier record.
    if (box->containsKey(QString(prefix + QString::number(*id)))) {
      _send(connection, _response(op, ern, id, QStringLiteral("12"), nullptr, QStringLiteral("ТЕСТ: Повтор RequestID")));
      co_return;
    }
    bool ok = false;
    qint64 amount = tlvTagValue(records, QStringLiteral("04")).value_or(QString()).toLongLong(&ok, 10);
    // An absent or unreadable amount counts as 0, which matches none of the rehearsal amounts.
    if (!ok) amount = 0;
    if (op == QStringLiteral("PUR")) {
      auto purchase = _purchase(connection, op, ern, *id, amount);
      co_await std::move(purchase);
    } else if (op == QStringLiteral("VOI") || op == QStringLiteral("REF")) {
      auto reversal = _reversal(connection, op, ern, *id, amount,
                                tlvTagValue(records, QStringLiteral("18")).value_or(QString()),
                                tlvTagValue(records, QStringLiteral("17")).value_or(QString()),
                                tlvTagValue(records, QStringLiteral("5F65")).value_or(QString()));
      co_await std::move(reversal);
    } else {
      _send(connection, _response(op, ern, id, QStringLiteral("12")));
    }
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Test Sber closes a connection: ") + QString::fromUtf8(e.what()));
    failed = true;
  }
  // C++ does not allow co_await inside a catch block, so the handler only sets a flag and the
  // closing happens here.
  if (failed) {
    auto closing = _serve_close(connection);
    co_await std::move(closing);
  }
}

// Stores the outcome first, then sends an interim message, then answers from a timer. The amount
// alone picks the path; an amount outside the list is paid after 1000 ms.
QCoro::Task<void> SberDemo::_purchase(std::shared_ptr<Connection> connection, QString op, QString ern, quint32 id,
                                      qint64 amount) {
  // Tells _serve_close which record to look at if the link ends while this purchase is waiting.
  connection->activePurchase = id;
  if (amount == demoDroppedAtOnce) {
    auto closing = _serve_close(connection);
    co_await std::move(closing);
    co_return;
  }
  const bool waiting = amount == demoLongWait || amount == demoCancellableWait;
  const qint64 waitMs = amount == demoLongWait ? 360000 : amount == demoCancellableWait ? 180000 : 1000;
  Json record = Json::object();
  record["id"] = qint64(id);
  record["tag"] = u8(op);
  record["amount"] = amount;
  // An ordinary purchase is stored as paid at once, although its answer comes a second later.
  // Closing the link within that second therefore does not undo it.
  record["status"] = waiting ? "waiting" : "paid";
  // Taken before the save, while the timer below starts after it, so by the time the timer fires
  // _load should find the due time reached and report the purchase as paid.
  record["due"] = appClock().nowMs() + waitMs;
  record["rrn"] = u8(demoPadded(id));
  if (amount == demoDeclinedFunds) {
    record["error"] = "51";
    record["text"] = "ТЕСТ: Недостаточно средств";
    record["status"] = "declined";
  } else if (amount == demoDeclinedBank) {
    record["error"] = "05";
    record["text"] = "ТЕСТ: Банк отклонил оплату";
    record["status"] = "declined";
  }
  const QString prefix = connection->prefix;
  auto saving = _save(prefix, record);
  co_await std::move(saving);
  if (amount == demoOutage) {
    store::Box* box = demoBox();
    if (!box) throw store::BoxClosedError();
    // The purchase record is already stored, so a status query made after the 60 seconds finds it
    // paid.
    auto put = store::HiveWriteProtector::safePut(*box, QString(prefix + QStringLiteral("outageUntil")),
                                                  store::Value(appClock().nowMs() + 60000));
    co_await std::move(put);
  }
  if (amount == demoPaidThenDropped || amount == demoOutage) {
    auto closing = _serve_close(connection);
    co_await std::move(closing);
    co_return;
  }
  QByteArray interim;
  interim += BankTerminalService::encodeCustomTLV(QStringLiteral("81"), QStringLiteral("INF"));
  interim += BankTerminalService::encodeCustomTLV(QStringLiteral("82"), QString::fromLatin1(ttkSenderId));
  interim += BankTerminalService::encodeCustomTLV(QStringLiteral("83"), ern);
  interim += BankTerminalService::encodeCustomTLV(QStringLiteral("9D"), QString::fromLatin1(sberDemoTerminalNumber));
  interim += BankTerminalService::encodeCustomTLV(QStringLiteral("90"), QString::fromLatin1(sberDemoMerchantId));
  interim += BankTerminalService::encodeCustomTLV(QStringLiteral("1F7C"), QStringLiteral("3"));
  interim += BankTerminalService::encodeCustomTLV(QStringLiteral("1F71"), QStringLiteral("ТЕСТ: Ожидаем результат оплаты"));
  _send(connection, _frame(interim));
  // No timer is started for these two amounts, and the connection stays open without a final
  // answer.
  if (amount == demoNoFinalAnswer || amount == demoReversalRefused) co_return;
  std::weak_ptr<Connection> weak = connection;
  connection->answerTimer.startSingleShot(waitMs, [this, weak, prefix, op, ern, id]() {
    // The coroutine lambda captures nothing and takes all it needs as parameters, which are copied
    // into its frame. Captures would live in the lambda object, which is gone once this callback
    // returns.
    auto answer = [](SberDemo* demo, std::weak_ptr<Connection> weak, QString prefix, QString op, QString ern,
                     quint32 id) -> QCoro::Task<void> {
      auto c = weak.lock();
      if (!c || c->closed) co_return;
      std::optional<Json> record = demo->_load(prefix, id);
      if (!record) co_return;
      try {
        auto saving = demo->_save(prefix, *record);
        co_await std::move(saving);
      } catch (const std::exception& e) {
        debugLog(QStringLiteral("Could not store the demo purchase: ") + QString::fromUtf8(e.what()));
      }
      // The link may have closed during the save. A failed save, by contrast, is only logged and
      // the answer still goes out.
      if (c->closed) co_return;
      demo->_send(c, demo->_response(op, ern, id, json::lenientText(*record, "error"), &*record,
                                     json::lenientText(*record, "text")));
    };
    auto task = answer(this, weak, prefix, op, ern, id);
  });
}

// Cancels a whole paid purchase, found by its reference number since the request does not carry
// the purchase's id. A request that fails the checks leaves no record, so its id stays free.
QCoro::Task<void> SberDemo::_reversal(std::shared_ptr<Connection> connection, QString op, QString ern, quint32 id,
                                      qint64 amount, QString rrn, QString tag17, QString tag5F65) {
  const QString prefix = connection->prefix;
  store::Box* box = demoBox();
  if (!box) throw store::BoxClosedError();
  std::optional<Json> purchase;
  for (const store::Key& key : box->keys()) {
    // The box is shared with other data, and the outage time sits under the same prefix. Filtering
    // by key and then by map leaves just the operation records.
    if (key.isInt() || !key.text().startsWith(prefix)) continue;
    const store::Value value = box->get(key);
    if (!value.isMap()) continue;
    const Json candidate = value.toJson();
    if (demoText(candidate, "tag") == QStringLiteral("PUR") && demoText(candidate, "rrn") == rrn) {
      // Loaded again through _load so that a long wait whose time has passed counts as paid and
      // can be reversed.
      purchase = _load(prefix, quint32(demoInt(candidate, "id")));
      break;
    }
  }
  // The amount must equal the purchase exactly, so a partial refund is refused with 4118.
  bool goesOn = purchase && demoText(*purchase, "status") == QStringLiteral("paid") &&
                demoInt(*purchase, "amount") == amount;
  // A VOI has to meet two more conditions, the QSELECT marker and this terminal's number; a REF
  // does not.
  if (goesOn && op == QStringLiteral("VOI")) {
    goesOn = tag17 == QStringLiteral("QSELECT") && tag5F65 == QLatin1String(sberDemoTerminalNumber);
  }
  if (!goesOn) {
    _send(connection, _response(op, ern, id, QStringLiteral("4118")));
    co_return;
  }
  const bool declined = demoInt(*purchase, "amount") == demoReversalRefused;
  Json record = Json::object();
  record["id"] = qint64(id);
  record["tag"] = u8(op);
  record["amount"] = amount;
  record["status"] = declined ? "declined" : "paid";
  record["rrn"] = u8(demoPadded(id));
  if (declined) {
    record["error"] = "05";
    record["text"] = "ТЕСТ: Банк отклонил отмену";
  } else {
    (*purchase)["status"] = "cancelled";
    // Once the purchase is cancelled, a second reversal fails the paid check, and a status query
    // for the purchase answers 4311.
    auto saving = _save(prefix, *purchase);
    co_await std::move(saving);
  }
  auto saving = _save(prefix, record);
  co_await std::move(saving);
  // The reversal is already stored, so the client can still learn its result by a status query
  // with the reversal's id.
  if (amount == demoNoFinalAnswer) {
    auto closing = _serve_close(connection);
    co_await std::move(closing);
    co_return;
  }
  _send(connection, _response(op, ern, id, json::lenientText(record, "error"), &record,
                              json::lenientText(record, "text")));
}

namespace {

// Values start at 1, so the initial 0 in connectSberSocket matches none of the outcomes.
enum class SberConnectEnd { connected = 1, failed, timedOut };

// Connects within `timeoutMs` on the app clock. A refusal, like any other
// socket error, ends the wait at once rather than at the time-out.
QCoro::Task<SberConnectEnd> connectSberSocket(QTcpSocket* socket, QString host, quint16 port, qint64 timeoutMs) {
  int why = 0;
  {
    // The gate is also the context of both connections, so leaving this block removes the handlers
    // that refer to it.
    cloud::Gate gate;
    QObject::connect(socket, &QAbstractSocket::connected, &gate, [&gate]() { gate.open(int(SberConnectEnd::connected)); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, &gate,
                     [&gate](QAbstractSocket::SocketError) { gate.open(int(SberConnectEnd::failed)); });
    gate.openAfter(timeoutMs, int(SberConnectEnd::timedOut));
    // Started after the handlers and the time-out are in place, so an immediate failure is not
    // missed.
    socket->connectToHost(host, port);
    why = co_await gate.wait();
  }
  // The link may drop between the gate opening and this coroutine resuming.
  if (why == int(SberConnectEnd::connected) && socket->state() != QAbstractSocket::ConnectedState) {
    co_return SberConnectEnd::failed;
  }
  co_return SberConnectEnd(why);
}

}  // namespace

// The demo path ignores timeoutMs. On the TCP path a throw destroys the socket, so the caller
// receives either a connected socket or an error.
QCoro::Task<std::unique_ptr<QTcpSocket>> connectSberTerminal(const sales::PrinterDevice& device, qint64 timeoutMs) {
  const sales::PrinterDevice target = device;  // the caller's record may go while this waits
  if (SberDemo::marked(target)) {
    auto connecting = SberDemo::shared().connect(target);
    co_return co_await std::move(connecting);
  }
  // Checked before the cast to quint16, which would silently turn 65537 into port 1.
  if (!target.port || *target.port <= 0 || *target.port > 65535) {
    throw TerminalSocketError(QStringLiteral("Sber terminal has no port"));
  }
  const QString host = target.ipAddress.value_or(QString());
  if (const auto refusal = loopbackRefusal(host)) throw TerminalSocketError(*refusal);
  auto socket = std::make_unique<QTcpSocket>();
  QCoro::Task<SberConnectEnd> connecting = connectSberSocket(socket.get(), host, quint16(*target.port), timeoutMs);
  const SberConnectEnd end = co_await std::move(connecting);
  if (end == SberConnectEnd::timedOut) {
    throw TerminalSocketError(QStringLiteral("Could not connect to the Sber terminal: connection timed out"));
  }
  if (end != SberConnectEnd::connected) {
    throw TerminalSocketError(QStringLiteral("Could not connect to the Sber terminal: ") + socket->errorString());
  }
  co_return socket;
}

}  // namespace zelmora::bank
