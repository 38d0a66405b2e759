/*
 * Looks up a guest's gift balance in a fixed table of cents and wraps it in a JSON answer.
 * Malformed requests and the one refused guest are turned away before the table is consulted.
 */
#include "cloud/gift_balance_endpoints.h"

#include <map>
#include <string>

namespace zelmora::standin {

namespace {

// clientId → cents; the guests are those of the guest endpoints.
const std::map<std::string, long long>& demoGiftBalances() {
  static const std::map<std::string, long long> balances = {
      {"client-demo-guest-1", 150000},  // 1 500 units
      {"client-demo-guest-2", 0},
      {"client-demo-guest-4", 250050},  // 2 500,50 units
  };
  return balances;
}

constexpr const char* giftBalanceRefusedClient = "client-demo-guest-3";

}  // namespace

HttpAnswer giftBalanceAnswer(const nlohmann::ordered_json& body) {
  const auto it = body.find("clientId");
  if (it == body.end() || !it->is_string()) return HttpAnswer::json(R"({"error":"BAD_REQUEST"})", 400);
  const std::string client = it->get<std::string>();
  if (client == giftBalanceRefusedClient) return HttpAnswer::json(R"({"error":"GIFT_BALANCE_UNAVAILABLE"})", 400);
  // An id missing from the table gives 0, the same answer as "client-demo-guest-2", whose entry is
  // 0; "client-demo-guest-4" gives 250050.
  const auto found = demoGiftBalances().find(client);
  const long long cents = found == demoGiftBalances().end() ? 0 : found->second;
  nlohmann::ordered_json answer{{"result", "success"}, {"balanceCents", cents}};
  return HttpAnswer::json(QByteArray::fromStdString(answer.dump()));
}

}  // namespace zelmora::standin
