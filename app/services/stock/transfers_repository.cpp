/*
 * Loads the transfers of a period and posts new transfers or decisions on existing ones. The base
 * class performs the requests, and the methods here turn rows into records and replies into a yes,
 * a no or an outcome.
 */
#include "services/stock/transfers_repository.h"

#include "utils/debug_log.h"
#include "utils/error_text.h"

namespace zelmora::stock {

QCoro::Task<TransferList> TransfersRepository::loadTransfersByToken(QString host, DateTime start, DateTime end) {
  QCoro::Task<std::optional<Json>> loading =
      _loadPeriod(std::move(host), QStringLiteral("/transfer"), "transfers", start, end);
  const std::optional<Json> rows = co_await std::move(loading);
  TransferList out;
  // Failed loading and a period without transfers both end as an empty list;
  // loadTransferRowsByToken keeps them apart.
  if (!rows) co_return out;
  for (const Json& row : *rows) {
    // The try is inside the loop, so one bad row costs only itself and the rows after it are still
    // read.
    try {
      out.push_back(Transfer::fromRow(row));
    } catch (...) {
      debugLog(u"Could not read a transfer: " + errorText(std::current_exception()));
    }
  }
  co_return out;
}

QCoro::Task<bool> TransfersRepository::acceptTransfer(QString host, Transfer transfer) {
  QCoro::Task<Reply> posting = _post(std::move(host), QStringLiteral("/transferAccept"), "transfer", transfer.toJson());
  const Reply reply = co_await std::move(posting);
  // The HTTP status alone decides here, whereas createTransfer also looks into the body.
  co_return reply.statusCode == 200;
}

QCoro::Task<bool> TransfersRepository::rejectTransfer(QString host, Transfer transfer) {
  QCoro::Task<Reply> posting = _post(std::move(host), QStringLiteral("/transferReject"), "transfer", transfer.toJson());
  const Reply reply = co_await std::move(posting);
  co_return reply.statusCode == 200;
}

QCoro::Task<bool> TransfersRepository::createTransfer(QString host, Transfer transfer) {
  QCoro::Task<Reply> posting = _post(std::move(host), QStringLiteral("/transfer"), "transfer", transfer.toJson());
  const Reply reply = co_await std::move(posting);
  // A 200 answer whose body carries another `statusCode` counts as not created.
  co_return reply.statusCode == 200 && _statusCode200(reply.body);
}

QCoro::Task<CreateOutcome> TransfersRepository::createTransferOutcome(QString host, Transfer transfer) {
  QCoro::Task<CreateOutcome> posting = _create(std::move(host), QStringLiteral("/transfer"), "transfer", transfer.toJson());
  const CreateOutcome outcome = co_await std::move(posting);
  co_return outcome;
}

}  // namespace zelmora::stock
