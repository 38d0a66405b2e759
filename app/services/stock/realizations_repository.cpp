/*
 * Loads realizations and posts new ones or decisions on them through the request helpers of
 * StockDocumentRepository. The operations differ in what they count as success: accepting and
 * creating also check the status code inside the body, rejecting looks at the HTTP status alone.
 * Accepting is the one operation that writes back into the caller's record.
 */
#include "services/stock/realizations_repository.h"

#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <nlohmann/json.hpp>

namespace zelmora::stock {

QCoro::Task<RealizationList> RealizationsRepository::loadRealizationsByToken(QString host, DateTime start,
                                                                             DateTime end) {
  QCoro::Task<std::optional<Json>> loading =
      _loadPeriod(std::move(host), QStringLiteral("/realization"), "realizations", start, end);
  const std::optional<Json> rows = co_await std::move(loading);
  RealizationList out;
  if (!rows) co_return out;
  for (const Json& row : *rows) {
    // Caught per row, so the readable rows before and after a bad one are still returned.
    try {
      out.push_back(Realization::fromRow(row));
    } catch (...) {
      debugLog(u"Could not read a realization: " + errorText(std::current_exception()));
    }
  }
  co_return out;
}

// The record is shared because `paid` is written after the wait for the reply; the shared pointer
// held by the coroutine keeps it alive until then. A null pointer returns false without a request.
QCoro::Task<bool> RealizationsRepository::acceptRealization(QString host, std::shared_ptr<Realization> realization) {
  if (!realization) co_return false;
  QCoro::Task<Reply> posting =
      _post(std::move(host), QStringLiteral("/realizationAccept"), "realization", realization->toJson());
  const Reply reply = co_await std::move(posting);
  if (reply.statusCode != 200 || !_statusCode200(reply.body)) co_return false;
  // An answer without a boolean `paid` still counts as accepted and leaves the record's value as
  // it was.
  if (const Json* paid = json::member(reply.body, "paid"); paid && paid->is_boolean()) {
    realization->paid = paid->get<bool>();
  }
  co_return true;
}

QCoro::Task<bool> RealizationsRepository::rejectRealization(QString host, Realization realization) {
  QCoro::Task<Reply> posting =
      _post(std::move(host), QStringLiteral("/realizationReject"), "realization", realization.toJson());
  const Reply reply = co_await std::move(posting);
  co_return reply.statusCode == 200;
}

QCoro::Task<bool> RealizationsRepository::createRealization(QString host, Realization realization) {
  QCoro::Task<Reply> posting =
      _post(std::move(host), QStringLiteral("/realization"), "realization", realization.toJson());
  const Reply reply = co_await std::move(posting);
  co_return reply.statusCode == 200 && _statusCode200(reply.body);
}

QCoro::Task<CreateOutcome> RealizationsRepository::createRealizationOutcome(QString host, Realization realization) {
  QCoro::Task<CreateOutcome> posting = _create(std::move(host), QStringLiteral("/realization"), "realization", realization.toJson());
  const CreateOutcome outcome = co_await std::move(posting);
  co_return outcome;
}

}  // namespace zelmora::stock
