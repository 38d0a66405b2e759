// The loyalty-guest calls against the loopback cloud's demo guests.

#include "tests/guests/guests_cloud_fixture.h"

#include "records/guest.h"
#include "services/guests/guests_repository.h"
#include "support/fake_clock_drive.h"

namespace zelmora::testing {
namespace {

// Calls the repository's methods against the loopback cloud and checks both the body that was
// sent, through lastBody, and the reply. Plain calls go through runTask. Calls that fail and are
// tried again go through runWithRetries, because the pauses between attempts run on the fake clock
// and pass only when something moves it. Some tests then read the change back from the cloud, for
// example by finding a created guest by phone.
class GuestsRepositoryTest : public GuestsCloudFixture {
 protected:
  // Runs a call while moving the fake clock on, so that the client's retry
  // pauses pass.
  template <typename T>
  std::optional<T> runWithRetries(QCoro::Task<T> task) {
    // The three results are shared with the coroutine, because it may still be suspended when the
    // timer below runs out and this function returns.
    auto result = std::make_shared<std::optional<T>>();
    auto error = std::make_shared<std::exception_ptr>();
    auto done = std::make_shared<bool>(false);
    // The lambda captures nothing and takes all it needs as parameters. Parameters are kept in the
    // coroutine's frame, while captures would vanish with the temporary lambda at the first
    // suspension.
    auto driver = [](QCoro::Task<T> t, auto result, auto error, auto done) -> QCoro::Task<void> {
      try {
        result->emplace(co_await std::move(t));
      } catch (...) {
        *error = std::current_exception();
      }
      *done = true;
    }(std::move(task), result, error, done);
    // A limit in real time, so that a call that never ends fails the test and does not hang it.
    QDeadlineTimer timer(std::chrono::seconds(20));
    while (!*done && !timer.hasExpired()) {
      pumpEvents(std::chrono::milliseconds(5));
      // Asked again after the events ran, so that the clock stays put once the call has ended. A
      // turn takes about 5 ms of real time and moves the fake clock by 100 ms, so a pause of 1 s
      // passes in ten turns.
      if (!*done) {
        zelmora::testing::awaitCallsBeforeFakeStep();
        clock.advanceMs(100);
      }
    }
    EXPECT_TRUE(*done) << "the call did not end";
    if (*error) std::rethrow_exception(*error);
    // Still empty if the call did not end, so callers must check it before use.
    return *result;
  }

  guests::GuestsRepository repository;
};

TEST_F(GuestsRepositoryTest, SuggestionsAreAskedWithTheSearchText) {
  const auto reply = runTask(repository.fetchGuestSuggestions(host(), QStringLiteral("999111")));
  ASSERT_TRUE(reply && reply->is_object());
  EXPECT_EQ(lastBody("/guestFindSuggestions"), Json({{"searchText", "999111"}}));
  ASSERT_EQ((*reply)["suggestions"].size(), 1u);
  EXPECT_EQ((*reply)["suggestions"][0]["phone"], "+79991112233");
  EXPECT_EQ((*reply)["suggestions"][0]["name"], "Ирина Смирнова");
}

TEST_F(GuestsRepositoryTest, AGuestIsFoundByCardCodeOrByPhoneWithTheOtherKeyNull) {
  struct Case {
    std::optional<QString> barcode;
    std::optional<QString> phone;
    const char* sent;
    const char* foundId;  // nullptr: nobody
  };
  const Case cases[] = {
      {QStringLiteral("2000000000015"), std::nullopt, R"({"barcode":"2000000000015","phone":null})", "demo-guest-1"},
      {std::nullopt, QStringLiteral("+79995554433"), R"({"barcode":null,"phone":"+79995554433"})", "demo-guest-2"},
      {QStringLiteral("0000"), std::nullopt, R"({"barcode":"0000","phone":null})", nullptr},
  };
  for (const Case& c : cases) {
    const auto reply = runTask(repository.findGuestByBarcodeOrPhoneNumber(host(), c.barcode, c.phone));
    ASSERT_TRUE(reply && reply->is_object()) << c.sent;
    // Compared as text, which shows that the unused key is sent as null and not left out, and that
    // the order holds.
    EXPECT_EQ(jsonText(lastBody("/guestFind")), c.sent);
    // The default makes a missing foundGuest read as null, so both forms of an empty answer count
    // as nobody found.
    const Json found = reply->value("foundGuest", Json());
    if (c.foundId) {
      ASSERT_TRUE(found.is_object()) << c.sent;
      const auto guest = sales::Guest::fromJson(found);
      EXPECT_EQ(guest->id, c.foundId);
    } else {
      EXPECT_TRUE(found.is_null()) << c.sent;
    }
  }
}

TEST_F(GuestsRepositoryTest, ACreatedGuestIsSentWholeAndAnsweredWithItsId) {
  const auto reply = runTask(repository.createGuest(host(), sales::Guest::fromPhone(QStringLiteral("+79991234567"))));
  ASSERT_TRUE(reply && reply->is_object());
  const Json sent = lastBody("/guest")["guest"];
  // The keys without a value are sent too, as nulls.
  EXPECT_EQ(sent.size(), 14u);
  EXPECT_EQ(mobile.http().requestsTo(QStringLiteral("/guest")).back().method, "PUT");
  const auto created = sales::Guest::fromJson((*reply)["foundGuest"]);
  EXPECT_FALSE(created->id.isEmpty());
  EXPECT_EQ(created->phone, "+79991234567");
  // The cloud knows the guest now.
  const auto found = runTask(repository.findGuestByBarcodeOrPhoneNumber(host(), std::nullopt, created->phone));
  EXPECT_EQ(sales::Guest::fromJson((*found)["foundGuest"])->id, created->id);
}

TEST_F(GuestsRepositoryTest, TheFlagCallsSendTheClientIdAndAnswerTrueOn200) {
  EXPECT_EQ(runTask(repository.markAsHardGuest(host(), QStringLiteral("client-demo-guest-1"), true)), true);
  EXPECT_EQ(jsonText(lastBody("/guest")), R"({"clientId":"client-demo-guest-1","hardGuest":true})");
  // The order of arguments differs between the two calls: here the flag comes before the client
  // id, in markAsHardGuest after it.
  EXPECT_EQ(runTask(repository.addToBlacklist(host(), false, QStringLiteral("client-demo-guest-3"))), true);
  EXPECT_EQ(jsonText(lastBody("/guest")), R"({"clientId":"client-demo-guest-3","blacklist":false})");
  // Reads the guest back by phone to show that the cloud applied the flag, beyond answering 200.
  const auto guest = runTask(repository.findGuestByBarcodeOrPhoneNumber(host(), std::nullopt, QStringLiteral("+79990001122")));
  EXPECT_EQ((*guest)["foundGuest"]["blacklist"], false);
  // An unknown guest: 404, retried by the client, then not done.
  EXPECT_EQ(runWithRetries(repository.addToBlacklist(host(), true, QStringLiteral("nobody"))), false);
}

TEST_F(GuestsRepositoryTest, WalletQrCodesAreAskedByRealId) {
  const auto reply = runTask(repository.generateLoyaltyQrCodes(host(), QStringLiteral("client-demo-guest-4")));
  ASSERT_TRUE(reply && reply->is_object());
  EXPECT_EQ(lastBody("/guestGenerateQrCodes"), Json({{"realId", "client-demo-guest-4"}}));
  EXPECT_TRUE((*reply)["qrCodes"]["apple"].is_string());
  EXPECT_TRUE((*reply)["qrCodes"]["google"].is_string());
}

TEST_F(GuestsRepositoryTest, FailuresAnswerNullAndOnlyA200ThatIsNotJsonRaises) {
  struct Case {
    standin::HttpAnswer answer;
    bool raises;
  };
  // A refusal, a server error and a lost connection all give a null reply. Only a 200 whose body
  // does not parse throws.
  const Case cases[] = {
      {standin::HttpAnswer::json(R"({"message":"forbidden"})", 403), false},
      {standin::HttpAnswer::json(R"({"message":"down"})", 500), false},
      {standin::HttpAnswer{.dropConnection = true}, false},
      {standin::HttpAnswer::text("<html>"), true},
  };
  for (const Case& c : cases) {
    // Every attempt of the client meets the same answer.
    mobile.http().on("POST", QStringLiteral("/guestFindSuggestions"), c.answer);
    if (c.raises) {
      EXPECT_THROW(runWithRetries(repository.fetchGuestSuggestions(host(), QStringLiteral("999"))), JsonReadError);
    } else {
      const auto reply = runWithRetries(repository.fetchGuestSuggestions(host(), QStringLiteral("999")));
      // The optional tells that the call ended; the null Json inside it is the failure answer
      // itself.
      ASSERT_TRUE(reply);
      EXPECT_TRUE(reply->is_null()) << c.answer.status;
    }
  }
  // Flags: a refusal is not done, without raising.
  mobile.http().queue("POST", QStringLiteral("/guest"), standin::HttpAnswer::json("{}", 403));
  // The body is valid JSON, so the false comes from the status 403.
  EXPECT_EQ(runTask(repository.markAsHardGuest(host(), QStringLiteral("client-demo-guest-1"), true)), false);
}

}  // namespace
}  // namespace zelmora::testing
