#pragma once
// The stock cloud fixture with the stand-in's schedule (the demo month
// around the fake clock's day, 2024-03-05), the demo staff, organizations
// and cooking places loaded, and the manager, a schedule administrator,
// signed in.

#include "stock/stock_cloud_fixture.h"

#include "cloud/schedule_endpoints.h"
#include "records/cooking_place.h"
#include "records/organization.h"
#include "records/staff_member.h"

#include <QDate>

namespace zelmora::testing {

class ScheduleCloudTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    standin::schedule::resetSchedule();
    standin::schedule::setScheduleDays(standin::schedule::demoScheduleDays(QDate(2024, 3, 5)));
    const Json references = standin::demo::readDataFile("references.json");
    OrganizationList organizations;
    for (const Json& row : references["organizations"]) organizations.push_back(sales::Organization::fromJson(row));
    state->setOrganizations(std::move(organizations));
    StaffMemberList staff;
    for (const Json& row : references["staffMembers"]) staff.push_back(sales::StaffMember::fromJson(row));
    state->setStaffMembers(std::move(staff));
    CookingPlaceList places;
    const Json menu = standin::demo::readDataFile("catalog_menu.json");
    for (Json row : menu["cookingPlaces"]) {
      row["cloudPrefix"] = standin::demo::cloudPrefix;
      if (row.contains("iconLink")) {
        const std::string link = row["iconLink"].get<std::string>();
        row["iconLink"] = u8(mobile.origin()) + link.substr(link.find("/images/"));
      }
      places.push_back(sales::CookingPlace::fromJson(row, json::optString(row, "_id")));
    }
    state->setCookingPlaces(std::move(places));
    signIn("demo-staff-manager");
  }
  void TearDown() override {
    standin::schedule::resetSchedule();
    StockCloudTest::TearDown();
  }
  void signIn(const char* id) { state->setAuthenticatedStaffMember(state->getStaffMemberById(QString::fromLatin1(id))); }
  static std::vector<Json> posted() { return standin::schedule::postedScheduleBodies(); }
};

}  // namespace zelmora::testing
