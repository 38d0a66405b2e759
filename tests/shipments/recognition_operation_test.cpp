// The recognition operation record, its client against the cloud stand-in,
// and the pieces of a photo request (extensions, types, keys, links).

#include "stock/stock_cloud_fixture.h"

#include "cloud/recognition_endpoints.h"
#include "records/recognition_operation.h"
#include "services/shipments/recognition_operations_repository.h"
#include "services/shipments/recognition_photos.h"
#include "support/fake_clock_drive.h"
#include "support/signed_in_admin.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

namespace zelmora::testing {
namespace {

using stock::RecognitionOperation;
namespace rc = standin::recognition;

// A complete row with every key that the record writes except technicalId. Tests take a fresh copy
// and remove or replace one key, so a failure points to that key alone.
Json cloudRow() {
  return Json{{"_id", "ro-1"},
              {"cloudPrefix", "demo"},
              {"operationNumber", 17},
              {"status", "ocr_ok"},
              {"imageStrings", Json::array({"x"})},
              {"sourceImageLinks", Json::array({"https://s/1.jpg"})},
              {"preprocessedPdfLink", "https://s/1.pdf"},
              {"ocrResult", Json{{"raw", Json::array({1, 2})}}},
              {"staffId", "st"},
              {"staffName", "Мария"},
              {"createdDateTime", "2024-03-05T10:20:00Z"},
              {"ingredients", Json::array({Json{{"ingredientId", "i1"}}})},
              {"ingredientsObjects", Json::array()},
              {"counteragent", Json{{"_id", "c1"}, {"name", "Поставщик"}}},
              {"businessUnit", Json{{"_id", "b1"}}},
              {"organization", Json{{"_id", "o1"}}},
              {"category", Json{{"_id", "k1"}}},
              {"documentNumber", "УПД-5"},
              {"shipmentDate", "2024-03-05"},
              {"fnsCheckString", nullptr},
              {"type", "DOCUMENT"}};
}

TEST(RecognitionOperationRecord, WritesAllKeysInOrderWithThePlainDates) {
  const auto op = RecognitionOperation::fromJson(cloudRow(), u"ro-1"_qs);
  ASSERT_TRUE(op->createdDateTime);
  // The trailing Z makes the moment UTC, whereas the shipment date has neither time nor zone.
  EXPECT_TRUE(op->createdDateTime->isUtc());
  EXPECT_FALSE(op->shipmentDate->isUtc()) << "a date alone is local midnight";
  EXPECT_EQ(op->operationNumberText(), u"17"_qs);
  EXPECT_EQ(RecognitionOperation::objectId(op->counteragent), u"c1"_qs);

  // The comparison of key vectors depends on order, so moving a key in toJson fails here just as
  // dropping one does.
  const Json written = op->toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"_id", "technicalId", "cloudPrefix", "operationNumber", "status",
                                            "imageStrings", "sourceImageLinks", "preprocessedPdfLink", "ocrResult",
                                            "staffId", "staffName", "createdDateTime", "ingredients",
                                            "ingredientsObjects", "counteragent", "businessUnit", "organization",
                                            "category", "documentNumber", "shipmentDate", "fnsCheckString", "type"}));
  // The digits are those of the UTC time, written with a space, milliseconds and no Z: 10:20:00Z
  // becomes 10:20:00.000. The written form therefore no longer tells that the time was UTC.
  EXPECT_EQ(written["createdDateTime"], "2024-03-05 10:20:00.000") << "no zone designator";
  EXPECT_EQ(written["shipmentDate"], "2024-03-05 00:00:00.000");
  EXPECT_EQ(written["technicalId"], Json()) << "never read";
  // Nested objects are compared with the source row, as the record must pass them through without
  // reshaping them.
  EXPECT_EQ(written["ocrResult"], cloudRow()["ocrResult"]) << "carried as read";
  EXPECT_EQ(written["counteragent"], cloudRow()["counteragent"]);

  // A new request: only what the terminal fills, null elsewhere.
  RecognitionOperation fresh;
  fresh.cloudPrefix = u"demo"_qs;
  fresh.technicalId = u"t_1"_qs;
  fresh.type = u"CHECK"_qs;
  const Json sent = fresh.toJson();
  // Three fields are set but all 22 keys are written; unset ones appear as null instead of being
  // left out.
  EXPECT_EQ(sent.size(), 22u);
  EXPECT_EQ(sent["_id"], Json());
  EXPECT_EQ(sent["sourceImageLinks"], Json());
}

// The reader is all or nothing: a good row in front of a bad one does not come back as a shorter
// list. A missing _id is the exception and leaves the row in the list without an id.
TEST(RecognitionOperationRecord, OneBadElementFailsTheWholeList) {
  struct Case {
    const char* name;
    const char* key;
    // Null serves as the marker for removal, so this table cannot express a key that is present
    // with a null value.
    Json value;  // null: the key removed
    bool fails;
  };
  const Case cases[] = {
      {"no cloudPrefix", "cloudPrefix", nullptr, true},
      {"a cloudPrefix that is not text", "cloudPrefix", 3, true},
      {"an operation number as text", "operationNumber", "17", true},
      {"a list that is not a list", "ingredients", Json::object(), true},
      {"an unparsable date", "createdDateTime", "вчера", true},
      {"a date that is not text", "shipmentDate", 5, true},
      {"no _id stays without identity", "_id", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json bad = cloudRow();
    if (c.value.is_null()) bad.erase(c.key);
    else bad[c.key] = c.value;
    // The good row goes first, so the reader has already met a valid element when it reaches the
    // bad one.
    const Json reply{{"recognitionOperations", Json::array({cloudRow(), bad})}};
    const QByteArray body = QByteArray::fromStdString(jsonText(reply));
    if (c.fails) {
      EXPECT_THROW(stock::readRecognitionOperations(body), JsonReadError);
    } else {
      const auto list = stock::readRecognitionOperations(body);
      ASSERT_EQ(list.size(), 2u);
      EXPECT_FALSE(list[1]->id);
    }
  }
  // The envelope is checked as strictly as the rows: no list, broken JSON and an element that is
  // not an object all throw, while an empty list is a valid answer.
  EXPECT_THROW(stock::readRecognitionOperations("{}"), JsonReadError);
  EXPECT_THROW(stock::readRecognitionOperations("[1"), JsonReadError);
  EXPECT_THROW(stock::readRecognitionOperations(R"({"recognitionOperations":[1]})"), JsonReadError);
  EXPECT_TRUE(stock::readRecognitionOperations(R"({"recognitionOperations":[]})").empty());
}

TEST(RecognitionPhotos, ExtensionsTypesKeysAndLinks) {
  struct Case {
    const char* path;
    const char* reported;
    const char* extension;
    const char* type;
  };
  // The extension is lowercased, so PNG gives png. A reported type wins when it says something:
  // image/tiff holds even though the extension is unknown. An empty type or
  // application/octet-stream leaves the choice to the extension, so photo.JPEG becomes image/jpeg.
  // The heif extension is kept, but its type is image/heic.
  const Case cases[] = {
      {"/tmp/a/scan.PNG", "", "png", "image/png"},
      {"/tmp/a/scan.heif", "", "heif", "image/heic"},
      {"/tmp/a/photo.jpg", "", "jpg", "image/jpeg"},
      {"/tmp/a/photo.JPEG", "application/octet-stream", "jpeg", "image/jpeg"},
      {"/tmp/a/photo.webp", "image/webp", "webp", "image/webp"},
      {"/tmp/a.dir/scan", "", "unknown", "application/octet-stream"},
      {"C:\\docs.v2\\scan", "", "unknown", "application/octet-stream"},  // one piece: "v2\scan" is no extension
      {"/tmp/x.jpg&objectKey=evil", "", "unknown", "application/octet-stream"},
      {"/tmp/x.toolong", "", "unknown", "application/octet-stream"},
      {"/tmp/x.", "", "unknown", "application/octet-stream"},
      {"/tmp/x.тиф", "image/tiff", "unknown", "image/tiff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A dot in a directory name does not count, and an unsuitable ending is refused whole, not
    // trimmed: "jpg&objectKey=evil" gives "unknown" and not "jpg".
    const QString ext = shipments::getFileExtensionFromPath(QString::fromUtf8(c.path));
    EXPECT_EQ(ext, QString::fromUtf8(c.extension));
    // The type is derived from the extension found above, not from the path, so "unknown" with no
    // reported type ends as application/octet-stream.
    EXPECT_EQ(shipments::getImageMimeType(QString::fromUtf8(c.reported), ext), QString::fromUtf8(c.type));
  }
  // The id is a random (version 4) UUID, an underscore and the number passed in, unchanged. The
  // pattern fixes the version digit 4 and the variant digit 8, 9, a or b.
  const QString id = shipments::makeTechnicalId(1700000000123);
  EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}_1700000000123$"_qs)
                  .match(id)
                  .hasMatch())
      << id.toStdString();
  // The id "t_1", the number 2 and the extension "jpg" are joined as t_1_2.jpg under the
  // recognitionOperations folder.
  EXPECT_EQ(shipments::recognitionObjectKey(u"t_1"_qs, 2, u"jpg"_qs), u"recognitionOperations/t_1_2.jpg"_qs);

  const shipments::RecognitionStorageSettings settings{u"https://files.example/"_qs, u"-ocr"_qs};
  // A publicUrl in the answer is used as it stands, and the settings play no part.
  EXPECT_EQ(shipments::recognitionPhotoLink(Json{{"publicUrl", "https://p/x"}}, settings, u"demo"_qs, u"k"_qs),
            u"https://p/x"_qs);
  // Without publicUrl the link is put together from the base address, the cloud prefix "demo" with
  // the suffix "-ocr", a slash and the key. The presignedUrl does not become the link.
  EXPECT_EQ(shipments::recognitionPhotoLink(Json{{"presignedUrl", "https://u"}}, settings, u"demo"_qs,
                                            u"recognitionOperations/t_1.jpg"_qs),
            u"https://files.example/demo-ocr/recognitionOperations/t_1.jpg"_qs);

  for (const char* link : {"http://s/1.pdf", "file:///etc/passwd", "javascript:alert(1)", "https://", "ftp://s/x"})
    EXPECT_FALSE(shipments::openableCloudLink(QString::fromUtf8(link))) << link;
  EXPECT_TRUE(shipments::openableCloudLink(u"https://s.example/1.pdf"_qs));
}

class RecognitionRepositoryTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    rc::resetRecognition();
  }
  void TearDown() override {
    rc::resetRecognition();
    StockCloudTest::TearDown();
  }
  QString host() { return state->getCloudApiUrl(); }
  stock::RecognitionOperationsRepository repository;
};

TEST_F(RecognitionRepositoryTest, ListStartFinishAndUploadKeysAgainstTheStandIn) {
  rc::setRecognitionOperations(Json::array({cloudRow()}));
  const auto list = runTask(repository.loadRecognitionOperationsByToken(host()));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0]->id, u"ro-1"_qs);

  // A start is answered as the first time when its technical id is repeated.
  RecognitionOperation op;
  op.cloudPrefix = u"demo"_qs;
  op.technicalId = u"tech_1"_qs;
  op.type = u"DOCUMENT"_qs;
  op.sourceImageLinks = Json::array({"https://s/1.jpg"});
  EXPECT_EQ(runTask(repository.startRecognitionOperation(host(), op)), true);
  EXPECT_EQ(runTask(repository.startRecognitionOperation(host(), op)), true);
  // The two are ro-1, set at the beginning, and the one started here; the repeated post adds
  // nothing.
  EXPECT_EQ(rc::recognitionOperations().size(), 2u) << "one new operation for two posts of one technical id";
  const Json posted = rc::recognitionRequests(u"POST /recognitionOperation"_qs).front();
  EXPECT_EQ(posted["technicalId"], "tech_1");
  // The terminal sends no id of its own for a new operation, and the key is present as null.
  EXPECT_EQ(posted["_id"], Json());

  // The finish sends the operation as loaded.
  EXPECT_EQ(runTask(repository.finishRecognitionOperation(host(), *(*list)[0])), true);
  const Json deleted = rc::recognitionRequests(u"DELETE /recognitionOperation"_qs).front();
  EXPECT_EQ(deleted["_id"], "ro-1");
  EXPECT_EQ(deleted["createdDateTime"], "2024-03-05 10:20:00.000");
  // Index 0 is valid because the operation started above remains and moves up once ro-1 is gone.
  EXPECT_NE(rc::recognitionOperations()[0]["_id"], "ro-1") << "a finished operation is no longer listed";

  // Upload keys: the key travels percent-encoded and comes back whole; without publicUrl only the address.
  const QString key = u"recognitionOperations/t 1&x=2_1.jpg"_qs;
  const auto withLink = runTask(repository.loadUploadPresignedKey(host(), key));
  // Two layers are tested: the outer optional says that the task finished, the inner one that the
  // repository got an answer.
  ASSERT_TRUE(withLink && *withLink);
  EXPECT_TRUE((**withLink).contains("publicUrl"));
  EXPECT_EQ(rc::recognitionRequests(u"GET /recognitionOperationGetUploadKey"_qs).back(), u8(key));
  rc::setUploadKeyWithPublicUrl(false);
  const auto bare = runTask(repository.loadUploadPresignedKey(host(), key));
  ASSERT_TRUE(bare && *bare);
  EXPECT_FALSE((**bare).contains("publicUrl"));
  EXPECT_TRUE((**bare).contains("presignedUrl"));
}

TEST_F(RecognitionRepositoryTest, AnythingButA200IsNoAnswer) {
  struct Case {
    const char* name;
    rc::RecognitionFault fault;
  };
  // Even 201 counts as a failure, so success is exactly 200 and not the whole 2xx range.
  const Case cases[] = {
      {"404", {.status = 404}},
      {"500", {.status = 500}},
      {"a dropped link", {.dropConnection = true}},
      {"a lost answer", {.loseAnswer = true}},
      {"201", {.status = 201}},
  };
  RecognitionOperation op;
  op.cloudPrefix = u"demo"_qs;
  op.technicalId = u"t_2"_qs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reset comes before the faults and rows are set, since it would wipe them, and it removes
    // what the previous case left.
    rc::resetRecognition();
    for (const char* path : {"GET /recognitionOperation", "POST /recognitionOperation",
                             "GET /recognitionOperationGetUploadKey"})
      rc::setRecognitionFault(QString::fromLatin1(path), c.fault);
    rc::setRecognitionOperations(Json::array({cloudRow()}));
    // The fake clock is driven during these calls, so that waits after a failure pass without real
    // time.
    const auto list = driveOnFakeClock(clock, repository.loadRecognitionOperationsByToken(host()));
    ASSERT_TRUE(list);
    // Each call reports failure in its own way without throwing: an empty list, false, and an
    // empty inner optional. A caller therefore cannot tell a failed list load from a list with no
    // operations.
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(driveOnFakeClock(clock, repository.startRecognitionOperation(host(), op)), false);
    const auto key = driveOnFakeClock(clock, repository.loadUploadPresignedKey(host(), u"k.jpg"_qs));
    ASSERT_TRUE(key);
    EXPECT_FALSE(*key);
  }
}

// A malformed list is not treated like a failed request: it leaves the state's load as an
// exception instead of an empty list.
TEST_F(RecognitionRepositoryTest, TheStateLoadPassesAMalformedListOn) {
  rc::setRecognitionOperations(Json::array({cloudRow()}));
  const auto load = runTask(state->loadRecognitionOperations());
  ASSERT_TRUE(load);
  ASSERT_EQ(load->value.size(), 1u);
  // The state hands over the cloud's JSON rows. Had they gone through the record's toJson, the Z
  // would be lost and the time would no longer read as UTC.
  EXPECT_EQ(RecognitionOperation::fromJson(load->value[0], u"ro-1"_qs)->createdDateTime->isUtc(), true)
      << "rows as read: the zone survives";
  Json bad = cloudRow();
  bad.erase("cloudPrefix");
  rc::setRecognitionOperations(Json::array({cloudRow(), bad}));
  EXPECT_THROW(runTask(state->loadRecognitionOperations()), JsonReadError);
}

}  // namespace
}  // namespace zelmora::testing
