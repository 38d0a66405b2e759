// The kitchen send against registers behind the relay box stand-in: what
// goes to which device in which order, the marks it leaves, and how failures
// end the send.

#include "kitchen_send/kitchen_send_fixture.h"

#include "records/pending_operation.h"

#include <QTcpServer>

namespace zelmora::testing {
namespace {

// Drives whole sends, or single KitchenSend calls, on the fake clock and then looks at what came
// of them: the commands recorded in received, the texts told to the waiter, the marks on the check
// and the queued operations. A test sets its devices first, scripts register answers that should
// differ from a plain success, and then calls send or runOnClock. A handler that replaces the
// fixture's own has to call noteAnswer itself, since the clock driver watches that count.
class KitchenSendTest : public KitchenSendFixture {
 protected:
  std::shared_ptr<sales::Check> threeServings() {
    // The overload without arguments hides the base's threeServings, so the call must name the
    // base class; unqualified it would find just this one and not compile.
    return KitchenSendFixture::threeServings(QStringLiteral("S-1"), QStringLiteral("Стол 4"));
  }
  // Queued, or already delivered to the relay box.
  int queued(const QString& type) {
    pumpEvents(std::chrono::milliseconds(30));
    int n = 0;
    for (const auto& op : state->getPendingOperations())
      if (op.type == type) ++n;
    // The quotes keep a type from matching inside a longer type name in the request body.
    const QByteArray mark = "\"" + type.toUtf8() + "\"";
    for (const auto& r : relay.http().requestsTo(QStringLiteral("/operation")))
      if (r.body.contains(mark)) ++n;
    return n;
  }
};

TEST_F(KitchenSendTest, UnsentServingsTakeRunningNumbersAndDevicesAre2sApart) {
  useDevices({relayBoxDevice(), registerDevice(QStringLiteral("R1")), registerDevice(QStringLiteral("R2"))});
  auto check = threeServings();
  const qint64 start = clock.monotonicMs();
  send(check);

  const auto got = receivedTo(QStringLiteral("/printKitchenCheck"));
  ASSERT_EQ(got.size(), 4u);
  struct Expected {
    const char* serial;
    qint64 servingNumber;
    const char* line;
    qint64 atMs;
  };
  // Serving 1 is already sent, so servings 2 and 3 go out as numbers 1 and 2. All devices get one
  // serving before the next begins, and each ticket comes 2000 ms after the one before: R1 and R2
  // get line b at 0 and 2000, then line c at 4000 and 6000.
  const Expected expected[] = {{"R1", 1, "b", 0}, {"R2", 1, "b", 2000}, {"R1", 2, "c", 4000}, {"R2", 2, "c", 6000}};
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].deviceType, QStringLiteral("ATOL"));
    EXPECT_EQ(got[i].body["serialNumber"], expected[i].serial);
    EXPECT_EQ(got[i].body["servingNumber"], expected[i].servingNumber);
    EXPECT_EQ(got[i].body["guestsNumber"], 1);
    EXPECT_EQ(got[i].body["staffName"], "Анна Петрова");
    const Json lines = linesOf(got[i]);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["realId"], expected[i].line);
    EXPECT_EQ(got[i].atMs - start, expected[i].atMs);
  }

  for (const auto& s : check->servings) EXPECT_TRUE(s->sentToKitchen.value_or(false));
  for (const auto& l : check->productsOrdered) EXPECT_TRUE(l->sentToKitchen);
  EXPECT_TRUE(check->sentToKitchenDateTime.has_value());
  // Four tickets are still one send: the operation number is 1 and one operation is queued.
  EXPECT_EQ(check->checkOperationNumber, sales::Number(qint64(1)));
  EXPECT_EQ(check->productsDateTimes.size(), 3u);
  EXPECT_EQ(queued(QStringLiteral("SEND_CHECK_TO_KITCHEN")), 1);
  EXPECT_TRUE(told.empty());
  EXPECT_FALSE(state->sendToKitchenLoading());
}

TEST_F(KitchenSendTest, OnlyThisTerminalsKitchenDevicesOfPrintingPlacesAreUsed) {
  // Makes a candidate that can differ in organization, binding or type. Its address is not called,
  // because the test asks for the device list and sends nothing.
  auto printer = [](const QString& org, bool bound, const QString& type) {
    auto d = registerDevice(QStringLiteral("X"), type);
    d->ipAddress = QStringLiteral("127.0.0.1");
    d->port = 9;
    d->organizationId = org;
    if (bound) d->bindedZelmoraTerminals = std::make_shared<Json>(Json::array({Json{{"terminalId", "T1"}}}));
    return d;
  };
  auto noPlaces = registerDevice(QStringLiteral("R9"));
  noPlaces->cookingPlaces.clear();
  // The unbound printer, the sticker printer, the printer of org2 and the register without places
  // each miss one condition. R1 has no terminal binding and is still taken, so the binding counts
  // for the receipt printer and not for a relay register. The two that remain keep their list
  // order.
  useDevices({relayBoxDevice(), printer(kKitchenOrg, false, "POS_PRINTER"), printer(kKitchenOrg, true, "STICKER_PRINTER"),
              printer(QStringLiteral("org2"), true, "POS_PRINTER"), noPlaces, registerDevice(QStringLiteral("R1")),
              printer(kKitchenOrg, true, "POS_PRINTER")});
  kitchen::KitchenSend s(state->kitchenSendHost(), makeKitchenCheck(QStringLiteral("F")));
  const auto found = s._findKitchenDevicesForCookingPlace(kKitchenPlace);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->macAddress, QStringLiteral("R1"));
  EXPECT_EQ(found[1]->type, QStringLiteral("POS_PRINTER"));
  EXPECT_TRUE(s._findKitchenDevicesForCookingPlace(QStringLiteral("cp2")).empty());
}

TEST_F(KitchenSendTest, APlaceThatPrintsNoTicketsGetsNothingYetItsLinesAreMarkedSent) {
  useDevices({relayBoxDevice(), registerDevice(QStringLiteral("R1"))});
  auto quiet = std::make_shared<sales::CookingPlace>();
  quiet->id = kKitchenPlace;
  quiet->printChecks = false;
  // Replaces the place from signIn under the same id. R1 still serves that place, so printChecks
  // alone keeps the ticket back, and the send goes on to mark the line and queue the operation.
  state->setCookingPlaces({quiet});
  auto check = makeKitchenCheck(QStringLiteral("Q-0"));
  check->productsOrdered = {kitchenLine(QStringLiteral("a"))};
  send(check);
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(check->productsOrdered[0]->sentToKitchen);
  EXPECT_EQ(queued(QStringLiteral("SEND_CHECK_TO_KITCHEN")), 1);
}

TEST_F(KitchenSendTest, ADeviceFailingMidSendStopsTheRestAndTheNextSendPrintsAgain) {
  useDevices({relayBoxDevice(), registerDevice(QStringLiteral("R1")), registerDevice(QStringLiteral("R2")),
              registerDevice(QStringLiteral("R3"))});
  script[QStringLiteral("R2")] = RelayKitchenAnswer::errorString;
  auto check = makeKitchenCheck(QStringLiteral("Q-1"));
  check->productsOrdered = {kitchenLine(QStringLiteral("a"))};
  send(check);

  auto got = receivedTo(QStringLiteral("/printKitchenCheck"));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].body["serialNumber"], "R1");
  EXPECT_EQ(got[1].body["serialNumber"], "R2");
  EXPECT_EQ(got[0].body["servingNumber"], nullptr);  // quick mode
  EXPECT_EQ(got[0].body["guestsNumber"], nullptr);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], QStringLiteral("Не удалось послать чек на принтер \"Касса R2\"!\n ЧЕК НЕ БЫЛ НАПЕЧАТАН!\n "
                                    "Проинформируйте сотрудников цеха и свяжитесь с администратором."));
  // R1 did print the ticket, but the line stays unsent because the send as a whole failed. The
  // next send therefore starts again at R1, which gets the same ticket a second time.
  EXPECT_FALSE(check->productsOrdered[0]->sentToKitchen);
  EXPECT_FALSE(check->sentToKitchenDateTime.has_value());
  EXPECT_FALSE(check->checkOperationNumber.has_value());
  EXPECT_EQ(queued(QStringLiteral("SEND_CHECK_TO_KITCHEN")), 0);
  EXPECT_FALSE(state->sendToKitchenLoading());

  script.clear();
  received.clear();
  send(check);
  got = receivedTo(QStringLiteral("/printKitchenCheck"));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].body["serialNumber"], "R1");
  EXPECT_TRUE(check->productsOrdered[0]->sentToKitchen);
}

TEST_F(KitchenSendTest, AFailedSendUndoesOnlyItsOwnMarks) {
  useDevices({relayBoxDevice(), registerDevice(QStringLiteral("R1"))});
  auto check = threeServings();
  const DateTime earlier = DateTime::local(2024, 3, 5, 11, 0, 0).toUtc();
  check->sentToKitchenDateTime = earlier;
  // Serving 2 prints, serving 3 fails.
  int calls = 0;
  // Takes the place of the fixture's handler: received stays empty here, and noteAnswer has to be
  // called by hand so that the clock driver sees each reply.
  relay.http().on("POST", QStringLiteral("/printKitchenCheck"), [&](const standin::HttpRequest&) {
    noteAnswer();
    return ++calls == 1 ? standin::jsonAnswer(Json{{"success", true}})
                        : standin::jsonAnswer(Json{{"errorString", "Крышка открыта"}});
  });
  send(check);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(check->servings[0]->sentToKitchen.value_or(false));   // sent before this attempt
  EXPECT_TRUE(check->servings[1]->sentToKitchen.value_or(false));   // printed by this attempt
  EXPECT_FALSE(check->servings[2]->sentToKitchen.value_or(false));  // failed
  EXPECT_TRUE(check->productsOrdered[0]->sentToKitchen);
  // Line b was printed with serving 2, yet its own mark does not survive the failure of serving 3;
  // the serving's mark does.
  EXPECT_FALSE(check->productsOrdered[1]->sentToKitchen);
  EXPECT_EQ(check->sentToKitchenDateTime, std::optional<DateTime>(earlier));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(queued(QStringLiteral("SEND_CHECK_TO_KITCHEN")), 0);
}

TEST_F(KitchenSendTest, RelayBoxRepliesDecideTheDevice) {
  struct Case {
    const char* name;
    RelayKitchenAnswer answer;
    const char* toldPrefix;  // empty: printed
  };
  // The refusal text needs an object with a filled errorString; an answer that is not an object, a
  // status 500 and silence are all told as a lost connection. In the silent case no answer is
  // noted, so runOnClock moves the clock in 2 s steps until the send gives up.
  const Case cases[] = {
      {"success", RelayKitchenAnswer::printed, ""},
      {"errorString null", RelayKitchenAnswer::nullErrorString, ""},
      {"errorString", RelayKitchenAnswer::errorString, "Не удалось послать чек на принтер"},
      // The relay transport reads an answer that is not an object as no reply.
      {"not an object", RelayKitchenAnswer::notJson, "Нет соединения с принтером"},
      {"status 500", RelayKitchenAnswer::status500, "Нет соединения с принтером"},
      {"silence", RelayKitchenAnswer::silence, "Нет соединения с принтером"},
  };
  useDevices({relayBoxDevice(), registerDevice(QStringLiteral("R1"))});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script[QStringLiteral("R1")] = c.answer;
    told.clear();
    auto check = makeKitchenCheck(QStringLiteral("Q-") + QString::fromLatin1(c.name));
    check->productsOrdered = {kitchenLine(QStringLiteral("a"))};
    send(check);
    const bool printed = QByteArray(c.toldPrefix).isEmpty();
    EXPECT_EQ(check->productsOrdered[0]->sentToKitchen, printed);
    if (printed) {
      EXPECT_TRUE(told.empty());
    } else {
      ASSERT_EQ(told.size(), 1u);
      EXPECT_TRUE(told[0].startsWith(QString::fromUtf8(c.toldPrefix))) << told[0].toStdString();
      EXPECT_TRUE(told[0].contains(QStringLiteral("\"Касса R1\"!\n ЧЕК НЕ БЫЛ НАПЕЧАТАН!\n Проинформируйте")));
    }
  }
}

TEST_F(KitchenSendTest, AnUnreachableRelayBoxIsToldAsARefusal) {
  auto box = relayBoxDevice();
  // Listening and closing again yields a port number on which nothing is listening, so the
  // connection to the box fails.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  box->port = closed.serverPort();
  closed.close();
  useDevices({box, registerDevice(QStringLiteral("R1"))});
  auto check = makeKitchenCheck(QStringLiteral("Q-2"));
  check->productsOrdered = {kitchenLine(QStringLiteral("a"))};
  send(check);
  ASSERT_EQ(told.size(), 1u);
  // A failed connection to the box is told with the refusal text, unlike a box that takes the
  // command and stays silent.
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("Не удалось послать чек на принтер \"Касса R1\"")));
  EXPECT_FALSE(check->productsOrdered[0]->sentToKitchen);
}

TEST_F(KitchenSendTest, OnlyTheLastRelayBoxOfTheTerminalsOrganizationGetsTheCommand) {
  standin::RelayBoxStandIn first;
  int firstCalls = 0;
  ASSERT_NE(first.start(), 0);
  // Answers with an error, so a command that came here would fail the send as well as raise
  // firstCalls.
  first.http().on("POST", QStringLiteral("/printKitchenCheck"), [&](const standin::HttpRequest&) {
    ++firstCalls;
    noteAnswer();
    return standin::jsonAnswer(Json{{"errorString", "Нет бумаги"}});
  });
  auto firstBox = relayBoxDevice();
  firstBox->port = first.port();
  auto otherOrganization = relayBoxDevice(QStringLiteral("org2"));
  otherOrganization->port = first.port();
  // The box of org2 stands last in the list but belongs to another organization; of the two boxes
  // of org1 the later one, the fixture's relay, is used. Both wrong choices lead to the port of
  // first, so one counter covers them.
  useDevices({firstBox, relayBoxDevice(), otherOrganization, registerDevice(QStringLiteral("R1"))});
  auto check = makeKitchenCheck(QStringLiteral("Q-3"));
  check->productsOrdered = {kitchenLine(QStringLiteral("a"))};
  send(check);
  EXPECT_EQ(firstCalls, 0);
  EXPECT_EQ(receivedTo(QStringLiteral("/printKitchenCheck")).size(), 1u);
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(check->productsOrdered[0]->sentToKitchen);
}

TEST_F(KitchenSendTest, ChannelRegistersGetTheirMethodAndAFailingChannelIsTold) {
  auto atol = registerDevice(QStringLiteral("A1"));
  atol->bluetoothMacAddress = QStringLiteral("00:11:22:33:44:55");
  auto shtrikh = registerDevice(QStringLiteral("S1"), QStringLiteral("SHTRIKH"));
  shtrikh->ipAddress = QStringLiteral("127.0.0.1");
  shtrikh->port = 7778;
  useDevices({relayBoxDevice(), atol, shtrikh});
  // The cast is there to reach channelCall; static_cast makes no check at run time, so the state's
  // host really has to be of this type.
  auto& host = static_cast<StateKitchenSendHost&>(state->kitchenSendHost());
  std::vector<std::pair<QString, Json>> calls;
  // These calls do not report to noteAnswer, so the clock driver goes on after its idle time. The
  // arguments are taken by value and live in the coroutine.
  host.channelCall = [&calls](QString method, Json arguments) -> QCoro::Task<std::optional<QString>> {
    calls.emplace_back(method, arguments);
    co_return QStringLiteral("{\"success\":true}");
  };
  auto check = makeKitchenCheck(QStringLiteral("Q-4"));
  check->productsOrdered = {kitchenLine(QStringLiteral("a"))};
  send(check);
  EXPECT_TRUE(received.empty());  // nothing through the relay box
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first, QStringLiteral("printKitchenCheck"));
  EXPECT_EQ(calls[0].second.size(), 24u);
  EXPECT_EQ(std::prev(calls[0].second.end()).key(), "bluetoothMacAddress");
  EXPECT_EQ(calls[0].second["bluetoothMacAddress"], "00:11:22:33:44:55");
  EXPECT_EQ(calls[1].first, QStringLiteral("printKitchenCheckStrikh"));
  EXPECT_FALSE(calls[1].second.contains("bluetoothMacAddress"));
  EXPECT_EQ(calls[1].second["fiscalIp"], "127.0.0.1");
  EXPECT_EQ(calls[1].second["fiscalPort"], 7778);

  // A reply that is not an object is a refusal.
  host.channelCall = [](QString, Json) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("OK"); };
  // Takes back the marks of the send that succeeded, so that the next one finds the line unsent
  // again.
  check->productsOrdered[0]->sentToKitchen = false;
  check->sentToKitchenDateTime.reset();
  send(check);
  // One text, although two registers were due: the failure at A1 ends the send before S1.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("Не удалось послать чек на принтер \"Касса A1\"")));
  told.clear();

  // Without a host the channel call fails: the waiter hears of it.
  host.channelCall = nullptr;
  check->productsOrdered[0]->sentToKitchen = false;
  check->sentToKitchenDateTime.reset();
  send(check);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("Не удалось послать чек на принтер \"Касса A1\"")));
  EXPECT_FALSE(check->productsOrdered[0]->sentToKitchen);
}

TEST_F(KitchenSendTest, NoSignedInStaffMemberIsARegisterFailure) {
  useDevices({relayBoxDevice(), registerDevice(QStringLiteral("R1"))});
  auto check = makeKitchenCheck(QStringLiteral("Q-5"));
  check->productsOrdered = {kitchenLine(QStringLiteral("a"))};
  // printForCookingPlaces is called directly to see the error it returns. The failure comes before
  // a command leaves, so received stays empty while the waiter still gets the refusal text.
  state->setAuthenticatedStaffMember(nullptr);
  kitchen::KitchenSend s(state->kitchenSendHost(), check);
  const auto answer = runOnClock(s.printForCookingPlaces(check->productsOrdered));
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(kitchen::isPrintError(*answer));
  EXPECT_TRUE(received.empty());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("Не удалось послать чек на принтер")));
}

TEST_F(KitchenSendTest, ServingCallPrintsTheServingsLinesAgain) {
  useDevices({relayBoxDevice(), registerDevice(QStringLiteral("R1"))});
  auto check = threeServings();
  // servings[1] is serving 2; the second person makes its guestsNumber 2.
  check->servings[1]->tablePersonsNumbers->push_back(sales::Number(qint64(2)));
  check->productsOrdered[1]->sentToKitchen = true;
  runVoidTask(state->setCurrentCheck(check));
  kitchen::KitchenSend s(state->kitchenSendHost(), check);
  const auto answer = runOnClock(s.printKitchenNotifications(check->servings[1], 2));
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->has_value());
  const auto got = receivedTo(QStringLiteral("/printKitchenNotification"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].body["notificationTitle"], "ГОТОВИТЬ ПОДАЧУ!");
  EXPECT_EQ(got[0].body["servingNumber"], 2);
  EXPECT_EQ(got[0].body["guestsNumber"], 2);
  EXPECT_EQ(linesOf(got[0]).size(), 1u);
  // An empty serving prints nothing and counts as success.
  const auto empty = runOnClock(s.printKitchenNotifications(serving(7, false), 1));
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(empty->has_value());
  // Still the one notification from before: serving 7 has no lines in the check.
  EXPECT_EQ(receivedTo(QStringLiteral("/printKitchenNotification")).size(), 1u);
}


TEST_F(KitchenSendTest, AReservationTicketIsFilledFromThePrintedCheck) {
  useDevices({relayBoxDevice(), registerDevice(QStringLiteral("R1"))});
  auto current = makeKitchenCheck(QStringLiteral("CUR-1"));
  // Key 1 holds 5 in the current check and 2 in the preorder, so the printed number shows which
  // check filled the ticket.
  current->constructorQuantityMap = std::make_shared<Json>(Json{{"1", 5}});
  runVoidTask(state->setCurrentCheck(current));
  auto preorder = makeKitchenCheck(QStringLiteral("reservation_r1"));
  preorder->checkHumanName = QStringLiteral("77");
  preorder->constructorQuantityMap = std::make_shared<Json>(Json{{"1", 2}});
  auto part = kitchenLine(QStringLiteral("a"), 1, 1);
  part->constructorId = QStringLiteral("1");
  preorder->productsOrdered = {part};
  // With true the ticket is filled from the check passed in, and its checkHumanName becomes the
  // reservation number.
  kitchen::KitchenSend s(state->kitchenSendHost(), preorder, true);
  const auto answer = runOnClock(s.printForCookingPlaces(preorder->productsOrdered, 1, 1));
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->has_value());
  const auto got = receivedTo(QStringLiteral("/printKitchenCheck"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].body["checkTechnicalName"], "reservation_r1");
  EXPECT_EQ(got[0].body["reservationNumber"], "77");
  EXPECT_EQ(got[0].body["constructorQuantityMap"], (Json{{"1", 2}}));

  // Outside reservation mode the terminal's current check fills it, without a reservation number.
  received.clear();
  kitchen::KitchenSend plain(state->kitchenSendHost(), preorder);
  runOnClock(plain.printForCookingPlaces(preorder->productsOrdered, 1, 1));
  const auto again = receivedTo(QStringLiteral("/printKitchenCheck"));
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].body["checkTechnicalName"], "CUR-1");
  EXPECT_TRUE(again[0].body["reservationNumber"].is_null());
}

}  // namespace
}  // namespace zelmora::testing
