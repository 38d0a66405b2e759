#pragma once
// The stock cloud fixture with the EGAIS waybills of the stand-in, dated on
// the fixture's day (5 March 2024, Moscow time).

#include "stock/stock_cloud_fixture.h"

#include "cloud/egais_endpoints.h"

namespace zelmora::testing {

class EgaisCloudTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    standin::egais::resetEgais();
    standin::egais::setEgaisTtns(fixtureTtns());
  }
  void TearDown() override {
    standin::egais::resetEgais();
    StockCloudTest::TearDown();
  }

  // The demo waybills moved onto the fixture's day.
  static Json fixtureTtns() {
    Json rows = standin::egais::demoEgaisTtns();
    int minutes = 0;
    for (Json& row : rows) {
      row["createdDate"] = u8(DateTime::utc(2024, 3, 5, 8, minutes += 5).toIso8601());
      row["shippingDate"] = "2024-03-04T18:00:00.000Z";
    }
    return rows;
  }
  static Json ttnById(const char* id) {
    for (const Json& row : standin::egais::egaisTtns())
      if (row.value("_id", std::string()) == id) return row;
    return Json();
  }
  static std::vector<Json> posted(const char* path) {
    return standin::egais::postedEgaisBodies(QString::fromLatin1(path));
  }
};

}  // namespace zelmora::testing
