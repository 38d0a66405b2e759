/*
 * Chooses the check that a terminal's customer display is given, either from a test or over HTTP.
 * The POST handler validates the body, turns the word "demo" into a generated sample and hands the
 * result to setActiveCheckForTerminal, which tests can call directly. The check is written to the
 * store shared with the check endpoints, so GET /localCheckActiveForTerminal returns it on the
 * next request. Nothing is kept here between requests.
 */
#include "relay_box/display_check_endpoints.h"

#include "relay_box/check_endpoints.h"

namespace zelmora::standin {

namespace {

using Json = RelayBoxStandIn::Json;

constexpr const char* kDemoMediaOrigin = "https://127.0.0.1:18443";

Json demoLine(const QString& origin, int i) {
  // Products of the demo catalog.
  static const char* const ids[] = {"prod-17", "prod-34", "prod-31", "prod-24", "prod-35", "prod-28"};
  static const char* const names[] = {"Капучино", "Сырники со сметаной", "Круассан", "Лимонад домашний",
                                      "Омлет с сыром", "Чизкейк"};
  static const double prices[] = {220, 290, 160, 230, 260, 350};
  const int k = i % 6;
  const double quantity = k == 0 ? 3 : 1;
  Json line{{"_id", ids[k]},
            {"realId", ids[k]},
            {"uniqueIdInCheck", "demo-display-line-" + std::to_string(i)},
            {"name", names[k]},
            {"quantity", quantity},
            {"price", prices[k]},
            {"priceWithDiscounts", prices[k]},
            {"servingNumber", 1},
            {"imageLink", origin.toStdString() + (k % 2 ? "/displayMedia/breakfast.jpg" : "/displayMedia/coffee.jpg") +
                              "?line=" + std::to_string(i)}};
  // Tests i and not k, so a repeat of product 0 further down has no discount. The unit price falls
  // from 220 to 176, and the discount covers all 3 pieces.
  if (i == 0) {
    // The demo catalog's staff discount, as the cashier applied it.
    line["priceWithDiscounts"] = prices[k] * 0.8;
    line["appliedDiscount"] = Json{{"_id", "disc-staff"}, {"name", "Скидка сотрудника"}, {"type", "percentage"},
                                   {"amount", 20}, {"available", true}, {"automated", false},
                                   {"appliedQuantity", quantity}};
  }
  return line;
}

void installDisplayCheckEndpoints(RelayBoxStandIn& box) {
  RelayBoxStandIn* self = &box;
  box.http().on("POST", QStringLiteral("/standIn/activeCheckForTerminal"), [self](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("terminalId") || !body["terminalId"].is_string())
      return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
    // A missing activeCheck reads as null and so clears the terminal, the same as an explicit
    // null.
    Json check = body.value("activeCheck", Json());
    // Only this exact word is replaced; another string stays a string and is refused by the next
    // check.
    if (check.is_string() && check.get<std::string>() == "demo") check = demoDisplayCheck(QString::fromLatin1(kDemoMediaOrigin));
    if (!check.is_null() && !check.is_object()) return jsonAnswer(Json{{"error", "BAD_REQUEST"}}, 400);
    setActiveCheckForTerminal(*self, QString::fromStdString(body["terminalId"].get<std::string>()), std::move(check));
    return jsonAnswer(Json{{"success", true}});
  });
}

const RelayBoxRegistration displayCheckRegistration("displayCheck", &installDisplayCheckEndpoints);

}  // namespace

void setActiveCheckForTerminal(RelayBoxStandIn& box, const QString& terminalId, Json check) {
  auto& active = relayBoxChecks(box).activeCheckByTerminal;
  // Clearing removes the entry instead of storing null. The endpoint answers null for an absent
  // terminal, and erasing one that is not there does nothing.
  if (check.is_null()) active.erase(terminalId);
  else active[terminalId] = std::move(check);
}

// The terminalId inside the sample is fixed, whichever terminal the check is later set for. A
// count of zero or less gives an empty productsOrdered.
Json demoDisplayCheck(const QString& mediaOrigin, int lines) {
  Json products = Json::array();
  for (int i = 0; i < lines; ++i) products.push_back(demoLine(mediaOrigin, i));
  return Json{{"_id", "demo-display-check"},
              {"cloudPrefix", "demo"},
              {"organizationId", "demo-org-1"},
              {"checkTechnicalName", "demo-display-check"},
              {"checkHumanName", "Чек 12"},
              {"terminalId", "demo-terminal-1"},
              {"productsOrdered", products},
              {"appliedBonus", 50},
              {"deleted", false}};
}

}  // namespace zelmora::standin
