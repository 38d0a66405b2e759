#pragma once
// The check store's client of the checks already recorded elsewhere: the
// relay box's check store (manifest, batch, whole list, active check, the
// current-check mark), the cloud's journal and kitchen pages, the sales and
// delivery statistics, a check's history and the fallback file.
// Never throws to its callers: a failure is an empty optional (or an empty
// list for the fallback file, or the text "CONNECTION_ERROR" for statistics).

#include "records/sales_fwd.h"
#include "services/cloud/lazy_cloud_client.h"
#include "services/checks/relay_box_address.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::cloud {
class HttpClient;
}

namespace zelmora::checks {

using CheckPtr = std::shared_ptr<sales::Check>;

// A relay-box sync answer or a kitchen page.
struct ChecksPage {
  std::vector<CheckPtr> recentChecks;
  std::optional<bool> hasMore;  // absent in the relay box's whole-list answer
  bool doNotSyncAtAll = false;
  Json direction;
  Json newestCursor;
  Json oldestCursor;
};

struct RecentChecksQuery {
  QString direction = QStringLiteral("initial");
  int limit = 24;
  bool onlyOpen = false;
  std::optional<QString> staffId;
  std::optional<DateTime> startDate;
  std::optional<DateTime> endDate;
  std::optional<QString> organizationId;
  std::optional<QString> cursorDateTime;
  std::optional<QString> cursorId;
};

// A page of the checks journal (/checksV2).
struct JournalPage {
  std::vector<CheckPtr> checks;
  Json direction;
  bool hasMore = false;
  Json newestCursor;
  Json oldestCursor;
  Json searchCursor;
};

struct ChecksV2Query {
  DateTime startDate;
  DateTime endDate;
  QString direction = QStringLiteral("initial");
  int limit = 30;
  std::optional<QString> organizationId;
  std::optional<QString> openedById;
  std::optional<QString> searchText;
  // Sent only when all three are given.
  std::optional<QString> cursorPhase;
  std::optional<QString> cursorDateTime;
  std::optional<QString> cursorCheckTechnicalName;
};

// The text statistics answer when the request fails on the way.
inline constexpr const char* kStatisticsConnectionError = "CONNECTION_ERROR";

class ChecksRepository final {
 public:
  using LocalLookup = std::function<CheckPtr(const QString& checkTechnicalName)>;
  using ClientFactory = cloud::LazyCloudClient::Factory;

  static constexpr qint64 boxTimeoutMs = 5000;
  static constexpr qint64 activeCheckTimeoutMs = 600;
  static constexpr qint64 recentChecksTimeoutMs = 14000;
  static constexpr qint64 fallbackRequestTimeoutMs = 25000;
  static constexpr int maxBatch = 50;
  static constexpr qint64 journalTimeoutMs = 14000;

  // `clientFactory` empty: the cloud client (InterceptorHttpClient), made on first use.
  explicit ChecksRepository(ClientFactory clientFactory = {});

  // Keeps spaces, Russian and Latin letters, digits and . , - : ! ? (compared in lower case).
  static QString sanitizeTextField(const QString& text);
  ~ChecksRepository();

  // {"success": true} on status 200, else none.
  QCoro::Task<std::optional<Json>> markCheckAsCurrentOnBox(std::optional<QString> checkTechnicalName,
                                                           RelayBoxAddress box, QString terminalId);
  QCoro::Task<std::optional<ChecksPage>> loadChangedChecksFromBox(LocalLookup lookup, RelayBoxAddress box);
  QCoro::Task<std::optional<ChecksPage>> loadChecksFromBox(RelayBoxAddress box);
  QCoro::Task<std::optional<Json>> loadCurrentActiveCheckForTerminal(RelayBoxAddress box, QString terminalId);
  QCoro::Task<std::optional<ChecksPage>> loadRecentChecks(QString host, RecentChecksQuery query);
  // The fallback file's checks; throws on any failure (the caller reports it).
  QCoro::Task<std::vector<CheckPtr>> loadChecksFallbackOrThrow(QString host);
  // The same, an empty list on any failure.
  QCoro::Task<std::vector<CheckPtr>> loadChecksFallback(QString host);

  // ---- Checks journal, statistics and history ----
  QCoro::Task<std::optional<JournalPage>> loadChecksV2ByToken(QString host, ChecksV2Query query);
  // The reply map, null, or the text "CONNECTION_ERROR". periodMode: 0 today, 1 yesterday, else a custom range.
  QCoro::Task<Json> loadStatisticsByToken(QString host, DateTime endDate, std::optional<QString> organizationId,
                                          Json restrictDetailed, int periodMode, DateTime startDate);
  // The decoded reply whatever it holds, null, or the text "CONNECTION_ERROR".
  QCoro::Task<Json> loadDeliveryStatisticsByToken(QString host, DateTime endDate,
                                                  std::optional<QString> organizationId, DateTime startDate);
  // The check's operation records (a list; null when the reply has none), or none on failure.
  QCoro::Task<std::optional<Json>> fetchCheckHistory(QString host, QString checkTechnicalName);

  // Same calendar fields in the basis each value carries; both absent counts as same.
  static bool sameScheduledTime(const std::optional<DateTime>& a, const std::optional<DateTime>& b);

 private:
  cloud::HttpClient& client();
  QCoro::Task<std::optional<ChecksPage>> loadChecksBatchFromBox(std::vector<QString> names, RelayBoxAddress box);

  cloud::LazyCloudClient _client;
};

// A check element of a reply, read with its "_id"; throws JsonReadError.
CheckPtr checkFromReplyJson(const Json& element);
// The paging fields of a checks reply into `page`: "direction", "hasMore"
// (false unless a true flag) and the newest and oldest cursors.
void readChecksPaging(const Json& reply, ChecksPage& page);
void readChecksPaging(const Json& reply, JournalPage& page);

}  // namespace zelmora::checks
