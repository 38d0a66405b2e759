#pragma once
// One fiscal position of a check while it is priced: a line's own position or
// one priced option of it, in whole cents. Transient, never stored.

#include <QtGlobal>

#include <memory>

namespace zelmora::sales {
class Product;
class ModifierOption;
}  // namespace zelmora::sales

namespace zelmora::pricing {

struct FiscalLine {
  int fiscalGroupNumber = 1;
  qint64 grossCents = 0;
  qint64 netCents = 0;
  qint64 discountCents = 0;  // gross − net when built, never updated later
  double quantity = 0;       // line quantity, or line quantity × option quantity
  std::shared_ptr<sales::Product> product;
  std::shared_ptr<sales::ModifierOption> option;  // null for the line's own position
};

}  // namespace zelmora::pricing
