/*
 * Loads production documents and posts new ones through the request helpers of
 * StockDocumentRepository. Loading turns the raw rows into Production records, while both ways of
 * posting send the same body and differ only in how they report the result.
 */
#include "services/stock/production_repository.h"

#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

namespace zelmora::stock {

QCoro::Task<ProductionList> ProductionRepository::loadProductionListByToken(QString host, DateTime end,
                                                                            DateTime start) {
  // This method takes the end first but `_loadPeriod` takes the start first; both are DateTime, so
  // a mix-up would still compile.
  QCoro::Task<std::optional<Json>> loading =
      _loadPeriod(std::move(host), QStringLiteral("/production"), "productionResults", start, end);
  const std::optional<Json> rows = co_await std::move(loading);
  ProductionList out;
  if (!rows) co_return out;
  for (const Json& row : *rows) {
    // The try sits inside the loop so that one unreadable row costs only itself, not the rest of
    // the list.
    try {
      out.push_back(Production::fromRow(row));
    } catch (...) {
      debugLog(u"Could not read a production document: " + errorText(std::current_exception()));
    }
  }
  co_return out;
}

QCoro::Task<bool> ProductionRepository::produce(QString host, Production production) {
  QCoro::Task<Reply> posting =
      _post(std::move(host), QStringLiteral("/production"), "production", production.toJson());
  const Reply reply = co_await std::move(posting);
  co_return reply.statusCode == 200 && _statusCode200(reply.body);
}

QCoro::Task<CreateOutcome> ProductionRepository::produceOutcome(QString host, Production production) {
  QCoro::Task<CreateOutcome> posting =
      _create(std::move(host), QStringLiteral("/production"), "production", production.toJson());
  const CreateOutcome outcome = co_await std::move(posting);
  co_return outcome;
}

}  // namespace zelmora::stock
