// The terminal's reservation store on a venue of 500, 2,000 or 10,000 stored
// reservations with 0, 200 or 1,000 queued operations (one in five a
// reservation's, the rest check changes carrying 50-line checks): a
// first-page list read (the relay box answers that it has nothing to sync),
// with and without a hall filter; a creation; a synchronisation of five
// pages of 500 records from the relay-box stand-in.
//
//   bench_reservations_store_bench --benchmark_filter=/2000/200/

#include "bench_main.h"
#include "bench_store.h"
#include "records/check.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/pending_operation.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/reservation.h"
#include "records/staff_member.h"
#include "records/organization.h"
#include "relay_box/reservation_endpoints.h"
#include "services/store/store.h"
#include "state/app_state_model.h"
#include "state/reservations/terminal_reservations_repository.h"
#include "support/run_task.h"
#include "utils/clock.h"
#include "utils/sales_report_time.h"

#include <QCoreApplication>
#include <map>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

using namespace zelmora;
using reservations::TerminalReservationsRepository;

namespace {

// benchRecord takes i % tableCount, so records name t0 to t59. The venue makes one table more,
// t60, which no record names. The hall split at 30 is written out in both places and must change
// together.
constexpr int tableCount = 60;

// The same i and dayStart give the same record. BM_SyncFivePagesOf500 relies on this when it
// serves records 0 to 2499 against those the venue stored. For i = 17 the day offset is 17 % 7 - 3
// = 0 and the hour is 17 % 12 * 2 = 10, so the reservation runs today from 10:00 to 12:00 at t17
// in h1. One index in seven falls on today.
Json benchRecord(int i, const DateTime& dayStart) {
  // Spread over a week around today, two hours each, on 60 tables.
  const DateTime start = dayStart.addSeconds(qint64(i % 7 - 3) * 86400 + qint64(i % 12) * 7200);
  const int table = i % tableCount;
  // The id is i as 24 zero-padded hex digits, so 255 ends in ff. The venue's store key repeats
  // this format after its prefix, and the two must stay alike.
  return Json{{"_id", QStringLiteral("%1").arg(i, 24, 16, QChar(u'0')).toStdString()},
              {"type", "reservation"},
              {"reservationNumber", std::to_string(1000 + i)},
              {"cloudPrefix", "demo"},
              {"organizationId", "org1"},
              {"timezone", "Europe/Moscow"},
              {"startDateTime", start.toIso8601().toStdString()},
              {"endDateTime", start.addSeconds(7200).toIso8601().toStdString()},
              {"guestName", "Гость " + std::to_string(i)},
              {"guestPhone", "+7999" + std::to_string(1000000 + i)},
              {"guestCount", 2},
              {"tableId", "t" + std::to_string(table)},
              {"tableName", std::to_string(table + 1)},
              {"hallId", table < 30 ? "h1" : "h2"},
              {"hallName", table < 30 ? "Зал 1" : "Зал 2"},
              {"status", i % 10 == 0 ? "completed" : "confirmed"},
              {"checkTechnicalName", nullptr},
              {"appliedOperations", Json::array({"op-server-" + std::to_string(i)})},
              // Those beyond what the server serves wait for delivery: no synchronisation deletes them.
              {"_pendingOperations", i >= 2500 ? Json::array({"op-local"}) : Json::array()}};
}

Json fiftyLineCheck(int i) {
  auto c = std::make_shared<sales::Check>();
  c->checkTechnicalName = QStringLiteral("demo_bench_%1").arg(i);
  c->checkHumanName = QString::number(i);
  c->cloudPrefix = QStringLiteral("demo");
  c->organizationId = QStringLiteral("org1");
  for (int line = 0; line < 50; ++line) {
    auto p = std::make_shared<sales::Product>();
    p->id = QStringLiteral("product-%1").arg(line);
    p->name = QStringLiteral("Блюдо %1").arg(line);
    // Joins the check's number and the line's, such as 7-12, so line ids stay distinct across the
    // queued checks.
    p->uniqueIdInCheck = QStringLiteral("%1-%2").arg(i).arg(line);
    p->price = sales::Number(250.0 + line);
    p->setQuantity(sales::Number(qint64(1)));
    c->productsOrdered.push_back(p);
  }
  return c->toJson();
}

struct ReservationVenue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> state;
  standin::RelayBoxStandIn relay;
  std::unique_ptr<TerminalReservationsRepository> repository;
  int created = 0;

  // Builds in order of dependency: the store with the terminal's identity, then the state that
  // loads its prefix from it, then halls, tables and staff. Records and operations are prepared in
  // memory, because queuing a reservation change also alters its record. Both are written before
  // the repository exists.
  ReservationVenue(int records, int queued) {
    store = bench::openStoreForState(dir.path());
    bench::putCloudInformation(*store, {{"terminalToken", "token"},
                                        {"terminalOrganization", "org1"},
                                        {"cloudPrefix", "demo"},
                                        {"terminalId", "T-1"}});
    state = bench::makeStateInstance();
    state->loadCloudPrefixFromStorage();
    auto org = std::make_shared<sales::Organization>();
    org->id = QStringLiteral("org1");
    org->cloudPrefix = QStringLiteral("demo");
    org->timezone = QStringLiteral("Europe/Moscow");
    state->setOrganizations({org});
    std::vector<std::shared_ptr<sales::GuestHall>> halls;
    for (const char* id : {"h1", "h2"}) {
      auto h = std::make_shared<sales::GuestHall>();
      h->id = QString::fromLatin1(id);
      h->cloudPrefix = QStringLiteral("demo");
      h->name = QStringLiteral("Зал ") + h->id.right(1);
      h->organizationId = QStringLiteral("org1");
      halls.push_back(h);
    }
    state->setHalls(halls);
    std::vector<std::shared_ptr<sales::GuestTable>> tables;
    for (int t = 0; t < tableCount + 1; ++t) {
      auto table = std::make_shared<sales::GuestTable>();
      table->id = QStringLiteral("t%1").arg(t);
      table->cloudPrefix = QStringLiteral("demo");
      table->name = QString::number(t + 1);
      table->hallId = t < 30 ? QStringLiteral("h1") : QStringLiteral("h2");
      table->organizationId = QStringLiteral("org1");
      tables.push_back(table);
    }
    state->setTables(tables);
    auto staff = std::make_shared<sales::StaffMember>();
    staff->id = QStringLiteral("staff1");
    staff->name = QStringLiteral("Анна");
    staff->accessModules = std::make_shared<Json>(Json{{"orders", true}});
    state->setAuthenticatedStaffMember(staff);

    const DateTime dayStart = venueDayStart(appClock().nowUtc(), QStringLiteral("Europe/Moscow"));
    std::map<int, Json> recordsByIndex;
    for (int i = 0; i < records; ++i) recordsByIndex[i] = benchRecord(i, dayStart);

    std::vector<std::pair<store::Key, store::Value>> operations;
    for (int i = 0; i < queued; ++i) {
      PendingOperation op;
      // Every fifth operation is a reservation change: 40 of 200, 200 of 1,000. The test of
      // records keeps i % records from dividing by zero. With 500 records and 1,000 operations i
      // runs past the records, so records 0, 5, ... 495 are each changed twice.
      if (i % 5 == 0 && records > 0) {
        // A reservation change the store already shows: the restore writes nothing.
        // A later change of the same record lists the earlier ones too, as the store writes them.
        Json record = recordsByIndex[i % records];
        // Made with empty data first: the record has to list the operation's technical name, which
        // exists only once the operation does. The real data is set below.
        op = PendingOperation::generateNewPendingOperationV3(std::nullopt, sales::Number(qint64(0)), std::nullopt,
                                                             Json::object(), QStringLiteral("T-1"),
                                                             QStringLiteral("UPDATE_RESERVATION"));
        record["appliedOperations"].push_back(u8(op.operationTechnicalName));
        recordsByIndex[i % records] = record;  // the record written after its operation was queued
        // A snapshot of the record up to this operation. With 500 records, operation 500 changes
        // record 0 again, while operation 0 keeps its shorter list of applied operations.
        const Json data{{"reservation", record}, {"reservationId", record["_id"]}, {"cloudPrefix", "demo"},
                        {"organizationId", "org1"}, {"resultReservation", record}};
        op.operationData = std::make_shared<const Json>(data);
      } else {
        op = PendingOperation::generateNewPendingOperationV3(QString::number(i), sales::Number(qint64(i)),
                                                             QStringLiteral("demo_bench_%1").arg(i),
                                                             Json{{"check", fiftyLineCheck(i)}}, QStringLiteral("T-1"),
                                                             QStringLiteral("ADD_PRODUCT_TO_CHECK"));
      }
      // The state supplies the key, so the row is filed under the one it derives itself. This
      // comes last, once either branch has put the data in place.
      operations.push_back({state->pendingOperationKey(op), store::Value::fromJson(op.toJson())});
    }
    std::vector<std::pair<store::Key, store::Value>> rows;
    for (const auto& [i, record] : recordsByIndex) {
      rows.push_back({QStringLiteral("demo_org1_%1").arg(i, 24, 16, QChar(u'0')), store::Value::fromJson(record)});
    }
    store::Box& box = *store->box(QString::fromLatin1(store::boxes::reservations));
    // The lambda turns the awaitable write into a task that can be run to its end. It takes the
    // write by value, so the coroutine's frame owns it while suspended.
    zelmora::testing::runVoidTask([](store::Write w) -> QCoro::Task<void> { co_await w; }(box.putAll(rows)),
                                  std::chrono::seconds(300));
    store::Box& pending = *store->box(QString::fromLatin1(store::boxes::pendingOperationsBox));
    zelmora::testing::runVoidTask([](store::Write w) -> QCoro::Task<void> { co_await w; }(pending.putAll(operations)),
                                  std::chrono::seconds(300));

    // Started before its port is read for the device below, and before a benchmark asks for its
    // reservation book.
    relay.start();
    auto device = std::make_shared<sales::PrinterDevice>();
    device->type = QStringLiteral("TRELLION");
    device->organizationId = QStringLiteral("org1");
    device->ipAddress = QStringLiteral("127.0.0.1");
    device->port = relay.port();
    state->setDevices({device});
    repository = std::make_unique<TerminalReservationsRepository>(*state);
  }
  // Tears down against the order of building. The repository goes first, as it was given the state
  // by reference. Events still queued then run for 50 ms while state and store exist, and the
  // global state pointer is cleared before its object is destroyed.
  ~ReservationVenue() {
    repository.reset();
    zelmora::testing::pumpEvents(std::chrono::milliseconds(50));
    AppStateModel::setInstance(nullptr);
    state.reset();
    store.reset();
    store::Store::setInstance(nullptr);
  }
};

// Nine combinations, or eighteen with the hall flag as a third argument. The benchmarks read them
// back in this order as range(0), range(1) and range(2), and they form the name:
// BM_Create/2000/200, BM_FirstPageListRead/2000/200/1.
void venueArgs(benchmark::internal::Benchmark* b, bool withHall) {
  for (int records : {500, 2000, 10000})
    for (int queued : {0, 200, 1000}) {
      if (withHall) {
        b->Args({records, queued, 0});
        b->Args({records, queued, 1});
      } else {
        b->Args({records, queued});
      }
    }
}

void BM_FirstPageListRead(benchmark::State& s) {
  ReservationVenue venue(int(s.range(0)), int(s.range(1)));
  standin::relayBoxReservations(venue.relay).doNotSyncAtAll = true;
  reservations::ReservationsQuery query;
  // h1 holds t0 to t29, so the filter admits about half of the records. range(2) exists only with
  // the three-argument registration.
  if (s.range(2)) query.hallId = QStringLiteral("h1");
  size_t listed = 0;
  for (auto _ : s) {
    auto page = zelmora::testing::runTask(venue.repository->loadReservationsByToken(
        QStringLiteral("127.0.0.1:1"), false, std::nullopt, QStringLiteral("org1"), QStringLiteral("today"), query));
    // Both layers of the result are tested before the dereference, so a read that brings no page
    // counts as 0. The counter shows the last read's figure, not a sum.
    listed = page && *page ? (*page)->reservations.size() : 0;
    benchmark::DoNotOptimize(listed);
  }
  s.counters["listed"] = double(listed);
}
BENCHMARK(BM_FirstPageListRead)->Apply([](auto* b) { venueArgs(b, true); })->Unit(benchmark::kMillisecond);

// The parts of a list read: the restore over the queue, and the local list (restore included).
void BM_RestoreStep(benchmark::State& s) {
  ReservationVenue venue(int(s.range(0)), int(s.range(1)));
  for (auto _ : s) zelmora::testing::runVoidTask(venue.repository->restorePendingReservations());
}
BENCHMARK(BM_RestoreStep)->Apply([](auto* b) { venueArgs(b, false); })->Unit(benchmark::kMillisecond);

void BM_LocalReservations(benchmark::State& s) {
  ReservationVenue venue(int(s.range(0)), int(s.range(1)));
  for (auto _ : s) {
    auto all = zelmora::testing::runTask(venue.repository->localReservations());
    benchmark::DoNotOptimize(all);
  }
}
BENCHMARK(BM_LocalReservations)->Apply([](auto* b) { venueArgs(b, false); })->Unit(benchmark::kMillisecond);

// The venue is not reset between iterations. ++venue.created names the creations bench-1, bench-2
// and so on, so none repeats an earlier technical name within a run.
void BM_Create(benchmark::State& s) {
  ReservationVenue venue(int(s.range(0)), int(s.range(1)));
  for (auto _ : s) {
    // An order: no table to collide with.
    Json j{{"type", "order"}, {"organizationId", "org1"},
           {"startDateTime", appClock().nowUtc().addSeconds(3600).toIso8601().toStdString()},
           {"reservationTechnicalName", "bench-" + std::to_string(++venue.created)}, {"guestName", "Гость"}};
    auto answer = zelmora::testing::runTask(
        venue.repository->createReservation(QStringLiteral("127.0.0.1:1"), sales::Reservation::fromJson(j, std::nullopt)));
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_Create)->Apply([](auto* b) { venueArgs(b, false); })->Unit(benchmark::kMillisecond);

// 2,500 records in pages of 500 make the five pages. At the first iteration a venue of 500 lacks
// 2,000 of them, one of 2,000 lacks 500, and one of 10,000 holds them all plus 7,500 marked
// op-local. The store is not reset, so later iterations start from what the first one left.
void BM_SyncFivePagesOf500(benchmark::State& s) {
  ReservationVenue venue(int(s.range(0)), int(s.range(1)));
  auto& book = standin::relayBoxReservations(venue.relay);
  book.syncPageSize = 500;
  const DateTime dayStart = venueDayStart(appClock().nowUtc(), QStringLiteral("Europe/Moscow"));
  for (int i = 0; i < 2500; ++i) {
    // The served copy lists op-server-i alone and loses the local _pendingOperations field,
    // whereas the stored copy may also list queued operations.
    Json served = benchRecord(i, dayStart);
    served.erase("_pendingOperations");
    book.put(std::move(served));
  }
  for (auto _ : s) {
    zelmora::testing::runVoidTask(venue.repository->syncReservations(), std::chrono::seconds(120));
  }
  s.counters["served"] = 2500;
}
BENCHMARK(BM_SyncFivePagesOf500)->Apply([](auto* b) { venueArgs(b, false); })->Unit(benchmark::kMillisecond);

}  // namespace

// The application object must exist before the first venue, since tasks and pumpEvents work
// through Qt's event loop. No widget is made, so QCoreApplication is enough.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
