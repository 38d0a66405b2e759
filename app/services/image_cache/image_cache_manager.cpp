/*
 * Serves images from a folder on disk, looking each key up in an in-memory index that is mirrored
 * to a JSON file. A lookup asks the index and then the disk; getSingleFile goes on to the network
 * only after a miss and stores the result through putFile, under the requested URL as key. Changes
 * mark the index dirty, and the manager saves it from a timer, so many changes share one write.
 * What the timer has not written yet is saved when the index is destroyed.
 */
#include "services/image_cache/image_cache_manager.h"

#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/json.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include <stdexcept>

namespace zelmora::images {

namespace {
constexpr auto kIndexFile = "index.json";
}

ImageCacheIndex::ImageCacheIndex(QString folder) : _folder(std::move(folder)) { load(); }

// The last chance to write pending changes. An exception leaving a destructor would end the
// program, so a failed save is only logged.
ImageCacheIndex::~ImageCacheIndex() {
  try {
    save();
  } catch (const std::exception& e) {
    debugLog(u"Could not save image cache index: " + QString::fromUtf8(e.what()));
  }
}

void ImageCacheIndex::load() {
  QFile file(_folder + u'/' + QLatin1String(kIndexFile));
  // No index file is the normal state of a new folder, so this starts empty without a log line.
  if (!file.open(QIODevice::ReadOnly)) return;
  const auto json = tryParseJson(file.readAll().toStdString());
  // The order matters: the const lookup of "entries" is valid only on an object that has that key.
  if (!json || !json->is_object() || !json->contains("entries") || !(*json)["entries"].is_array()) {
    debugLog(QStringLiteral("Could not read image cache index: starting empty"));
    return;
  }
  for (const Json& e : (*json)["entries"]) {
    try {
      ImageCacheEntry entry{json::reqString(e, "key"), json::reqString(e, "relativePath"), json::optInt(e, "touched")};
      // When a key occurs twice, the later entry wins. Loading leaves _dirty false, so an
      // unchanged index is not rewritten.
      _entries[entry.key] = entry;
    } catch (const JsonReadError&) {
      // An unreadable entry is left out; its file is then unknown to the cache.
    }
  }
}

void ImageCacheIndex::save() {
  if (!_dirty) return;
  QDir().mkpath(_folder);
  Json entries = Json::array();
  for (const auto& [key, e] : _entries) {
    Json j = Json::object();
    j["key"] = u8(e.key);
    j["relativePath"] = u8(e.relativePath);
    // An unknown time is written as null, not 0, so it does not become a real timestamp.
    j["touched"] = e.touchedMs ? Json(*e.touchedMs) : Json();
    entries.push_back(std::move(j));
  }
  Json root = Json::object();
  root["entries"] = std::move(entries);
  // QSaveFile writes to a temporary file and replaces index.json only in commit(), so a failure
  // part way leaves the previous index intact.
  QSaveFile file(_folder + u'/' + QLatin1String(kIndexFile));
  if (!file.open(QIODevice::WriteOnly) || file.write(jsonBytes(root)) < 0 || !file.commit()) {
    throw std::runtime_error(u8(file.errorString()));
  }
  // Cleared only after a successful commit; after a failure the flag stays set and a later save()
  // tries again.
  _dirty = false;
}

void ImageCacheIndex::open() { ++_openCount; }

std::vector<ImageCacheEntry> ImageCacheIndex::entries() const {
  // Only reading the full list needs an open index; find, upsert, remove and touch work without
  // it.
  if (_openCount == 0) throw std::logic_error("image cache index is not open");
  std::vector<ImageCacheEntry> out;
  out.reserve(_entries.size());
  for (const auto& [key, e] : _entries) out.push_back(e);
  return out;
}

void ImageCacheIndex::close() {
  // Counted down before the save, so the index counts as closed even if save() throws. An extra
  // close() does not take the count below zero.
  if (_openCount > 0) --_openCount;
  save();
}

// The pointer refers into the map: it stays valid while other keys change, but not after its own
// key is removed.
const ImageCacheEntry* ImageCacheIndex::find(const QString& key) const {
  auto it = _entries.find(key);
  return it == _entries.end() ? nullptr : &it->second;
}

void ImageCacheIndex::upsert(const ImageCacheEntry& entry) {
  _entries[entry.key] = entry;
  _dirty = true;
}

void ImageCacheIndex::remove(const QString& key) {
  if (_entries.erase(key)) _dirty = true;
}

void ImageCacheIndex::touch(const QString& key, qint64 nowMs) {
  auto it = _entries.find(key);
  if (it == _entries.end()) return;
  it->second.touchedMs = nowMs;
  _dirty = true;
}

ImageCacheManager::ImageCacheManager(QString folder, QObject* parent)
    : QObject(parent), _folder(QDir::cleanPath(folder)), _index(std::make_unique<ImageCacheIndex>(_folder)),
      _saveTimer(std::make_unique<ClockTimer>()) {
  QDir().mkpath(_folder);
}

// Members go in reverse order of declaration: the timer first, then the index, whose destructor
// writes what is still pending.
ImageCacheManager::~ImageCacheManager() = default;

void ImageCacheManager::scheduleSave() {
  // A running timer is not restarted, so steady use cannot put the save off: touches at 0, 300 and
  // 900 ms all go into the write at 1000 ms.
  if (_saveTimer->isActive()) return;
  // Touches come with every image shown; the index is written at most once a second.
  _saveTimer->startSingleShot(1000, [this]() {
    try {
      _index->save();
    } catch (const std::exception& e) {
      debugLog(u"Could not save image cache index: " + QString::fromUtf8(e.what()));
    }
  });
}

std::optional<CachedFile> ImageCacheManager::getFileFromCache(const QString& key) {
  const ImageCacheEntry* entry = _index->find(key);
  if (!entry) return std::nullopt;
  const QString path = _folder + u'/' + entry->relativePath;
  // The file can vanish behind the index's back. Its entry is then dropped and the caller sees an
  // ordinary miss.
  if (!QFileInfo::exists(path)) {
    _index->remove(key);
    scheduleSave();
    return std::nullopt;
  }
  _index->touch(key, appClock().nowMs());
  scheduleSave();
  return CachedFile{key, path};
}

CachedFile ImageCacheManager::putFile(const QString& key, const QByteArray& bytes, const QString& extension) {
  if (const ImageCacheEntry* old = _index->find(key)) QFile::remove(_folder + u'/' + old->relativePath);
  // Accepts a dot and 1 to 10 letters or digits: ".jpg" is kept, while ".tar.gz" is stored with no
  // extension.
  static const QRegularExpression safeExtension(QStringLiteral("^\\.[A-Za-z0-9]{1,10}$"));
  const QString ext = safeExtension.match(extension).hasMatch() ? extension : QString();
  const QString relative = uuidV4() + ext;  // never a name taken from the URL
  QSaveFile file(_folder + u'/' + relative);
  // A short write counts as a failure too. The index is updated only after the commit, so it never
  // names a new file that was not fully stored.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw std::runtime_error(u8(u"Could not store cached image: " + file.errorString()));
  }
  _index->upsert(ImageCacheEntry{key, relative, appClock().nowMs()});
  scheduleSave();
  return CachedFile{key, _folder + u'/' + relative};
}

void ImageCacheManager::removeFile(const QString& key) {
  const ImageCacheEntry* entry = _index->find(key);
  if (!entry) return;
  const QString path = _folder + u'/' + entry->relativePath;
  // The file goes before the entry: if it cannot be deleted, the entry stays and the file remains
  // known to the cache. A file already gone is no error.
  if (QFileInfo::exists(path) && !QFile::remove(path)) {
    throw std::runtime_error(u8(u"Could not remove cached image " + entry->relativePath));
  }
  _index->remove(key);
  scheduleSave();
}

QCoro::Task<std::optional<CachedFile>> ImageCacheManager::getSingleFile(QString url) {
  if (auto cached = getFileFromCache(url)) co_return cached;
  if (!_network) _network = new QNetworkAccessManager(this);
  QPointer<ImageCacheManager> self(this);
  QNetworkRequest request{QUrl(url)};
  // Redirects are followed, except from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = _network->get(request);
  QCoro::Task<bool> waiting = qCoro(reply).waitForFinished();
  co_await waiting;
  reply->deleteLater();
  if (!self) co_return std::nullopt;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // A reply without a network error may still carry no image, such as a 204, so only status 200 is
  // stored.
  if (reply->error() != QNetworkReply::NoError || status != 200) co_return std::nullopt;
  const QByteArray body = reply->readAll();
  static const QRegularExpression extension(QStringLiteral("\\.[a-zA-Z0-9]{1,10}$"));
  // Taking the path leaves the query out: "/a/pic.jpg?w=200" gives "pic.jpg" and then ".jpg".
  const QString last = QUrl(url).path().section(u'/', -1);
  const auto match = extension.match(last);
  try {
    // A storage failure is logged and returned as nothing, so callers handle it like a failed
    // download.
    co_return putFile(url, body, match.hasMatch() ? match.captured(0) : QString());
  } catch (const std::exception& e) {
    debugLog(QString::fromUtf8(e.what()));
    co_return std::nullopt;
  }
}

}  // namespace zelmora::images
