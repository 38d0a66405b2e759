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

// Null, missing and non-string values all become empty text, which the callers treat as absent.
QString journalText(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString(); }

// ISO-8601 with a zone, or a local wall-clock "2024-03-05 00:00:00.000".
qint64 journalMs(QString t) {
  // 0 stands for "no time": as startDate or endDate it means the period is open on that side.
  // Unparsable text gives the same result.
  if (t.isEmpty()) return 0;
  t.replace(u' ', u'T');
  const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
  return dt.isValid() ? dt.toMSecsSinceEpoch() : 0;
}

// A check's place in the journal, and equally the position a cursor names; both are compared by
// listsBefore().
struct JournalKey {
  int phase = 0;  // 0 open, 1 closed
  qint64 sortMs = 0;
  QString name;
};

// A check without a closing time is open and sorts by its creation; a closed one sorts by its
// closing, however long ago it was opened.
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
  // Open checks come first, then closed; within each phase the newest leads, and equal times go by
  // name in descending order. Equal keys give false, as std::sort requires, and this also keeps a
  // cursor's own check off the next page.
  if (a.phase != b.phase) return a.phase < b.phase;
  if (a.sortMs != b.sortMs) return a.sortMs > b.sortMs;
  return a.name > b.name;
}

// Writes the sort time in UTC with a zone mark, so journalMs() reads back the same millisecond. On
// a machine at UTC+3, a check closed at "2024-03-05 00:00:00.000" gives
// "2024-03-04T21:00:00.000Z".
Json cursorOf(const Json& check) {
  const JournalKey k = keyOf(check);
  return Json{{"phase", k.phase == 0 ? "open" : "closed"},
              {"dateTime", QDateTime::fromMSecsSinceEpoch(k.sortMs, QTimeZone::utc())
                               .toString(Qt::ISODateWithMs).toStdString()},
              {"checkTechnicalName", k.name.toStdString()}};
}

// The check's human name must equal the search text exactly, while comments and product names
// match on a part, ignoring case.
bool matchesSearch(const Json& check, const QString& search) {
  if (journalText(check.value("checkHumanName", Json())) == search) return true;
  if (journalText(check.value("comments", Json())).toLower().contains(search.toLower())) return true;
  if (const auto it = check.find("checkPaidTotal"); it != check.end() && it->is_number()) {
    // The total is searched as its JSON digits, so "250" finds 1250.5.
    if (QString::fromStdString(it->dump()).contains(search)) return true;
  }
  if (const auto it = check.find("productsOrdered"); it != check.end() && it->is_array()) {
    for (const Json& line : *it) {
      if (journalText(line.value("name", Json())).toLower().contains(search.toLower())) return true;
    }
  }
  return false;
}

// Filters, sorts, then cuts the page beside the cursor. Cursors hold only under the same filters,
// since the list is built anew for each request.
HttpAnswer journalPage(const CloudJournal& journal, const HttpRequest& r) {
  if (!r.header("Authorization").startsWith("Bearer ")) return jsonAnswer(Json{{"error", "UNAUTHORIZED"}}, 401);
  // Full decoding turns percent-encoded characters of dates and search text back into plain ones
  // before they are parsed or compared.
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
    // Both bounds are inclusive and apply to the sort time, so a closed check is placed in the
    // period by its closing, not its opening.
    if ((start && k.sortMs < start) || (end && k.sortMs > end)) continue;
    if (!org.isEmpty() && journalText(c.value("organizationId", Json())) != org) continue;
    if (!openedById.isEmpty() && journalText(c.value("openedById", Json())) != openedById) continue;
    if (!search.isEmpty() && !matchesSearch(c, search)) continue;
    all.push_back(c);
  }
  std::sort(all.begin(), all.end(), [](const Json& a, const Json& b) { return listsBefore(keyOf(a), keyOf(b)); });
  // The presence of cursorPhase alone decides whether there is a cursor; without it the other
  // cursor fields are ignored.
  const bool hasCursor = r.query.hasQueryItem(QStringLiteral("cursorPhase"));
  JournalKey cursor;
  cursor.phase = value("cursorPhase") == u"open" ? 0 : 1;
  cursor.sortMs = journalMs(value("cursorDateTime"));
  cursor.name = value("cursorCheckTechnicalName");
  std::vector<Json> page;
  bool hasMore = false;
  // "newer" without a cursor has nothing to be newer than and falls through to the first page.
  if (direction == u"newer" && hasCursor) {
    std::vector<Json> before;
    for (const Json& c : all) {
      if (listsBefore(keyOf(c), cursor)) before.push_back(c);
    }
    hasMore = int(before.size()) > limit;
    // Keeps the rows nearest the cursor: with 5 rows before it and limit 2, from is 3 and the page
    // is the last two, still newest first.
    const qsizetype from = std::max<qsizetype>(0, qsizetype(before.size()) - limit);
    page.assign(before.begin() + from, before.end());
  } else {
    std::vector<Json> after;
    for (const Json& c : all) {
      // Without a cursor every row qualifies, which makes this branch the first page as well.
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
  // Sent only for a search; null tells the client there is nothing more to fetch.
  if (!search.isEmpty()) reply["searchCursor"] = page.empty() || !hasMore ? Json(nullptr) : cursorOf(page.back());
  return jsonAnswer(reply);
}

// "2024-05-01 00:00:00.000" (the query's local wall clock) as the reply writes a period bound.
std::string periodBound(QString text) {
  // "2024-05-01 00:00:00.000" becomes "2024-05-01T00:00:00.000"; no zone is added, and an empty
  // bound stays empty.
  text.replace(u' ', u'T');
  return text.toStdString();
}

HttpAnswer statisticsAnswer(const CloudJournal& journal, const HttpRequest& r) {
  // With no figures by period, the fixed statistics reply is sent as it is, without the delays or
  // the broken body below.
  if (journal.statisticsFigures.empty()) return jsonAnswer(journal.statistics);
  const auto value = [&](const char* k) { return r.query.queryItemValue(QLatin1String(k), QUrl::FullyDecoded); };
  // A request without a period is one for a range of dates and uses the "range" figures.
  const std::string period = r.query.hasQueryItem(QStringLiteral("period")) ? value("period").toStdString() : "range";
  const std::string organization = value("organizationId").toStdString();
  const auto it = journal.statisticsFigures.find({period, organization});
  Json reply{{"statusCode", 200}, {"hasAccess", journal.statisticsHasAccess},
             {"statisticsVersion", journal.statisticsVersion}};
  // A copy, so the additions below do not reach the stored figures. An unknown pair of period and
  // organization starts from an empty object and is still answered with 200.
  Json figures = it == journal.statisticsFigures.end() ? Json::object() : it->second;
  if (!figures.contains("statisticsForPeriod")) figures["statisticsForPeriod"] = Json::object();
  // Product sales are added only when the parameter is exactly "false"; leaving it out omits them.
  if (value("restrictDetailed") == u"false") figures["statisticsForPeriod"]["products_sales"] = journal.productsSales;
  // Stored keys overwrite those set above, while the period bounds are written afterwards and so
  // always come from the request.
  for (const auto& [key, v] : figures.items()) reply[key] = v;
  reply["periodStartDate"] = periodBound(value("startDate"));
  reply["periodEndDate"] = periodBound(value("endDate"));
  // The broken body is cut off in the middle of a key, so a client's JSON parser must fail on it.
  HttpAnswer answer = journal.statisticsBadBody ? HttpAnswer::json("{\"statusCode\": 200, \"statisticsFor") : jsonAnswer(reply);
  answer.delayMs = journal.statisticsDelayMs;
  // An organization's own delay replaces the general one rather than adding to it, so answers can
  // arrive out of order.
  if (const auto slow = journal.statisticsDelayByOrganization.find(organization);
      slow != journal.statisticsDelayByOrganization.end())
    answer.delayMs = slow->second;
  return answer;
}

void installJournal(CloudStandIn& mobileApi, CloudStandIn&) {
  auto journal = std::make_shared<CloudJournal>();
  // The demo figures go in before the routes are made; a test can still replace them through
  // cloudJournal().
  putDemoStatistics(*journal);
  standInDataSlot<CloudJournal>(mobileApi) = journal;
  mobileApi.route("GET", QStringLiteral("/checksV2"),
                  [journal](const HttpRequest& r) { return journalPage(*journal, r); });
  auto authorized = [](const HttpRequest& r) { return r.header("Authorization").startsWith("Bearer "); };
  mobileApi.route("GET", QStringLiteral("/statistics"), [journal, authorized](const HttpRequest& r) {
    if (!authorized(r)) return jsonAnswer(Json{{"error", "UNAUTHORIZED"}}, 401);
    return statisticsAnswer(*journal, r);
  });
  mobileApi.route("GET", QStringLiteral("/statisticsDelivery"), [journal, authorized](const HttpRequest& r) {
    if (!authorized(r)) return jsonAnswer(Json{{"error", "UNAUTHORIZED"}}, 401);
    // Recorded before the failure below, so requests answered with 500 are in the list too.
    journal->deliveryRequests.push_back(r.query);
    // Counts down once per authorized request: a value of 2 fails the next two and then lets
    // answers through.
    if (journal->failNextDelivery > 0) {
      --journal->failNextDelivery;
      return jsonAnswer(Json{{"statusCode", 500}, {"error", "INTERNAL"}}, 500);
    }
    // Only the day counts: "2024-05-01 00:00:00.000" is matched as "2024-05-01".
    const std::string day =
        r.query.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded).left(10).toStdString();
    const std::string organization =
        r.query.queryItemValue(QStringLiteral("organizationId"), QUrl::FullyDecoded).toStdString();
    // The first entry with this day and organization answers; when none matches, the general
    // delivery statistics do.
    for (const CloudJournal::DeliveryFigures& entry : journal->deliveryFigures) {
      if (entry.startDay != day || entry.organizationId != organization) continue;
      Json reply{{"statusCode", 200}};
      for (const auto& [key, value] : entry.figures.items()) reply[key] = value;
      HttpAnswer answer = jsonAnswer(reply);
      answer.delayMs = journal->deliveryDelayMs;
      return answer;
    }
    HttpAnswer answer = jsonAnswer(journal->deliveryStatistics);
    answer.delayMs = journal->deliveryDelayMs;
    return answer;
  });
  mobileApi.route("GET", QStringLiteral("/checkHistory"), [journal, authorized](const HttpRequest& r) {
    if (!authorized(r)) return jsonAnswer(Json{{"error", "UNAUTHORIZED"}}, 401);
    const QString name = r.query.queryItemValue(QStringLiteral("checkTechnicalName"), QUrl::FullyDecoded);
    // An unknown check gets an empty history with status 200, not an error.
    const auto it = journal->histories.find(name);
    return jsonAnswer(Json{{"statusCode", 200},
                           {"checkOperations", it == journal->histories.end() ? Json::array() : it->second}});
  });
}

const EndpointRegistration checksJournalRegistration("checks_journal", &installJournal);

}  // namespace

// Fills nine entries, three periods by three organization choices, where the empty id is the
// request that names no organization. Entries under other keys are left alone.
void putDemoStatistics(CloudJournal& journal) {
  // The day's figures scaled per period and organization, so each choice reads differently.
  auto figures = [](double scale, double change) {
    // Cuts to two decimals instead of rounding: 869.58 at scale 0.36 is 313.0488 and becomes
    // 313.04.
    auto money = [scale](double v) { return Json(double(qint64(v * scale * 100)) / 100); };
    // Counts lose their fraction: 212 checks at scale 0.64 are 135.68 and become 135.
    auto count = [scale](double v) { return Json(qint64(v * scale)); };
    return Json{{"statisticsForPeriod",
                 Json{{"total_check_sum", money(184350.5)}, {"checks_all", count(212)}, {"income_change_percentage", change},
                      {"total_profit", money(96210)}, {"average_check", money(869.58)}, {"fiscal_returns", money(2350)},
                      {"fiscal_returned_checks", count(3)}, {"online_check_sum", money(24500)}, {"checks_online", count(19)},
                      {"average_online_check", money(1289.47)},
                      {"income", Json{{"cash", money(61200)}, {"card_or_qr", money(98650.5)}, {"online", money(24500)}}},
                      {"yandex_check_sum", money(12800)}, {"checks_yandex", count(9)}, {"average_yandex_check", money(1422.22)},
                      {"bonuses", money(1850)}, {"discounts", money(4320)}, {"certificate", money(3000)}, {"losses", money(1275)},
                      {"total_wholesale_sum", money(45000)}, {"total_wholesale_profit", money(9800)},
                      {"total_wholesale_quantity", count(120)}}},
                {"statisticsYesterday", Json{{"total_check_sum", money(164200)}}},
                {"statisticsWeekAgo", Json{{"total_check_sum", money(171900)}}},
                {"statisticsAllMonth", Json{{"average_daily_check_sum", money(158740)}}}};
  };
  const struct {
    const char* period;
    double scale;
    double change;
  } periods[] = {{"today", 1.0, 12.4}, {"yesterday", 0.89, 0}, {"range", 6.3, 0}};
  const struct {
    const char* id;
    double share;
    double change;
  } organizations[] = {{"", 1.0, 0}, {"demo-org-1", 0.64, 0}, {"demo-org-2", 0.36, -3.6}};
  // Scale and share multiply: yesterday for demo-org-1 is 0.89 × 0.64 = 0.5696, so 212 checks
  // become 120. A change percentage appears only for today: -3.6 for demo-org-2, which has its
  // own, and the period's 12.4 for the others.
  for (const auto& p : periods)
    for (const auto& o : organizations)
      journal.statisticsFigures[{p.period, o.id}] =
          figures(p.scale * o.share, std::string(p.period) == "today" ? (o.change != 0 ? o.change : p.change) : 0);
  // The same for every period and organization. One quantity is fractional and the last row has
  // none, so a reader of this list must cope with both.
  journal.productsSales = Json::array({Json{{"name", "Капучино"}, {"quantity", 86}, {"price", 21500}},
                                       Json{{"name", "Борщ"}, {"quantity", 41}, {"price", 16400}},
                                       Json{{"name", "Сырники"}, {"quantity", 37.5}, {"price", 12950}},
                                       Json{{"name", "Лимонад домашний"}, {"price", 8400}}});
}

CloudJournal& cloudJournal(CloudStandIn& mobileApi) {
  // The object the handlers hold, so changes to it show in the next answer.
  return standInData<CloudJournal>(mobileApi);
}

}  // namespace zelmora::standin
