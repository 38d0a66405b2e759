#pragma once
// The check as the payment screen books a card approval into it: the card
// amount, RRN, authorization code and paid total in its first fiscal group,
// and its operation number one on. The tests' opener and the kill test's
// worker both book this way.

#include "records/check.h"
#include "records/fiscal_group.h"

#include <memory>
#include <optional>

namespace zelmora::bank::testing {

inline std::shared_ptr<sales::Check> checkWithCardApproval(const sales::Check& stored, double amount,
                                                           std::optional<QString> rrn,
                                                           std::optional<QString> authCode) {
  auto paid = std::make_shared<sales::Check>(stored);
  auto group = std::make_shared<sales::FiscalGroup>(*paid->fiscalGroups.front());
  sales::TenderMap methods;
  methods.set(QStringLiteral("card"), sales::Number(amount));
  group->paymentMethods = methods;
  group->bankPaymentRRN = std::move(rrn);
  group->bankPaymentAuthCode = std::move(authCode);
  group->paidTotal = sales::Number(amount);
  paid->fiscalGroups.front() = group;
  paid->checkOperationNumber = sales::Number(paid->checkOperationNumber ? paid->checkOperationNumber->toInt() + 1 : 1);
  return paid;
}

}  // namespace zelmora::bank::testing
