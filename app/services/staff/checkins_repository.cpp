#include "services/staff/checkins_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/shifts/shifts_repository.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

namespace zelmora::staff {

CheckinsRepository::CheckinsRepository() : _client(std::make_unique<cloud::InterceptorHttpClient>()) {}

CheckinsRepository::~CheckinsRepository() { _client->close(); }

QCoro::Task<CheckinsAnswer> CheckinsRepository::loadCheckinsAndLatesByToken(QString host, DateTime start, DateTime end,
                                        std::optional<QString> organizationId) {
  try {
    // The zone is asked of the platform on every call: the terminal may have moved.
    QUrl url(QStringLiteral("https://") + host + QStringLiteral("/checkin"));
    url.setQuery(attendanceQuery(start, end, organizationId, shifts::deviceTimezoneName()), QUrl::StrictMode);
    QCoro::Task<cloud::HttpResponse> getting = _client->get(url);
    const cloud::HttpResponse answer = co_await std::move(getting);
    if (answer.statusCode != 200) co_return CheckinsAnswer{};
    co_return decodeCheckinsReply(answer.body);
  } catch (...) {
    debugLog(QStringLiteral("Could not load check-ins: ") + errorText(std::current_exception()));
    co_return CheckinsAnswer{};
  }
}

}  // namespace zelmora::staff
