#pragma once
// The app's cache of every network image the screens show (product and
// category pictures and the rest), capped at 256 MiB: a trim pass removes the
// entries touched longest ago, sparing every image asked for in the last minute.
//
// How screens use it: the app entry creates the one instance, installs it
// with TerminalImageCache::install() and calls startCleanup(). A screen loads
// a picture with
//   auto file = co_await TerminalImageCache::instance()->getSingleFile(url);
//   if (file) pixmap.load(file->path);
// (re-check the widget after the co_await). Every load asks getFileFromCache
// first, which marks the image as used.

#include "services/image_cache/image_cache_manager.h"

#include <map>
#include <memory>

namespace zelmora {
class ClockTimer;
}

namespace zelmora::store {
class SerialQueue;
}

namespace zelmora::images {

class TerminalImageCache final : public ImageCacheManager {
 public:
  static constexpr qint64 kCapBytes = 268435456;  // 256 MiB
  static constexpr qint64 kRecentUseMs = 60000;
  static constexpr qint64 kCleanupIntervalMs = 60000;

  explicit TerminalImageCache(QString folder, QObject* parent = nullptr);
  ~TerminalImageCache() override;

  std::optional<CachedFile> getFileFromCache(const QString& key) override;
  // One trim pass; a pass that starts while another runs returns at once.
  QCoro::Task<void> trim();
  // Starts a pass now (not waited for) and, once, a pass every 60 s.
  void startCleanup();

  bool isTrimming() const { return _trimming; }
  const std::map<QString, qint64>& recentUse() const { return _recentUse; }

  // The cache every network image of the screens goes through.
  static TerminalImageCache* instance();
  static void install(TerminalImageCache* cache);

 private:
  struct FileFacts {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedMs = 0;
  };
  QCoro::Task<FileFacts> statFile(QString path);
  QCoro::Task<std::vector<FileFacts>> statFiles(std::vector<QString> paths);

  std::map<QString, qint64> _recentUse;  // key -> last time asked for
  bool _trimming = false;
  std::unique_ptr<ClockTimer> _cleanupTimer;
  std::shared_ptr<store::SerialQueue> _disk;
};

}  // namespace zelmora::images
