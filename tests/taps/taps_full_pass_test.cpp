// The taps the full pass loads through its taps job: the cache reads back
// the taps the cloud sent, and a draught line's tap sale over them pours
// half a litre from the one keg of its ingredient.

#include "taps/taps_cloud_fixture.h"

#include "records/number.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "state/taps/tap_sale_state.h"
#include "support/run_task.h"

namespace zelmora::testing {
namespace {

class TapsFullPassTest : public TapsCloudTest {};

TEST_F(TapsFullPassTest, TheFullPassKeepsTheTapsThatTheTapSalePoursFrom) {
  ASSERT_TRUE(runVoidTask(state->_fullSync(nullptr, QStringLiteral("terminal")), std::chrono::seconds(30)));
  pumpEvents(std::chrono::milliseconds(50));
  ASSERT_EQ(state->taps().size(), 2u) << "the terminal's organization";

  // What the cache holds reads back as the taps the cloud sent.
  ASSERT_TRUE(waitUntil([&] { return dataRows("settings:taps").is_object(); }));
  const Json cached = dataRows("settings:taps")["rows"];
  Json sent = Json::array();
  for (Json row : standin::stock::stockList("taps")) {
    if (row["organizationId"] != standin::demo::organizationId) continue;
    row["cloudPrefix"] = standin::demo::cloudPrefix;
    sent.push_back(sales::DraftTap::fromJson(row)->toJson());
  }
  EXPECT_EQ(cached.dump(), sent.dump());
  for (std::size_t i = 0; i < state->taps().size(); ++i)
    EXPECT_EQ(state->taps()[i]->toJson().dump(), sent[i].dump());

  std::shared_ptr<sales::Product> beer;
  for (const auto& product : state->products())
    if (product->alcoholKran) beer = product->makeCopy();
  ASSERT_TRUE(beer);
  beer->setQuantity(sales::Number(1));
  std::shared_ptr<sales::PrinterDevice> atol;
  for (const auto& device : state->getDevicesOfType({QStringLiteral("ATOL"), QStringLiteral("SHTRIKH")}))
    if (device->businessUnitId == beer->businessUnitId &&
        device->organizationId == QString::fromLatin1(standin::demo::organizationId))
      atol = device;
  ASSERT_TRUE(atol);
  const auto organization = state->getOrganizationById(QString::fromLatin1(standin::demo::organizationId));
  const sales::TapSalePreparation sale = prepareTapSale(*state, atol, organization, {beer}, {});
  ASSERT_FALSE(sale.error) << sale.error->toStdString();
  ASSERT_EQ(sale.lines.size(), 1u);
  EXPECT_EQ(sale.lines[0].millilitresPerUnit, 500);
  EXPECT_EQ(sale.lines[0].tap->id, QStringLiteral("demo-tap-2"));
}

}  // namespace
}  // namespace zelmora::testing
