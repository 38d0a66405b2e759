// The relay-box stand-in as the server of the terminal's reservations: the
// queued operations it applies and the synchronisation pages it answers.

#include "state/reservations/terminal_reservations_repository.h"

#include "reservations/reservations_fixture.h"

#include "relay_box/reservation_endpoints.h"
#include "records/check.h"
#include "records/reservation.h"
#include "services/catalog/catalog_repository.h"
#include "services/store/store.h"
#include "support/fake_clock_drive.h"
#include "support/loopback_relay_box.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace zelmora;
using namespace zelmora::testing;
using zelmora::reservations::TerminalReservationsRepository;

namespace {

class RelayBoxReservations : public ReservationsFixture {
 protected:
  void SetUp() override {
    ReservationsFixture::SetUp();
    // The relay has to listen before the state is pointed at it. A failed start is fatal here, and
    // GoogleTest then skips the test body but still runs TearDown.
    ASSERT_NE(relay.start(), 0);
    useLoopbackRelayBox(*state, relay, kShiftsOrg);
    repository = std::make_unique<TerminalReservationsRepository>(*state);
  }
  void TearDown() override {
    // The repository was built on `*state`, so it is destroyed while the base fixture still holds
    // that state.
    repository.reset();
    ReservationsFixture::TearDown();
  }
  standin::ReservationBook& book() { return standin::relayBoxReservations(relay); }

  // Builds what a terminal would submit for a new reservation: a draft without `_id` and without a
  // number, since the id is given on creation and the number by the server. `end` counts minutes
  // from the fake clock's now, not from `start`: form("tn-1", -10, 110) ends 110 minutes from now.
  std::shared_ptr<sales::Reservation> form(const char* technicalName, int start, int end, const char* tableId = "t2") {
    Json j = row("x", "draft", start, tableId);
    j.erase("_id");
    j["reservationTechnicalName"] = technicalName;
    j["reservationNumber"] = nullptr;
    j["endDateTime"] = u8(clock.nowUtc().addMinutes(end).toIso8601());
    return sales::Reservation::fromJson(j, std::nullopt);
  }
  // An empty queue means the relay box took the operations, not that it applied them: with
  // `book().lag` set this still passes while the book is unchanged.
  void deliver() {
    runAdvancing(state->completePendingOperations());
    EXPECT_TRUE(state->getPendingOperations().empty()) << "every operation delivered";
  }
  // One page of GET /reservationsSync as the store asks for it.
  SJson syncPage(const QString& query) {
    // Asks the relay directly, past the repository, so the raw answer can be checked. `finished`
    // is emitted from the event loop, so a local loop runs until it arrives; connecting before
    // exec() cannot miss it, because get() returns first.
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(relay.baseUrl() + QStringLiteral("/reservationsSync?") + query)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    // Parsing without exceptions turns a body that is not JSON into a discarded value, which the
    // scripted failure at the end of the paging test looks for.
    return SJson::parse(body.toStdString(), nullptr, false);
  }
  // Keeps the page's own order, so comparing the result with a list checks the order as well as
  // the content. The page must hold a `reservations` array; a discarded page must not be passed
  // in.
  static std::vector<std::string> idsOf(const SJson& page) {
    std::vector<std::string> out;
    for (const SJson& r : page["reservations"]) out.push_back(r["_id"].get<std::string>());
    return out;
  }

  standin::RelayBoxStandIn relay;
  std::unique_ptr<TerminalReservationsRepository> repository;
};

}  // namespace

// Follows one reservation through its whole life on the server: created and numbered, seated by a
// queued operation, then completed by a payment handed straight to the book. A second record, put
// into the book directly, covers the deletion of its check.
TEST_F(RelayBoxReservations, AppliesTheTerminalsOperationsAsAServer) {
  auto created = runAdvancing(repository->createReservation(mobile.host(), form("tn-1", 0, 120)));
  ASSERT_TRUE(created && *created && (*created)->reservation);
  const std::string id = (*created)->reservation->id->toStdString();
  // Taken before deliver(), which empties the queue. Creation is the sole operation so far, hence
  // index 0.
  const QString operationName = state->getPendingOperations().at(0).operationTechnicalName;
  deliver();
  ASSERT_EQ(book().records("demo", standin::demo::organizationId).size(), 1u);
  // A copy, so the checks below describe the record as it stood after creation, whatever later
  // operations do to the book.
  const SJson served = *book().find("demo", id);
  EXPECT_EQ(served["reservationNumber"], "101") << "the server numbers a new reservation";
  // The server lists the names of the operations it has applied. A terminal compares this list
  // with its own `_pendingOperations` to learn whether the server's record already includes its
  // local changes; the pending list itself is the terminal's and stays out of the served record.
  EXPECT_EQ(served["appliedOperations"], SJson::array({operationName.toStdString()}));
  EXPECT_FALSE(served.contains("_pendingOperations"));
  EXPECT_EQ(served["status"], "confirmed");

  // Seated, then the check closed: completed with the check's number.
  auto check = std::make_shared<sales::Check>();
  check->checkTechnicalName = QStringLiteral("demo_new");
  check->checkHumanName = QStringLiteral("7");
  check->cloudPrefix = QStringLiteral("demo");
  check->organizationId = kShiftsOrg;
  auto seated = runAdvancing(repository->seatReservation(mobile.host(), check, std::nullopt, qs(id), std::nullopt,
                                                         QStringLiteral("t2")));
  ASSERT_TRUE(seated && *seated && (*seated)->check);
  // The name is read from the answer because seating can rename the check: in the last test a
  // check passed in as "demo_next" comes back as the first check's name with "_next" added.
  const std::string checkName = (*seated)->check->checkTechnicalName.toStdString();
  deliver();
  EXPECT_EQ((*book().find("demo", id))["status"], "seated");
  EXPECT_EQ((*book().find("demo", id))["checkTechnicalName"], checkName);
  // One entry for the creation and one for the seating; the list grows with each applied operation
  // and is not replaced.
  EXPECT_EQ((*book().find("demo", id))["appliedOperations"].size(), 2u);
  EXPECT_EQ((*book().find("demo", id))["reservationNumber"], "101") << "the number stays";

  // The payment is written by hand from the seated check and given to the book without passing the
  // terminal's queue. It is the `closedDateTime` inside the check that marks it closed, and the
  // operation's number 5 is then kept on the reservation.
  SJson paid = SJson::parse(jsonText((*seated)->check->toJson()));
  paid["closedDateTime"] = "2024-03-05T10:00:00.000Z";
  book().receiveOperation(SJson{{"type", "CHECK_PAY"}, {"operationTechnicalName", "op-pay"},
                                {"checkOperationNumber", 5}, {"operationData", {{"check", paid}}}});
  EXPECT_EQ((*book().find("demo", id))["status"], "completed");
  EXPECT_EQ((*book().find("demo", id))["lastCheckOperationNumber"], 5);

  // Another seated reservation whose check is deleted waits again.
  SJson other = SJson::parse(jsonText(row("r-del", "seated", 0, "t3")));
  other["checkTechnicalName"] = "demo_del";
  book().put(other);
  // The deleted check carries no `reservationId`, so the box has to find the reservation through
  // the `checkTechnicalName` stored on it. Afterwards that link is null and the name survives as
  // the previous check.
  book().receiveOperation(SJson{{"type", "DELETE_CHECK"}, {"operationTechnicalName", "op-del"},
                                {"checkOperationNumber", 3},
                                {"operationData", {{"check", {{"checkTechnicalName", "demo_del"}, {"deleted", true}}}}}});
  const SJson waiting = *book().find("demo", "r-del");
  EXPECT_EQ(waiting["status"], "confirmed");
  EXPECT_EQ(waiting["previousCheckTechnicalName"], "demo_del");
  EXPECT_TRUE(waiting["checkTechnicalName"].is_null());
  EXPECT_EQ(waiting["lastCheckOperationNumber"], 3);
}

// The use of a reservation's prepayments travels inside its check's operations: the box records it as the
// record's own rule does, and its record follows everything else the check's operations carry.
TEST_F(RelayBoxReservations, AppliesACheckOperationsPrepaymentUseAsTheRecordDoes) {
  // Money is listed under a payment method just for a confirmed prepayment: 50055 confirmed gives
  // {"cash": 50055}, while a pending one has an empty object. Nothing is refunded or applied at
  // first; cases that need that change the result.
  auto prepayment = [](const char* name, const char* unit, qint64 amount, const char* status = "confirmed") {
    return SJson{{"prepaymentTechnicalName", name}, {"businessUnitId", unit}, {"businessUnitInn", "7701"},
                 {"amountCents", amount}, {"currency", "RUB"}, {"status", status},
                 {"createdDateTime", "2024-03-05T08:00:00.000Z"},
                 {"paymentMethodsCents", status == std::string("confirmed") ? SJson{{"cash", amount}} : SJson::object()},
                 {"refundedCents", 0}, {"appliedCents", 0}, {"appliedChecks", SJson::object()}};
  };
  // `taken` maps a prepayment's technical name to the cents this fiscal group uses of it. The same
  // name may appear in several groups of one check.
  auto group = [](int number, const char* unit, SJson taken) {
    return SJson{{"fiscalGroupNumber", number}, {"businessUnitId", unit}, {"businessUnitInn", "7701"},
                 {"reservationPrepayments", std::move(taken)}};
  };
  // One paid check against one seated record. With the defaults the check names the reservation
  // and the reservation names the check; overriding either member breaks that mutual link, which
  // the last expectations of the loop depend on.
  struct Case {
    const char* what;
    SJson prepayments;                       // of the seated record
    SJson groups;                            // of the paid check
    const char* reservationId = "r-pay";     // the check's
    const char* linked = "demo_chk";         // the record's check
  };
  // 20000 of 50055 is already held by the paying check itself. A use of 30000 therefore adds
  // 10000, not 30000, and leaves 20055; a use of 10000 is below what is held and leaves the 20000
  // in place.
  SJson used = prepayment("pp1", "bu1", 50055);
  used["appliedCents"] = 20000;
  used["appliedChecks"] = SJson{{"demo_chk", 20000}};
  // With 30000 refunded, 20055 of the 50055 remains, less than the 30000 the check asks for, so
  // the use is refused as a whole and not cut down to the rest.
  SJson refunded = prepayment("pp1", "bu1", 50055);
  refunded["refundedCents"] = 30000;
  // Stored as uncertain, every method's result confirmed: read as confirmed.
  SJson collected = prepayment("pp1", "bu1", 50055);
  collected["status"] = "uncertain";
  collected["fiscalization"] = false;
  collected["fiscalStatus"] = "not_required";
  collected["paymentResults"] = SJson{{"cash", {{"requestId", "rq-1"}, {"status", "confirmed"}}}};
  const Case cases[] = {
      {"two groups of the unit add up", SJson::array({prepayment("pp1", "bu1", 50055), prepayment("pp2", "bu1", 10000)}),
       SJson::array({group(1, "bu1", {{"pp1", 30000}}), group(2, "bu1", {{"pp1", 20055}, {"pp2", 5000}})})},
      {"a group of another unit takes nothing of it", SJson::array({prepayment("pp1", "bu1", 50055)}),
       SJson::array({group(1, "bu2", {{"pp1", 30000}})})},
      {"what the check held grows by the difference", SJson::array({used}),
       SJson::array({group(1, "bu1", {{"pp1", 30000}})})},
      {"a smaller use leaves the larger", SJson::array({used}), SJson::array({group(1, "bu1", {{"pp1", 10000}})})},
      {"a use beyond the prepayment changes nothing", SJson::array({refunded}),
       SJson::array({group(1, "bu1", {{"pp1", 30000}})})},
      {"every method's result confirmed", SJson::array({collected}), SJson::array({group(1, "bu1", {{"pp1", 30000}})})},
      {"an unconfirmed prepayment is not used", SJson::array({prepayment("pp1", "bu1", 50055, "pending")}),
       SJson::array({group(1, "bu1", {{"pp1", 30000}})})},
      {"the check of another reservation", SJson::array({prepayment("pp1", "bu1", 50055)}),
       SJson::array({group(1, "bu1", {{"pp1", 30000}})}), "r-other"},
      {"a reservation linked to another check", SJson::array({prepayment("pp1", "bu1", 50055)}),
       SJson::array({group(1, "bu1", {{"pp1", 30000}})}), "r-pay", "demo_other"},
      {"prepayments not loaded", SJson(nullptr), SJson::array({group(1, "bu1", {{"pp1", 30000}})})},
  };
  // Each case gives the same seated record and the same check both to the record's own rule and to
  // the box, then compares the two results. No expected amounts are written out, so a change of
  // the rule has to be made on both sides.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    book().clear();
    SJson seated = SJson::parse(jsonText(row("r-pay", "seated", 0, "t3")));
    seated["checkTechnicalName"] = c.linked;
    seated["checkHumanName"] = "5";
    seated["prepayments"] = c.prepayments;
    book().put(seated);
    SJson check{{"checkTechnicalName", "demo_chk"}, {"checkHumanName", "5"}, {"cloudPrefix", "demo"},
                {"reservationId", c.reservationId}, {"closedDateTime", "2024-03-05T10:00:00.000Z"},
                {"fiscalGroups", c.groups}};
    // What the record's own rule makes of it (a refused use leaves the record as it was).
    auto expected = sales::Reservation::fromJson(parseJson(seated.dump()), QStringLiteral("r-pay"));
    // `expected` is assigned after applyCheckPrepayments() has returned, so when it throws on a
    // use it refuses, `expected` still holds the record as first read. The empty handler is that
    // outcome, not a lost error.
    try {
      sales::Check paid = *sales::Check::fromJson(parseJson(check.dump()), std::nullopt);
      expected = expected->applyCheckPrepayments(paid);
    } catch (...) {
    }
    book().receiveOperation(SJson{{"type", "CHECK_PAY"}, {"operationTechnicalName", "op-pay"},
                                  {"checkOperationNumber", 6}, {"operationData", {{"check", check}}}});
    // Read as a terminal reads it, the box's record holds what the record's rule makes.
    const SJson booked = *book().find("demo", "r-pay");
    // Both sides pass through fromJson() and toJson(), so fields that the reader fills in or
    // rewrites cannot make them differ. Prepayments alone are compared as text, because the box
    // also changes the status and the check's number, which the prepayment rule is not asked about
    // here.
    const auto read = sales::Reservation::fromJson(parseJson(booked.dump()), QStringLiteral("r-pay"));
    EXPECT_EQ(jsonText(read->toJson()["prepayments"]), jsonText(expected->toJson()["prepayments"]));
    EXPECT_EQ(read->availablePrepaymentCents(), expected->availablePrepaymentCents());
    // Completion depends on the link and not on the money: a linked reservation is completed with
    // number 6 even where its prepayment use was refused or there were no prepayments to use.
    // Without the link it stays seated, and a missing number reads as 0.
    const bool linked = std::string(c.linked) == "demo_chk" && std::string(c.reservationId) == "r-pay";
    EXPECT_EQ(booked["status"], linked ? "completed" : "seated");
    EXPECT_EQ(booked.value("lastCheckOperationNumber", SJson(0)), linked ? 6 : 0);
  }

  // An open check's operation: seated with its number and name; an older operation changes nothing.
  book().clear();
  SJson seated = SJson::parse(jsonText(row("r-open", "seated", 0, "t3")));
  seated["checkTechnicalName"] = "demo_open";
  book().put(seated);
  // Sends one operation of the check "demo_open" and returns a copy of the reservation after it.
  // The operation's name is made from its number, so each call needs a number of its own to keep
  // the names distinct.
  auto checkOperation = [&](const char* type, int number, SJson check) {
    check["checkTechnicalName"] = "demo_open";
    check["reservationId"] = "r-open";
    book().receiveOperation(SJson{{"type", type}, {"operationTechnicalName", std::string("op-") + std::to_string(number)},
                                  {"checkOperationNumber", number}, {"operationData", {{"check", check}}}});
    return *book().find("demo", "r-open");
  };
  SJson open = checkOperation("UPDATE_CHECK_STAFF", 4, {{"checkHumanName", "12"}});
  EXPECT_EQ(open["status"], "seated");
  EXPECT_EQ(open["checkHumanName"], "12");
  EXPECT_EQ(open["lastCheckOperationNumber"], 4);
  // The record has already reached number 4, so a payment numbered 3 is older and is ignored,
  // although its `closedDateTime` would otherwise complete the reservation.
  EXPECT_EQ(checkOperation("CHECK_PAY", 3, {{"closedDateTime", "2024-03-05T10:00:00.000Z"}})["status"], "seated")
      << "an older operation";
  // A deletion is final, whatever number the terminal that deleted the check had.
  const SJson deleted = checkOperation("MARK_CHECK_DELETED", 2, {{"deleted", true}});
  EXPECT_EQ(deleted["status"], "confirmed");
  EXPECT_EQ(deleted["previousCheckTechnicalName"], "demo_open");
  EXPECT_TRUE(deleted["checkTechnicalName"].is_null());
  // The deletion is applied but its number 2 does not pull the record's number back from 4. If it
  // did, the payment numbered 3, just ignored as old, would count as newer.
  EXPECT_EQ(deleted["lastCheckOperationNumber"], 4);
}

// Checks the server side of synchronisation by itself: paging and scope, the flag that switches
// synchronisation off, delayed application of operations, and a scripted bad answer.
TEST_F(RelayBoxReservations, AnswersSynchronisationPagesAndCanLag) {
  // Three records of the venue with pages of two force a second request, so the cursor is really
  // used.
  book().syncPageSize = 2;
  for (const char* id : {"r1", "r2", "r3"}) book().put(SJson::parse(jsonText(row(id, "confirmed"))));
  // This record belongs to another organization and must stay out of the pages and of the count of
  // 4 below, which is r1, r2, r3 and the reservation created later.
  SJson theirs = SJson::parse(jsonText(row("r-theirs", "confirmed")));
  theirs["organizationId"] = "org-other";
  book().put(theirs);
  const QString scope = QStringLiteral("cloudPrefix=demo&organizationId=") + kShiftsOrg;
  const SJson first = syncPage(scope);
  EXPECT_EQ(first["statusCode"], 200);
  EXPECT_EQ(idsOf(first), (std::vector<std::string>{"r1", "r2"}));
  // Fatal, because the next request reads the cursor as a string and that would throw on null.
  // Null is how the last page says there is nothing more.
  ASSERT_TRUE(first["nextCursor"].is_string());
  EXPECT_EQ(first["reservations"][0]["cloudPrefix"], "demo");
  const SJson second = syncPage(scope + QStringLiteral("&cursor=") + qs(first["nextCursor"].get<std::string>()));
  EXPECT_EQ(idsOf(second), (std::vector<std::string>{"r3"}));
  EXPECT_TRUE(second["nextCursor"].is_null());
  book().doNotSyncAtAll = true;
  EXPECT_EQ(syncPage(scope)["doNotSyncAtAll"], true);
  book().doNotSyncAtAll = false;

  // A lagging server takes the operation now and applies it later.
  book().lag = true;
  auto created = runAdvancing(repository->createReservation(mobile.host(), form("tn-lag", 300, 360)));
  ASSERT_TRUE(created && *created && (*created)->reservation);
  // The terminal's queue empties as usual; the delay is entirely on the server's side, between
  // receiving an operation and applying it.
  deliver();
  const std::string id = (*created)->reservation->id->toStdString();
  EXPECT_FALSE(book().find("demo", id)) << "received, not applied yet";
  book().applyHeldOperations();
  ASSERT_TRUE(book().find("demo", id));
  EXPECT_EQ(book().records("demo", standin::demo::organizationId).size(), 4u);

  // Scripted failures of a page.
  relay.http().queue("GET", QStringLiteral("/reservationsSync"),
                     standin::ReservationBook::failure(standin::ReservationBook::Failure::notJson));
  EXPECT_TRUE(syncPage(scope).is_discarded());
}

namespace {

// Adds the terminal's stored records to the fixture, so that a synchronisation can be judged by
// what it does to them. storeRecord() and `book().put()` set up the two sides separately, sync()
// runs the repository's synchronisation between them, and stored() and storedJson() read the
// outcome.
class ReservationSync : public RelayBoxReservations {
 protected:
  // A record of the venue as the relay box keeps it.
  SJson serverRecord(const char* id, int start = 30, const char* applied = nullptr) {
    // `applied` names an operation the server is to have applied already; null leaves the list
    // empty, which is how a server that lags behind the terminal is set up.
    SJson r = SJson::parse(jsonText(row(id, "confirmed", start, "t1")));
    r["cloudPrefix"] = "demo";
    r["reservationNumber"] = std::string("N-") + id;
    r["appliedOperations"] = applied ? SJson::array({applied}) : SJson::array();
    return r;
  }
  // Cloud prefix, organization and id joined by underscores. It has to match the key the
  // repository stores under, or the helpers would look at records the synchronisation does not
  // touch. The prefix is fixed to "demo" and does not follow the state's current one.
  static QString key(const QString& id) { return QStringLiteral("demo_") + kShiftsOrg + u'_' + id; }
  store::Box& reservationsBox() { return *store->box(QString::fromLatin1(store::boxes::reservations)); }
  // Writes past the repository and the queue, so names given in `_pendingOperations` have no real
  // operation behind them; the record alone says that something is pending.
  void storeRecord(const SJson& record) {
    ASSERT_TRUE(runVoidTask(reservationsBox().safePut(key(qs(record["_id"].get<std::string>())),
                                                      store::Value::fromJson(parseJson(record.dump())))));
  }
  bool stored(const char* id) { return reservationsBox().containsKey(key(QString::fromLatin1(id))); }
  Json storedJson(const char* id) { return reservationsBox().getJson(key(QString::fromLatin1(id))); }
  void sync() { runAdvancing(repository->syncReservations()); }
  // A new check of the venue to seat guests with.
  static std::shared_ptr<sales::Check> newCheck(const char* name) {
    auto check = std::make_shared<sales::Check>();
    check->checkTechnicalName = QString::fromLatin1(name);
    check->cloudPrefix = QStringLiteral("demo");
    check->organizationId = kShiftsOrg;
    return check;
  }
  std::vector<std::string> listed(const char* period, bool timeline = false) {
    reservations::ReservationsQuery q;
    q.timeline = timeline;
    auto page = runAdvancing(repository->loadReservationsByToken(mobile.host(), false, std::nullopt, kShiftsOrg,
                                                                 QString::fromLatin1(period), q));
    std::vector<std::string> out;
    // A load that gives no page is reported as "(none)", so it cannot pass for an empty list in a
    // comparison.
    if (!page || !*page) return {"(none)"};
    for (const auto& r : (*page)->reservations) out.push_back(r->id->toStdString());
    return out;
  }
};

}  // namespace

TEST_F(ReservationSync, ADeliveredReservationComesBackWithTheServersNumber) {
  auto first = runAdvancing(repository->createReservation(mobile.host(), form("tn-1", -10, 110)));
  // The same technical name again, as when a form is submitted twice. It returns the reservation
  // already created and adds nothing to the queue, so the server will not get two.
  auto again = runAdvancing(repository->createReservation(mobile.host(), form("tn-1", -10, 110)));
  ASSERT_TRUE(first && *first && (*first)->reservation && again && *again && (*again)->reservation);
  const QString id = *(*first)->reservation->id;
  EXPECT_EQ((*again)->reservation->id, id);
  EXPECT_EQ(state->getPendingOperations().size(), 1u) << "one CREATE_RESERVATION";
  auto seated = runAdvancing(repository->seatReservation(mobile.host(), newCheck("demo_new"), std::nullopt, id, std::nullopt,
                                                         QStringLiteral("t2")));
  ASSERT_TRUE(seated && *seated && (*seated)->check);
  EXPECT_FALSE((*seated)->check->reservationNumber) << "no number before the server's";
  // Delivery comes first, as the server gives the number when it applies the creation; the
  // synchronisation then fetches the numbered record. By then the server lists both local
  // operations as applied, so the stored record loses its pending list and the number is passed on
  // to the local check.
  deliver();
  sync();
  const Json record = reservationsBox().getJson(key(id));
  EXPECT_EQ(record["reservationNumber"], "101");
  EXPECT_FALSE(record.contains("_pendingOperations"));
  EXPECT_EQ(record["status"], "seated");
  const auto local = state->getLocalCheckByTechnicalName((*seated)->check->checkTechnicalName);
  ASSERT_TRUE(local);
  EXPECT_EQ(local->reservationNumber, "101") << "the seated check gets the number";
  EXPECT_EQ(listed("today"), (std::vector<std::string>{id.toStdString()}));
}

// Four records cover what can happen to a stored one: "gone" is missing on the server, "new" is
// missing on the terminal, "lagging" is on both with a local change the server lacks, and
// "pending" is missing on the server but still has an operation waiting. Each case then breaks the
// run in a different way.
TEST_F(ReservationSync, WhatASynchronisationKeepsWritesAndDeletes) {
  const QString scope = QStringLiteral("cloudPrefix=demo&organizationId=") + kShiftsOrg;
  struct Case {
    const char* what;
    std::function<void()> script;
    bool gonePresent;     // a stored record the server no longer has, without pending operations
    bool newWritten;      // a server record not stored before
    bool laggingKept;     // the stored record whose operation the server has not applied
  };
  const Case cases[] = {
      {"a complete run", [] {}, false, true, true},
      {"a failed second page",
       [&] {
         // The first answer is a real page of two out of three records, the second request gets
         // silence. What the first page brought is written, but "gone" stays, since its absence is
         // known only once every page has been read.
         book().syncPageSize = 2;
         relay.http().queue("GET", QStringLiteral("/reservationsSync"), book().syncPage(QUrlQuery(scope)));
         relay.http().queue("GET", QStringLiteral("/reservationsSync"),
                            standin::ReservationBook::failure(standin::ReservationBook::Failure::silence));
       },
       true, true, true},
      {"a page that is not JSON",
       [&] {
         relay.http().queue("GET", QStringLiteral("/reservationsSync"),
                            standin::ReservationBook::failure(standin::ReservationBook::Failure::notJson));
       },
       true, false, true},
      {"doNotSyncAtAll", [&] { book().doNotSyncAtAll = true; }, true, false, true},
      {"a failing relay box",
       [&] { relay.http().queue("GET", QStringLiteral("/reservationsSync"), standin::HttpAnswer::json("{}", 500)); },
       true, false, true},
  };
  for (const Case& c : cases) {
    // The book, its settings and the store live on between cases, so each case clears what the one
    // before it left, including the page size and the switch changed by its script.
    book().clear();
    book().syncPageSize = 50;
    book().doNotSyncAtAll = false;
    for (const char* id : {"gone", "new", "lagging", "pending"}) reservationsBox().remove(key(QString::fromLatin1(id)));
    storeRecord(serverRecord("gone"));
    // The stored copy lists "op-local" as pending and the server's copy does not list it as
    // applied, so overwriting would undo the local change. The guest name exists just on the
    // stored side and shows which copy survived.
    SJson lagging = serverRecord("lagging", 30, "op-local");
    lagging["_pendingOperations"] = SJson::array({"op-local"});
    lagging["guestName"] = "Местная";
    storeRecord(lagging);
    SJson pending = serverRecord("pending", 30, "op-queued");
    pending["_pendingOperations"] = SJson::array({"op-queued"});
    storeRecord(pending);
    book().put(serverRecord("new"));
    book().put(serverRecord("lagging"));  // without op-local
    book().put(serverRecord("third"));
    // Runs after the book is filled, because one script builds its first page from the book at the
    // moment it is called.
    c.script();
    // Clears earlier requests, so the check below sees just those made during this
    // synchronisation.
    mobile.http().clearRequests();
    sync();
    EXPECT_EQ(stored("gone"), c.gonePresent) << c.what;
    EXPECT_EQ(stored("new"), c.newWritten) << c.what;
    EXPECT_EQ(storedJson("lagging")["guestName"] == "Местная", c.laggingKept) << c.what;
    EXPECT_TRUE(stored("pending")) << c.what << ": a record with pending operations stays";
    EXPECT_TRUE(mobile.http().requestsTo(QStringLiteral("/reservationsSync")).isEmpty())
        << c.what << ": the cloud does not stand in for the relay box";
  }
  // Once the server lists the local operation, its record replaces the stored one.
  book().put(serverRecord("lagging", 30, "op-local"));
  sync();
  EXPECT_NE(storedJson("lagging")["guestName"], "Местная");
  EXPECT_FALSE(storedJson("lagging").contains("_pendingOperations"));
}

TEST_F(ReservationSync, AChangeOfCloudOrCatalogDuringAPageWritesNothingAfterIt) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::function<void()> undo;
  };
  const Case cases[] = {
      {"a new catalog generation", [&] { state->catalogRepository().invalidate(); }, [] {}},
      {"another cloud",
       [&] {
         // The new prefix is written to the store and then loaded into the state, which is what
         // switches the cloud while the page is still on its way.
         std::ignore = box("cloudInformationBox").putJson(QStringLiteral("cloudPrefix"), Json("other-cloud"));
         state->loadCloudPrefixFromStorage();
       },
       [&] {
         std::ignore = box("cloudInformationBox").putJson(QStringLiteral("cloudPrefix"), Json("demo"));
         state->loadCloudPrefixFromStorage();
       }},
  };
  for (const Case& c : cases) {
    book().clear();
    reservationsBox().remove(key(QStringLiteral("gone")));
    reservationsBox().remove(key(QStringLiteral("new")));
    storeRecord(serverRecord("gone"));
    book().put(serverRecord("new"));
    bool changed = false;
    relay.http().on("GET", QStringLiteral("/reservationsSync"), [&](const standin::HttpRequest& r) {
      // The change is made once, while the first page is being answered, and the answer itself is
      // a correct page from the book. So if "new" is not written, the change is the cause and not
      // a bad answer.
      if (!changed) {
        changed = true;
        c.change();
      }
      return book().syncPage(r.query);
    });
    sync();
    // Read before undo(), which puts "demo" back; it proves the change really reached the state
    // during the run.
    const bool prefixChanged = state->getCloudPrefix() == QStringLiteral("other-cloud");
    c.undo();
    EXPECT_TRUE(changed) << c.what;
    if (std::string(c.what) == "another cloud") {
      EXPECT_TRUE(prefixChanged) << "the change took";
    }
    EXPECT_FALSE(stored("new")) << c.what;
    EXPECT_TRUE(stored("gone")) << c.what;
    // The handler above captures `changed` and `c` by reference, and both end with this iteration.
    // The ordinary route must replace it before then, or a later request would use dead variables.
    book().installSyncRoute(relay.http());
  }
}

// A Moscow venue on a terminal whose own clock says UTC: the venue's days decide.
TEST_F(ReservationSync, TheVenuesDaysDecideTheListAndTheTimeline) {
  clock.setNowUs(DateTime::utc(2024, 3, 5, 12, 0).microsecondsSinceEpoch());  // 15:00 in Moscow
  // Moscow is three hours ahead of UTC, so the venue's 5th of March runs from 21:00Z on the 4th up
  // to, but not including, 21:00Z on the 5th. Going by UTC days, "early" would fall on the 4th and
  // "tomorrow" on the 5th.
  SJson late = serverRecord("late");
  late["startDateTime"] = "2024-03-05T20:30:00.000Z";  // 23:30 in Moscow
  late["endDateTime"] = "2024-03-05T22:00:00.000Z";    // 01:00 of the 6th
  SJson early = serverRecord("early");
  early["startDateTime"] = "2024-03-04T21:00:00.000Z";  // the venue's midnight
  early["endDateTime"] = "2024-03-04T22:00:00.000Z";
  SJson tomorrow = serverRecord("tomorrow");
  tomorrow["startDateTime"] = "2024-03-05T21:00:00.000Z";  // the next venue midnight
  tomorrow["endDateTime"] = "2024-03-05T22:00:00.000Z";
  // There is no sync() call here: the records are put on the server alone, and loading the list
  // brings them to the terminal by itself.
  for (const SJson& r : {late, early, tomorrow}) book().put(r);
  EXPECT_EQ(listed("today"), (std::vector<std::string>{"early", "late"}));
  // The list goes by the start, so "late", which starts at 23:30 on the 5th, is absent. The
  // timeline goes by overlap and includes it, because it ends at 01:00 on the 6th. The period
  // counts follow the start too: two today, one tomorrow.
  EXPECT_EQ(listed("tomorrow"), (std::vector<std::string>{"tomorrow"}));
  EXPECT_EQ(listed("tomorrow", true), (std::vector<std::string>{"late", "tomorrow"})) << "it overlaps the 6th";
  reservations::ReservationsQuery q;
  auto page = runAdvancing(repository->loadReservationsByToken(mobile.host(), false, std::nullopt, kShiftsOrg,
                                                               QStringLiteral("today"), q));
  ASSERT_TRUE(page && *page);
  EXPECT_EQ(jsonText((*page)->periodCounts), R"({"today":2,"tomorrow":1,"future":0})");
  EXPECT_EQ(jsonText((*page)->dateRanges), R"({"demo-org-1":{"startDate":"2024-03-05","endDate":"2024-03-06"}})");
}

TEST_F(ReservationSync, TheListFollowsTheLinkedCheckAndBringsBackQueuedRecords) {
  book().lag = true;  // the server holds nothing yet: every local record waits for delivery
  auto created = runAdvancing(repository->createReservation(mobile.host(), form("tn-2", -10, 110)));
  ASSERT_TRUE(created && *created && (*created)->reservation);
  const QString id = *(*created)->reservation->id;
  // With the stored record removed and the server holding nothing, the queued creation is the one
  // place left to restore the reservation from.
  reservationsBox().remove(key(id));
  EXPECT_EQ(listed("today"), (std::vector<std::string>{id.toStdString()})) << "restored from the queue";

  auto seated = runAdvancing(repository->seatReservation(mobile.host(), newCheck("demo_new"), std::nullopt, id, std::nullopt,
                                                         QStringLiteral("t2")));
  ASSERT_TRUE(seated && *seated && (*seated)->check);
  auto closed = state->getLocalCheckByTechnicalName((*seated)->check->checkTechnicalName)->makeCopy();
  closed->closedDateTime = clock.now();
  ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(closed, true)));
  auto archived = runAdvancing(repository->loadReservationsByToken(mobile.host(), true, std::nullopt, kShiftsOrg,
                                                                   QStringLiteral("today")));
  ASSERT_TRUE(archived && *archived);
  ASSERT_EQ((*archived)->reservations.size(), 1u);
  EXPECT_EQ((*archived)->reservations[0]->status, "completed") << "its check is closed";
  // The completed status is worked out from the linked check on each read, while the stored record
  // keeps "seated". That is why deleting the check further down can turn the same reservation into
  // a confirmed one.
  EXPECT_EQ(reservationsBox().getJson(key(id))["status"], "seated") << "not written back";
  EXPECT_TRUE((*archived)->periodCounts.is_null());

  // Starts from the closed copy but clears the closing time, so that deletion alone decides the
  // result: the reservation waits again and no longer names a check.
  auto deleted = closed->makeCopy();
  deleted->closedDateTime.reset();
  deleted->deleted = true;
  ASSERT_TRUE(runVoidTask(state->updateInLocalChecks(deleted, true)));
  auto all = runAdvancing(repository->localReservations());
  ASSERT_TRUE(all && all->size() == 1u);
  EXPECT_EQ((*all)[0]->status, "confirmed");
  EXPECT_FALSE((*all)[0]->checkTechnicalName);
}

// Seated, the reservations shown (a synchronisation brings the box's record, which reflects a later operation of
// the check from another terminal), the box holding operations: the check deleted here frees the reservation at
// once, and its guests can be seated again.
TEST_F(ReservationSync, ADeletedCheckFreesItsReservationAtOnceWhileTheBoxHoldsOperations) {
  auto created = runAdvancing(repository->createReservation(mobile.host(), form("tn-del", -10, 110)));
  ASSERT_TRUE(created && *created && (*created)->reservation);
  const QString id = *(*created)->reservation->id;
  auto seated = runAdvancing(repository->seatReservation(mobile.host(), newCheck("demo_new"), std::nullopt, id, std::nullopt,
                                                         QStringLiteral("t2")));
  ASSERT_TRUE(seated && *seated && (*seated)->check);
  const QString checkName = (*seated)->check->checkTechnicalName;
  deliver();
  // Stands for a change made on another terminal: the same check with a new name, under number 9,
  // given straight to the book so that this terminal learns of it through synchronisation alone.
  SJson later = SJson::parse(jsonText((*seated)->check->toJson()));
  later["checkHumanName"] = "14";
  book().receiveOperation(SJson{{"type", "UPDATE_CHECK_STAFF"}, {"operationTechnicalName", "op-elsewhere"},
                                {"checkOperationNumber", 9}, {"operationData", {{"check", later}}}});
  // Loads today's list, synchronising on the way, and picks out this reservation; null if it is
  // not listed, so callers check the result before using it.
  auto shown = [&] {
    auto all = runAdvancing(repository->loadReservationsByToken(mobile.host(), false, std::nullopt, kShiftsOrg,
                                                                QStringLiteral("today")));
    std::shared_ptr<sales::Reservation> out;
    if (all && *all)
      for (const auto& r : (*all)->reservations)
        if (r->id == id) out = r;
    return out;
  };
  auto before = shown();
  ASSERT_TRUE(before);
  EXPECT_EQ(before->status, QStringLiteral("seated"));
  EXPECT_EQ(reservationsBox().getJson(key(id))["lastCheckOperationNumber"], 9) << "the box's record is stored";

  // From here the box keeps answering with the reservation still seated at number 9, as it holds
  // back the deletion. The reservation can become free just through the deleted local check, which
  // has to outweigh the synchronised record.
  book().lag = true;
  auto local = state->getLocalCheckByTechnicalName(checkName)->makeCopy();
  ASSERT_TRUE(runAdvancing(state->markCheckDeleted(local)));
  ASSERT_TRUE(state->getLocalCheckByTechnicalName(checkName)->deleted == true);
  auto after = shown();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, QStringLiteral("confirmed"));
  EXPECT_FALSE(after->checkTechnicalName);
  EXPECT_FALSE(after->checkHumanName);

  // Seated again with a new check while the box still holds the deletion.
  auto again = runAdvancing(repository->seatReservation(mobile.host(), newCheck("demo_next"), std::nullopt, id, std::nullopt,
                                                        QStringLiteral("t2")));
  ASSERT_TRUE(again && *again && (*again)->check) << ((again && *again) ? (*again)->error.value_or(QString()).toStdString() : "");
  // The check was passed in as "demo_next" but takes its name from the reservation's previous
  // check, so the two stay distinct and the server can keep the first as the previous one.
  EXPECT_EQ((*again)->check->checkTechnicalName, checkName + QStringLiteral("_next"));
  EXPECT_EQ(shown()->status, QStringLiteral("seated"));

  // Once the box takes what it held, its record agrees.
  ASSERT_TRUE(awaitEndOnFakeClock(clock, [this] { return state->uploadRunning(); }, std::chrono::milliseconds(1), 20,
                                  std::chrono::seconds(60)));
  // The rest of the queue is delivered while the box still holds operations, and lag is switched
  // off afterwards. Switched off first, a newly delivered operation could be applied ahead of the
  // deletion held before it.
  deliver();
  book().lag = false;
  book().applyHeldOperations();
  const SJson served = *book().find("demo", id.toStdString());
  EXPECT_EQ(served["status"], "seated");
  EXPECT_EQ(served["checkTechnicalName"], checkName.toStdString() + "_next");
  EXPECT_EQ(served["previousCheckTechnicalName"], checkName.toStdString());
}
