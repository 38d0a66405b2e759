#pragma once
// Start-up of the boxes and the housekeeping of the terminal's folders: old
// camera photos that no stored record names, customer-display media that no
// stored translation names, and uploaded photos. Housekeeping never raises;
// it logs a line beginning "Could not " and carries on.
//
//   co_await StorageCleanup::openBoxes(store);                       // waited for at start-up
//   co_await StorageCleanup::cleanStoredDisplayMedia(store, appSupportFolder);
//   StorageCleanup::cleanOldPhotos(store);                           // started, not waited for

#include "services/store/value.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace zelmora::store {

class Store;

class StorageCleanup final {
 public:
  StorageCleanup() = delete;

  // Compacts every box present on disk, then opens the eight working boxes.
  static QCoro::Task<void> openBoxes(Store& store);

  // Deletes camera photos older than 7 days that no stored value names.
  static QCoro::Task<void> cleanOldPhotos(Store& store, QString temporaryFolder = {});
  // Deletes display media of `applicationSupportFolder` that no stored translation names.
  static QCoro::Task<void> cleanStoredDisplayMedia(Store& store, QString applicationSupportFolder);
  static QCoro::Task<void> cleanDisplayMedia(QString folder, QSet<QString> keep,
                                             std::function<bool()> canClean = {});
  static QString mediaFileName(const QString& url, bool isVideo, bool legacy = false);
  static QCoro::Task<void> deletePhoto(std::optional<QString> path);

  // Adds the file paths named in `value` (any nesting of maps and lists) to `keep`.
  static void _collectPaths(const Value& value, QSet<QString>& keep);
};

}  // namespace zelmora::store
