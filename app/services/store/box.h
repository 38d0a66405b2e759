#pragma once
// One box of the local store: a sorted key-value map backed by one append-only
// file. Use it from the UI thread only; file work runs on the box's own worker
// queue, in call order.
//
//   Box* box = co_await store.openBox("allLocalChecksBox");
//   Value check = box->get(key);                  // null when absent (normal boxes)
//   box->put(key, Value::fromJson(json));         // visible at once, written in the background
//   co_await box->put(key, value);                // ... or wait until it is on disk
//   co_await box->safePut(key, value);            // under the per-key write lock
//   Value lazyValue = co_await box->read(key);    // works for normal and lazy boxes
//
// A failed write undoes its in-memory change and rethrows where it is awaited;
// every failed write is also logged. Any operation on a closed box throws
// BoxClosedError("Box has already been closed.").

#include "services/store/box_format.h"
#include "services/store/pending.h"
#include "services/store/value.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zelmora {
class AsyncLock;
}

namespace zelmora::store {

class HiveWriteProtector;
class SerialQueue;
struct BoxFile;
struct BoxFileOpenResult;
class Store;

class BoxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class BoxClosedError : public BoxError {
 public:
  BoxClosedError() : BoxError("Box has already been closed.") {}
};

// Decides after each write whether to compact; called on the box's worker
// thread with the live key count and the superseded frame count.
using CompactionRule = std::function<bool(qint64 entries, qint64 superseded)>;
bool defaultCompactionRule(qint64 entries, qint64 superseded);
bool dataBoxCompactionRule(qint64 entries, qint64 superseded);

struct OpenOptions {
  bool lazy = false;      // keep only frame positions in memory; read values from the file
  bool recovery = true;   // cut a corrupted tail instead of failing
  // Keep each value in memory in its encoded form, a few times smaller than
  // the built value; get() builds it anew. For boxes of many records that
  // are also held parsed elsewhere (the local checks). peek() is refused.
  bool packed = false;
  CompactionRule compactionRule;  // empty: the default rule
};

class Box final {
 public:
  ~Box();
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  const QString& name() const { return _name; }  // lower-cased
  bool isOpen() const { return _open; }
  bool isLazy() const { return _lazy; }
  bool isPacked() const { return _packed; }

  // Reads (synchronous; keys in box order: integer keys, then texts by UTF-16 code units).
  Value get(const Key& key) const;  // normal boxes; null when absent
  // The stored value itself, without a copy; null when absent. Valid until
  // the box's next write: read it and let go.
  const Value* peek(const Key& key) const;
  bool containsKey(const Key& key) const;
  std::vector<Key> keys() const;
  std::vector<Value> values() const;  // normal boxes
  qsizetype length() const;
  // Reads a value of a lazy or normal box (a lazy box reads its file, after
  // every file access asked before).
  Pending<Value> read(const Key& key);
  // Hands every value the box holds now to `visit` on a store thread, one
  // after the other, and finishes on the UI thread: a long box is walked
  // without holding the UI. Later writes are not seen. Normal and packed
  // boxes (a packed box's values are built on that thread too).
  Write walkValues(std::function<void(const Value&)> visit);

  // JSON helpers: the same as get/put with Value::fromJson / toJson.
  Json getJson(const Key& key) const;
  Write putJson(const Key& key, const Json& json);

  // Writes: visible at once; await the Write to know it is on disk. A put of
  // the value the key already holds on disk writes nothing.
  Write put(const Key& key, const Value& value);
  Write putAll(const std::vector<std::pair<Key, Value>>& entries);
  Write remove(const Key& key);  // deleting an absent key writes nothing
  Write removeAll(const std::vector<Key>& keys);
  Write clear();    // empties the box and cuts its file to zero bytes
  Write flush();    // finishes after every file access before it
  Write compact();  // does nothing while no frame is superseded

  // Under HiveWriteProtector's lock of this box and key.
  QCoro::Task<void> safePut(const Key& key, const Value& value);
  QCoro::Task<void> safeDelete(const Key& key);

  // Closes after every file access before it; the lock file is released.
  QCoro::Task<void> close();

  // Held by a flow across several writes that another such flow must not interleave (the
  // settings cache: its rows, then their hash). It goes with the box, so a flow whose store
  // went while it wrote never holds the next store's.
  AsyncLock& flowLock() { return *_flowLock; }

  // Diagnostics for tests and benchmarks: frames superseded since the last compaction.
  qint64 supersededFrames() const;

  // Change watch of one key: `onChange` runs, on the calling thread, after
  // every put or removal of the key, a clear, and a failed write undone.
  // A watcher calls unwatch() before it goes.
  using WatchId = quint64;
  WatchId watch(const Key& key, std::function<void()> onChange);
  void unwatch(WatchId id);

 private:
  friend class Store;
  friend class HiveWriteProtector;
  struct Entry {
    quint64 seq = 0;
    std::optional<Value> value;  // normal box: always; lazy box: only while its write is pending;
                                 // packed box: the encoded bytes
  };
  struct Op {
    Key key;
    std::optional<Value> value;  // empty: deletion
    quint64 seq = 0;
    std::optional<Entry> previous;
    quint64 previousPendingSeq = 0;
  };
  struct WriteGroup;
  // An opened file, its entries already in key order (built off the UI thread).
  struct Opened {
    std::map<Key, Entry> entries;
    QStringList log;
  };

  Box(QString name, QString folder);
  // The key's value is `value` in memory and on disk, with no write of it pending.
  bool holdsOnDisk(const Key& key, const Value& value) const;
  QCoro::Task<void> open(OpenOptions options);
  void ensureOpen() const;
  Pending<std::shared_ptr<Opened>> startOpen(std::shared_ptr<BoxFile> file, bool recovery, bool lazy, bool packed,
                                             QString stamp);
  // The value an entry holds, built from its bytes in a packed box.
  Value valueOf(const Entry& entry) const;
  Write startClose();
  // `held`: what the entry keeps instead of `value` (a packed box's bytes).
  Op apply(const Key& key, std::optional<Value> value, std::optional<Value> held);
  Write submit(std::vector<Op> ops);
  void undo(const Op& op);
  void settle(const Op& op);
  void postDrain(std::shared_ptr<WriteGroup> group);
  void closeWriteGroup();

  QString _name;
  QString _folder;
  bool _open = false;
  bool _lazy = false;
  bool _packed = false;
  quint64 _seq = 0;
  std::map<Key, Entry> _entries;
  std::map<Key, quint64> _pendingSeq;  // the latest unfinished write of a key
  std::map<WatchId, std::pair<Key, std::function<void()>>> _watches;
  WatchId _nextWatch = 0;
  void notifyWatches(const Key* key);  // null: every watch
  std::shared_ptr<SerialQueue> _queue;
  std::shared_ptr<BoxFile> _file;
  std::shared_ptr<WriteGroup> _group;
  std::unique_ptr<AsyncLock> _lifecycle;
  std::unique_ptr<AsyncLock> _flowLock;
  // The per-key write locks (HiveWriteProtector): they go with the box, so a
  // write whose box went never holds a key of a later store.
  std::map<Key, std::unique_ptr<AsyncLock>> _keyLocks;
  QObject _context;  // completions land on the UI thread through this object
};

}  // namespace zelmora::store
