// The registry's writes: save and unbind a device.

#include "services/references/devices_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::references {

namespace {

Json registryConnectionError() { return Json("CONNECTION_ERROR"); }

template <typename T>
Json orNull(const std::optional<T>& value) {
  if (!value) return Json(nullptr);
  if constexpr (std::is_same_v<T, QString>) {
    return Json(u8(*value));
  } else {
    return Json(*value);
  }
}

// The interceptor answers a call that failed (no internet, retries used up) with 599.
constexpr int failedCallStatus = 599;

}  // namespace

Json DevicesRepository::upsertBody(const sales::PrinterDevice& device, const DeviceUpsertOptions& options) {
  // Label printers print neither guest bills nor reports, whatever the caller asked.
  const bool printsDocuments = device.type != QLatin1String("STICKER_PRINTER");
  Json body = Json::object();
  body["device"] = device.toJson();
  body["newIpAddress"] = orNull(options.newIpAddress);
  body["allTerminalsOfOrganizationSwitch"] = orNull(options.allTerminalsOfOrganizationSwitch);
  body["printPrecheckSwitch"] = options.printPrecheckSwitch.value_or(false) && printsDocuments;
  body["printReportsSwitch"] = options.printReportsSwitch.value_or(false) && printsDocuments;
  body["communicationThroughTrellionSwitch"] = orNull(options.communicationThroughTrellionSwitch);
  body["deviceCookingPlaceId"] = orNull(options.deviceCookingPlaceId);
  body["deviceEncoding"] = orNull(options.deviceEncoding);
  body["updateBindedDateTime"] = true;
  return body;
}

QCoro::Task<Json> DevicesRepository::upsertDeviceByTerminalToken(QString host, sales::PrinterDevice device,
                                                                 DeviceUpsertOptions options) {
  Json body = upsertBody(device, options);
  QCoro::Task<Json> write = _writeDevice("POST", std::move(host), std::move(body));
  co_return co_await write;
}

QCoro::Task<Json> DevicesRepository::deleteDeviceByToken(QString host, sales::PrinterDevice device) {
  Json body = Json::object();
  body["device"] = device.toJson();
  QCoro::Task<Json> write = _writeDevice("DELETE", std::move(host), std::move(body));
  co_return co_await write;
}

QCoro::Task<Json> DevicesRepository::_writeDevice(QByteArray method, QString host, Json body) {
  cloud::HttpRequest request;
  request.method = std::move(method);
  request.url = QUrl(QStringLiteral("https://") + host + QStringLiteral("/device"));
  request.body = jsonBytes(body);
  try {
    QCoro::Task<cloud::HttpResponse> call = client().fetch(std::move(request));
    const cloud::HttpResponse answer = co_await call;
    // A call that never got through is a connection error. One the registry answered with an
    // error, even after the retries, goes on like any answer: its body is JSON, its status not 200.
    if (answer.statusCode == failedCallStatus && !answer.lastAttemptStatus) {
      debugLog(QStringLiteral("Could not reach the device registry: ") + QString::fromUtf8(answer.reasonPhrase));
      co_return registryConnectionError();
    }
    // Decoded first: a body that cannot be read is a connection error whatever the status says.
    std::optional<Json> decoded = tryParseJson(std::string_view(answer.body.constData(), size_t(answer.body.size())));
    if (!decoded) {
      debugLog(QStringLiteral("Could not read the device registry's answer (status ") +
               QString::number(answer.statusCode) + u')');
      co_return registryConnectionError();
    }
    if (answer.statusCode != 200) co_return Json(nullptr);
    co_return std::move(*decoded);
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("Could not reach the device registry: ") + QString::fromUtf8(e.what()));
    co_return registryConnectionError();
  }
}

}  // namespace zelmora::references
