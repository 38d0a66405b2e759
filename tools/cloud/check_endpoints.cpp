// The cloud's check endpoints used by the check store: kitchen pages and the
// checks fallback file.

#include "cloud/check_endpoints.h"

#include "common/stand_in_data.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <memory>

namespace zelmora::standin {

namespace {

using Json = CloudChecks::Json;

QString text(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

// Accepts the time with a space or a T between date and time; text without a zone is read as local
// time. A missing, non-string or unparsable time counts as 0, the epoch, so such a check lists
// after every check dated later.
qint64 sortMs(const Json& check) {
  QString t = text(check.value("kitchenSortDateTime", Json()));
  t.replace(u' ', u'T');
  const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
  return dt.isValid() ? dt.toMSecsSinceEpoch() : 0;
}

// Newest first: a before b.
bool newer(const Json& a, const Json& b) {
  // Equal times fall back to the id in descending order, so checks with distinct ids have one
  // fixed order and paging by cursor neither repeats nor skips one of a tied pair.
  const qint64 ta = sortMs(a), tb = sortMs(b);
  if (ta != tb) return ta > tb;
  return text(a.value("_id", Json())) > text(b.value("_id", Json()));
}

// Filters by organization, sorts the whole set, then cuts one page relative to the cursor. The
// cursor is only a position in the order: the check it came from need not exist any more.
HttpAnswer kitchenPage(const CloudChecks& store, const HttpRequest& r) {
  if (!r.header("Authorization").startsWith("Bearer ")) return jsonAnswer(Json{{"error", "UNAUTHORIZED"}}, 401);
  const QString direction = r.query.queryItemValue(QStringLiteral("direction"));
  // A missing or non-numeric limit converts to 0 and is raised to 1, as is a negative one.
  const int limit = std::max(1, r.query.queryItemValue(QStringLiteral("limit")).toInt());
  const QString org = r.query.queryItemValue(QStringLiteral("organizationId"));
  std::vector<Json> all;
  for (const Json& c : store.kitchenChecks) {
    if (org.isEmpty() || text(c.value("organizationId", Json())) == org) all.push_back(c);
  }
  std::sort(all.begin(), all.end(), newer);
  // Shaped like a check so that newer() can compare it with real ones.
  Json cursor{{"kitchenSortDateTime", r.query.queryItemValue(QStringLiteral("cursorDateTime")).toStdString()},
              {"_id", r.query.queryItemValue(QStringLiteral("cursorId")).toStdString()}};
  std::vector<Json> page;
  bool hasMore = false;
  if (direction == u"older") {
    std::vector<Json> older;
    for (const Json& c : all) {
      // The comparison is strict, so the check the cursor was taken from is not sent again.
      if (newer(cursor, c)) older.push_back(c);
    }
    hasMore = int(older.size()) > limit;
    page.assign(older.begin(), older.begin() + std::min<qsizetype>(limit, older.size()));
  } else if (direction == u"newer") {
    std::vector<Json> newerOnes;
    for (const Json& c : all) {
      if (newer(c, cursor)) newerOnes.push_back(c);
    }
    hasMore = int(newerOnes.size()) > limit;
    // The ones closest to the cursor, newest first.
    const qsizetype from = std::max<qsizetype>(0, qsizetype(newerOnes.size()) - limit);
    // With limit 2 and newer checks A, B, C (newest first), from is 1: the page is B, C, and A is
    // left for the next request with hasMore true.
    page.assign(newerOnes.begin() + from, newerOnes.end());
  } else {
    // Any other direction, or none, gives the first page from the newest check and ignores the
    // cursor.
    hasMore = int(all.size()) > limit;
    page.assign(all.begin(), all.begin() + std::min<qsizetype>(limit, all.size()));
  }
  Json reply{{"statusCode", 200}, {"direction", direction.toStdString()}, {"hasMore", hasMore},
             {"checks", Json::array()}, {"newestCursor", nullptr}, {"oldestCursor", nullptr}};
  for (const Json& c : page) reply["checks"].push_back(c);
  if (!page.empty()) {
    // Both cursors repeat the stored time text and id of the page's ends; on an empty page they
    // stay null.
    reply["newestCursor"] = Json{{"kitchenSortDateTime", page.front().value("kitchenSortDateTime", Json())},
                                 {"_id", page.front().value("_id", Json())}};
    reply["oldestCursor"] = Json{{"kitchenSortDateTime", page.back().value("kitchenSortDateTime", Json())},
                                 {"_id", page.back().value("_id", Json())}};
  }
  return jsonAnswer(reply);
}

void install(CloudStandIn& mobileApi, CloudStandIn&) {
  auto store = std::make_shared<CloudChecks>();
  // The slot and the handlers share one object, so a change made through cloudChecks() shows in
  // the next answer.
  standInDataSlot<CloudChecks>(mobileApi) = store;
  mobileApi.route("GET", QStringLiteral("/checksForKitchenV2"),
                  [store](const HttpRequest& r) { return kitchenPage(*store, r); });
  CloudStandIn* cloud = &mobileApi;
  mobileApi.route("GET", QStringLiteral("/checkFallback"), [store, cloud](const HttpRequest& r) {
    if (!r.header("Authorization").startsWith("Bearer ")) return jsonAnswer(Json{{"error", "UNAUTHORIZED"}}, 401);
    if (!store->fallbackHasFile) return jsonAnswer(Json{{"statusCode", 200}});
    const QString prefix = r.query.queryItemValue(QStringLiteral("targetCloudPrefix"));
    const QString fileName = QStringLiteral("checks_fallback_") + (prefix.isEmpty() ? QStringLiteral("demo") : prefix) +
                             QStringLiteral(".json");
    Json file{{"checks", Json::array()}};
    for (const Json& c : store->fallbackChecks) file["checks"].push_back(c);
    // The file is written anew on each request, before the reply names its address, so it holds
    // the current fallbackChecks.
    cloud->putStatisticsFile(fileName, QByteArray::fromStdString(file.dump()));
    return jsonAnswer(Json{{"statusCode", 200},
                           {"checksResultsUrl", QString(QStringLiteral("/temporary-files/statistics/") + fileName).toStdString()}});
  });
}

const EndpointRegistration checksRegistration("checks", &install);

}  // namespace

CloudChecks& cloudChecks(CloudStandIn& mobileApi) {
  return standInData<CloudChecks>(mobileApi);
}

}  // namespace zelmora::standin
