/*
 * Gives the floor plan tests a state object with its endpoints set up against the loopback cloud,
 * and builds the records they need. Halls and tables come back as loose objects that a test stores
 * or passes on itself, whereas an open check goes straight into the state's local checks. Rows
 * written to and read from the data box bypass the state, so a test can prepare a local copy
 * before a load and inspect the disk after it. Signing in the terminal is left to the derived
 * fixture or the test.
 */
#pragma once
// The state object against the loopback cloud with the demo venue's floor
// plan, and small builders of halls, tables and open checks.

#include "tests/state/sync_cloud_fixture.h"
#include "support/started_writes.h"

#include "records/check.h"
#include "records/cloud_information.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/staff_member.h"

namespace zelmora::testing {

class FloorPlanFixture : public SyncCloudFixture {
 protected:
  using HallPtr = std::shared_ptr<sales::GuestHall>;
  using TablePtr = std::shared_ptr<sales::GuestTable>;

  // The base set-up comes first because the endpoints are initialized on the state object it
  // provides.
  void SetUp() override {
    SyncCloudFixture::SetUp();
    ASSERT_TRUE(runVoidTask(state->initializeApiEndpoints()));
  }
  void TearDown() override {
    // Writes that were started but not awaited must end while the store still exists, so this
    // comes before the base tear-down.
    awaitStartedWrites(store.get());
    SyncCloudFixture::TearDown();
  }

  // Signs the demo terminal in (its organization is the demo venue's).
  void asTerminal() {
    signInTerminal();
    // The prefix is read back from storage, so it has to follow the sign-in.
    state->loadCloudPrefixFromStorage();
  }
  void signInStaff(const char* id, bool kassaAdmin = false) {
    auto staff = std::make_shared<sales::StaffMember>();
    staff->id = QString::fromUtf8(id);
    staff->name = QStringLiteral("Анна");
    staff->kassaAdmin = kassaAdmin;
    state->setAuthenticatedStaffMember(staff);
  }

  // Passing nullopt as the organization leaves the field unset, which differs from an empty
  // string.
  static HallPtr hall(const char* id, const char* name, std::optional<const char*> org = standin::demo::organizationId) {
    auto h = std::make_shared<sales::GuestHall>();
    h->id = QString::fromUtf8(id);
    h->cloudPrefix = QStringLiteral("demo");
    h->name = QString::fromUtf8(name);
    if (org) h->organizationId = QString::fromUtf8(*org);
    return h;
  }
  static TablePtr table(const char* id, const char* name, std::optional<const char*> hallId,
                        std::optional<const char*> org = standin::demo::organizationId) {
    auto t = std::make_shared<sales::GuestTable>();
    t->id = QString::fromUtf8(id);
    t->cloudPrefix = QStringLiteral("demo");
    t->name = QString::fromUtf8(name);
    t->type = QStringLiteral("square");
    // Without a hall id the table stands outside the halls.
    if (hallId) t->hallId = QString::fromUtf8(*hallId);
    if (org) t->organizationId = QString::fromUtf8(*org);
    // Called last, when the type is already set.
    t->applyTableVisuals();
    return t;
  }
  // An open check of the terminal at a table, kept in the local checks.
  std::shared_ptr<sales::Check> openCheckAt(const char* name, const char* tableName, std::optional<const char*> hallName) {
    auto c = std::make_shared<sales::Check>();
    c->checkTechnicalName = QString::fromUtf8(name);
    c->checkHumanName = QString::fromUtf8(name);
    c->cloudPrefix = QStringLiteral("demo");
    c->organizationId = QString::fromLatin1(standin::demo::organizationId);
    // The check names its table and hall by their visible names, not by ids, so these must match
    // the names in the plan for a table to be marked.
    c->tableName = QString::fromUtf8(tableName);
    if (hallName) c->hallName = QString::fromUtf8(*hallName);
    state->addToTerminalLocalChecks(c);
    return c;
  }
  // The cloud information the stand-in publishes now.
  CloudInformation cloudInformation() const { return CloudInformation::fromJson(standin::demo::cloudInformation()); }
  Json storedRows(const char* key) { return box("dataBox").getJson(QString::fromLatin1(key)); }
  void putRows(const char* key, const Json& rows) {
    ASSERT_TRUE(runVoidTask(box("dataBox").safePut(QString::fromLatin1(key), store::Value::fromJson(rows))));
  }
  // The order of the list is kept, so comparing the result also checks the sorting.
  static QStringList ids(const std::vector<TablePtr>& tables) {
    QStringList out;
    for (const auto& t : tables) out << t->id;
    return out;
  }
  static QStringList ids(const std::vector<HallPtr>& halls) {
    QStringList out;
    for (const auto& h : halls) out << h->id;
    return out;
  }
};

}  // namespace zelmora::testing
