#pragma once
// The stored list of one catalog kind in `dataBox` (each item's JSON object
// with its `_syncHash`). A write rewrites the whole list; to keep that cheap on
// the UI thread the list remembers what it last read or wrote: items that did
// not change reuse their stored value, so only new items are encoded, and the
// bytes of the whole list are written by the box's own worker thread. A
// stored list it did not write itself is decoded on the catalog pool.

#include "services/catalog/catalog_repository.h"
#include "services/store/value.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::store {
class Box;
}

namespace zelmora::catalog {

class StoredCatalogList final {
 public:
  using Reader = std::function<CatalogItem(const Json& object, const QString& id)>;
  using Writer = std::function<Json(const CatalogItem& item)>;
  using IdOf = std::function<QString(const CatalogItem& item)>;

  StoredCatalogList(QString key, Reader read, Writer write, IdOf id, QString repairKey = {});

  const QString& key() const { return _key; }

  // The stored items (absent key: none). A stored element that is not an
  // object with a text "_id", or that its reader refuses, throws.
  QCoro::Task<CatalogItems> load();
  // Writes every item's object, with `_syncHash` from `hashes` when it has
  // the item's id, under the write lock; completes when written.
  QCoro::Task<void> save(CatalogItems items, SyncHashes hashes);
  // id → `_syncHash` of every stored object whose `_syncHash` is text.
  SyncHashes storedHashes();
  // Whether the stored value is a list with an object lacking the repair key.
  bool needsRepair();
  bool storedValueIsList();
  // Rewrites the list with `_syncHash` removed from every object that lacks the repair key.
  QCoro::Task<void> repair();
  // Deletes the key (awaited).
  QCoro::Task<void> clear();

  // Diagnostics: how many item objects the last save encoded anew.
  qint64 lastEncodedItems() const { return _lastEncoded; }

 private:
  struct Cache {
    store::Value list;  // the list value as it is in the box
    CatalogItems items;
    std::vector<store::Value> values;
    std::vector<std::optional<QString>> hashes;  // per item, as stored
    QHash<const void*, qsizetype> indexOf;       // record → position
    std::optional<bool> lacksRepairKey;
    std::optional<SyncHashes> storedHashes;      // id → `_syncHash`, once asked for
  };
  store::Box* box() const;
  bool cacheValid() const;
  void adopt(Cache cache);

  QString _key;
  Reader _read;
  Writer _write;
  IdOf _id;
  QString _repairKey;
  // Shared with a save encoding off the UI thread, which only reads it.
  std::shared_ptr<Cache> _cache;
  qint64 _lastEncoded = 0;
};

}  // namespace zelmora::catalog
