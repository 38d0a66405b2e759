// A new stock document against the cloud stand-in: sent once with one attempt,
// kept in the local store while its outcome is open, looked for in the cloud's
// list of its day after an answer that did not come, never kept for another cloud;
// each document under its own key, so one of unknown outcome outlives the next
// sent, and a copy an earlier version kept under the kind's one key is read.

#include "stock/stock_cloud_fixture.h"

#include "cloud/stock_document_endpoints.h"
#include "services/stock/stock_document_form.h"
#include "services/stock/stock_document_submission.h"
#include "services/stock/transfers_repository.h"
#include "support/fake_clock_drive.h"

#include <qcoro/qcorotask.h>

namespace zelmora::testing {
namespace {

namespace sd = standin::stock_documents;
using stock::CreateOutcome;
using stock::StockDocumentSubmission;

class StockDocumentSubmissionTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    sd::resetStockDocuments();
    sd::setStockDocuments("transfers", Json::array());
    cloud::InterceptorHttpClient::Options options;
    options.attempts = 1;
    repository = std::make_unique<stock::TransfersRepository>(options);
    submission = std::make_unique<StockDocumentSubmission>(QStringLiteral("transfer"), calls());
  }
  void TearDown() override {
    forgetAll();
    submission.reset();
    repository.reset();
    sd::resetStockDocuments();
    StockCloudTest::TearDown();
  }
  StockDocumentSubmission::Calls calls() {
    stock::TransfersRepository* r = repository.get();
    StockDocumentSubmission::Calls c;
    c.send = [this, r](QString host, Json document) -> QCoro::Task<CreateOutcome> {
      // What the store holds at the moment the request goes.
      keptAtSend.push_back(box("cloudInformationBox").getJson(store::Key(submission->keptKey())));
      return r->createTransferOutcome(std::move(host), *stock::Transfer::fromJson(document, std::nullopt));
    };
    c.loadPeriod = [r](QString host, DateTime start, DateTime end) {
      return r->loadTransferRowsByToken(std::move(host), start, end);
    };
    c.same = [](const Json& listed, const Json& sent) { return stock::sameStockDocument(listed, sent, "transferItems"); };
    return c;
  }
  Json document(double quantity = 2) {
    stock::Transfer t;
    t.cloudPrefix = QStringLiteral("demo");
    t.sourceWarehouseId = QStringLiteral("demo-wh-kitchen");
    t.targetWarehouseId = QStringLiteral("demo-wh-city");
    t.staffId = QStringLiteral("demo-staff-manager");
    t.createdDateTime = DateTime::local(2024, 3, 5, 11, 30, 15, 250);
    t.transferItems = Json::array({{{"itemId", "ing-beef"}, {"itemName", "Говядина"}, {"measurementItemId", "mi-kg"},
                                    {"quantity", quantity}}});
    return t.toJson();
  }
  // The client's deadlines run on the fake clock, its connection in real time on Qt's network thread: a
  // coarse step let the 10 s connect deadline pass before a loaded machine had made its first TLS link.
  static inline const FakeClockDrive drive{.stepMs = 10};
  std::optional<CreateOutcome> submit(const Json& doc, const char* prefix = "demo") {
    return submitWith(*submission, doc, prefix);
  }
  std::optional<CreateOutcome> submitWith(StockDocumentSubmission& s, const Json& doc, const char* prefix = "demo") {
    return driveOnFakeClock(clock, s.submit(host(), QString::fromLatin1(prefix), doc), drive);
  }
  std::vector<stock::KeptDocument> allKept() {
    return StockDocumentSubmission::keptDocuments(QStringLiteral("transfer"), QStringLiteral("demo"));
  }
  void forgetAll() {
    for (const auto& k : allKept()) runVoidTask(StockDocumentSubmission::forgetCopy(k.key));
  }
  QString host() { return state->getCloudApiUrl(); }
  std::size_t posts() { return sd::postedBodies(QStringLiteral("/transfer")).size(); }
  std::size_t stored() { return sd::stockDocuments("transfers").size(); }
  std::optional<Json> kept(const char* prefix = "demo") {
    return StockDocumentSubmission::keptDocument(QStringLiteral("transfer"), QString::fromLatin1(prefix));
  }

  std::unique_ptr<stock::TransfersRepository> repository;
  std::unique_ptr<StockDocumentSubmission> submission;
  std::vector<Json> keptAtSend;
};

TEST_F(StockDocumentSubmissionTest, KeptBeforeTheRequestAndForgottenOnceTheOutcomeIsKnown) {
  struct Case {
    const char* what;
    sd::StockDocumentFault fault;
    CreateOutcome outcome;
    std::size_t stored;
  } const cases[] = {
      {"saved", {}, CreateOutcome::Saved, 1},
      {"refused in the body", {.statusCode = 400}, CreateOutcome::Refused, 0},
      {"refused with a 4xx", {.status = 403}, CreateOutcome::Refused, 0},
      {"HTTP 500", {.status = 500}, CreateOutcome::Unknown, 0},
      {"stored, then the link dropped", {.dropConnection = true}, CreateOutcome::Unknown, 1},
  };
  for (const Case& c : cases) {
    sd::resetStockDocuments();
    sd::setStockDocuments("transfers", Json::array());
    sd::setStockDocumentFault(QStringLiteral("POST /transfer"), c.fault);
    submission = std::make_unique<StockDocumentSubmission>(QStringLiteral("transfer"), calls());
    keptAtSend.clear();
    EXPECT_EQ(submit(document()), c.outcome) << c.what;
    EXPECT_EQ(posts(), 1u) << c.what << ": one attempt, never retried by the client";
    EXPECT_EQ(stored(), c.stored) << c.what;
    ASSERT_EQ(keptAtSend.size(), 1u);
    EXPECT_EQ(keptAtSend[0]["document"], document()) << c.what << ": on disk before the request";
    EXPECT_EQ(kept().has_value(), c.outcome == CreateOutcome::Unknown) << c.what;
    EXPECT_EQ(submission->outcomeUnknown(), c.outcome == CreateOutcome::Unknown) << c.what;
    forgetAll();
  }
}

TEST_F(StockDocumentSubmissionTest, AfterNoAnswerTheNextPressLooksFirst) {
  // Stored, the link dropped: the next press finds it and sends nothing.
  sd::setStockDocumentFault(QStringLiteral("POST /transfer"), {.dropConnection = true});
  ASSERT_EQ(submit(document()), CreateOutcome::Unknown);
  sd::setStockDocumentFault(QStringLiteral("POST /transfer"), {});
  EXPECT_EQ(submit(document()), CreateOutcome::Saved);
  EXPECT_EQ(posts(), 1u);
  EXPECT_EQ(stored(), 1u) << "never two documents";
  EXPECT_FALSE(kept());
  EXPECT_FALSE(submission->outcomeUnknown());

  // Not stored (5xx): the next press looks, finds nothing and sends again.
  sd::resetStockDocuments();
  sd::setStockDocuments("transfers", Json::array());
  sd::setStockDocumentFault(QStringLiteral("POST /transfer"), {.status = 502});
  ASSERT_EQ(submit(document()), CreateOutcome::Unknown);
  sd::setStockDocumentFault(QStringLiteral("POST /transfer"), {});
  // While the list cannot be read nothing goes out.
  sd::setStockDocumentFault(QStringLiteral("/transfer"), {.status = 500});
  EXPECT_EQ(submit(document()), CreateOutcome::Unknown);
  EXPECT_EQ(posts(), 1u);
  EXPECT_TRUE(kept());
  sd::setStockDocumentFault(QStringLiteral("/transfer"), {});
  EXPECT_EQ(submit(document()), CreateOutcome::Saved);
  EXPECT_EQ(posts(), 2u);
  EXPECT_EQ(stored(), 1u);
  EXPECT_FALSE(kept());
}

TEST_F(StockDocumentSubmissionTest, ALateAnswerIsUnknownAndTheDocumentIsFoundInItsDay) {
  sd::setStockDocumentFault(QStringLiteral("POST /transfer"), {.delayMs = 25000});
  EXPECT_EQ(submit(document()), CreateOutcome::Unknown) << "the answer came after the client's deadline";
  EXPECT_EQ(stored(), 1u);
  const auto found = driveOnFakeClock(clock, submission->lookUp(host(), document()), drive);
  EXPECT_EQ(found, StockDocumentSubmission::LookUp::Found);
  // Another quantity is another document.
  const auto other = driveOnFakeClock(clock, submission->lookUp(host(), document(3)), drive);
  EXPECT_EQ(other, StockDocumentSubmission::LookUp::NotFound);
}

TEST_F(StockDocumentSubmissionTest, AKeptDocumentBelongsToItsCloudAndSurvivesSignOut) {
  sd::setStockDocumentFault(QStringLiteral("POST /transfer"), {.status = 504});
  ASSERT_EQ(submit(document()), CreateOutcome::Unknown);
  ASSERT_TRUE(kept());
  EXPECT_FALSE(kept("other-cloud"));
  ASSERT_TRUE(driveVoidOnFakeClock(clock, state->removeCloudPrefixAndToken(), drive));
  EXPECT_TRUE(kept()) << "a sign-out of the same cloud keeps it";
  // Reopened as after a restart.
  runVoidTask(store->closeBox(QString::fromLatin1(store::boxes::cloudInformationBox)));
  runVoidTask([](store::Store* s) -> QCoro::Task<void> {
    QCoro::Task<store::Box*> opening = s->openBox(QString::fromLatin1(store::boxes::cloudInformationBox));
    co_await std::move(opening);
  }(store.get()));
  EXPECT_EQ(kept()->value("createdDateTime", std::string()), document()["createdDateTime"].get<std::string>());
}

TEST_F(StockDocumentSubmissionTest, ADocumentOfUnknownOutcomeStaysKeptWhileAnotherIsSent) {
  struct Case {
    const char* what;
    sd::StockDocumentFault fault;  // of the first send
    StockDocumentSubmission::LookUp found;
    std::size_t posts;   // in all, once the first is settled
    std::size_t stored;
  } const cases[] = {
      {"a 502: nothing stored, sent again", {.status = 502}, StockDocumentSubmission::LookUp::NotFound, 3, 2},
      {"stored, then the link dropped", {.dropConnection = true}, StockDocumentSubmission::LookUp::Found, 2, 2},
  };
  for (const Case& c : cases) {
    sd::resetStockDocuments();
    sd::setStockDocuments("transfers", Json::array());
    submission = std::make_unique<StockDocumentSubmission>(QStringLiteral("transfer"), calls());
    sd::setStockDocumentFault(QStringLiteral("POST /transfer"), c.fault);
    ASSERT_EQ(submit(document(2)), CreateOutcome::Unknown) << c.what;
    sd::setStockDocumentFault(QStringLiteral("POST /transfer"), {});
    // Another form sends another transfer, which the cloud takes.
    {
      StockDocumentSubmission next(QStringLiteral("transfer"), calls());
      EXPECT_NE(next.keptKey(), submission->keptKey());
      ASSERT_EQ(submitWith(next, document(5)), CreateOutcome::Saved) << c.what;
    }
    ASSERT_EQ(allKept().size(), 1u) << c.what << ": the first is still kept";
    EXPECT_EQ(allKept()[0].document, document(2)) << c.what;
    EXPECT_EQ(allKept()[0].key, submission->keptKey()) << c.what;
    EXPECT_TRUE(StockDocumentSubmission::isHeld(submission->keptKey())) << c.what << ": its form's";

    // Looked up on its own: found forgets it; not found keeps it for the next press, which looks again.
    const auto found = driveOnFakeClock(clock, submission->resolve(host()), drive);
    EXPECT_EQ(found, c.found) << c.what;
    EXPECT_EQ(submission->outcomeUnknown(), c.found != StockDocumentSubmission::LookUp::Found) << c.what;
    if (c.found != StockDocumentSubmission::LookUp::Found) {
      EXPECT_EQ(allKept().size(), 1u) << c.what;
      EXPECT_EQ(submit(document(2)), CreateOutcome::Saved) << c.what;
    }
    EXPECT_TRUE(allKept().empty()) << c.what;
    EXPECT_EQ(posts(), c.posts) << c.what;
    EXPECT_EQ(stored(), c.stored) << c.what << ": never two of one document";
  }
}

TEST_F(StockDocumentSubmissionTest, ACopyKeptUnderTheKindsOneKeyIsReadAndSettledAfterTheUpgrade) {
  // As the one slot of a kind was written before several could be kept.
  Json old = Json::object();
  old["cloudPrefix"] = "demo";
  old["document"] = document(7);
  put("keptStockDocument.transfer", old);
  // A new document of unknown outcome beside it.
  sd::setStockDocumentFault(QStringLiteral("POST /transfer"), {.status = 503});
  ASSERT_EQ(submit(document(2)), CreateOutcome::Unknown);
  sd::setStockDocumentFault(QStringLiteral("POST /transfer"), {});
  std::vector<stock::KeptDocument> kept = allKept();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].key, QStringLiteral("keptStockDocument.transfer")) << "the oldest first";
  EXPECT_EQ(kept[0].document, document(7));
  EXPECT_EQ(kept[1].document, document(2));
  EXPECT_FALSE(StockDocumentSubmission::isHeld(kept[0].key)) << "no form holds it yet";

  // A form filled with the old copy takes it over: looked up first, then sent once, then forgotten.
  StockDocumentSubmission restored(QStringLiteral("transfer"), calls());
  restored.adopt(kept[0]);
  EXPECT_TRUE(StockDocumentSubmission::isHeld(kept[0].key));
  EXPECT_EQ(submitWith(restored, document(7)), CreateOutcome::Saved);
  kept = allKept();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].document, document(2)) << "the other copy stays";
  EXPECT_EQ(posts(), 2u);
  EXPECT_EQ(stored(), 1u);
}

}  // namespace
}  // namespace zelmora::testing
