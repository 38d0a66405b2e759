#pragma once
// The cloud's EGAIS resources: the incoming waybills of a period, the save of
// one scanned mark and the operations on a whole waybill, the write-off acts
// of a period, the lookup of a mark in the venue's stock and the filing of a
// write-off act. Loads, mark saves and lookups retry as the cloud client does
// (a mark saved twice is one mark); an operation and an act go out once,
// since a repeat after a lost answer could apply them twice.

#include "records/egais_ttn.h"
#include "records/egais_writeoff.h"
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

// How the filing of a write-off act ended.
enum class EgaisWriteoffOutcome {
  filed,    // an answer with `statusCode` 200
  refused,  // an answer whose `statusCode` is not 200
  notSent,  // the request never left the terminal
  unknown,  // a time-out, a dropped link or a 5xx after the request went out
};

struct EgaisWriteoffResult {
  EgaisWriteoffOutcome outcome = EgaisWriteoffOutcome::unknown;
  Json reply;  // the decoded body of an HTTP 200 answer, else null
};

// "marked" for the type "Маркированный", "unmarked" for any other.
QString egaisWriteoffTypeCode(const QString& productType);
inline const QString egaisMarkedType = QStringLiteral("Маркированный");
inline const QString egaisUnmarkedType = QStringLiteral("Немаркированный (пиво)");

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

  // GET /egaisWriteoff: the answer's `egaisWriteoffs` in order, each read
  // with its own `_id`. Any status but 200, an answer without that list or
  // with a row that cannot be read gives an empty list.
  QCoro::Task<EgaisWriteoffList> loadEgaisWriteoffsByToken(QString host, DateTime start, DateTime end);
  // POST /egaisWriteoff {positions, reason, comments, lightAlcoholProductId,
  // lightAlcoholProductName, quantity, organizationId, type, writeoffDate},
  // sent once on a connection of its own.
  QCoro::Task<EgaisWriteoffResult> egaisWriteoff(QString host, QString comment, QString organizationId, QString reason,
                                                 Json positions, QString productType, DateTime instant,
                                                 std::optional<QString> lightAlcoholProductId = std::nullopt,
                                                 std::optional<QString> lightAlcoholProductName = std::nullopt,
                                                 std::optional<qint64> quantity = std::nullopt);
  // POST /egaisGetMarkInfo {mark, type, organizationId}: the decoded body of
  // an HTTP 200 answer, else none.
  QCoro::Task<std::optional<Json>> getMarkInfo(QString host, QString code, QString organizationId,
                                               QString productType);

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
