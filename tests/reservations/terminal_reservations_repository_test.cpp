// The terminal's reservation store: local answers, the queued operation of
// each change, validation, access and seating.

#include "state/reservations/terminal_reservations_repository.h"

#include "reservations/reservations_fixture.h"

#include "services/store/store.h"

#include <QRegularExpression>

using namespace zelmora;
using namespace zelmora::testing;
using zelmora::reservations::TerminalReservationsRepository;

namespace {

const QString kOverlap = QStringLiteral("На выбранное время стол уже забронирован. Выберите другой стол или время.");

// Runs a repository on top of the fixture's state. The helpers build forms, submit them and read
// back the queue and the box, so that a test can compare the answer, the queued operation and the
// stored record of one change.
class TerminalReservations : public ReservationsFixture {
 protected:
  void SetUp() override {
    ReservationsFixture::SetUp();
    // The repository is built on *state, so the base SetUp has to run first.
    repository = std::make_unique<TerminalReservationsRepository>(*state);
  }
  void TearDown() override {
    // Released before the base TearDown, because the repository works on the fixture's state and
    // must not outlive it.
    repository.reset();
    ReservationsFixture::TearDown();
  }
  QString host() const { return mobile.host(); }

  // A new reservation's form: no id, a technical name, from `start` to `end` minutes from now.
  std::shared_ptr<sales::Reservation> form(const char* technicalName, int start, std::optional<int> end,
                                           const char* tableId = "t2", const char* type = "reservation") {
    // The id x is a placeholder for row and is erased on the next line, so the form arrives
    // without an id and the repository has to make one.
    Json j = row("x", "draft", start, tableId);
    j.erase("_id");
    j["type"] = type;
    j["reservationTechnicalName"] = technicalName;
    // The end counts from now, not from the start: form("touch", 120, 180) lasts 60 minutes.
    // Without an end the field is an explicit null.
    j["endDateTime"] = end ? Json(u8(clock.nowUtc().addMinutes(*end).toIso8601())) : Json(nullptr);
    return sales::Reservation::fromJson(j, std::nullopt);
  }
  // A missing answer is recorded as a failure and replaced by an empty one, so callers can read
  // its fields without dereferencing nothing. A refusal is an answer too and passes the
  // expectation; callers look at statusCode or reservation themselves.
  reservations::ReservationAnswer create(const std::shared_ptr<sales::Reservation>& r) {
    auto answer = runAdvancing(repository->createReservation(host(), r));
    EXPECT_TRUE(answer && *answer);
    return answer && *answer ? **answer : reservations::ReservationAnswer{};
  }
  // Returns copies in queue order. The vector does not follow the queue, so it has to be asked for
  // again after a change.
  std::vector<PendingOperation> queued(const char* type) {
    std::vector<PendingOperation> out;
    for (const PendingOperation& op : state->getPendingOperations())
      if (op.type == QLatin1String(type)) out.push_back(op);
    return out;
  }
  // A check to open at a seating: check 7 of the venue.
  static std::shared_ptr<sales::Check> newCheck() {
    auto c = std::make_shared<sales::Check>();
    // Only a starting name: seating a reservation replaces it with demo_reservation_ and the
    // reservation's id, with a suffix if that name is taken.
    c->checkTechnicalName = QStringLiteral("demo_new");
    c->checkHumanName = QStringLiteral("7");
    c->cloudPrefix = QStringLiteral("demo");
    c->organizationId = kShiftsOrg;
    return c;
  }
  // A box key is the cloud prefix, the organization and the reservation id joined by underscores.
  // Tests that write a record straight into the box must use the same key, or the repository will
  // not find it.
  static QString key(const QString& id) { return QStringLiteral("demo_") + kShiftsOrg + u'_' + id; }
  store::Box& reservationsBox() { return *store->box(QString::fromLatin1(store::boxes::reservations)); }
  Json storedRecord(const QString& id) { return reservationsBox().getJson(key(id)); }

  std::unique_ptr<TerminalReservationsRepository> repository;
};

}  // namespace

TEST_F(TerminalReservations, CreatesOnceByTechnicalNameAndQueuesTheWholeRecord) {
  auto r = form("tn-1", 0, 120);
  auto withPreorder = r->makeCopy();
  const auto first = create(r);
  // The form was made without an id, so the technical name tn-1 is what ties this repeated
  // submission to the first.
  const auto second = create(r);
  ASSERT_TRUE(first.reservation && second.reservation);
  EXPECT_EQ(first.statusCode, 200);
  EXPECT_EQ(second.statusCode, 200);
  const QString id = *first.reservation->id;
  // The id is made on the terminal and does not wait for the server, unlike the reservation
  // number, which is still null in the stored record below.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{24}$")).match(id).hasMatch()) << id.toStdString();
  EXPECT_EQ(second.reservation->id, id) << "a repeated submission answers the first result";
  const auto ops = queued("CREATE_RESERVATION");
  ASSERT_EQ(ops.size(), 1u);
  const Json& data = ops[0].data();
  std::vector<std::string> keys;
  for (const auto& item : data.items()) keys.push_back(item.key());
  // The expected names are not in alphabetical order, so this also fixes the order in which the
  // fields are written.
  EXPECT_EQ(keys, (std::vector<std::string>{"reservation", "reservationId", "cloudPrefix", "organizationId", "staffId",
                                            "staffName", "resultReservation"}));
  EXPECT_EQ(data["reservationId"], u8(id));
  EXPECT_EQ(data["cloudPrefix"], "demo");
  EXPECT_EQ(data["staffName"], "Анна");
  // The record carries the name of the very operation that created it, in both lists, so the name
  // must be known before the record is put into the operation's data.
  const Json names = Json::array({u8(ops[0].operationTechnicalName)});
  EXPECT_EQ(data["resultReservation"]["_pendingOperations"], names);
  EXPECT_EQ(data["resultReservation"]["appliedOperations"], names);
  EXPECT_EQ(jsonText(data["reservation"]), jsonText(data["resultReservation"]));
  ASSERT_TRUE(ops[0].checkOperationNumber);
  // A creation belongs to no check: its check operation number is 0 and it has no check name,
  // whereas a seating operation carries the name of its check.
  EXPECT_EQ(ops[0].checkOperationNumber->toDouble(), 0);
  EXPECT_FALSE(ops[0].checkTechnicalName);

  const Json stored = storedRecord(id);
  EXPECT_EQ(jsonText(stored), jsonText(data["resultReservation"])) << "the record as queued";
  EXPECT_EQ(stored["status"], "confirmed");
  EXPECT_TRUE(stored["reservationNumber"].is_null()) << "the number comes with the server's record";
  EXPECT_EQ(stored["tableName"], "2");
  EXPECT_EQ(stored["hallId"], "h1");
  EXPECT_EQ(stored["hallName"], "Зал");
  EXPECT_EQ(stored["timezone"], "Europe/Moscow");
  EXPECT_EQ(stored["cloudPrefix"], "demo");
}

TEST_F(TerminalReservations, ValidationAndAccess) {
  // Two bookings set the scene: this one holds t2 from minute 0 to 120, and the next holds t3 for
  // the same span until it is cancelled.
  ASSERT_TRUE(create(form("a", 0, 120)).reservation);
  auto cancelled = create(form("c", 0, 120, "t3"));
  ASSERT_TRUE(cancelled.reservation);
  auto cancelling = runAdvancing(repository->changeReservationStatus(host(), *cancelled.reservation->id,
                                                                     QStringLiteral("cancelled")));
  ASSERT_TRUE(cancelling && *cancelling);
  // A status change answers with plain JSON, so the code is read by key here, not from a struct
  // field as with create.
  ASSERT_EQ((**cancelling)["statusCode"], 200);

  struct Case {
    std::shared_ptr<sales::Reservation> reservation;
    int status;
    QString error;  // empty: accepted
    const char* what;
  };
  // Minutes 300 to 360 are free on t2, so the foreign organization is the only reason left for the
  // refusal.
  auto theirs = form("theirs", 300, 360);
  theirs->organizationId = QStringLiteral("org-other");
  // The cases run in order and build on each other. "touch" is accepted and then holds t2 from 120
  // to 180, so "minute", starting at 179, overlaps it by one minute, and "before", ending at 1,
  // overlaps the first booking by one. The refused forms at minute 400 lie beyond these bookings,
  // so an overlap cannot be their reason.
  const Case cases[] = {
      {form("touch", 120, 180), 200, {}, "ends where the other begins"},
      {form("minute", 179, 240), 400, kOverlap, "overlaps the one before by a minute"},
      {form("before", -60, 1), 400, kOverlap, "overlaps the first by a minute"},
      {form("no-end", 400, std::nullopt), 400, QStringLiteral("Конец бронирования должен быть позже начала."), "no end"},
      {form("backwards", 400, 399), 400, QStringLiteral("Конец бронирования должен быть позже начала."), "end first"},
      {form("takeaway", 400, 460, "t2", "takeaway"), 400, QStringLiteral("Некорректный тип бронирования."), "a type"},
      {form("theirs-table", 400, 460, "t9"), 400, QStringLiteral("Стол недоступен. Выберите другой стол."),
       "another organization's table"},
      {form("cancelled", 10, 100, "t3"), 200, {}, "a cancelled one blocks nothing"},
      {form("no-table", 10, 100, nullptr), 200, {}, "no table"},
      {theirs, 403, QStringLiteral("Бронирование недоступно."), "another organization"},
  };
  for (const Case& c : cases) {
    // Counted anew for each case, because accepted cases make the queue grow by one operation
    // while refused ones must leave it as it was.
    const auto before = state->getPendingOperations().size();
    const auto answer = create(c.reservation);
    EXPECT_EQ(answer.statusCode, c.status) << c.what;
    EXPECT_EQ(answer.error.value_or(QString()), c.error) << c.what;
    EXPECT_EQ(state->getPendingOperations().size(), before + (c.status == 200 ? 1 : 0)) << c.what;
  }
  // Comes after the loop, since the cases above need the right. Minutes 600 to 660 are free, so
  // the 403 can only come from the missing right.
  signInWithOrders(false);
  EXPECT_EQ(create(form("no-right", 600, 660)).statusCode, 403);
}

TEST_F(TerminalReservations, AnOrderIsStoredWithoutTableEndOrGuestsAndItsPreorderFlattened) {
  // The form does name table t1 and an end at minute 90, so the nulls below show that an order
  // drops them.
  auto order = form("order", 30, 90, "t1", "order");
  order->preorder = std::make_shared<const Json>(parseJson(std::string_view(
      R"({"tableMode":true,"servings":[{"servingNumber":1}],"productsOrdered":[{"name":"Суп","servingNumber":1,"tablePersonNumber":2}]})")));
  const auto answer = create(order);
  ASSERT_TRUE(answer.reservation);
  const Json stored = storedRecord(*answer.reservation->id);
  EXPECT_TRUE(stored["tableId"].is_null());
  EXPECT_TRUE(stored["endDateTime"].is_null());
  EXPECT_TRUE(stored["guestCount"].is_null());
  EXPECT_TRUE(stored["tableName"].is_null());
  EXPECT_TRUE(stored["hallId"].is_null());
  // The line itself is kept, but serving 1 and person 2 become null, the list of servings is
  // emptied and tableMode turns false. Comparing text fixes the order of the keys as well.
  EXPECT_EQ(jsonText(stored["preorder"]),
            R"({"tableMode":false,"servings":[],"productsOrdered":[{"name":"Суп","servingNumber":null,"tablePersonNumber":null}]})");
}

TEST_F(TerminalReservations, EditingKeepsStatusPrepaymentsPreorderAndNumber) {
  Json record = row("r-55", "confirmed", 30, "t1");
  record["reservationNumber"] = "55";
  record["prepayments"] = Json::array();
  record["preorder"] = Json{{"tableMode", true}};
  record["appliedOperations"] = Json::array({"op-server"});
  record["_pendingOperations"] = Json::array();
  // Written straight into the box and not through create, so that the record can already have a
  // number and an applied operation.
  ASSERT_TRUE(runVoidTask(reservationsBox().safePut(key(QStringLiteral("r-55")),
                                                    store::Value::fromJson(record))));
  // Status, number and preorder are changed together with the guest name, but only the name may
  // reach the stored record; the other three must keep their stored values.
  Json edited = record;
  edited["status"] = "draft";
  edited["reservationNumber"] = "999";
  edited["preorder"] = Json{{"tableMode", false}};
  edited["guestName"] = "Иван";
  auto answer = runAdvancing(repository->updateReservation(host(), reservation(edited)));
  ASSERT_TRUE(answer && *answer && (*answer)->reservation);
  EXPECT_EQ((*answer)->statusCode, 200);
  const Json stored = storedRecord(QStringLiteral("r-55"));
  EXPECT_EQ(stored["guestName"], "Иван");
  EXPECT_EQ(stored["status"], "confirmed");
  EXPECT_EQ(stored["reservationNumber"], "55");
  EXPECT_EQ(stored["preorder"], (Json{{"tableMode", true}}));
  EXPECT_EQ(stored["prepayments"], Json::array());
  const auto ops = queued("UPDATE_RESERVATION");
  ASSERT_EQ(ops.size(), 1u);
  // The new operation's name is appended, so the earlier entry stays in front and is not lost by
  // the edit.
  EXPECT_EQ(stored["appliedOperations"], (Json::array({"op-server", u8(ops[0].operationTechnicalName)})));

  auto cancelling = runAdvancing(repository->changeReservationStatus(host(), QStringLiteral("r-55"),
                                                                     QStringLiteral("no_show")));
  ASSERT_TRUE(cancelling && *cancelling);
  // The same form was accepted above, and its own status still says draft. The refusal therefore
  // follows from the stored status, which is now no_show.
  auto late = runAdvancing(repository->updateReservation(host(), reservation(edited)));
  ASSERT_TRUE(late && *late);
  EXPECT_EQ((*late)->statusCode, 400);
  EXPECT_EQ((*late)->error, "Бронирование уже изменено.");
}

// Without the orders right a status change is refused like every other change.
TEST_F(TerminalReservations, StatusChangeNeedsTheOrdersRight) {
  const auto created = create(form("s", 30, 90));
  ASSERT_TRUE(created.reservation);
  const QString id = *created.reservation->id;
  Json theirs = row("r-theirs", "confirmed", 30, "t9");
  theirs["organizationId"] = "org-other";
  ASSERT_TRUE(runVoidTask(reservationsBox().safePut(key(QStringLiteral("r-theirs")),
                                                    store::Value::fromJson(theirs))));
  // Switched on so that the refusal of r-theirs shows that this setting does not open status
  // changes for another organization's reservations.
  put("terminalCanEditAvailabilityForAllOrganizations", Json(true));
  struct Case {
    bool orders;
    QString id;
    const char* status;
    const char* expected;
  };
  // A missing right gives 403, while a foreign reservation and the target status seated both give
  // 400 with the same text. A reservation becomes seated through seatReservation, not through a
  // status change.
  const Case cases[] = {
      {false, id, "cancelled", R"({"statusCode":403,"error":"Бронирование недоступно."})"},
      {true, QStringLiteral("r-theirs"), "cancelled", R"({"statusCode":400,"error":"Статус бронирования уже изменён."})"},
      {true, id, "seated", R"({"statusCode":400,"error":"Статус бронирования уже изменён."})"},
  };
  for (const Case& c : cases) {
    // Signs in again for each case, so that the right set for the previous one does not carry
    // over.
    signInWithOrders(c.orders);
    const auto before = state->getPendingOperations().size();
    auto answer = runAdvancing(repository->changeReservationStatus(host(), c.id, QString::fromLatin1(c.status)));
    ASSERT_TRUE(answer && *answer);
    // Compared as text, so a refusal has exactly these two fields, in this order.
    EXPECT_EQ(jsonText(**answer), c.expected) << c.id.toStdString() << " " << c.status;
    EXPECT_EQ(state->getPendingOperations().size(), before);
  }
  signInWithOrders(true);
  // Read before the call. Together with the reading afterwards it brackets the time of the change,
  // since the clock may move on while the call runs.
  const DateTime asked = clock.nowUtc();
  auto answer = runAdvancing(repository->changeReservationStatus(host(), id, QStringLiteral("cancelled")));
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ((**answer)["statusCode"], 200);
  EXPECT_EQ((**answer)["reservation"]["status"], "cancelled");
  EXPECT_EQ((**answer)["reservation"]["statusChangedStaffName"], "Анна");
  const auto changedAt = DateTime::tryParse(qs((**answer)["reservation"]["statusChangedDateTime"].get<std::string>()));
  ASSERT_TRUE(changedAt);
  // Written with "less than" only, so both bounds are inclusive and a change at the very moment of
  // asking passes.
  EXPECT_TRUE(!(*changedAt < asked) && !(clock.nowUtc() < *changedAt)) << "now, in UTC";
  EXPECT_TRUE(changedAt->isUtc());
  ASSERT_EQ(queued("CHANGE_RESERVATION_STATUS").size(), 1u);
  EXPECT_EQ(queued("CHANGE_RESERVATION_STATUS")[0].data()["status"], "cancelled");
  // Once cancelled, the reservation does not accept no_show either.
  auto twice = runAdvancing(repository->changeReservationStatus(host(), id, QStringLiteral("no_show")));
  ASSERT_TRUE(twice && *twice);
  EXPECT_EQ((**twice)["statusCode"], 400);
}

TEST_F(TerminalReservations, PreorderChangesAndPrintRecords) {
  const auto created = create(form("p", 30, 90));
  ASSERT_TRUE(created.reservation);
  const QString id = *created.reservation->id;
  // Gives 0 when there is no answer, a value that no expectation below uses, so the comparison
  // fails as well.
  auto print = [&](const char* type) {
    auto answer = runAdvancing(repository->recordReservationPrinting(host(), id, QString::fromLatin1(type)));
    EXPECT_TRUE(answer);
    return answer ? (*answer)["statusCode"].get<int>() : 0;
  };
  // Has to come before the preorder is stored: the reservation has nothing to print yet, and that
  // is the reason for this 400.
  EXPECT_EQ(print("PRINT_RESERVATION_PREORDER"), 400) << "nothing preordered";
  const Json preorder = parseJson(std::string_view(R"({"tableMode":true,"productsOrdered":[{"name":"Чай"}]})"));
  auto changed = runAdvancing(repository->updateReservationPreorder(host(), preorder, id));
  ASSERT_TRUE(changed && *changed && (*changed)->reservation);
  EXPECT_EQ(jsonText(*(*changed)->reservation->preorder), jsonText(preorder));
  ASSERT_EQ(queued("UPDATE_RESERVATION_PREORDER").size(), 1u);
  EXPECT_EQ(jsonText(queued("UPDATE_RESERVATION_PREORDER")[0].data()["preorder"]), jsonText(preorder));
  EXPECT_EQ(print("PRINT_RESERVATION_PRECHECK"), 200);
  EXPECT_EQ(print("PRINT_RESERVATION_BILL"), 400) << "an unknown print";
  // The requested print type is also the type of the queued operation.
  EXPECT_EQ(queued("PRINT_RESERVATION_PRECHECK").size(), 1u);
  // This print was refused at the start and not asked for again, so nothing may be queued for it.
  EXPECT_EQ(queued("PRINT_RESERVATION_PREORDER").size(), 0u);
}

TEST_F(TerminalReservations, SeatingOpensTheReservationsCheckThenTheNextOne) {
  // Runs from ten minutes ago to 110 minutes from now, so it still holds t2 when the reservation
  // "seat-other" is tried at that table below.
  const auto created = create(form("seat", -10, 110, "t2"));
  ASSERT_TRUE(created.reservation);
  const QString id = *created.reservation->id;
  // As in create, a missing answer is reported and replaced by an empty one, so the check or the
  // error can be read directly. A refusal has its text in error.
  auto seat = [&](std::shared_ptr<sales::Check> check, std::optional<QString> bound, std::optional<QString> tableId,
                  const QString& reservationId) {
    auto answer = runAdvancing(repository->seatReservation(host(), std::move(check), std::move(bound), reservationId,
                                                           std::nullopt, std::move(tableId)));
    EXPECT_TRUE(answer && *answer);
    return answer && *answer ? **answer : reservations::SeatAnswer{};
  };
  const auto first = seat(newCheck(), std::nullopt, QStringLiteral("t2"), id);
  ASSERT_TRUE(first.check) << first.error.value_or(QString()).toStdString();
  EXPECT_EQ(first.check->checkTechnicalName, QStringLiteral("demo_reservation_") + id);
  EXPECT_EQ(first.check->reservationId, id);
  EXPECT_TRUE(state->getLocalCheckByTechnicalName(first.check->checkTechnicalName));
  auto ops = queued("SEAT_RESERVATION");
  ASSERT_EQ(ops.size(), 1u);
  // The operation belongs to a check, so it carries the final technical name, not demo_new, along
  // with the human name 7 from newCheck.
  EXPECT_EQ(ops[0].checkTechnicalName, first.check->checkTechnicalName);
  EXPECT_EQ(ops[0].checkHumanName, "7");
  EXPECT_EQ(ops[0].data()["existingCheck"], false);
  EXPECT_EQ(ops[0].data()["tableId"], "t2");
  EXPECT_EQ(storedRecord(id)["status"], "seated");

  // Another new check is offered, but the one already linked is returned, so a repeated seating
  // ends at the same check.
  const auto again = seat(newCheck(), std::nullopt, QStringLiteral("t2"), id);
  ASSERT_TRUE(again.check);
  EXPECT_EQ(again.check->checkTechnicalName, first.check->checkTechnicalName) << "its linked check";
  EXPECT_EQ(queued("SEAT_RESERVATION").size(), 1u) << "nothing queued";

  // The check deleted: the list shows the reservation waiting again, and the next check follows the first's name.
  auto deleted = state->getLocalCheckByTechnicalName(first.check->checkTechnicalName)->makeCopy();
  // The mark is set on a copy, so the check held by the state changes only when
  // updateInLocalChecks stores it.
  deleted->deleted = true;
  ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(deleted, true)));
  // The deleted check still holds the first name, so the new one gets that name with _next added.
  const auto next = seat(newCheck(), std::nullopt, QStringLiteral("t2"), id);
  ASSERT_TRUE(next.check) << next.error.value_or(QString()).toStdString();
  EXPECT_EQ(next.check->checkTechnicalName, first.check->checkTechnicalName + QStringLiteral("_next"));

  // An order is accepted without table and end. Naming t1 at the seating is what gets it refused.
  const auto order = create(form("seat-order", -5, std::nullopt, nullptr, "order"));
  ASSERT_TRUE(order.reservation);
  EXPECT_EQ(seat(newCheck(), std::nullopt, QStringLiteral("t1"), *order.reservation->id).error,
            "Для заказа создаётся отдельный чек без стола.");
  // The next three calls are all refused, so this reservation stays unseated between them and each
  // call meets the same state.
  const auto other = create(form("seat-other", -5, 100, "t3"));
  ASSERT_TRUE(other.reservation);
  EXPECT_EQ(seat(newCheck(), std::nullopt, QStringLiteral("t9"), *other.reservation->id).error,
            "Стол недоступен. Выберите другой стол.");
  EXPECT_EQ(seat(newCheck(), std::nullopt, QStringLiteral("t2"), *other.reservation->id).error, kOverlap)
      << "the table is booked by the seated one";
  // Table t3 is the reservation's own and would do, so the missing check is what is refused.
  EXPECT_EQ(seat(nullptr, std::nullopt, QStringLiteral("t3"), *other.reservation->id).error, "Чек не найден.");
  EXPECT_EQ(seat(newCheck(), std::nullopt, QStringLiteral("t3"), QStringLiteral("nope")).error, "Бронирование недоступно.");
}

// An edit rebuilds the record from the listed reservation, which no longer names the deleted check: the
// next check still gets a name of its own, and what the terminal holds under the old name stays as it was.
TEST_F(TerminalReservations, ANewCheckNeverTakesANameTheTerminalHolds) {
  // Stricter than the helper of the previous test: a refusal counts as a failure here and its text
  // is printed. Only the check's name is returned, empty on failure.
  auto seat = [&](const QString& reservationId, const char* tableId) {
    auto answer = runAdvancing(repository->seatReservation(host(), newCheck(), std::nullopt, reservationId, std::nullopt,
                                                           QString::fromLatin1(tableId)));
    EXPECT_TRUE(answer && *answer && (*answer)->check) << (answer && *answer ? (*answer)->error.value_or(QString()).toStdString() : "");
    return answer && *answer && (*answer)->check ? (*answer)->check->checkTechnicalName : QString();
  };
  // Takes the full text of the operations under one check name, so comparing two snapshots shows
  // changed content as well as added, removed or reordered operations.
  auto operationsOf = [&](const QString& name) {
    std::vector<std::string> out;
    for (const PendingOperation& op : state->getPendingOperations())
      if (op.checkTechnicalName == name) out.push_back(jsonText(op.toJson()));
    return out;
  };

  // Seated, the check deleted, the reservation edited, seated again.
  const auto created = create(form("reseat", -10, 110, "t2"));
  ASSERT_TRUE(created.reservation);
  const QString id = *created.reservation->id;
  const QString first = seat(id, "t2");
  ASSERT_EQ(first, QStringLiteral("demo_reservation_") + id);
  auto deleted = state->getLocalCheckByTechnicalName(first)->makeCopy();
  deleted->deleted = true;
  ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(deleted, true)));
  auto listed = runAdvancing(repository->loadReservationById(host(), id));
  ASSERT_TRUE(listed && *listed && (*listed)->reservation);
  // The seating had stored the status seated; with the check deleted, the reservation is read back
  // as confirmed.
  ASSERT_EQ((*listed)->reservation->status, "confirmed");
  auto edited = (*listed)->reservation->makeCopy();
  edited->guestName = QStringLiteral("Иван");
  auto editing = runAdvancing(repository->updateReservation(host(), edited));
  ASSERT_TRUE(editing && *editing && (*editing)->reservation);
  // Taken after the edit and right before the second seating, so a difference found later can only
  // come from that seating.
  const std::vector<std::string> before = operationsOf(first);
  // Two empty lists would also be equal, and the comparison below would then prove nothing.
  ASSERT_FALSE(before.empty());

  EXPECT_EQ(seat(id, "t2"), QString(first + QStringLiteral("_next")));
  EXPECT_EQ(operationsOf(first), before) << "the deleted check's queued operations stay as they were";
  const auto kept = state->getLocalCheckByTechnicalName(first);
  ASSERT_TRUE(kept);
  // A new check saved under the old name would show up here as a record no longer marked deleted.
  EXPECT_EQ(kept->deleted, std::optional<bool>(true));

  // A name held only by the queue, or by the queue and a stored check after it.
  struct Case {
    const char* technicalName;
    const char* tableId;
    bool storedNext;
    const char* suffix;
  };
  // In the first case the plain name is taken by a queued operation, so _next is free. In the
  // second a stored check holds _next too, so the suffix is added once more and gives _next_next.
  const Case cases[] = {{"queued-only", "t1", false, "_next"}, {"queued-and-next-stored", "t3", true, "_next_next"}};
  for (const Case& c : cases) {
    // The cases use t1 and t3, because t2 is booked for the same minutes by the reservation above.
    const auto r = create(form(c.technicalName, -10, 110, c.tableId));
    ASSERT_TRUE(r.reservation) << c.technicalName;
    const QString name = QStringLiteral("demo_reservation_") + *r.reservation->id;
    // Puts the name into the queue only, with no check stored under it. A search of the local
    // checks alone would take the name for free.
    ASSERT_TRUE(runVoidTask(state->addToPendingOperations(PendingOperation::generateNewPendingOperationV3(
        QStringLiteral("3"), sales::Number(qint64(1)), name, Json::object(), state->getTerminalId(),
        QStringLiteral("MARK_CHECK_DELETED"), std::nullopt))));
    if (c.storedNext) {
      auto stored = newCheck();
      stored->checkTechnicalName = name + QStringLiteral("_next");
      ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(stored, true)));
    }
    EXPECT_EQ(seat(*r.reservation->id, c.tableId), QString(name + QString::fromLatin1(c.suffix))) << c.technicalName;
  }
}

TEST_F(TerminalReservations, ReadsByIdLocallyAndLeavesUnreadableRecordsAlone) {
  const auto created = create(form("read", 30, 90));
  ASSERT_TRUE(created.reservation);
  auto found = runAdvancing(repository->loadReservationById(host(), *created.reservation->id));
  ASSERT_TRUE(found && *found && (*found)->reservation);
  // A successful read has no status code, unlike a creation with its 200, so a caller has to test
  // for the reservation itself.
  EXPECT_FALSE((*found)->statusCode) << "the reservation alone";
  const QString brokenKey = key(QStringLiteral("broken"));
  // The record has nothing but an id and lies under the proper key, so the 404 below comes from
  // its being unreadable, not from its absence.
  ASSERT_TRUE(runVoidTask(reservationsBox().safePut(brokenKey, store::Value::fromJson(Json{{"_id", "broken"}}))));
  // Counted just before the failing lookup, so that earlier requests do not matter and a question
  // to the cloud would show.
  const auto requestsBefore = mobile.http().requests().size();
  auto missing = runAdvancing(repository->loadReservationById(host(), QStringLiteral("broken")));
  ASSERT_TRUE(missing && *missing);
  EXPECT_EQ((*missing)->statusCode, 404);
  EXPECT_EQ((*missing)->error, "Бронирование не найдено или недоступно.");
  EXPECT_EQ(mobile.http().requests().size(), requestsBefore) << "no cloud without the flags";
  auto all = runAdvancing(repository->localReservations());
  ASSERT_TRUE(all);
  // The box holds two records by now; the unreadable one is skipped without making the whole list
  // fail.
  EXPECT_EQ(all->size(), 1u);
  EXPECT_TRUE(reservationsBox().containsKey(brokenKey)) << "left in the box";
}
