/*
 * Declares a template that fetches, stores and reloads one list, and thin subclasses that fix its
 * settings and give its operations names of their own. The subclasses add no state: their members
 * forward to the template, whose bodies are instantiated in the source file for these record
 * types. Loading and reading the hash are synchronous, whereas fetching and writing return tasks
 * to be awaited. A list and its hash are written by separate calls, and nothing here ties the two
 * together.
 */
#pragma once
// The five small catalog lists loaded whole when their hash changed:
// categories, coupons, discounts, measurement units and cooking places. Each
// repository fetches its list from the cloud and keeps a copy in `dataBox`.

#include "records/cooking_place.h"
#include "records/coupon.h"
#include "records/discount.h"
#include "records/measurement_item.h"
#include "records/product_category.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::cloud {
// A forward declaration is enough for the unique_ptr member as long as the constructor and
// destructor are defined where the type is complete.
class InterceptorHttpClient;
}

namespace zelmora::catalog {

// When error is set, items is empty. An empty list without an error is a valid reply, so check
// error and not the size.
template <typename T>
struct ListFetchResult {
  std::optional<QString> error;  // "CONNECTION_ERROR"
  std::vector<std::shared_ptr<T>> items;
};

// One list: its path, reply and store key, hash key and whether an absent
// "_id" is allowed.
template <typename T>
class WholeListRepository {
 public:
  using List = std::vector<std::shared_ptr<T>>;
  // path is appended directly to the host and so begins with a slash. Without a value,
  // fetchTimeoutMs hands the client no limit of this list's own.
  WholeListRepository(QString path, QString key, bool idOptional, std::optional<qint64> fetchTimeoutMs);
  virtual ~WholeListRepository();
  // Deleting the copies also leaves the class without implicit moves, so a repository stays where
  // it was built.
  WholeListRepository(const WholeListRepository&) = delete;
  WholeListRepository& operator=(const WholeListRepository&) = delete;

  const QString& key() const { return _key; }
  // GET path: {key: records} of a 200, else the error (never throws).
  QCoro::Task<ListFetchResult<T>> fetch(QString apiHost);
  // Throws through the task when dataBox is not open.
  QCoro::Task<void> saveToLocalStorage(List records);
  // Throws when a stored element is not an object or lacks a required id.
  List loadFromLocalStorage() const;
  // Nullopt covers both a missing hash and a stored value that is not text.
  std::optional<QString> getHash() const;
  // Nullopt removes the stored hash. Set a new one after the list has been saved, so that a stop
  // in between does not leave a new hash over an old list.
  QCoro::Task<void> setHash(std::optional<QString> hash);

  // The client belongs to the repository, and the reference lasts as long as it does.
  cloud::InterceptorHttpClient& client() { return *_client; }

 private:
  QString _path;
  // Names the array in the reply and the entry in dataBox, and is the stem of the hash key.
  // Changing it orphans what is already stored.
  QString _key;
  // Applies to the cloud reply and to the stored list alike, as both go through the same element
  // reader.
  bool _idOptional;
  std::optional<qint64> _fetchTimeoutMs;
  std::unique_ptr<cloud::InterceptorHttpClient> _client;
};

// Categories need a text _id and are fetched under a time limit.
class CategoriesRepository final : public WholeListRepository<sales::ProductCategory> {
 public:
  CategoriesRepository();
  QCoro::Task<ListFetchResult<sales::ProductCategory>> loadCategories(QString apiHost);
  QCoro::Task<void> saveCategoriesToLocalStorage(List records) { return saveToLocalStorage(std::move(records)); }
  List loadCategoriesFromLocalStorage() const { return loadFromLocalStorage(); }
  std::optional<QString> getCategoriesHash() const { return getHash(); }
  QCoro::Task<void> setCategoriesHash(std::optional<QString> hash) { return setHash(std::move(hash)); }
};

// Coupons need a text _id; their load reports a failure as nullopt, without the error text.
class CouponsRepository final : public WholeListRepository<sales::Coupon> {
 public:
  CouponsRepository();
  // Null instead of the error map.
  QCoro::Task<std::optional<List>> loadCouponsByToken(QString apiHost);
  QCoro::Task<void> saveCouponsToLocalStorage(List records) { return saveToLocalStorage(std::move(records)); }
  List loadCouponsFromLocalStorage() const { return loadFromLocalStorage(); }
  std::optional<QString> getCouponsHash() const { return getHash(); }
  QCoro::Task<void> setCouponsHash(std::optional<QString> hash) { return setHash(std::move(hash)); }
};

// Discounts may come without an _id, so code that looks them up by id must allow for its absence.
class DiscountsRepository final : public WholeListRepository<sales::Discount> {
 public:
  DiscountsRepository();
  QCoro::Task<ListFetchResult<sales::Discount>> loadDiscountsByToken(QString apiHost);
  QCoro::Task<void> saveDiscountsToLocalStorage(List records) { return saveToLocalStorage(std::move(records)); }
  List loadDiscountsFromLocalStorage() const { return loadFromLocalStorage(); }
  std::optional<QString> getDiscountsHash() const { return getHash(); }
  QCoro::Task<void> setDiscountsHash(std::optional<QString> hash) { return setHash(std::move(hash)); }
};

// Measurement units need a text _id.
class MeasurementItemsRepository final : public WholeListRepository<sales::MeasurementItem> {
 public:
  MeasurementItemsRepository();
  QCoro::Task<ListFetchResult<sales::MeasurementItem>> loadMeasurementItemsByToken(QString apiHost);
  QCoro::Task<void> saveMeasurementItemsToLocalStorage(List records) { return saveToLocalStorage(std::move(records)); }
  List loadMeasurementItemsFromLocalStorage() const { return loadFromLocalStorage(); }
  std::optional<QString> getMeasurementItemsHash() const { return getHash(); }
  QCoro::Task<void> setMeasurementItemsHash(std::optional<QString> hash) { return setHash(std::move(hash)); }
};

// Cooking places need a text _id.
class CookingPlacesRepository final : public WholeListRepository<sales::CookingPlace> {
 public:
  CookingPlacesRepository();
  QCoro::Task<ListFetchResult<sales::CookingPlace>> loadCookingPlaces(QString apiHost);
  QCoro::Task<void> saveCookingPlacesToLocalStorage(List records) { return saveToLocalStorage(std::move(records)); }
  List loadCookingPlacesFromLocalStorage() const { return loadFromLocalStorage(); }
  std::optional<QString> getCookingPlacesHash() const { return getHash(); }
  QCoro::Task<void> setCookingPlacesHash(std::optional<QString> hash) { return setHash(std::move(hash)); }
};

}  // namespace zelmora::catalog
