/*
 * Keeps the image cache under its size cap without deleting images in current use. Every lookup
 * notes its time in _recentUse; a trim pass lists the index, measures the files on a queue and
 * removes the longest untouched until the total fits. The pass is suspended during each disk check
 * and lookups can run meanwhile, so it consults _recentUse again before deleting.
 */
#include "services/image_cache/terminal_image_cache.h"

#include "utils/error_text.h"

#include "services/store/serial_queue.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <QFileInfo>

#include <algorithm>

namespace zelmora::images {

namespace {
// Not owned: install() sets it, and the destructor clears it if it still points to the dying
// cache.
TerminalImageCache* g_instance = nullptr;

}  // namespace

TerminalImageCache::TerminalImageCache(QString folder, QObject* parent)
    : ImageCacheManager(std::move(folder), parent), _disk(store::SerialQueue::create()) {}

TerminalImageCache::~TerminalImageCache() {
  if (g_instance == this) g_instance = nullptr;
  _disk->waitIdle();
}

TerminalImageCache* TerminalImageCache::instance() { return g_instance; }
void TerminalImageCache::install(TerminalImageCache* cache) { g_instance = cache; }

std::optional<CachedFile> TerminalImageCache::getFileFromCache(const QString& key) {
  // Marked before the lookup and also on a miss, so an image about to be downloaded is already
  // spared by a trim pass.
  _recentUse[key] = appClock().nowMs();
  return ImageCacheManager::getFileFromCache(key);
}

// Gives one result per path in the same order, which trim() relies on to pair facts with entries;
// a missing file gets exists = false.
QCoro::Task<std::vector<TerminalImageCache::FileFacts>> TerminalImageCache::statFiles(std::vector<QString> paths) {
  // File checks run off the UI thread; images shown meanwhile mark their keys.
  store::Pending<std::vector<FileFacts>> facts = store::runOnQueue(*_disk, this, [paths]() {
    std::vector<FileFacts> out;
    out.reserve(paths.size());
    for (const QString& p : paths) {
      const QFileInfo info(p);
      out.push_back(info.exists() && info.isFile()
                        ? FileFacts{true, info.size(), info.lastModified().toMSecsSinceEpoch()}
                        : FileFacts{});
    }
    return out;
  });
  co_return co_await facts;
}

QCoro::Task<TerminalImageCache::FileFacts> TerminalImageCache::statFile(QString path) {
  QCoro::Task<std::vector<FileFacts>> one = statFiles({path});
  const std::vector<FileFacts> facts = co_await one;
  co_return facts.front();
}

QCoro::Task<void> TerminalImageCache::trim() {
  if (_trimming) co_return;
  // Set before the first suspension, so a pass started while this one waits returns at once.
  _trimming = true;
  bool indexOpen = false;
  std::exception_ptr error;
  try {
    index().open();
    indexOpen = true;
    // A copy, so removeFile() below can change the index during the loop. Its times do not show
    // later touches; _recentUse does.
    std::vector<ImageCacheEntry> entries = index().entries();
    std::vector<QString> paths;
    paths.reserve(entries.size());
    for (const auto& e : entries) paths.push_back(folder() + u'/' + e.relativePath);
    QCoro::Task<std::vector<FileFacts>> sizing = statFiles(paths);
    const std::vector<FileFacts> facts = co_await sizing;
    std::map<QString, qint64> sizes;
    qint64 total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      // A missing file adds nothing to the total and gets no size, so removing its entry later
      // subtracts nothing.
      if (!facts[i].exists) continue;
      sizes[entries[i].key] = facts[i].size;
      total += facts[i].size;
    }
    const qint64 cutOffMs = appClock().nowMs() - kRecentUseMs;
    // Old marks are dropped so the map does not grow forever. At 100000 ms the cutoff is 40000: a
    // mark of 39999 goes, one of 40000 stays.
    for (auto it = _recentUse.begin(); it != _recentUse.end();) {
      it = it->second < cutOffMs ? _recentUse.erase(it) : std::next(it);
    }
    // Entries without a time count as 0 and go first; equal times keep the index's key order.
    std::stable_sort(entries.begin(), entries.end(), [](const ImageCacheEntry& a, const ImageCacheEntry& b) {
      return a.touchedMs.value_or(0) < b.touchedMs.value_or(0);
    });
    for (const auto& entry : entries) {
      // With a total of 260 MiB and oldest files of 3 and 2 MiB, the total falls to 257 and then
      // 255, and the pass stops.
      if (total <= kCapBytes) break;
      if (_recentUse.count(entry.key)) continue;
      if (entry.touchedMs.value_or(0) > cutOffMs) continue;
      QCoro::Task<FileFacts> checking = statFile(folder() + u'/' + entry.relativePath);
      const FileFacts file = co_await checking;
      if (file.exists && file.modifiedMs > cutOffMs) continue;
      // An image may have been shown while the disk was asked.
      if (_recentUse.count(entry.key)) continue;
      removeFile(entry.key);
      auto size = sizes.find(entry.key);
      if (size != sizes.end()) total -= size->second;
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (error) debugLog(u"Could not trim image cache: " + errorText(error));
  // Runs after a failed pass too, so removals made before the error are saved. close() can throw,
  // hence its own try.
  if (indexOpen) {
    try {
      index().close();
    } catch (...) {
      debugLog(u"Could not close image cache cleanup: " + errorText(std::current_exception()));
    }
  }
  _trimming = false;
}

void TerminalImageCache::startCleanup() {
  trim();  // not waited for: a running task finishes on its own
  // A repeated call runs another pass but does not add a second timer.
  if (_cleanupTimer) return;
  _cleanupTimer = std::make_unique<ClockTimer>();
  _cleanupTimer->startPeriodic(kCleanupIntervalMs, [this]() { trim(); });
}

}  // namespace zelmora::images
