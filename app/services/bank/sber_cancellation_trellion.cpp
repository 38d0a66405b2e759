// The relay box's Sber stop and totals calls, used by the cancellation queue
// and the shift close. Plain HTTP to the relay box; any failure reads as no reply.

#include "services/bank/bank_terminal_service.h"

#include "records/printer_device.h"
#include "services/cloud/http_types.h"
#include "services/cloud/local_http.h"
#include "utils/debug_log.h"
#include "utils/loopback_only.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::bank {

namespace {

QCoro::Task<std::optional<Json>> postToTrellion(sales::PrinterDevice trellion, QString path, Json body,
                                                qint64 deadlineMs) {
  const QUrl url =
      cloud::local_http::deviceUrl(trellion.ipAddress.value_or(QString()), int(trellion.port.value_or(0)), path);
  if (url.host().isEmpty() || loopbackRefusal(url.host())) co_return std::nullopt;
  try {
    const cloud::HttpHeaders headers = cloud::local_http::jsonHeaders();
    QCoro::Task<cloud::HttpResponse> posting = cloud::local_http::post(url, jsonBytes(body), headers, deadlineMs);
    const cloud::HttpResponse response = co_await std::move(posting);
    if (response.statusCode != 200) co_return std::nullopt;
    co_return tryParseJson(std::string_view(response.body.constData(), size_t(response.body.size())));
  } catch (const std::exception&) {
    debugLog(QStringLiteral("Could not reach the relay box at ") + path);
    co_return std::nullopt;
  }
}

}  // namespace

QCoro::Task<std::optional<Json>> BankTerminalService::stopSberPaymentThroughTrellion(
    const sales::PrinterDevice& trellion, QString sessionId, bool abandonUncommitted) const {
  Json body = Json::object();
  body["sessionId"] = u8(sessionId);
  body["abandonUncommitted"] = abandonUncommitted;
  QCoro::Task<std::optional<Json>> call =
      postToTrellion(trellion, QStringLiteral("/stopPaymentWithSberTerminal"), std::move(body), 5000);
  co_return co_await std::move(call);
}

QCoro::Task<std::optional<Json>> BankTerminalService::sberCheckTotalsThroughTrellion(
    const sales::PrinterDevice& bankTerminal, const sales::PrinterDevice& trellion, qint64 timeoutMs) const {
  Json body = Json::object();
  body["bankTerminal"] = bankTerminal.toJson();
  body["timeoutSeconds"] = timeoutMs / 1000;
  QCoro::Task<std::optional<Json>> call =
      postToTrellion(trellion, QStringLiteral("/sberCheckTotals"), std::move(body), timeoutMs + 3000);
  co_return co_await std::move(call);
}

}  // namespace zelmora::bank
