/*
 * Damages or interrupts box files on disk and checks what opening, reading and compacting them
 * then does. Tests mostly build exact file bytes from frames, put them where the store looks for
 * the box, open it and compare the files afterwards. Recovery keeps the whole frames before the
 * first damaged one and moves the rest to a tail file, so kept bytes plus tail equal the original.
 * Writes are awaited before the disk is examined.
 */
#include "services/store/box_file.h"
#include "services/store/store.h"
#include "store_test_util.h"
#include "utils/clock.h"
#include "utils/debug_log.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace zelmora::store {
namespace {

using namespace zelmora::store::testing;

QByteArray frameOf(const char* key, const Value& value) { return format::frame(Key(key), &value); }

// Gives each test its own temporary folder with a store on it. File names are lower case although
// boxes are opened by mixed-case names, so the default name here belongs to
// "pendingOperationsBox".
class RecoveryTest : public ::testing::Test {
 protected:
  QString data(const QString& name = "pendingoperationsbox") const { return BoxFile::dataPath(dir.path(), name); }
  QString compaction(const QString& name = "pendingoperationsbox") const {
    return BoxFile::compactionPath(dir.path(), name);
  }
  QStringList tails() const {
    return QDir(dir.path()).entryList({"*.recovered-tail-*"}, QDir::Files);
  }
  // Must stay ahead of the store, which is built on this folder and, as members are destroyed in
  // reverse order, goes away before it.
  QTemporaryDir dir;
  Store store{dir.path()};
};

TEST_F(RecoveryTest, FileCutInsideItsLastFrameLosesOnlyThatFrame) {
  const QByteArray a = frameOf("a", Value("one")), b = frameOf("b", Value("two"));
  // Each frame is 19 bytes: 7 for length and key, 8 for tag, text length and text, 4 for the
  // checksum. Only 16 bytes of b are written, so its length points past the end of the file.
  writeFile(data(), a + b.left(b.size() - 3));
  DebugLogCapture log;
  Box* box = open(store, "pendingOperationsBox");
  ASSERT_TRUE(box);
  EXPECT_TRUE(log.contains("Recovering corrupted box."));
  EXPECT_EQ(box->keys().size(), 1u);
  EXPECT_EQ(box->get("a"), Value("one"));
  ASSERT_EQ(tails().size(), 1);  // from the file a torn write looks like a damaged length
  EXPECT_EQ(readFile(dir.path() + "/" + tails()[0]), b.left(b.size() - 3));
  wait(box->put("c", Value(3)));
  // The new frame sits directly behind a, with none of the torn bytes between them.
  EXPECT_EQ(readFile(data()), a + frameOf("c", Value(3)));
}

// Overwrites the little-endian length and leaves any checksum as it was, so a finished frame is
// damaged by this. nestedFrame calls it before computing the checksum.
QByteArray withLength(QByteArray frame, quint32 length) {
  for (int i = 0; i < 4; ++i) frame[i] = char((length >> (8 * i)) & 0xff);
  return frame;
}

// A frame of lists nested `depth` deep around a null, with a checksum that holds.
QByteArray nestedFrame(const char* key, int depth) {
  QByteArray value;
  for (int i = 0; i < depth; ++i) value.append(QByteArray::fromHex("0a01000000"));
  value.append(char(0));
  QByteArray f = QByteArray::fromHex("00000000") + char(1) + char(std::strlen(key)) + QByteArray(key) + value;
  // The length counts the four checksum bytes still to be appended. For key "deep" at depth 513 it
  // is 10 + 513 * 5 + 1 + 4 = 2580.
  f = withLength(f, quint32(f.size() + 4));
  const quint32 crc = format::crc32(f.constData(), size_t(f.size()));
  for (int i = 0; i < 4; ++i) f.append(char((crc >> (8 * i)) & 0xff));
  return f;
}

TEST_F(RecoveryTest, WhateverIsCutIsCopiedBesideTheBoxFirst) {
  const QByteArray a = frameOf("a", Value(1)), b = frameOf("b", Value("two")), c = frameOf("c", Value(3.5));
  struct Case {
    const char* name;
    QByteArray kept;  // the frames that survive
    QByteArray cut;   // what follows them in the file
    bool lazy;
  };
  // The length is what leads to the next frame, so once it is wrong the intact c behind it goes
  // into the tail as well. 0x00100000 claims a megabyte, c.size() + 1 just one byte more than
  // there is. In the nested cases length and checksum are good and only the depth is at fault,
  // which a lazy box must also notice on opening.
  const Case cases[] = {
      {"torn last write", a + b, c.left(c.size() - 2), false},
      {"damaged length in a middle frame", a, withLength(b, 0x00100000) + c, false},
      {"damaged length in the last frame", a + b, withLength(c, quint32(c.size() + 1)), false},
      {"length below eight", a, withLength(b, 3) + c, false},
      {"foreign bytes read as a long length", a + b + c, QByteArray("\xff\xff\x00\x7fjunk", 8), false},
      {"lists nested too deep, checksum holding", a, nestedFrame("deep", 100000) + c, false},
      {"nested too deep in a lazy box", a, nestedFrame("deep", 513) + c, true},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    QTemporaryDir folder;
    Store own(folder.path());
    writeFile(BoxFile::dataPath(folder.path(), "currentshiftsbox"), tc.kept + tc.cut);
    Box* box = open(own, "currentShiftsBox", OpenOptions{.lazy = tc.lazy, .recovery = true, .compactionRule = {}});
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->containsKey("a"));
    EXPECT_FALSE(box->containsKey("deep"));
    EXPECT_EQ(readFile(BoxFile::dataPath(folder.path(), "currentshiftsbox")), tc.kept);
    const QStringList saved = QDir(folder.path()).entryList({"currentshiftsbox.recovered-tail-*"}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(readFile(folder.path() + "/" + saved[0]), tc.cut);
    // Later writes continue behind the last whole frame and read back.
    wait(box->put("d", Value(4)));
    run(box->close());
    box = open(own, "currentShiftsBox");
    EXPECT_EQ(box->get("d"), Value(4));
    // Still one tail: the reopened file was whole, so nothing more was cut.
    EXPECT_EQ(QDir(folder.path()).entryList({"*.recovered-tail-*"}, QDir::Files).size(), 1);
  }
}

TEST_F(RecoveryTest, TwoRecoveriesNeverShareATailFile) {
  FakeClock clock;  // both recoveries get the same stamp
  setClock(&clock);
  const QByteArray a = frameOf("a", Value(1)), b = frameOf("b", Value(2));
  writeFile(data(), a + b.left(5));
  Box* box = open(store, "pendingOperationsBox");
  ASSERT_TRUE(box);
  run(box->close());
  writeFile(data(), a + b.left(7));
  box = open(store, "pendingOperationsBox");
  ASSERT_TRUE(box);
  run(box->close());
  writeFile(data(), a + b.left(9));
  box = open(store, "pendingOperationsBox");
  // The last recovery has run, so the fake clock, a local, is unhooked before it goes out of
  // scope.
  setClock(nullptr);
  QStringList saved = tails();
  ASSERT_EQ(saved.size(), 3);
  QList<QByteArray> contents;
  for (const QString& name : saved) contents << readFile(dir.path() + "/" + name);
  // The directory lists by name, which need not follow the order of recovery; the sizes 5, 7 and 9
  // give a fixed order.
  std::sort(contents.begin(), contents.end(), [](const QByteArray& x, const QByteArray& y) { return x.size() < y.size(); });
  EXPECT_EQ(contents, (QList<QByteArray>{b.left(5), b.left(7), b.left(9)}));
}

TEST_F(RecoveryTest, BadChecksumInTheMiddleKeepsWhatCameBeforeAndSavesTheTail) {
  const QByteArray a = frameOf("a", Value(1)), b = frameOf("b", Value(2)), c = frameOf("c", Value(3));
  QByteArray broken = b;
  // In this 20-byte frame the value's double is at 8 to 15 and the checksum at 16 to 19. Index 14
  // goes from 00 to 40, turning 2 into 32: still well formed, so only the checksum gives it away.
  broken[broken.size() - 6] = char(broken[broken.size() - 6] ^ 0x40);
  writeFile(data(), a + broken + c);
  Box* box = open(store, "pendingOperationsBox");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->keys().size(), 1u);
  EXPECT_TRUE(box->containsKey("a"));
  EXPECT_EQ(readFile(data()), a);
  const QStringList saved = tails();
  ASSERT_EQ(saved.size(), 1);
  EXPECT_TRUE(saved[0].startsWith("pendingoperationsbox.recovered-tail-"));
  EXPECT_EQ(readFile(dir.path() + "/" + saved[0]), broken + c);
  EXPECT_EQ(QFileInfo(dir.path() + "/" + saved[0]).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(RecoveryTest, WithoutRecoveryACorruptFileFailsToOpen) {
  const QByteArray bytes = frameOf("a", Value(1)) + QByteArray("\x09\x00\x00\x00xxxxx", 9);
  writeFile(data(), bytes);
  EXPECT_THROW(open(store, "pendingOperationsBox", OpenOptions{.lazy = true, .recovery = false, .compactionRule = {}}),
               BoxError);
  EXPECT_EQ(readFile(data()), bytes);  // untouched
}

// These frames have checksums that hold, so they are whole but not understood. That raises even
// with the default options, under which the other tests see damage recovered.
TEST_F(RecoveryTest, UnknownKeyKindOrTagFailsTheOpen) {
  QByteArray f = QByteArray::fromHex("0a0000000500");
  const quint32 crc = format::crc32(f.constData(), 6);
  f.append(reinterpret_cast<const char*>(&crc), 4);
  writeFile(data(), f);
  try {
    open(store, "pendingOperationsBox");
    FAIL();
  } catch (const BoxError& e) {
    // Reached if BoxFormatError were a kind of BoxError, because this handler comes first; the two
    // must stay separate types.
    FAIL() << e.what();
  } catch (const BoxFormatError& e) {
    EXPECT_STREQ(e.what(), "Unsupported key type. Frame might be corrupted.");
  }
  QByteArray g = QByteArray::fromHex("0c000000010161 0d");
  const quint32 crc2 = format::crc32(g.constData(), 8);
  g.append(reinterpret_cast<const char*>(&crc2), 4);
  writeFile(data(), g);
  try {
    open(store, "pendingOperationsBox");
    FAIL();
  } catch (const BoxFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("13"), std::string::npos);
  }
}

TEST_F(RecoveryTest, InterruptedCompactionIsRestoredFromEitherFile) {
  const QByteArray a = frameOf("a", Value(1));
  // Only the compaction file: it becomes the data file.
  writeFile(compaction(), a);
  {
    DebugLogCapture log;
    Box* box = open(store, "pendingOperationsBox");
    EXPECT_TRUE(log.contains("Restoring compacted file."));
    EXPECT_EQ(box->get("a"), Value(1));
    run(box->close());
  }
  EXPECT_FALSE(QFileInfo::exists(compaction()));
  // Both files: the data file wins and the leftover is discarded.
  writeFile(compaction(), frameOf("a", Value(99)));
  // The data file holds 1 from the block above and the compaction file 99, so the value read tells
  // which one was used.
  Box* box = open(store, "pendingOperationsBox");
  EXPECT_EQ(box->get("a"), Value(1));
  EXPECT_FALSE(QFileInfo::exists(compaction()));
}

TEST_F(RecoveryTest, CompactionThresholds) {
  struct Case {
    const char* name;
    int liveKeys;
    CompactionRule rule;
    int supersededBeforeCompaction;  // compaction happens at the write that makes it one more
  };
  // box1000 and box10 share the default rule yet tolerate 150 and 60 superseded frames, so that
  // rule has to weigh the number of live keys.
  const Case cases[] = {
      {"databox", 3, dataBoxCompactionRule, 4},
      {"box1000", 1000, {}, 150},
      {"box10", 10, {}, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Box* box = open(store, c.name, OpenOptions{.lazy = false, .recovery = true, .compactionRule = c.rule});
    std::vector<std::pair<Key, Value>> all;
    for (int i = 0; i < c.liveKeys; ++i) all.emplace_back(Key(QString::number(i)), Value(i));
    wait(box->putAll(all));
    // Each a new value: a put of the stored one writes nothing.
    for (int i = 0; i < c.supersededBeforeCompaction; ++i) wait(box->put("0", Value(i + 1)));
    EXPECT_EQ(box->supersededFrames(), c.supersededBeforeCompaction);
    const qint64 sizeBefore = QFileInfo(data(c.name)).size();
    // For databox this is the fifth superseded frame. The file ends up smaller although a frame
    // was just added.
    wait(box->put("0", Value(-1)));
    EXPECT_EQ(box->supersededFrames(), 0);
    EXPECT_LT(QFileInfo(data(c.name)).size(), sizeBefore);
    run(box->close());
    box = open(store, c.name);
    EXPECT_EQ(box->length(), c.liveKeys);
    EXPECT_EQ(box->get("0"), Value(-1));
    EXPECT_EQ(box->get(QString::number(c.liveKeys - 1)), Value(c.liveKeys - 1));
  }
}

TEST_F(RecoveryTest, CompactionKeepsFrameBytesInOffsetOrder) {
  Box* box = open(store, "reservations");
  box->put("z", Value(1));
  box->put("a", Value(2));
  box->put("z", Value(3));
  wait(box->remove("a"));
  wait(box->compact());
  // Three frames are dropped: the first z, a, and the deletion of a, which has nothing left to
  // hide once a's own frame is gone.
  EXPECT_EQ(readFile(data("reservations")), frameOf("z", Value(3)));
  box->put("m", Value(4));
  wait(box->put("b", Value(5)));
  EXPECT_EQ(box->supersededFrames(), 0);
  wait(box->compact());  // nothing superseded: file untouched
  // Frames keep the order they were written in, z, m, b, and are not sorted by key.
  EXPECT_EQ(readFile(data("reservations")), frameOf("z", Value(3)) + frameOf("m", Value(4)) + frameOf("b", Value(5)));
}

TEST_F(RecoveryTest, CompactionOfManyRunsLongerThanItsBuffer) {
  // About 8 MB live in runs of two frames, one run crossing each buffer's end.
  Box* box = open(store, "reservations", OpenOptions{.lazy = false, .recovery = true,
                                                     .compactionRule = [](qint64, qint64) { return false; }});
  // The letter shifts with the round: value(2, 0) is made of c, value(2, 1) of d. An equal value
  // would not be written and would leave no gap to compact.
  const auto value = [](int i, int round) { return Value(QString(1300 + i % 11, QChar(u'a' + (i + round) % 26))); };
  QByteArray kept, rewritten;
  std::vector<std::pair<Key, Value>> all;
  for (int i = 0; i < 6000; ++i) {
    all.emplace_back(Key(QString("k%1").arg(i)), value(i, 0));
    // Every third record is overwritten below, so these pairs are the runs left between the gaps;
    // the rewritten records follow them at the end of the file.
    if (i % 3 != 2) kept += format::frame(all.back().first, &all.back().second);
  }
  wait(box->putAll(all));
  std::vector<std::pair<Key, Value>> again;
  for (int i = 2; i < 6000; i += 3) {
    again.emplace_back(Key(QString("k%1").arg(i)), value(i, 1));
    rewritten += format::frame(again.back().first, &again.back().second);
  }
  wait(box->putAll(again));
  wait(box->compact());
  EXPECT_TRUE(readFile(data("reservations")) == kept + rewritten);
  run(box->close());
  box = open(store, "reservations");
  ASSERT_EQ(box->length(), 6000);
  for (int i = 0; i < 6000; ++i) ASSERT_EQ(box->get(QString("k%1").arg(i)), value(i, i % 3 == 2 ? 1 : 0)) << i;
}

TEST_F(RecoveryTest, CompactionOfAFileShorterThanARecordedFrame) {
  Box* box = open(store, "currentShiftsBox");
  box->put("a", Value(QString(100, u'x')));
  // Each frame is 116 bytes, and the second supersedes the first, which gives compaction something
  // to do. Cutting the file to 150 under the open box leaves only 34 bytes of the live frame.
  wait(box->put("a", Value(QString(100, u'y'))));
  ::truncate(QFile::encodeName(data("currentshiftsbox")).constData(), 150);
  try {
    wait(box->compact());
    FAIL();
  } catch (const BoxError& e) {
    EXPECT_STREQ(e.what(), "Could not compact box: Unexpected EOF.");
  }
  // A leftover compaction file would be restored as the box if the data file were missing, so a
  // failed run must not leave one.
  EXPECT_FALSE(QFileInfo::exists(compaction("currentshiftsbox")));
}

TEST_F(RecoveryTest, LazyReadOfABrokenFrame) {
  Box* box = open(store, "longtermChecksBox", OpenOptions{.lazy = true, .recovery = true, .compactionRule = {}});
  wait(box->put("a", Value("abc")));
  QFile f(data("longtermchecksbox"));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // Byte 9 is the second of the four text-length bytes. Z is 0x5a, so the length 3 becomes 0x5a03,
  // or 23043, far past the 19-byte frame. The box is already open, so the damage shows only when
  // the value is read.
  f.seek(9);
  f.write("Z");
  f.close();
  try {
    wait(box->read("a"));
    FAIL();
  } catch (const BoxError& e) {
    EXPECT_STREQ(e.what(), "Could not read value from box. Maybe your box is corrupted.");
  }
}

TEST_F(RecoveryTest, ClearCutsTheFileToZero) {
  Box* box = open(store, "dataBox");
  box->put("a", Value(1));
  wait(box->clear());
  EXPECT_EQ(box->length(), 0);
  // A cleared box is an empty file with no header, so the next frame starts at offset 0.
  EXPECT_EQ(QFileInfo(data("databox")).size(), 0);
  wait(box->put("b", Value(2)));
  run(box->close());
  box = open(store, "dataBox");
  EXPECT_EQ(box->keys().size(), 1u);
}

}  // namespace
}  // namespace zelmora::store
