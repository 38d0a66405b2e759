// The taps client against the cloud stand-in: what each call sends, the
// reply rule (the server's code, "REQUEST_FAILED" or a failure without code),
// a new tap that a repeat does not make twice, renames, refused deletes and
// the pages of a tap's history.

#include "taps/taps_cloud_fixture.h"

#include "components/taps/tap_presentation.h"
#include "services/cloud/interceptor_http_client.h"
#include "services/taps/taps_cz_demo.h"
#include "services/taps/taps_repository.h"
#include "support/fake_clock_drive.h"
#include "support/run_task.h"

#include <qcoro/qcorotask.h>

#include <QRegularExpression>

namespace zelmora::testing {
namespace {

namespace st = standin::taps;

class TapsRepositoryTest : public TapsCloudTest {
 protected:
  // The call's failure code; "<none>" for a failure without code, "<ok>" for none.
  template <typename T>
  std::string outcome(QCoro::Task<T> task) {
    bool done = false;
    std::exception_ptr error;
    // The lambda has a name because the coroutine reads its captures through the closure object; a
    // temporary closure would be gone after the first suspension.
    auto drive = [&]() -> QCoro::Task<void> {
      try {
        // The task is awaited inside the try, so a failure ends up in error and does not escape
        // into the coroutine's caller.
        co_await std::move(task);
      } catch (...) {
        error = std::current_exception();
      }
      // Set after the catch, so success and failure both end the wait below.
      done = true;
    };
    QCoro::Task<void> running = drive();
    // The clock is driven on while the call is pending, and a call that does not end gives
    // "<stuck>", which matches no expected outcome.
    if (!advanceFakeClockUntil(clock, [&] { return done; }, 100)) return "<stuck>";
    if (!error) return "<ok>";
    // The code is read before the type of the failure is known, but returned only for a
    // TapsRequestError.
    const QString code = ui::tapErrorCode(error);
    try {
      // An exception_ptr shows its type only by being thrown again.
      std::rethrow_exception(error);
    } catch (const taps::TapsRequestError&) {
      return code.toStdString();
    } catch (...) {
      return "<none>";
    }
  }
  taps::TapsRepository repository;
};

TEST_F(TapsRepositoryTest, TapsOfAnOrganizationOrOfTheWholeCloud) {
  auto taps = runTask(repository.loadTaps(mobile.host(), QStringLiteral("demo-org-2")));
  ASSERT_TRUE(taps);
  QStringList names;
  for (const auto& tap : *taps) names << tap->name;
  EXPECT_EQ(names, (QStringList{u"Кран бара"_qs, u"Светлое"_qs, u"Тёмное"_qs, u"Сидр"_qs}));
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/tap")).back().query.queryItemValue(QStringLiteral("organizationId")),
            QStringLiteral("demo-org-2"));
  // Without an organization the list holds two taps more than the four above.
  taps = runTask(repository.loadTaps(mobile.host(), std::nullopt));
  ASSERT_TRUE(taps);
  EXPECT_EQ(taps->size(), 6u);
  // The parameter has to be left out altogether: "organizationId=" with an empty value would still
  // count as a query item and fail here.
  EXPECT_TRUE(mobile.http().requestsTo(QStringLiteral("/tap")).back().query.isEmpty() ||
              !mobile.http().requestsTo(QStringLiteral("/tap")).back().query.hasQueryItem(QStringLiteral("organizationId")));
}

TEST_F(TapsRepositoryTest, RepliesCountOnlyWithStatus200AndAStatusCodeOf200) {
  // Here status is the HTTP status, while the statusCode in the body is a second, separate one;
  // both decide the outcome.
  struct Case {
    const char* name;
    int status;
    QByteArray body;
    std::string outcome;
  };
  // The checks come in order: the HTTP status, then the body's statusCode, then the content. So
  // TAP_HAS_KEG_HISTORY comes through with HTTP 200 and statusCode 400, but TAP_OCCUPIED with HTTP
  // 500 is dropped for REQUEST_FAILED. A body that is no JSON map, or whose list is missing or
  // unreadable, fails without a code.
  const Case cases[] = {
      {"the server's code", 200, R"({"statusCode":400,"error":"TAP_HAS_KEG_HISTORY"})", "TAP_HAS_KEG_HISTORY"},
      {"a refusal without code", 200, R"({"statusCode":500})", "REQUEST_FAILED"},
      {"no statusCode", 200, R"({"taps":[]})", "REQUEST_FAILED"},
      {"a server error names no code", 500, R"({"statusCode":500,"error":"TAP_OCCUPIED"})", "REQUEST_FAILED"},
      {"no list", 200, R"({"statusCode":200})", "<none>"},
      {"no JSON map", 200, "[1,2]", "<none>"},
      {"no JSON", 200, "<html>", "<none>"},
      {"a tap that cannot be read", 200, R"({"statusCode":200,"taps":[{"_id":"t"}]})", "<none>"},
      {"an empty list", 200, R"({"statusCode":200,"taps":[]})", "<ok>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mobile.route("GET", QStringLiteral("/tap"), standin::HttpAnswer::json(c.body, c.status));
    EXPECT_EQ(outcome(repository.loadTaps(mobile.host(), QStringLiteral("demo-org-2"))), c.outcome);
  }
  // The client's own failure: nothing listens.
  EXPECT_EQ(outcome(repository.loadTaps(QStringLiteral("127.0.0.1:9"), std::nullopt)), "REQUEST_FAILED");
}

TEST_F(TapsRepositoryTest, ANewTapIsMadeOnceHoweverOftenItsCreationIsSent) {
  // A new tap has a creationId and no _id. The same object goes out in every save below, so the id
  // is what marks the later ones as repeats.
  const Json tap{{"creationId", "0123456789abcdef01234567"}, {"organizationId", "demo-org-2"}, {"name", "Кран 3"}};
  // auto makes a copy here, so the value stays as it was while the demo cloud changes.
  const auto hashBefore = standin::demo::cloudInformation()["latestTapsHash"];
  // The first save uses up all three spoiled answers with its attempts, so the two saves after it
  // reach a working endpoint.
  st::setTapsFault(QStringLiteral("POST /tap"), {500, 3});
  EXPECT_EQ(outcome(repository.saveTap(mobile.host(), tap)), "REQUEST_FAILED");
  ASSERT_EQ(outcome(repository.saveTap(mobile.host(), tap)), "<ok>");
  ASSERT_EQ(outcome(repository.saveTap(mobile.host(), tap)), "<ok>");
  const auto taps = runTask(repository.loadTaps(mobile.host(), QStringLiteral("demo-org-2")));
  ASSERT_TRUE(taps);
  EXPECT_EQ(std::count_if(taps->begin(), taps->end(), [](const auto& t) { return t->name == u"Кран 3"_qs; }), 1);
  EXPECT_NE(standin::demo::cloudInformation()["latestTapsHash"], hashBefore);
  const std::vector<Json> bodies = sent("POST /tap");
  ASSERT_EQ(bodies.size(), 5u) << "three attempts of the spoiled save and two saves";
  // The tap travels under the key "tap"; comparing the dumps also shows that nothing was added to
  // it.
  const Json expected{{"tap", tap}};
  EXPECT_EQ(bodies.front().dump(), expected.dump());
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/tap")).front().header("Content-Type"),
            "application/json; charset=UTF-8");

  // A rename names the tap by _id and needs no creationId. Spaces around a name are accepted, a
  // name of nothing but spaces is refused.
  const Json rename{{"_id", "demo-tap-3"}, {"organizationId", "demo-org-2"}, {"name", "  Кран у окна "}};
  ASSERT_EQ(outcome(repository.saveTap(mobile.host(), rename)), "<ok>");
  const Json blank{{"_id", "demo-tap-3"}, {"organizationId", "demo-org-2"}, {"name", " "}};
  EXPECT_EQ(outcome(repository.saveTap(mobile.host(), blank)), "INVALID_TAP_NAME");
}

TEST_F(TapsRepositoryTest, ATapWithKegHistoryIsNotDeleted) {
  EXPECT_EQ(outcome(repository.deleteTap(mobile.host(), QStringLiteral("demo-tap-6"))), "TAP_HAS_KEG_HISTORY");
  EXPECT_EQ(outcome(repository.deleteTap(mobile.host(), QStringLiteral("demo-tap-3"))), "<ok>");
  EXPECT_EQ(sent("DELETE /tap").back().dump(), R"({"tap":{"_id":"demo-tap-3"}})");
  const auto taps = runTask(repository.loadTaps(mobile.host(), QStringLiteral("demo-org-2")));
  ASSERT_TRUE(taps);
  // Four taps at the start less demo-tap-3.
  EXPECT_EQ(taps->size(), 3u);
}

TEST_F(TapsRepositoryTest, HistoryComesInPagesOfFifty) {
  int received = 0;
  // Pages count from 0: 50, 50 and the last 20 operations make the 120.
  for (int page = 0; page < 3; ++page) {
    const auto reply = runTask(repository.history(mobile.host(), QStringLiteral("demo-tap-6"), page));
    ASSERT_TRUE(reply);
    // The count is that of the whole history, the same on every page, not the size of this page.
    EXPECT_EQ((*reply)["count"], 120);
    received += int((*reply)["operations"].size());
    const auto asked = mobile.http().requestsTo(QStringLiteral("/tapHistory")).back().query;
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("page")), QString::number(page));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("pageLimit")), QStringLiteral("50"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("tapId")), QStringLiteral("demo-tap-6"));
  }
  EXPECT_EQ(received, 120);
}

TEST_F(TapsRepositoryTest, TheDemoCloudAloneMakesDemoKegs) {
  EXPECT_THROW(taps::TapsCzDemo::keg(QStringLiteral("demo"), u"Лагер"_qs, 30), taps::TapsRequestError);
  EXPECT_FALSE(taps::TapsCzDemo::available(std::nullopt));
  const Json keg = taps::TapsCzDemo::keg(QStringLiteral("zm2"), u"Лагер"_qs, 30);
  // After the prefix comes a random (version 4) UUID: the third group starts with 4, the fourth
  // with 8, 9, a or b.
  static const QRegularExpression uuid(
      QStringLiteral("^ZM2-DEMO-KEG-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  EXPECT_TRUE(uuid.match(qs(keg["cis"].get<std::string>())).hasMatch()) << keg.dump();
  EXPECT_EQ(keg["gtin"], "00000000000000");
  // The JSON library compares numbers by value, so it does not matter whether 30 is stored as an
  // integer or a double.
  EXPECT_EQ(keg["capacityLitres"], 30.0);
}

}  // namespace
}  // namespace zelmora::testing
