/*
 * Keeps one box as a log of frames in a single file, with an in-memory index from each live key to
 * the offset and length of its last frame. open() takes the lock, scans the log and fills the
 * index; append() adds frames at _end and moves the index, read() goes through the index, and
 * compact() copies the live frames into a second file that replaces the first. Bytes staged by
 * write() lie behind _end and count only once a following append() succeeds. No mutex guards
 * _index, _end or _written, so calls must come one at a time.
 */
#include "services/store/box_file.h"

#include "services/store/serial_queue.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace zelmora::store {

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;  // box files hold session tokens
// 4 MiB: compact() allocates one buffer of this size, however large the box is.
constexpr size_t kCompactionBuffer = size_t(4) << 20;

std::string local8(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// False on any stat failure, not only when the file is absent.
bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// pwrite may take fewer bytes than asked, so the rest is tried again from where it stopped. On
// false, part of the data may already be in the file; callers cut or delete it.
bool writeAll(int fd, const char* data, size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
    at += n;
  }
  return true;
}

// Writes and syncs in one call when the whole run goes out at once: the
// common single small put then costs one system call instead of two.
bool writeAllSynced(int fd, const char* data, size_t size, off_t at) {
#ifdef RWF_DSYNC
  iovec part{const_cast<char*>(data), size};
  ssize_t n;
  do {
    n = ::pwritev2(fd, &part, 1, at, RWF_DSYNC);
  } while (n < 0 && errno == EINTR);
  if (n == ssize_t(size)) return true;
  // These three errors mean the combined call is not supported here: nothing was written, and the
  // plain write and sync below do the whole job. A short write also goes on below with the rest,
  // and the fdatasync there covers the part already written.
  if (n < 0 && errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) return false;
  if (n > 0) {
    data += n;
    size -= size_t(n);
    at += n;
  }
#endif
  return writeAll(fd, data, size, at) && ::fdatasync(fd) == 0;
}

// Reads exactly `size` bytes; false on error or when the file is shorter.
bool readAll(int fd, char* data, size_t size, off_t at) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, data, size, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    data += n;
    size -= size_t(n);
    at += n;
  }
  return true;
}

// The mode given to open() counts only when it creates the file, so a file that already existed
// with wider rights is narrowed here. A failing chmod is ignored.
void ownerOnly(int fd) {
  struct stat st;
  if (::fstat(fd, &st) == 0 && (st.st_mode & 0777) != kOwnerOnly) ::fchmod(fd, kOwnerOnly);
}

}  // namespace

// Touches no file; open() does. An empty rule is replaced here, so _rule can be called without a
// check.
BoxFile::BoxFile(QString folder, QString name, CompactionRule rule)
    : _folder(std::move(folder)),
      _name(std::move(name)),
      _data(local8(dataPath(_folder, _name))),
      _compaction(local8(compactionPath(_folder, _name))),
      _lock(local8(lockPath(_folder, _name))),
      _rule(rule ? std::move(rule) : CompactionRule(defaultCompactionRule)) {}

BoxFile::~BoxFile() { close(); }

QString BoxFile::dataPath(const QString& folder, const QString& name) { return folder + u'/' + name + u".hive"; }
QString BoxFile::compactionPath(const QString& folder, const QString& name) {
  return folder + u'/' + name + u".hivec";
}
QString BoxFile::lockPath(const QString& folder, const QString& name) { return folder + u'/' + name + u".lock"; }

// Adds the text of the current errno, so it must be called before another system call can change
// it.
void BoxFile::fail(const QString& what) const { throw BoxError(QString(what + u": " + errnoText()).toStdString()); }

// Syncing a file does not make its directory entry durable; creating or renaming one needs this as
// well. Best effort: errors are ignored.
void BoxFile::syncFolder() const {
  const int dir = ::open(local8(_folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

BoxFile::OpenResult BoxFile::open(bool recovery, bool lazy, const QString& stamp) {
  OpenResult result;
  if (!QDir().mkpath(_folder)) throw BoxError("Could not create the store folder " + _folder.toStdString());

  // Compaction replaces the data file only by a rename at its very end. While a data file exists,
  // a compaction file beside it is therefore a leftover and is dropped; when it is the only one
  // there, it becomes the data file.
  if (exists(_data)) {
    if (exists(_compaction)) ::unlink(_compaction.c_str());
  } else if (exists(_compaction)) {
    result.log << QStringLiteral("Restoring compacted file.");
    if (::rename(_compaction.c_str(), _data.c_str()) != 0) fail(u"Could not restore " + _name);
    syncFolder();
  } else {
    const int fd = ::open(_data.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    // EEXIST means the file appeared after the check above; it is then used as it is.
    if (fd < 0 && errno != EEXIST) fail(u"Could not create box file of " + _name);
    if (fd >= 0) ::close(fd);
    syncFolder();
  }

  _lockFd = ::open(_lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kOwnerOnly);
  if (_lockFd < 0) fail(u"Could not open lock file of " + _name);
  ownerOnly(_lockFd);
  if (::flock(_lockFd, LOCK_EX | LOCK_NB) != 0) {
    const QString why = errnoText();
    ::close(_lockFd);
    // Must be reset before the throw: close(), which the destructor runs too, unlinks the lock
    // file whenever _lockFd is set, and here that file belongs to the other holder.
    _lockFd = -1;
    throw BoxError(QString(u"Box " + _name + u" is locked by another process: " + why).toStdString());
  }

  try {
    _fd = ::open(_data.c_str(), O_RDWR | O_CLOEXEC);
    if (_fd < 0) fail(u"Could not open box file of " + _name);
    ownerOnly(_fd);
    struct stat st;
    if (::fstat(_fd, &st) != 0) fail(u"Could not read box file of " + _name);
    const quint64 size = quint64(st.st_size);
    // Read whole; every value is decoded straight from this buffer.
    const std::unique_ptr<char[]> buffer(new char[size_t(std::max<quint64>(size, 1))]);
    char* const bytes = buffer.get();
    if (size > 0 && !readAll(_fd, bytes, size, 0)) fail(u"Could not read box file of " + _name);

    // A frame nested too deep cannot be read back: it counts as damaged like
    // a bad checksum, so the data ends in front of it and the scan runs again.
    quint64 limit = size;
    quint64 validEnd = 0;
    // Each round ends the data at a lower offset, so the loop terminates. One round may not do:
    // readLive() goes in key order, so a later one may find a bad frame further forward, and
    // cutting a key's last frame can make an older frame of it live again, which must be checked
    // as well.
    for (;;) {
      validEnd = index(bytes, limit);
      const quint64 tooDeep = readLive(bytes, lazy, result);
      if (tooDeep == kNoOffset) break;
      limit = tooDeep;
    }

    if (validEnd < size) {
      // Thrown before anything is saved or cut, so without recovery the data file keeps its bytes.
      if (!recovery) throw BoxError("Wrong checksum in box frame. Box " + _name.toStdString() + " is corrupted.");
      // A torn last write and a damaged length look the same from the file,
      // and the damage may sit in front of acknowledged frames: whatever is
      // cut is kept beside the box first.
      const QString saved = saveTail(bytes + validEnd, size - validEnd, stamp);
      result.log << (u"Saved the corrupted tail of box " + _name + u" as " + saved);
      result.log << QStringLiteral("Recovering corrupted box.");
      // Bytes left behind validEnd would follow directly on newly appended frames and be scanned
      // with them at the next open.
      if (::ftruncate(_fd, off_t(validEnd)) != 0 || ::fsync(_fd) != 0) fail(u"Could not recover " + _name);
    }
    _end = validEnd;
    supersededShown = _superseded;
  } catch (...) {
    // Gives back the descriptors and the lock, so that a later open() can try again.
    close();
    throw;
  }
  return result;
}

// Rebuilds _index and _superseded from the first `size` bytes and returns where the valid frames
// end. It can be run again with a smaller size, since both are reset.
quint64 BoxFile::index(const char* data, quint64 size) {
  // Frames in file order, then grouped by key: the last frame of a key
  // decides, the ones before it are superseded.
  struct Seen {
    Key key;
    FrameLoc loc;
    bool deleted;
  };
  std::vector<Seen> seen;
  const format::ScanResult scan = format::scanFrames(data, size, [&](const format::FrameView& f) {
    seen.push_back(Seen{f.key, FrameLoc{f.offset, f.length}, f.deleted});
  });
  // The sort must be stable: frames of one key have to stay in file order for the last one to win.
  std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.key < b.key; });
  _index.clear();
  _superseded = 0;
  for (size_t i = 0; i < seen.size();) {
    size_t j = i;
    bool present = false;
    for (; j < seen.size() && seen[j].key == seen[i].key; ++j) {
      // Counts values that a later frame replaced or deleted; deletion frames are not counted
      // themselves. For put, put, delete, put of one key the count goes 0, 1, 2, 2, the same as
      // append() would have reached.
      if (present) ++_superseded;
      present = !seen[j].deleted;
    }
    // Groups come in ascending key order, so the end is the right hint for each insertion. A key
    // whose last frame is a deletion gets no entry.
    if (present) _index.emplace_hint(_index.end(), std::move(seen[j - 1].key), seen[j - 1].loc);
    i = j;
  }
  return scan.validEnd;
}

// Fills result with the live keys (lazy) or the keys and values, in key order, and returns the
// offset of the first frame nested too deep, or kNoOffset. Any other exception from decoding a
// value leaves this method and makes open() fail.
quint64 BoxFile::readLive(const char* data, bool lazy, OpenResult& result) {
  // An earlier round of open() may have filled these before it met a frame nested too deep.
  result.values.clear();
  result.keys.clear();
  if (lazy) {
    result.keys.reserve(_index.size());
  } else {
    result.values.reserve(_index.size());
  }
  format::ValueReader reader;
  for (const auto& [key, loc] : _index) {
    // A frame has 4 bytes in front of the key and a 4-byte checksum at its end. At offset 100 with
    // length 30, p starts at 104 and end is 126. A key with type byte 0 takes 5 bytes; otherwise a
    // length byte follows the type, so a 3-byte text key takes 2 + 3 = 5.
    const char* p = data + loc.offset + 4;
    const char* end = data + loc.offset + loc.length - 4;
    // The key was checked by the scan: skip it.
    p += *p == 0 ? 5 : 2 + static_cast<unsigned char>(p[1]);
    try {
      if (lazy) {
        try {
          // Walks over the value without building it: a lazy box must find frames nested too deep
          // at open as well, since they decide where the data ends.
          format::skipValue(p, end);
        } catch (const BoxDepthError&) {
          throw;
        } catch (const BoxFormatError&) {
          // Reported when the value is read.
        }
        result.keys.push_back(key);
      } else {
        result.values.emplace_back(key, reader.read(p, end));
      }
    } catch (const BoxDepthError&) {
      return loc.offset;
    }
  }
  return kNoOffset;
}

// Returns the name of the copy, which is synced before this returns. On failure it throws, and
// open() then does not reach the truncation.
QString BoxFile::saveTail(const char* data, quint64 size, const QString& stamp) {
  // Never over an earlier copy: the name is created exclusively, with a
  // counter when two recoveries share a stamp.
  const QString base = _name + u".recovered-tail-" + stamp;
  // The first try uses the plain name, the next ones add -1, -2 and so on. Only an existing name
  // leads to another try; other errors end the loop at once.
  for (int n = 0;; ++n) {
    const QString name = n == 0 ? base : base + u'-' + QString::number(n);
    const std::string path = local8(_folder + u'/' + name);
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    if (out < 0) {
      if (errno == EEXIST && n < 100000) continue;
      fail(u"Could not save the corrupted tail of " + _name);
    }
    const bool ok = writeAll(out, data, size_t(size), 0) && ::fsync(out) == 0;
    // Taken before close() and unlink(), which may change errno.
    const QString why = errnoText();
    ::close(out);
    if (!ok) {
      ::unlink(path.c_str());
      throw BoxError(QString(u"Could not save the corrupted tail of " + _name + u": " + why).toStdString());
    }
    syncFolder();
    return name;
  }
}

// Stages a part of a larger write behind _end, neither synced nor indexed. The append() that
// follows writes the last part, syncs them all and takes in their frames.
void BoxFile::write(const QByteArray& bytes) {
  if (_fd < 0) throw BoxClosedError();
  if (!writeAll(_fd, bytes.constData(), size_t(bytes.size()), off_t(_end + _written))) {
    // Saved first, because the ftruncate below may overwrite errno.
    const QString why = errnoText();
    // A failed part drops the parts staged before it too: the file is cut back to _end, and the
    // index never knew of them.
    _written = 0;
    if (::ftruncate(_fd, off_t(_end)) != 0) {
      // The frames stay behind the end we keep; the next open drops them.
    }
    throw BoxError(QString(u"Could not write box " + _name + u": " + why).toStdString());
  }
  _written += quint64(bytes.size());
}

namespace {
// Shared by all boxes; atomic, so a test may change it while another thread is in append().
std::atomic<int> extraSyncMs{0};
}  // namespace

void BoxFile::setSlowSyncForTesting(std::chrono::milliseconds extra) { extraSyncMs.store(int(extra.count())); }

// Frame offsets count from _end, not from the start of `bytes`, so they can also name frames
// staged by write(). With _end 1000 and 300 bytes staged, 200 new bytes go to 1300, a frame at
// relative offset 320 is indexed at 1320, and _end becomes 1500. `deleted` runs parallel to
// `frames`. The index changes only after the sync, so a failure leaves it as it was.
void BoxFile::append(const QByteArray& bytes, const std::vector<std::pair<Key, FrameLoc>>& frames,
                     const std::vector<bool>& deleted) {
  if (_fd < 0) throw BoxClosedError();
  if (const int extra = extraSyncMs.load(); extra > 0) std::this_thread::sleep_for(std::chrono::milliseconds(extra));
  // Parts written before this one are not synced yet: they need the whole-file flush.
  const bool synced = _written == 0 ? writeAllSynced(_fd, bytes.constData(), size_t(bytes.size()), off_t(_end))
                                    : writeAll(_fd, bytes.constData(), size_t(bytes.size()), off_t(_end + _written)) &&
                                          ::fdatasync(_fd) == 0;
  if (!synced) {
    const QString why = errnoText();
    _written = 0;
    if (::ftruncate(_fd, off_t(_end)) != 0) {
      // The frames stay behind the end we keep; the next open drops them.
    }
    throw BoxError(QString(u"Could not write box " + _name + u": " + why).toStdString());
  }
  const quint64 total = _written + quint64(bytes.size());
  _written = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    const auto& [key, rel] = frames[i];
    auto it = _index.find(key);
    if (deleted[i]) {
      // Deleting a key that is not indexed changes no count, which matches how index() counts.
      if (it != _index.end()) {
        _index.erase(it);
        ++_superseded;
      }
      continue;
    }
    const FrameLoc loc{_end + rel.offset, rel.length};
    if (it != _index.end()) {
      ++_superseded;
      it->second = loc;
    } else {
      _index.emplace(key, loc);
    }
  }
  _end += total;
  supersededShown = _superseded;
}

bool BoxFile::compactIfDue() {
  // The rule is asked only when something is superseded.
  if (_superseded == 0 || !_rule(qint64(_index.size()), _superseded)) return false;
  compact();
  return true;
}

// Copies the live frames in file order, syncs the copy and renames it over the data file. Until
// the rename the old file is only read, so a failure while copying leaves the box usable with its
// old index.
void BoxFile::compact() {
  if (_fd < 0) throw BoxClosedError();
  if (_superseded == 0) return;
  std::vector<std::pair<FrameLoc, Key>> live;
  live.reserve(_index.size());
  for (const auto& [key, loc] : _index) live.emplace_back(loc, key);
  // File order lets neighbouring frames merge into one run and keeps the reads moving forward.
  std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) { return a.first.offset < b.first.offset; });

  const int out = ::open(_compaction.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kOwnerOnly);
  if (out < 0) fail(u"Could not create compaction file of " + _name);
  auto abandon = [&](const std::string& why) {
    ::close(out);
    ::unlink(_compaction.c_str());
    throw BoxError(why);
  };
  // The live frames are gathered into one large buffer and written out a
  // buffer at a time: runs of any size cost one read each and few writes.
  off_t written = 0;
  off_t flushed = 0;
  std::vector<quint64> newOffsets;
  newOffsets.reserve(live.size());
  const std::unique_ptr<char[]> buffer(new char[kCompactionBuffer]);
  size_t filled = 0;
  const auto writeBuffer = [&] {
    if (!writeAll(out, buffer.get(), filled, flushed))
      abandon("Could not write compaction file: " + errnoText().toStdString());
    flushed += off_t(filled);
    filled = 0;
  };
  size_t i = 0;
  while (i < live.size()) {
    // Frames that lie back to back are read with one call.
    size_t j = i;
    quint64 runEnd = live[i].first.offset + live[i].first.length;
    while (j + 1 < live.size() && live[j + 1].first.offset == runEnd) {
      ++j;
      runEnd += live[j].first.length;
    }
    const quint64 runStart = live[i].first.offset;
    const size_t runSize = size_t(runEnd - runStart);
    // A run may be larger than the room left. With 3 MiB filled and a run of 2 MiB, 1 MiB goes in,
    // the buffer is written out, and the other 1 MiB starts the next one.
    for (size_t done = 0; done < runSize;) {
      if (filled == kCompactionBuffer) writeBuffer();
      const size_t chunk = std::min(kCompactionBuffer - filled, runSize - done);
      if (!readAll(_fd, buffer.get() + filled, chunk, off_t(runStart + done)))
        abandon("Could not compact box: Unexpected EOF.");
      filled += chunk;
      done += chunk;
    }
    for (size_t k = i; k <= j; ++k) {
      newOffsets.push_back(quint64(written));
      written += off_t(live[k].first.length);
    }
    i = j + 1;
  }
  if (filled > 0) writeBuffer();
  const quint64 position = quint64(written);
  // Must come before the rename: otherwise a crash could leave the data file's name on contents
  // that never reached the disk.
  if (::fsync(out) != 0) abandon("Could not write compaction file: " + errnoText().toStdString());
  ::close(out);

  // The old file stays open over the rename: freeing its blocks happens
  // when its last descriptor goes, which is left to a thread of the pool.
  if (::rename(_compaction.c_str(), _data.c_str()) != 0) {
    const QString why = errnoText();
    throw BoxError(QString(u"Could not replace box file of " + _name + u": " + why).toStdString());
  }
  const int old = _fd;
  _fd = -1;
  syncFolder();
  _fd = ::open(_data.c_str(), O_RDWR | O_CLOEXEC);
  runInStorePool([old] { ::close(old); });
  if (_fd < 0) fail(u"Could not reopen box file of " + _name);
  // newOffsets has the order of `live`, so the same k names the same frame. Lengths stay, as
  // frames are copied byte for byte.
  for (size_t k = 0; k < live.size(); ++k) _index[live[k].second].offset = newOffsets[k];
  _end = position;
  _superseded = 0;
  supersededShown = 0;
}

// An absent key gives a null Value. The frame is checked anew on each read, because a lazy open()
// does not report a value it could not decode.
Value BoxFile::read(const Key& key) {
  if (_fd < 0) throw BoxClosedError();
  auto it = _index.find(key);
  if (it == _index.end()) return Value();
  const FrameLoc loc = it->second;
  try {
    std::string bytes(loc.length, '\0');
    if (!readAll(_fd, bytes.data(), loc.length, off_t(loc.offset))) throw BoxFormatError("short read");
    const auto* c = reinterpret_cast<const unsigned char*>(bytes.data() + loc.length - 4);
    // The checksum is stored low byte first and covers everything in the frame before it.
    const quint32 stored = quint32(c[0]) | quint32(c[1]) << 8 | quint32(c[2]) << 16 | quint32(c[3]) << 24;
    if (format::crc32(bytes.data(), loc.length - 4) != stored) throw BoxFormatError("checksum");
    const format::FrameView f = format::parseFrame(bytes.data(), loc.length, loc.offset);
    // A frame can be intact and still be the wrong one, so its key is compared with the one asked
    // for.
    if (!(f.key == key) || f.deleted) throw BoxFormatError("key");
    const char* p = f.valueBegin;
    return format::readValue(p, f.valueEnd);
  } catch (const BoxFormatError&) {
    throw BoxError("Could not read value from box. Maybe your box is corrupted.");
  }
}

void BoxFile::clear() {
  if (_fd < 0) throw BoxClosedError();
  if (::ftruncate(_fd, 0) != 0 || ::fsync(_fd) != 0) fail(u"Could not clear box " + _name);
  // Forgotten only after the truncation has succeeded; if it failed, the index still fits the
  // file.
  _index.clear();
  _end = 0;
  _superseded = 0;
  supersededShown = 0;
}

// Does nothing on a closed file, where the other operations throw.
void BoxFile::flush() {
  if (_fd >= 0 && ::fdatasync(_fd) != 0) fail(u"Could not flush box " + _name);
}

// May be called repeatedly and on a half-opened box, since each descriptor is checked and reset.
// It does not sync.
void BoxFile::close() {
  if (_fd >= 0) {
    ::close(_fd);
    _fd = -1;
  }
  if (_lockFd >= 0) {
    ::unlink(_lock.c_str());
    ::close(_lockFd);
    _lockFd = -1;
  }
  _index.clear();
}

}  // namespace zelmora::store
