// The local store side by side with SQLite (WAL, synchronous=FULL: every
// commit flushed, as every awaited box write is) and with a plain sequential
// append of the same bytes (the disk's limit), on the same values.
//
//   bench_store_bench                       # short default run
//   ZELMORA_BENCH_FULL=1 bench_store_bench  # 10,000 sequential safePuts
//   ZELMORA_BENCH_DIR=/path bench_store_bench  # where the files go (default: the working folder)
//
// After the Google Benchmark table, a summary prints each store figure as a
// ratio to SQLite and to the plain append (below 1.0: the store is faster).

#include "services/store/box_format.h"
#include "services/store/hive_write_protector.h"
#include "services/store/serial_queue.h"
#include "services/store/store.h"
#include "support/run_task.h"
#include "utils/memory_allocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zelmora;
using namespace zelmora::store;

namespace {

using Clock = std::chrono::steady_clock;

// row -> variant -> seconds per operation
std::map<std::string, std::map<std::string, std::vector<double>>> g_results;
// These strings are the keys under which record() files its figures and the row titles of the
// summary, which prints them in this order. The benchmarks refer to them by index, so a new row
// belongs at the end or the indexes have to change too.
const char* const kRows[] = {"open+read 20,000 products", "safePut check (sequential)",
                             "safePut check x10,000 (concurrent)", "put 5 MB list", "compact 50 MB box"};

// Hands the whole time to the library and keeps the time per operation for the summary. With
// 10,000 puts in 2 s the table gets 2 s and the summary 0.0002 s, printed as 0.2 ms. The library
// uses the time given here because the benchmarks are registered with UseManualTime.
void record(benchmark::State& state, const char* row, const char* variant, double seconds, double ops = 1) {
  state.SetIterationTime(seconds);
  g_results[row][variant].push_back(seconds / ops);
}

// Looks at whether the variable exists, not at its value, so setting it to 0 also turns the full
// run on.
bool fullRun() { return qEnvironmentVariableIsSet("ZELMORA_BENCH_FULL"); }
int sequentialPuts() { return fullRun() ? 10000 : 500; }

// Earlier rows leave dirty pages behind: flushing them first keeps their
// write-back out of the next row's syncs.
void settleDisk() { ::sync(); }

// Creates the folder if need be, because QTemporaryDir does not create missing parents. All
// variants put their files below it, so they are compared on the same disk.
QString benchFolder() {
  const QString base = qEnvironmentVariable("ZELMORA_BENCH_DIR", QDir::currentPath());
  QDir().mkpath(base);
  return base;
}

// A record of mixed types: text, numbers, a flag, a filled list and an empty one. The barcode is
// 46 and the index padded to 11 digits, so product 7 gets 4600000000007.
Value product(int i) {
  Value::List barcodes{Value(QString("46%1").arg(i, 11, 10, QChar('0')))};
  return Value::map({
      {Value("_id"), Value(QString("product_%1").arg(i))},
      {Value("name"), Value(QString("Капучино большой %1").arg(i))},
      {Value("price"), Value(150.0 + i % 100)},
      {Value("categoryId"), Value(QString("category_%1").arg(i % 40))},
      {Value("barcodes"), Value(std::move(barcodes))},
      {Value("isWeighted"), Value(false)},
      {Value("vat"), Value(20)},
      {Value("unit"), Value("шт")},
      {Value("description"), Value(QString(120, QChar(u'о')))},
      {Value("syncHash"), Value(QString("h%1").arg(i * 7919))},
      {Value("modifierGroups"), Value(Value::List{})},
      {Value("updatedAt"), Value("2024-03-05 14:07:09.120")},
  });
}

// A check of 50 lines. The index goes into the technical name alone, so checks differ in little
// more than that.
Value check(int i) {
  Value::List lines;
  for (int l = 0; l < 50; ++l) {
    lines.push_back(Value::map({{Value("productId"), Value(QString("product_%1").arg(l))},
                                {Value("name"), Value(QString("Позиция %1").arg(l))},
                                {Value("quantity"), Value(1 + l % 3)},
                                {Value("price"), Value(99.5)},
                                {Value("discount"), Value(0.0)},
                                {Value("servingNumber"), Value(1)}}));
  }
  return Value::map({{Value("technicalName"), Value(QString("check_%1").arg(i))},
                     {Value("status"), Value("OPEN")},
                     {Value("lines"), Value(std::move(lines))},
                     {Value("createdDateTime"), Value("2024-03-05 14:07:09.120")}});
}

// Uses the store's own value format, so SQLite is given the same value bytes and
// BM_OpenRead_Sqlite can decode them with format::readValue.
QByteArray encoded(const Value& v) {
  QByteArray out;
  format::appendValue(out, v);
  return out;
}

// --- SQLite ---------------------------------------------------------------

struct Sqlite {
  sqlite3* db = nullptr;
  // Opens or creates the file and sets the journal and sync modes before anything is written. As
  // the table is created only if missing, the same constructor serves a new file and one that is
  // already filled.
  explicit Sqlite(const QString& path) {
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value BLOB) WITHOUT ROWID");
  }
  // sqlite3_close refuses to close a connection with unfinalized statements, so callers finalize
  // what prepare() gave them before this runs.
  ~Sqlite() { sqlite3_close(db); }
  void exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    return st;
  }
  // Stores one pair through a prepared statement. Between BEGIN and COMMIT the pairs share one
  // commit. Outside of that, each call is a commit of its own with its own sync.
  void put(sqlite3_stmt* st, const QString& key, const QByteArray& value) {
    const QByteArray k = key.toUtf8();
    // The key's bytes are a local here, so SQLite is told to copy them. The value is bound without
    // a copy and must stay alive until the step is done.
    sqlite3_bind_text(st, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, value.constData(), int(value.size()), SQLITE_STATIC);
    sqlite3_step(st);
    // Without the reset the next call could not bind new values to the statement.
    sqlite3_reset(st);
  }
};

// A second write of a key replaces its row. The fixture's 100 rewrites and the second compaction
// round depend on it.
const char* kUpsert = "INSERT OR REPLACE INTO kv (key, value) VALUES (?, ?)";

// --- plain append -----------------------------------------------------------

struct Appender {
  int fd;
  // Truncates, so each run starts from an empty file.
  explicit Appender(const QString& path) {
    fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
  }
  ~Appender() { ::close(fd); }
  void append(const QByteArray& bytes, bool sync) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // write() may take fewer bytes than offered, so the loop goes on from where it stopped: of
    // 64,000 bytes with 40,000 taken, the next call offers the remaining 24,000.
    while (left > 0) {
      const ssize_t n = ::write(fd, p, size_t(left));
      if (n <= 0) return;
      p += n;
      left -= n;
    }
    // One flush for the whole call, however many writes it took. Callers choose between a flush
    // per frame and one for a joined block by how they call this.
    if (sync) ::fdatasync(fd);
  }
};

// --- 1. open and read -------------------------------------------------------

struct ProductsFixture {
  // Holds both the box file and the SQLite file of the open-and-read rows. QTemporaryDir replaces
  // the X's with a unique ending.
  QTemporaryDir dir{benchFolder() + "/store_bench_XXXXXX"};
  ProductsFixture() {
    Store store(dir.path());
    Box* box = *zelmora::testing::runTask(store.openBox("dataBox"));
    std::vector<std::pair<Key, Value>> all;
    for (int i = 0; i < 20000; ++i) all.emplace_back(Key(QString("product_%1").arg(i)), product(i));
    // runVoidTask wants a task, so the Write is awaited in a small coroutine. It is passed by
    // value and thereby lives in the coroutine's frame. The same pattern recurs below.
    zelmora::testing::runVoidTask([](Write w) -> QCoro::Task<void> { co_await w; }(box->putAll(all)));
    // Rewrites 100 keys that already exist, product_0, product_13 and on to product_1287. The
    // number of keys stays at 20,000, while the file is no longer the result of one bulk write
    // alone.
    for (int i = 0; i < 100; ++i) {
      zelmora::testing::runVoidTask([](Write w) -> QCoro::Task<void> { co_await w; }(box->put(QString("product_%1").arg(i * 13), product(i))));
    }
    // Closed here so that the benchmarks can open the same file through a Store of their own.
    zelmora::testing::runVoidTask(box->close());
    Sqlite db(dir.path() + "/products.sqlite");
    sqlite3_stmt* st = db.prepare(kUpsert);
    // One transaction for the bulk load, matching the single putAll above. The 100 rewrites after
    // COMMIT are separate commits, like the separate puts.
    db.exec("BEGIN");
    for (int i = 0; i < 20000; ++i) db.put(st, QString("product_%1").arg(i), encoded(product(i)));
    db.exec("COMMIT");
    for (int i = 0; i < 100; ++i) db.put(st, QString("product_%1").arg(i * 13), encoded(product(i)));
    sqlite3_finalize(st);
  }
};

// Filled on the first call, before any timed part, and shared by the three open-and-read
// benchmarks. They only need the files in its folder.
ProductsFixture& products() {
  static ProductsFixture f;
  return f;
}

void BM_OpenRead_Store(benchmark::State& state) {
  auto& f = products();
  for (auto _ : state) {
    settleDisk();
    const auto start = Clock::now();
    // A new Store for each iteration, so the box is opened from its file and not found already
    // open.
    Store store(f.dir.path());
    Box* box = *zelmora::testing::runTask(store.openBox("dataBox"));
    benchmark::DoNotOptimize(box->length());
    // The clock is read before the box is closed. Closing is needed for the next iteration but is
    // no part of opening and reading.
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    zelmora::testing::runVoidTask(box->close());
    record(state, kRows[0], "store", s);
  }
}

void BM_OpenRead_Sqlite(benchmark::State& state) {
  auto& f = products();
  for (auto _ : state) {
    settleDisk();
    const auto start = Clock::now();
    Sqlite db(f.dir.path() + "/products.sqlite");
    // Decoding the rows into a map makes SQLite do comparable work: in the end the keys and values
    // are in memory, not just reachable through a query.
    std::map<Key, Value> values;
    sqlite3_stmt* st = db.prepare("SELECT key, value FROM kv");
    while (sqlite3_step(st) == SQLITE_ROW) {
      const char* blob = static_cast<const char*>(sqlite3_column_blob(st, 1));
      // The reader gets its own cursor, while the end of the data is worked out from the untouched
      // start. SQLite's column pointers hold only until the next step, so key and value are turned
      // into objects of their own within this pass.
      const char* p = blob;
      Value v = format::readValue(p, blob + sqlite3_column_bytes(st, 1));
      values.emplace(Key(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))), std::move(v));
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(values.size());
    // Recorded while the map and the connection still exist, so freeing them is not counted.
    record(state, kRows[0], "sqlite", std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// Reads the box's own file in one go with no decoding, which is the floor for opening it. Flushing
// beforehand does not empty the page cache, so the bytes may well come from memory.
void BM_OpenRead_Append(benchmark::State& state) {
  auto& f = products();
  for (auto _ : state) {
    settleDisk();
    const auto start = Clock::now();
    QFile file(f.dir.path() + "/databox.hive");
    file.open(QIODevice::ReadOnly);
    const QByteArray all = file.readAll();
    benchmark::DoNotOptimize(all.size());
    record(state, kRows[0], "append", std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// --- 2. small safePuts ------------------------------------------------------

QCoro::Task<void> sequentialSafePuts(Box* box, int count, Value value) {
  // The next put starts when the one before has finished, so no two of them can share a flush.
  // This is the dearest way to write.
  for (int i = 0; i < count; ++i) {
    QCoro::Task<void> put = HiveWriteProtector::safePut(*box, QString("check_%1").arg(i), value);
    co_await put;
  }
}

QCoro::Task<void> concurrentSafePuts(Box* box, int count, Value value) {
  std::vector<QCoro::Task<void>> puts;
  puts.reserve(size_t(count));
  // A QCoro task starts running when it is called, so all the puts are under way before the first
  // is awaited. That gives the store the chance to write them together.
  for (int i = 0; i < count; ++i) puts.push_back(HiveWriteProtector::safePut(*box, QString("check_%1").arg(i), value));
  // The order of waiting does not matter for the time: the loop ends when the last put is done.
  for (auto& put : puts) co_await put;
}

// Argument 1 selects the concurrent run, which has 10,000 puts in any case. Argument 0 selects the
// sequential one, with 500 puts or 10,000 in a full run.
void BM_SafePut_Store(benchmark::State& state) {
  const bool concurrent = state.range(0) == 1;
  const int count = concurrent ? 10000 : sequentialPuts();
  // One value goes under all the keys, so the puts differ by key alone and building checks is not
  // timed.
  const Value value = check(1);
  for (auto _ : state) {
    // A fresh folder for each iteration, so the box starts empty. It is declared before the store
    // and is removed after it.
    QTemporaryDir dir(benchFolder() + "/store_bench_XXXXXX");
    Store store(dir.path());
    Box* box = *zelmora::testing::runTask(store.openBox("allLocalChecksBox"));
    settleDisk();
    const auto start = Clock::now();
    // The long limit leaves room for 10,000 separate flushes on a slow disk.
    zelmora::testing::runVoidTask(concurrent ? concurrentSafePuts(box, count, value) : sequentialSafePuts(box, count, value),
                         std::chrono::minutes(10));
    record(state, concurrent ? kRows[2] : kRows[1], "store",
           std::chrono::duration<double>(Clock::now() - start).count(), count);
  }
}

void BM_SafePut_Sqlite(benchmark::State& state) {
  const bool concurrent = state.range(0) == 1;
  const int count = concurrent ? 10000 : sequentialPuts();
  // Encoded once before the clock starts, so this variant carries no encoding cost.
  // BM_SafePut_Parts measures that share of the store's time separately.
  const QByteArray value = encoded(check(1));
  for (auto _ : state) {
    QTemporaryDir dir(benchFolder() + "/store_bench_XXXXXX");
    Sqlite db(dir.path() + "/checks.sqlite");
    sqlite3_stmt* st = db.prepare(kUpsert);
    settleDisk();
    const auto start = Clock::now();
    // One connection serialises its writers: concurrent callers are best
    // served by one transaction for all of them.
    if (concurrent) db.exec("BEGIN");
    for (int i = 0; i < count; ++i) db.put(st, QString("check_%1").arg(i), value);
    if (concurrent) db.exec("COMMIT");
    record(state, concurrent ? kRows[2] : kRows[1], "sqlite",
           std::chrono::duration<double>(Clock::now() - start).count(), count);
    // After the time is recorded, but before the connection's destructor closes the database.
    sqlite3_finalize(st);
  }
}

void BM_SafePut_Append(benchmark::State& state) {
  const bool concurrent = state.range(0) == 1;
  const int count = concurrent ? 10000 : sequentialPuts();
  const Value value = check(1);
  for (auto _ : state) {
    QTemporaryDir dir(benchFolder() + "/store_bench_XXXXXX");
    Appender out(dir.path() + "/plain");
    std::vector<QByteArray> frames;
    // These are the store's frames, key included, prepared before the clock starts, so what is
    // timed is writing and flushing.
    for (int i = 0; i < count; ++i) frames.push_back(format::frame(Key(QString("check_%1").arg(i)), &value));
    settleDisk();
    const auto start = Clock::now();
    // Concurrent puts at their best are one write and one flush for all frames. Sequential puts
    // pay a flush for each frame.
    if (concurrent) {
      QByteArray all;
      for (const auto& f : frames) all.append(f);
      out.append(all, true);
    } else {
      for (const auto& f : frames) out.append(f, true);
    }
    record(state, concurrent ? kRows[2] : kRows[1], "append",
           std::chrono::duration<double>(Clock::now() - start).count(), count);
  }
}

// The parts of one sequential safePut: the plain append's write and sync of
// the same frames done on a box's kind of worker and awaited from this
// thread (what that adds to the plain append is the hop there and back), and
// the encoding of the check's frame (SQLite and the plain append are handed
// bytes encoded beforehand).
QCoro::Task<void> appendsOnWorker(SerialQueue& queue, QObject* context, Appender& out,
                                  const std::vector<QByteArray>& frames) {
  for (const QByteArray& frame : frames) {
    // The job refers to the frame and the appender without copying them. It is awaited before the
    // loop moves on, and the caller keeps both until the whole task has finished.
    auto job = runOnQueue(queue, context, [&out, &frame]() { out.append(frame, true); });
    co_await job;
  }
}

void BM_SafePut_Parts(benchmark::State& state) {
  const int count = sequentialPuts();
  const Value value = check(1);
  for (auto _ : state) {
    QTemporaryDir dir(benchFolder() + "/store_bench_XXXXXX");
    Appender out(dir.path() + "/plain");
    const std::shared_ptr<SerialQueue> queue = SerialQueue::create(true);
    QObject context;
    // Encoding has its own pair of clock readings. The disk is settled after it, so neither figure
    // includes that.
    const auto encoding = Clock::now();
    std::vector<QByteArray> frames;
    for (int i = 0; i < count; ++i) frames.push_back(format::frame(Key(QString("check_%1").arg(i)), &value));
    const auto encoded = Clock::now();
    settleDisk();
    const auto start = Clock::now();
    zelmora::testing::runVoidTask(appendsOnWorker(*queue, &context, out, frames), std::chrono::minutes(10));
    const double onWorker = std::chrono::duration<double>(Clock::now() - start).count();
    // Both parts go under the sequential row, with variant names that printSummary looks up. The
    // library adds up the times set within one iteration, so its table shows the two parts
    // together.
    record(state, kRows[1], "encode", std::chrono::duration<double>(encoded - encoding).count(), count);
    record(state, kRows[1], "worker append", onWorker, count);
    // Lets the queue run dry before the appender and the context it worked with are destroyed.
    queue->waitIdle();
  }
}

// --- 3. one 5 MB list -------------------------------------------------------

Value bigList() {
  // Built once on first use, so the three big-put benchmarks write the same 7,000 products.
  static const Value list = [] {
    Value::List items;
    for (int i = 0; i < 7000; ++i) items.push_back(product(i));
    return Value(std::move(items));
  }();
  return list;
}

// Milliseconds for which the calling thread was held by put() itself. Kept apart from g_results,
// which is in seconds and covers the write up to its end.
std::vector<double> g_uiBlockedMs;

void BM_BigPut_Store(benchmark::State& state) {
  const Value list = bigList();
  QTemporaryDir dir(benchFolder() + "/store_bench_XXXXXX");
  Store store(dir.path());
  Box* box = *zelmora::testing::runTask(store.openBox("dataBox"));
  for (auto _ : state) {
    settleDisk();
    const auto start = Clock::now();
    Write w = box->put("products", list);
    // Read after put() has returned and before the write is awaited, so it shows the caller's
    // share. The time recorded below runs from the same start to the completed write.
    g_uiBlockedMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    zelmora::testing::runVoidTask([](Write w) -> QCoro::Task<void> { co_await w; }(w));
    record(state, kRows[3], "store", std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.counters["bytes"] = double(encoded(list).size());
}

void BM_BigPut_Sqlite(benchmark::State& state) {
  const Value list = bigList();
  QTemporaryDir dir(benchFolder() + "/store_bench_XXXXXX");
  Sqlite db(dir.path() + "/data.sqlite");
  sqlite3_stmt* st = db.prepare(kUpsert);
  for (auto _ : state) {
    settleDisk();
    const auto start = Clock::now();
    // Encoding is inside the timed part here, unlike with the small puts, because the store also
    // has to encode the list. The temporary bytes live until the call ends, which the uncopied
    // binding needs.
    db.put(st, "products", encoded(list));
    record(state, kRows[3], "sqlite", std::chrono::duration<double>(Clock::now() - start).count());
  }
  sqlite3_finalize(st);
}

void BM_BigPut_Append(benchmark::State& state) {
  const Value list = bigList();
  QTemporaryDir dir(benchFolder() + "/store_bench_XXXXXX");
  Appender out(dir.path() + "/plain");
  for (auto _ : state) {
    settleDisk();
    const auto start = Clock::now();
    // Builds the frame within the timed part, so that all three big-put variants include their
    // encoding.
    out.append(format::frame(Key("products"), &list), true);
    record(state, kRows[3], "append", std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// --- 4. compaction of a 50 MB box -------------------------------------------
// 5000 keys of about 5 KB, each written twice: a 50 MB file with 25 MB live.

Value blob(int i, int round) { return Value(QString(2500, QChar(u'a' + (i + round) % 26))); }

void BM_Compact_Store(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dir(benchFolder() + "/store_bench_XXXXXX");
    Store store(dir.path());
    // A rule that never compacts by itself, so the timed call does the work.
    Box* box = *zelmora::testing::runTask(store.openBox("reservations", OpenOptions{.lazy = false, .recovery = true,
                                                                           .compactionRule = [](qint64, qint64) { return false; }}));
    // The second round writes the same keys with other letters (k0 holds a's, then b's), so the
    // first round's values are dead weight for the compaction to drop.
    for (int round = 0; round < 2; ++round) {
      std::vector<std::pair<Key, Value>> all;
      for (int i = 0; i < 5000; ++i) all.emplace_back(Key(QString("k%1").arg(i)), blob(i, round));
      zelmora::testing::runVoidTask([](Write w) -> QCoro::Task<void> { co_await w; }(box->putAll(all)));
    }
    settleDisk();
    const auto start = Clock::now();
    // Awaited to the end: the figure covers the finished compaction, not just the call that starts
    // it.
    zelmora::testing::runVoidTask([](Write w) -> QCoro::Task<void> { co_await w; }(box->compact()), std::chrono::minutes(5));
    record(state, kRows[4], "store", std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void BM_Compact_Sqlite(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dir(benchFolder() + "/store_bench_XXXXXX");
    {
      // The filling connection lives in its own block. When it closes as the last one, SQLite
      // moves the log into the database file, so the timed connection does not inherit that work.
      Sqlite db(dir.path() + "/r.sqlite");
      sqlite3_stmt* st = db.prepare(kUpsert);
      for (int round = 0; round < 2; ++round) {
        db.exec("BEGIN");
        for (int i = 0; i < 5000; ++i) db.put(st, QString("k%1").arg(i), encoded(blob(i, round)));
        db.exec("COMMIT");
      }
      sqlite3_finalize(st);
    }
    Sqlite db(dir.path() + "/r.sqlite");
    settleDisk();
    const auto start = Clock::now();
    db.exec("VACUUM");
    // In WAL mode VACUUM writes the rebuilt database to the log. The checkpoint brings it into the
    // main file and empties the log, so the timed work ends with a compact file, as the store's
    // does.
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    record(state, kRows[4], "sqlite", std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void BM_Compact_Append(benchmark::State& state) {
  for (auto _ : state) {
    QTemporaryDir dir(benchFolder() + "/store_bench_XXXXXX");
    QByteArray live;
    // Takes the values of round 1 alone, the ones still live after both rounds: the least a
    // compaction has to write.
    for (int i = 0; i < 5000; ++i) {
      const Value v = blob(i, 1);
      live.append(format::frame(Key(QString("k%1").arg(i)), &v));
    }
    settleDisk();
    const auto start = Clock::now();
    Appender out(dir.path() + "/plain");
    // Writes in slices with a single flush after the last. The final slice is whatever remains:
    // 150,000 bytes would go out as 64,000, 64,000 and 22,000.
    for (qsizetype at = 0; at < live.size(); at += 64000) out.append(live.mid(at, 64000), false);
    ::fsync(out.fd);
    record(state, kRows[4], "append", std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// Manual time keeps settling the disk, filling boxes and removing folders out of the table. The
// iteration counts are fixed, because the library would otherwise repeat that costly setup until
// the short timed parts added up.
BENCHMARK(BM_OpenRead_Store)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenRead_Sqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenRead_Append)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// A single iteration is enough, since it already consists of hundreds or thousands of puts and the
// summary divides by their number.
BENCHMARK(BM_SafePut_Store)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SafePut_Sqlite)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SafePut_Append)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SafePut_Parts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BigPut_Store)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BigPut_Sqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BigPut_Append)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Compact_Store)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Compact_Sqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Compact_Append)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Gives 0 for an empty list, which printSummary takes as a sign that the variant did not run.
double mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / double(v.size());
}

void printSummary() {
  std::printf("\n%-38s %12s %12s %12s %10s %10s\n", "per operation", "store ms", "sqlite ms", "append ms",
              "/sqlite", "/append");
  for (const char* row : kRows) {
    // Looking up a variant that did not run creates an empty list, so a filtered run leads to
    // zeros here and not to an error.
    auto& r = g_results[row];
    const double s = mean(r["store"]) * 1000, q = mean(r["sqlite"]) * 1000, a = mean(r["append"]) * 1000;
    // With no store figure there is nothing to compare, so the row is left out.
    if (s == 0) continue;
    // The ratios are store time over the other's time: 0.6 ms against 1.2 ms prints 0.50. A
    // missing counterpart prints 0.00 and avoids a division by zero.
    std::printf("%-38s %12.4f %12.4f %12.4f %10.2f %10.2f\n", row, s, q, a, q > 0 ? s / q : 0.0, a > 0 ? s / a : 0.0);
  }
  auto& parts = g_results[kRows[1]];
  // The breakdown needs the store, the plain append and the worker run of the sequential row, so
  // it appears when all three were selected.
  if (!parts["worker append"].empty() && !parts["store"].empty() && !parts["append"].empty()) {
    const double worker = mean(parts["worker append"]) * 1000, encode = mean(parts["encode"]) * 1000;
    const double append = mean(parts["append"]) * 1000, store = mean(parts["store"]) * 1000;
    // The hop is the difference between the two appends: 1.3 ms on the worker less 1.2 ms directly
    // leaves 0.1 ms. What the store took beyond the printed sum is spent outside these parts.
    std::printf("sequential safePut, its parts: the plain append awaited on a worker %.4f ms (the hop there and "
                "back: %.4f ms) + frame encoding %.4f ms = %.4f ms; the store took %.4f ms\n",
                worker, worker - append, encode, worker + encode, store);
  }
  if (!g_uiBlockedMs.empty()) {
    std::printf("UI thread held by the 5 MB put: %.3f ms (encoding and the write run on the box's worker)\n",
                mean(g_uiBlockedMs));
  }
  if (!fullRun()) std::printf("(sequential safePut: %d per run; ZELMORA_BENCH_FULL=1 runs 10,000)\n", sequentialPuts());
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first, before Qt and the benchmarks begin to allocate.
  zelmora::tuneMemoryAllocator();
  // The application object has to exist before the benchmarks run, since awaiting work done on
  // another thread relies on Qt's event delivery.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Printed after the library has finished, so the summary follows its table. It reads what
  // record() collected during the runs.
  printSummary();
  return 0;
}
