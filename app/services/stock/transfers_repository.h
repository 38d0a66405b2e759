#pragma once
// The cloud's transfers: the list of a period and the decisions on one, each
// repository on a cloud client of its own.

#include "records/transfer.h"
#include "services/stock/stock_document_repository.h"

namespace zelmora::stock {

class TransfersRepository final : public StockDocumentRepository {
 public:
  TransfersRepository() = default;
  // A client of other options (the forms send with one attempt).
  explicit TransfersRepository(cloud::InterceptorHttpClient::Options options) : StockDocumentRepository(options) {}

  // GET /transfer: the answer's `transfers` in its order; an empty list for
  // any status but 200 and for a 200 answer without that array. A row that
  // cannot be read is left out.
  QCoro::Task<TransferList> loadTransfersByToken(QString host, DateTime start, DateTime end);
  // POST /transferAccept or /transferReject {"transfer": the record}: true for 200.
  QCoro::Task<bool> acceptTransfer(QString host, Transfer transfer);
  QCoro::Task<bool> rejectTransfer(QString host, Transfer transfer);
  // POST /transfer {"transfer": the new record}: true for 200 with a `statusCode` of 200.
  QCoro::Task<bool> createTransfer(QString host, Transfer transfer);
  // The same POST told apart as saved, refused or of unknown outcome.
  QCoro::Task<CreateOutcome> createTransferOutcome(QString host, Transfer transfer);
  // The rows of GET /transfer for the period, none when they could not be read.
  QCoro::Task<std::optional<Json>> loadTransferRowsByToken(QString host, DateTime start, DateTime end) {
    return loadPeriodRows(std::move(host), QStringLiteral("/transfer"), "transfers", start, end);
  }
};

}  // namespace zelmora::stock
