/*
 * Picks and orders the records that can play, and derives what is needed to show them: the medium,
 * its duration, a comparable snapshot and the file names to keep. The functions hold no state and
 * leave the records unchanged; a playlist shares its record pointers with the input list.
 * isPlayable and idleMediumOf rest on the same two tests, so a record that enters the playlist
 * also yields a medium.
 */
#include "services/display/idle_playlist.h"

#include "records/translation.h"
#include "services/store/storage_cleanup.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zelmora::display {

namespace {

// As stored, a missing flag reads "null" and stays distinct from "false"; otherwise the two fall
// together.
QString flagText(const std::optional<bool>& flag, bool asStored) {
  if (!flag) return asStored ? QStringLiteral("null") : QStringLiteral("false");
  return *flag ? QStringLiteral("true") : QStringLiteral("false");
}

QString numberText(const std::optional<sales::Number>& n) { return n ? n->toString() : QStringLiteral("0"); }

QString recordParts(const sales::Translation& r, bool flagsAsStored) {
  return QStringList{r.id,
                     numberText(r.order),
                     numberText(r.switchPeriod),
                     flagText(r.typeVideo, flagsAsStored),
                     flagText(r.typePhoto, flagsAsStored),
                     r.videoLink.value_or(QString()),
                     r.imageLink.value_or(QString())}
      .join(u'|');
}

}  // namespace

bool isBlankLink(const std::optional<QString>& link) { return !link || link->trimmed().isEmpty(); }

// Comparing the optional with true makes a missing flag count as not set.
bool playableAsVideo(const sales::Translation& r) { return r.typeVideo == true && !isBlankLink(r.videoLink); }
bool playableAsPhoto(const sales::Translation& r) { return r.typePhoto == true && !isBlankLink(r.imageLink); }
bool isPlayable(const sales::Translation& r) { return playableAsVideo(r) || playableAsPhoto(r); }

TranslationRecords idlePlaylist(const TranslationRecords& records) {
  TranslationRecords out;
  for (const TranslationPtr& r : records)
    if (r && isPlayable(*r)) out.push_back(r);
  std::stable_sort(out.begin(), out.end(), [](const TranslationPtr& a, const TranslationPtr& b) {
    return sales::valueOr0(a->order) < sales::valueOr0(b->order);
  });
  return out;
}

// Entries are dereferenced unchecked, so the list must hold no null pointers; idlePlaylist has
// already dropped them.
PlaylistShown playlistShown(const TranslationRecords& playlist) {
  PlaylistShown out;
  out.reserve(playlist.size());
  for (const TranslationPtr& r : playlist)
    out.push_back({r->id, r->order.value_or(sales::Number(0)), r->switchPeriod.value_or(sales::Number(0)),
                   r->typeVideo.value_or(false), r->typePhoto.value_or(false), r->videoLink.value_or(QString()),
                   r->imageLink.value_or(QString())});
  return out;
}

// Changing a flag from missing to false changes this key, while playlistShown sees no difference.
QString idleMediaKey(const sales::Translation& record) { return recordParts(record, true); }

IdleMedium idleMediumOf(const sales::Translation& r) {
  if (playableAsVideo(r)) return {IdleMediaType::video, r.videoLink->trimmed()};
  if (playableAsPhoto(r)) return {IdleMediaType::image, r.imageLink->trimmed()};
  return {};
}

// The negated test also sends NaN to the default of 10. A period of 7.9 gives 7 and 0.4 gives 1;
// the cap of 31536000 seconds keeps the conversion within int.
int switchSeconds(const sales::Translation& r) {
  const double period = sales::valueOr0(r.switchPeriod);
  if (!(period > 0)) return 10;
  // Under a second the whole-number part is 0, a timer that would flip the playlist every frame.
  return std::max(1, int(std::trunc(std::min(period, 86400.0 * 365))));
}

QSet<QString> idleMediaKeepSet(const TranslationRecords& records, const std::optional<QString>& shownPath) {
  QSet<QString> keep;
  // The shown file is kept by name even when its record has left the list.
  if (shownPath) keep.insert(QFileInfo(*shownPath).fileName());
  for (const TranslationPtr& r : records) {
    if (!r) continue;
    for (const auto& [link, video] : {std::pair{r->videoLink, true}, std::pair{r->imageLink, false}}) {
      if (isBlankLink(link)) continue;
      // Trimmed as in idleMediumOf, so that both derive the file name from the same text.
      const QString url = link->trimmed();
      keep.insert(store::StorageCleanup::mediaFileName(url, video));
      keep.insert(store::StorageCleanup::mediaFileName(url, video, true));
    }
  }
  return keep;
}

}  // namespace zelmora::display
