/*
 * Totals the products and modifiers sold in a shift, net of returns and of bonus, certificate and
 * gift credit. For each accepted check, productSalesLine prices the lines and finds the part not
 * returned, allocateSalesReduction spreads the credit over them, and the results are added to rows
 * by product id. The spreading covers the lines of the whole check before other shifts' groups are
 * left out, so a shift carries just its own share of the credit. Base and modifier money are kept
 * apart and joined in the total.
 */
#include "services/sales_reports/shift_product_sales.h"

#include "services/sales_reports/sales_report_calculations.h"

#include <QHash>

#include <algorithm>

namespace zelmora::sales_reports {

namespace {

// Smaller amounts count as zero, so floating-point residue does not keep the allocation running.
constexpr double productTolerance = 1e-7;

double productOrZero(const std::optional<sales::Number>& n) { return n ? n->toDouble() : 0.0; }

// Works on one order line: total is the price before returns, ratio the part kept after them. The
// product is borrowed from the check and must not outlive it.
struct ProductSalesLine {
  const sales::Product* product = nullptr;
  double base = 0;
  std::vector<ProductSalesAmount> modifiers;
  double modifiersTotal = 0;
  double total = 0;
  double ratio = 0;
};

ProductSalesLine productSalesLine(const sales::Product& line, const QString& organizationId) {
  ProductSalesLine l;
  l.product = &line;
  const double quantity = productOrZero(line.quantity);
  // A discounted price wins whenever it is present, even if it is 0.
  const double unitPrice = line.priceWithDiscounts ? line.priceWithDiscounts->toDouble() : productOrZero(line.price);
  l.base = unitPrice * quantity;
  for (const auto& modifier : line.modifiers) {
    if (!modifier) continue;
    for (const auto& option : modifier->options) {
      if (!option) continue;
      const double q = productOrZero(option->appliedQuantity);
      if (q <= 0) continue;
      const double unit = salesOptionAddPrice(*option, organizationId);
      // Option quantity is per unit of the line: 2 units with an option applied 3 times at 10 give
      // 6 options worth 60.
      l.modifiers.push_back(ProductSalesAmount{option->name, q * quantity, unit * q * quantity});
    }
  }
  for (const ProductSalesAmount& m : l.modifiers) l.modifiersTotal += m.amount;
  l.total = l.base + l.modifiersTotal;
  const double returned = productOrZero(line.fiscalReturnAmount);
  // With a total of 200 and 50 returned, the ratio is 0.75. A free line keeps ratio 1 and is still
  // counted as sold, and a return above the total gives 0 instead of a negative part.
  if (quantity <= 0) {
    l.ratio = 0;
  } else if (l.total <= 0 || returned <= 0) {
    l.ratio = 1;
  } else {
    l.ratio = std::max(0.0, 1 - returned / l.total);
  }
  return l;
}

}  // namespace

qint64 ShiftProductSales::amountCents() const {
  qint64 sum = 0;
  for (const auto& [key, row] : productRows) {
    sum += row.amountCents();
    // A row's own amount holds the base price without options, so adding the options counts
    // nothing twice.
    for (const auto& [name, option] : row.modifiers) sum += option.amountCents();
  }
  return sum;
}

double ShiftProductSales::quantity() const {
  double sum = 0;
  for (const auto& [key, row] : productRows) sum += row.quantity;
  return sum;
}

double ShiftProductSales::modifierQuantity() const {
  double sum = 0;
  for (const auto& [key, row] : productRows)
    for (const auto& [name, option] : row.modifiers) sum += option.quantity;
  return sum;
}

// Spreads the reduction evenly, with no weight cut below zero; what a small weight cannot take
// goes to the others in the next round. Weights 10, 50, 50 and a reduction of 60 start with a
// share of 20, giving 10, 20, 20; the remaining 10 is split again, ending at 10, 25, 25. Weights
// of 0 or less get nothing, and a reduction beyond the sum of the weights is left unallocated.
std::vector<double> allocateSalesReduction(const std::vector<double>& weights, double reduction) {
  std::vector<double> given(weights.size(), 0.0);
  std::vector<std::size_t> active;
  for (std::size_t i = 0; i < weights.size(); ++i)
    if (weights[i] > 0) active.push_back(i);
  double remaining = reduction;
  while (remaining > productTolerance && !active.empty()) {
    const double share = remaining / double(active.size());
    std::vector<std::size_t> next;
    for (std::size_t i : active) {
      const double room = weights[i] - given[i];
      if (room <= productTolerance) continue;
      const double give = std::min(share, room);
      given[i] += give;
      remaining -= give;
      if (weights[i] - given[i] > productTolerance) next.push_back(i);
    }
    // Ends the loop when no weight was filled up and the share is too small to matter.
    if (next.size() == active.size() && share <= productTolerance) break;
    active = std::move(next);
  }
  return given;
}

ShiftProductSales calculateShiftProductSales(const CheckList& checks, const sales::Shift& shift,
                                             const DateTime& reportTime) {
  ShiftProductSales result;
  // Positions are stored instead of pointers, because the row vector may move its rows as it
  // grows.
  QHash<QString, std::size_t> rowOfId;
  std::optional<std::size_t> rowWithoutId;
  QSet<QString> counted;
  for (const auto& checkPtr : checks) {
    if (!checkPtr) continue;
    const sales::Check& check = *checkPtr;
    if (!checkOfShiftScope(check, shift)) continue;
    if (!check.checkPaidTotal || !check.closedDateTime || *check.closedDateTime > reportTime) continue;
    std::vector<double> groupNumbers;  // a check has few groups
    for (const auto& group : check.fiscalGroups)
      if (group && groupOfShift(*group, shift)) groupNumbers.push_back(group->fiscalGroupNumber.toDouble());
    if (groupNumbers.empty()) continue;
    if (counted.contains(check.checkTechnicalName)) continue;
    counted.insert(check.checkTechnicalName);
    if (salesCheckFullyReturned(check)) continue;

    const QString organization = check.organizationId.value_or(QString());
    std::vector<ProductSalesLine> kept;
    std::vector<double> weights;
    // Lines of other shifts' groups are kept for now, since they must take their part of the
    // check's credit.
    for (const auto& line : check.productsOrdered) {
      if (!line || !line->quantity || !line->price) continue;
      ProductSalesLine l = productSalesLine(*line, organization);
      if (!(productOrZero(line->quantity) * l.ratio > 0)) continue;
      weights.push_back(l.total * l.ratio);
      kept.push_back(std::move(l));
    }
    double net = check.checkPaidTotal->toDouble() - salesGiftCredit(check) - salesMoneyReturned(check);
    if (net < 0) net = 0;
    double weightSum = 0;
    for (double w : weights) weightSum += w;
    double excess = weightSum - net;
    if (excess < 0) excess = 0;
    const double credit = productOrZero(check.appliedBonus) + productOrZero(check.appliedCertificate) +
                          salesGiftCredit(check, true);
    // With lines worth 100, a net of 80 and a bonus of 30, the excess of 20 is spread. With a
    // bonus of 15 only 15 is, and the other 5 stays in the product amounts.
    const std::vector<double> shares = allocateSalesReduction(weights, std::min(credit, excess));

    for (std::size_t j = 0; j < kept.size(); ++j) {
      const ProductSalesLine& l = kept[j];
      const sales::Product& line = *l.product;
      // As with the hourly report, a line without a group number belongs to group 1.
      const double number = line.fiscalGroupNumber ? line.fiscalGroupNumber->toDouble() : 1.0;
      if (std::find(groupNumbers.begin(), groupNumbers.end(), number) == groupNumbers.end()) {
        continue;  // another shift's group: it took its share only
      }
      std::size_t position = 0;
      if (line.realId) {
        const auto it = rowOfId.find(*line.realId);
        if (it == rowOfId.end()) {
          position = result.productRows.size();
          rowOfId.insert(*line.realId, position);
          result.productRows.emplace_back(line.realId, ProductSalesRow{});
          result.productRows.back().second.article = line.article;
        } else {
          position = it.value();
        }
      } else {
        // Lines without a product id share one row, whatever their names.
        if (!rowWithoutId) {
          rowWithoutId = result.productRows.size();
          result.productRows.emplace_back(std::nullopt, ProductSalesRow{});
          result.productRows.back().second.article = line.article;
        }
        position = *rowWithoutId;
      }
      ProductSalesRow& row = result.productRows[position].second;
      // The name of the latest line wins; the assignment is skipped when both strings already
      // share their data. An article is replaced only by a line that has one.
      if (!row.name.isSharedWith(line.name)) row.name = line.name;
      if (line.article) row.article = line.article;
      const double quantity = productOrZero(line.quantity);
      // Credit lowers the money but not the quantity; just returns reduce the number sold.
      row.quantity += quantity * l.ratio;
      // The share is divided by the full total to match the ratio. For a total of 200, ratio 0.75
      // and share 30, the fraction is 0.15, so base and options keep 0.6 of their price: 120,
      // which is 150 less 30.
      const double fraction = l.total > 0 && shares[j] > 0 ? shares[j] / l.total : 0.0;
      row.amount += std::max(0.0, l.base * (l.ratio - fraction));
      for (const ProductSalesAmount& m : l.modifiers) {
        ProductSalesAmount* option = row.modifiers.find(m.name);
        if (!option) {
          row.modifiers.set(m.name, ProductSalesAmount{m.name, 0, 0});
          option = row.modifiers.find(m.name);
        }
        option->quantity += m.quantity * l.ratio;
        option->amount += std::max(0.0, m.amount * (l.ratio - (l.modifiersTotal > 0 ? fraction : 0.0)));
      }
    }
  }
  return result;
}

}  // namespace zelmora::sales_reports
