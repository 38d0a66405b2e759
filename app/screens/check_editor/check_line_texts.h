#pragma once
// The texts of one check line as the line view shows them: name (with the
// constructor runs), quantity, unit price and total, one row per applied
// option and per applied discount, and the comment. Pure: prices and the
// constructor facts come from the caller.

#include "records/sales_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::check_editor {

struct CheckLineRowTexts {
  QString name;
  QString quantity;
  QString price;
  QString total;
};

// What a constructor line's name needs of its categories and check.
struct ConstructorLineFacts {
  QString categoryName;
  // The parent category's name; none when the category has none or it is not loaded.
  std::optional<QString> parentName;
  // The check's `constructorQuantityMap` entry for the line's `constructorId`.
  std::optional<double> setCount;
};

struct CheckLineTexts {
  // Constructor runs: "N x " (bold), "<parent> №<id>:", the category; empty for a plain line.
  QString setPrefix;
  QString parentRun;
  QString categoryRun;
  QString name;
  QString quantity;
  QString price;
  QString total;
  std::vector<CheckLineRowTexts> options;
  std::vector<CheckLineRowTexts> discounts;
  QString comment;  // upper case; empty when the line has none
  bool isConstructor() const { return !categoryRun.isEmpty(); }
};

// An amount with two decimals, rounded half away from zero.
QString lineAmountText(double units);
// "10 %", "50 ₽", "+5 %" (a surcharge): the discount row's amount.
QString discountAmountText(const sales::Discount& discount, const QString& currencySymbol);

// `optionPrice` answers an applied option's unit price with discount.
CheckLineTexts describeCheckLine(const sales::Product& line,
                                 const std::function<double(const std::shared_ptr<sales::ModifierOption>&)>& optionPrice,
                                 const std::optional<ConstructorLineFacts>& constructor, const QString& currencySymbol);

}  // namespace zelmora::check_editor
