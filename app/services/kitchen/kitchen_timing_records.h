#pragma once
// The kitchen timing records of a check: what a fiscal return takes back
// from the kitchen. (The rebuild from the check's lines and the kitchen
// product id are the check editor's, services/checks/kitchen_side.h.)

#include "records/product.h"
#include "records/product_date_times_object.h"
#include "records/sales_fwd.h"

#include <QString>

#include <map>

namespace zelmora::kitchen {

// Books the returned quantities into the check's records as cancelled and
// answers record id → its new cancelledQuantity. A record the kitchen
// finished, or a part of a combo one of whose parts is finished, is left alone.
std::map<QString, sales::Number> cancelReturnedKitchenProducts(sales::Check& check,
                                                               const sales::ProductList& returnedLines);

}  // namespace zelmora::kitchen
