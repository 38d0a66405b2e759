/*
 * Builds checks, lines, discounts, options and an engine in memory, with just enough fields set
 * for a price to be calculated. The builders hand out shared pointers, so a record placed in a
 * check is the same one the test still holds and can change. The engine gets fixed guards in place
 * of a check store, and the last helpers turn refusals and optional numbers into plain values to
 * compare.
 */
#pragma once
// Builders of small checks for the pricing tests.

#include "services/pricing/pricing_engine.h"
#include "services/pricing/pricing_error.h"

#include "records/check.h"
#include "records/checked_km_code.h"
#include "records/discount.h"
#include "records/fiscal_group.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zelmora::pricing::testing {

using sales::Number;

// One id fills every identity field, so two lines built with the same id also share
// uniqueIdInCheck until a test sets another.
inline std::shared_ptr<sales::Product> line(const QString& id, double quantity, double price) {
  auto p = std::make_shared<sales::Product>();
  p->id = id;
  p->name = id;
  p->realId = id;
  p->uniqueIdInCheck = id;
  p->setQuantity(Number(quantity));
  p->price = Number(price);
  return p;
}

// The selection covers one unit unless told otherwise; a discount meant for a whole line needs
// that line's quantity here.
inline std::shared_ptr<sales::Discount> discount(const QString& id, const QString& type, double amount,
                                                 double appliedQuantity = 1) {
  auto d = std::make_shared<sales::Discount>();
  d->id = id;
  d->name = id;
  d->type = type;
  d->amount = Number(amount);
  d->available = true;
  d->appliedQuantity = Number(appliedQuantity);
  return d;
}

inline std::shared_ptr<sales::ModifierOption> option(const QString& name, double price, double quantity) {
  auto o = std::make_shared<sales::ModifierOption>();
  o->name = name;
  o->addPrice = Number(price);
  // A whole quantity such as 2.0 is stored through the integer form of Number, while 1.5 stays a
  // double.
  o->appliedQuantity = quantity == double(qint64(quantity)) ? Number(qint64(quantity)) : Number(quantity);
  return o;
}

// Each call adds a separate group, so calling it twice on a line gives two groups with the same
// name.
inline void addOptions(sales::Product& p, std::vector<std::shared_ptr<sales::ModifierOption>> options) {
  auto group = std::make_shared<sales::Modifier>();
  group->name = QStringLiteral("group");
  group->options = std::move(options);
  p.modifiers.push_back(group);
}

inline std::shared_ptr<sales::FiscalGroup> group(int number) {
  auto g = std::make_shared<sales::FiscalGroup>();
  g->fiscalGroupNumber = Number(qint64(number));
  return g;
}

inline std::shared_ptr<sales::Check> check(std::vector<std::shared_ptr<sales::Product>> lines) {
  auto c = std::make_shared<sales::Check>();
  c->checkHumanName = QStringLiteral("101");
  c->checkTechnicalName = QStringLiteral("demo_check");
  c->cloudPrefix = QStringLiteral("demo");
  c->productsOrdered = std::move(lines);
  c->fiscalGroups.push_back(group(1));
  return c;
}

inline std::shared_ptr<sales::Check> stackedCheck(std::vector<std::shared_ptr<sales::Product>> lines) {
  auto c = check(std::move(lines));
  c->discountCalculationMode = QStringLiteral("stack_original_v1");
  return c;
}

// The committed-payment rule of the check store, enough for these tests.
inline bool groupCommitted(const sales::FiscalGroup& g) {
  // An amount that is not set counts as zero.
  const double paid = g.paidTotal ? g.paidTotal->toDouble() : 0;
  const double certificate = g.appliedCertificate ? g.appliedCertificate->toDouble() : 0;
  // With a calculation version, a paidTotal of 0 is enough to commit the group. Without one, the
  // group needs a positive payment or certificate, or a printed receipt.
  return (g.fiscalCalculationVersion && g.paidTotal) || paid > 0 || certificate > 0 || g.fiscalPrinted.value_or(false);
}

inline PricingEngine engine(std::vector<std::shared_ptr<sales::Discount>> discounts = {}) {
  PricingContext context;
  context.terminalOrganization = QStringLiteral("org1");
  context.discounts = std::move(discounts);
  context.guards.isGroupCommitted = groupCommitted;
  // A closed check counts as committed whatever its groups say; an open one needs at least one
  // committed group.
  context.guards.hasCommittedPayment = [](const sales::Check& c) {
    if (c.closedDateTime) return true;
    for (const auto& g : c.fiscalGroups)
      if (groupCommitted(*g)) return true;
    return false;
  };
  context.guards.hasPendingGiftPayment = [](const sales::Check&) { return false; };
  return PricingEngine(std::move(context));
}

// The refusal text of `fn`, or an empty text when it went through.
inline QString refusalOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const PricingError& e) {
    // Only PricingError is turned into text. Another exception leaves this helper and fails the
    // test.
    return e.userText();
  }
  return {};
}

inline QString t(const char* utf8) { return QString::fromUtf8(utf8); }

// A number that is not set reads as -1, so it cannot pass for an expected zero.
inline double num(const std::optional<Number>& n) { return n ? n->toDouble() : -1; }

}  // namespace zelmora::pricing::testing
