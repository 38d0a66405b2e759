#include "writeoffs/writeoffs_cloud_fixture.h"

#include "services/stock/writeoffs_repository.h"
#include "state/list_load_slot_task.h"
#include "support/fake_clock_drive.h"

#include <qcoro/qcorotask.h>

#include <QTemporaryDir>
#include <QUrlQuery>

namespace zelmora::testing {
namespace {

namespace wo = standin::writeoffs;
using stock::Writeoff;
using stock::WriteoffsRepository;

std::shared_ptr<Writeoff> newWriteoff() {
  return Writeoff::generateNewWriteoff(
      QStringLiteral("demo-wc-spoiled"), QStringLiteral("demo"), QStringLiteral("Помялись"),
      DateTime::local(2024, 3, 5, 11, 0, 0),
      Json::array({Json{{"itemId", "ing-tomato"}, {"itemName", "Томаты"}, {"type", "ingredient"},
                        {"measurementItemId", "mi-kg"}, {"amount", 2.5}, {"losses", 150}}}),
      sales::Number(qint64(150)), QStringLiteral("demo-org-1"), QStringLiteral("demo-staff-manager"),
      QStringLiteral("Мария Управляющая"), QStringLiteral("demo-wh-kitchen"));
}

// Write-offs of the fixture's day (5 March 2024, local) in two organizations.
Json rowsOfTheDay() {
  Json rows = Json::array();
  const auto row = [](const char* id, const char* organization, int hour, const char* name, double amount, double losses) {
    return Json{{"_id", id}, {"cloudPrefix", "demo"}, {"organizationId", organization}, {"losses", losses},
                {"createdDateTime", u8(DateTime::local(2024, 3, 5, hour, 0, 0).toUtc().toIso8601())},
                {"writeoffTechnicalName", std::string("demo_") + id},
                {"items", Json::array({Json{{"itemName", name}, {"measurementItemName", "кг"}, {"amount", amount},
                                            {"losses", losses}}})}};
  };
  rows.push_back(row("w1", "demo-org-1", 9, "Томаты", 2.5, 150));
  rows.push_back(row("w2", "demo-org-2", 10, "Говядина", 1, 1000.5));
  rows.push_back(row("w3", "demo-org-1", 11, "Томаты", 1, 60));
  Json old = row("w0", "demo-org-1", 12, "Сыр", 1, 5);
  old["createdDateTime"] = u8(DateTime::local(2024, 3, 4, 12, 0, 0).toUtc().toIso8601());
  rows.push_back(old);
  return rows;
}

class WriteoffsRepositoryTest : public WriteoffsCloudTest {
 protected:
  void SetUp() override {
    WriteoffsCloudTest::SetUp();
    ASSERT_TRUE(photoDir.isValid());
    photoPath = photoDir.filePath(QStringLiteral("photo.jpg"));
    QFile f(photoPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    photoBytes = standin::ObjectStorageStandIn::demoPhotoJpeg(3, 64);
    photoBytes.append('\0').append("\r\n tail");  // the bytes travel unchanged
    f.write(photoBytes);
  }
  Json make(WriteoffsRepository& repository, const Writeoff& w, std::optional<QString> photo) {
    const auto answer = driveOnFakeClock(clock, repository.makeWriteoff(host(), w, std::move(photo)),
                                         {.stepMs = 20, .deadline = std::chrono::seconds(60)});
    return answer.value_or(Json());
  }
  int cloudRequests(const char* path) { return requests(path); }

  QTemporaryDir photoDir;
  QString photoPath;
  QByteArray photoBytes;
};

TEST_F(WriteoffsRepositoryTest, WithoutAPhotoOnePostCarriesTheWriteoffAsJsonTextAndARepeatIsRecordedOnce) {
  WriteoffsRepository repository;
  const auto w = newWriteoff();
  EXPECT_EQ(make(repository, *w, std::nullopt), (Json{{"result", "OK"}}));
  EXPECT_EQ(cloudRequests("/writeoffPhotoGetUploadKey"), 0);
  EXPECT_TRUE(storage.http().requests().isEmpty());
  const auto posted = wo::postedWriteoffBodies(QStringLiteral("/writeoffMake"));
  ASSERT_EQ(posted.size(), 1u);
  ASSERT_EQ(posted[0].size(), 1u) << "the only key is \"writeoff\"";
  ASSERT_TRUE(posted[0]["writeoff"].is_string()) << "a string holding JSON, not an object";
  EXPECT_EQ(posted[0]["writeoff"].get<std::string>(), jsonText(w->toJson()));

  // The form's retry sends the same write-off again: the cloud keeps one.
  const std::size_t stored = wo::writeoffs().size();
  EXPECT_EQ(make(repository, *w, std::nullopt), (Json{{"result", "OK"}}));
  EXPECT_EQ(wo::writeoffs().size(), stored);
}

TEST_F(WriteoffsRepositoryTest, WithAPhotoTheBytesGoUnchangedInOnePutWithOnlyTheTwoHeaders) {
  WriteoffsRepository repository;
  const auto w = newWriteoff();
  EXPECT_EQ(make(repository, *w, photoPath), (Json{{"result", "OK"}}));
  EXPECT_EQ(cloudRequests("/writeoffPhotoGetUploadKey"), 1);
  EXPECT_EQ(cloudRequests("/writeoffMake"), 1);
  const auto keyBody = wo::postedWriteoffBodies(QStringLiteral("/writeoffPhotoGetUploadKey"));
  ASSERT_EQ(keyBody.size(), 1u);
  EXPECT_EQ(keyBody[0], (Json{{"writeoff", jsonText(w->toJson())}}));

  const auto puts = storage.http().requests();
  ASSERT_EQ(puts.size(), 1);
  EXPECT_EQ(puts[0].method, "PUT");
  EXPECT_EQ(puts[0].body, photoBytes);
  QStringList names;
  for (const auto& h : puts[0].headers) names << QString::fromLatin1(h.first).toLower();
  names.sort();
  EXPECT_EQ(names, (QStringList{"connection", "content-length", "content-type", "host"}));
  EXPECT_EQ(puts[0].header("Content-Type"), "image/jpeg");
  EXPECT_EQ(puts[0].header("Content-Length"), QByteArray::number(photoBytes.size()));
  EXPECT_FALSE(puts[0].hasHeader("Authorization"));

  const auto made = wo::postedWriteoffBodies(QStringLiteral("/writeoffMake"));
  ASSERT_EQ(made.size(), 1u);
  ASSERT_TRUE(made[0].contains("objectKey"));
  const Json row = wo::writeoffs().back();
  ASSERT_TRUE(row["imageLink"].is_string());
  const QString path = QUrl(QString::fromStdString(row["imageLink"].get<std::string>())).path();
  const auto object = storage.object(path);
  ASSERT_TRUE(object) << path.toStdString();
  EXPECT_EQ(object->bytes, photoBytes);
  EXPECT_TRUE(QFile::exists(photoPath)) << "the photo stays for the caller";
}

TEST_F(WriteoffsRepositoryTest, EachFailureGivesItsErrorCodeAndNoCloudCallIsRepeated) {
  using Fault = standin::ObjectStorageStandIn::PutFault;
  struct Case {
    const char* name;
    const char* keyPath;  // the cloud path given the fault, or none
    wo::WriteoffFault cloudFault;
    std::optional<Fault> putFault;
    bool photo;
    const char* error;
    int keyRequests;
    int makeRequests;
  };
  const Case cases[] = {
      {"upload key HTTP 500", "/writeoffPhotoGetUploadKey", {.status = 500}, {}, true, "CONNECTION_ERROR", 1, 0},
      {"upload key statusCode 500", "/writeoffPhotoGetUploadKey", {.statusCode = 500}, {}, true, "ERROR_INVALID_CHECKIN", 1, 0},
      {"PUT 403", nullptr, {}, Fault{.status = 403}, true, "CONNECTION_ERROR", 1, 0},
      {"PUT link cut", nullptr, {}, Fault{.dropConnection = true}, true, "CONNECTION_ERROR", 1, 0},
      {"make statusCode 500", "/writeoffMake", {.statusCode = 500}, {}, false, "ERROR_INVALID_CHECKIN", 0, 1},
      {"make with an error", "/writeoffMake", {.withError = true}, {}, false, "ERROR_INVALID_CHECKIN", 0, 1},
      {"make HTTP 500", "/writeoffMake", {.status = 500}, {}, false, "ERROR_INVALID_CHECKIN", 0, 1},
      {"make after a photo, HTTP 502", "/writeoffMake", {.status = 502}, {}, true, "ERROR_INVALID_CHECKIN", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wo::resetWriteoffs();
    wo::setObjectStorageOrigin(storage.origin());
    mobile.http().clearRequests();
    storage.http().clearRequests();
    storage.clearFaults();
    if (c.keyPath) wo::setWriteoffFault(QString::fromLatin1(c.keyPath), c.cloudFault);
    if (c.putFault) storage.setPutFault(*c.putFault);
    WriteoffsRepository repository;
    const std::size_t before = wo::writeoffs().size();
    EXPECT_EQ(make(repository, *newWriteoff(), c.photo ? std::optional<QString>(photoPath) : std::nullopt),
              (Json{{"error", c.error}}));
    EXPECT_EQ(cloudRequests("/writeoffPhotoGetUploadKey"), c.keyRequests) << "one attempt";
    EXPECT_EQ(cloudRequests("/writeoffMake"), c.makeRequests) << "one attempt";
    EXPECT_EQ(wo::writeoffs().size(), before);
  }
  storage.clearFaults();
  // A missing photo file is a connection error before anything is made.
  WriteoffsRepository repository;
  EXPECT_EQ(make(repository, *newWriteoff(), photoDir.filePath(QStringLiteral("gone.jpg"))),
            (Json{{"error", "CONNECTION_ERROR"}}));
  // A statusCode given as text is not 200.
  mobile.route("POST", QStringLiteral("/writeoffMake"), standin::jsonAnswer(Json{{"statusCode", "200"}, {"error", nullptr}}));
  EXPECT_EQ(make(repository, *newWriteoff(), std::nullopt), (Json{{"error", "ERROR_INVALID_CHECKIN"}}));
}

TEST_F(WriteoffsRepositoryTest, AStalledUploadEndsAsAConnectionErrorAtItsBound) {
  storage.setPutFault({.stall = true});
  WriteoffsRepository repository;  // the bound of the settings: 60 s
  const qint64 started = clock.monotonicMs();
  EXPECT_EQ(make(repository, *newWriteoff(), photoPath), (Json{{"error", "CONNECTION_ERROR"}}));
  const qint64 waited = clock.monotonicMs() - started;
  EXPECT_GE(waited, 60000);
  EXPECT_LT(waited, 61000);
  EXPECT_EQ(cloudRequests("/writeoffMake"), 0);
}

TEST_F(WriteoffsRepositoryTest, TheListAsksForThePeriodAndOrganizationAndEveryOddAnswerIsEmpty) {
  wo::setWriteoffs(rowsOfTheDay());
  WriteoffsRepository repository;
  const DateTime begin = DateTime::local(2024, 3, 5);
  const DateTime end = DateTime::local(2024, 3, 5, 23, 59, 59, 999);
  const auto all = driveOnFakeClock(clock, repository.loadWriteoffsByToken(host(), begin, end, std::nullopt));
  ASSERT_TRUE(all);
  ASSERT_EQ(all->writeoffs.size(), 3u);
  EXPECT_EQ(all->writeoffs[0]->id, QStringLiteral("w1"));
  EXPECT_EQ(all->writeoffs[2]->id, QStringLiteral("w3"));
  EXPECT_EQ(jsonText(all->writeoffsGrouped),
            R"({"Томаты":{"count":3.5,"measurementItemName":"кг","losses":210},"Говядина":{"count":1,"measurementItemName":"кг","losses":1000.5}})");
  const auto request = mobile.http().requestsTo(QStringLiteral("/writeoff")).front();
  const QString query = request.url.query(QUrl::FullyEncoded);
  QStringList keys;
  for (const auto& [k, v] : request.query.queryItems()) keys << k;
  keys.removeAll(QStringLiteral("targetCloudPrefix"));  // the cloud client's own
  EXPECT_EQ(keys, (QStringList{"startDate", "endDate", "organizationId", "deviceTimezone"}));
  // The cloud client writes the query again: the key goes with an empty value.
  EXPECT_TRUE(query.contains(QStringLiteral("&organizationId&"))) << query.toStdString();
  EXPECT_EQ(request.query.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded),
            QStringLiteral("2024-03-05 00:00:00.000"));
  EXPECT_EQ(request.query.queryItemValue(QStringLiteral("endDate"), QUrl::FullyDecoded),
            QStringLiteral("2024-03-05 23:59:59.999"));

  const auto one = driveOnFakeClock(clock, repository.loadWriteoffsByToken(host(), begin, end, QStringLiteral("demo-org-2")));
  ASSERT_TRUE(one);
  ASSERT_EQ(one->writeoffs.size(), 1u);
  EXPECT_EQ(one->writeoffs[0]->id, QStringLiteral("w2"));

  struct Case {
    const char* name;
    standin::HttpAnswer answer;
  };
  Json noId = Json{{"statusCode", 200}, {"writeoffs", rowsOfTheDay()}, {"writeoffsGrouped", Json::object()}};
  noId["writeoffs"][1].erase("_id");
  const Case odd[] = {
      {"HTTP 500", standin::jsonAnswer(Json{{"statusCode", 500}}, 500)},
      {"a write-off without _id", standin::jsonAnswer(noId)},
      {"no writeoffsGrouped", standin::jsonAnswer(Json{{"writeoffs", rowsOfTheDay()}})},
      {"writeoffsGrouped a list", standin::jsonAnswer(Json{{"writeoffs", rowsOfTheDay()}, {"writeoffsGrouped", Json::array()}})},
      {"no writeoffs", standin::jsonAnswer(Json{{"writeoffsGrouped", Json::object()}})},
      {"not JSON", standin::HttpAnswer::text("<html>")},
  };
  for (const Case& c : odd) {
    SCOPED_TRACE(c.name);
    mobile.route("GET", QStringLiteral("/writeoff"), c.answer);
    const auto answer = driveOnFakeClock(clock, repository.loadWriteoffsByToken(host(), begin, end, std::nullopt));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->writeoffs.empty());
    EXPECT_EQ(answer->writeoffsGrouped, Json::object());
  }
}

TEST_F(WriteoffsRepositoryTest, TheStateLoadsTheTopBarsPeriodForTheBottomBarsOrganization) {
  wo::setWriteoffs(rowsOfTheDay());
  const auto all = driveOnFakeClock(clock, state->loadWriteoffs());
  ASSERT_TRUE(all);
  EXPECT_FALSE(all->cancelled);
  EXPECT_EQ(all->value.writeoffs.size(), 3u) << "no organization chosen: all";
  const auto request = mobile.http().requestsTo(QStringLiteral("/writeoff")).back();
  EXPECT_TRUE(request.query.hasQueryItem(QStringLiteral("organizationId")));
  EXPECT_TRUE(request.query.queryItemValue(QStringLiteral("organizationId")).isEmpty());
}

}  // namespace
}  // namespace zelmora::testing
