#pragma once
// What a fiscal correction of a closed check covers: every printed fiscal
// group with money still open, its lines with what is left of them, the
// tender split, the most that may go back online and the form's check.

#include "services/fiscal_return/fiscal_return_amounts.h"

namespace zelmora::fiscal_return {

double roundMoney(double x);
// As getProductFiscalAmount, the quantity defaulting to the line's own, rounded to cents.
double getCorrectionProductFiscalAmount(const Product& line, std::optional<double> quantity = std::nullopt);
double getCorrectionGroupProductsTotal(const Check& check, const FiscalGroup& group);
double getFiscalGroupCorrectionAvailableAmount(const Check& check, const FiscalGroup& group);
// A legacy group paid wholly by a paper certificate.
bool isPaperCertificateGroup(const Check& check, const FiscalGroup& group);
std::vector<ProductPtr> buildCorrectionProductsForGroup(const Check& check, const FiscalGroup& group);
std::vector<FiscalGroupPtr> getFiscalGroupsAvailableForCorrection(const Check& check);
TenderMap buildCorrectionPaymentMethods(const Check& check, const FiscalGroup& group, double amount);

struct FiscalCorrectionGroup {
  FiscalGroupPtr fiscalGroup;
  std::vector<ProductPtr> correctionProducts;
  TenderMap paymentMethods;
  double correctionAmount = 0;
};
std::vector<FiscalCorrectionGroup> buildFiscalCorrectionGroups(const Check& check);

// The online share of each group's open money; `alreadyRefunded(group)` is
// what the guest got back online for it and is not yet on the check.
double getMaximumOnlineMoneyback(const Check& check,
                                 const std::function<double(const FiscalGroup&)>& alreadyRefunded = {});
// The online share one group adds to the maximum (before what was refunded).
double groupOnlineMoneyback(const Check& check, const FiscalGroup& group);

// A money field's number: "," or "." as the separator; none when unreadable.
std::optional<double> readMoneyText(const QString& text);
QString moneyEntryPattern();
// The shortest text that reads back exactly, with at least one decimal (150 → "150.0").
QString shortestAmountText(double value);

struct CorrectionForm {
  QString typeText;
  QString taxOrderNumber;
  QString amountText;
  bool onlineShown = false;
  bool refundSwitch = true;
  double maximum = 0;
  bool busy = false;
};
bool isFormValid(const CorrectionForm& form);
bool amountExceedsMaximum(const CorrectionForm& form);

}  // namespace zelmora::fiscal_return
