#pragma once
// The cloud's EGAIS resources: the incoming waybills of a period, the save of
// one scanned mark and the operations on a whole waybill. Loads and mark
// saves retry as the cloud client does (a mark saved twice is one mark); an
// operation goes out once, since a repeat after a lost answer could apply it
// twice.

#include "records/egais_ttn.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace zelmora::cloud {
class InterceptorHttpClient;
class SingleShotHttpClient;
struct HttpResponse;
}  // namespace zelmora::cloud

namespace zelmora::egais {

class EgaisRepository final {
 public:
  EgaisRepository();
  ~EgaisRepository();
  EgaisRepository(const EgaisRepository&) = delete;
  EgaisRepository& operator=(const EgaisRepository&) = delete;

  // Status 200 and a JSON map whose `statusCode` is 200; a 200 body that is
  // not JSON raises JsonReadError.
  static bool _successful(const cloud::HttpResponse& response);
  // "https://" before a host without a scheme.
  static QUrl _url(const QString& host, const QString& path);

  // GET /egaisTtn: the answer's `egaisTtns` in order. Any status but 200, an
  // answer without that list or with a row that cannot be read gives an
  // empty list.
  QCoro::Task<EgaisTTNList> loadEgaisTTNsByToken(QString host, DateTime start, DateTime end);
  // POST /egaisTtn {egaisTtnId, mark, positionNumber}.
  QCoro::Task<bool> updateEgaisTTNPositions(QString host, std::optional<QString> egaisTtnId,
                                            std::optional<QString> mark, std::optional<QString> positionNumber);
  // POST /egaisTtnOperation {egaisTtnId, operationType, acceptedPositions?, note?}, with the
  // session headers, on a connection of its own and never sent again (the
  // network stack would resend a request whose link dropped).
  QCoro::Task<bool> sendTtnOperationRequest(QString host, std::optional<QString> egaisTtnId, QString operationType,
                                            std::optional<Json> acceptedPositions = std::nullopt,
                                            std::optional<QString> note = std::nullopt);

  cloud::InterceptorHttpClient& client() { return *_client; }
  static constexpr qint64 operationTimeoutMs = 20000;

 protected:
  // The body as JSON text to `path`, through `client`.
  static QCoro::Task<cloud::HttpResponse> _postJson(cloud::InterceptorHttpClient& client, QString host, QString path,
                                                    Json body);

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
  std::shared_ptr<cloud::SingleShotHttpClient> _onceClient;  // operations
};

}  // namespace zelmora::egais
