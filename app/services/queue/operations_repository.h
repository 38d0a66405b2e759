#pragma once
// Uploads of queued operations: to the cloud's "/operation" through the
// repository's own cloud client, or to a relay box's "/operation" on the LAN.
// Every outcome is an answer: the decoded body of a 200, else
// {"error": "CONNECTION_ERROR"}. At a deadline the request is aborted, and a
// failed attempt is not repeated by the client: only the queue decides when
// an operation is sent again (a repeat could be applied twice).

#include "records/pending_operation.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>

namespace zelmora::cloud {
class HttpClient;
}

namespace zelmora::queue {

class OperationsRepository final {
 public:
  static constexpr qint64 cloudDeadlineMs = 10000;
  static constexpr qint64 relayBoxDeadlineMs = 5000;

  // Default: a cloud client of its own that makes a single attempt per request.
  OperationsRepository();
  explicit OperationsRepository(std::unique_ptr<cloud::HttpClient> client);
  ~OperationsRepository();
  OperationsRepository(const OperationsRepository&) = delete;
  OperationsRepository& operator=(const OperationsRepository&) = delete;

  // POST https://<apiHost>/operation with {"operation": ...}.
  QCoro::Task<Json> upsertOperation(QString apiHost, PendingOperation operation);
  // POST http://<ipAddress>:<port>/operation with the same body; no authentication.
  QCoro::Task<Json> upsertOperationOnTrellion(QString ipAddress, int port, PendingOperation operation);

  static Json requestBody(const PendingOperation& operation);
  static Json connectionError();

 private:
  std::unique_ptr<cloud::HttpClient> _client;
};

}  // namespace zelmora::queue
