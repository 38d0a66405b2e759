#pragma once
// What the transfers and realizations clients share: a cloud client of their
// own (closed with the repository), the period query of their lists and the
// one POST of a decision or a new document.

#include "services/references/reference_repository.h"
#include "services/stock/stock_document_submission.h"
#include "utils/date_time.h"

#include "services/cloud/interceptor_http_client.h"

#include <QUrl>

namespace zelmora::stock {

class StockDocumentRepository : public references::ReferenceRepository {
 public:
  struct Reply {
    int statusCode = 0;
    Json body;  // null when the body is not JSON
  };

  // GET `path` for the period: the rows of the answer's `listKey`, none when
  // they could not be read (a look-up must tell "not there" from "not known").
  QCoro::Task<std::optional<Json>> loadPeriodRows(QString host, QString path, const char* listKey, DateTime start,
                                                  DateTime end) {
    return _loadPeriod(std::move(host), std::move(path), listKey, start, end);
  }

 protected:
  StockDocumentRepository() = default;
  explicit StockDocumentRepository(cloud::InterceptorHttpClient::Options options);
  ~StockDocumentRepository();

  static QUrl _url(const QString& host, const QString& path);
  // GET `path` with startDate and endDate as plain local text and deviceTimezone;
  // the rows of the answer's `listKey` array for 200, else none.
  QCoro::Task<std::optional<Json>> _loadPeriod(QString host, QString path, const char* listKey, DateTime start,
                                               DateTime end);
  // POST `path` with {`key`: document}.
  QCoro::Task<Reply> _post(QString host, QString path, const char* key, Json document);
  static bool _statusCode200(const Json& body);
  // POST `path` with {`key`: a new document}, told apart as saved, refused or unknown.
  QCoro::Task<CreateOutcome> _create(QString host, QString path, const char* key, Json document);
};

}  // namespace zelmora::stock
