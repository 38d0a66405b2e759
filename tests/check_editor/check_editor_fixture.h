#pragma once
// A terminal (T1, organization org1 in cloud "demo", two business units) with
// a window, an overlay host and a root navigator, for the check editor's views.

#include "support/app_state_fixture.h"
#include "support/refusing_relay_box.h"

#include "components/navigator.h"
#include "components/overlay_host.h"
#include "records/business_unit.h"
#include "records/check.h"
#include "records/cloud_information.h"
#include "records/fiscal_group.h"
#include "records/guest_hall.h"
#include "records/guest_table.h"
#include "records/organization.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "records/serving.h"
#include "records/staff_member.h"
#include "relay_box/relay_box_stand_in.h"
#include "services/store/store.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <nlohmann/json.hpp>

namespace zelmora::testing {

class CheckEditorFixture : public AppStateFixture {
 protected:
  using CheckPtr = std::shared_ptr<sales::Check>;

  // The base SetUp has to run first, because everything below uses the state it provides.
  void SetUp() override {
    AppStateFixture::SetUp();
    runVoidTask(box(store::boxes::cloudInformationBox).safePut(QStringLiteral("terminalToken"), store::Value("tt")));
    storeTerminalIdentity(QStringLiteral("T1"), QStringLiteral("org1"), QStringLiteral("demo"));
    auto org = std::make_shared<sales::Organization>();
    org->id = QStringLiteral("org1");
    org->cloudPrefix = QStringLiteral("demo");
    org->businessUnits = {QStringLiteral("bu1"), QStringLiteral("bu2")};
    state->setOrganizations({org});
    BusinessUnitList units;
    // The ids have to match those listed in the organization's businessUnits above.
    for (const char* id : {"bu1", "bu2"}) {
      auto u = std::make_shared<sales::BusinessUnit>();
      u->id = QString::fromLatin1(id);
      u->cloudPrefix = QStringLiteral("demo");
      u->inn = QStringLiteral("7700000001");
      units.push_back(u);
    }
    state->setBusinessUnits(units);
    // Deliveries started by the views reach the stand-in and are refused there.
    ASSERT_NE(relay.start(), 0);
    useRefusingRelayBox(*state, relay, QStringLiteral("org1"));
    signInStaff(QStringLiteral("staff1"));

    // A failed start of the relay returns from SetUp before this point and leaves these pointers
    // null. TearDown copes with that, as resetting an empty unique_ptr does nothing.
    window = std::make_unique<QWidget>();
    window->resize(900, 700);
    host = new ui::OverlayHost(window.get());
    nav = new ui::Navigator(host);
    // The root navigator is set through a static call and so is shared between tests; each SetUp
    // points it at its own.
    ui::Navigator::setRootNavigator(nav);
    page = new QWidget;
    nav->setRoot(page);
    window->show();
  }

  // The window goes first, and pumping events then lets work still queued by the views run out
  // while the state is alive. Tearing down the base earlier would pull the state from under them.
  void TearDown() override {
    window.reset();
    pumpEvents(std::chrono::milliseconds(50));
    AppStateFixture::TearDown();
  }

  // Calling it again replaces the signed-in member, so a test can switch staff halfway.
  void signInStaff(const QString& id, bool kassaAdmin = false) {
    auto member = std::make_shared<sales::StaffMember>();
    member->id = id;
    member->name = QStringLiteral("Staff ") + id;
    member->kassaAdmin = kassaAdmin;
    state->setAuthenticatedStaffMember(member);
  }

  // Hands over a fresh record with only the currency set, so other cloud settings made before are
  // not carried along.
  void setCurrency(const QString& code) {
    CloudInformation info;
    info.currency = code;
    runVoidTask(state->setCloudInformation(info));
  }

  void setTableMode(bool on) { runVoidTask(state->setTableModeOn(on)); }

  // A stored open check of org1 opened by staff1.
  CheckPtr storedCheck(const QString& technicalName, const QString& humanName, std::optional<QString> table = {},
                       std::optional<QString> hall = {}, const QString& openedBy = QStringLiteral("staff1")) {
    auto c = std::make_shared<sales::Check>();
    c->checkTechnicalName = technicalName;
    c->checkHumanName = humanName;
    c->cloudPrefix = QStringLiteral("demo");
    c->organizationId = QStringLiteral("org1");
    c->openedById = openedBy;
    // Number and unit match those makeLine gives its lines, so the lines belong to this group.
    auto g = std::make_shared<sales::FiscalGroup>();
    g->fiscalGroupNumber = sales::Number(qint64(1));
    g->businessUnitId = QStringLiteral("bu1");
    // Set but empty: no payments have been made.
    g->paymentMethods = sales::TenderMap{};
    c->fiscalGroups.push_back(g);
    c->tableName = std::move(table);
    c->hallName = std::move(hall);
    runVoidTask(state->updateInLocalChecks(c, true));
    // This is the object that was passed to the state, and tests add lines to it afterwards.
    return c;
  }

  // A line of bu1, group 1, on sale in org1 when `inCatalog`.
  static std::shared_ptr<sales::Product> makeLine(const QString& id, const QString& name, double quantity,
                                                  double price) {
    auto p = std::make_shared<sales::Product>();
    p->id = id;
    p->name = name;
    p->realId = id;
    // The id inside the check follows from the product id ("borsch" gives "u_borsch"), so two
    // lines of one product in a check would clash.
    p->uniqueIdInCheck = QStringLiteral("u_") + id;
    p->setQuantity(sales::Number(quantity));
    p->price = sales::Number(price);
    p->fiscalGroupNumber = sales::Number(qint64(1));
    p->businessUnitId = QStringLiteral("bu1");
    return p;
  }

  // Catalog products on sale (or not) in org1.
  void loadCatalog(const std::vector<std::pair<QString, bool>>& products) {
    // Each call passes on a complete new list, so products from an earlier call have to be named
    // again to stay.
    sales::ProductList list;
    for (const auto& [id, onSale] : products) {
      auto p = std::make_shared<sales::Product>();
      p->id = id;
      p->realId = id;
      p->name = id;
      p->availableMap = std::make_shared<Json>(Json::object({{"org1", onSale}}));
      list.push_back(p);
    }
    state->setProducts(list);
  }

  standin::RelayBoxStandIn relay;
  std::unique_ptr<QWidget> window;
  ui::OverlayHost* host = nullptr;
  ui::Navigator* nav = nullptr;
  QWidget* page = nullptr;  // the navigator's root page
};

}  // namespace zelmora::testing
