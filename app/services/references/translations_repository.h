#pragma once
// The customer display's media items: from the cloud and the local copy.

#include "records/translation.h"
#include "services/references/list_answer.h"

#include <QString>

#include <memory>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace zelmora::cloud {
class InterceptorHttpClient;
}

namespace zelmora::references {

class TranslationsRepository final {
 public:
  TranslationsRepository();
  ~TranslationsRepository();

  // GET "/translation": the body's "translations" read as records.
  QCoro::Task<ListAnswer<sales::Translation>> loadTranslations(QString host, std::optional<qint64> deadlineMs);
  // Writes the list under "translations" of `dataBox`; finishes when it is on disk.
  QCoro::Task<void> saveTranslationsToLocalStorage(std::vector<std::shared_ptr<sales::Translation>> items);
  // The stored list; empty when absent; a row that cannot be read raises.
  std::vector<std::shared_ptr<sales::Translation>> loadTranslationsFromLocalStorage() const;

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

}  // namespace zelmora::references
