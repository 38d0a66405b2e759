/*
 * Drives boxes of a Store through real files in a temporary folder and checks three views of the
 * same data: what the box answers in memory, what the file holds, and what a reopened box reads
 * back. A put changes the box at once and returns a Write; the disk is inspected after that Write,
 * or a flush, has been awaited. Closing and opening a box again forces its contents to come from
 * the file. Failing writes are produced with a file size limit, after which both memory and file
 * must be back at their earlier state.
 */
#include "services/store/box_file.h"
#include "services/store/store.h"
#include "store_test_util.h"
#include "support/file_size_limit.h"
#include "utils/debug_log.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zelmora::store {
namespace {

using namespace zelmora::store::testing;

// Gives each test its own folder and store. Members are destroyed in reverse order, so the store
// goes before the folder its files lie in; keep dir declared first.
class BoxTest : public ::testing::Test {
 protected:
  // Box files carry the lower-cased box name, so "dataBox" is looked up as "databox"; without
  // toLower() the path would miss the file on a case-sensitive file system.
  QString dataPath(const QString& name) const { return BoxFile::dataPath(dir.path(), name.toLower()); }
  QTemporaryDir dir;
  std::unique_ptr<Store> store = std::make_unique<Store>(dir.path());

  void reopenStore() {
    store = std::make_unique<Store>(dir.path());
  }
};

TEST_F(BoxTest, PutIsVisibleAtOnceAndOnDiskWhenAwaited) {
  Box* box = open(*store, "CloudInformationBox");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->name(), "cloudinformationbox");
  Write w = box->put("a", Value(true));
  EXPECT_EQ(box->get("a"), Value(true));
  wait(w);
  const QByteArray bytes = readFile(dataPath("cloudInformationBox"));
  // The frame begins with its own length as four little-endian bytes: 0d is 13, the size of the
  // whole file. Then 01 01 61 is the key "a" and 03 01 the value true. The last four bytes are
  // counted in the length but not compared.
  ASSERT_EQ(bytes.size(), 13);
  EXPECT_EQ(bytes.left(9).toHex(), "0d000000010161" "0301");
  // Names are matched without regard to case, and opening an open box yields the same Box pointer,
  // not a second one over the same file.
  EXPECT_EQ(*zelmora::testing::runTask(store->openBox("CLOUDINFORMATIONBOX")), box);
}

// String keys compare by UTF-16 unit, not by code point. U+1F600 is stored as D83D DE00, and D83D
// is below E000, so the emoji comes first although its code point is larger. The puts are made out
// of order on purpose, and the order must be the same when the index is rebuilt from the file.
TEST_F(BoxTest, KeysAreSortedIntegersFirstThenUtf16) {
  Box* box = open(*store, "dataBox");
  box->put("b", 1);
  box->put(QString(QChar(0xE000)), 2);   // a BMP letter above the surrogates
  box->put(QString::fromUcs4(U"\U0001F600"), 3);  // a surrogate pair sorts below it
  box->put(Key(7), 4);
  box->put(Key(2), 5);
  wait(box->put("B", 6));
  std::vector<QString> names;
  for (const Key& k : box->keys()) names.push_back(k.toString());
  const std::vector<QString> want = {"2", "7", "B", "b", QString::fromUcs4(U"\U0001F600"), QString(QChar(0xE000))};
  EXPECT_EQ(names, want);
  run(box->close());
  box = open(*store, "dataBox");
  names.clear();
  for (const Key& k : box->keys()) names.push_back(k.toString());
  EXPECT_EQ(names, want);
  EXPECT_EQ(box->get(Key(2)), Value(5));
}

TEST_F(BoxTest, ValuesSurviveReopenWithTheirKinds) {
  Box* box = open(*store, "allLocalChecksBox");
  const Json check = parseJson(std::string_view(R"({"name":"Чек","sum":10,"price":10.0,"lines":[{"q":1}],"x":null})"));
  box->putJson("org_check1", check);
  box->put("n", 5);
  wait(box->put("r", 5.0));
  run(box->close());
  // The old pointer is still used after close(), so the Box object has to outlive its closing and
  // refuse calls by throwing. put() throws at the call itself, not through the Write it would
  // return.
  EXPECT_THROW(box->get("n"), BoxClosedError);
  try {
    box->put("n", 1);
    FAIL();
  } catch (const BoxError& e) {
    EXPECT_STREQ(e.what(), "Box has already been closed.");
  }
  box = open(*store, "allLocalChecksBox");
  // Comparing JSON text rather than values also catches a change of number kind or field: 10 and
  // 10.0 must stay apart, and the null under "x" must not be dropped.
  EXPECT_EQ(jsonText(box->getJson("org_check1")), jsonText(check));
  EXPECT_TRUE(box->get("n").isInt());
  EXPECT_TRUE(box->get("r").isDouble());
}

TEST_F(BoxTest, DeletingAnAbsentKeyWritesNothing) {
  Box* box = open(*store, "currentChecksBox");
  wait(box->put("k", 1));
  const qint64 before = QFileInfo(dataPath("currentChecksBox")).size();
  Write w = box->remove("absent");
  EXPECT_TRUE(w.isDone());
  // The flush lets anything wrongly queued reach the file before its size is taken; without it an
  // unwanted write could go unnoticed.
  wait(box->flush());
  EXPECT_EQ(QFileInfo(dataPath("currentChecksBox")).size(), before);
  wait(box->remove("k"));
  EXPECT_FALSE(box->containsKey("k"));
  // A delete is appended as a further record, so removing a key makes the file larger until a
  // compaction.
  EXPECT_GT(QFileInfo(dataPath("currentChecksBox")).size(), before);
}

// A poll that brings what the box already holds costs no write and wakes no watcher.
TEST_F(BoxTest, PuttingTheStoredValueAgainWritesNothing) {
  Box* box = open(*store, "reservations");
  const Json record = parseJson(std::string_view(R"({"_id":"r1","guests":2,"lines":[1,2],"note":null})"));
  wait(box->putJson("r1", record));
  wait(box->put("ints", Value::list({Value(1), Value(2)}, Value::ListKind::Int)));
  int notices = 0;
  const Box::WatchId watching = box->watch("r1", [&] { ++notices; });
  // Flushes before measuring, so that each size includes the writes queued so far.
  const auto size = [&] {
    wait(box->flush());
    return QFileInfo(dataPath("reservations")).size();
  };
  const qint64 before = size();
  Write same = box->putJson("r1", record);
  EXPECT_TRUE(same.isDone());
  EXPECT_EQ(size(), before);
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(box->supersededFrames(), 0);
  // The same items of another element kind are another stored value.
  wait(box->put("ints", Value::list({Value(1), Value(2)}, Value::ListKind::Any)));
  // The list kind takes part in the comparison: equal items under Int and Any count as a change
  // and are written.
  EXPECT_GT(size(), before);
  EXPECT_EQ(box->get("ints").listKind(), Value::ListKind::Any);
  // Back to the first value while a change of it is still on its way: written again.
  Json changed = record;
  changed["guests"] = 3;
  box->putJson("r1", changed);
  // The new value must be compared with the pending one in memory (guests 3), not with the one
  // last on disk (guests 2). Comparing with the disk would skip this write, and the reopened box
  // would hold 3. Both puts are changes, hence two notices.
  wait(box->putJson("r1", record));
  EXPECT_EQ(notices, 2);
  box->unwatch(watching);
  run(box->close());
  box = open(*store, "reservations");
  EXPECT_EQ(jsonText(box->getJson("r1")), jsonText(record));
}

TEST_F(BoxTest, FilesAreOwnerOnly) {
  Box* box = open(*store, "cloudInformationBox");
  for (int i = 0; i < 70; ++i) box->put("terminalToken", QString::number(i));
  // The modes are read after a compaction, so they must hold for the data file it leaves behind,
  // not just for the one made at opening. The lock file is held to the same rule.
  wait(box->compact());
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(dataPath("cloudInformationBox")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(QFile::encodeName(BoxFile::lockPath(dir.path(), "cloudinformationbox")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A lazy box knows its keys after opening, while values come through the asynchronous read().
TEST_F(BoxTest, LazyBoxReadsFromFile) {
  Box* box = open(*store, "longtermChecksBox");
  box->put("a", "first");
  wait(box->put("b", Value::list({1, 2}, Value::ListKind::Int)));
  run(box->close());
  box = open(*store, "longtermChecksBox", OpenOptions{.lazy = true, .recovery = false, .compactionRule = {}});
  EXPECT_TRUE(box->isLazy());
  EXPECT_EQ(box->keys().size(), 2u);
  // The box goes in as a parameter because coroutine parameters are copied into the coroutine's
  // frame; a capture would live in the lambda object and tie the task to its lifetime.
  auto a = zelmora::testing::runTask([](Box* b) -> QCoro::Task<Value> {
    Pending<Value> r = b->read("a");
    co_return co_await r;
  }(box));
  EXPECT_EQ(*a, Value("first"));
  // Not awaited: the read that follows must give the new value even if the file does not have it
  // yet.
  box->put("a", "second");
  auto a2 = zelmora::testing::runTask([](Box* b) -> QCoro::Task<Value> {
    Pending<Value> r = b->read("a");
    co_return co_await r;
  }(box));
  EXPECT_EQ(*a2, Value("second"));
}

TEST_F(BoxTest, AFailedWriteUndoesItsChangeAndReachesTheCaller) {
  Box* box = open(*store, "pendingOperationsBox");
  wait(box->put("k", "old"));
  const qint64 size = QFileInfo(dataPath("pendingOperationsBox")).size();
  {
    // 10000 characters cannot fit under a 4096-byte limit, so the write fails. The limit is
    // confined to this block, and the flush inside it makes sure nothing is still queued when it
    // is lifted.
    zelmora::testing::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.set());
    Write w = box->put("k", Value(QString(10000, u'x')));
    EXPECT_EQ(box->get("k").toText().size(), 10000);  // visible at once
    EXPECT_THROW(wait(w), BoxError);
    wait(box->flush());
  }
  EXPECT_EQ(box->get("k"), Value("old"));
  // The file must be back at its old length too. A partial frame left at the end would sit in
  // front of "new", and the reopen below would stumble over it.
  EXPECT_EQ(QFileInfo(dataPath("pendingOperationsBox")).size(), size);
  wait(box->put("k", "new"));
  run(box->close());
  box = open(*store, "pendingOperationsBox");
  EXPECT_EQ(box->get("k"), Value("new"));
}

// Text lengths vary from 1000 to 1006 with i, so a wrong offset does not happen to hit another
// record's start, and the letter tells the round: record(1234, 1) has 1002 times 'b'.
Value record(int i, int round) { return Value::map({{Value("n"), Value(i)}, {Value("text"), Value(QString(1000 + i % 7, QChar(u'a' + round)))}}); }

// Goes through read(), which works for lazy, normal and packed boxes alike. If the task yields no
// result, a null Value is returned.
Value readBack(Box* box, const Key& key) {
  auto v = zelmora::testing::runTask([](Box* b, Key k) -> QCoro::Task<Value> {
    Pending<Value> r = b->read(k);
    co_return co_await r;
  }(box, key));
  return v ? *v : Value();
}

TEST_F(BoxTest, BackToBackWritesOfSeveralMegabytesLandWhereTheIndexSays) {
  // A lazy box reads every value at its recorded offset.
  Box* box = open(*store, "longtermChecksBox", OpenOptions{.lazy = true, .recovery = true,
                                                           .compactionRule = [](qint64, qint64) { return false; }});
  Write last;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 2500; ++i) last = box->put(QString("k%1").arg(i), record(i, round));
  }
  // Just the last of the 5000 writes is awaited, so they pile up and go out back to back, some 5
  // MB in all. Round 1 replaces every value of round 0, and reads must find the later one.
  wait(last);
  for (int i : {0, 1, 1234, 2499}) EXPECT_EQ(readBack(box, QString("k%1").arg(i)), record(i, 1));
  wait(box->compact());
  for (int i : {0, 777, 2499}) EXPECT_EQ(readBack(box, QString("k%1").arg(i)), record(i, 1));
  run(box->close());
  // Opened without the lazy option this time, so every record in the compacted file is checked
  // against its key.
  box = open(*store, "longtermChecksBox");
  ASSERT_EQ(box->length(), 2500);
  for (int i = 0; i < 2500; ++i) ASSERT_EQ(box->get(QString("k%1").arg(i)), record(i, 1)) << i;
}

TEST_F(BoxTest, AFailedLongRunOfWritesUndoesAllOfIt) {
  Box* box = open(*store, "pendingOperationsBox");
  wait(box->put("k0", "old"));
  const qint64 size = QFileInfo(dataPath("pendingOperationsBox")).size();
  {
    zelmora::testing::FileSizeLimit limit(1500000);  // the 3 MB batch breaks off in its second part
    ASSERT_TRUE(limit.set());
    std::vector<std::pair<Key, Value>> all;
    for (int i = 0; i < 3000; ++i) all.emplace_back(Key(QString("k%1").arg(i)), record(i, 0));
    EXPECT_THROW(wait(box->putAll(all)), BoxError);
    wait(box->flush());
  }
  // Undoing has two forms here: k0 existed before the batch and gets "old" back, while k1 did not
  // and must vanish again.
  EXPECT_EQ(box->get("k0"), Value("old"));
  EXPECT_FALSE(box->containsKey("k1"));
  EXPECT_EQ(QFileInfo(dataPath("pendingOperationsBox")).size(), size);
  wait(box->put("k1", "new"));
  run(box->close());
  box = open(*store, "pendingOperationsBox");
  // k0 and the new k1 make two. More would mean that records from the part of the batch already
  // written had stayed in the file.
  EXPECT_EQ(box->length(), 2);
  EXPECT_EQ(box->get("k1"), Value("new"));
}

// A packed box keeps each value as its bytes: every kind reads back as put,
// after a reopen too, through get, read and values; a failed write still
// undoes its change; no pointer into the box is handed out.
// A walk over a long box holds the UI thread for none of it: the values go to
// a store thread as they were at the call, built there in a packed box.
TEST_F(BoxTest, AWalkSeesTheValuesOfItsCallOnAStoreThread) {
  for (const bool packed : {false, true}) {
    SCOPED_TRACE(packed ? "packed" : "normal");
    const QString name = packed ? QStringLiteral("walkedPacked") : QStringLiteral("walkedNormal");
    Box* box = open(*store, name, OpenOptions{.lazy = false, .recovery = true, .packed = packed, .compactionRule = {}});
    const Value check = Value::fromJson(parseJson(std::string_view(R"({"n":"T-1","lines":[{"name":"Борщ","q":2}]})")));
    box->put("a", check);
    box->put("b", Value(7));
    wait(box->flush());
    // The callback runs on another thread, so it shares ownership of what it fills instead of
    // pointing into this stack frame. The vector has no lock; it is read after the walk has ended.
    auto seen = std::make_shared<std::vector<Value>>();
    auto onUiThread = std::make_shared<std::atomic<int>>(0);
    const std::thread::id ui = std::this_thread::get_id();
    Write walking = box->walkValues([seen, onUiThread, ui](const Value& v) {
      if (std::this_thread::get_id() == ui) ++*onUiThread;
      seen->push_back(v);
    });
    box->put("c", Value(8));  // after the call: not seen
    box->remove("a");         // after the call: still seen
    wait(walking);
    EXPECT_EQ(onUiThread->load(), 0);
    // Values arrive in key order, "a" before "b", and the changes made after the call leave no
    // trace.
    ASSERT_EQ(seen->size(), 2u);
    EXPECT_EQ((*seen)[0], check);
    EXPECT_EQ((*seen)[1], Value(7));
    run(box->close());
  }
  Box* lazy = open(*store, "walkedLazy", OpenOptions{.lazy = true, .recovery = true, .packed = false, .compactionRule = {}});
  // A lazy box refuses the walk, and does so at the call, before any Write exists.
  EXPECT_THROW(lazy->walkValues([](const Value&) {}), BoxError);
}

TEST_F(BoxTest, APackedBoxGivesBackEveryKindAsPut) {
  const OpenOptions packed{.lazy = false, .recovery = true, .packed = true, .compactionRule = {}};
  // One value per kind that could be blurred by packing: 10.0 must not turn into an integer, the
  // bytes contain a zero (hence the explicit length 3), and the big integer exceeds 64 bits.
  const std::vector<std::pair<QString, Value>> cases = {
      {"null", Value()},
      {"int", Value(-42)},
      {"real", Value(10.0)},
      {"flag", Value(true)},
      {"text", Value(QStringLiteral("Борщ с говядиной"))},
      {"bytes", Value::bytes(QByteArray("\x00\x01\xff", 3))},
      {"typed list", Value::list({1, 2, 3}, Value::ListKind::Int)},
      {"date-time", Value(DateTime::utc(2026, 12, 17, 19, 30, 5))},
      {"big integer", Value::bigInt(QStringLiteral("123456789012345678901234567890"))},
      {"check", Value::fromJson(parseJson(std::string_view(
                    R"({"_id":"c1","checkTechnicalName":"T-1","productsOrdered":[{"name":"Борщ","price":390,"q":1.5}],"closedDateTime":null})")))},
  };
  Box* box = open(*store, "allLocalChecksBox", packed);
  ASSERT_TRUE(box->isPacked());
  for (const auto& [name, value] : cases) box->put(name, value);
  wait(box->flush());
  // The first pass reads what was just put; its end closes and reopens the box, so the second pass
  // reads what came from the file. The box is left open for the failing write below.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "as put" : "after a reopen");
    const std::vector<Value> all = box->values();
    ASSERT_EQ(all.size(), cases.size());
    for (const auto& [name, value] : cases) {
      EXPECT_EQ(box->get(name), value) << name.toStdString();
      EXPECT_EQ(readBack(box, name), value) << name.toStdString();
      // values() follows key order, not the order of the table, so each value is searched for.
      EXPECT_NE(std::find(all.begin(), all.end(), value), all.end()) << name.toStdString();
    }
    EXPECT_THROW(box->peek("check"), BoxError);
    run(box->close());
    box = open(*store, "allLocalChecksBox", packed);
  }
  {
    zelmora::testing::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.set());
    Write w = box->put("text", Value(QString(10000, u'x')));
    EXPECT_EQ(box->get("text").toText().size(), 10000);
    EXPECT_THROW(wait(w), BoxError);
    wait(box->flush());
  }
  EXPECT_EQ(box->get("text"), Value(QStringLiteral("Борщ с говядиной")));
}

}  // namespace
}  // namespace zelmora::store
