#pragma once
// The cloud's taps resource: the taps of an organization, saving and deleting
// a tap, connecting a keg, keg operations, the kegs offered for a tap and a
// tap's history. Every failure raises: TapsRequestError with the server's
// code (or "REQUEST_FAILED"), anything else carries no code.

#include "records/draft_tap.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zelmora::cloud {
class InterceptorHttpClient;
struct HttpResponse;
}  // namespace zelmora::cloud

namespace zelmora::taps {

// The cloud refused the call (or the form refused it locally): the message is the code.
class TapsRequestError : public std::runtime_error {
 public:
  explicit TapsRequestError(const std::string& code) : std::runtime_error(code) {}
  QString code() const { return QString::fromUtf8(what()); }
};

// A reply that is no JSON map or lacks its list: a failure without a code.
class TapsReplyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TapsRepository final {
 public:
  // Over a cloud client with default settings, or over the given one.
  TapsRepository();
  explicit TapsRepository(std::unique_ptr<cloud::InterceptorHttpClient> client);
  ~TapsRepository();
  TapsRepository(const TapsRepository&) = delete;
  TapsRepository& operator=(const TapsRepository&) = delete;

  // GET /tap, with `organizationId` only when given: the reply's `taps`.
  QCoro::Task<sales::DraftTapList> loadTaps(QString host, std::optional<QString> organizationId);
  // POST /tap {"tap": tap}: the reply map.
  QCoro::Task<Json> saveTap(QString host, Json tap);
  // DELETE /tap {"tap": {"_id": tapId}}.
  QCoro::Task<void> deleteTap(QString host, QString tapId);
  // POST /tapKegConnect: the reply map.
  QCoro::Task<Json> connectKeg(QString host, Json body);
  // POST /tapKegOperation: the reply map.
  QCoro::Task<Json> kegOperation(QString host, Json body);
  // GET /tapKegs?tapId&businessUnitId: the reply's `kegs`.
  QCoro::Task<std::vector<sales::ImportedTapKeg>> loadImportedKegs(QString host, QString tapId, QString businessUnitId);
  // GET /tapHistory?tapId&page&pageLimit=50 (first page 0): the reply map.
  QCoro::Task<Json> history(QString host, QString tapId, int page);

  static constexpr int historyPageLimit = 50;

  // Closes the client; later calls answer REQUEST_FAILED.
  void dispose();

  // The reply map of a 200 whose `statusCode` is 200; raises otherwise.
  static Json _result(const cloud::HttpResponse& response);

 private:
  QCoro::Task<Json> _send(QByteArray method, QString host, QString path, std::optional<Json> body,
                          std::vector<std::pair<QString, QString>> query);

  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::taps
