/*
 * Judges a check from its record alone: whether money has moved on it, whether its fiscal groups
 * and lines fit together, and whether its marking codes are in order. The payment tests build on
 * isGroupCommitted and pass over null groups, while fiscalDataIssue treats a null group as an
 * issue. pricingGuardsOfStore hands the payment tests to the pricing engine, so a change to them
 * also changes pricing.
 */
#include "services/checks/check_guards.h"

#include "records/check.h"

#include <QSet>

#include <cmath>

namespace zelmora::checks {

// The switch has no default, so compilers can warn when a new issue lacks a message.
QString checkIssueReasonMessage(CheckIssue issue) {
  switch (issue) {
    case CheckIssue::differentVenue:
      return QString::fromUtf8(texts::differentVenue);
    case CheckIssue::invalidFiscalData:
      return QString::fromUtf8(texts::invalidFiscalData);
    case CheckIssue::settingsUnavailable:
      return QString::fromUtf8(texts::settingsUnavailable);
  }
  return {};
}

const char* checkIssueName(CheckIssue issue) {
  switch (issue) {
    case CheckIssue::differentVenue:
      return "differentVenue";
    case CheckIssue::invalidFiscalData:
      return "invalidFiscalData";
    case CheckIssue::settingsUnavailable:
      return "settingsUnavailable";
  }
  return "";
}

// The base class keeps the message as UTF-8; userText() builds it again from the stored issue.
CheckBlockedException::CheckBlockedException(CheckIssue issue)
    : std::runtime_error(checkIssueReasonMessage(issue).toStdString()), _issue(issue) {}

// Both members copy the text, so the pointer need not outlive the call.
CheckStateError::CheckStateError(const char* userTextUtf8)
    : std::runtime_error(userTextUtf8), _userText(QString::fromUtf8(userTextUtf8)) {}

namespace {
}  // namespace

bool isGroupCommitted(const sales::FiscalGroup& g) {
  // With a calculation version, a paid total of 0 is enough, as for a group discounted to nothing.
  // Without one, the total must be above 0.
  if (g.fiscalCalculationVersion && g.paidTotal) return true;
  if (valueOr0(g.paidTotal) > 0) return true;
  if (valueOr0(g.appliedCertificate) > 0) return true;
  if (g.fiscalPrinted == true) return true;
  if (g.paymentMethods) {
    for (const auto& [tender, amount] : *g.paymentMethods) {
      if (amount.toDouble() > 0) return true;
    }
  }
  return false;
}

bool hasCommittedPayment(const sales::Check& check) {
  // A closed check counts as committed even if it has no groups.
  if (check.closedDateTime) return true;
  for (const auto& g : check.fiscalGroups) {
    if (g && isGroupCommitted(*g)) return true;
  }
  return false;
}

bool hasPendingGiftPayment(const sales::Check& check) {
  for (const auto& g : check.fiscalGroups) {
    // A paid total ends the pending state by being present, even when it is 0.
    if (g && g->giftRedemptionRequestId && !g->paidTotal) return true;
  }
  return false;
}

bool hasFrozenFiscalSnapshot(const sales::Check& check) {
  // A version number alone freezes nothing: money must also have moved or be pending.
  if (!hasCommittedPayment(check) && !hasPendingGiftPayment(check)) return false;
  for (const auto& g : check.fiscalGroups) {
    if (g && g->fiscalCalculationVersion == 1) return true;
  }
  return false;
}

bool hasGiftPaidPart(const sales::Check& check) {
  for (const auto& g : check.fiscalGroups) {
    if (g && g->giftCertificateCents >= 1 && g->paidTotal) return true;
  }
  return false;
}

// The group loop must run first: it rejects null groups, which the line loop then dereferences
// unchecked.
std::optional<CheckIssue> fiscalDataIssue(const sales::Check& check) {
  if (check.fiscalGroups.empty()) return CheckIssue::invalidFiscalData;
  std::vector<double> seen;
  for (const auto& g : check.fiscalGroups) {
    if (!g || !g->businessUnitId || g->businessUnitId->isEmpty()) return CheckIssue::invalidFiscalData;
    const double n = g->fiscalGroupNumber.toDouble();
    if (!std::isfinite(n) || !(n > 0)) return CheckIssue::invalidFiscalData;
    // Lines find their group by number, so a repeated number would be ambiguous.
    if (std::find(seen.begin(), seen.end(), n) != seen.end()) return CheckIssue::invalidFiscalData;
    seen.push_back(n);
  }
  for (const auto& line : check.productsOrdered) {
    if (!line) continue;
    bool found = false;
    for (const auto& g : check.fiscalGroups) {
      if (!line->fiscalGroupNumber || !(g->fiscalGroupNumber == *line->fiscalGroupNumber)) continue;
      // A line without a business unit matches on the number alone; one that names a unit must
      // agree with the group's.
      if (line->businessUnitId && g->businessUnitId != line->businessUnitId) continue;
      found = true;
      break;
    }
    if (!found) return CheckIssue::invalidFiscalData;
  }
  return std::nullopt;
}

std::optional<QString> checkMarkingError(const sales::Check& check, std::optional<double> fiscalGroupNumber) {
  // Shared by the lines examined, so a code repeated on a later line is faulty there. With a group
  // number given, lines of other groups are skipped and their codes are not compared.
  QSet<QString> codes;
  for (const auto& line : check.productsOrdered) {
    if (!line) continue;
    if (fiscalGroupNumber &&
        !(line->fiscalGroupNumber && line->fiscalGroupNumber->toDouble() == *fiscalGroupNumber)) {
      continue;
    }
    const bool beerTap = line->alcoholKran;
    const bool marked = line->needCheckMark && !line->checkMarkByGtin && !line->ignoreMarkCheckError;
    if (!beerTap && !marked) continue;
    bool faulty = false;
    if (marked) {
      for (const auto& code : line->kmCodesObjects) {
        if (!code) continue;
        if (codes.contains(code->code)) faulty = true;
        codes.insert(code->code);
      }
    }
    // Applies to beer-tap lines as well, even when they need no mark check.
    if (!line->hasCompleteMarkingCodes()) faulty = true;
    if (!faulty) continue;
    // A line that is both beer-tap and marked gets the text naming the product.
    if (beerTap) {
      return QStringLiteral("Откройте «") + line->name +
             QStringLiteral("» в чеке и выберите кран перед оплатой и печатью.");
    }
    return QString::fromUtf8(texts::scanMarkingCodes);
  }
  return std::nullopt;
}

PricingGuards pricingGuardsOfStore() {
  PricingGuards g;
  g.hasCommittedPayment = [](const sales::Check& c) { return hasCommittedPayment(c); };
  g.hasPendingGiftPayment = [](const sales::Check& c) { return hasPendingGiftPayment(c); };
  g.isGroupCommitted = [](const sales::FiscalGroup& fg) { return isGroupCommitted(fg); };
  return g;
}

}  // namespace zelmora::checks
