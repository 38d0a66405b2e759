// The catalog loaders: the whole lists checked against their hashes, the
// item-by-item kinds one step at a time, and the catalog reset.
#include "state/app_state_model.h"
#include "services/catalog/catalog_list_repositories.h"
#include "services/catalog/catalog_repository.h"
#include "services/catalog/ingredients_repository.h"
#include "services/catalog/modifiers_repository.h"
#include "services/catalog/preparations_repository.h"
#include "services/catalog/products_repository.h"
#include "services/cloud/time_limit.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <qcoro/qcorotask.h>

namespace zelmora {

namespace {

// Milliseconds a fetch in loadWholeList may take; running over is treated there like a
// CONNECTION_ERROR answer.
constexpr qint64 listLimitMs = 5000;
constexpr qint64 couponsLimitMs = 8000;

// Starts a write without waiting for it; a failure is only logged.
QCoro::Task<void> startedWrite(QCoro::Task<void> write, QString what) {
  // Both parameters are taken by value, so they live in the coroutine frame until the write ends,
  // when the caller's own variables may be gone. The catch is needed because nobody awaits the
  // result: an exception leaving here would be lost without a trace.
  try {
    co_await std::move(write);
  } catch (...) {
    debugLog(u"Could not store " + what);
  }
}

// Dropping the handle does not stop the work: a QCoro task starts at the call and runs on after
// its Task object is destroyed. An exception in it would reach no one, so pass in a task that
// handles its own, such as startedWrite.
void fireAndForget(QCoro::Task<void> task) { (void)task; }

// The fetched list goes to disk before the hash that vouches for it: a failed
// write (it propagates) or a crash in between leaves the old hash, which
// differs from the latest one, so the next full pass fetches again.
template <typename Repo, typename List>
QCoro::Task<void> storeListThenHash(Repo& repo, List list, std::optional<QString> hash) {
  auto saving = repo.saveToLocalStorage(std::move(list));
  co_await std::move(saving);
  // With the two writes swapped, an interruption could leave the new hash beside the old list, and
  // the check in loadWholeList would then skip the fetch.
  auto hashing = repo.setHash(std::move(hash));
  co_await std::move(hashing);
}

}  // namespace

// --- Whole lists -----------------------------------------------------------

// The shape shared by categories, discounts, measurement units and cooking
// places: fetch on a hash difference (or, with `reloadWhenEmpty`, an empty
// copy), store the list and hash, publish.
template <typename Repo, typename Fetch, typename Publish>
static QCoro::Task<void> loadWholeList(AppStateModel& state, Repo& repo, QString jobName,
                                       std::optional<QString> latestHash, bool reloadWhenEmpty, Fetch fetch,
                                       Publish publish) {
  state._startLoadingOperation(jobName);
  std::exception_ptr error;
  try {
    const auto stored = repo.getHash();
    auto copy = repo.loadFromLocalStorage();
    // The stored copy is what gets published when no fetch is needed or the fetch reports an
    // error; only a good answer replaces it.
    auto list = copy;
    // Two missing hashes compare equal, so they cause no fetch by themselves. Stored a1 against
    // latest a1 with 12 items uses the copy; a1 against b2 fetches; a1 against a1 with no items
    // fetches only when reloadWhenEmpty is true.
    if (!(stored == latestHash && !(reloadWhenEmpty && copy.empty()))) {
      auto _aw39 = cloud::withinLimit(fetch(), listLimitMs);
      auto limited = co_await std::move(_aw39);
      std::optional<QString> errorText;
      if (!limited) {
        errorText = QStringLiteral("CONNECTION_ERROR");
      } else {
        errorText = limited->error;
      }
      if (errorText) {
        if (*errorText == u"CONNECTION_ERROR") state.setCloudConnectionAlive(false);
        // Without a stored hash the next check differs from a latest hash that is present, so it
        // fetches again even if the cloud's list has not changed. The write is not awaited:
        // publishing the old copy does not wait for the disk.
        fireAndForget(startedWrite(repo.setHash(std::nullopt), repo.key() + u"Hash"));
      } else {
        list = limited->items;
        // The list is passed as a copy since it is still published below. If either write throws,
        // control goes to the catch and the fetched list is not published.
        auto storing = storeListThenHash(repo, list, latestHash);
        co_await std::move(storing);
      }
    }
    publish(std::move(list));
  } catch (...) {
    error = std::current_exception();
  }
  // The exception is held until this has run; throwing straight from the catch would leave the
  // operation open under its job name.
  state._endLoadingOperation(jobName);
  if (error) std::rethrow_exception(error);
}

// The host is copied into the fetch lambda and the repository captured by reference; both stay
// valid because the inner task is awaited here. Passing true means an empty stored list is fetched
// even when the hashes match.
QCoro::Task<void> AppStateCatalog::loadCategories(CloudInformation info) {
  auto& repo = *_categoriesRepository;
  const QString host = self().mobileApiHost();
  {
    auto _aw41 = loadWholeList(
      self(), repo, QStringLiteral("categories job"), info.latestCategoriesHash, true,
      [&repo, host]() { return repo.loadCategories(host); }, [this](CategoryList l) { setCategories(std::move(l)); });
    co_await std::move(_aw41);
  }
}

// Passing false accepts an empty stored list when the hashes match, so a list that really is empty
// is not fetched again at each pass.
QCoro::Task<void> AppStateCatalog::loadDiscounts(CloudInformation info) {
  auto& repo = *_discountsRepository;
  const QString host = self().mobileApiHost();
  {
    auto _aw42 = loadWholeList(
      self(), repo, QStringLiteral("discounts job"), info.latestDiscountsHash, false,
      [&repo, host]() { return repo.loadDiscountsByToken(host); },
      [this](sales::DiscountList l) { setDiscounts(std::move(l)); });
    co_await std::move(_aw42);
  }
}

QCoro::Task<void> AppStateCatalog::loadMeasurementItems(CloudInformation info) {
  auto& repo = *_measurementItemsRepository;
  const QString host = self().mobileApiHost();
  {
    auto _aw43 = loadWholeList(
      self(), repo, QStringLiteral("mi job"), info.latestMeasurementItemsHash, true,
      [&repo, host]() { return repo.loadMeasurementItemsByToken(host); },
      [this](MeasurementItemList l) { setMeasurementItems(std::move(l)); });
    co_await std::move(_aw43);
  }
}

// The hash stored after a fetch comes from info, not from the fetched items. If the cloud's list
// changes after info was read, a later info carries another hash and the list is fetched again.
QCoro::Task<void> AppStateCatalog::loadCookingPlaces(CloudInformation info) {
  auto& repo = *_cookingPlacesRepository;
  const QString host = self().mobileApiHost();
  {
    auto _aw44 = loadWholeList(
      self(), repo, QStringLiteral("cp job"), info.latestCookingPlacesHash, true,
      [&repo, host]() { return repo.loadCookingPlaces(host); },
      [this](CookingPlaceList l) { setCookingPlaces(std::move(l)); });
    co_await std::move(_aw44);
  }
}

// Coupons: only a hash difference fetches; a failed fetch keeps hash and
// copy, only the 8 s limit deletes the hash.
QCoro::Task<void> AppStateCatalog::loadCoupons(CloudInformation info) {
  const QString job = QStringLiteral("coupons job");
  self()._startLoadingOperation(job);
  std::exception_ptr error;
  try {
    auto& repo = *_couponsRepository;
    const auto stored = repo.getCouponsHash();
    CouponList list = repo.loadCouponsFromLocalStorage();
    // Two missing hashes are equal here too, and an empty stored copy is no reason to fetch.
    if (stored != info.latestCouponsHash) {
      auto _aw45 = cloud::withinLimit(repo.loadCouponsByToken(self().mobileApiHost()), couponsLimitMs);
      auto limited = co_await std::move(_aw45);
      // Two levels of optional: the outer one is empty when the time ran out, the inner one when
      // the repository answered without a list. In both cases the copy read above is published.
      if (!limited) {
        self().setCloudConnectionAlive(false);
        fireAndForget(startedWrite(repo.setCouponsHash(std::nullopt), QStringLiteral("couponsHash")));
      } else if (!*limited) {
        self().setCloudConnectionAlive(false);
      } else {
        list = **limited;
        auto storing = storeListThenHash(repo, list, info.latestCouponsHash);
        co_await std::move(storing);
      }
    }
    setCoupons(std::move(list));
  } catch (...) {
    error = std::current_exception();
  }
  self()._endLoadingOperation(job);
  if (error) std::rethrow_exception(error);
}

QCoro::Task<void> AppStateCatalog::setCategoriesHash(std::optional<QString> hash) {
  {
    auto _aw47 = _categoriesRepository->setCategoriesHash(std::move(hash));
    co_await std::move(_aw47);
  }
}
QCoro::Task<void> AppStateCatalog::setCouponsHash(std::optional<QString> hash) {
  {
    auto _aw48 = _couponsRepository->setCouponsHash(std::move(hash));
    co_await std::move(_aw48);
  }
}
QCoro::Task<void> AppStateCatalog::setDiscountsHash(std::optional<QString> hash) {
  {
    auto _aw49 = _discountsRepository->setDiscountsHash(std::move(hash));
    co_await std::move(_aw49);
  }
}
QCoro::Task<void> AppStateCatalog::setMeasurementItemsHash(std::optional<QString> hash) {
  {
    auto _aw50 = _measurementItemsRepository->setMeasurementItemsHash(std::move(hash));
    co_await std::move(_aw50);
  }
}
QCoro::Task<void> AppStateCatalog::setCookingPlacesHash(std::optional<QString> hash) {
  {
    auto _aw51 = _cookingPlacesRepository->setCookingPlacesHash(std::move(hash));
    co_await std::move(_aw51);
  }
}

// --- Item-by-item kinds ------------------------------------------------------

template <typename Run>
QCoro::Task<void> AppStateCatalog::_runKindStep(QString kind, QString jobName, std::optional<CloudInformation> info,
                                                Run run) {
  // Without info there is no prefix and no latest hash, and the step is told not to compare (its
  // third argument is false).
  std::optional<QString> prefix;
  if (info) prefix = info->cloudPrefix;
  // A null ticket means the sync was not started, so nothing is opened and no finishSync is owed.
  // Otherwise the ticket has to be given back through finishSync, which is why an error from the
  // step is held until after it.
  catalog::CatalogSyncPtr ticket = _catalogRepository->startSync(kind, prefix);
  if (!ticket) co_return;
  AppStateModel& state = self();
  state._startLoadingOperation(jobName);
  if (!state.fullSyncRunning()) state.notify(area::catalog);
  std::exception_ptr error;
  try {
    {
      // The step lambdas are coroutines that read their captures after suspending. The captures
      // sit in run, which this coroutine holds by value, so they stay alive while the step is
      // awaited here; handing the task on unawaited would leave them dangling.
      auto _aw52 = run(ticket, self().mobileApiHost(), info.has_value());
      co_await std::move(_aw52);
    }
  } catch (...) {
    error = std::current_exception();
    // A step whose ticket is no longer current may fail late; such a failure leaves the connection
    // flag alone.
    if (ticket->isCurrent()) state.setCloudConnectionAlive(false);
  }
  _catalogRepository->finishSync(ticket);
  state._endLoadingOperation(jobName);
  // Within a full pass too: a menu opened before the pass ends shows what each step published.
  state.notify(area::catalog);
  if (error) std::rethrow_exception(error);
}

QCoro::Task<void> AppStateCatalog::loadProducts(std::optional<CloudInformation> info) {
  std::optional<QString> latest;
  if (info) latest = info->latestProductsHash;
  {
    auto _aw53 = _runKindStep(
      QStringLiteral("products"), QStringLiteral("products job"), info,
      [this, latest](catalog::CatalogSyncPtr ticket, QString host, bool compare) -> QCoro::Task<void> {
        // Products may be applied only while syncing causes no glitch and no operations are
        // pending. The repository receives the test rather than a fixed answer, so it can ask at
        // the moment it needs to know.
        auto apply = [this]() { return self().canWeSyncDataWithoutGlitch() && !self().pendingOperationsExist(); };
        std::function<bool()> applyTest = apply;
        auto run = productsRepository().synchronizeProducts(ticket, host, applyTest, compare, latest);
        auto result = co_await std::move(run);
        // Checked after the wait, since the ticket may have stopped being current meanwhile: such
        // a result is dropped, as is an empty one, before it can touch the connection flag or the
        // list.
        if (!ticket->isCurrent() || !result) co_return;
        // A connection error does not end the step: the items that came with it can still be
        // published below.
        if (result->error == u"CONNECTION_ERROR") self().setCloudConnectionAlive(false);
        if (!self().canWeSyncDataWithoutGlitch()) co_return;
        // Publishing is started before the pending check, so it is under way in either case; only
        // the waiting is skipped.
        auto publishing = publishProducts(std::move(result->items));
        // A step of a longer run does not wait for the menu caches: the next
        // step's list supersedes this one if it is still waiting to be built.
        if (_catalogRepository->isPending(QStringLiteral("products"))) co_return;
        co_await std::move(publishing);
      });
    co_await std::move(_aw53);
  }
}

QCoro::Task<void> AppStateCatalog::loadModifiers(std::optional<CloudInformation> info) {
  std::optional<QString> latest;
  if (info) latest = info->latestModifiersHash;
  {
    auto _aw54 = _runKindStep(
      QStringLiteral("modifiers"), QStringLiteral("modifiers job"), info,
      [this, latest](catalog::CatalogSyncPtr ticket, QString host, bool compare) -> QCoro::Task<void> {
        // Unlike products, modifiers are applied even while operations are pending.
        auto apply = [this]() { return self().canWeSyncDataWithoutGlitch(); };
        std::function<bool()> applyTest = apply;
        auto run = modifiersRepository().synchronizeModifiers(ticket, host, applyTest, compare, latest);
        auto result = co_await std::move(run);
        if (!ticket->isCurrent() || !result) co_return;
        if (result->error == u"CONNECTION_ERROR") self().setCloudConnectionAlive(false);
        if (self().canWeSyncDataWithoutGlitch()) setModifiers(std::move(result->items));
      });
    co_await std::move(_aw54);
  }
}

QCoro::Task<void> AppStateCatalog::loadPreparations(std::optional<CloudInformation> info) {
  std::optional<QString> latest;
  if (info) latest = info->latestPreparationsHash;
  {
    auto _aw55 = _runKindStep(
      QStringLiteral("preparations"), QStringLiteral("preps job"), info,
      [this, latest](catalog::CatalogSyncPtr ticket, QString host, bool compare) -> QCoro::Task<void> {
        // Preparations are applied whatever the sync state, so neither this test nor the
        // publishing below asks canWeSyncDataWithoutGlitch.
        std::function<bool()> applyTest = [] { return true; };
        auto run = preparationsRepository().synchronizePreparations(ticket, host, applyTest, compare, latest);
        auto result = co_await std::move(run);
        if (!ticket->isCurrent() || !result) co_return;
        if (result->error == u"CONNECTION_ERROR") self().setCloudConnectionAlive(false);
        setPreparations(std::move(result->items));
      });
    co_await std::move(_aw55);
  }
}

QCoro::Task<void> AppStateCatalog::loadIngredients(std::optional<CloudInformation> info) {
  std::optional<QString> latest;
  if (info) latest = info->latestIngredientsHash;
  {
    auto _aw56 = _runKindStep(
      QStringLiteral("ingredients"), QStringLiteral("ingredients job"), info,
      [this, latest](catalog::CatalogSyncPtr ticket, QString host, bool compare) -> QCoro::Task<void> {
        std::function<bool()> applyTest = [] { return true; };
        auto run = ingredientsRepository().synchronizeIngredients(ticket, host, applyTest, compare, latest);
        auto result = co_await std::move(run);
        if (!ticket->isCurrent() || !result) co_return;
        if (result->error == u"CONNECTION_ERROR") self().setCloudConnectionAlive(false);
        setIngredients(std::move(result->items));
      });
    co_await std::move(_aw56);
  }
}

// Takes no value, unlike the whole-list setters: it can only remove the hash, so that no stored
// hash vouches for the list any longer.
QCoro::Task<void> AppStateCatalog::setProductsHash() {
  {
    auto _aw57 = _catalogRepository->_saveHash(QStringLiteral("products"), std::nullopt);
    co_await std::move(_aw57);
  }
}
QCoro::Task<void> AppStateCatalog::setModifiersHash() {
  {
    auto _aw58 = _catalogRepository->_saveHash(QStringLiteral("modifiers"), std::nullopt);
    co_await std::move(_aw58);
  }
}
QCoro::Task<void> AppStateCatalog::setPreparationsHash() {
  {
    auto _aw59 = _catalogRepository->_saveHash(QStringLiteral("preparations"), std::nullopt);
    co_await std::move(_aw59);
  }
}
QCoro::Task<void> AppStateCatalog::setIngredientsHash() {
  {
    auto _aw60 = _catalogRepository->_saveHash(QStringLiteral("ingredients"), std::nullopt);
    co_await std::move(_aw60);
  }
}

QCoro::Task<void> AppStateCatalog::publishStoredListsWhereEmpty() {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  const qint64 generation = s.catalogGeneration();
  // Tested after each wait, the guard first: s is read only while the guard holds.
  const auto sameSession = [&] { return guard && s.catalogGeneration() == generation; };
  bool published = false;
  // Each list on its own: an unreadable copy of one leaves the others.
  const auto attempt = [&](const char* what, auto&& step) {
    try {
      step();
    } catch (...) {
      debugLog(QStringLiteral("Could not read the stored %1: ").arg(QLatin1String(what)) + errorText(std::current_exception()));
    }
  };
  // A whole list counts as published even if its stored copy is empty too; the item-by-item kinds
  // below must bring items.
  attempt("categories", [&] { if (_categories.empty()) { setCategories(_categoriesRepository->loadFromLocalStorage()); published = true; } });
  attempt("discounts", [&] { if (_discounts.empty()) { setDiscounts(_discountsRepository->loadFromLocalStorage()); published = true; } });
  attempt("coupons", [&] { if (_coupons.empty()) { setCoupons(_couponsRepository->loadFromLocalStorage()); published = true; } });
  attempt("measurement units", [&] {
    if (_measurementItems.empty()) { setMeasurementItems(_measurementItemsRepository->loadFromLocalStorage()); published = true; }
  });
  attempt("cooking places", [&] {
    if (_cookingPlaces.empty()) { setCookingPlaces(_cookingPlacesRepository->loadFromLocalStorage()); published = true; }
  });
  s.publishStoredPaymentMethodsWhereEmpty();
  // The item-by-item kinds are read off the UI thread; a pass may publish
  // its own list meanwhile, which then stands.
  try {
    // Emptiness is tested before the read to save the work, and again after the wait, because a
    // list published meanwhile must not be replaced by the stored one.
    if (_products.empty()) {
      auto reading = productsRepository().loadFromLocalStorage();
      auto list = co_await std::move(reading);
      // After a session change nothing more is touched, and the final notification is left out as
      // well.
      if (!sameSession()) co_return;
      if (_products.empty() && !list.empty()) { setProducts(std::move(list)); published = true; }
    }
    if (_modifiers.empty()) {
      auto reading = modifiersRepository().loadFromLocalStorage();
      auto list = co_await std::move(reading);
      if (!sameSession()) co_return;
      if (_modifiers.empty() && !list.empty()) { setModifiers(std::move(list)); published = true; }
    }
    if (_preparations.empty()) {
      auto reading = preparationsRepository().loadFromLocalStorage();
      auto list = co_await std::move(reading);
      if (!sameSession()) co_return;
      if (_preparations.empty() && !list.empty()) { setPreparations(std::move(list)); published = true; }
    }
    if (_ingredients.empty()) {
      auto reading = ingredientsRepository().loadFromLocalStorage();
      auto list = co_await std::move(reading);
      if (!sameSession()) co_return;
      if (_ingredients.empty() && !list.empty()) { setIngredients(std::move(list)); published = true; }
    }
  } catch (...) {
    // One try covers the four reads, so a failure ends the remaining ones; what was published
    // before it is still announced below.
    debugLog(QStringLiteral("Could not read a stored catalog: ") + errorText(std::current_exception()));
  }
  if (sameSession() && published) s.notify(area::catalog);
}

QCoro::Task<void> AppStateCatalog::resetCatalogs() {
  {
    auto _aw61 = _catalogRepository->reset([this]() -> QCoro::Task<void> {
    setProducts({});
    {
      // The hash goes before the stored items: an interruption between the two leaves items
      // without a hash. The other way round, a hash could be left vouching for a list that is
      // gone.
      auto step = setProductsHash();
      co_await std::move(step);
    }
    {
      auto step = productsRepository().clearProductsFromLocalStorage();
      co_await std::move(step);
    }
    setPreparations({});
    setModifiers({});
    setIngredients({});
    {
      // The three hashes are removed before any of the three stored lists, for the same reason as
      // with products.
      auto step = setPreparationsHash();
      co_await std::move(step);
    }
    {
      auto step = setModifiersHash();
      co_await std::move(step);
    }
    {
      auto step = setIngredientsHash();
      co_await std::move(step);
    }
    {
      auto step = preparationsRepository().clearPreparationsFromLocalStorage();
      co_await std::move(step);
    }
    {
      auto step = modifiersRepository().clearModifiersFromLocalStorage();
      co_await std::move(step);
    }
    {
      // The last clearing step; if it or an earlier one throws, the time of the next full sync is
      // not changed.
      auto step = ingredientsRepository().clearIngredientsFromLocalStorage();
      co_await std::move(step);
    }
    // The next tick runs a full pass.
    self().setNextFullSyncAt(appClock().now());
  });
    co_await std::move(_aw61);
  }
}

}  // namespace zelmora
