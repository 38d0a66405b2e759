// Random damage to real box files: whatever the damage, opening never
// crashes, and every byte cut from a data file is found in a saved tail.

#include "fuzz/fuzz_support.h"
#include "services/store/box_file.h"
#include "services/store/store.h"
#include "store_test_util.h"

#include <QDir>

#include <gtest/gtest.h>

#include <random>

namespace zelmora::store {
namespace {

using namespace zelmora::store::testing;

QByteArray u32(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xff);
  return b;
}

// A text-key frame of lists nested `depth` deep, checksum holding.
QByteArray deepFrame(int depth, bool maps) {
  QByteArray f = u32(0) + char(1) + char(4) + QByteArray("deep");
  for (int i = 0; i < depth; ++i) {
    f.append(char(maps ? 11 : 10));
    f.append(u32(1));
    if (maps) f.append(char(0));  // a null key
  }
  f.append(char(0));
  f.replace(0, 4, u32(quint32(f.size() + 4)));
  return f + u32(format::crc32(f.constData(), size_t(f.size())));
}

// A box file written through the store: records, typed lists, overwrites and deletions.
QByteArray realBoxFile() {
  QTemporaryDir dir;
  Store store(dir.path());
  Box* box = open(store, "pendingOperationsBox");
  for (int i = 0; i < 24; ++i) {
    Value::List lines;
    for (int l = 0; l < i % 5; ++l) {
      lines.push_back(Value::map({{Value("name"), Value(QString("Позиция %1").arg(l))}, {Value("price"), Value(9.5 * l)}}));
    }
    box->put(QString("op_%1").arg(i), Value::map({{Value("technicalName"), Value(QString("op_%1").arg(i))},
                                                  {Value("lines"), Value(std::move(lines))},
                                                  {Value("count"), Value(i)},
                                                  {Value("at"), Value(DateTime::fromMillisecondsSinceEpoch(i * 1000, i % 2))},
                                                  {Value("ids"), Value::list({Value(i), Value(i + 1)}, Value::ListKind::Int)},
                                                  {Value("raw"), Value::bytes(QByteArray(i, 'b'))},
                                                  {Value("big"), Value::bigInt("123456789012345678901234567890")}}));
    if (i % 4 == 0) box->put(quint32(i), Value(QString(i * 3, u'ж')));
    if (i % 6 == 5) box->remove(QString("op_%1").arg(i - 3));
  }
  wait(box->put("op_1", Value("replaced")));
  run(box->close());
  return readFile(BoxFile::dataPath(dir.path(), "pendingoperationsbox"));
}

std::vector<qsizetype> frameStarts(const QByteArray& bytes) {
  std::vector<qsizetype> starts;
  format::scanFrames(bytes.constData(), quint64(bytes.size()),
                     [&](const format::FrameView& f) { starts.push_back(qsizetype(f.offset)); });
  starts.push_back(bytes.size());
  return starts;
}

QByteArray damage(QByteArray bytes, const std::vector<qsizetype>& starts, std::mt19937& rng) {
  const auto pick = [&](qsizetype n) { return qsizetype(std::uniform_int_distribution<qint64>(0, n - 1)(rng)); };
  const auto frameAt = [&]() { return starts[size_t(pick(qsizetype(starts.size())))]; };
  const int rounds = 1 + int(pick(3));
  for (int r = 0; r < rounds && !bytes.isEmpty(); ++r) {
    switch (pick(6)) {
      case 0:  // flipped bytes
        for (int i = 1 + int(pick(8)); i > 0; --i) bytes[pick(bytes.size())] ^= char(1 << pick(8));
        break;
      case 1: {  // a damaged length: anything, a little too long, or too short
        const qsizetype at = frameAt();
        if (at + 4 > bytes.size()) break;
        const quint32 lengths[] = {quint32(rng()), quint32(bytes.size() - at + 1 + pick(16)), quint32(pick(8))};
        bytes.replace(at, 4, u32(lengths[pick(3)]));
        break;
      }
      case 2:  // truncation (a torn write)
        bytes.truncate(pick(bytes.size() + 1));
        break;
      case 3: {  // foreign bytes, at a frame start or anywhere
        QByteArray junk(1 + pick(64), '\0');
        for (auto& c : junk) c = char(rng());
        bytes.insert(pick(2) ? frameAt() : pick(bytes.size() + 1), junk);
        break;
      }
      case 4:  // a frame nested too deep, or just deep enough
      case 5: {
        const int depths[] = {511, 512, 513, 5000, 300000};
        bytes.insert(frameAt(), deepFrame(depths[pick(5)], pick(2) == 0));
        break;
      }
    }
  }
  return bytes;
}

TEST(BoxFuzz, RandomDamageNeverCrashesAndNothingIsCutWithoutACopy) {
  const QByteArray original = realBoxFile();
  const std::vector<qsizetype> starts = frameStarts(original);
  ASSERT_GT(starts.size(), 30u);
  int recovered = 0;
  const unsigned count = unsigned(fuzz::rounds(250));
  for (unsigned seed = 1; seed <= count; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const QByteArray damaged = damage(original, starts, rng);
    const bool lazy = rng() % 4 == 0;
    QTemporaryDir dir;
    const QString data = BoxFile::dataPath(dir.path(), "pendingoperationsbox");
    writeFile(data, damaged);
    const auto savedTails = [&]() { return QDir(dir.path()).entryList({"*.recovered-tail-*"}, QDir::Files); };
    Store store(dir.path());
    Box* box = nullptr;
    try {
      box = open(store, "pendingOperationsBox", OpenOptions{.lazy = lazy, .recovery = true, .compactionRule = {}});
    } catch (const std::exception&) {
      // Refused (a checked frame with an unknown kind): the file stays as it was.
      EXPECT_EQ(readFile(data), damaged);
      EXPECT_TRUE(savedTails().isEmpty());
      continue;
    }
    ASSERT_TRUE(box);
    const QByteArray kept = readFile(data);
    const QStringList saved = savedTails();
    if (kept == damaged) {
      EXPECT_TRUE(saved.isEmpty());
    } else {
      ASSERT_EQ(saved.size(), 1);
      EXPECT_EQ(kept + readFile(dir.path() + "/" + saved[0]), damaged);
      ++recovered;
    }
    for (const Key& key : box->keys()) {
      try {
        wait(box->read(key));
      } catch (const BoxError&) {
        // A lazy box reports a value it cannot decode when it is read.
      }
    }
    // The box goes on: a write lands behind the kept frames and reads back
    // at the next open without another recovery.
    wait(box->put("after", Value("ok")));
    run(box->close());
    box = open(store, "pendingOperationsBox");
    EXPECT_EQ(box->get("after"), Value("ok"));
    EXPECT_EQ(savedTails().size(), saved.size());
  }
  EXPECT_GT(recovered, 150);
}

}  // namespace
}  // namespace zelmora::store
