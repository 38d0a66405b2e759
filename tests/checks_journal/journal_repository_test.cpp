// The checks repository's journal, statistics and history requests against the
// cloud stand-in, its text filter, and the relay box's whole-list reply that
// must belong to the box's cloud and organization.

#include "journal_cloud_fixture.h"
#include "relay_box/check_endpoints.h"
#include "relay_box/relay_box_stand_in.h"

namespace zelmora::testing {
namespace {

using standin::HttpAnswer;

// Sends the body byte for byte, so a case can give malformed JSON as easily as a valid reply. The
// content type is the same whatever the body holds, which leaves the status and the body as the
// only things that differ between cases.
HttpAnswer rawAnswer(QByteArray body, int status = 200) {
  HttpAnswer a;
  a.status = status;
  a.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
  a.body = std::move(body);
  return a;
}

class JournalRepositoryTest : public JournalCloudFixture {
 protected:
  // Covers the local day 2024-03-05 to its last millisecond. journalCheck() counts back from noon
  // of that day, so a check closed a few minutes before noon falls inside. Cursor, search and
  // filters stay unset; a test adds what it needs.
  checks::ChecksV2Query query() const {
    checks::ChecksV2Query q;
    q.startDate = DateTime::local(2024, 3, 5);
    q.endDate = DateTime::local(2024, 3, 5, 23, 59, 59, 999);
    return q;
  }
  // Flattens two levels of optional: a task that gave no result and a page the repository refused
  // both come out as std::nullopt, so a test cannot tell them apart here.
  std::optional<checks::JournalPage> page(checks::ChecksV2Query q) {
    return runTask(state->checksRepository().loadChecksV2ByToken(mobile.host(), std::move(q))).value_or(std::nullopt);
  }
  // The text "no answer" marks a task that gave no result. It differs from the null and the
  // "CONNECTION_ERROR" that the tests expect as real outcomes, so a stuck call cannot pass for
  // either.
  Json statistics(int mode) {
    return runTask(state->checksRepository().loadStatisticsByToken(mobile.host(), DateTime::local(2024, 3, 5, 23),
                                                                   std::nullopt, Json(true), mode,
                                                                   DateTime::local(2024, 3, 5)))
        .value_or(Json("no answer"));
  }
};

TEST_F(JournalRepositoryTest, JournalQueryKeys) {
  struct Case {
    const char* what;
    std::function<void(checks::ChecksV2Query&)> set;
    QStringList keys;
  };
  // Lists are compared whole, so order counts as well as presence. The cloud client's own
  // targetCloudPrefix is already dropped by lastJournalQueryKeys().
  const QStringList base = {"startDate", "endDate", "deviceTimezone", "direction", "limit"};
  const Case cases[] = {
      {"nothing optional", [](auto&) {}, base},
      {"all three cursor keys",
       [](auto& q) {
         q.cursorPhase = QStringLiteral("closed");
         q.cursorDateTime = QStringLiteral("2024-03-05T08:00:00.000Z");
         q.cursorCheckTechnicalName = QStringLiteral("c1");
       },
       base + QStringList{"cursorPhase", "cursorDateTime", "cursorCheckTechnicalName"}},
      {"two cursor keys send none",
       [](auto& q) {
         // The cursor goes out whole or not at all: with the check name missing, the phase and the
         // date that are set must be left out too.
         q.cursorPhase = QStringLiteral("closed");
         q.cursorDateTime = QStringLiteral("2024-03-05T08:00:00.000Z");
       },
       base},
      {"an empty search is not sent", [](auto& q) { q.searchText = QString(); }, base},
      {"filters in order",
       [](auto& q) {
         // Fields are set in the reverse of the expected order, as the order in the request does
         // not follow the caller: organizationId, openedById, searchText, after the base keys.
         q.searchText = QStringLiteral("борщ 2");
         q.openedById = QStringLiteral("staff1");
         q.organizationId = QStringLiteral("org1");
       },
       base + QStringList{"organizationId", "openedById", "searchText"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new query for each case keeps the fields set by one case out of the next.
    checks::ChecksV2Query q = query();
    c.set(q);
    // A failed page stops the test here, before keys of an earlier request could be read as if
    // they were this case's.
    ASSERT_TRUE(page(q));
    EXPECT_EQ(lastJournalQueryKeys(), c.keys);
  }
  // This is the request of the last case in the table, the one with a search text; a case added
  // after it would change what the checks below read.
  const auto sent = mobile.http().requestsTo(QStringLiteral("/checksV2")).back().query;
  // Full decoding undoes the percent encoding of spaces and Cyrillic, so the values compare as
  // plain text.
  EXPECT_EQ(sent.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded), QStringLiteral("2024-03-05 00:00:00.000"));
  EXPECT_EQ(sent.queryItemValue(QStringLiteral("endDate"), QUrl::FullyDecoded), QStringLiteral("2024-03-05 23:59:59.999"));
  EXPECT_EQ(sent.queryItemValue(QStringLiteral("searchText"), QUrl::FullyDecoded), QStringLiteral("борщ 2"));
  // query() sets no limit, so 30 is what goes out when the caller does not choose one.
  EXPECT_EQ(sent.queryItemValue(QStringLiteral("limit")), QStringLiteral("30"));
}

TEST_F(JournalRepositoryTest, JournalReplies) {
  putCloud(journalCheck(QStringLiteral("c1"), 5));
  struct Case {
    const char* what;
    std::optional<HttpAnswer> answer;  // none: the stand-in's own page
    bool page;
    bool hasMore;
  };
  // Acceptance needs HTTP 200, statusCode 200 in the body and a list of checks; a missing hasMore
  // reads as false. One bad element, the 7 in the last case, refuses the whole page instead of
  // being skipped.
  const Case cases[] = {
      {"the stand-in's page", std::nullopt, true, false},
      {"status 200 in the body, no hasMore", rawAnswer(R"({"statusCode":200,"checks":[]})"), true, false},
      {"hasMore true", rawAnswer(R"({"statusCode":200,"checks":[],"hasMore":true})"), true, true},
      {"statusCode 403 in a 200 reply", rawAnswer(R"({"statusCode":403,"checks":[]})"), false, false},
      {"no checks", rawAnswer(R"({"statusCode":200})"), false, false},
      {"HTTP 403", rawAnswer(R"({"statusCode":200,"checks":[]})", 403), false, false},
      {"not JSON", rawAnswer("<html>"), false, false},
      {"an element that is not a check", rawAnswer(R"({"statusCode":200,"checks":[7]})"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.answer) mobile.http().queue("GET", QStringLiteral("/checksV2"), *c.answer);
    const auto p = page(query());
    ASSERT_EQ(p.has_value(), c.page);
    if (p) {
      EXPECT_EQ(p->hasMore, c.hasMore);
    }
  }
  const auto p = page(query());
  ASSERT_TRUE(p);
  ASSERT_EQ(p->checks.size(), 1u);
  EXPECT_EQ(p->checks[0]->id, QStringLiteral("id_c1"));
}

TEST_F(JournalRepositoryTest, StatisticsAcceptance) {
  struct Case {
    const char* what;
    QByteArray body;
    int status;
    Json expected;  // the whole reply when accepted
  };
  // The extra revenue field shows that an accepted reply is handed on whole, not cut down to the
  // fields that were checked.
  const Json accepted = Json::parse(R"({"statusCode":200,"statisticsVersion":2,"revenue":10})");
  // Three outcomes are kept apart: the reply itself, null for a reply that was read but refused,
  // and "CONNECTION_ERROR" for a body that cannot be parsed. The HTTP 403 case carries an
  // acceptable body, so its status alone refuses it.
  const Case cases[] = {
      {"accepted without hasAccess", R"({"statusCode":200,"statisticsVersion":2,"revenue":10})", 200, accepted},
      {"hasAccess false", R"({"statusCode":200,"hasAccess":false,"statisticsVersion":2})", 200, Json(nullptr)},
      {"version 1", R"({"statusCode":200,"statisticsVersion":1})", 200, Json(nullptr)},
      {"statusCode 500 in the body", R"({"statusCode":500,"statisticsVersion":2})", 200, Json(nullptr)},
      {"HTTP 403", R"({"statusCode":200,"statisticsVersion":2})", 403, Json(nullptr)},
      {"not JSON", "not json", 200, Json("CONNECTION_ERROR")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mobile.http().queue("GET", QStringLiteral("/statistics"), rawAnswer(c.body, c.status));
    EXPECT_EQ(statistics(0), c.expected);
  }
  struct Period {
    int mode;
    const char* period;  // nullptr: not sent
  };
  for (const Period& p : {Period{0, "today"}, Period{1, "yesterday"}, Period{2, nullptr}}) {
    SCOPED_TRACE(p.mode);
    ASSERT_TRUE(statistics(p.mode).is_object());
    const auto q = mobile.http().requestsTo(QStringLiteral("/statistics")).back().query;
    // Presence is tested separately because queryItemValue() gives an empty string both for a
    // missing key and for an empty value.
    EXPECT_EQ(q.hasQueryItem(QStringLiteral("period")), p.period != nullptr);
    if (p.period) {
      EXPECT_EQ(q.queryItemValue(QStringLiteral("period")), QLatin1String(p.period));
    }
    EXPECT_EQ(q.queryItemValue(QStringLiteral("restrictDetailed")), QStringLiteral("true"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("statisticsVersion")), QStringLiteral("2"));
    // statistics() passes no organization, and the key is then left out rather than sent empty.
    EXPECT_FALSE(q.hasQueryItem(QStringLiteral("organizationId")));
  }
}

TEST_F(JournalRepositoryTest, DeliveryStatisticsAndHistory) {
  // Unlike the general statistics, this call does not look at statusCode in the body: a 403 there
  // is passed on, while an HTTP 403 gives null.
  auto delivery = [&] {
    return runTask(state->checksRepository().loadDeliveryStatisticsByToken(
                       mobile.host(), DateTime::local(2024, 3, 5, 23), QStringLiteral("org1"), DateTime::local(2024, 3, 5)))
        .value_or(Json("no answer"));
  };
  mobile.http().queue("GET", QStringLiteral("/statisticsDelivery"), rawAnswer(R"({"statusCode":403})"));
  EXPECT_EQ(delivery(), Json::parse(R"({"statusCode":403})"));  // any content of a 200 reply
  mobile.http().queue("GET", QStringLiteral("/statisticsDelivery"), rawAnswer("{}", 403));
  EXPECT_EQ(delivery(), Json(nullptr));
  mobile.http().queue("GET", QStringLiteral("/statisticsDelivery"), rawAnswer("oops"));
  EXPECT_EQ(delivery(), Json("CONNECTION_ERROR"));
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/statisticsDelivery")).back().query.queryItemValue(
                QStringLiteral("organizationId")),
            QStringLiteral("org1"));

  // A failed load and a task without a result both become std::nullopt.
  auto history = [&] {
    return runTask(state->checksRepository().fetchCheckHistory(mobile.host(), QStringLiteral("c1")))
        .value_or(std::nullopt);
  };
  journal().histories[QStringLiteral("c1")] = Json::parse(R"([{"type":"CHECK_PAY"}])");
  struct Case {
    const char* what;
    std::optional<HttpAnswer> answer;
    std::optional<Json> expected;
  };
  // Json(nullptr) and std::nullopt differ here: the first is a good reply without checkOperations,
  // the second a failed load. A checkOperations of the wrong type counts as failure, not as
  // absence.
  const Case cases[] = {
      {"the stand-in's list", std::nullopt, Json::parse(R"([{"type":"CHECK_PAY"}])")},
      {"no checkOperations", rawAnswer(R"({"statusCode":200})"), Json(nullptr)},
      {"checkOperations not a list", rawAnswer(R"({"checkOperations":{}})"), std::nullopt},
      {"not JSON", rawAnswer("["), std::nullopt},
      {"HTTP 403", rawAnswer(R"({"checkOperations":[]})", 403), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.answer) mobile.http().queue("GET", QStringLiteral("/checkHistory"), *c.answer);
    EXPECT_EQ(history(), c.expected);
  }
  const auto q = mobile.http().requestsTo(QStringLiteral("/checkHistory")).back().query;
  EXPECT_EQ(q.queryItemValue(QStringLiteral("checkTechnicalName")), QStringLiteral("c1"));
  EXPECT_EQ(q.queryItemValue(QStringLiteral("includeRelated")), QStringLiteral("true"));
}

TEST(SanitizeTextField, KeepsTheSeventySixCharacters) {
  struct Case {
    QString in;
    QString out;
  };
  // Characters outside the set are removed, with nothing put in their place and no trimming: "café
  // Straße" loses é and ß and becomes "caf Strae", and the space after the family emoji stays at
  // the front. Capitals of the permitted letters are kept as written.
  const Case cases[] = {
      {QStringLiteral("Иван (позвонить) 🙂\nкв. 12"), QStringLiteral("Иван позвонить кв. 12")},
      {QStringLiteral("ЁЛКА ёлка"), QStringLiteral("ЁЛКА ёлка")},
      {QStringLiteral("a-b: c, d! e? f.\t\"g\""), QStringLiteral("a-b: c, d! e? f.g")},
      // A letter with a combining mark is one character, and it is not "ё": it goes whole.
      {QStringLiteral("е\u0308ж"), QStringLiteral("ж")},
      {QStringLiteral("café Straße"), QStringLiteral("caf Strae")},
      {QStringLiteral("👨‍👩‍👧 семья"), QStringLiteral(" семья")},
      {QStringLiteral("\r\n"), QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checks::ChecksRepository::sanitizeTextField(c.in), c.out) << c.in.toStdString();
  }
  // The sum is 7 for the space and punctuation, 10 digits, 26 Latin letters, 32 Cyrillic from а to
  // я, and ё, which lies outside that range in Unicode and is added by itself: 76.
  QString all = QStringLiteral(" .,-:!?0123456789abcdefghijklmnopqrstuvwxyz");
  for (char16_t ch = u'а'; ch <= u'я'; ++ch) all.append(QChar(ch));
  all.append(QChar(u'ё'));
  EXPECT_EQ(all.size(), 76);
  EXPECT_EQ(checks::ChecksRepository::sanitizeTextField(all), all);
}

// The whole-list reply of a relay box without a manifest is taken only when
// every check in it is of the box's cloud and organization.
TEST_F(JournalRepositoryTest, LegacyWholeListMustBelongToTheBox) {
  standin::RelayBoxStandIn relay;
  ASSERT_NE(relay.start(), 0);
  checks::RelayBoxAddress address;
  address.ipAddress = QStringLiteral("127.0.0.1");
  address.port = relay.port();
  address.cloudPrefix = kPrefix;
  address.organizationId = kOrg;
  auto& store = standin::relayBoxChecks(relay);
  // Must be set before the first sync, so that the box replies with its whole list.
  store.manifestSupported = false;
  store.put(asCloudCheck(journalCheck(QStringLiteral("ours"), 1)));
  auto sync = [&] {
    return runTask(state->checksRepository().loadChangedChecksFromBox({}, address)).value_or(std::nullopt);
  };
  // The baseline: a list holding only the box's own check is accepted, so the refusals below come
  // from the stranger.
  auto whole = sync();
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->recentChecks.size(), 1u);

  struct Case {
    const char* what;
    const char* key;
    standin::CloudJournal::Json value;
  };
  const Case cases[] = {
      {"another organization", "organizationId", "org2"},
      {"another cloud", "cloudPrefix", "other"},
      {"no organization", "organizationId", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto stranger = asCloudCheck(journalCheck(QStringLiteral("stranger"), 2));
    // Overwrites one field and leaves the rest matching the box. A nullptr value leaves the key in
    // place holding JSON null, which must be refused like a foreign organization.
    stranger[c.key] = c.value;
    auto ours = asCloudCheck(journalCheck(QStringLiteral("ours"), 1));
    // A valid check comes first in the list, so the test shows that one stranger refuses the
    // entire reply and the good check is not kept.
    standin::CloudJournal::Json reply{{"statusCode", 200}, {"doNotSyncAtAll", false},
                                      {"checks", standin::CloudJournal::Json::array({ours, stranger})}};
    // Two answers for the two loads below, one each. With only one, the second load would get the
    // store's own list, which has no stranger in it.
    for (int i = 0; i < 2; ++i) {
      relay.http().queue("GET", QStringLiteral("/localChecks"), standin::jsonAnswer(reply));
    }
    EXPECT_FALSE(sync());
    EXPECT_FALSE(runTask(state->checksRepository().loadChecksFromBox(address)).value_or(std::nullopt));
  }
}

}  // namespace
}  // namespace zelmora::testing
