// The cloud's checks journal endpoints: journal pages with cursors and search,
// the sales and delivery statistics and a check's history.

#include "cloud/checks_journal_endpoints.h"

#include "common/stand_in_data.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <memory>

namespace zelmora::standin {

namespace {

using Json = CloudJournal::Json;

QString journalText(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

// ISO-8601 with a zone, or a local wall-clock "2024-03-05 00:00:00.000".
qint64 journalMs(QString t) {
  if (t.isEmpty()) return 0;
  t.replace(u' ', u'T');
  const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
  return dt.isValid() ? dt.toMSecsSinceEpoch() : 0;
}

struct JournalKey {
  int phase = 0;  // 0 open, 1 closed
  qint64 sortMs = 0;
  QString name;
};

JournalKey keyOf(const Json& check) {
  const QString closed = journalText(check.value("closedDateTime", Json()));
  JournalKey k;
  k.phase = closed.isEmpty() ? 0 : 1;
  k.sortMs = journalMs(closed.isEmpty() ? journalText(check.value("createdDateTime", Json())) : closed);
  k.name = journalText(check.value("checkTechnicalName", Json()));
  return k;
}

// a lists before b.
bool listsBefore(const JournalKey& a, const JournalKey& b) {
  if (a.phase != b.phase) return a.phase < b.phase;
  if (a.sortMs != b.sortMs) return a.sortMs > b.sortMs;
  return a.name > b.name;
}

Json cursorOf(const Json& check) {
  const JournalKey k = keyOf(check);
  return Json{{"phase", k.phase == 0 ? "open" : "closed"},
              {"dateTime", QDateTime::fromMSecsSinceEpoch(k.sortMs, QTimeZone::utc())
                               .toString(Qt::ISODateWithMs).toStdString()},
              {"checkTechnicalName", k.name.toStdString()}};
}

bool matchesSearch(const Json& check, const QString& search) {
  if (journalText(check.value("checkHumanName", Json())) == search) return true;
  if (journalText(check.value("comments", Json())).toLower().contains(search.toLower())) return true;
  if (const auto it = check.find("checkPaidTotal"); it != check.end() && it->is_number()) {
    if (QString::fromStdString(it->dump()).contains(search)) return true;
  }
  if (const auto it = check.find("productsOrdered"); it != check.end() && it->is_array()) {
    for (const Json& line : *it) {
      if (journalText(line.value("name", Json())).toLower().contains(search.toLower())) return true;
    }
  }
  return false;
}

HttpAnswer journalPage(const CloudJournal& journal, const HttpRequest& r) {
  if (!r.header("Authorization").startsWith("Bearer ")) return jsonAnswer(Json{{"error", "UNAUTHORIZED"}}, 401);
  const auto value = [&](const char* k) { return r.query.queryItemValue(QLatin1String(k), QUrl::FullyDecoded); };
  const QString direction = value("direction");
  const int limit = std::max(1, value("limit").toInt());
  const QString org = value("organizationId");
  const QString openedById = value("openedById");
  const QString search = value("searchText");
  const qint64 start = journalMs(value("startDate"));
  const qint64 end = journalMs(value("endDate"));
  std::vector<Json> all;
  for (const Json& c : journal.checks) {
    const JournalKey k = keyOf(c);
    if ((start && k.sortMs < start) || (end && k.sortMs > end)) continue;
    if (!org.isEmpty() && journalText(c.value("organizationId", Json())) != org) continue;
    if (!openedById.isEmpty() && journalText(c.value("openedById", Json())) != openedById) continue;
    if (!search.isEmpty() && !matchesSearch(c, search)) continue;
    all.push_back(c);
  }
  std::sort(all.begin(), all.end(), [](const Json& a, const Json& b) { return listsBefore(keyOf(a), keyOf(b)); });
  const bool hasCursor = r.query.hasQueryItem(QStringLiteral("cursorPhase"));
  JournalKey cursor;
  cursor.phase = value("cursorPhase") == u"open" ? 0 : 1;
  cursor.sortMs = journalMs(value("cursorDateTime"));
  cursor.name = value("cursorCheckTechnicalName");
  std::vector<Json> page;
  bool hasMore = false;
  if (direction == u"newer" && hasCursor) {
    std::vector<Json> before;
    for (const Json& c : all) {
      if (listsBefore(keyOf(c), cursor)) before.push_back(c);
    }
    hasMore = int(before.size()) > limit;
    const qsizetype from = std::max<qsizetype>(0, qsizetype(before.size()) - limit);
    page.assign(before.begin() + from, before.end());
  } else {
    std::vector<Json> after;
    for (const Json& c : all) {
      if (!hasCursor || listsBefore(cursor, keyOf(c))) after.push_back(c);
    }
    hasMore = int(after.size()) > limit;
    page.assign(after.begin(), after.begin() + std::min<qsizetype>(limit, after.size()));
  }
  Json reply{{"statusCode", 200}, {"direction", direction.toStdString()}, {"hasMore", hasMore},
             {"checks", Json::array()}, {"newestCursor", nullptr}, {"oldestCursor", nullptr}};
  for (const Json& c : page) reply["checks"].push_back(c);
  if (!page.empty()) {
    reply["newestCursor"] = cursorOf(page.front());
    reply["oldestCursor"] = cursorOf(page.back());
  }
  if (!search.isEmpty()) reply["searchCursor"] = page.empty() || !hasMore ? Json(nullptr) : cursorOf(page.back());
  return jsonAnswer(reply);
}

void installJournal(CloudStandIn& mobileApi, CloudStandIn&) {
  auto journal = std::make_shared<CloudJournal>();
  standInDataSlot<CloudJournal>(mobileApi) = journal;
  mobileApi.route("GET", QStringLiteral("/checksV2"),
                  [journal](const HttpRequest& r) { return journalPage(*journal, r); });
  auto authorized = [](const HttpRequest& r) { return r.header("Authorization").startsWith("Bearer "); };
  mobileApi.route("GET", QStringLiteral("/statistics"), [journal, authorized](const HttpRequest& r) {
    if (!authorized(r)) return jsonAnswer(Json{{"error", "UNAUTHORIZED"}}, 401);
    return jsonAnswer(journal->statistics);
  });
  mobileApi.route("GET", QStringLiteral("/statisticsDelivery"), [journal, authorized](const HttpRequest& r) {
    if (!authorized(r)) return jsonAnswer(Json{{"error", "UNAUTHORIZED"}}, 401);
    journal->deliveryRequests.push_back(r.query);
    if (journal->failNextDelivery > 0) {
      --journal->failNextDelivery;
      return jsonAnswer(Json{{"statusCode", 500}, {"error", "INTERNAL"}}, 500);
    }
    const std::string day =
        r.query.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded).left(10).toStdString();
    const std::string organization =
        r.query.queryItemValue(QStringLiteral("organizationId"), QUrl::FullyDecoded).toStdString();
    for (const CloudJournal::DeliveryFigures& entry : journal->deliveryFigures) {
      if (entry.startDay != day || entry.organizationId != organization) continue;
      Json reply{{"statusCode", 200}};
      for (const auto& [key, value] : entry.figures.items()) reply[key] = value;
      return jsonAnswer(reply);
    }
    return jsonAnswer(journal->deliveryStatistics);
  });
  mobileApi.route("GET", QStringLiteral("/checkHistory"), [journal, authorized](const HttpRequest& r) {
    if (!authorized(r)) return jsonAnswer(Json{{"error", "UNAUTHORIZED"}}, 401);
    const QString name = r.query.queryItemValue(QStringLiteral("checkTechnicalName"), QUrl::FullyDecoded);
    const auto it = journal->histories.find(name);
    return jsonAnswer(Json{{"statusCode", 200},
                           {"checkOperations", it == journal->histories.end() ? Json::array() : it->second}});
  });
}

const EndpointRegistration checksJournalRegistration("checks_journal", &installJournal);

}  // namespace

CloudJournal& cloudJournal(CloudStandIn& mobileApi) {
  return standInData<CloudJournal>(mobileApi);
}

}  // namespace zelmora::standin
