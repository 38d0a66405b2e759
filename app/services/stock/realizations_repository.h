#pragma once
// The cloud's realizations (wholesale sales): the list of a period and the
// decisions on one, each repository on a cloud client of its own.

#include "records/realization.h"
#include "services/stock/stock_document_repository.h"

namespace zelmora::stock {

class RealizationsRepository final : public StockDocumentRepository {
 public:
  RealizationsRepository() = default;
  // A client of other options (the forms send with one attempt).
  explicit RealizationsRepository(cloud::InterceptorHttpClient::Options options) : StockDocumentRepository(options) {}

  // GET /realization: the answer's `realizations` in its order; an empty list
  // for any status but 200 and for a 200 answer without that array. A row that
  // cannot be read is left out.
  QCoro::Task<RealizationList> loadRealizationsByToken(QString host, DateTime start, DateTime end);
  // POST /realizationAccept {"realization": the record}: true only for 200
  // with a `statusCode` of 200; the answer's boolean `paid` then goes into
  // `realization.paid`.
  QCoro::Task<bool> acceptRealization(QString host, std::shared_ptr<Realization> realization);
  // POST /realizationReject: true for 200.
  QCoro::Task<bool> rejectRealization(QString host, Realization realization);
  // POST /realization {"realization": the new record}: true for 200 with a `statusCode` of 200.
  QCoro::Task<bool> createRealization(QString host, Realization realization);
  // The same POST told apart as saved, refused or of unknown outcome.
  QCoro::Task<CreateOutcome> createRealizationOutcome(QString host, Realization realization);
  // The rows of GET /realization for the period, none when they could not be read.
  QCoro::Task<std::optional<Json>> loadRealizationRowsByToken(QString host, DateTime start, DateTime end) {
    return loadPeriodRows(std::move(host), QStringLiteral("/realization"), "realizations", start, end);
  }
};

}  // namespace zelmora::stock
