/*
 * Runs StorageCleanup on real files in temporary folders: opening and compacting the working
 * boxes, deleting old photos that no stored record mentions, and deleting display media that
 * stored rows no longer link to. Most tests plant files and box records, run one cleanup and
 * compare what is left with a list. The boxes decide what stays, so the photo test opens them
 * before cleaning. Each deletion case stands beside near misses that must survive, since a file
 * removed by mistake cannot be brought back.
 */
#include "services/store/box_file.h"
#include "services/store/storage_cleanup.h"
#include "services/store/store.h"
#include "store_test_util.h"
#include "utils/debug_log.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace zelmora::store {
namespace {

using namespace zelmora::store::testing;

// Creates a file that looks ageDays old. The time is set after the content is written, because
// writing would make the file new again, and setFileTime() needs an open file. A failing ASSERT
// leaves just this helper, not the calling test.
void makeFile(const QString& path, int ageDays) {
  QDir().mkpath(QFileInfo(path).path());
  writeFile(path, "x");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-ageDays), QFileDevice::FileModificationTime));
}

class StorageCleanupTest : public ::testing::Test {
 protected:
  QTemporaryDir documents, temporary, support;
  // Must come after documents: the store is built from that path and has to be destroyed before
  // the folder is removed.
  Store store{documents.path()};
  QString doc(const QString& rel) const { return documents.path() + "/" + rel; }
  QString tmp(const QString& rel) const { return temporary.path() + "/" + rel; }
};

TEST_F(StorageCleanupTest, OpenBoxesOpensTheEightWorkingBoxes) {
  run(StorageCleanup::openBoxes(store));
  for (const char* name : {"reservations", "currentShiftsBox", "currentTransactionsBox", "currentChecksBox",
                           "allLocalChecksBox", "cloudInformationBox", "pendingOperationsBox", "dataBox"}) {
    EXPECT_TRUE(store.isBoxOpen(name)) << name;
    // The local checks are held parsed by the check store: their box keeps bytes only.
    EXPECT_EQ(store.box(name)->isPacked(), std::string_view(name) == "allLocalChecksBox") << name;
  }
  // The long-term box is neither opened nor created as an empty file.
  EXPECT_FALSE(store.isBoxOpen("longtermChecksBox"));
  EXPECT_FALSE(store.boxExists("longtermChecksBox"));
  // dataBox runs with its own compaction rule.
  Box* data = store.box("dataBox");
  // Values differ on every put because storing an equal value again writes nothing. The first put
  // supersedes no frame and the next four supersede one each, which gives 4.
  for (int i = 0; i < 5; ++i) wait(data->put("products", Value(i)));
  EXPECT_EQ(data->supersededFrames(), 4);
  wait(data->put("products", Value(5)));  // the fifth superseded frame
  EXPECT_EQ(data->supersededFrames(), 0);
}

TEST_F(StorageCleanupTest, ABoxWhoseCompactionFailsStillOpens) {
  const Value v(1);
  // Two whole frames for "a" and then two stray bytes, too few even for a frame's four-byte
  // length. Compaction gives up on this file, yet opening still recovers the value in front of the
  // damage.
  writeFile(BoxFile::dataPath(documents.path(), "currentchecksbox"),
            format::frame(Key("a"), &v) + format::frame(Key("a"), &v) + QByteArray("\x03\x00", 2));
  writeFile(BoxFile::dataPath(documents.path(), "longtermchecksbox"), format::frame(Key("old"), &v) + format::frame(Key("old"), &v));
  DebugLogCapture log;
  run(StorageCleanup::openBoxes(store));
  EXPECT_TRUE(log.contains("Could not compact currentChecksBox: "));
  EXPECT_TRUE(store.isBoxOpen("currentChecksBox"));
  EXPECT_EQ(store.box("currentChecksBox")->get("a"), Value(1));
  EXPECT_FALSE(store.isBoxOpen("longtermChecksBox"));
  // The intact long-term file is compacted from two frames to one although its box stays closed.
  EXPECT_EQ(QFileInfo(BoxFile::dataPath(documents.path(), "longtermchecksbox")).size(), format::frame(Key("old"), &v).size());
}

TEST_F(StorageCleanupTest, OldPhotos) {
  run(StorageCleanup::openBoxes(store));
  makeFile(doc("camera/queued.jpg"), 8);
  makeFile(doc("camera/sub/lonely.JPG"), 8);
  makeFile(doc("camera/young.png"), 1);
  makeFile(doc("camera/notes.txt"), 30);
  makeFile(doc("camera/real.heic"), 8);
  makeFile(doc("camera/longterm.jpeg"), 8);
  // The second argument is the link's own path: link.heic in the temporary folder points to
  // real.heic. The check stored below names the link, so keeping real.heic requires following it.
  QFile::link(doc("camera/real.heic"), tmp("link.heic"));
  makeFile(tmp("camera/x.png"), 9);
  makeFile(tmp("cap12.JPG"), 9);
  makeFile(tmp("CAP12.jpg"), 9);
  makeFile(tmp("photo.jpg"), 9);

  // This photo is mentioned as a file URL deep inside nested lists and maps, so it survives if the
  // search goes through the whole value and turns URLs into paths.
  const QString uri = QUrl::fromLocalFile(doc("camera/queued.jpg")).toString();
  const Json op = parseJson(std::string_view(R"({"type":"CHECK_PAY","data":{"lines":[{"photos":[")" + u8(uri) + R"("]}]}})"));
  wait(store.box("pendingOperationsBox")->putJson("t1_op", op));
  wait(store.box("allLocalChecksBox")->put("o_c", Value::map({{"photo", Value(tmp("link.heic"))}})));
  {
    Box* longterm = open(store, "longtermChecksBox");
    wait(longterm->put("c", Value::list({Value(doc("camera/longterm.jpeg"))})));
    // Closed again on purpose: the cleanup has to open this box by itself to learn of
    // longterm.jpeg, and must leave it closed, as checked at the end.
    run(longterm->close());
  }
  run(StorageCleanup::cleanOldPhotos(store, temporary.path()));

  struct Case {
    QString path;
    bool stays;
  };
  // Under camera, subfolders and upper-case extensions count, a one-day-old image is too young,
  // and a text file is left alone at any age. Directly in the temporary folder, old images go if
  // their name starts as CAP12.jpg does; cap12.JPG and photo.jpg stay. The two cap names differ
  // just in case, so the test needs a case-sensitive file system.
  const Case cases[] = {
      {doc("camera/queued.jpg"), true},      {doc("camera/sub/lonely.JPG"), false},
      {doc("camera/young.png"), true},       {doc("camera/notes.txt"), true},
      {doc("camera/real.heic"), true},       {doc("camera/longterm.jpeg"), true},
      {tmp("camera/x.png"), false},          {tmp("cap12.JPG"), true},
      {tmp("CAP12.jpg"), false},             {tmp("photo.jpg"), true},
  };
  for (const auto& c : cases) EXPECT_EQ(QFileInfo::exists(c.path), c.stays) << c.path.toStdString();
  EXPECT_FALSE(store.isBoxOpen("longtermChecksBox"));
}

// Paths are normalised before they are kept, so "/x/./y.jpg" becomes "/x/y.jpg" and can match a
// path found on disk. The relative name and the malformed URL add nothing to the set.
TEST_F(StorageCleanupTest, CollectPaths) {
  QSet<QString> keep;
  StorageCleanup::_collectPaths(Value::fromJson(parseJson(std::string_view(
                                    R"({"a":"/x/./y.jpg","b":["file:///z/w.png",{"c":"C:\\p.jpg"}],"/k.jpg":1,"d":"rel.jpg","e":"file:bad%zz"})"))),
                                keep);
  EXPECT_TRUE(keep.contains("/x/y.jpg"));
  EXPECT_TRUE(keep.contains("/z/w.png"));
  EXPECT_FALSE(keep.contains("/k.jpg"));  // keys are not looked at
  EXPECT_EQ(keep.size(), 3);              // the drive-letter path, resolved against the working folder
}

TEST_F(StorageCleanupTest, StoredDisplayMedia) {
  struct Case {
    const char* name;
    const char* translations;        // value of "translations", or nullptr
    const char* scoped;              // value of "settings:translations", or nullptr
    std::vector<const char*> staying;
  };
  // Computed from the link without spaces, while the scoped row below has them around it: the link
  // must be trimmed before it is hashed into a name.
  const QString kept = StorageCleanup::mediaFileName("https://cdn/a/clip.MOV", true);
  // An absent list and an empty list mean opposite things: with nothing stored every file stays,
  // while "[]" clears the display media. A single row that is not a map makes the list unusable,
  // and then nothing is deleted. Files without the media prefix, such as other.txt, are never
  // touched.
  const Case cases[] = {
      {"nothing stored", nullptr, nullptr, {"idle_media_video_1.mp4", "idle_media_image_2.jpg", "other.txt", "KEPT"}},
      {"empty list", "[]", nullptr, {"other.txt"}},
      {"a row is not a map", R"([{"videoLink":"https://cdn/a/clip.MOV"}, 5])", nullptr,
       {"idle_media_video_1.mp4", "idle_media_image_2.jpg", "other.txt", "KEPT"}},
      {"scoped rows win", R"([])", R"({"scope":"s","rows":[{"videoLink":" https://cdn/a/clip.MOV ","imageLink":""}],"hash":"h"})",
       {"other.txt", "KEPT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir docs, media;
    // A new store and new folders per case, so that rows stored for one case cannot decide
    // another.
    Store s(docs.path());
    Box* data = open(s, "dataBox");
    if (c.translations) wait(data->putJson("translations", parseJson(std::string_view(c.translations))));
    if (c.scoped) wait(data->putJson("settings:translations", parseJson(std::string_view(c.scoped))));
    for (const QString& f : {QStringLiteral("idle_media_video_1.mp4"), QStringLiteral("idle_media_image_2.jpg"),
                             QStringLiteral("other.txt"), kept}) {
      writeFile(media.path() + "/" + f, "m");
    }
    run(StorageCleanup::cleanStoredDisplayMedia(s, media.path()));
    QStringList want;
    // The real name contains a hash, so the table writes KEPT for it. Sorting is needed because
    // the folder listing comes back by name and the table is not in that order.
    for (const char* f : c.staying) want << (QString(f) == "KEPT" ? kept : QString(f));
    want.sort();
    EXPECT_EQ(QDir(media.path()).entryList(QDir::Files, QDir::Name), want);
  }
}

TEST_F(StorageCleanupTest, CanCleanStopsTheDisplayMediaCleanup) {
  writeFile(support.path() + "/idle_media_image_a.jpg", "m");
  writeFile(support.path() + "/idle_media_image_b.jpg", "m");
  int asked = 0;
  // No links are wanted, so both files are due. The callback answers true once and false from then
  // on: one file is deleted, then the cleanup stops. Which of the two goes is left open.
  run(StorageCleanup::cleanDisplayMedia(support.path(), {}, [&asked]() { return asked++ == 0; }));
  EXPECT_EQ(QDir(support.path()).entryList(QDir::Files).size(), 1);
}

TEST(MediaFileName, NamesAndExtensions) {
  struct Case {
    const char* url;
    bool video;
    const char* extension;
  };
  // The extension comes from the URL's path and keeps its case: the ".png" in the query is
  // ignored, and the dot in a bare host name does not count. With no extension, or an overlong
  // one, the default is .mp4 for video and .jpg for images.
  const Case cases[] = {
      {"https://cdn.example/v/clip.MOV?x=1.png", true, ".MOV"},
      {"https://cdn.example/v/clip", true, ".mp4"},
      {"https://cdn.example/v/clip", false, ".jpg"},
      {"https://cdn.example", false, ".jpg"},
      {"https://cdn.example/a.verylongextension", true, ".mp4"},
  };
  for (const auto& c : cases) {
    const QString name = StorageCleanup::mediaFileName(c.url, c.video);
    // The hash covers the full URL, query included, so links differing just in their query get
    // separate files.
    const QString hash = QCryptographicHash::hash(QByteArray(c.url), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(name, QString(c.video ? "idle_media_video_" : "idle_media_image_") + hash + c.extension) << c.url;
    // The third argument selects another naming scheme, which must give a different name with the
    // same extension.
    const QString legacy = StorageCleanup::mediaFileName(c.url, c.video, true);
    EXPECT_TRUE(legacy.endsWith(c.extension));
    EXPECT_NE(legacy, name);
  }
}

TEST(DeletePhoto, DeletesAnExistingFileOnly) {
  QTemporaryDir dir;
  writeFile(dir.path() + "/p.jpg", "x");
  // No path, an empty path and a missing file must each finish quietly.
  run(StorageCleanup::deletePhoto(std::nullopt));
  run(StorageCleanup::deletePhoto(QString()));
  run(StorageCleanup::deletePhoto(dir.path() + "/missing.jpg"));
  run(StorageCleanup::deletePhoto(dir.path() + "/p.jpg"));
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/p.jpg"));
}

}  // namespace
}  // namespace zelmora::store
