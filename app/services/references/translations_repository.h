#pragma once
// The customer display's media items: from the cloud ("/translation", list
// "translations") and the copy under "translations" of `dataBox`.

#include "records/translation.h"
#include "services/references/reference_repository.h"

namespace zelmora::references {

class TranslationsRepository final : public ReferenceListRepository<sales::Translation> {
 public:
  TranslationsRepository()
      : ReferenceListRepository(QStringLiteral("/translation"), "translations", &sales::Translation::fromJson,
                                &sales::Translation::fromJson) {}

  QCoro::Task<ListAnswer<sales::Translation>> loadTranslations(QString host, std::optional<qint64> deadlineMs) {
    return _loadList(std::move(host), deadlineMs);
  }
  QCoro::Task<void> saveTranslationsToLocalStorage(Items items) { return _saveList(std::move(items)); }
  Items loadTranslationsFromLocalStorage() const { return _loadStoredList(); }
};

}  // namespace zelmora::references
