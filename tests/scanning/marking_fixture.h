#pragma once
// A check-editing state with what the marking checks reach: an ATOL register
// of bu1 behind the organization's relay box, bu1 checking codes with the
// marking service stand-in, a current check, and a marked product.

#include "state/check_editing_fixture.h"

#include "marking_service/marking_service_stand_in.h"
#include "relay_box/marking_endpoints.h"
#include "records/staff_member.h"
#include "relay_box/register_endpoints.h"
#include "screens/scanning/marking_code_check.h"
#include "services/cloud/cloud_settings.h"
#include "services/cloud/interceptor_http_client.h"

#include <qcoro/qcorotask.h>

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace zelmora::testing {

inline constexpr const char* kMarkingRegisterSerial = "00106500000001";

class MarkingFixture : public CheckEditingFixture {
 protected:
  void SetUp() override {
    CheckEditingFixture::SetUp();
    // The health record is static, so failures noted by an earlier test in the same process could
    // otherwise affect this one.
    cloud::InterceptorHttpClient::clearApiHealth();
    ASSERT_NE(service.start(), 0);
    cloud::CloudSettings s = cloud::CloudSettings::defaults();
    s.trustedCertificatePath = standin::CloudStandIn::certificatePath();
    s.reachabilityUrls = {u"https://"_qs + service.host() + u"/"_qs};  // the stand-in answers the probe
    cloud::setCloudSettings(s);
    standin::relayBoxRegisters(relay).add(QString::fromLatin1(kMarkingRegisterSerial), QStringLiteral("ATOL"));

    auto devices = state->devices();
    auto atol = std::make_shared<sales::PrinterDevice>();
    atol->type = QStringLiteral("ATOL");
    atol->macAddress = QString::fromLatin1(kMarkingRegisterSerial);
    atol->organizationId = QStringLiteral("org1");
    atol->businessUnitId = QStringLiteral("bu1");
    atol->cloudPrefix = QStringLiteral("demo");
    devices.push_back(atol);
    // devices() was copied into a local list, so the new register counts only once the list is set
    // again.
    state->setDevices(devices);

    // This is the state's own unit, not a copy: what a test changes in it applies to the next
    // check.
    unit = state->getBusinessUnitById(QStringLiteral("bu1"));
    ASSERT_TRUE(unit);
    unit->fiscalization = true;
    unit->chestniyZnak = true;
    unit->chestniyZnakKktToken = service.apiKey();
    unit->chestniyZnakCdnList = std::make_shared<Json>(Json::array({{{"host", u8(service.host())}}}));

    // The barcode has 14 digits with its leading zero, just as the GTIN stands after 01 in a
    // marking code.
    milk = catalogProduct("milk", "Молоко 3,2%", {"04601234567890"});
    milk->needCheckMark = true;
    water = catalogProduct("water", "Вода", {"04607777777777"});
    water->needCheckMark = true;
    state->setProducts({milk, water});

    signInKassaAdmin(*state, Json{{"kassa", true}, {"kassaAdmin", true}}, "admin", "Админ", "cashier");
    check = create();
    ASSERT_TRUE(state->getCurrentCheck());
    ASSERT_TRUE(check);
    marking = std::make_unique<ui::MarkingCodeCheck>(*state, false);
    marking->hooks().showError = [this](QString text) -> QCoro::Task<void> {
      dialogs.push_back(text);
      co_return;
    };
    marking->loadProduct(lineOf(milk));
  }

  void TearDown() override {
    // The selector works on *state, so it is destroyed before the base class takes the state down.
    marking.reset();
    CheckEditingFixture::TearDown();
  }

  static std::shared_ptr<sales::Product> catalogProduct(const char* id, const char* name,
                                                        std::initializer_list<const char*> barcodes) {
    auto p = std::make_shared<sales::Product>();
    p->id = QString::fromLatin1(id);
    p->realId = p->id;
    p->name = QString::fromUtf8(name);
    for (const char* b : barcodes) p->barcodes.push_back(QString::fromLatin1(b));
    p->businessUnitId = QStringLiteral("bu1");
    p->roles = {QStringLiteral("cashier")};
    p->availableMap = std::make_shared<Json>(Json{{"org1", true}});
    p->price = sales::Number(100);
    return p;
  }
  static std::shared_ptr<sales::Product> lineOf(const std::shared_ptr<sales::Product>& product) {
    // Works on a copy, so quantities and ids set on a line never reach the catalog product.
    auto l = product->makeCopy();
    l->setQuantity(sales::Number(1));
    return l;
  }

  void proceed(const QString& code) {
    // A failed ASSERT here leaves only this helper; the test goes on with its next statement.
    ASSERT_TRUE(runVoidTask(marking->proceedWithScannedBarcode(code), std::chrono::seconds(30)));
  }

  // A marking code of milk with serial `serial`.
  static QString milkCode(const char* serial) {
    // For serial "1" this gives 0104601234567890, 21, 1, the separator and 93dGVz. Serials vary in
    // length, so the separator marks where one ends.
    return QStringLiteral("0104601234567890") + QStringLiteral("21") + QString::fromLatin1(serial) + QChar(0x1D) +
           QStringLiteral("93dGVz");
  }


 public:  // the cases of the tables change the venue
  standin::MarkingServiceStandIn service;
  std::shared_ptr<sales::BusinessUnit> unit;
  std::shared_ptr<sales::Product> milk;
  std::shared_ptr<sales::Product> water;
  std::shared_ptr<sales::Check> check;
  std::unique_ptr<ui::MarkingCodeCheck> marking;
  std::vector<QString> dialogs;
};

}  // namespace zelmora::testing
