#pragma once
// What of each product and modifier option one cash shift sold: quantities
// and amounts after returns, with the part of a check paid by bonuses and
// certificates taken off its lines where the lines exceed the money it brought.

#include "records/ordered_map.h"
#include "services/sales_reports/sales_report_calculations.h"
#include "utils/date_time.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmora::sales_reports {

struct ProductSalesAmount {
  QString name;
  double quantity = 0;
  double amount = 0;  // currency units
  qint64 amountCents() const { return centsOf(amount); }
};

struct ProductSalesRow : ProductSalesAmount {
  std::optional<QString> article;
  sales::OrderedMap<ProductSalesAmount> modifiers;  // by option name
};

struct ShiftProductSales {
  // By `realId` (absent is a key of its own), in order of first sale.
  std::vector<std::pair<std::optional<QString>, ProductSalesRow>> productRows;

  qint64 amountCents() const;
  double quantity() const;
  double modifierQuantity() const;
};

ShiftProductSales calculateShiftProductSales(const CheckList& checks, const sales::Shift& shift,
                                             const DateTime& reportTime);

// Equal shares among the weights that still have room, each capped at its
// room, round after round until the reduction is spent.
std::vector<double> allocateSalesReduction(const std::vector<double>& weights, double reduction);

}  // namespace zelmora::sales_reports
