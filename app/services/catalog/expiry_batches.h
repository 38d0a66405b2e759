#pragma once
// The expiry batches a product's card shows: those an organization holds of
// the product's recipe items, with a quantity above 0, in list order.

#include "utils/json.h"

#include <string>
#include <vector>

namespace zelmora::sales {
class Product;
}

namespace zelmora::catalog {

// `organizationKey`: the organization's id in UTF-8 (a key of the product's batches).
std::vector<const Json*> shownExpiryBatches(const sales::Product& product, const std::string& organizationKey);
// How many of them there are; allocates nothing unless a batch names another entity.
int shownExpiryBatchCount(const sales::Product& product, const std::string& organizationKey);

}  // namespace zelmora::catalog
