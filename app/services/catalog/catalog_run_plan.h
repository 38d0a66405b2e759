#pragma once
// What one run of a catalog kind knows between its steps: the manifest's ids
// in order with their hashes (a batch's hash replacing the manifest's), the
// item held for each id with its stored hash, and the ids still to fetch.
//
// A step normally starts from the list and hashes the previous step
// answered; then it only applies its batch, and its bookkeeping costs the
// size of the batch, not of the kind. Any other list is taken in again from
// scratch, by the same rules a fresh manifest follows.
//
// Not thread-safe: one step of the kind works on it at a time.

#include "services/catalog/catalog_repository.h"

#include <QHash>
#include <QString>

#include <functional>
#include <set>
#include <vector>

namespace zelmora::catalog {

class CatalogRunPlan final {
 public:
  using IdOf = std::function<QString(const CatalogItem&)>;

  // An item a batch delivered, under the id its record answers.
  struct Delivered {
    QString id;
    QString hash;
    CatalogItem item;
  };

  // What `apply` changed, so that a step that went stale can put it back.
  struct Undo {
    struct Touched {
      qsizetype position = 0;
      CatalogItem item;
      QString hash;
      bool present = true;
      bool wasPending = false;
    };
    std::vector<Touched> touched;  // in the order they were changed
    size_t slotCount = 0;
    qsizetype present = 0;
    SyncHashes hashes;
  };

  QString cloudPrefix;
  qint64 batchLimit = 0;

  // Appends a manifest entry; false when the id is already listed.
  bool add(const QString& id, const QString& hash);
  // Ids still in the manifest.
  qsizetype size() const { return _present; }
  // Entries ever listed, including the ones removed since.
  size_t slotCount() const { return _slots.size(); }
  // The ids still in the manifest, in order, with their hashes.
  std::vector<std::pair<QString, QString>> entries() const;

  // Starts a step from the stored items and their hashes. When they are the
  // list and hashes this plan last answered, nothing is redone.
  void takeIn(const CatalogItems& stored, const SyncHashes& hashes, const IdOf& idOf);
  // The first `limit` ids, in manifest order, that are not held under their
  // manifest hash.
  std::vector<QString> toFetch(qsizetype limit) const;
  // Takes in a checked batch: the items delivered, then the ids the cloud no
  // longer has. Answers what it changed.
  Undo apply(const std::vector<Delivered>& delivered, const std::vector<QString>& missing);
  void undo(Undo&& change);

  // The held items in manifest order, their hashes, the ids still to fetch
  // and how many stored items the step took in are no longer held.
  CatalogItems items() const;
  const SyncHashes& hashes() const { return _hashes; }
  qint64 remaining() const { return qint64(_pending.size()); }
  qint64 removed() const { return _removed; }

 private:
  struct Slot {
    QString id;
    QString hash;
    CatalogItem item;  // none when not held
    bool present = true;
  };
  bool answeredLast(const CatalogItems& stored, const SyncHashes& hashes) const;
  bool isCurrent(const Slot& slot) const;
  qint64 storedCopies(qsizetype position) const;

  std::vector<Slot> _slots;
  QHash<QString, qsizetype> _position;  // ids still in the manifest
  std::set<qsizetype> _pending;         // positions to fetch
  SyncHashes _hashes;                   // of the held items only
  qsizetype _present = 0;
  bool _takenIn = false;  // the held items and hashes are the last answer
  // Of the current step's stored list, when it was taken in from scratch:
  QHash<qsizetype, qint64> _duplicates;  // position → copies, where above one
  QHash<QString, qint64> _dropped;       // ids the manifest lacks → copies
  qint64 _droppedCount = 0;
  qint64 _removed = 0;
};

}  // namespace zelmora::catalog
