#include "references/references_cloud_fixture.h"

#include "services/references/terminal_pin.h"
#include "utils/debug_log.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>

#include <qcoro/qcorotask.h>

namespace zelmora::testing {
namespace {

namespace demo = standin::demo;

class ReferencesMendsTest : public ReferencesCloudTest {
 protected:
  // A payment-method load whose answer takes 300 ms, so the test can act while it is in flight.
  QCoro::Task<void> startSlowPaymentMethodsLoad() {
    const demo::Json body{{"paymentMethods", demo::rows("paymentMethods")}};
    mobile.http().queue("GET", QStringLiteral("/paymentMethod"),
                        standin::HttpAnswer{200, {{"Content-Type", "application/json"}},
                                            QByteArray::fromStdString(body.dump()), 300});
    // The caller gets the unfinished task and has to run it to its end. A QCoro task starts at the
    // call and suspends at its first wait, so the request can go out before the test awaits the
    // task.
    return state->loadPaymentMethods(info());
  }
};

TEST_F(ReferencesMendsTest, HashIsNotStoredWhenTheListCouldNotBeWritten) {
  auto task = startSlowPaymentMethodsLoad();
  // One request seen means the load has started and is waiting for its answer. Closing the box
  // after the 300 ms instead would let the list be written.
  ASSERT_TRUE(waitUntil([&] { return requests("/paymentMethod") == 1; }));
  ASSERT_TRUE(runVoidTask(store->closeBox(QStringLiteral("dataBox"))));
  bool raised = false;
  try {
    runVoidTask(std::move(task));
  } catch (const std::exception&) {
    raised = true;
  }
  EXPECT_TRUE(raised);
  EXPECT_FALSE(stored("paymentMethodsHash"));
  EXPECT_EQ(state->runningJobCount(), 0);
}

TEST_F(ReferencesMendsTest, TerminalStaffAnswerWithoutItsListIsAFailure) {
  ASSERT_TRUE(runVoidTask(state->loadStaffData(info())));
  const std::size_t before = state->getStaffDataForTerminal().size();
  // With an empty first load, before would be 0 and a lost list would still compare equal below.
  ASSERT_GT(before, 0u);
  // Two shapes of one gap: the key absent, and the key present with null. Neither may be read as
  // an empty list, which would replace the entries already held.
  for (const char* body : {R"({"statusCode":200})", R"({"staffDataForTerminal":null})"}) {
    SCOPED_TRACE(body);
    mobile.http().queue("GET", QStringLiteral("/staffForTerminal"), standin::HttpAnswer::json(body));
    ASSERT_TRUE(runVoidTask(state->loadStaffData(withNewStaffHash())));
    EXPECT_EQ(state->getStaffDataForTerminal().size(), before);  // offline PIN sign-in still works
    EXPECT_FALSE(stored("staffHash"));                            // and the next pass asks again
    EXPECT_TRUE(state->findTerminalStaffEntryByPin(QString::fromLatin1(demo::cashier.pin)));
  }
}

TEST_F(ReferencesMendsTest, PaymentMethodsSortWithOrderFirstThenByName) {
  struct Row {
    const char* name;
    std::optional<double> order;
  };
  struct Case {
    const char* title;
    std::vector<Row> rows;
    QStringList expected;
  };
  // Rows with an order come first, ascending, whatever their names: Ю with 1 and Я with 3 lead,
  // then А, Б, В follow by name. In the last case 2, 2.5 and 10 compare as numbers; as text, 10
  // would come first.
  const Case cases[] = {
      {"by order", {{"Наличные", 2}, {"Карта", 1}}, {"Карта", "Наличные"}},
      {"ordered first, the rest by name",
       {{"Б", std::nullopt}, {"Я", 3}, {"А", std::nullopt}, {"Ю", 1}, {"В", std::nullopt}},
       {"Ю", "Я", "А", "Б", "В"}},
      {"no orders", {{"Карта", std::nullopt}, {"Бонусы", std::nullopt}}, {"Бонусы", "Карта"}},
      {"integer and real orders", {{"b", 2.5}, {"a", 2}, {"c", 10}}, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    demo::Json rows = demo::Json::array();
    int n = 0;
    for (const Row& r : c.rows) {
      demo::Json row{{"_id", "pm" + std::to_string(n++)}, {"name", r.name}, {"technicalName", "cash"}};
      if (r.order) {
        // Whole values are written as JSON integers, so the last case mixes the integers 2 and 10
        // with the real 2.5.
        if (*r.order == double(qint64(*r.order))) {
          row["order"] = qint64(*r.order);
        } else {
          row["order"] = *r.order;
        }
      }
      rows.push_back(row);
    }
    box("dataBox").putJson(store::Key("paymentMethods"), rows);
    // The stored hash equals the one passed to the load, so the rows just put in the box are used
    // and no HTTP answer is queued.
    put("paymentMethodsHash", "same");
    ASSERT_TRUE(runVoidTask(state->loadPaymentMethods(withHash("latestPaymentMethodsHash", "same"))));
    QStringList names;
    for (const auto& m : state->getPaymentMethods()) names << m->name;
    EXPECT_EQ(names, c.expected);
  }
}

TEST_F(ReferencesMendsTest, EveryListComesBackAfterSignOutAndANewSignIn) {
  ASSERT_TRUE(loadAll(info()));
  ASSERT_TRUE(allFilled());

  // Sign-out: the session clears the data box; this area empties its lists and forgets its hashes.
  state->_clearAreasOnSignOut();
  const store::Write cleared = box("dataBox").clear();
  // The clear finishes later than its call. A second load started before that could have its new
  // lists wiped.
  ASSERT_TRUE(waitUntil([&] { return cleared.isDone(); }));
  EXPECT_TRUE(state->organizations().empty());
  EXPECT_TRUE(state->businessUnits().empty());
  EXPECT_TRUE(state->devices().empty());
  EXPECT_TRUE(state->staffMembers().empty());
  EXPECT_TRUE(state->paymentMethods().empty());
  EXPECT_TRUE(state->translations().empty());
  // These keys live in a box other than the one just cleared, so it is _clearAreasOnSignOut that
  // must remove them. The second load brings the same hashes: one left here would match, and its
  // list would be looked for in the emptied "dataBox".
  for (const char* key : {"organizationsHash", "businessUnitsHash", "devicesHash", "staffHash", "staffMembersHash",
                          "staffDataForTerminal", "translationsHash", "paymentMethodsHash"}) {
    EXPECT_FALSE(box("cloudInformationBox").containsKey(store::Key(key))) << key;
  }

  // The same terminal signs in again (same cloud, same hashes).
  ASSERT_TRUE(loadAll(info()));
  EXPECT_TRUE(allFilled());
}

TEST_F(ReferencesMendsTest, AnswerOfTheOldSessionIsDroppedAfterSignOut) {
  auto task = startSlowPaymentMethodsLoad();
  ASSERT_TRUE(waitUntil([&] { return requests("/paymentMethod") == 1; }));
  // Sign-out falls between request and answer. The task still ends without an exception, but its
  // answer may reach neither the state, nor the hash, nor the box.
  state->_clearAreasOnSignOut();
  ASSERT_TRUE(runVoidTask(std::move(task)));
  EXPECT_TRUE(state->paymentMethods().empty());
  EXPECT_FALSE(stored("paymentMethodsHash"));
  EXPECT_TRUE(box("dataBox").getJson(store::Key("paymentMethods")).is_null());
}

TEST_F(ReferencesMendsTest, TerminalPinsAreKeptOnlyAsSaltedHashes) {
  // Created before the load, so the lines checked at the end cover both the staff answer and the
  // PIN searches.
  DebugLogCapture log;
  ASSERT_TRUE(runVoidTask(state->loadStaffData(info())));
  const demo::Json list = state->getStaffDataForTerminal();
  ASSERT_EQ(list.size(), demo::rows("staffMembers").size());
  QSet<QString> hashes;
  for (const demo::Json& entry : list) {
    EXPECT_FALSE(entry.contains("terminalCode"));
    ASSERT_TRUE(entry.contains("terminalCodeHash"));
    hashes.insert(QString::fromStdString(entry.at("terminalCodeHash").get<std::string>()));
  }
  EXPECT_EQ(hashes.size(), qsizetype(list.size()));  // salted: no two alike

  struct Case {
    const char* pin;
    const char* staffId;  // nullptr: no match
  };
  const Case cases[] = {{demo::cashier.pin, demo::cashier.id},
                        {demo::waiter.pin, demo::waiter.id},
                        {demo::manager.pin, demo::manager.id},
                        {"0000", nullptr},
                        {"111", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pin);
    const auto entry = state->findTerminalStaffEntryByPin(QString::fromLatin1(c.pin));
    if (!c.staffId) {
      EXPECT_FALSE(entry);
      continue;
    }
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->at("_id"), c.staffId);
    EXPECT_FALSE(entry->contains("terminalCodeHash"));
  }

  // Neither PINs nor the token reach the log.
  for (const QString& line : log.lines()) {
    EXPECT_FALSE(line.contains(QString::fromLatin1(demo::terminalToken))) << line.toStdString();
    for (const auto* s : {&demo::cashier, &demo::waiter, &demo::manager, &demo::courier}) {
      EXPECT_FALSE(line.contains(QString::fromLatin1(s->pin))) << line.toStdString();
    }
  }
}

TEST_F(ReferencesMendsTest, PinChecksOfOlderListsAndOddEntries) {
  const QString hashed = references::hashTerminalPin(QStringLiteral("4321"));
  struct Case {
    const char* title;
    demo::Json entry;
    bool matches;
  };
  // Clear text matches only as a string: the number 4321 has the same digits as the PIN and is
  // still refused. An unknown scheme or an entry with neither key gives false, not an exception.
  const Case cases[] = {
      {"hash", {{"terminalCodeHash", hashed.toStdString()}}, true},
      {"clear text of an older list", {{"terminalCode", "4321"}}, true},
      {"a number never matches", {{"terminalCode", 4321}}, false},
      {"other scheme", {{"terminalCodeHash", "md5$1$00$00"}}, false},
      {"no PIN", demo::Json::object(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(references::terminalPinMatches(c.entry, QStringLiteral("4321")), c.matches);
  }
  // Tokens an entry may carry are not stored.
  const demo::Json safe = references::protectTerminalStaffList(
      demo::Json::array({{{"_id", "s"}, {"terminalCode", "1"}, {"staffToken", "t"}, {"internalApiToken", "x"}}}));
  EXPECT_FALSE(safe[0].contains("staffToken"));
  EXPECT_FALSE(safe[0].contains("internalApiToken"));
  EXPECT_FALSE(safe[0].contains("terminalCode"));
}

// Lists stored before keep their PINs: a hash is the standard PBKDF2 with HMAC-SHA-256 (Qt's own derivation here),
// both ways, for short, long (over one hash block) and Cyrillic PINs, and for one or many iterations.
TEST_F(ReferencesMendsTest, PinHashesAreTheStandardDerivationBothWays) {
  struct Case {
    QString pin;
    int iterations;
  };
  // The 70 nines take 70 bytes against SHA-256's block of 64, and HMAC hashes a key longer than
  // its block first. The Cyrillic PIN is 13 bytes in UTF-8, so deriving from UTF-16 instead would
  // give another hash.
  const Case cases[] = {{QStringLiteral("4321"), 1000},
                        {QStringLiteral("0"), 1},
                        {QStringLiteral("0000"), 2},
                        {QStringLiteral("пин-код"), 1000},
                        {QString(70, u'9'), 3}};
  const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pin.toStdString());
    const QByteArray standard =
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, c.pin.toUtf8(), salt, c.iterations, 32);
    // Four fields parted by $: scheme, iteration count, salt and hash, the last two in hex. The 32
    // derived bytes become 64 hex digits.
    const QString stored = QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                               .arg(c.iterations)
                               .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(standard.toHex()));
    const demo::Json entry{{"terminalCodeHash", stored.toStdString()}};
    EXPECT_TRUE(references::terminalPinMatches(entry, c.pin));
    EXPECT_FALSE(references::terminalPinMatches(entry, c.pin + u'1'));
    // A hash made now checks out with the standard derivation.
    const QStringList parts = references::hashTerminalPin(c.pin).split(u'$');
    // Count and salt are read from the string itself, so the check holds whatever values new
    // hashes use.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, c.pin.toUtf8(),
                                                 QByteArray::fromHex(parts[2].toLatin1()), parts[1].toInt(), 32)
                  .toHex(),
              parts[3].toLatin1());
  }
}

}  // namespace
}  // namespace zelmora::testing
