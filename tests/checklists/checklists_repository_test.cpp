#include "checklists/checklists_cloud_fixture.h"

#include "services/checklists/checklists_repository.h"
#include "support/fake_clock_drive.h"

#include <qcoro/qcorotask.h>

#include <QFile>
#include <QTemporaryDir>

namespace zelmora::testing {
namespace {

namespace cl = standin::checklists;
using checklists::Checklist;
using checklists::ChecklistList;
using checklists::ChecklistsRepository;

class ChecklistsRepositoryTest : public ChecklistsCloudTest {
 protected:
  void SetUp() override {
    ChecklistsCloudTest::SetUp();
    ASSERT_TRUE(photoDir.isValid());
    photoPath = photoDir.filePath(QStringLiteral("photo.jpg"));
    QFile f(photoPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    photoBytes = standin::ObjectStorageStandIn::demoPhotoJpeg(1, 64);
    // A zero byte would end the body early if it were handled as a C string, and CR LF would show
    // up any newline translation.
    photoBytes.append('\0').append("\r\n tail");  // the bytes travel unchanged
    // The bytes are flushed and the file closed when f leaves scope at the end of SetUp, before a
    // test opens the path.
    f.write(photoBytes);
  }
  ChecklistList load() {
    return driveOnFakeClock(clock, repository.loadChecklistsByToken(host())).value_or(ChecklistList{});
  }
  // Sends a new list request on each call. The returned pointer shares ownership, so the checklist
  // outlives the list it came from. An unknown id gives null, hence the ASSERT_TRUE after each
  // use.
  std::shared_ptr<Checklist> loaded(const char* id) {
    for (const auto& c : load())
      if (c->id == QString::fromLatin1(id)) return c;
    return nullptr;
  }
  // parent is null for a top-level task; for a sub-task it is the item whose subItems hold it. A
  // run that yields no value comes back as null JSON, which matches none of the expected answers.
  Json complete(const Checklist& c, const checklists::ChecklistItem& task, const checklists::ChecklistItem* parent) {
    return driveOnFakeClock(clock, repository.updateChecklistItem(host(), c, task, parent, QStringLiteral("demo-staff-manager"),
                                                                  QStringLiteral("Мария")))
        .value_or(Json());
  }
  // Reads the photo from photoPath. The 20 ms steps keep the overshoot small when a stalled PUT is
  // timed against its 60 s bound.
  Json upload(const Checklist& c, const checklists::ChecklistItem& task, const checklists::ChecklistItem* parent) {
    return driveOnFakeClock(clock, repository.uploadChecklistPhoto(host(), c, task, photoPath, parent),
                            {.stepMs = 20, .deadline = std::chrono::seconds(60)})
        .value_or(Json());
  }

  ChecklistsRepository repository;
  QTemporaryDir photoDir;
  QString photoPath;
  QByteArray photoBytes;
};

TEST_F(ChecklistsRepositoryTest, TheListComesInTheCloudsOrderAndAnyOddAnswerIsEmpty) {
  const ChecklistList all = load();
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0]->id, QStringLiteral("demo-cl-bar-open"));
  EXPECT_EQ(all[0]->items.size(), 3u);
  EXPECT_EQ(all[0]->items[1]->subItems.size(), 2u);
  EXPECT_TRUE(all[2]->items.empty()) << "no items key";
  EXPECT_EQ(all[5]->status, QStringLiteral("archived"));
  QStringList keys;
  for (const auto& [key, value] : mobile.http().requestsTo(QStringLiteral("/checklist")).front().query.queryItems()) keys << key;
  EXPECT_EQ(keys, QStringList{QStringLiteral("targetCloudPrefix")}) << "only the cloud client's own";

  // The method is part of the key because completions are posted to the same path.
  cl::setChecklistFault(QStringLiteral("GET /checklist"), {.status = 500});
  EXPECT_TRUE(load().empty());
  cl::clearChecklistFaults();

  struct Case {
    const char* name;
    QByteArray body;
  };
  // These bodies go straight to the parser, without the cloud. In the last row checklist a is
  // complete and b lacks its prefix, organization and place: the whole list comes back empty, not
  // a list with a alone.
  const Case bodies[] = {
      {"not JSON", "<html>"},
      {"a list", "[]"},
      {"no checklists", R"({"statusCode":200})"},
      {"checklists a map", R"({"checklists":{}})"},
      {"one unreadable checklist",
       R"({"checklists":[{"_id":"a","name":"A","cloudPrefix":"demo","organizationId":"o","cookingPlaceId":"c"},{"_id":"b","name":"B"}]})"},
  };
  for (const Case& c : bodies) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(checklists::checklistsFromAnswer(c.body).empty());
  }
}

TEST_F(ChecklistsRepositoryTest, ACompletionNamesTheTaskByTextAndPositionsInTheCloudsKeyOrder) {
  const auto bar = loaded("demo-cl-bar-open");
  ASSERT_TRUE(bar);
  // The sub-task first (the cloud wants its parent's sub-tasks done before the parent).
  const auto& fridge = *bar->items[1];
  // The bar's venue requires photos: the cloud refuses both, the bodies tell the positions.
  const Json sub = complete(*bar, *fridge.subItems[0], &fridge);
  EXPECT_EQ(sub["photoRequired"], true);
  // The third task: neither parent key, not even null.
  complete(*bar, *bar->items[2], nullptr);

  const auto bodies = posted("/checklist");
  ASSERT_EQ(bodies.size(), 2u);
  // Compared as text, so the order of the keys counts too. itemIndex 0 is the place among the
  // fridge's sub-tasks, and parentItemIndex 1 is the fridge's own place in the checklist.
  EXPECT_EQ(jsonText(bodies[0]),
            R"({"checklist":{"_id":"demo-cl-bar-open"},"checklistItem":{"itemText":"Температура не выше +5 °C","status":"done",)"
            R"("staffId":"demo-staff-manager","staffName":"Мария"},"parentItem":{"itemText":"Проверить холодильник"},)"
            R"("itemIndex":0,"parentItemIndex":1})");
  EXPECT_EQ(jsonText(bodies[1]),
            R"({"checklist":{"_id":"demo-cl-bar-open"},"checklistItem":{"itemText":"Выставить меню на столы","status":"done",)"
            R"("staffId":"demo-staff-manager","staffName":"Мария"},"itemIndex":2})");

  // Two tasks of one text are told apart by their positions.
  const auto cafe = loaded("demo-cl-cafe-close");
  ASSERT_TRUE(cafe);
  // Precondition for the next step: with equal texts at 0 and 2, a search by text would stop at 0,
  // while the body must say 2.
  ASSERT_EQ(cafe->items[0]->itemText, cafe->items[2]->itemText);
  const Json done = complete(*cafe, *cafe->items[2], nullptr);
  EXPECT_EQ(done["statusCode"], 200);
  EXPECT_EQ(done["staffName"], "Мария Управляющая") << "the cloud's name of the member";
  EXPECT_TRUE(DateTime::tryParse(qs(done["doneDateTime"].get<std::string>())));
  EXPECT_EQ(posted("/checklist").back()["itemIndex"], 2);
  EXPECT_EQ(keptChecklist("demo-cl-cafe-close")["items"][2]["status"], "done");

  // A task that is not in the checklist, and a checklist without an id.
  checklists::ChecklistItem stray, strayParent;
  stray.itemText = QStringLiteral("Чужая");
  strayParent.itemText = QStringLiteral("Чужой раздел");
  // A copy, so that dropping the id leaves cafe intact for the last completion below.
  Checklist anonymous = *cafe;
  anonymous.id.reset();
  complete(anonymous, stray, &strayParent);
  Json last = posted("/checklist").back();
  EXPECT_TRUE(last["checklist"]["_id"].is_null());
  EXPECT_EQ(last["itemIndex"], -1);
  EXPECT_EQ(last["parentItemIndex"], -1);
  complete(*cafe, stray, cafe->items[0].get());
  last = posted("/checklist").back();
  EXPECT_EQ(last["itemIndex"], -1) << "not among the parent's sub-tasks";
  EXPECT_EQ(last["parentItemIndex"], 0);
}

TEST_F(ChecklistsRepositoryTest, EveryFailureOfACompletionIsAConnectionErrorButARefusalUnder200PassesOn) {
  // Loaded before a fault is set, since the list is fetched from the same path.
  const auto cafe = loaded("demo-cl-cafe-close");
  ASSERT_TRUE(cafe);
  struct Case {
    const char* name;
    cl::ChecklistFault fault;
    Json answer;
  };
  // status is the HTTP status, statusCode the one inside a body sent under HTTP 200. The first
  // turns into CONNECTION_ERROR; the second reaches the caller as the cloud wrote it.
  const Case cases[] = {
      {"HTTP 500", {.status = 500}, Json{{"error", "CONNECTION_ERROR"}}},
      {"link dropped", {.dropConnection = true}, Json{{"error", "CONNECTION_ERROR"}}},
      {"refused under 200", {.statusCode = 403}, Json{{"statusCode", 403}, {"error", "STAND_IN_REFUSAL"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cl::setChecklistFault(QStringLiteral("/checklist"), c.fault);
    EXPECT_EQ(complete(*cafe, *cafe->items[1], nullptr), c.answer);
  }
}

TEST_F(ChecklistsRepositoryTest, APhotoTakesThreeRequestsTheBytesGoUnchangedAndTheObjectKeyComesLast) {
  const auto bar = loaded("demo-cl-bar-open");
  ASSERT_TRUE(bar);
  const auto& fridge = *bar->items[1];
  const Json answer = upload(*bar, *fridge.subItems[1], &fridge);
  ASSERT_EQ(answer["statusCode"], 200) << answer.dump();
  ASSERT_TRUE(answer["imageLink"].is_string());

  const auto keyBodies = posted("/checklistPhotoGetUploadKey");
  ASSERT_EQ(keyBodies.size(), 1u);
  EXPECT_EQ(jsonText(keyBodies[0]),
            R"({"checklist":{"_id":"demo-cl-bar-open"},"checklistItem":{"itemText":"Сроки годности молока"},)"
            R"("parentItem":{"itemText":"Проверить холодильник"},"itemIndex":1,"parentItemIndex":1})");
  const auto puts = storage.http().requests();
  ASSERT_EQ(puts.size(), 1);
  EXPECT_EQ(puts[0].method, "PUT");
  EXPECT_EQ(puts[0].body, photoBytes);
  EXPECT_EQ(puts[0].header("Content-Type"), "image/jpeg");
  EXPECT_EQ(puts[0].header("Content-Length"), QByteArray::number(photoBytes.size()));
  // A presigned address carries its own authorization, so the cloud's credentials must not travel
  // to the storage.
  EXPECT_FALSE(puts[0].hasHeader("Authorization"));
  const auto records = posted("/checklistPhoto");
  ASSERT_EQ(records.size(), 1u);
  // The record request repeats the key request's body with objectKey appended; the text comparison
  // pins it to the end.
  Json expected = keyBodies[0];
  expected["objectKey"] = "demo-cl-bar-open-1.jpg";
  EXPECT_EQ(jsonText(records[0]), jsonText(expected));
  const QString path = QUrl(qs(answer["imageLink"].get<std::string>())).path();
  ASSERT_TRUE(storage.object(path)) << path.toStdString();
  EXPECT_EQ(storage.object(path)->bytes, photoBytes);
  EXPECT_EQ(keptChecklist("demo-cl-bar-open")["items"][1]["subItems"][1]["imageLink"], answer["imageLink"]);
}

TEST_F(ChecklistsRepositoryTest, EachUploadFailureEndsItsStepsAndAStalledPutEndsAtItsBound) {
  using Fault = standin::ObjectStorageStandIn::PutFault;
  const auto bar = loaded("demo-cl-bar-open");
  ASSERT_TRUE(bar);
  const Json connection{{"error", "CONNECTION_ERROR"}};
  struct Case {
    const char* name;
    const char* cloudPath;  // the path given the cloud fault, or none
    cl::ChecklistFault cloudFault;
    std::optional<Fault> putFault;
    Json answer;
    int puts;
    int records;
  };
  // The two counts show where the steps stopped. A failed key request leaves 0 PUTs and 0 records.
  // A PUT must answer exactly 200: 201 and 204 fail as well, leaving 1 and 0. A failing record is
  // posted 3 times, yet the photo is sent once.
  const Case cases[] = {
      {"key HTTP 500", "/checklistPhotoGetUploadKey", {.status = 500}, {}, connection, 0, 0},
      {"key refused under 200", "/checklistPhotoGetUploadKey", {.statusCode = 403},
       {}, Json{{"statusCode", 403}, {"error", "STAND_IN_REFUSAL"}}, 0, 0},
      {"PUT 201", nullptr, {}, Fault{.status = 201}, connection, 1, 0},
      {"PUT 204", nullptr, {}, Fault{.status = 204}, connection, 1, 0},
      {"PUT link cut", nullptr, {}, Fault{.dropConnection = true}, connection, 1, 0},
      {"record HTTP 502", "/checklistPhoto", {.status = 502}, {}, connection, 1, 3},  // the client's three attempts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with no recorded bodies or faults. The storage origin is given again after
    // the reset, as SetUp does.
    cl::resetChecklists();
    cl::setChecklistStorageOrigin(storage.origin());
    storage.http().clearRequests();
    storage.clearFaults();
    if (c.cloudPath) cl::setChecklistFault(QString::fromLatin1(c.cloudPath), c.cloudFault);
    if (c.putFault) storage.setPutFault(*c.putFault);
    EXPECT_EQ(upload(*bar, *bar->items[0], nullptr), c.answer);
    EXPECT_EQ(storage.http().requests().size(), c.puts);
    EXPECT_EQ(int(posted("/checklistPhoto").size()), c.records);
  }

  // A storage that never answers: the upload ends as a connection error at
  // the helper's 60 s, and nothing is recorded.
  cl::resetChecklists();
  cl::setChecklistStorageOrigin(storage.origin());
  storage.setPutFault({.stall = true});
  // Measured on the fake clock, the one the upload is driven on.
  const qint64 started = clock.monotonicMs();
  EXPECT_EQ(upload(*bar, *bar->items[0], nullptr), connection);
  const qint64 waited = clock.monotonicMs() - started;
  EXPECT_GE(waited, 60000);
  EXPECT_LT(waited, 61000);
  // The reset above dropped the three bodies of the last table row, so zero speaks for this upload
  // alone.
  EXPECT_EQ(posted("/checklistPhoto").size(), 0u);

  // A photo file that cannot be read.
  storage.clearFaults();
  // The stall is lifted first, leaving the missing file as the only cause of the error.
  QFile::remove(photoPath);
  EXPECT_EQ(upload(*bar, *bar->items[0], nullptr), connection);
}

}  // namespace
}  // namespace zelmora::testing
