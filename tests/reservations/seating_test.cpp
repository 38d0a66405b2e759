/*
 * Drives the seating of guests through the app state and reads the outcome from its pending
 * operations, local checks and current table, hall and check. A reservation row is put at the
 * test's cloud, a load of today's list brings it into the store, and seat then gives a refusal
 * text, or nothing on success. After a success the data of the queued SEAT_RESERVATION operation
 * is examined; after a refusal none may be queued. The load has to follow the placing of the row,
 * because the store's record decides the seating.
 */
#include "reservations/reservations_fixture.h"

#include "state/floor_plan/app_state_model_floor_plan.h"

using namespace zelmora;
using namespace zelmora::testing;

namespace {
// On a terminal the guests are seated through its reservation store: the
// reservation must be there (synchronised from the cloud, no relay box here)
// and the seating is a queued SEAT_RESERVATION operation.
class Seating : public ReservationsFixture {
 protected:
  // The row at the cloud and, after a load of today's list, in the store.
  std::shared_ptr<sales::Reservation> storedRow(const Json& j) {
    auto r = cloudRow(j);
    // The store learns of the row only through this load. A later change at the cloud stays unseen
    // until the list is loaded again, as TheStoresRecordDecides does after cancelling r-c.
    runAdvancing(state->loadTableReservations());
    return r;
  }
  // Copies the data in queue order, so back() is the seating queued last. Operations of other
  // types are left out.
  std::vector<Json> seatings() {
    std::vector<Json> out;
    for (const PendingOperation& op : state->getPendingOperations())
      if (op.type == QLatin1String("SEAT_RESERVATION")) out.push_back(op.data());
    return out;
  }
};

const char* tableBusy = "Стол занят. Выберите другой стол или открытый чек.";
}  // namespace

TEST_F(Seating, RefusalsComeBeforeAnyRequest) {
  // The three checks stand in the way in different ways: chk-t1 holds its table by id,
  // chk-t3-names only by table and hall name, and chk-other-staff belongs to staff2 and is
  // detached from t2 by clearing the id and changing the table name.
  openCheck("chk-t1", QStringLiteral("t1"));
  openCheck("chk-t3-names", std::nullopt, QStringLiteral("3"), QStringLiteral("Зал"));
  auto other = openCheck("chk-other-staff", QStringLiteral("t2"));
  other->openedById = QStringLiteral("staff2");
  other->tableId = std::nullopt;
  other->tableName = QStringLiteral("2-other");
  ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(other, true)));
  auto atT1 = state->getLocalCheckByTechnicalName(QStringLiteral("chk-t1"));

  Json foreign = row("r-foreign", "confirmed");
  foreign["organizationId"] = "org-other";
  Json order = row("r-order", "confirmed", -5, nullptr);
  order["type"] = "order";
  Json done = row("r-done", "completed");
  Json atT3 = row("r-t3", "confirmed", -10, "t3");
  Json noTable = row("r-none", "confirmed", -10, nullptr);
  Json noId = row("r-x", "confirmed");
  noId.erase("_id");

  struct Case {
    Json reservation;
    std::shared_ptr<sales::Check> check;
    std::optional<QString> tableId;
    const char* text;
  };
  // The row r1 recurs with different arguments, so its text depends on the check and table passed.
  // Table t1 without a check is refused as busy, while the check at t1 together with table t2 is
  // refused because the two do not match.
  const Case cases[] = {
      {foreign, nullptr, std::nullopt, "Посадка гостей доступна на терминале своего заведения."},
      {done, nullptr, std::nullopt, "Посадка гостей доступна на терминале своего заведения."},
      {noId, nullptr, std::nullopt, "Посадка гостей доступна на терминале своего заведения."},
      {order, atT1, std::nullopt, "Для заказа создаётся отдельный чек."},
      {row("r1", "confirmed"), nullptr, QStringLiteral("no-such-table"), "Стол недоступен. Выберите другой стол."},
      {row("r1", "confirmed"), nullptr, QStringLiteral("t9"), "Стол недоступен. Выберите другой стол."},
      {noTable, nullptr, std::nullopt, "Выберите стол для посадки гостей."},
      {row("r1", "confirmed"), nullptr, QStringLiteral("t1"), tableBusy},
      {atT3, nullptr, std::nullopt, tableBusy},  // the check knows the table by its names only
      {row("r1", "confirmed"), other, std::nullopt, "Этот чек недоступен для посадки гостей."},
      {row("r1", "confirmed"), atT1, QStringLiteral("t2"), "Выбранный чек находится за другим столом."},
  };
  for (const Case& c : cases) {
    const Json& j = c.reservation;
    // The reservation is built from JSON and not put into the store, so these texts are given
    // before the store is asked for the record. One that gets past these conditions is refused as
    // unavailable, as r-unknown shows in the last test.
    auto r = sales::Reservation::fromJson(j, json::optString(j, "_id"));
    EXPECT_EQ(seat(r, c.check, c.tableId), QString::fromUtf8(c.text)) << jsonText(j);
  }
  EXPECT_TRUE(seatings().empty()) << "nothing is queued for a refusal";

  // Without an orders right, or before every unit's shift is open.
  auto r = cloudRow(row("r-free", "confirmed"));
  signInWithOrders(false);
  EXPECT_EQ(seat(r, nullptr, std::nullopt), "Посадка гостей доступна на терминале своего заведения.");
  // The right is given back first, so that the missing shift is the only obstacle left for the
  // last call.
  signInWithOrders(true);
  // Only this one shift record is deleted, and that is already enough for the refusal.
  ASSERT_TRUE(runVoidTask(box(store::boxes::currentShiftsBox).safeDelete(QString(kShiftsOrg + u"_shift-2"))));
  EXPECT_EQ(seat(r, nullptr, std::nullopt), "Сначала откройте кассовые смены.");
  EXPECT_TRUE(seatings().empty());
}

TEST_F(Seating, APreorderJoinsAnOpenCheckAfterItsServings) {
  Json j = row("r-pre", "confirmed", -10, "t1");
  j["preorder"] = Json::parse(R"({"servings":[{"servingNumber":1,"tablePersonsNumbers":[1,2]},
      {"servingNumber":2,"tablePersonsNumbers":[1]}],
      "productsOrdered":[{"_id":"soup","name":"Суп","price":300,"uniqueIdInCheck":"u1","servingNumber":1},
                         {"_id":"steak","name":"Стейк","price":900,"uniqueIdInCheck":"u2","servingNumber":2}]})");
  auto r = storedRow(j);
  // The trailing 3 is the number of servings on the check, so the preorder's servings 1 and 2 turn
  // into 4 and 5 in the queued check.
  auto check = openCheck("chk-open", QStringLiteral("t1"), std::nullopt, std::nullopt, 3);
  // Taken before the seating, so that the load in storedRow is not counted with the single reload
  // that follows.
  const int syncs = requests("/reservationsSync");

  EXPECT_EQ(seat(r, check, std::nullopt), std::nullopt);
  ASSERT_EQ(seatings().size(), 1u);
  // Has to be a copy: seatings returns a temporary vector, and a reference to its last element
  // would dangle after this line.
  const Json sent = seatings().back();
  EXPECT_EQ(sent["checkTechnicalName"], "chk-open");
  EXPECT_EQ(sent["existingCheck"], true);
  // The call names no table; t1 is the table of both the reservation and the check.
  EXPECT_EQ(sent["tableId"], "t1");
  EXPECT_EQ(sent["staffId"], "staff1");
  std::vector<int> servings;
  for (const Json& s : sent["check"]["servings"]) servings.push_back(s["servingNumber"].get<int>());
  EXPECT_EQ(servings, (std::vector<int>{1, 2, 3, 4, 5}));
  std::vector<int> lines;
  for (const Json& p : sent["check"]["productsOrdered"]) lines.push_back(p["servingNumber"].get<int>());
  EXPECT_EQ(lines, (std::vector<int>{4, 5}));
  EXPECT_EQ(sent["check"]["reservationId"], "r-pre");
  EXPECT_EQ(sent["check"]["reservationNumber"], "7");

  // The seated check is the current one, at its table, with its first serving selected.
  auto current = state->getCurrentCheck();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->checkTechnicalName, "chk-open");
  EXPECT_EQ(current->servings.size(), 5u);
  ASSERT_TRUE(state->getCurrentTable());
  EXPECT_EQ(state->getCurrentTable()->id, "t1");
  ASSERT_TRUE(state->getCurrentHall());
  EXPECT_EQ(state->getCurrentHall()->id, "h1");
  // Serving 1 is the check's own first serving, not the first one that the preorder added, which
  // is 4.
  EXPECT_EQ(state->getSelectedServingNumber(), 1.0);
  EXPECT_EQ(requests("/reservationsSync"), syncs + 1) << "today's list reloaded after the seating";
  EXPECT_EQ(requests("/reservationSeat"), 0) << "the store answers, the cloud learns it from the queue";
}

TEST_F(Seating, AFreeTableGetsANewCheckAndALinkedCheckDoesNotBlock) {
  auto r = storedRow(row("r-new", "confirmed", -10, "t2"));
  // A check already linked to this reservation sits at the table: no block.
  auto linked = openCheck("chk-linked", QStringLiteral("t2"));
  linked->reservationId = QStringLiteral("r-new");
  ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(linked, true)));
  // The list and the seating treat the linked check differently. Table t2 is missing from the free
  // tables, yet the seat call below accepts it as the reservation's own table.
  const auto free = state->getFreeTablesForReservation(*r);
  std::vector<QString> ids;
  for (const auto& t : free) ids.push_back(t->id);
  EXPECT_EQ(ids, (std::vector<QString>{QStringLiteral("t1"), QStringLiteral("t3"), QStringLiteral("bar")}))
      << "free tables of the venue; a linked check still occupies its table for others";

  EXPECT_EQ(seat(r, nullptr, std::nullopt), std::nullopt);
  ASSERT_EQ(seatings().size(), 1u);
  const Json sent = seatings().back();
  EXPECT_EQ(sent["existingCheck"], false);
  // Only the end of the name is compared, which carries the reservation id; the prefix before it
  // is left open here.
  EXPECT_TRUE(qs(sent["checkTechnicalName"].get<std::string>()).endsWith(QStringLiteral("_reservation_r-new")))
      << "a new check gets the reservation's check name";
  const Json& check = sent["check"];
  EXPECT_EQ(check["tableId"], "t2");
  EXPECT_EQ(check["tableName"], "2");
  EXPECT_EQ(check["hallName"], "Зал");
  EXPECT_EQ(check["clientName"], "Пётр");
  ASSERT_EQ(check["servings"].size(), 1u);
  EXPECT_EQ(check["servings"][0]["tablePersonsNumbers"], Json::array({1, 2}));
  EXPECT_EQ(check["checkOperationNumber"], 1);
}

TEST_F(Seating, TheStoresRecordDecides) {
  // A seated check that another staff member opened is not opened for a waiter.
  Json seatedRow = row("r-s", "seated", -10, "t2");
  // The link is made in both directions: the row names the check by technical name, and the check
  // below names the reservation by id.
  seatedRow["checkTechnicalName"] = "chk-theirs";
  auto seated = storedRow(seatedRow);
  auto theirs = openCheck("chk-theirs", QStringLiteral("t2"));
  // openCheck is given no staff member, so the owner is written afterwards and saved with
  // updateInLocalChecks. The openedBy name then ends the refusal text.
  theirs->openedById = QStringLiteral("staff2");
  theirs->openedBy = QStringLiteral("Олег");
  theirs->reservationId = QStringLiteral("r-s");
  ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(theirs, true)));
  EXPECT_EQ(seat(seated, nullptr, std::nullopt), "Гости уже посажены. Чек открыт сотрудником Олег.");
  EXPECT_TRUE(seatings().empty()) << "a seated reservation queues nothing";

  // The screen's copy is older than the store's record, or the store has none.
  auto cancelledSince = storedRow(row("r-c", "confirmed", -10, "t3"));
  // The row is replaced at the cloud and loaded again, while cancelledSince still holds the
  // confirmed version. The refusal therefore comes from the store's record, not from the object
  // passed to seat.
  cloudRow(row("r-c", "cancelled", -10, "t3"));
  runAdvancing(state->loadTableReservations());
  struct Case {
    std::shared_ptr<sales::Reservation> shown;
    const char* text;
  };
  // r-unknown is built without cloudRow, so the loads above could not bring it into the store.
  const Case cases[] = {
      {cancelledSince, "Бронирование уже завершено."},
      {reservation(row("r-unknown", "confirmed", -10, "t1")), "Бронирование недоступно."},
  };
  for (const Case& c : cases) EXPECT_EQ(seat(c.shown, nullptr, std::nullopt), QString::fromUtf8(c.text)) << c.text;
  EXPECT_TRUE(seatings().empty());
  EXPECT_FALSE(state->getCurrentTable()) << "nothing changed locally";
}
