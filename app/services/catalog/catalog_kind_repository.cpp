/*
 * Runs one catalog kind against the coordinator in CatalogRepository, which knows nothing of the
 * kind's record type. A run first repairs the stored list if the kind asks for it, then hands the
 * coordinator three callbacks: one step against the cloud, the local load and the local save. The
 * stored list and the coordinator share the plural name as their key, and the reader and id
 * functions given to the constructor serve both the list and the step's codec. The callbacks
 * capture this object, so it must outlive a running task.
 */
#include "services/catalog/catalog_kind_repository.h"

#include "services/cloud/interceptor_http_client.h"

#include <qcoro/qcorotask.h>

namespace zelmora::catalog {

// Without a shared coordinator the object makes its own, and _catalog points at whichever is in
// use. _ownCatalog is declared before _catalog, so it exists when its pointer is taken. plural,
// read and id are copied into their fields because _stored needs them again.
CatalogKindRepository::CatalogKindRepository(CatalogRepository* shared, QString plural, QString singular,
                                             QString repairKey, Repair repair, StoredCatalogList::Reader read,
                                             StoredCatalogList::Writer write, StoredCatalogList::IdOf id)
    : _ownCatalog(shared ? nullptr : std::make_unique<CatalogRepository>()),
      _catalog(shared ? shared : _ownCatalog.get()),
      _plural(plural),
      _singular(std::move(singular)),
      _repair(repair),
      _read(read),
      _idOf(id),
      _stored(plural, read, std::move(write), id, std::move(repairKey)),
      _client(std::make_unique<cloud::InterceptorHttpClient>()) {}

// Defined here because the header only forward-declares the client, and unique_ptr needs the
// complete type to delete it.
CatalogKindRepository::~CatalogKindRepository() = default;

// Answers false when the ticket lapses during the repair, which makes synchronizeItems give up
// with nullopt. A ticket that is stale on entry answers true, and the coordinator's own check then
// stops the run.
QCoro::Task<bool> CatalogKindRepository::repairIfNeeded(CatalogSyncPtr ticket) {
  if (_repair == Repair::None || !ticket->isCurrent()) co_return true;
  // Under ListThenHash a stored value that is not a list is left alone.
  if (_repair == Repair::ListThenHash && !_stored.storedValueIsList()) co_return true;
  if (!_stored.needsRepair()) co_return true;
  if (_repair == Repair::HashThenList) {
    {
      // With the hash gone first, a stop between the two writes leaves a list without a hash,
      // which the next run checks against the cloud.
      auto _aw5 = _catalog->_saveHash(_plural, std::nullopt);
      co_await std::move(_aw5);
    }
    if (!ticket->isCurrent()) co_return false;
    {
      auto _aw6 = _stored.repair();
      co_await std::move(_aw6);
    }
    if (!ticket->isCurrent()) co_return false;
  } else {
    {
      auto _aw7 = _stored.repair();
      co_await std::move(_aw7);
    }
    if (!ticket->isCurrent()) co_return false;
    {
      auto _aw8 = _catalog->_saveHash(_plural, std::nullopt);
      co_await std::move(_aw8);
    }
    if (!ticket->isCurrent()) co_return false;
  }
  co_return true;
}

QCoro::Task<std::optional<CatalogSyncResult>> CatalogKindRepository::synchronizeItems(
    CatalogSyncPtr ticket, QString apiHost, std::function<bool()> applyTest, bool compare,
    std::optional<QString> latestHash) {
  // The repair has to come before the coordinator reads the stored hash: the hash it removes is
  // what sends this run to the cloud.
  auto repairing = repairIfNeeded(ticket);
  if (!co_await std::move(repairing)) co_return std::nullopt;
  auto _aw9 = _catalog->synchronize(
      ticket, std::move(applyTest), compare, std::move(latestHash),
      [this, apiHost](CatalogItems stored) { return loadChangedItems(apiHost, std::move(stored)); },
      [this]() { return loadItemsFromLocalStorage(); },
      [this](CatalogItems items, SyncHashes hashes) {
        return saveItemsToLocalStorage(std::move(items), std::move(hashes));
      });
  co_return co_await std::move(_aw9);
}

QCoro::Task<CatalogStepResult> CatalogKindRepository::loadChangedItems(QString apiHost, CatalogItems stored) {
  CatalogKindCodec codec;
  codec.read = _read;
  codec.id = _idOf;
  // Read when the step asks, not when the codec is built, so the hashes are those of the list as
  // stored at that moment.
  codec.storedHashes = [this]() { return _stored.storedHashes(); };
  auto loading = _catalog->loadChangedItems(apiHost, _client.get(), _singular, codec, std::move(stored), _plural);
  CatalogStepResult step = co_await std::move(loading);
  _requests += step.requests;
  _replyBytes += step.replyBytes;
  co_return step;
}

QCoro::Task<CatalogItems> CatalogKindRepository::loadItemsFromLocalStorage() {
  auto loading = _stored.load();
  co_return co_await std::move(loading);
}

QCoro::Task<void> CatalogKindRepository::saveItemsToLocalStorage(CatalogItems items, SyncHashes hashes) {
  {
    auto _aw11 = _stored.save(std::move(items), std::move(hashes));
    co_await std::move(_aw11);
  }
}

QCoro::Task<void> CatalogKindRepository::clearItemsFromLocalStorage() {
  // Comes before the delete so that running steps lose their tickets and stop at their next check
  // instead of carrying on with the old list.
  _catalog->invalidate(_plural);
  {
    auto _aw12 = _stored.clear();
    co_await std::move(_aw12);
  }
}

}  // namespace zelmora::catalog
