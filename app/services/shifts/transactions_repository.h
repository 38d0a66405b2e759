#pragma once
// The cash-transaction client of the relay box and the cloud: the relay box's
// transactions of the open shifts, the cloud's fallback copy and the
// transactions of a date range. Never throws to its callers.

#include "records/sales_fwd.h"
#include "services/cloud/lazy_cloud_client.h"
#include "services/checks/relay_box_address.h"
#include "utils/date_time.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::cloud {
class HttpClient;
}

namespace zelmora::shifts {

using TransactionPtr = std::shared_ptr<sales::Transaction>;

// {"transactions": [...]} or {"error": ...}.
struct TransactionsAnswer {
  std::optional<QString> error;
  std::vector<TransactionPtr> transactions;

  static TransactionsAnswer connectionError() { return TransactionsAnswer{QStringLiteral("CONNECTION_ERROR"), {}}; }
};

class TransactionsRepository final {
 public:
  using ClientFactory = cloud::LazyCloudClient::Factory;

  static constexpr qint64 boxTimeoutMs = 5000;

  explicit TransactionsRepository(ClientFactory clientFactory = {});
  ~TransactionsRepository();
  TransactionsRepository(const TransactionsRepository&) = delete;
  TransactionsRepository& operator=(const TransactionsRepository&) = delete;

  // The cloud's transactions of the range (the caller bounds the wait).
  QCoro::Task<TransactionsAnswer> loadTransactionsByToken(QString host, DateTime begin, DateTime end);
  // The relay box's transactions of these shifts. A transaction of another
  // cloud or organization than the box serves fails the whole answer.
  QCoro::Task<TransactionsAnswer> loadTransactionsFromBox(checks::RelayBoxAddress box,
                                                          std::vector<QString> shiftTechnicalNames);
  // The cloud's fallback copy of these shifts' transactions (the caller bounds the wait).
  QCoro::Task<TransactionsAnswer> loadTransactionsFallback(QString host, std::vector<QString> shiftTechnicalNames);

 private:
  cloud::HttpClient& client();
  QCoro::Task<TransactionsAnswer> _postForTransactions(QString host, QString path, QByteArray body);

  cloud::LazyCloudClient _client;
};

}  // namespace zelmora::shifts
