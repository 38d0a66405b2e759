#pragma once
// The categories of cash deposits and withdrawals: from the cloud
// ("/transactionCategory", list "transactionCategories") and the copy under
// "transactionCategories" of `dataBox`.

#include "records/transaction_category.h"
#include "services/references/reference_repository.h"

namespace zelmora::shifts {

class TransactionCategoriesRepository final : public references::ReferenceListRepository<sales::TransactionCategory> {
 public:
  TransactionCategoriesRepository();

  // No limit of its own: the caller bounds the wait.
  QCoro::Task<references::ListAnswer<sales::TransactionCategory>> loadTransactionCategoriesByToken(
      QString host, std::optional<qint64> deadlineMs = std::nullopt) {
    return _loadList(std::move(host), deadlineMs);
  }
  // Finishes when the list is on disk.
  QCoro::Task<void> saveTransactionCategoriesToLocalStorage(Items items) { return _saveList(std::move(items)); }
  // An empty list when there is no copy.
  Items loadTransactionCategoriesFromLocalStorage() const { return _loadStoredList(); }
};

}  // namespace zelmora::shifts
