#pragma once
// The plain hash gate of the staff, translation and payment-method lists.
// Included only by this area's sources.

#include "state/references/app_state_model_references.h"

#include "state/app_state_model.h"
#include "services/references/list_answer.h"

#include <qcoro/qcorotask.h>

namespace zelmora {

namespace references {
// A stored hash gates the stored copy only when the cloud names a hash too.
inline bool sameHash(const std::optional<QString>& stored, const std::optional<QString>& latest) {
  return stored && latest && *stored == *latest;
}
}  // namespace references

template <typename T>
QCoro::Task<void> AppStateReferences::_loadGatedList(
    QString job, std::optional<QString> latestHash, std::vector<std::shared_ptr<T>> AppStateReferences::*list,
    std::optional<QString> (AppStateReferences::*getHash)() const, _HashSetter setHash,
    std::function<std::vector<std::shared_ptr<T>>()> loadStored,
    std::function<QCoro::Task<references::ListAnswer<T>>()> fetch,
    std::function<QCoro::Task<void>(std::vector<std::shared_ptr<T>>)> save) {
  self()._startLoadingOperation(job);
  std::exception_ptr error;
  try {
    const quint64 epoch = _referencesEpoch;
    const auto storedHash = (this->*getHash)();
    auto stored = loadStored();
    if (references::sameHash(storedHash, latestHash) && !stored.empty()) {
      this->*list = std::move(stored);
    } else {
      QCoro::Task<references::ListAnswer<T>> fetching = fetch();
      auto answer = co_await fetching;
      if (epoch == _referencesEpoch) {
        if (answer.error) {
          if (*answer.error == u"CONNECTION_ERROR") _markCloudUnreachable();
          QCoro::Task<void> forget = (this->*setHash)(std::nullopt);
          co_await forget;
          if (epoch == _referencesEpoch) this->*list = std::move(stored);
        } else {
          // The list is on disk before the hash that vouches for it.
          QCoro::Task<void> saving = save(answer.items);
          co_await saving;
          if (epoch == _referencesEpoch) {
            QCoro::Task<void> vouch = (this->*setHash)(latestHash);
            co_await vouch;
            if (epoch == _referencesEpoch) this->*list = std::move(answer.items);
          }
        }
      }
    }
  } catch (...) {
    error = std::current_exception();
  }
  self()._endLoadingOperation(job);
  if (error) std::rethrow_exception(error);
}

}  // namespace zelmora
