// The idle playlist's rules: which records play and in what order, the
// switch period, the medium a record shows, the media file names and what
// a clean-up keeps.

#include "records/translation.h"
#include "services/display/idle_playlist.h"
#include "services/store/storage_cleanup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace zelmora::display {
namespace {

using sales::Translation;
using store::StorageCleanup;

// Builds a record that plays by default: photo flag set, image link filled, no video. A test
// passes just what it wants to differ, so record("x", 1) is playable while std::nullopt or {}
// leaves that field unset rather than false or blank.
std::shared_ptr<Translation> record(QString id, std::optional<double> order, std::optional<bool> photo = true,
                                    std::optional<QString> image = QStringLiteral("https://m.test/a.png"),
                                    std::optional<bool> video = std::nullopt, std::optional<QString> videoLink = {}) {
  auto r = std::make_shared<Translation>();
  r->id = std::move(id);
  // A whole order is stored as an integer Number and a fractional one as a double, so 2.0 goes in
  // as qint64 2 and 2.5 stays 2.5. Without an order the field stays unset, which is how the
  // missing-order cases are made.
  if (order) r->order = *order == std::floor(*order) ? sales::Number(qint64(*order)) : sales::Number(*order);
  r->typePhoto = photo;
  r->imageLink = std::move(image);
  r->typeVideo = video;
  r->videoLink = std::move(videoLink);
  return r;
}

// Reduces a list to its ids, so a single comparison checks both which records play and their
// sequence.
QStringList ids(const TranslationRecords& list) {
  QStringList out;
  for (const auto& r : list) out << r->id;
  return out;
}

TEST(IdlePlaylistRules, PlayableRecordsByOrderWithMissingAsZeroStableForTies) {
  struct Case {
    const char* name;
    TranslationRecords records;
    QStringList expected;
  };
  // A missing order sorts as 0, which puts "none" before the record with order 1. In the tie case
  // "c" leads with 0, then "b" precedes "a" because the input had them so; a sort that fell back
  // to the id would swap them. In the third case the blank link, the missing link, the false flag
  // and the unset flag each drop their record, leaving "ok".
  const Case cases[] = {
      {"orders 2, none, 1", {record("two", 2), record("none", {}), record("one", 1)}, {"none", "one", "two"}},
      {"equal orders keep the list's order", {record("b", 1), record("a", 1), record("c", 0)}, {"c", "b", "a"}},
      {"blank, missing and unflagged links do not play",
       {record("blank", 1, true, QStringLiteral("   ")), record("missing", 2, true, std::nullopt),
        record("notPhoto", 3, false), record("noFlag", 4, std::nullopt), record("ok", 5)},
       {"ok"}},
      {"a video record plays without a picture",
       {record("video", 1, false, std::nullopt, true, QStringLiteral("https://m.test/v.mp4"))}, {"video"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(idlePlaylist(c.records)), c.expected) << c.name;
}

TEST(IdlePlaylistRules, SwitchPeriodIsWholeSecondsWithTenByDefault) {
  struct Case {
    std::optional<double> period;
    int seconds;
  };
  // Fractions are cut, not rounded: 7.9 gives 7 and 1.5 gives 1. Missing, zero and negative
  // periods take the default of 10. A positive period under one second would be cut to 0, so it is
  // raised to 1 instead of falling to the default.
  const Case cases[] = {{7.9, 7}, {std::nullopt, 10}, {0, 10}, {-3, 10}, {12, 12}, {1, 1},
                        // Below a second: the shortest period, never a timer of 0 s.
                        {0.5, 1}, {0.001, 1}, {1.5, 1}};
  for (const Case& c : cases) {
    auto r = record("r", 1);
    if (c.period) r->switchPeriod = sales::Number(*c.period);
    // The -1 in the failure text stands for a missing period.
    EXPECT_EQ(switchSeconds(*r), c.seconds) << (c.period ? *c.period : -1);
  }
}

TEST(IdlePlaylistRules, VideoWinsOverPhotoAndLinksAreTrimmed) {
  // Both flags and both links are set, so the result shows the priority of video. The blanks
  // around the video link must be gone from the returned link.
  auto both = record("both", 1, true, QStringLiteral("https://m.test/p.jpg"), true, QStringLiteral(" https://m.test/v.mp4 "));
  EXPECT_EQ(idleMediumOf(*both).type, IdleMediaType::video);
  EXPECT_EQ(idleMediumOf(*both).link, QStringLiteral("https://m.test/v.mp4"));
  // The video flag is set but its link is empty once trimmed, so the choice falls back to the
  // photo.
  auto blankVideo = record("p", 1, true, QStringLiteral("https://m.test/p.jpg"), true, QStringLiteral(" "));
  EXPECT_EQ(idleMediumOf(*blankVideo).type, IdleMediaType::image);
  // The helper still fills in the image link here, so a link without its flag is not enough to
  // make a medium.
  EXPECT_EQ(idleMediumOf(*record("none", 1, false)).type, IdleMediaType::none);
}

TEST(IdlePlaylistRules, SignatureAndKeyChangeWithEveryFieldTheyRead) {
  auto a = record("a", 1);
  const PlaylistShown base = playlistShown({a});
  ASSERT_EQ(base.size(), 1u);
  // The values are id, order, switch period, video flag, photo flag, video link and image link. An
  // unset period reads as 0 here, not as the 10 seconds used for playing.
  EXPECT_EQ(base[0], (PlayedRecord{QStringLiteral("a"), 1, 0, false, true, QString(), QStringLiteral("https://m.test/a.png")}));
  // The key keeps an unset video flag apart as "null", whereas the signature above folds it into
  // false.
  EXPECT_EQ(idleMediaKey(*a), QStringLiteral("a|1|0|null|true||https://m.test/a.png"));
  auto b = record("b", {});
  const PlaylistShown two = playlistShown({a, b});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], base[0]);
  // The second record has no order, and the signature shows that as 0, the same value the sorting
  // uses.
  EXPECT_EQ(two[1], (PlayedRecord{QStringLiteral("b"), 0, 0, false, true, QString(), QStringLiteral("https://m.test/a.png")}));
  EXPECT_NE(two, base);
  // A missing flag plays as false: setting it false changes nothing shown.
  a->typeVideo = false;
  EXPECT_EQ(playlistShown({a}), base);
  // Every value it reads tells a changed list.
  const std::vector<std::function<void(sales::Translation&)>> edits = {
      [](sales::Translation& r) { r.id = QStringLiteral("z"); },
      [](sales::Translation& r) { r.order = sales::Number(2); },
      [](sales::Translation& r) { r.switchPeriod = sales::Number(5.0); },
      [](sales::Translation& r) { r.typeVideo = true; },
      [](sales::Translation& r) { r.typePhoto = false; },
      [](sales::Translation& r) { r.videoLink = QStringLiteral("https://m.test/v.mp4"); },
      [](sales::Translation& r) { r.imageLink = QStringLiteral("https://m.test/b.png"); },
  };
  for (std::size_t i = 0; i < edits.size(); ++i) {
    // Each edit works on a fresh copy. If the edits piled up on one record, a later difference
    // could come from an earlier edit and hide a field that is not read.
    auto edited = a->makeCopy();
    edits[i](*edited);
    EXPECT_NE(playlistShown({edited}), base) << "edit " << i;
  }
}

TEST(IdlePlaylistRules, FileNamesKeepOrDeriveTheirExtension) {
  struct Case {
    const char* link;
    bool video;
    const char* ending;
  };
  // The extension is taken from the last part of the path: the query after "?" is left out, the
  // letter case is kept, and the dot in "media.d" does not count. With no extension, or one as
  // long as "toolongextension", the name gets .mp4 for a video and .jpg for an image.
  const Case cases[] = {
      {"https://m.test/media/clip.webm", true, ".webm"},
      {"https://m.test/media/clip", true, ".mp4"},
      {"https://m.test/media/photo", false, ".jpg"},
      {"https://m.test/media/photo.PNG?size=big", false, ".PNG"},
      {"https://m.test/media/name.toolongextension", false, ".jpg"},
      {"https://m.test/media.d/photo", false, ".jpg"},
  };
  for (const Case& c : cases) {
    const QString name = StorageCleanup::mediaFileName(QString::fromLatin1(c.link), c.video);
    EXPECT_TRUE(name.startsWith(c.video ? u"idle_media_video_" : u"idle_media_image_")) << c.link;
    EXPECT_TRUE(name.endsWith(QLatin1String(c.ending))) << c.link << " -> " << name.toStdString();
    // Both prefixes have 17 characters, so one length serves for either kind. A .webm name is 17 +
    // 64 + 5 = 86 characters long, whatever the length of the link.
    EXPECT_EQ(name.size(), QStringLiteral("idle_media_video_").size() + 64 + int(strlen(c.ending))) << c.link;
  }
}

TEST(IdlePlaylistRules, CleanUpKeepsTheFilesOfEveryRecordAndTheShownOne) {
  const QString photo = QStringLiteral("https://m.test/p.jpg");
  const QString video = QStringLiteral("https://m.test/v.avi");
  // Not playable (no flags), still protected.
  auto unplayable = record("u", 1, false, photo, false, video);
  // The second argument is a full path, but the set holds bare file names, so the folder is
  // stripped before the name is added.
  const QSet<QString> keep = idleMediaKeepSet({unplayable}, QStringLiteral("/folder/idle_media_image_shown.jpg"));
  EXPECT_TRUE(keep.contains(StorageCleanup::mediaFileName(photo, false)));
  EXPECT_TRUE(keep.contains(StorageCleanup::mediaFileName(photo, false, true)));
  EXPECT_TRUE(keep.contains(StorageCleanup::mediaFileName(video, true)));
  EXPECT_TRUE(keep.contains(StorageCleanup::mediaFileName(video, true, true)));
  EXPECT_TRUE(keep.contains(QStringLiteral("idle_media_image_shown.jpg")));
  // Two links with two names each make four, and the shown file is the fifth. The exact size also
  // proves that the five names differ and that nothing else is kept.
  EXPECT_EQ(keep.size(), 5);
}

}  // namespace
}  // namespace zelmora::display
