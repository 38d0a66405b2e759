/*
 * Sets up the reference-list base with the request path, the list's name and one row reader,
 * passed twice, that takes a category's id from `_id`.
 */
#include "services/shifts/transaction_categories_repository.h"

namespace zelmora::shifts {

namespace {
std::shared_ptr<sales::TransactionCategory> readCategoryRow(const Json& row) {
  return sales::TransactionCategory::fromJson(row, json::optString(row, "_id"));
}
}  // namespace

TransactionCategoriesRepository::TransactionCategoriesRepository()
    : ReferenceListRepository(QStringLiteral("/transactionCategory"), "transactionCategories", readCategoryRow,
                              readCategoryRow) {}

}  // namespace zelmora::shifts
