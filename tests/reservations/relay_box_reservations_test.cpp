// The relay-box stand-in as the server of the terminal's reservations: the
// queued operations it applies and the synchronisation pages it answers.

#include "state/reservations/terminal_reservations_repository.h"

#include "reservations/reservations_fixture.h"

#include "relay_box/reservation_endpoints.h"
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
    ASSERT_NE(relay.start(), 0);
    useLoopbackRelayBox(*state, relay, kShiftsOrg);
    repository = std::make_unique<TerminalReservationsRepository>(*state);
  }
  void TearDown() override {
    repository.reset();
    ReservationsFixture::TearDown();
  }
  standin::ReservationBook& book() { return standin::relayBoxReservations(relay); }

  std::shared_ptr<sales::Reservation> form(const char* technicalName, int start, int end, const char* tableId = "t2") {
    Json j = row("x", "draft", start, tableId);
    j.erase("_id");
    j["reservationTechnicalName"] = technicalName;
    j["reservationNumber"] = nullptr;
    j["endDateTime"] = u8(clock.nowUtc().addMinutes(end).toIso8601());
    return sales::Reservation::fromJson(j, std::nullopt);
  }
  void deliver() {
    runAdvancing(state->completePendingOperations());
    EXPECT_TRUE(state->getPendingOperations().empty()) << "every operation delivered";
  }
  // One page of GET /reservationsSync as the store asks for it.
  SJson syncPage(const QString& query) {
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(relay.baseUrl() + QStringLiteral("/reservationsSync?") + query)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return SJson::parse(body.toStdString(), nullptr, false);
  }
  static std::vector<std::string> idsOf(const SJson& page) {
    std::vector<std::string> out;
    for (const SJson& r : page["reservations"]) out.push_back(r["_id"].get<std::string>());
    return out;
  }

  standin::RelayBoxStandIn relay;
  std::unique_ptr<TerminalReservationsRepository> repository;
};

}  // namespace

TEST_F(RelayBoxReservations, AppliesTheTerminalsOperationsAsAServer) {
  auto created = runAdvancing(repository->createReservation(mobile.host(), form("tn-1", 0, 120)));
  ASSERT_TRUE(created && *created && (*created)->reservation);
  const std::string id = (*created)->reservation->id->toStdString();
  const QString operationName = state->getPendingOperations().at(0).operationTechnicalName;
  deliver();
  ASSERT_EQ(book().records("demo", standin::demo::organizationId).size(), 1u);
  const SJson served = *book().find("demo", id);
  EXPECT_EQ(served["reservationNumber"], "101") << "the server numbers a new reservation";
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
  const std::string checkName = (*seated)->check->checkTechnicalName.toStdString();
  deliver();
  EXPECT_EQ((*book().find("demo", id))["status"], "seated");
  EXPECT_EQ((*book().find("demo", id))["checkTechnicalName"], checkName);
  EXPECT_EQ((*book().find("demo", id))["appliedOperations"].size(), 2u);
  EXPECT_EQ((*book().find("demo", id))["reservationNumber"], "101") << "the number stays";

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
  book().receiveOperation(SJson{{"type", "DELETE_CHECK"}, {"operationTechnicalName", "op-del"},
                                {"checkOperationNumber", 3},
                                {"operationData", {{"check", {{"checkTechnicalName", "demo_del"}, {"deleted", true}}}}}});
  const SJson waiting = *book().find("demo", "r-del");
  EXPECT_EQ(waiting["status"], "confirmed");
  EXPECT_EQ(waiting["previousCheckTechnicalName"], "demo_del");
  EXPECT_TRUE(waiting["checkTechnicalName"].is_null());
  EXPECT_EQ(waiting["lastCheckOperationNumber"], 3);
}

TEST_F(RelayBoxReservations, AnswersSynchronisationPagesAndCanLag) {
  book().syncPageSize = 2;
  for (const char* id : {"r1", "r2", "r3"}) book().put(SJson::parse(jsonText(row(id, "confirmed"))));
  SJson theirs = SJson::parse(jsonText(row("r-theirs", "confirmed")));
  theirs["organizationId"] = "org-other";
  book().put(theirs);
  const QString scope = QStringLiteral("cloudPrefix=demo&organizationId=") + kShiftsOrg;
  const SJson first = syncPage(scope);
  EXPECT_EQ(first["statusCode"], 200);
  EXPECT_EQ(idsOf(first), (std::vector<std::string>{"r1", "r2"}));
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
