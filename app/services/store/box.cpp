/*
 * Keeps a box of keys and values in a map in memory and writes its changes through to a file on a
 * serial queue. A put or remove changes the map at once and submits a batch of frames; the queue
 * job encodes and appends the waiting batches together, then posts the outcome to the UI thread,
 * which settles or undoes each change by its sequence number. The map, the pending numbers and the
 * watches belong to the UI thread. Jobs run in the order posted, so the write group must be closed
 * before any other file job is posted.
 */
#include "services/store/box.h"

#include "utils/error_text.h"

#include "services/store/box_file.h"
#include "services/store/hive_write_protector.h"
#include "services/store/serial_queue.h"
#include "utils/async_lock.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QTimeZone>

#include <mutex>

namespace zelmora::store {

bool defaultCompactionRule(qint64 entries, qint64 superseded) {
  // 61 superseded frames over 400 entries make 0.1525 and compact; over 500 they make 0.122 and do
  // not. With no entries the ratio is skipped, which avoids dividing by zero.
  return superseded > 60 && (entries == 0 || double(superseded) / double(entries) > 0.15);
}

bool dataBoxCompactionRule(qint64, qint64 superseded) { return superseded > 4; }

// Writes posted back to back share one file write and one flush.
struct Box::WriteGroup {
  struct Batch {
    std::vector<BoxFile::FrameSpec> frames;
    std::vector<Op> ops;  // touched only on the UI thread
    std::shared_ptr<Write::State> state;
  };
  std::mutex mutex;
  // Guarded by `mutex`, as is `batches`. Once true, no further batch may join: the drain job has
  // ended, or another job must run before later writes.
  bool closed = false;
  std::vector<Batch> batches;
};

namespace {
// A value as a packed box holds it: its encoded bytes.
Value packedValue(const Value& value) {
  QByteArray bytes;
  format::appendValue(bytes, value);
  bytes.squeeze();
  return Value::bytes(std::move(bytes));
}
}  // namespace

Box::Box(QString name, QString folder)
    : _name(std::move(name)), _folder(std::move(folder)), _queue(SerialQueue::create(true)),
      _lifecycle(std::make_unique<AsyncLock>()), _flowLock(std::make_unique<AsyncLock>()) {}

Box::~Box() {
  closeWriteGroup();
  if (_file) {
    auto file = _file;
    _queue->post([file]() { file->close(); });
  }
  // Queued jobs use the box through a raw pointer, so its members must stay until the last one has
  // run.
  _queue->waitIdle();
}

Pending<std::shared_ptr<Box::Opened>> Box::startOpen(std::shared_ptr<BoxFile> file, bool recovery, bool lazy, bool packed,
                                                     QString stamp) {
  return runOnQueue(*_queue, &_context, [file, recovery, lazy, packed, stamp]() {
    BoxFile::OpenResult result = file->open(recovery, lazy, stamp);
    auto opened = std::make_shared<Opened>();
    opened->log = std::move(result.log);
    auto& entries = opened->entries;
    if (lazy) {
      for (auto& key : result.keys) entries.emplace_hint(entries.end(), std::move(key), Entry{});
    } else {
      for (auto& [key, value] : result.values) {
        entries.emplace_hint(entries.end(), std::move(key), Entry{0, packed ? packedValue(value) : std::move(value)});
      }
    }
    return opened;
  });
}

Write Box::startClose() {
  auto file = _file;
  return runOnQueue(*_queue, &_context, [file]() { file->close(); });
}

void Box::ensureOpen() const {
  if (!_open) throw BoxClosedError();
}

QCoro::Task<void> Box::open(OpenOptions options) {
  // Shared with close(), so the two never overlap; an open() that waited here and finds the box
  // open returns, and its options have no effect.
  auto guard = co_await _lifecycle->lock();
  if (_open) co_return;
  // A drain job holds the file it was posted with, so writes to the new file need a new group.
  closeWriteGroup();
  auto file = std::make_shared<BoxFile>(_folder, _name, options.compactionRule);
  const QString stamp = QDateTime::fromMSecsSinceEpoch(appClock().nowMs(), Qt::UTC)
                            .toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
  const bool lazy = options.lazy;
  const bool recovery = options.recovery;
  // The job is built outside the co_await expression: GCC 12 mishandles
  // lambda temporaries with captures inside one.
  Pending<std::shared_ptr<Opened>> opening = startOpen(file, recovery, lazy, options.packed && !lazy, stamp);
  auto result = co_await opening;
  for (const QString& line : result->log) debugLog(line);
  // The result is taken over only here, so an open that throws while reading leaves the box
  // closed.
  _entries.swap(result->entries);
  _pendingSeq.clear();
  _file = file;
  _lazy = lazy;
  _packed = options.packed && !lazy;
  _open = true;
}

Value Box::valueOf(const Entry& entry) const {
  if (!_packed) return *entry.value;
  const QByteArray bytes = entry.value->toBytes();
  const char* p = bytes.constData();
  return format::readValue(p, p + bytes.size());
}

Value Box::get(const Key& key) const {
  ensureOpen();
  if (_lazy) throw BoxError("get() needs a normal box; use read() on the lazy box " + _name.toStdString());
  auto it = _entries.find(key);
  return it == _entries.end() ? Value() : valueOf(it->second);
}

// The pointer leads into the entry itself, so it holds only until the key is next changed or
// removed. A packed box is refused because its entries are encoded bytes.
const Value* Box::peek(const Key& key) const {
  ensureOpen();
  if (_lazy || _packed) throw BoxError("peek() needs a normal box: " + _name.toStdString());
  auto it = _entries.find(key);
  return it == _entries.end() || !it->second.value ? nullptr : &*it->second.value;
}

bool Box::containsKey(const Key& key) const {
  ensureOpen();
  return _entries.count(key) != 0;
}

std::vector<Key> Box::keys() const {
  ensureOpen();
  std::vector<Key> out;
  out.reserve(_entries.size());
  for (const auto& [key, entry] : _entries) out.push_back(key);
  return out;
}

std::vector<Value> Box::values() const {
  ensureOpen();
  if (_lazy) throw BoxError("values() needs a normal box; use read() on the lazy box " + _name.toStdString());
  std::vector<Value> out;
  out.reserve(_entries.size());
  for (const auto& [key, entry] : _entries) out.push_back(valueOf(entry));
  return out;
}

qsizetype Box::length() const {
  ensureOpen();
  return qsizetype(_entries.size());
}

qint64 Box::supersededFrames() const { return _file ? _file->supersededShown.load() : 0; }

Pending<Value> Box::read(const Key& key) {
  ensureOpen();
  auto it = _entries.find(key);
  if (it == _entries.end()) return Pending<Value>::ready(Value());
  // In a lazy box a value still in memory belongs to a write not yet settled, which the file may
  // not hold yet.
  if (it->second.value) return Pending<Value>::ready(valueOf(it->second));
  // Otherwise a later put could join a group waiting ahead of this read, and the read would return
  // the newer value.
  closeWriteGroup();
  auto file = _file;
  return runOnQueue(*_queue, &_context, [file, key]() { return file->read(key); });
}

Write Box::walkValues(std::function<void(const Value&)> visit) {
  ensureOpen();
  if (_lazy) throw BoxError("walkValues() needs a normal box; use read() on the lazy box " + _name.toStdString());
  // Shared copies: the values are immutable, so the walk may read them while
  // the UI thread goes on writing the box.
  std::vector<Value> held;
  held.reserve(_entries.size());
  for (const auto& [key, entry] : _entries) {
    if (entry.value) held.push_back(*entry.value);
  }
  // A queue of its own: the box's file work does not wait behind the walk.
  auto walker = SerialQueue::create();
  // `visit` runs on the walker's queue, not on the UI thread, and sees the values as they were at
  // the call.
  return runOnQueue(*walker, &_context, [held = std::move(held), packed = _packed, visit = std::move(visit)]() {
    for (const Value& value : held) {
      if (!packed) {
        visit(value);
        continue;
      }
      const QByteArray bytes = value.toBytes();
      const char* p = bytes.constData();
      visit(format::readValue(p, p + bytes.size()));
    }
  });
}

Json Box::getJson(const Key& key) const { return get(key).toJson(); }

Write Box::putJson(const Key& key, const Json& json) { return put(key, Value::fromJson(json)); }

// Makes one change visible in memory and returns what it takes to write it or take it back: the
// entry before it and the number of the write still pending for the key. For unsettled puts 5 and
// 6 on one key, the second op carries previousPendingSeq 5 and the entry of put 5.
Box::Op Box::apply(const Key& key, std::optional<Value> value, std::optional<Value> held) {
  Op op;
  op.key = key;
  op.seq = ++_seq;
  auto it = _entries.find(key);
  if (it != _entries.end()) op.previous = it->second;
  auto pending = _pendingSeq.find(key);
  op.previousPendingSeq = pending == _pendingSeq.end() ? 0 : pending->second;
  _pendingSeq[key] = op.seq;
  if (value) {
    Entry entry{op.seq, held ? std::move(*held) : *value};
    if (it != _entries.end()) {
      it->second = std::move(entry);
    } else {
      _entries.emplace(key, std::move(entry));
    }
  } else if (it != _entries.end()) {
    _entries.erase(it);
  }
  op.value = std::move(value);
  return op;
}

// Checks what no frame can hold before the change becomes visible.
static void checkKey(const Key& key) {
  // Counted in bytes, not letters: 128 Cyrillic letters make 256 and are refused. Integer keys
  // skip the check.
  if (!key.isInt() && key.text().toUtf8().size() > 255) {
    throw BoxError("Box key is longer than 255 bytes of UTF-8: " + std::to_string(key.text().toUtf8().size()));
  }
}

// Equal as stored: a list's element kind counts too.
static bool sameStoredValue(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  if (a.kind() == Value::Kind::List) {
    const Value::List& x = a.items();
    const Value::List& y = b.items();
    if (a.listKind() != b.listKind() || x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
      if (!sameStoredValue(x[i], y[i])) return false;
    return true;
  }
  if (a.kind() == Value::Kind::Map) {
    const Value::Map& x = a.entries();
    const Value::Map& y = b.entries();
    if (x.size() != y.size()) return false;
    // Pairs are compared by position, so the same map in another order counts as changed and is
    // written again.
    for (size_t i = 0; i < x.size(); ++i)
      if (!sameStoredValue(x[i].first, y[i].first) || !sameStoredValue(x[i].second, y[i].second)) return false;
    return true;
  }
  return a == b;
}

bool Box::holdsOnDisk(const Key& key, const Value& value) const {
  // While a write is pending it may still fail and be undone, so the entry in memory does not
  // prove what the file holds.
  if (_lazy || _packed || _pendingSeq.count(key)) return false;  // a packed box holds bytes, not the value
  const auto it = _entries.find(key);
  return it != _entries.end() && it->second.value && sameStoredValue(*it->second.value, value);
}

Write Box::put(const Key& key, const Value& value) {
  ensureOpen();
  checkKey(key);
  // A poll that brings what the file already holds writes nothing and wakes no watcher.
  if (holdsOnDisk(key, value)) return Write::ready();
  // Encoded before anything changes: a value no frame can hold fails here.
  std::optional<Value> held;
  if (_packed) held = packedValue(value);
  std::vector<Op> ops;
  ops.push_back(apply(key, value, std::move(held)));
  Write write = submit(std::move(ops));
  // Watchers hear of the change before the disk confirms it; as they run after submit(), a watcher
  // that writes queues behind this write.
  notifyWatches(&key);
  return write;
}

Write Box::putAll(const std::vector<std::pair<Key, Value>>& entries) {
  ensureOpen();
  // All keys are checked before the first is applied, so a bad one leaves the box as it was.
  for (const auto& [key, value] : entries) checkKey(key);
  std::vector<std::optional<Value>> held(entries.size());
  if (_packed)
    for (size_t i = 0; i < entries.size(); ++i) held[i] = packedValue(entries[i].second);
  std::vector<Op> ops;
  ops.reserve(entries.size());
  // The pairs form one batch and succeed or fail together. A key given twice gets two ops, and the
  // later value stays.
  for (size_t i = 0; i < entries.size(); ++i) ops.push_back(apply(entries[i].first, entries[i].second, std::move(held[i])));
  Write write = submit(std::move(ops));
  for (const auto& [key, value] : entries) notifyWatches(&key);
  return write;
}

Write Box::remove(const Key& key) { return removeAll({key}); }

Write Box::removeAll(const std::vector<Key>& keys) {
  ensureOpen();
  std::vector<Op> ops;
  for (const auto& key : keys) {
    // A key given twice is removed once, as the first apply() has erased its entry.
    if (_entries.count(key)) ops.push_back(apply(key, std::nullopt, std::nullopt));
  }
  if (ops.empty()) return Write::ready();
  std::vector<Key> changed;
  if (!_watches.empty())
    for (const auto& op : ops) changed.push_back(op.key);
  Write write = submit(std::move(ops));
  for (const auto& key : changed) notifyWatches(&key);
  return write;
}

// Posts the job that writes a group's batches until it finds none left. The outcome is queued to
// `_context`; Qt drops such a call once its target is destroyed, so `self` is not used then.
void Box::postDrain(std::shared_ptr<WriteGroup> group) {
  auto file = _file;
  Box* self = this;
  QPointer<QObject> ctx(&_context);
  _queue->post([group, file, self, ctx]() {
    for (;;) {
      std::vector<WriteGroup::Batch> batches;
      {
        std::lock_guard<std::mutex> lock(group->mutex);
        if (group->batches.empty()) {
          // Set under the same lock as the emptiness check, so submit() either adds its batch
          // before it or sees the group closed; no batch is left behind.
          group->closed = true;
          return;
        }
        batches.swap(group->batches);
      }
      // Frames go out in parts of about a megabyte, so a long run of writes
      // is encoded into a buffer that stays in the cache; one flush ends it.
      constexpr qsizetype kWritePart = 1 << 20;
      QByteArray bytes;
      std::vector<std::pair<Key, FrameLoc>> frames;
      std::vector<bool> deleted;
      auto results = std::make_shared<std::vector<std::exception_ptr>>(batches.size());
      std::vector<size_t> written;
      std::exception_ptr writeError;
      quint64 streamed = 0;
      for (size_t b = 0; b < batches.size(); ++b) {
        if (writeError) {
          (*results)[b] = writeError;
          continue;
        }
        const qsizetype start = bytes.size();
        const size_t framesBefore = frames.size();
        try {
          for (const auto& write : batches[b].frames) {
            const qsizetype at = bytes.size();
            format::appendFrame(bytes, write.key, write.value ? &*write.value : nullptr);
            // Places count from the start of this run: with 1100000 bytes already streamed, a
            // frame at buffer offset 40 lies at 1100040.
            frames.emplace_back(write.key, FrameLoc{streamed + quint64(at), quint32(bytes.size() - at)});
            deleted.push_back(!write.value);
          }
          written.push_back(b);
        } catch (...) {
          // A batch that cannot be encoded is cut out whole and the others go on. Parts are
          // written only between batches, so none of its bytes have left the buffer.
          bytes.truncate(start);
          frames.resize(framesBefore);
          deleted.resize(framesBefore);
          (*results)[b] = std::current_exception();
        }
        if (bytes.size() >= kWritePart) {
          try {
            file->write(bytes);
            streamed += quint64(bytes.size());
            bytes.resize(0);
          } catch (...) {
            writeError = std::current_exception();
          }
        }
      }
      QStringList log;
      if (!writeError && !frames.empty()) {
        try {
          file->append(bytes, frames, deleted);
          try {
            // A failed compaction is only logged: the frames are already appended, so the writes
            // count as done.
            file->compactIfDue();
          } catch (const std::exception& e) {
            log << (u"Could not compact " + self->_name + u": " + QString::fromUtf8(e.what()));
          }
        } catch (...) {
          writeError = std::current_exception();
        }
      }
      if (writeError) {
        // Batches whose parts went out earlier fail too, since the run was not completed; a batch
        // that failed to encode keeps its own error.
        for (size_t b : written) (*results)[b] = writeError;
      }
      QObject* target = ctx.data();
      if (!target) continue;
      auto shared = std::make_shared<std::vector<WriteGroup::Batch>>(std::move(batches));
      QMetaObject::invokeMethod(
          target,
          [self, shared, results, log]() {
            for (const QString& line : log) debugLog(line);
            // Undo failed writes newest first, so every key falls back to
            // the last value that did reach the disk.
            for (size_t b = shared->size(); b-- > 0;) {
              const auto& ops = (*shared)[b].ops;
              for (size_t i = ops.size(); i-- > 0;) {
                if ((*results)[b]) {
                  self->undo(ops[i]);
                } else {
                  self->settle(ops[i]);
                }
              }
            }
            // A second pass, so that waiters resume only after the whole run has been settled or
            // undone in the map.
            for (size_t b = 0; b < shared->size(); ++b) {
              auto& state = (*shared)[b].state;
              if ((*results)[b]) {
                debugLog(u"Could not write " + self->_name + u": " + errorText((*results)[b]));
                state->finishError((*results)[b]);
              } else {
                state->value.emplace();
                state->resumeWaiters();
              }
            }
          },
          Qt::QueuedConnection);
    }
  });
}

// Ends joining, not the work: batches already in the group are still written. For put a, flush,
// put b, it makes b start a group behind the flush; otherwise b could join a's group and go ahead
// of it.
void Box::closeWriteGroup() {
  if (!_group) return;
  {
    std::lock_guard<std::mutex> lock(_group->mutex);
    _group->closed = true;
  }
  _group.reset();
}

Write Box::submit(std::vector<Op> ops) {
  Write write;
  WriteGroup::Batch batch;
  batch.frames.reserve(ops.size());
  for (const auto& op : ops) batch.frames.push_back(BoxFile::FrameSpec{op.key, op.value});
  batch.ops = std::move(ops);
  batch.state = write.state();
  if (_group) {
    std::lock_guard<std::mutex> lock(_group->mutex);
    if (!_group->closed) {
      _group->batches.push_back(std::move(batch));
      return write;
    }
  }
  // No drain job is waiting: start a new group behind everything posted so far.
  _group = std::make_shared<WriteGroup>();
  _group->batches.push_back(std::move(batch));
  postDrain(_group);
  return write;
}

void Box::settle(const Op& op) {
  auto pending = _pendingSeq.find(op.key);
  // A newer write of the key is pending, or clear() has dropped the number, so this op no longer
  // decides.
  if (pending == _pendingSeq.end() || pending->second != op.seq) return;
  _pendingSeq.erase(pending);
  if (_lazy) {
    auto it = _entries.find(op.key);
    // Once its value is on disk, a lazy box drops it from memory and later reads go to the file.
    if (it != _entries.end() && it->second.seq == op.seq) it->second.value.reset();
  }
}

void Box::undo(const Op& op) {
  auto pending = _pendingSeq.find(op.key);
  if (pending == _pendingSeq.end() || pending->second != op.seq) return;
  // When puts 5 and 6 of one key share a run and 6 fails, the entry and the pending number go back
  // to those of 5, which settle() then finds as its own.
  if (op.previousPendingSeq) {
    pending->second = op.previousPendingSeq;
  } else {
    _pendingSeq.erase(pending);
  }
  if (op.previous) {
    _entries[op.key] = *op.previous;
  } else {
    _entries.erase(op.key);
  }
  // Watchers were told of the failed value, so they are told again.
  notifyWatches(&op.key);
}

Box::WatchId Box::watch(const Key& key, std::function<void()> onChange) {
  const WatchId id = ++_nextWatch;
  _watches.emplace(id, std::make_pair(key, std::move(onChange)));
  return id;
}

void Box::unwatch(WatchId id) { _watches.erase(id); }

void Box::notifyWatches(const Key* key) {
  if (_watches.empty()) return;
  // A watcher may end watches (its own included) while it runs.
  std::vector<WatchId> due;
  for (const auto& [id, watch] : _watches)
    if (!key || watch.first == *key) due.push_back(id);
  for (WatchId id : due) {
    auto it = _watches.find(id);
    if (it == _watches.end()) continue;
    // The copy keeps the function alive when the watcher removes itself.
    std::function<void()> call = it->second.second;
    call();
  }
}

Write Box::clear() {
  ensureOpen();
  _entries.clear();
  // Writes still in the queue then find no number, so a late failure cannot bring an entry back
  // after the clear.
  _pendingSeq.clear();
  closeWriteGroup();
  auto file = _file;
  Write write = runOnQueue(*_queue, &_context, [file]() { file->clear(); });
  notifyWatches(nullptr);
  return write;
}

Write Box::flush() {
  ensureOpen();
  closeWriteGroup();
  auto file = _file;
  return runOnQueue(*_queue, &_context, [file]() { file->flush(); });
}

Write Box::compact() {
  ensureOpen();
  closeWriteGroup();
  auto file = _file;
  return runOnQueue(*_queue, &_context, [file]() { file->compact(); });
}

QCoro::Task<void> Box::safePut(const Key& key, const Value& value) {
  return HiveWriteProtector::safePut(*this, key, value);
}

QCoro::Task<void> Box::safeDelete(const Key& key) { return HiveWriteProtector::safeDelete(*this, key); }

QCoro::Task<void> Box::close() {
  auto guard = co_await _lifecycle->lock();
  if (!_open) co_return;
  // Set before the wait, so calls made while the file closes throw instead of posting work behind
  // the close.
  _open = false;
  closeWriteGroup();
  Write closing = startClose();
  co_await closing;
  _entries.clear();
  _pendingSeq.clear();
}

}  // namespace zelmora::store
