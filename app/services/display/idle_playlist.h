#pragma once
// The rules of the customer display's idle playlist, free of widgets, files
// and clocks: which records can play, their order, the signature that tells
// a changed list, the key of the shown medium, the switch period and the
// files a clean-up must keep.

#include "records/number.h"
#include "records/sales_fwd.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::display {

using TranslationPtr = std::shared_ptr<sales::Translation>;
using TranslationRecords = std::vector<TranslationPtr>;

enum class IdleMediaType { none, image, video };

// A missing link or one of white space only.
bool isBlankLink(const std::optional<QString>& link);
bool playableAsVideo(const sales::Translation& record);
bool playableAsPhoto(const sales::Translation& record);
bool isPlayable(const sales::Translation& record);

// The playable records, by `order` (a missing one counts as 0), equal orders as listed.
TranslationRecords idlePlaylist(const TranslationRecords& records);
// The seven values of a record the playlist plays by; a missing flag counts
// as false, a missing number as 0, a missing link as empty.
struct PlayedRecord {
  QString id;
  sales::Number order;
  sales::Number switchPeriod;
  bool typeVideo = false;
  bool typePhoto = false;
  QString videoLink;
  QString imageLink;
  bool operator==(const PlayedRecord&) const = default;
};
// What a playlist plays, record by record: two lists play alike when equal.
using PlaylistShown = std::vector<PlayedRecord>;
PlaylistShown playlistShown(const TranslationRecords& playlist);
// The seven values of one record, the flags as stored.
QString idleMediaKey(const sales::Translation& record);

struct IdleMedium {
  IdleMediaType type = IdleMediaType::none;
  QString link;  // trimmed; empty for none
};
// A video wins over a photo.
IdleMedium idleMediumOf(const sales::Translation& record);

// Whole seconds of `switchPeriod`, at least 1; 10 when it is missing, 0 or below.
int switchSeconds(const sales::Translation& record);

// The media file names no clean-up may delete: the shown file and, for every
// record (playable or not), the current and legacy names of both its links.
QSet<QString> idleMediaKeepSet(const TranslationRecords& records, const std::optional<QString>& shownPath);

}  // namespace zelmora::display
