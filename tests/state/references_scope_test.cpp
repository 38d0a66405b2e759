/*
 * Checks that cached settings lists, with the device list as the example, are used only for the
 * sign-in they were fetched under. SettingsScope describes that sign-in from cloudInformationBox,
 * SettingsCache keeps rows with their scope and hash in dataBox, and SettingsRepository refreshes
 * or restores a list through a ScopedList bound to the state. The tests steer the timing with
 * gates: a refresh is started, the sign-in or another refresh changes things, and then the gate
 * lets the cloud answer through. The stored devicesHash tells whether an answer was really
 * applied.
 */
#include "support/app_state_fixture.h"

#include "services/cloud/http_types.h"
#include "services/references/settings_cache.h"
#include "services/references/settings_repository.h"
#include "services/references/settings_scope.h"
#include "utils/async_lock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::testing {
namespace {

using references::ScopedList;
using references::SettingsRepository;
using references::SettingsScope;

class ReferencesScopeTest : public AppStateFixture {
 protected:
  void put(const char* key, const Json& value) { box("cloudInformationBox").putJson(store::Key(key), value); }
  // Writes a full terminal sign-in. Calling it again with the default token also puts back values
  // that a test has changed.
  void signInTerminal(const char* token = "abc") {
    put("cloudPrefix", "demo");
    put("terminalToken", token);
    put("terminalId", "t1");
    put("terminalOrganization", "o1");
  }
  // The default prefix and organization match signInTerminal(), so a row built from an id alone is
  // accepted; a case overrides just the part it wants refused.
  static Json row(const char* id, const char* prefix = "demo", const char* organization = "o1") {
    return Json{{"_id", id}, {"cloudPrefix", prefix}, {"type", "POS_PRINTER"}, {"organizationId", organization}};
  }
  static Json answer(Json rows) { return Json{{"statusCode", 200}, {"devices", std::move(rows)}}; }

  // The device list of the state, through the cache's binding.
  ScopedList devices() {
    // Both callbacks go through this fixture's state at the time they are called, so the binding
    // must not be used after the fixture is gone.
    return references::scopedList<sales::PrinterDevice>(
        QStringLiteral("devices"), [](const Json& r) { return sales::PrinterDevice::fromRow(r); },
        [this]() -> const DeviceList& { return state->devices(); },
        [this](DeviceList list) { state->setDevices(std::move(list)); });
  }
  QStringList deviceIds() const {
    QStringList ids;
    for (const auto& d : state->devices()) ids << d->id.value_or(QString());
    return ids;
  }
  // Anything but a string, such as the null of a key that is not there, counts as no hash.
  std::optional<QString> storedHash() const {
    const Json v = store->box(QStringLiteral("cloudInformationBox"))->getJson(store::Key("devicesHash"));
    return v.is_string() ? std::optional<QString>(qs(v.get<std::string>())) : std::nullopt;
  }

  // The gate and reply are parameters taken by value, so the coroutine keeps its own copies while
  // it is suspended. Captures of a lambda that was itself the coroutine would end with the lambda
  // object.
  static QCoro::Task<Json> gated(std::shared_ptr<cloud::Gate> gate, Json reply) {
    co_await gate->wait();
    co_return reply;
  }
  // An absent hash deletes the key instead of storing a null. The box is held as a plain pointer
  // and must outlive the write.
  static QCoro::Task<void> storeHash(store::Box* box, std::optional<QString> hash) {
    if (hash) {
      co_await box->safePut(store::Key("devicesHash"), store::Value::fromJson(Json(u8(*hash))));
    } else {
      co_await box->safeDelete(store::Key("devicesHash"));
    }
  }
  static QCoro::Task<Json> immediate(std::shared_ptr<bool> asked, Json reply) {
    *asked = true;
    co_return reply;
  }

  // A refresh whose cloud answer waits for `gate`.
  QCoro::Task<void> refresh(SettingsRepository& repo, std::shared_ptr<cloud::Gate> gate, Json reply,
                            std::optional<QString> wanted = QStringLiteral("h1")) {
    store::Box* hashes = &box("cloudInformationBox");
    // The generation is passed as a function, not a number, so the refresh can read it again after
    // the wait and notice a change made meanwhile.
    return repo.refresh(
        devices(), wanted, [gate, reply] { return gated(gate, reply); }, false,
        [hashes](std::optional<QString> hash) { return storeHash(hashes, std::move(hash)); },
        [this] { ++failures; }, [this] { return generation; });
  }

  // Counts calls of the failure callback. A dropped stale answer must leave it at 0.
  int failures = 0;
  // Stands for the catalog's state during a refresh; raising it while the cloud answer is pending
  // makes that answer stale.
  qint64 generation = 0;
};

TEST_F(ReferencesScopeTest, KeyTextOfATerminalSignIn) {
  signInTerminal();
  const auto scope = SettingsScope::current();
  ASSERT_TRUE(scope);
  // The key is compared as exact text, so field names and their order count. The token appears as
  // the SHA-256 hex digest of abc, never in plain form.
  EXPECT_EQ(scope->key(),
            QStringLiteral(R"({"cloudPrefix":"demo","token":"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad","terminalId":"t1","organizationId":"o1"})"));
}

TEST_F(ReferencesScopeTest, ScopeNeedsPrefixAndTokenAndTakesTheTerminalTokenFirst) {
  struct Case {
    const char* name;
    // A null means that the key is left out of the box, which differs from storing a value without
    // text.
    Json cloudPrefix, terminalToken, staffToken;
    bool hasScope;
    bool terminal;
  };
  const Case cases[] = {
      {"terminal", "demo", "abc", "staff", true, true},
      {"staff only", "demo", nullptr, "abc", true, false},
      {"no prefix", nullptr, "abc", nullptr, false, false},
      {"empty prefix", "", "abc", nullptr, false, false},
      {"empty terminal token does not fall back", "demo", "", "abc", false, false},
      {"no token", "demo", nullptr, nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case stored; a leftover terminal token would otherwise win over the
    // staff token.
    for (const char* key : {"cloudPrefix", "terminalToken", "staffToken"}) box("cloudInformationBox").remove(store::Key(key));
    put("terminalId", "t1");
    put("terminalOrganization", "o1");
    if (!c.cloudPrefix.is_null()) put("cloudPrefix", c.cloudPrefix);
    if (!c.terminalToken.is_null()) put("terminalToken", c.terminalToken);
    if (!c.staffToken.is_null()) put("staffToken", c.staffToken);
    const auto scope = SettingsScope::current();
    ASSERT_EQ(scope.has_value(), c.hasScope);
    // Cases without a scope end here, since the checks below dereference it.
    if (!scope) continue;
    // In the first case the staff token is different text, so the digest of abc also proves that
    // the terminal token was taken.
    EXPECT_EQ(scope->tokenDigest, references::sha256Hex(QStringLiteral("abc")));
    // Both ids are in the box for every case, yet a scope made from a staff token carries neither.
    EXPECT_EQ(scope->terminalId.has_value(), c.terminal);
    EXPECT_EQ(scope->organizationId.has_value(), c.terminal);
    if (!c.terminal) {
      EXPECT_TRUE(scope->key().endsWith(QStringLiteral(R"("terminalId":null,"organizationId":null})")));
    }
  }
}

TEST_F(ReferencesScopeTest, RowsAcceptedOnlyForTheScope) {
  struct Case {
    const char* name;
    QString list;
    Json rows;
    bool terminal;
    bool accepted;
  };
  // One unfit row refuses the whole list: a is fine, but b from another cloud makes the answer
  // false. The organization is compared for devices and taps, not for the organizations list, and
  // only when the scope has an organization.
  const Case cases[] = {
      {"empty list", "devices", Json::array(), true, true},
      {"not a list", "devices", Json::object(), true, false},
      {"own rows", "devices", Json::array({row("a"), row("b")}), true, true},
      {"other cloud", "devices", Json::array({row("a"), row("b", "other")}), true, false},
      {"repeated id", "organizations", Json::array({row("a"), row("a")}), true, false},
      {"empty id", "organizations", Json::array({row("")}), true, false},
      {"element not a map", "organizations", Json::array({"a"}), true, false},
      {"device of another organization", "devices", Json::array({row("a"), row("b", "demo", "o2")}), true, false},
      {"tap of another organization", "taps", Json::array({row("a", "demo", "o2")}), true, false},
      {"organizations are not tested by organization", "organizations", Json::array({row("a", "demo", "o2")}), true,
       true},
      {"staff sign-in tests no organization", "devices", Json::array({row("a", "demo", "o2")}), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scope is built by hand, so no sign-in in the box takes part. The base form is a staff
    // scope; the terminal cases add both ids.
    SettingsScope scope{QStringLiteral("demo"), QStringLiteral("d"), std::nullopt, std::nullopt};
    if (c.terminal) {
      scope.terminalId = QStringLiteral("t1");
      scope.organizationId = QStringLiteral("o1");
    }
    EXPECT_EQ(scope.acceptsRows(c.list, c.rows), c.accepted);
  }
}

TEST_F(ReferencesScopeTest, AnswersAcceptedOnlyWithStatus200AndNoError) {
  const SettingsScope scope{QStringLiteral("demo"), QStringLiteral("d"), QStringLiteral("t1"), QStringLiteral("o1")};
  // The row itself fits the scope, so the refusals below come from the envelope: a status other
  // than 200 or none, an error that is not null, a missing list, or an answer that is not a map.
  const Json rows = Json::array({row("a")});
  EXPECT_TRUE(scope.acceptsResponse(QStringLiteral("devices"), answer(rows)));
  EXPECT_TRUE(scope.acceptsResponse(QStringLiteral("devices"), Json{{"statusCode", 200}, {"error", nullptr}, {"devices", rows}}));
  EXPECT_FALSE(scope.acceptsResponse(QStringLiteral("devices"), Json{{"statusCode", 200}, {"error", "X"}, {"devices", rows}}));
  EXPECT_FALSE(scope.acceptsResponse(QStringLiteral("devices"), Json{{"statusCode", 201}, {"devices", rows}}));
  EXPECT_FALSE(scope.acceptsResponse(QStringLiteral("devices"), Json{{"devices", rows}}));
  EXPECT_FALSE(scope.acceptsResponse(QStringLiteral("devices"), Json{{"statusCode", 200}}));
  EXPECT_FALSE(scope.acceptsResponse(QStringLiteral("devices"), Json::array()));
}

TEST_F(ReferencesScopeTest, StaleAnswersAreDroppedWithoutFailure) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // Each change touches one thing that an answer depends on, and it is made while that answer is
  // still on its way.
  const Case cases[] = {
      {"other token", [this] { put("terminalToken", "new"); }},
      {"other organization", [this] { put("terminalOrganization", "o2"); }},
      {"signed out", [this] { box("cloudInformationBox").remove(store::Key("terminalToken")); }},
      {"catalog reset", [this] { ++generation; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the change of the case before. The cache entry and the list are cleared below for the
    // same reason, so whatever is found at the end came from this refresh.
    signInTerminal();
    generation = 0;
    failures = 0;
    box("dataBox").remove(store::Key("settings:devices"));
    state->setDevices({});
    SettingsRepository repo;
    auto gate = std::make_shared<cloud::Gate>();
    auto task = refresh(repo, gate, answer(Json::array({row("late")})));
    // QCoro tasks begin running when called, so the refresh already waits at the gate here. The
    // change therefore falls between the request and its answer.
    c.change();
    gate->open();
    ASSERT_TRUE(runVoidTask(std::move(task)));
    EXPECT_TRUE(state->devices().empty());
    // The late row must reach neither the list nor the cache, and no hash may be stored, or a
    // later refresh could take the dropped answer as current.
    EXPECT_TRUE(box("dataBox").getJson(store::Key("settings:devices")).is_null());
    EXPECT_FALSE(storedHash());
    EXPECT_EQ(failures, 0);
  }
}

TEST_F(ReferencesScopeTest, OnlyTheNewerOfTwoOverlappingRefreshesApplies) {
  signInTerminal();
  SettingsRepository repo;
  auto first = std::make_shared<cloud::Gate>();
  auto second = std::make_shared<cloud::Gate>();
  auto older = refresh(repo, first, answer(Json::array({row("old")})), QStringLiteral("h1"));
  auto newer = refresh(repo, second, answer(Json::array({row("new")})), QStringLiteral("h2"));
  // The answers arrive in reverse: h2 is applied first, then the answer of the older request comes
  // in. Going by arrival instead of start order would leave the row old and hash h1 behind.
  second->open();
  ASSERT_TRUE(runVoidTask(std::move(newer)));
  first->open();
  ASSERT_TRUE(runVoidTask(std::move(older)));
  EXPECT_EQ(deviceIds(), QStringList{QStringLiteral("new")});
  EXPECT_EQ(storedHash(), QStringLiteral("h2"));
  EXPECT_EQ(failures, 0);
}

TEST_F(ReferencesScopeTest, MatchingHashAnswersFromTheCacheUnlessAWriteRuns) {
  signInTerminal();
  SettingsRepository repo;
  auto open = std::make_shared<cloud::Gate>();
  open->open();
  // Fills the cache under the default hash h1, which the next refresh asks for again.
  ASSERT_TRUE(runVoidTask(refresh(repo, open, answer(Json::array({row("a")})))));
  const Json entry = box("dataBox").getJson(store::Key("settings:devices"));
  EXPECT_EQ(entry.at("hash"), "h1");
  EXPECT_EQ(entry.at("scope"), u8(SettingsScope::current()->key()));

  // Same hash: no cloud call; the gate that never opens proves it.
  state->setDevices({});
  auto never = std::make_shared<cloud::Gate>();
  ASSERT_TRUE(runVoidTask(refresh(repo, never, answer(Json::array()))));
  EXPECT_EQ(deviceIds(), QStringList{QStringLiteral("a")});

  // While a cache write runs the cloud is asked even with the same hash.
  auto held = std::make_shared<AsyncLock::Guard>(*runTask(references::SettingsCache::storageLock(box("dataBox")).lock()));
  auto asked = std::make_shared<bool>(false);
  auto task = repo.refresh(
      devices(), QStringLiteral("h1"),
      [asked] { return immediate(asked, Json{{"statusCode", 200}, {"devices", Json::array()}}); }, false,
      [hashes = &box("cloudInformationBox")](std::optional<QString> h) { return storeHash(hashes, std::move(h)); },
      [] {}, [] { return qint64(0); });
  // Checked before the lock is released: the cloud request must go out without waiting for the
  // write.
  EXPECT_TRUE(*asked);
  // The refresh needs this lock to store its answer, so it has to be free before the task is
  // awaited.
  held->release();
  ASSERT_TRUE(runVoidTask(std::move(task)));
  EXPECT_TRUE(state->devices().empty());  // an accepted empty answer empties the list
}

// A write still on its way when its store goes is never answered: the refresh that waits for it
// stays where it is, and nothing it held may hold the next store's refreshes (the devices step
// of every later full pass of the process waited for it).
TEST_F(ReferencesScopeTest, ARefreshWhoseStoreWentMidWriteHoldsNothingOfTheNextStore) {
  // The request answers at once, so a refresh started this way gets as far as writing its rows
  // before the call returns. The flag shows that the cloud was really asked.
  const auto refreshNow = [this](SettingsRepository& repo, std::shared_ptr<bool> asked) {
    return repo.refresh(
        devices(), QStringLiteral("h1"), [asked] { return immediate(asked, answer(Json::array({row("a")}))); }, true,
        [hashes = &box("cloudInformationBox")](std::optional<QString> h) { return storeHash(hashes, std::move(h)); },
        [this] { ++failures; }, [this] { return generation; });
  };
  signInTerminal();
  {
    SettingsRepository repo;
    auto asked = std::make_shared<bool>(false);
    QCoro::Task<void> cut = refreshNow(repo, asked);  // its rows' write is on its way
    ASSERT_TRUE(*asked);
    // The state goes before the store whose boxes it reads. The refresh is deliberately not
    // awaited, because its write will get no answer.
    state.reset();
    store.reset();
  }
  QTemporaryDir next;
  ASSERT_TRUE(next.isValid());
  store = std::make_unique<store::Store>(next.path());
  // The new store and state take the place of the old ones as instances, and the boxes are opened
  // before signInTerminal() writes to them.
  store::Store::setInstance(store.get());
  cloud::setDefaultCloudKeyValues(nullptr);
  ASSERT_TRUE(runVoidTask(store::StorageCleanup::openBoxes(*store)));
  state = std::make_unique<AppStateModel>();
  AppStateModel::setInstance(state.get());
  signInTerminal();

  // Repository, store and state are all new, so anything that still blocked this refresh would
  // have to live outside them, such as a lock kept for the whole process.
  SettingsRepository repo;
  auto asked = std::make_shared<bool>(false);
  ASSERT_TRUE(runVoidTask(refreshNow(repo, asked))) << "the refresh waited for a write of the store that went";
  EXPECT_TRUE(*asked);
  EXPECT_EQ(deviceIds(), QStringList{QStringLiteral("a")});
  EXPECT_EQ(storedHash(), QStringLiteral("h1"));
  EXPECT_EQ(failures, 0);
}

TEST_F(ReferencesScopeTest, RestoreKeepsOwnListOnceAndEmptiesForAnotherScope) {
  signInTerminal();
  SettingsRepository repo;
  auto device = std::make_shared<sales::PrinterDevice>();
  device->id = QStringLiteral("mine");
  device->cloudPrefix = QStringLiteral("demo");
  device->type = QStringLiteral("POS_PRINTER");
  device->organizationId = QStringLiteral("o1");
  // The list is set by hand and never cached. The first restore can keep it only because its rows
  // fit the current scope.
  state->setDevices({device});
  repo.restore(devices(), 0);
  EXPECT_EQ(deviceIds(), QStringList{QStringLiteral("mine")});  // first restore keeps a list of the scope

  put("terminalToken", "new");  // a new sign-in: the cache has nothing for it
  // The same repository restores again, but the token and with it the scope have changed, so the
  // row mine must not be carried over although its prefix and organization still match.
  repo.restore(devices(), 0);
  EXPECT_TRUE(state->devices().empty());
}

TEST_F(ReferencesScopeTest, OlderPlainListIsReadWithoutHash) {
  signInTerminal();
  // The older form is a bare array under devices, without the settings: prefix, scope or hash. Its
  // rows are usable, but with no hash there is nothing to match a wanted one against.
  box("dataBox").putJson(store::Key("devices"), Json::array({row("old")}));
  const auto scope = SettingsScope::current();
  const auto snapshot = references::SettingsCache::read(QStringLiteral("devices"), box("dataBox"), *scope);
  ASSERT_TRUE(snapshot);
  EXPECT_FALSE(snapshot->hash);
  EXPECT_EQ(snapshot->rows->size(), 1u);
  // An entry that exists but does not fit never falls back to the older form.
  box("dataBox").putJson(store::Key("settings:devices"), Json{{"scope", "other"}, {"rows", Json::array()}, {"hash", nullptr}});
  // The plain list is still in the box and would fit, yet the entry of another scope under the
  // newer key makes the read return nothing.
  EXPECT_FALSE(references::SettingsCache::read(QStringLiteral("devices"), box("dataBox"), *scope));
}

}  // namespace
}  // namespace zelmora::testing
