#pragma once
// The one coordinator of the item-by-item catalog sync (products, modifier
// groups, preparations, ingredients): per kind a small state (a run in
// progress, batches still pending, the manifest kept between steps), the
// tickets that tell whether a run's results may still be saved, and the
// manifest and batch requests themselves.
//
// Items travel type-erased (`CatalogItem`); each kind repository casts them
// back to its record type.

#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::cloud {
class HttpClient;
}

namespace zelmora::catalog {

class CatalogRepository;

using CatalogItem = std::shared_ptr<void>;
using CatalogItems = std::vector<CatalogItem>;
using SyncHashes = QHash<QString, QString>;  // item id → sync hash

// The ticket of one run.
class CatalogSync {
 public:
  CatalogRepository* repository = nullptr;
  QString kind;
  QString cloudPrefix;
  QString token;
  qint64 generation = 0;

  // Same generation, and the same cloud prefix and token stored now.
  bool isCurrent() const;
};
using CatalogSyncPtr = std::shared_ptr<CatalogSync>;

// The manifest a run keeps between its steps, with what the run holds of
// it (catalog_run_plan.h).
class CatalogRunPlan;

// The list a kind's steps have taken in but not yet written: between writes
// the steps of one session read it instead of the stored list.
struct UnsavedCatalogList {
  CatalogItems items;
  SyncHashes hashes;
  QString cloudPrefix;
  QString token;
  qint64 generation = 0;
  qint64 sinceMs = 0;     // monotonic time of the first step not written
  qint64 downloaded = 0;  // items downloaded by the steps not written
};

struct _CatalogState {
  bool running = false;
  bool pending = false;
  std::shared_ptr<CatalogRunPlan> manifest;
  std::optional<QString> manifestToken;
  std::shared_ptr<const UnsavedCatalogList> unsaved;
  void clearManifest() {
    manifest.reset();
    manifestToken.reset();
  }
};

// How a kind's items are read and named.
struct CatalogKindCodec {
  // Builds a record from its JSON object and id; throws on a wrong kind.
  std::function<CatalogItem(const Json& object, const QString& id)> read;
  std::function<QString(const CatalogItem&)> id;
  // The `_syncHash` of every stored item object of the kind (id → hash).
  std::function<SyncHashes()> storedHashes;
};

// One manifest-and-batch step.
struct CatalogStepResult {
  std::optional<QString> error;  // "CONNECTION_ERROR"
  CatalogItems items;            // held items in manifest order
  SyncHashes hashes;
  bool hasMore = false;
  qint64 downloaded = 0;
  qint64 remaining = 0;
  qint64 removed = 0;
  // Request counts and reply bytes of the step (diagnostics and benchmarks).
  int requests = 0;
  qint64 replyBytes = 0;
};

// One run: the list to publish, with the error of a failed step.
struct CatalogSyncResult {
  std::optional<QString> error;
  CatalogItems items;
};

class CatalogRepository final {
 public:
  using ChangeLoader = std::function<QCoro::Task<CatalogStepResult>(CatalogItems stored)>;
  using LocalLoader = std::function<QCoro::Task<CatalogItems>()>;
  using Saver = std::function<QCoro::Task<void>(CatalogItems items, SyncHashes hashes)>;

  CatalogRepository() = default;
  CatalogRepository(const CatalogRepository&) = delete;
  CatalogRepository& operator=(const CatalogRepository&) = delete;

  qint64 generation() const { return _generation; }
  int resetDepth() const { return _resetDepth; }

  // Invalidates every kind and refuses tickets until `action` has finished.
  QCoro::Task<void> reset(std::function<QCoro::Task<void>()> action);
  // generation + 1; the kind (or every known kind) loses its pending flag and manifest.
  void invalidate(const std::optional<QString>& kind = std::nullopt);
  _CatalogState& _state(const QString& kind);

  // Null when the kind is running or no ticket can be issued.
  CatalogSyncPtr startSync(const QString& kind, const std::optional<QString>& cloudPrefix);
  void finishSync(const CatalogSyncPtr& ticket);
  bool isPending(const QString& kind) const;
  bool hasPending() const;

  // The gate and bookkeeping of one run; nullopt when the ticket went stale.
  QCoro::Task<std::optional<CatalogSyncResult>> synchronize(CatalogSyncPtr ticket, std::function<bool()> applyTest,
                                                            bool compare, std::optional<QString> latestHash,
                                                            ChangeLoader changeLoader, LocalLoader localLoader,
                                                            Saver saver);

  // One manifest-and-batch step; never throws.
  QCoro::Task<CatalogStepResult> loadChangedItems(QString apiHost, cloud::HttpClient* client, QString singular,
                                                  CatalogKindCodec codec, CatalogItems stored, QString plural);

  // One request; null unless the reply is a well-formed answer of the kind.
  QCoro::Task<std::shared_ptr<Json>> _loadSyncResponse(QByteArray method, QString address, QString cloudPrefix,
                                                       cloud::HttpClient* client, QString plural,
                                                       std::shared_ptr<const Json> body = nullptr,
                                                       qint64* replyBytes = nullptr);

  CatalogSyncPtr _captureSync(const QString& kind, const std::optional<QString>& cloudPrefix = std::nullopt);
  // Stores or (for none) deletes kind + "Hash" in cloudInformationBox.
  QCoro::Task<void> _saveHash(QString kind, std::optional<QString> hash);

  // Time limit of one request, sending and reading the whole reply.
  static constexpr qint64 requestLimitMs = 5000;
  static constexpr int maxBatch = 50;
  // A kind's list is written when its run ends. During a long run it is
  // written at most this often, and only once the steps not written have
  // downloaded at least half as many items as the list holds, so that the
  // rewrites of a growing list add up to less than twice its final size.
  static constexpr qint64 writeIntervalMs = 5000;

 private:
  // The kind's unsaved list when it belongs to the ticket's session; one of
  // another session is dropped.
  std::shared_ptr<const UnsavedCatalogList> _unsavedFor(const CatalogSync& ticket);

  std::map<QString, _CatalogState> _states;
  qint64 _generation = 0;
  int _resetDepth = 0;
};

// The stored session the tickets compare: cloud prefix and token (terminal
// token, else staff token) from cloudInformationBox.
std::optional<QString> storedCloudPrefix();
std::optional<QString> storedSessionToken();

}  // namespace zelmora::catalog
