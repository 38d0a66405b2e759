#pragma once
// What the cloud reference repositories share: each its own cloud HTTP client,
// the one GET of a reference, a list read from its answer, and the rows of a
// list kept in `dataBox`.

#include "services/references/list_answer.h"
#include "services/references/reference_http.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::references {

class ReferenceRepository {
 public:
  ReferenceRepository(const ReferenceRepository&) = delete;
  ReferenceRepository& operator=(const ReferenceRepository&) = delete;

  cloud::InterceptorHttpClient& client() { return *_client; }

 protected:
  ReferenceRepository();
  // A client of the repository's own choosing (other retry or pass-through options).
  explicit ReferenceRepository(std::unique_ptr<cloud::InterceptorHttpClient> client);
  ~ReferenceRepository();

  // GET `path` on `host`: the decoded body of a 200 answer, else {"error": "CONNECTION_ERROR"}.
  QCoro::Task<Json> _getJson(QString host, QString path, std::optional<qint64> deadlineMs);

  // GET `path`: every element of the body's `listKey` list read with `read`.
  // A failed call or a row that cannot be read fails the whole answer.
  template <typename T>
  QCoro::Task<ListAnswer<T>> _getList(QString host, QString path, const char* listKey,
                                      std::shared_ptr<T> (*read)(const Json&), std::optional<qint64> deadlineMs) {
    QCoro::Task<Json> get = _getJson(std::move(host), std::move(path), deadlineMs);
    const Json body = co_await get;
    if (hasError(body)) co_return ListAnswer<T>::failed();
    try {
      ListAnswer<T> answer;
      for (const Json& row : json::reqArray(body, listKey)) answer.items.push_back(read(row));
      co_return answer;
    } catch (...) {
      co_return ListAnswer<T>::failed();
    }
  }

  // The rows stored under `key` of `dataBox`: an empty list when absent; raises when not a list.
  static Json _storedRows(const char* key);
  // Writes `rows` under `key` of `dataBox` through the write lock; finishes when they are on disk.
  static QCoro::Task<void> _putStoredRows(const char* key, Json rows);

 private:
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

// A reference list with its copy in `dataBox`, under the list's own key
// unless another is given.
template <typename T>
class ReferenceListRepository : public ReferenceRepository {
 public:
  using Items = std::vector<std::shared_ptr<T>>;
  using Reader = std::shared_ptr<T> (*)(const Json&);

 protected:
  // GET `path` gives the list under `listKey`; the cloud's rows and the stored ones may be read differently.
  ReferenceListRepository(QString path, const char* listKey, Reader cloudReader, Reader storedReader)
      : ReferenceListRepository(std::move(path), listKey, listKey, cloudReader, storedReader) {}
  ReferenceListRepository(QString path, const char* listKey, const char* storeKey, Reader cloudReader,
                          Reader storedReader)
      : _path(std::move(path)),
        _listKey(listKey),
        _storeKey(storeKey),
        _cloudReader(cloudReader),
        _storedReader(storedReader) {}
  ~ReferenceListRepository() = default;

  QCoro::Task<ListAnswer<T>> _loadList(QString host, std::optional<qint64> deadlineMs) {
    return _getList<T>(std::move(host), _path, _listKey, _cloudReader, deadlineMs);
  }
  // Finishes when the list is on disk.
  QCoro::Task<void> _saveList(Items items) {
    Json rows = Json::array();
    for (const auto& item : items) rows.push_back(item->toJson());
    return _putStoredRows(_storeKey, std::move(rows));
  }
  // Empty when absent; a row that cannot be read raises.
  Items _loadStoredList() const {
    Items out;
    for (const Json& row : _storedRows(_storeKey)) out.push_back(_storedReader(row));
    return out;
  }

 private:
  QString _path;
  const char* _listKey;
  const char* _storeKey;
  Reader _cloudReader;
  Reader _storedReader;
};

}  // namespace zelmora::references
