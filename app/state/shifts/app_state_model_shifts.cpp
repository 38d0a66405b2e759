// The area's construction, its seams and its session hooks.

#include "state/shifts/app_state_model_shifts.h"

#include "state/app_state_model.h"
#include "records/transaction.h"
#include "records/transaction_category.h"
#include "services/checklists/checklists_repository.h"
#include "services/shifts/transaction_categories_repository.h"
#include "records/cloud_information.h"
#include "state/shifts/app_state_model_shifts_internal.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace zelmora {

namespace {
constexpr qint64 categoriesTimeoutMs = 5000;
}  // namespace

// The downcast holds because the state object derives from this class. Don't call it from this
// class's constructor or destructor, when the derived part does not exist.
AppStateModel& AppStateShifts::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateShifts::self() const { return static_cast<const AppStateModel&>(*this); }

AppStateShifts::AppStateShifts()
    : _transactionCategoriesRepository(std::make_unique<shifts::TransactionCategoriesRepository>()),
      _checklistsRepository(std::make_unique<checklists::ChecklistsRepository>()) {}

// Defined here because the unique_ptr members need the full repository types to delete them, and
// the header only declares those types.
AppStateShifts::~AppStateShifts() = default;

void AppStateShifts::_notifyShifts() { self().notify(area::shifts); }

void AppStateShifts::_clearShiftsOnSignOut() {
  // A load waiting on the network compares this number when it resumes. One started at 4 finds 5
  // after a sign-out and leaves the emptied lists alone.
  ++_shiftsEpoch;
  _transactions.clear();
  _transactionCategories.clear();
  _shifts.clear();
}

QCoro::Task<void> AppStateShifts::clearShiftListsOnCloudChange() {
  // The epoch and the lists change before the first wait, so a load that resumes during the hash
  // write already counts as outdated.
  ++_shiftsEpoch;
  _transactions.clear();
  _transactionCategories.clear();
  _shifts.clear();
  QCoro::Task<void> forgetting = setTransactionCategoriesHash(std::nullopt);
  co_await forgetting;
}

// A closed box, a missing entry and a value that is not a string all read as no hash.
std::optional<QString> AppStateShifts::getTransactionCategoriesHash() const {
  store::Box* box = shifts_area::openShiftsAreaBox(store::boxes::cloudInformationBox);
  if (!box) return std::nullopt;
  const Json v = box->getJson(store::Key("transactionCategoriesHash"));
  if (v.is_string()) return qs(v.get<std::string>());
  return std::nullopt;
}

QCoro::Task<void> AppStateShifts::setTransactionCategoriesHash(std::optional<QString> hash) {
  store::Box& box = shifts_area::requireShiftsAreaBox(store::boxes::cloudInformationBox);
  const store::Key key("transactionCategoriesHash");
  if (hash) {
    co_await store::HiveWriteProtector::safePut(box, key, store::Value::fromJson(Json(u8(*hash))));
  } else {
    co_await store::HiveWriteProtector::safeDelete(box, key);
  }
}

// Uses the stored list when its hash matches the one in `info`, and otherwise asks the cloud. The
// epoch is checked again after each wait, since a sign-out or change of cloud can happen during
// any of them.
QCoro::Task<void> AppStateShifts::loadTransactionCategories(CloudInformation info) {
  static const QString job = QStringLiteral("transaction cats job");
  self()._startLoadingOperation(job);
  // The exception is kept until the loading operation has ended, then thrown on, so a failure
  // cannot leave the job marked as running.
  std::exception_ptr error;
  try {
    const quint64 epoch = _shiftsEpoch;
    const std::optional<QString> latest = info.latestTransactionCategoriesHash;
    CategoryList stored;
    // A failed read leaves `stored` empty, which forces the cloud request below even when the
    // hashes match.
    try {
      stored = _transactionCategoriesRepository->loadTransactionCategoriesFromLocalStorage();
    } catch (...) {
      debugLog(u"Could not read the stored transaction categories: " + errorText(std::current_exception()));
    }
    // No hash on either side counts as the same version too.
    if (getTransactionCategoriesHash() == latest && !stored.empty()) {
      _transactionCategories = std::move(stored);
    } else {
      QCoro::Task<references::ListAnswer<sales::TransactionCategory>> fetching =
          _transactionCategoriesRepository->loadTransactionCategoriesByToken(self().getCloudApiUrl(),
                                                                             categoriesTimeoutMs);
      auto answer = co_await fetching;
      // An outdated answer is dropped whole: neither the list, the hash nor the connection flag is
      // touched.
      if (epoch == _shiftsEpoch) {
        if (answer.error) {
          // The next full pass asks again.
          shifts_area::logShiftsAreaFailure(setTransactionCategoriesHash(std::nullopt),
                                            QStringLiteral("forget the transaction categories hash"));
          if (*answer.error == u"CONNECTION_ERROR") self().setCloudConnectionAlive(false);
          // Without a fresh answer the stored list is shown, though its hash did not match; it may
          // be empty.
          _transactionCategories = std::move(stored);
        } else {
          // The list is on disk before the hash that vouches for it.
          QCoro::Task<void> saving =
              _transactionCategoriesRepository->saveTransactionCategoriesToLocalStorage(answer.items);
          co_await saving;
          // If the epoch moved during the save, the hash must not be written, or it would vouch
          // for a list of the session that ended. A stop between the two writes leaves the older
          // hash, so a differing `latest` causes a new load.
          if (epoch == _shiftsEpoch) {
            QCoro::Task<void> vouching = setTransactionCategoriesHash(latest);
            co_await vouching;
            // The items are moved only now because the save above still needed them.
            if (epoch == _shiftsEpoch) _transactionCategories = std::move(answer.items);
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
