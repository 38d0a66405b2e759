#include "services/bank/sber_cancellation_transport.h"

#include "services/bank/bank_operation_sync_store.h"
#include "services/bank/direct_sber_run_rules.h"
#include "services/bank/sber_demo.h"
#include "services/bank/sber_frame_reader.h"
#include "utils/clock.h"

#include <QTcpSocket>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::bank {

namespace {

bool retryCode(const Json& code, const char* text) { return code.is_string() && code.get<std::string>() == text; }

}  // namespace

SberCancellationTransport::SberCancellationTransport() : _service(std::make_unique<BankTerminalService>()) {}
SberCancellationTransport::~SberCancellationTransport() = default;

Json SberCancellationTransport::retryAnswer() {
  Json out = Json::object();
  out["resolution"] = "retry";
  return out;
}

bool SberCancellationTransport::isRetry(const Json& result) {
  return !result.is_object() || books::textAt(result, "resolution") == QStringLiteral("retry");
}

Json SberCancellationTransport::result(const TlvRecords& records) const {
  Json m = Json::object();
  const auto a1 = tlvTagValue(records, QStringLiteral("A1"));
  const auto code = tlvTagValue(records, QStringLiteral("9B"));
  if (a1 == QStringLiteral("Y")) m["approved"] = true;
  else if (a1 == QStringLiteral("N")) m["approved"] = false;
  else if (code) m["approved"] = *code == u"00";
  else m["approved"] = nullptr;
  m["responseCode"] = direct::tagTextOrNull(records, "9B");
  m["errorCode"] = direct::tagTextOrNull(records, "A5");
  m["bankTerminalNumber"] = direct::tagTextOrNull(records, "9D");
  m["bankMerchantId"] = direct::tagTextOrNull(records, "90");
  const auto amount = tlvTagValue(records, QStringLiteral("84"));
  bool ok = false;
  const qint64 kopecks = amount ? amount->trimmed().toLongLong(&ok) : 0;
  m["amountKopecks"] = ok ? Json(kopecks) : Json();
  m["rrn"] = direct::tagTextOrNull(records, "98");
  m["authCode"] = direct::tagTextOrNull(records, "8C");
  const auto id = _service->getDirectSberResponseRequestId(records);
  m["requestId"] = id ? Json(qint64(*id)) : Json();
  return m;
}

QCoro::Task<Json> SberCancellationTransport::totals(sales::PrinterDevice device, std::optional<qint64> timeoutMs) {
  QCoro::Task<Json> exchange = _exchange(device, _service->terminalCheckTotalsTlv(), QStringLiteral("00000000"),
                                         std::nullopt, QStringLiteral("SRV"), {}, timeoutMs);
  co_return co_await std::move(exchange);
}

QCoro::Task<Json> SberCancellationTransport::query(sales::PrinterDevice device, QString ern, quint32 requestId) {
  QByteArray message;
  try {
    message = _service->createSberStatusRequestMessage(ern, requestId);
  } catch (const std::exception&) {
    co_return retryAnswer();
  }
  QCoro::Task<Json> exchange = _exchange(device, message, ern, requestId, QStringLiteral("SRV"));
  co_return co_await std::move(exchange);
}

QCoro::Task<Json> SberCancellationTransport::cancel(sales::PrinterDevice device, Json task, QString rrn,
                                                    BeforeSend beforeSend) {
  const QString ern = books::textAt(task, "cancellationErn").value_or(QString());
  const Json& id = books::memberOrNull(task, "cancellationRequestId");
  const Json& amount = books::memberOrNull(task, "operationAmountKopecks");
  if (!id.is_number() || !amount.is_number()) co_return retryAnswer();
  const quint32 requestId = quint32(id.get<qint64>());
  QByteArray message;
  try {
    message = _service->createSberCancellationMessage(amount.get<qint64>(), ern, requestId, rrn,
                                                      books::textAt(task, "bankTerminalNumber").value_or(QString()));
  } catch (const std::exception&) {
    co_return retryAnswer();
  }
  QCoro::Task<Json> exchange =
      _exchange(device, message, ern, requestId, QStringLiteral("VOI"), std::move(beforeSend));
  co_return co_await std::move(exchange);
}

QCoro::Task<Json> SberCancellationTransport::_exchange(sales::PrinterDevice device, QByteArray message, QString ern,
                                                       std::optional<quint32> requestId, QString operation,
                                                       BeforeSend beforeSend, std::optional<qint64> timeoutMs) {
  const std::optional<qint64> deadline =
      timeoutMs ? std::optional<qint64>(appClock().monotonicMs() + *timeoutMs) : std::nullopt;
  auto bounded = [deadline](qint64 d) -> qint64 {
    if (!deadline) return d;
    const qint64 left = *deadline - appClock().monotonicMs();
    if (left <= 0) throw TerminalTimeoutError(QStringLiteral("Sber totals deadline"));
    return std::min(left, d);
  };
  std::unique_ptr<QTcpSocket> socket;
  SberFrameReader reader;
  Json answer = retryAnswer();
  try {
    QCoro::Task<void> pause = delay(pauseMs);
    co_await std::move(pause);
    QCoro::Task<std::unique_ptr<QTcpSocket>> connecting = connectSberTerminal(device, bounded(connectMs));
    socket = co_await std::move(connecting);
    reader.attach(socket.get());
    if (beforeSend) {
      QCoro::Task<void> before = beforeSend();
      co_await std::move(before);
    }
    const qint64 writeUntil = appClock().monotonicMs() + bounded(writeMs);
    if (socket->write(message) != message.size()) throw TerminalSocketError(QStringLiteral("Sber terminal write failed"));
    socket->flush();
    while (socket->bytesToWrite() > 0) {
      if (appClock().monotonicMs() >= writeUntil) throw TerminalTimeoutError(QStringLiteral("Sber terminal write timed out"));
      QCoro::Task<void> wait = delay(5);
      co_await std::move(wait);
      if (socket->state() != QAbstractSocket::ConnectedState) throw TerminalSocketError(QStringLiteral("Sber terminal closed"));
    }
    const qint64 readUntil = deadline ? *deadline : appClock().monotonicMs() + readMs;
    for (;;) {
      const qint64 left = readUntil - appClock().monotonicMs();
      if (left <= 0) break;
      QCoro::Task<QByteArray> reading = reader.readFrame(left);
      const QByteArray frame = co_await std::move(reading);
      const TlvRecords records = _service->decodeTLVStrict(frame);
      if (tlvTagValue(records, QStringLiteral("81")) != operation) continue;
      const auto sender = tlvTagValue(records, QStringLiteral("82"));
      if (sender && *sender != QString::fromLatin1(ttkSenderId)) continue;
      const auto frameErn = tlvTagValue(records, QStringLiteral("83"));
      if (frameErn && *frameErn != ern) continue;
      Json m = result(records);
      bool hasIdTag = false;
      for (const TlvRecord& r : records) hasIdTag = hasIdTag || r.tag == u"5F0A";
      const bool idMatches = requestId && m["requestId"].is_number() && m["requestId"].get<qint64>() == qint64(*requestId);
      if (requestId && hasIdTag && !idMatches) break;
      const Json error = m["errorCode"];
      if (operation == u"SRV" && (retryCode(error, "4311") || retryCode(error, "4316"))) {
        m["approved"] = false;
        if (requestId) m["requestIdMatched"] = true;
        m["resolution"] = "failed";
        answer = m;
        break;
      }
      if (requestId && !idMatches &&
          !(operation == u"SRV" && _service->isApprovedSberStatusWithoutRequestId(records, ern))) {
        break;
      }
      if (m["approved"].is_null()) break;
      if (requestId) m["requestIdMatched"] = true;
      m["resolution"] = m["approved"].get<bool>() ? "success" : "failed";
      answer = m;
      break;
    }
  } catch (...) {
    answer = retryAnswer();
  }
  reader.cancel();
  if (socket) socket->abort();
  co_return answer;
}

}  // namespace zelmora::bank
