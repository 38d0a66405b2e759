/*
 * Runs one request against a card terminal over TCP as a state machine driven by socket signals
 * and timers. start() builds the request bytes and opens the link; once connected, send() follows
 * after 200 ms, and incoming bytes pass through the stream reader to onControl or onFrame.
 * _written and accepted decide how a failure is reported: a connection error before the write, an
 * unknown outcome after it, unless the terminal refused without ever accepting. finish() reports
 * once, and since its callback may delete the exchange, it has to be the last step of a path.
 */
#include "services/bank/inpas_exchange.h"

#include "records/printer_device.h"
#include "services/bank/bank_terminal_service.h"
#include "services/bank/inpas_link.h"
#include "services/bank/inpas_stream_reader.h"
#include "services/cloud/plain_http_client.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <QPointer>
#include <QTcpSocket>

#include <optional>

namespace zelmora::bank {

namespace {

// Field 39 read as a decimal integer: spaces around and leading zeros allowed.
bool inPasStatusIsApproved(const QString& value) {
  // " 001 " is approved, while "", "-1", "1a" and "10" are not. QChar::isDigit also takes digits
  // of other scripts, hence the extra ASCII test.
  const QString text = value.trimmed();
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    if (!c.isDigit() || c.unicode() > 0x7F) return false;
  }
  bool ok = false;
  const qulonglong number = text.toULongLong(&ok);
  if (!ok) {
    // Too long for 64 bits: only zeros in front of a 1 would still be 1.
    QString rest = text;
    while (rest.size() > 1 && rest.startsWith(u'0')) rest.remove(0, 1);
    return rest == u"1";
  }
  return number == 1;
}

}  // namespace

struct InPasExchange::Impl {
  InPasExchange* owner = nullptr;
  std::shared_ptr<sales::PrinterDevice> device;
  InPasRequest request;
  BankTerminalService service;
  QByteArray requestBytes;
  QPointer<QTcpSocket> socket;
  bool connected = false;
  InPasStreamReader stream;
  ClockTimer replyTimer;
  ClockTimer repeatTimer;
  ClockTimer sendDelay;
  // While the terminal owes an answer: one of the app's calls on their way (a fake clock in the tests
  // stands meanwhile).
  std::optional<cloud::PlainHttpClient::CountedRequest> awaited;
  int refusals = 0;
  bool accepted = false;  // an ACK or a valid frame arrived: the terminal has the request
  bool closed = false;

  void changed() {
    if (!closed && owner->onChanged) owner->onChanged();
  }

  // The flags are set and the timers stopped before the callback runs, so a callback that asks for
  // the state sees a finished exchange and no timer fires later.
  void finish(InPasOutcome outcome, QString reason, std::map<int, QString> fields = {}) {
    if (owner->_finished || closed) return;
    owner->_finished = true;
    owner->_connecting = false;
    owner->_waiting = false;
    stopReplyTimer();
    repeatTimer.stop();
    sendDelay.stop();
    InPasResult result;
    result.outcome = outcome;
    result.reason = std::move(reason);
    if (outcome == InPasOutcome::approved) {
      // A refund keeps the RRN and authorisation code it was asked with; a purchase learns them
      // from the reply, and a missing field leaves them unset.
      if (request.operationCode == u"4") {
        result.rrn = request.rrn;
        result.authCode = request.authCode;
      } else {
        if (auto it = fields.find(14); it != fields.end()) result.rrn = it->second;
        if (auto it = fields.find(13); it != fields.end()) result.authCode = it->second;
      }
    }
    result.fields = std::move(fields);
    debugLog(QStringLiteral("InPas exchange ended: ") + result.reason);
    // A copy is called because the callback may delete the owner, and onFinished with it, while it
    // runs.
    auto callback = owner->onFinished;
    if (callback) callback(result);
  }

  void write(quint8 byte) {
    if (socket && socket->state() == QAbstractSocket::ConnectedState) socket->write(QByteArray(1, char(byte)));
  }

  // The signals are cut before the close; otherwise the socket's own disconnect would come back as
  // onLinkLost.
  void dropSocket() {
    stopReplyTimer();
    repeatTimer.stop();
    if (!socket) return;
    QTcpSocket* s = socket;
    socket.clear();
    s->disconnect(&holder);
    closeInPasSocketGracefully(s);  // what was written (an EOT) still goes out
  }

  // EOT, then the link closes: the end of every failed exchange.
  void endWithEot() {
    write(inPasEot);
    dropSocket();
  }

  void outcomeAfterSilence(const QString& why) {
    endWithEot();
    finish(InPasOutcome::unknownOutcome, why);
  }

  // The timer and `awaited` start and stop together. A new call restarts the wait in full.
  void armReplyTimer(qint64 ms) {
    awaited.emplace();
    replyTimer.startSingleShot(ms, [this]() { outcomeAfterSilence(QStringLiteral("no answer in time")); });
  }
  void stopReplyTimer() {
    replyTimer.stop();
    awaited.reset();
  }

  void send() {
    if (closed || owner->_finished) return;
    if (!socket || !connected) {
      // A repeat can come here after the link has gone. If an earlier sending went out, the
      // terminal may have acted on it, so the outcome is unknown.
      finish(owner->_written ? InPasOutcome::unknownOutcome : InPasOutcome::connectionError,
             QStringLiteral("no terminal socket"));
      return;
    }
    socket->write(requestBytes);
    owner->_written = true;
    ++owner->_sendings;
    owner->_connecting = false;
    owner->_waiting = true;
    refusals = 0;
    armReplyTimer(replyTimeoutMs);
    changed();
  }

  void onBytes(const QByteArray& chunk) {
    if (closed || owner->_finished) return;
    // A callback may end the exchange (and delete it) while events remain.
    QPointer<InPasExchange> alive(owner);
    // The events are a local list and outlive the exchange. `alive` is tested first, because
    // `closed` is gone once the owner is deleted.
    for (InPasStreamEvent& event : stream.feed(chunk)) {
      if (!alive || closed || owner->_finished) return;
      switch (event.kind) {
        case InPasStreamEvent::Kind::control:
          onControl(event.control);
          break;
        case InPasStreamEvent::Kind::badFrame:
          // The NAK asks for the reply again. The reply timer is not restarted, so unreadable
          // frames cannot prolong the wait.
          write(inPasNak);
          if (++refusals >= maxRefusals) {
            endWithEot();
            finish(InPasOutcome::unknownOutcome, QStringLiteral("three unreadable replies"));
          }
          break;
        case InPasStreamEvent::Kind::frame:
          onFrame(event.bytes);
          break;
      }
    }
  }

  void onControl(quint8 byte) {
    if (byte == inPasAck) {
      accepted = true;
      repeatTimer.stop();  // the terminal works on the request: never send it again
      owner->_connecting = false;
      refusals = 0;
      // The first wait is 15 s; an ACK replaces it with 45 s, as the card holder now has to act.
      armReplyTimer(ackTimeoutMs);
      changed();
    } else if (byte == inPasNak) {
      if (!accepted) awaited.reset();  // answered: the repeat waits on the clock
      if (++refusals >= maxRefusals) {
        endWithEot();
        finish(accepted ? InPasOutcome::unknownOutcome : InPasOutcome::connectionError,
               QStringLiteral("request refused three times"));
        return;
      }
      // The 2 s pause leaves room for a late ACK or frame, which stops this timer. After
      // acceptance a NAK schedules nothing.
      if (!accepted) repeatTimer.startSingleShot(repeatDelayMs, [this]() { send(); });
    }
  }

  void onFrame(const QByteArray& frame) {
    accepted = true;
    repeatTimer.stop();
    stopReplyTimer();
    // Each interim frame is acknowledged and renews the 45 s wait, so a long operation lasts as
    // long as the terminal keeps reporting.
    if (isInPasInterimFrame(frame)) {
      write(inPasAck);
      armReplyTimer(ackTimeoutMs);
      return;
    }
    write(inPasAck);
    // The link is closed before the reply is judged, because finish() may delete the exchange and
    // leave nobody to send the EOT.
    endWithEot();
    std::map<int, QString> fields = service.parseInPasTerminalResponse(frame);
    const auto status = fields.find(39);
    if (status == fields.end()) {
      finish(InPasOutcome::unknownOutcome, QStringLiteral("final reply without status"), std::move(fields));
    } else if (inPasStatusIsApproved(status->second)) {
      finish(InPasOutcome::approved, QStringLiteral("approved"), std::move(fields));
    } else {
      finish(InPasOutcome::declined, QStringLiteral("declined"), std::move(fields));
    }
  }

  void onLinkLost() {
    if (closed || owner->_finished) return;
    QPointer<InPasExchange> alive(owner);
    // The final reply may still lie unread in the socket when the peer closes. Reading it first
    // turns a seemingly broken link into a real outcome.
    if (socket) onBytes(socket->readAll());
    if (!alive || closed || owner->_finished) return;
    const bool wasWritten = owner->_written;
    dropSocket();
    finish(wasWritten ? InPasOutcome::unknownOutcome : InPasOutcome::connectionError,
           QStringLiteral("the link to the terminal broke"));
  }

  // Declared last, so it is destroyed first, and no signal can reach members already gone.
  QObject holder;  // connections and timers of the socket end with the exchange
};

InPasExchange::InPasExchange(const sales::PrinterDevice& device, InPasRequest request, QObject* parent)
    : QObject(parent), _impl(std::make_unique<Impl>()) {
  _impl->owner = this;
  _impl->device = device.makeCopy();
  _impl->request = std::move(request);
}

InPasExchange::~InPasExchange() {
  // Set first, so nothing below can reach a callback. Unlike close(false), this way out writes no
  // EOT.
  _impl->closed = true;
  _impl->stopReplyTimer();
  _impl->repeatTimer.stop();
  _impl->sendDelay.stop();
  if (_impl->socket) {
    QTcpSocket* s = _impl->socket;
    s->disconnect(&_impl->holder);
    closeInPasSocketGracefully(s);  // deleted later: the exchange may go inside one of the socket's own signals
  }
}

void InPasExchange::start() {
  Impl& d = *_impl;
  if (d.closed || _finished || _connecting || _written) return;
  _connecting = true;
  d.changed();
  InPasRequestFields fields;
  fields.toPayWithBankTerminal = d.request.amountKopecks;
  fields.currencyCode = QStringLiteral("643");
  fields.rrn = d.request.rrn;
  fields.authCode = d.request.authCode;
  try {
    d.requestBytes = d.service.createInPasMessageToTerminal(d.request.operationCode, d.request.terminalId,
                                                            QString::fromLatin1(inPasSoftwareId), fields);
  } catch (const RequestBuildError& e) {
    // This may call onFinished, and so delete the exchange, before start() returns.
    d.finish(InPasOutcome::connectionError, e.message());
    return;
  }
  InPasLinkSignals on;
  on.connected = [&d]() {
    d.connected = true;
    d.sendDelay.startSingleShot(sendDelayMs, [&d]() { d.send(); });
  };
  on.received = [&d](const QByteArray& bytes) { d.onBytes(bytes); };
  on.lost = [&d]() { d.onLinkLost(); };
  if (auto refusal = openInPasLink(*d.device, d.holder, d.socket, std::move(on))) {
    d.finish(InPasOutcome::connectionError, std::move(*refusal));
  }
}

void InPasExchange::close(bool succeeded) {
  Impl& d = *_impl;
  if (d.closed) return;
  // Written before the link is dropped. After a finished exchange the socket is already gone and
  // this does nothing.
  if (!succeeded) d.write(inPasEot);
  d.closed = true;
  d.sendDelay.stop();
  d.dropSocket();
}

}  // namespace zelmora::bank
