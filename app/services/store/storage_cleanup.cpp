/*
 * Opens the boxes at start-up and deletes files that no stored value refers to. The photo pass and
 * the stored-media pass both build the full set of paths or names to keep first and only then go
 * through a folder; an error while the set is being built ends the pass before anything is
 * deleted. The work is split by turns of the event loop, so the UI stays responsive during long
 * passes. cleanOldPhotos relies on openBoxes having run, because it looks the working boxes up
 * rather than opening them.
 */
#include "services/store/storage_cleanup.h"

#include "utils/error_text.h"

#include "services/store/store.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <coroutine>
#include <stdexcept>

namespace zelmora::store {

namespace {

// Seven days, 7 * 86400 = 604800 seconds, in milliseconds to compare with toMSecsSinceEpoch().
constexpr qint64 kPhotoAgeMs = 604800LL * 1000;

// Gives the event loop one turn.
struct YieldToEventLoop {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    // Queued on purpose: a direct call would resume the coroutine at once on this stack, and
    // events already waiting would get no turn.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [h]() { h.resume(); }, Qt::QueuedConnection);
  }
  void await_resume() const noexcept {}
};


// Gives paths one spelling, so that a set lookup can compare them as text: "/a/./b/../c.jpg"
// becomes "/a/c.jpg". Symbolic links are not resolved here.
QString absolutePath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The hash code that earlier versions used for legacy media names (a
// one-at-a-time hash of the UTF-16 code units, 30 bits, never 0).
quint32 legacyHashCode(const QString& text) {
  // Unsigned arithmetic wraps at 32 bits, which the hash depends on. The result is part of file
  // names on disk, so any change to the steps would make legacy files miss the keep set and be
  // deleted.
  quint32 hash = 0;
  for (QChar c : text) {
    hash += c.unicode();
    hash += hash << 10;
    hash ^= hash >> 6;
  }
  hash += hash << 3;
  hash ^= hash >> 11;
  hash += hash << 15;
  hash &= (quint32(1) << 30) - 1;
  // An empty text leaves 0 through all steps and so yields 1.
  return hash == 0 ? 1 : hash;
}

const QRegularExpression& photoPattern() {
  static const QRegularExpression re(QStringLiteral("\\.(jpg|jpeg|png|heic)$"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Case-sensitive and anchored, unlike photoPattern: CAP0042.jpg matches, cap0042.jpg and
// CAP0042.png do not.
const QRegularExpression& captureName() {
  static const QRegularExpression re(QStringLiteral("^CAP[0-9]+\\.jpg$"));
  return re;
}

// The order in which openBoxes works. The long-term box is compacted but not left open.
const char* const kBoxOrder[] = {
    boxes::longtermChecksBox,   boxes::reservations,      boxes::currentShiftsBox,
    boxes::currentTransactionsBox, boxes::currentChecksBox, boxes::allLocalChecksBox,
    boxes::cloudInformationBox, boxes::pendingOperationsBox, boxes::dataBox,
};

// The boxes openBoxes leaves open. The long-term box is absent because cleanOldPhotos opens and
// closes it separately.
const char* const kPhotoBoxes[] = {
    boxes::reservations,      boxes::currentShiftsBox,   boxes::currentTransactionsBox,
    boxes::currentChecksBox,  boxes::allLocalChecksBox,  boxes::cloudInformationBox,
    boxes::pendingOperationsBox, boxes::dataBox,
};

// Deletes old unreferenced photos of one folder; per-file failures are logged.
QCoro::Task<void> cleanCameraFolder(QString folder, bool recursive, bool capturesOnly, const QSet<QString>& keep,
                                    qint64 cutOffMs) {
  // A missing folder is no error. `keep` is a reference, so the caller must hold the set until
  // this task ends, as cleanOldPhotos does by awaiting each call.
  if (!QFileInfo(folder).isDir()) co_return;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
  while (it.hasNext()) {
    const QString path = it.next();
    try {
      const QFileInfo info(path);
      if (info.isSymLink() || !info.isFile()) continue;
      if (!photoPattern().match(path).hasMatch()) continue;
      if (capturesOnly && !captureName().match(info.fileName()).hasMatch()) continue;
      const QString absolute = absolutePath(path);
      const QString resolved = info.canonicalFilePath();
      // Checked under both spellings, since a record may name the file through a linked folder or
      // by its real path. canonicalFilePath() is empty when the file has vanished meanwhile.
      if (keep.contains(absolute) || (!resolved.isEmpty() && keep.contains(resolved))) continue;
      // A file dated exactly at the cut-off is kept; only strictly older ones go.
      if (info.lastModified().toMSecsSinceEpoch() >= cutOffMs) continue;
      QFile file(path);
      // Thrown to reach the catch inside the loop: the failure is logged and the next file still
      // gets its turn.
      if (!file.remove()) throw std::runtime_error(u8(path + u": " + file.errorString()));
    } catch (...) {
      debugLog(u"Could not clean camera file: " + errorText(std::current_exception()));
    }
    co_await YieldToEventLoop{};
  }
}

}  // namespace

QCoro::Task<void> StorageCleanup::openBoxes(Store& store) {
  // Two phases per box: open plainly, compact and close, then open again with its working options.
  // The close between them matters, as openBox returns a box that is already open as it is and the
  // new options would not apply.
  for (const char* name : kBoxOrder) {
    const QString boxName = QString::fromLatin1(name);
    if (store.boxExists(boxName)) {
      std::exception_ptr error;
      try {
        QCoro::Task<Box*> opening = store.openBox(boxName, OpenOptions{.lazy = true, .recovery = false, .compactionRule = {}});
        Box* box = co_await opening;
        Write compacting = box->compact();
        co_await compacting;
      } catch (...) {
        error = std::current_exception();
      }
      if (error) debugLog(u"Could not compact " + boxName + u": " + errorText(error));
      // Runs after a failure too: when compact() throws, the box is already open and must still be
      // closed.
      if (store.isBoxOpen(boxName)) {
        QCoro::Task<void> closing = store.closeBox(boxName);
        co_await closing;
      }
    }
    if (boxName == QLatin1String(boxes::longtermChecksBox)) continue;
    OpenOptions options;
    if (boxName == QLatin1String(boxes::dataBox)) options.compactionRule = dataBoxCompactionRule;
    // The check store holds every local check parsed: the box keeps only their bytes.
    if (boxName == QLatin1String(boxes::allLocalChecksBox)) options.packed = true;
    // Not inside a try: a working box that cannot be opened ends the start-up sequence with its
    // error, and the boxes after it are not opened.
    QCoro::Task<Box*> opening = store.openBox(boxName, options);
    co_await opening;
  }
}

// Recurses through map values and list items; map keys are not examined. Other threads call it
// through walkValues, so it touches nothing but its arguments.
void StorageCleanup::_collectPaths(const Value& value, QSet<QString>& keep) {
  if (value.isMap()) {
    for (const auto& [key, v] : value.entries()) _collectPaths(v, keep);
    return;
  }
  if (value.isList()) {
    for (const auto& item : value.items()) _collectPaths(item, keep);
    return;
  }
  if (!value.isText()) return;
  const QString& text = value.textRef();
  if (text.startsWith(u"file:")) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) return;
    const QString path = url.toLocalFile();
    if (!path.isEmpty()) keep.insert(absolutePath(path));
    return;
  }
  // A drive letter, a colon and a separator; matched by hand, as this runs on store threads too.
  const bool drivePath = text.size() >= 3 && text[0].unicode() < 128 && text[0].isLetter() && text[1] == u':' &&
                         (text[2] == u'\\' || text[2] == u'/');
  // Absolute paths only: "/data/a.jpg" and "C:\\p\\a.jpg" count, "camera/a.jpg" does not. Text
  // that merely looks like a path does no harm, since an extra entry can only spare a file.
  if (text.startsWith(u'/') || drivePath) keep.insert(absolutePath(text));
}

QCoro::Task<void> StorageCleanup::cleanOldPhotos(Store& store, QString temporaryFolder) {
  if (temporaryFolder.isEmpty()) temporaryFolder = QDir::tempPath();
  std::exception_ptr error;
  try {
    QSet<QString> keep;
    for (const char* name : kPhotoBoxes) {
      Box* box = store.box(QString::fromLatin1(name));
      if (box && box->isOpen() && box->isLazy()) {
        for (const Key& key : box->keys()) {
          // Each read below suspends this coroutine, so a key listed earlier may have been deleted
          // by now.
          if (!box->containsKey(key)) continue;
          Pending<Value> reading = box->read(key);
          const Value value = co_await reading;
          _collectPaths(value, keep);
          // The box may also have been closed during the wait.
          if (!box->isOpen()) break;
        }
      } else if (box && box->isOpen()) {
        // A box may hold a long queue of whole checks: its values are walked off the UI thread.
        auto named = std::make_shared<QSet<QString>>();
        // The walk fills a set of its own, shared with the callback, so that no other thread
        // writes to `keep`. It is merged only once the walk has finished.
        Write walking = box->walkValues([named](const Value& value) { _collectPaths(value, *named); });
        co_await walking;
        keep.unite(*named);
      }
      co_await YieldToEventLoop{};
    }
    const QString longterm = QString::fromLatin1(boxes::longtermChecksBox);
    if (store.boxExists(longterm)) {
      // Held back rather than left to the outer catch, so that the box is closed before the error
      // travels on; co_await is not allowed inside a catch block.
      std::exception_ptr readError;
      try {
        QCoro::Task<Box*> opening = store.openBox(longterm, OpenOptions{.lazy = true, .recovery = false, .compactionRule = {}});
        Box* box = co_await opening;
        for (const Key& key : box->keys()) {
          Pending<Value> reading = box->read(key);
          const Value value = co_await reading;
          _collectPaths(value, keep);
        }
      } catch (...) {
        readError = std::current_exception();
      }
      if (store.isBoxOpen(longterm)) {
        QCoro::Task<void> closing = store.closeBox(longterm);
        co_await closing;
      }
      // Skips the deletion below: with part of the long-term records unread, photos they name
      // would look unreferenced.
      if (readError) std::rethrow_exception(readError);
    }
    // Iterates over a copy, because inserting into a QSet while walking it invalidates the
    // iterators.
    const QList<QString> found = keep.values();
    for (const QString& path : found) {
      const QString resolved = QFileInfo(path).canonicalFilePath();
      if (!resolved.isEmpty()) keep.insert(resolved);
    }
    const qint64 cutOffMs = appClock().nowMs() - kPhotoAgeMs;
    QCoro::Task<void> documents = cleanCameraFolder(store.folder() + u"/camera", true, false, keep, cutOffMs);
    co_await documents;
    QCoro::Task<void> temporary = cleanCameraFolder(temporaryFolder + u"/camera", true, false, keep, cutOffMs);
    co_await temporary;
    // The temporary folder itself holds files of other origin, so it is searched without
    // subfolders and only for capture names.
    QCoro::Task<void> captures = cleanCameraFolder(temporaryFolder, false, true, keep, cutOffMs);
    co_await captures;
  } catch (...) {
    error = std::current_exception();
  }
  if (error) debugLog(u"Could not clean old camera files: " + errorText(error));
}

QCoro::Task<void> StorageCleanup::cleanStoredDisplayMedia(Store& store, QString applicationSupportFolder) {
  std::exception_ptr error;
  try {
    Box* data = store.box(QString::fromLatin1(boxes::dataBox));
    if (!data || !data->isOpen()) throw BoxClosedError();
    Value list = data->get("settings:translations");
    if (list.isMap()) {
      const Value* rows = list.find("rows");
      // The conditional copies *rows before `list` lets go of the map that `rows` points into.
      // Without a "rows" entry the list becomes null and the check below ends the pass.
      list = rows ? *rows : Value();
    } else {
      list = data->get("translations");
    }
    // Anything but a list deletes nothing. An empty list does go on: `keep` stays empty and every
    // idle media file is removed.
    if (!list.isList()) co_return;
    for (const Value& row : list.items()) {
      // One row of an unexpected shape stops the whole pass, as its links could not be added to
      // `keep`.
      if (!row.isMap()) co_return;
    }
    QSet<QString> keep;
    for (const Value& row : list.items()) {
      for (const char* field : {"videoLink", "imageLink"}) {
        const Value* link = row.find(QString::fromLatin1(field));
        if (!link || !link->isText()) continue;
        const QString url = link->toText().trimmed();
        if (url.isEmpty()) continue;
        // string_view compares the characters; == on the bare pointers would compare addresses.
        const bool video = std::string_view(field) == "videoLink";
        keep.insert(mediaFileName(url, video));
        // Keeps the file under either naming, SHA-256 or legacy hash.
        keep.insert(mediaFileName(url, video, true));
      }
    }
    QCoro::Task<void> cleaning = cleanDisplayMedia(applicationSupportFolder, keep);
    co_await cleaning;
  } catch (...) {
    error = std::current_exception();
  }
  if (error) debugLog(u"Could not clean stored display media: " + errorText(error));
}

QCoro::Task<void> StorageCleanup::cleanDisplayMedia(QString folder, QSet<QString> keep,
                                                    std::function<bool()> canClean) {
  std::exception_ptr error;
  try {
    if (!QFileInfo(folder).isDir()) co_return;
    // The listing is complete before the first removal, so deleting does not disturb the
    // iteration.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
      // Asked again for each entry, since the event loop runs between removals and the answer may
      // change. False leaves the remaining files in place.
      if (canClean && !canClean()) co_return;
      const QString name = entry.fileName();
      if (!entry.isFile() || entry.isSymLink()) continue;
      // These prefixes must agree with mediaFileName; everything else in the folder is left alone.
      if (!name.startsWith(u"idle_media_video_") && !name.startsWith(u"idle_media_image_")) continue;
      if (keep.contains(name)) continue;
      QFile file(entry.filePath());
      // The try encloses the loop, so here the first failed removal ends the pass, unlike in
      // cleanCameraFolder.
      if (!file.remove()) throw std::runtime_error(u8(entry.filePath() + u": " + file.errorString()));
      co_await YieldToEventLoop{};
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (error) debugLog(u"Could not clean display media: " + errorText(error));
}

// The extension comes from the path, the id from the whole URL. A URL ending in "clip.webm?v=2"
// gives idle_media_video_, 64 hex digits and ".webm"; with "?v=3" the id differs. Without a usable
// extension, "clip" becomes ".mp4" for a video and ".jpg" for an image. The URL is hashed as
// given, so callers must trim it alike to get the same name.
QString StorageCleanup::mediaFileName(const QString& url, bool isVideo, bool legacy) {
  const QString path = QUrl(url).path(QUrl::FullyDecoded);
  const QString lastSegment = path.isEmpty() ? QString() : path.section(u'/', -1);
  static const QRegularExpression extension(QStringLiteral("\\.[a-zA-Z0-9]{1,10}$"));
  const auto match = extension.match(lastSegment);
  const QString ext = match.hasMatch() ? match.captured(0) : (isVideo ? QStringLiteral(".mp4") : QStringLiteral(".jpg"));
  const QString id = legacy ? QString::number(legacyHashCode(url))
                            : QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
  return u"idle_media_" + QString::fromLatin1(isVideo ? "video" : "image") + u"_" + id + ext;
}

QCoro::Task<void> StorageCleanup::deletePhoto(std::optional<QString> path) {
  // No path, an empty path and a file already gone all count as done, without a log line.
  if (!path || path->isEmpty()) co_return;
  QFile file(*path);
  if (file.exists() && !file.remove()) debugLog(u"Could not remove uploaded photo: " + file.errorString());
}

}  // namespace zelmora::store
