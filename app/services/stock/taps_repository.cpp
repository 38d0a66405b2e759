/*
 * Fetches the taps in one GET and converts them to records, or throws. Acceptance needs both the
 * HTTP status and the status inside the body, and it is settled before a tap is read.
 */
#include "services/stock/taps_repository.h"

#include "services/cloud/interceptor_http_client.h"

#include <QUrl>

namespace zelmora::stock {

QCoro::Task<sales::DraftTapList> TapsRepository::loadTaps(QString host, std::optional<QString> organizationId) {
  QUrl url(QStringLiteral("https://") + host + QStringLiteral("/tap"));
  if (organizationId) {
    url.setQuery(QStringLiteral("organizationId=") + QString::fromLatin1(QUrl::toPercentEncoding(*organizationId)),
                 QUrl::StrictMode);
  }
  QCoro::Task<cloud::HttpResponse> getting = client().get(url);
  const cloud::HttpResponse answer = co_await std::move(getting);
  // An unreadable body becomes an empty optional, so it is reported as a refused request and not
  // as a parse error.
  const std::optional<Json> reply = tryParseJson(answer.body.toStdString());
  const bool accepted = answer.statusCode == 200 && reply && reply->is_object() &&
                        json::member(*reply, "statusCode") && json::isNum(*json::member(*reply, "statusCode")) &&
                        json::asNum(*json::member(*reply, "statusCode")) == 200;
  if (!accepted) {
    const Json* code = reply && reply->is_object() ? json::member(*reply, "error") : nullptr;
    throw TapsRequestError(code && code->is_string() ? code->get<std::string>() : std::string("REQUEST_FAILED"));
  }
  sales::DraftTapList taps;
  // A row that throws abandons the whole list, so the caller never gets a partial one.
  for (const Json& row : json::reqArray(*reply, "taps")) taps.push_back(sales::DraftTap::fromJson(row));
  co_return taps;
}

}  // namespace zelmora::stock
