/*
 * Fetches a small catalog list in one request, turns its elements into records and keeps the list
 * and its hash in the local store. The template does the work, and the concrete repositories
 * supply the path, the key, the id rule and the time limit. One key names the list in the cloud
 * reply and in dataBox and, with "Hash" added, its hash in cloudInformationBox. Fetching, saving
 * and setting the hash are separate calls, so the caller decides their order. Fetch failures come
 * back as an error value, while store failures are thrown.
 */
#include "services/catalog/catalog_list_repositories.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/store/store.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::catalog {

namespace {

// Throws BoxError when there is no store, no such box or the box is closed, so callers can use the
// reference without a check.
store::Box& openBox(const char* name) {
  auto* s = store::Store::instance();
  store::Box* b = s ? s->box(QString::fromLatin1(name)) : nullptr;
  if (!b || !b->isOpen()) throw store::BoxError(std::string(name) + " is not open");
  return *b;
}

// A text _id is passed on to the record. With idOptional an absent or null _id is accepted as
// nullopt, but {"_id": 5} is still refused: a wrong type is not the same as no id.
template <typename T>
std::shared_ptr<T> readElement(const Json& element, bool idOptional) {
  if (!element.is_object()) throw JsonReadError("list element is not an object");
  const Json* id = json::member(element, "_id");
  std::optional<QString> idText;
  if (id && id->is_string()) idText = qs(id->get<std::string>());
  if (!idText && !(idOptional && (!id || id->is_null()))) throw JsonReadError("list element has no text _id");
  return T::fromJson(element, idText);
}

}  // namespace

template <typename T>
WholeListRepository<T>::WholeListRepository(QString path, QString key, bool idOptional,
                                            std::optional<qint64> fetchTimeoutMs)
    : _path(std::move(path)), _key(std::move(key)), _idOptional(idOptional), _fetchTimeoutMs(fetchTimeoutMs),
      _client(std::make_unique<cloud::InterceptorHttpClient>()) {}

// Placed here, where the client's type is complete for unique_ptr.
template <typename T>
WholeListRepository<T>::~WholeListRepository() = default;

template <typename T>
QCoro::Task<ListFetchResult<T>> WholeListRepository<T>::fetch(QString apiHost) {
  // Built before the try so that a timeout, a non-200 status and a malformed body give the same
  // answer.
  ListFetchResult<T> failed;
  failed.error = QStringLiteral("CONNECTION_ERROR");
  try {
    cloud::HttpResponse r;
    try {
      auto _aw13 = _client->get(QUrl(u"https://" + apiHost + _path), {}, _fetchTimeoutMs);
      r = co_await std::move(_aw13);
    } catch (const cloud::TimeoutException&) {
      co_return failed;  // the 408 stand-in answer
    }
    if (r.statusCode != 200) co_return failed;
    const Json body = parseJson(r.body);
    const Json& list = json::reqArray(body, u8(_key));
    ListFetchResult<T> out;
    out.items.reserve(list.size());
    // A single refused element throws and fails the fetch, so a caller does not receive part of a
    // list.
    for (const Json& element : list) out.items.push_back(readElement<T>(element, _idOptional));
    co_return out;
  } catch (...) {
    co_return failed;
  }
}

// Replaces the stored list as one value. The hash is left as it was, so the caller must update it
// separately.
template <typename T>
QCoro::Task<void> WholeListRepository<T>::saveToLocalStorage(List records) {
  Json list = Json::array();
  for (const auto& r : records) list.push_back(r->toJson());
  {
    auto _aw14 = openBox(store::boxes::dataBox).safePut(store::Key(_key), store::Value::fromJson(list));
    co_await std::move(_aw14);
  }
}

template <typename T>
typename WholeListRepository<T>::List WholeListRepository<T>::loadFromLocalStorage() const {
  const store::Value stored = openBox(store::boxes::dataBox).get(store::Key(_key));
  List out;
  // A list that was not saved yet reads as empty; a value of another type is an error.
  if (stored.isNull()) return out;
  if (!stored.isList()) throw JsonReadError(u8(_key) + ": stored value is not a list");
  for (const store::Value& element : stored.items()) out.push_back(readElement<T>(element.toJson(), _idOptional));
  return out;
}

// For the key "coupons" this reads "couponsHash". A missing or non-text value gives nullopt.
template <typename T>
std::optional<QString> WholeListRepository<T>::getHash() const {
  const store::Value v = openBox(store::boxes::cloudInformationBox).get(store::Key(_key + u"Hash"));
  if (!v.isText()) return std::nullopt;
  return v.toText();
}

// Nullopt deletes the entry rather than storing a null.
template <typename T>
QCoro::Task<void> WholeListRepository<T>::setHash(std::optional<QString> hash) {
  store::Box& box = openBox(store::boxes::cloudInformationBox);
  if (hash) {
    {
      auto _aw15 = box.safePut(store::Key(_key + u"Hash"), store::Value(*hash));
      co_await std::move(_aw15);
    }
  } else {
    {
      auto _aw16 = box.safeDelete(store::Key(_key + u"Hash"));
      co_await std::move(_aw16);
    }
  }
}

// The template is defined in this file, so each record type used elsewhere must be instantiated
// here.
template class WholeListRepository<sales::ProductCategory>;
template class WholeListRepository<sales::Coupon>;
template class WholeListRepository<sales::Discount>;
template class WholeListRepository<sales::MeasurementItem>;
template class WholeListRepository<sales::CookingPlace>;

// The one list here with its own time limit, 7000 ms; the others pass none.
CategoriesRepository::CategoriesRepository()
    : WholeListRepository(QStringLiteral("/category"), QStringLiteral("categories"), false, 7000) {}
QCoro::Task<ListFetchResult<sales::ProductCategory>> CategoriesRepository::loadCategories(QString apiHost) {
  return fetch(std::move(apiHost));
}

CouponsRepository::CouponsRepository()
    : WholeListRepository(QStringLiteral("/coupon"), QStringLiteral("coupons"), false, std::nullopt) {}
QCoro::Task<std::optional<CouponsRepository::List>> CouponsRepository::loadCouponsByToken(QString apiHost) {
  auto _aw17 = fetch(std::move(apiHost));
  ListFetchResult<sales::Coupon> r = co_await std::move(_aw17);
  if (r.error) co_return std::nullopt;
  // Moves the vector out of the result; a plain return of the member would copy it.
  co_return std::move(r.items);
}

// Passes true for idOptional, so discounts without an _id are accepted.
DiscountsRepository::DiscountsRepository()
    : WholeListRepository(QStringLiteral("/discount"), QStringLiteral("discounts"), true, std::nullopt) {}
QCoro::Task<ListFetchResult<sales::Discount>> DiscountsRepository::loadDiscountsByToken(QString apiHost) {
  return fetch(std::move(apiHost));
}

MeasurementItemsRepository::MeasurementItemsRepository()
    : WholeListRepository(QStringLiteral("/measurementItem"), QStringLiteral("measurementItems"), false,
                          std::nullopt) {}
QCoro::Task<ListFetchResult<sales::MeasurementItem>> MeasurementItemsRepository::loadMeasurementItemsByToken(
    QString apiHost) {
  return fetch(std::move(apiHost));
}

CookingPlacesRepository::CookingPlacesRepository()
    : WholeListRepository(QStringLiteral("/cookingPlace"), QStringLiteral("cookingPlaces"), false, std::nullopt) {}
QCoro::Task<ListFetchResult<sales::CookingPlace>> CookingPlacesRepository::loadCookingPlaces(QString apiHost) {
  return fetch(std::move(apiHost));
}

}  // namespace zelmora::catalog
