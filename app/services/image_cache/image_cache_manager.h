#pragma once
// The on-disk cache of network images: files in one folder and an index of
// the cached entries (key = image URL, file path relative to the folder, the
// time the entry was last touched). `TerminalImageCache` builds on it.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace zelmora {
class ClockTimer;
}

namespace zelmora::images {

struct CachedFile {
  QString key;
  QString path;  // absolute
};

struct ImageCacheEntry {
  QString key;
  QString relativePath;
  std::optional<qint64> touchedMs;  // absent in entries of older indexes
};

// The index of cached entries, kept in memory and saved as index.json.
class ImageCacheIndex final {
 public:
  explicit ImageCacheIndex(QString folder);
  ~ImageCacheIndex();

  // A pass opens the index, reads all entries and closes it (close saves).
  void open();
  bool isOpen() const { return _openCount > 0; }
  std::vector<ImageCacheEntry> entries() const;
  void close();  // throws when the index cannot be saved

  const ImageCacheEntry* find(const QString& key) const;
  void upsert(const ImageCacheEntry& entry);
  void remove(const QString& key);
  void touch(const QString& key, qint64 nowMs);
  void save();

 private:
  void load();
  QString _folder;
  std::map<QString, ImageCacheEntry> _entries;
  int _openCount = 0;
  bool _dirty = false;
};

class ImageCacheManager : public QObject {
 public:
  explicit ImageCacheManager(QString folder, QObject* parent = nullptr);
  ~ImageCacheManager() override;

  const QString& folder() const { return _folder; }
  ImageCacheIndex& index() { return *_index; }

  // The cached file of `key`, or nothing; touches the entry.
  virtual std::optional<CachedFile> getFileFromCache(const QString& key);
  // Stores `bytes` as the file of `key` (replacing an older one).
  CachedFile putFile(const QString& key, const QByteArray& bytes, const QString& extension = {});
  // Removes the entry and its file.
  void removeFile(const QString& key);
  // The cached file of `url`, downloading it first when it is not cached;
  // nothing when the download fails.
  QCoro::Task<std::optional<CachedFile>> getSingleFile(QString url);

 private:
  void scheduleSave();
  QString _folder;
  std::unique_ptr<ImageCacheIndex> _index;
  QNetworkAccessManager* _network = nullptr;
  std::unique_ptr<ClockTimer> _saveTimer;
};

}  // namespace zelmora::images
