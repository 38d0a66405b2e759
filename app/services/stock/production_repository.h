#pragma once
// The cloud's production documents: the list of a period and the one POST of
// a new document, on a cloud client of the repository's own.

#include "records/production.h"
#include "services/stock/stock_document_repository.h"

namespace zelmora::stock {

class ProductionRepository final : public StockDocumentRepository {
 public:
  ProductionRepository() = default;
  // A client of other options (the form sends with one attempt).
  explicit ProductionRepository(cloud::InterceptorHttpClient::Options options) : StockDocumentRepository(options) {}

  // GET /production for the period from `start` to `end` (the end comes
  // first): the answer's `productionResults` in its order; an empty list for
  // any status but 200 and for a 200 answer without that list. A row that
  // cannot be read is left out.
  QCoro::Task<ProductionList> loadProductionListByToken(QString host, DateTime end, DateTime start);
  // POST /production {"production": the document}: true only for 200 with a `statusCode` of 200.
  QCoro::Task<bool> produce(QString host, Production production);
  // The same POST told apart as saved, refused or of unknown outcome.
  QCoro::Task<CreateOutcome> produceOutcome(QString host, Production production);
  // The rows of GET /production for the period, none when they could not be read.
  QCoro::Task<std::optional<Json>> loadProductionRowsByToken(QString host, DateTime start, DateTime end) {
    return loadPeriodRows(std::move(host), QStringLiteral("/production"), "productionResults", start, end);
  }
};

}  // namespace zelmora::stock
