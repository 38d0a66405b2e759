/*
 * Builds an InPas service request, sends it over a TCP link and drives the ACK, NAK and EOT
 * conversation until a final frame, a timer, repeated NAKs or a broken link ends it. start() opens
 * the link, the connected signal arms a delayed send, and received bytes pass through the stream
 * reader, whose events renew the answer timer, schedule a resend or close the exchange. Reported
 * endings meet in finish(), which lets the first one through. Owner callbacks may delete the
 * exchange, so code that runs after them checks for that first. The PBF settlement at the end is a
 * single HTTP post and shares no state with the exchange.
 */
#include "services/bank/bank_totals.h"

#include "records/printer_device.h"
#include "services/bank/bank_errors.h"
#include "services/cloud/local_http_once.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/inpas_link.h"
#include "services/bank/inpas_stream_reader.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/loopback_only.h"
#include "utils/technical_name.h"

#include <QPointer>
#include <QTcpSocket>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::bank {

using cloud::local_http::OnceHttpResult;
using cloud::local_http::postOnce;

InPasServiceRequest InPasServiceRequest::connectionTest() {
  InPasServiceRequest request;
  request.operation = QStringLiteral("26");
  // The struct fills in a software id by default, so leaving the field out of the frame takes an
  // explicit reset.
  request.softwareId.reset();
  return request;
}

InPasServiceRequest InPasServiceRequest::report(const QString& kind) {
  InPasServiceRequest request;
  request.operation = QStringLiteral("63");
  request.commandType = kind;
  return request;
}

QByteArray inPasServiceFrame(const InPasServiceRequest& request, const std::optional<QString>& terminalId) {
  BankTerminalService service;
  std::optional<QString> id = terminalId;
  // An empty terminal id counts as none; otherwise the frame would be built with an id that has no
  // text.
  if (id && id->isEmpty()) id.reset();
  InPasRequestFields fields;
  fields.commandType = request.commandType;
  return service.createInPasMessageToTerminal(request.operation, id, request.softwareId, fields);
}

QByteArray inPasTotalsFrame(const std::optional<QString>& terminalId) {
  return inPasServiceFrame(InPasServiceRequest{}, terminalId);
}

// For example, "0^^Total 100~ ~1^x" gives "Total 100No Value": the blank middle piece is skipped,
// and the last one has two parts where three are needed. Line breaks have to come from the
// terminal's own text.
QString inPasTotalsReceiptText(const std::map<int, QString>& fields) {
  const auto it = fields.find(90);
  if (it == fields.end()) return {};
  QString text;
  for (const QString& piece : it->second.split(u'~')) {
    if (piece.trimmed().isEmpty()) continue;
    const QStringList parts = piece.split(u'^');
    text += parts.size() >= 3 ? parts.at(2) : QStringLiteral("No Value");
  }
  return text;
}

// The timers and socket handlers hold a bare pointer or reference to this struct, so none of them
// may run once it is gone. The destructor of the exchange stops them for that reason.
struct InPasTotalsExchange::Impl {
  InPasTotalsExchange* owner = nullptr;
  // A copy of the caller's record, so a resend does not depend on that record still existing.
  std::shared_ptr<sales::PrinterDevice> device;
  InPasServiceRequest request;
  BankTerminalService service;
  InPasStreamReader stream;
  QPointer<QTcpSocket> socket;
  QObject holder;  // the socket's connections end with the exchange
  ClockTimer answerTimer;
  ClockTimer resendTimer;
  ClockTimer sendDelay;
  ClockTimer connectTimer;
  // Counts NAKs in both directions and goes back to zero on an ACK and on a new sending.
  int naks = 0;
  int sendings = 0;
  bool finished = false;
  bool connected = false;

  void finish(InPasTotalsResult result) {
    if (finished) return;
    // Set before anything else, so a handler that runs while the socket is being dropped finds the
    // exchange over and does not report a second ending.
    finished = true;
    answerTimer.stop();
    resendTimer.stop();
    sendDelay.stop();
    connectTimer.stop();
    dropSocket();
    // The callback is called through a local copy because it may delete the exchange, and the
    // member function object with it. No member may be touched after the call.
    auto callback = owner->onFinished;
    if (callback) callback(result);
  }

  void finishWithoutAnswer(InPasTotalsResult::Cause cause, const char* why) {
    debugLog(QStringLiteral("InPas operation ") + request.operation + QStringLiteral(" ended without answer: ") +
             QString::fromLatin1(why));
    InPasTotalsResult result;
    result.cause = cause;
    finish(result);
  }

  void write(const QByteArray& bytes) {
    if (socket && socket->state() == QAbstractSocket::ConnectedState) socket->write(bytes);
  }
  void writeByte(quint8 byte) { write(QByteArray(1, char(byte))); }

  void dropSocket() {
    if (!socket) return;
    QTcpSocket* s = socket;
    // The pointer is cleared and the handlers are cut off before the socket closes, or the closing
    // itself would come back through onLinkError() as a lost link.
    socket.clear();
    s->disconnect(&holder);
    if (s->state() != QAbstractSocket::ConnectedState && s->state() != QAbstractSocket::UnconnectedState) {
      // Still connecting (a connect time-out): nothing to let go out first.
      s->abort();
      s->deleteLater();
      return;
    }
    // An ACK or EOT written just before may still sit in the socket's buffer, and abort() would
    // discard it.
    closeInPasSocketGracefully(s);
  }

  void endWithEot(InPasTotalsResult::Cause cause, const char* why) {
    // EOT has to go first: finishing drops the socket, and write() does nothing without one.
    writeByte(inPasEot);
    finishWithoutAnswer(cause, why);
  }

  void armAnswerTimer(qint64 ms, InPasTotalsResult::Cause cause) {
    answerTimer.startSingleShot(ms, [this, cause]() { endWithEot(cause, "no answer in time"); });
  }

  void send() {
    if (finished) return;
    // This is also how a failed connection reaches onFinished: connectFailed() leaves no socket
    // and arms this same send.
    if (!socket || !connected) {
      finishWithoutAnswer(InPasTotalsResult::Cause::noConnection, "no connection to send on");
      return;
    }
    QByteArray frame;
    try {
      frame = inPasServiceFrame(request, device->terminalId);
    } catch (const RequestBuildError& e) {
      debugLog(QStringLiteral("Could not build the InPas request: ") + e.message());
      endWithEot(InPasTotalsResult::Cause::notBuildable, "request not buildable");
      return;
    }
    write(frame);
    ++sendings;
    // Each sending starts a new count. A NAK, a resend and another NAK leave it at 1, not 2.
    naks = 0;
    armAnswerTimer(requestTimeoutMs, InPasTotalsResult::Cause::requestTimeout);
  }

  // A NAK sent or received; the third since the last sending ends the exchange.
  bool countNak() {
    ++naks;
    if (naks < maxNaks) return false;
    // The owner may have deleted the exchange inside this call, so only a constant is returned
    // after it. True tells the caller not to arm a resend.
    endWithEot(InPasTotalsResult::Cause::refusals, "three NAKs");
    return true;
  }

  void onBytes(const QByteArray& chunk) {
    QPointer<InPasTotalsExchange> alive(owner);
    for (const InPasStreamEvent& event : stream.feed(chunk)) {
      // One chunk can hold several events, and any of them may end the exchange. `alive` is tested
      // first because `finished` lies in memory that goes away with the owner.
      if (!alive || finished) return;
      switch (event.kind) {
        case InPasStreamEvent::Kind::control:
          if (event.control == inPasAck) {
            naks = 0;
            armAnswerTimer(nextFrameTimeoutMs, InPasTotalsResult::Cause::nextFrameTimeout);
          } else if (event.control == inPasNak) {
            if (!countNak()) resendTimer.startSingleShot(resendDelayMs, [this]() { send(); });
          }
          break;
        case InPasStreamEvent::Kind::frame:
          onFrame(event.bytes);
          break;
        case InPasStreamEvent::Kind::badFrame:
          // A damaged frame is answered with a NAK, which leaves it to the terminal to repeat it;
          // our request is not sent again.
          writeByte(inPasNak);
          countNak();
          break;
      }
    }
  }

  void onFrame(const QByteArray& frame) {
    answerTimer.stop();
    if (isInPasInterimFrame(frame)) {
      // An interim frame is acknowledged and renews the 45 s wait, so a long operation may send
      // many of them.
      writeByte(inPasAck);
      armAnswerTimer(nextFrameTimeoutMs, InPasTotalsResult::Cause::nextFrameTimeout);
      return;
    }
    writeByte(inPasAck);
    writeByte(inPasEot);
    const std::map<int, QString> fields = service.parseInPasTerminalResponse(frame);
    InPasTotalsResult result;
    result.kind = InPasTotalsResult::Kind::otherStatus;
    if (const auto status = fields.find(39); status != fields.end()) {
      bool ok = false;
      // toLongLong() gives 0 for text it cannot read, so without `ok` a garbled status would count
      // as refused. " 1 " means succeeded, while "1x" stays otherStatus.
      const qlonglong value = status->second.trimmed().toLongLong(&ok);
      if (ok && value == 1) result.kind = InPasTotalsResult::Kind::succeeded;
      if (ok && value == 0) result.kind = InPasTotalsResult::Kind::refused;
    }
    if (const auto op = fields.find(25); op != fields.end()) result.totalsOperation = op->second == u"59";
    result.receiptText = inPasTotalsReceiptText(fields);
    result.fields = fields;
    finish(result);
  }

  void connectFailed(const QString& why) {
    debugLog(QStringLiteral("Could not connect to the InPas terminal for operation ") + request.operation +
             QStringLiteral(": ") + why);
    connectTimer.stop();
    dropSocket();
    auto callback = owner->onConnectFailed;
    QPointer<InPasTotalsExchange> alive(owner);
    if (callback) callback();
    // The callback may have deleted the exchange, and the timer below belongs to it.
    if (!alive) return;
    // As after a made connection, the send comes a second later and finds none.
    sendDelay.startSingleShot(sendDelayMs, [this]() { send(); });
  }

  void onLinkError() {
    if (finished) return;
    if (!connected) {
      connectFailed(socket ? socket->errorString() : QStringLiteral("no socket"));
      return;
    }
    QPointer<InPasTotalsExchange> alive(owner);
    // The terminal may send its final frame and close at once. Reading the rest first lets that
    // frame end the exchange with its real result instead of linkLost.
    if (socket) onBytes(socket->readAll());
    if (!alive || finished) return;
    // A broken link closes without EOT.
    finishWithoutAnswer(InPasTotalsResult::Cause::linkLost, "the link to the terminal broke");
  }
};

InPasTotalsExchange::InPasTotalsExchange(const sales::PrinterDevice& device, QObject* parent)
    : InPasTotalsExchange(device, InPasServiceRequest{}, parent) {}

InPasTotalsExchange::InPasTotalsExchange(const sales::PrinterDevice& device, InPasServiceRequest request,
                                         QObject* parent)
    : QObject(parent), _impl(std::make_unique<Impl>()) {
  _impl->owner = this;
  _impl->device = device.makeCopy();
  _impl->request = std::move(request);
}

InPasTotalsExchange::~InPasTotalsExchange() {
  // Deleting a running exchange is a silent cancel: onFinished is not called.
  _impl->finished = true;
  _impl->answerTimer.stop();
  _impl->resendTimer.stop();
  _impl->sendDelay.stop();
  _impl->connectTimer.stop();
  _impl->dropSocket();
}

bool InPasTotalsExchange::isFinished() const { return _impl->finished; }
int InPasTotalsExchange::nakCount() const { return _impl->naks; }
int InPasTotalsExchange::sendings() const { return _impl->sendings; }

void InPasTotalsExchange::start() {
  Impl& d = *_impl;
  // A second call does nothing while a socket exists. After a failed connection there is none, and
  // the pending delayed send blocks the call instead.
  if (d.finished || d.socket || d.sendDelay.isActive()) return;
  InPasLinkSignals on;
  on.connected = [&d]() {
    d.connected = true;
    d.connectTimer.stop();
    d.sendDelay.startSingleShot(sendDelayMs, [&d]() { d.send(); });
  };
  on.received = [&d](const QByteArray& bytes) { d.onBytes(bytes); };
  on.lost = [&d]() { d.onLinkError(); };
  if (const auto refusal = openInPasLink(*d.device, d.holder, d.socket, std::move(on))) {
    // This calls onConnectFailed from inside start(), so the owner must set its callbacks
    // beforehand. `d` may be gone afterwards, hence the immediate return.
    d.connectFailed(*refusal);
    return;
  }
  if (d.request.connectTimeoutMs > 0) {
    d.connectTimer.startSingleShot(d.request.connectTimeoutMs, [&d]() {
      if (!d.finished && !d.connected) d.connectFailed(QStringLiteral("not connected in time"));
    });
  }
}

// The device is read only before the first co_await, so the reference need not outlive the
// suspension.
QCoro::Task<std::optional<Json>> pbfCloseBatch(const sales::PrinterDevice& device, qint64 deadlineMs) {
  const QString host = device.ipAddress.value_or(QString());
  // The range is checked before the cast to 16 bits, which would turn 65537 into port 1.
  if (host.isEmpty() || !device.port || *device.port <= 0 || *device.port > 65535) co_return std::nullopt;
  if (loopbackRefusal(host)) co_return std::nullopt;
  const quint16 port = quint16(*device.port);
  const QByteArray body = jsonBytes(BankTerminalService::pbfRequestBody(QStringLiteral("closebatch"), uuidV4(), {}));
  QCoro::Task<OnceHttpResult> posting = postOnce(host, port, QStringLiteral("/api/1/ecr/transaction"), body,
                                                 QByteArrayLiteral("application/json; charset=UTF-8"), deadlineMs);
  const OnceHttpResult answer = co_await std::move(posting);
  if (answer.kind != OnceHttpResult::Kind::answered || answer.statusCode != 200) {
    debugLog(QStringLiteral("The PBF terminal gave no settlement answer"));
    co_return std::nullopt;
  }
  co_return tryParseJson(std::string_view(answer.body.constData(), size_t(answer.body.size())));
}

}  // namespace zelmora::bank
