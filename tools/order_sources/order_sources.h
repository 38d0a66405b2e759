#pragma once
// The peers that place online orders in the cloud: the guest app (paid
// online or not), the venue's web page, the assistant, a kiosk, the
// marketplaces and another party's API, and a guest who cancels. Each builds
// the order as its peer sends it, with the fields that peer fills; tests
// place them into the cloud stand-in of their own process, the program
// standin_order_sources through the stand-in's control path.

#include "cloud/order_endpoints.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <functional>
#include <optional>
#include <string>

namespace zelmora::standin {

// What the guest chose beyond the source's own fields.
struct OrderDetails {
  int takeaway = 1;  // 0 on site, 1 takeaway, 2 delivery
  // The time by which it must be ready; none: half an hour from now.
  std::optional<QDateTime> makeUntil;
  bool undated = false;  // no make-until time at all
  std::string spot = "demo-org-1";
  std::string clientName = "Ирина Смирнова";
  std::string clientPhone = "+79991112233";
};

class OrderSources {
 public:
  using Json = nlohmann::ordered_json;

  // `now` is the peers' clock (empty: the system's); order numbers count
  // from `firstNumber` (0: the cloud numbers them), kiosk queue numbers from 1.
  explicit OrderSources(std::function<QDateTime()> now = {}, int firstNumber = 501);

  // The guest app: paid online ("Оплачен", with the payment's id) or to pay on receipt ("Создан").
  Json guestApp(bool paid, const OrderDetails& details = {});
  // The web page's order has a constructor: two of a salad of three lines, each with its dressing.
  Json webPage(const OrderDetails& details = {});
  Json assistant(const OrderDetails& details = {});
  // A kiosk's order, paid by card there: its API key, queue number, RRN and authorisation code.
  Json kiosk(const OrderDetails& details = {});
  // A marketplace's delivery: its order id, the platform ("YE" or "DC") and
  // the kind of order ("marketplace": the marketplace's courier; another: the venue's).
  Json marketplace(const std::string& platform, const std::string& discriminator, const OrderDetails& details = {});
  Json thirdPartyApi(const OrderDetails& details = {});

  // By the names the program takes: "guestApp", "guestAppPaid", "webPage",
  // "assistant", "kiosk", "marketplaceYE", "marketplaceDC" (the venue's own
  // courier: "marketplaceYENative", "marketplaceDCNative"), "thirdPartyApi".
  // Null for another name.
  Json byName(const std::string& name, const OrderDetails& details = {});
  static const std::vector<std::string>& sourceNames();

  static constexpr const char* kioskApiKey = "demo-kiosk-key-31c7";

 private:
  Json _base(const OrderDetails& details, const char* state);
  QDateTime _now() const;

  std::function<QDateTime()> _clock;
  int _nextNumber;
  int _nextQueueNumber = 1;
  int _nextLine = 1;
};

// In process: places `order` into the cloud stand-in `mobileApi` (its
// endpoints installed) and answers the stored order.
OrderSources::Json placeOrder(CloudStandIn& mobileApi, OrderSources::Json order);
// A second terminal starts accepting the order: from now on the cloud
// answers every other terminal's update of it with `acceptanceLock`.
void secondTerminalHoldsAcceptance(CloudStandIn& mobileApi, const std::string& orderTechnicalName);
// A courier's phone, its courier signed in by phone: takes the delivery
// (assigns itself), leaves with it or marks it delivered, each one POST
// /order with the step's tag as the courier's app sends it.
enum class CourierStep { Take, Leave, Deliver };
// The body of that POST for the order as the phone last read it.
OrderSources::Json courierStepBody(const OrderSources::Json& order, CourierStep step, const std::string& courierId,
                                   const std::string& courierName, const std::string& requestId);
// Parses "take", "leave" or "deliver".
std::optional<CourierStep> courierStepNamed(const std::string& name);
// In process, as the demo courier: the cloud's answer, or null when the cloud has no order of that name.
std::optional<OrderSources::Json> courierPhoneStep(CloudStandIn& mobileApi, const std::string& orderTechnicalName,
                                                   CourierStep step);
// The guest cancels an order placed before; null when the cloud has none of that name.
std::optional<OrderSources::Json> cancelOrderByGuest(CloudStandIn& mobileApi, const std::string& orderTechnicalName);

// The kitchen reports a cooking place of the order finished at `at`: the
// cloud writes the finish-map entry and raises the version. None when the
// cloud has no order of that name.
std::optional<OrderSources::Json> kitchenFinishesCookingPlace(CloudStandIn& mobileApi,
                                                              const std::string& orderTechnicalName,
                                                              const std::string& cookingPlaceId, const QDateTime& at);

}  // namespace zelmora::standin
