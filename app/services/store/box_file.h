#pragma once
// The file side of a box, used only from the box's worker queue: the data
// file, its frame index, compaction and the lock file.

#include "services/store/box.h"
#include "services/store/box_format.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace zelmora::store {

struct FrameLoc {
  quint64 offset = 0;
  quint32 length = 0;
};

struct BoxFileOpenResult {
  std::vector<std::pair<Key, Value>> values;  // normal boxes, in key order
  std::vector<Key> keys;                      // lazy boxes, in key order
  QStringList log;                            // lines for the debug log (UI thread)
};

struct BoxFile {
  using OpenResult = BoxFileOpenResult;
  struct FrameSpec {
    Key key;
    std::optional<Value> value;  // empty: deletion
  };

  BoxFile(QString folder, QString name, CompactionRule rule);
  ~BoxFile();

  static QString dataPath(const QString& folder, const QString& name);
  static QString compactionPath(const QString& folder, const QString& name);
  static QString lockPath(const QString& folder, const QString& name);

  // `stamp` names a saved corrupted tail.
  OpenResult open(bool recovery, bool lazy, const QString& stamp);
  // Writes the first part of a long append behind what is already written
  // of it, without flushing; `append` finishes it. On failure the file goes
  // back to its previous end and this throws.
  void write(const QByteArray& bytes);
  // Appends the encoded frames (offsets from the start of this append, parts
  // given to `write` included) and flushes them to the device; on failure the
  // file goes back to its previous end and this throws.
  void append(const QByteArray& bytes, const std::vector<std::pair<Key, FrameLoc>>& frames,
              const std::vector<bool>& deleted);
  // For tests: every append waits this much longer before it is on the device, as behind a disk's
  // heavy write-back (0 ends it). Any thread.
  static void setSlowSyncForTesting(std::chrono::milliseconds extra);
  // Asks the compaction rule and compacts when it says yes.
  bool compactIfDue();
  // Compacts now (nothing while no frame is superseded).
  void compact();
  Value read(const Key& key);
  void clear();
  void flush();
  void close();
  bool isOpen() const { return _fd >= 0; }

  std::atomic<qint64> supersededShown{0};

 private:
  static constexpr quint64 kNoOffset = ~quint64(0);
  void fail(const QString& what) const;
  void syncFolder() const;
  // Builds the key index from the frames in [data, data + size); returns the
  // end of the valid frames.
  quint64 index(const char* data, quint64 size);
  // Reads (normal) or checks (lazy) the indexed values into `result`; returns
  // the offset of a frame nested too deep, or kNoOffset.
  quint64 readLive(const char* data, bool lazy, OpenResult& result);
  // Writes `data` to a new file beside the box; returns its name.
  QString saveTail(const char* data, quint64 size, const QString& stamp);

  QString _folder;
  QString _name;
  std::string _data, _compaction, _lock;
  CompactionRule _rule;
  int _fd = -1;
  int _lockFd = -1;
  quint64 _end = 0;
  quint64 _written = 0;  // bytes of an unfinished append behind _end
  std::map<Key, FrameLoc> _index;
  qint64 _superseded = 0;
};

}  // namespace zelmora::store
