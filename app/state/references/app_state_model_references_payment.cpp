/*
 * Loads translations and payment methods through the shared hash gate and answers questions about
 * payment methods from memory. Each load hands `_loadGatedList` the target list, the hash getter
 * and setter, and callbacks that read, fetch and save through the repository. The gate decides
 * between the stored copy and the cloud, while the translations load also records that its list
 * has been read.
 */
#include "utils/error_text.h"
#include "utils/debug_log.h"
#include "state/references/app_state_model_references_gated.h"

#include "services/references/payment_methods_repository.h"
#include "services/references/translations_repository.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora {

namespace {

// Methods with an order come first, by order; the others follow by name.
// A strict weak ordering, so sorting is defined for any mix.
bool paymentMethodBefore(const std::shared_ptr<sales::PaymentMethod>& a,
                         const std::shared_ptr<sales::PaymentMethod>& b) {
  // Settles the mixed pairs first, so the lines below compare two orders or two names. Orders 2,
  // none, 1 sort to 1, 2, none.
  if (a->order.has_value() != b->order.has_value()) return a->order.has_value();
  if (a->order) return a->order->toDouble() < b->order->toDouble();
  return a->name < b->name;
}

}  // namespace

QCoro::Task<void> AppStateReferences::loadTranslations(CloudInformation info) {
  references::TranslationsRepository* repository = _translationsRepository.get();
  AppStateModel::Guard guard(self());
  // Noted before the load starts, since sign-out may raise the epoch during any wait inside it.
  const quint64 epoch = _referencesEpoch;
  QCoro::Task<void> loading = _loadGatedList<sales::Translation>(
      QStringLiteral("translations job"), std::move(info.latestTranslationsHash), &AppStateReferences::_translations,
      &AppStateReferences::getTranslationsHash, &AppStateReferences::setTranslationsHash,
      [repository] { return repository->loadTranslationsFromLocalStorage(); },
      [this, repository] { return repository->loadTranslations(_referencesApiHost(), kReferenceBoundMs); },
      [repository](TranslationList items) { return repository->saveTranslationsToLocalStorage(std::move(items)); });
  // An error answer does not throw: the gate falls back to the stored copy and returns normally,
  // so that counts as read too.
  co_await std::move(loading);
  // A load that threw or outlived its sign-in read nothing.
  if (guard && epoch == _referencesEpoch) _translationsRead = true;
}

std::optional<QString> AppStateReferences::getTranslationsHash() const { return _storedText("translationsHash"); }
QCoro::Task<void> AppStateReferences::setTranslationsHash(std::optional<QString> hash) {
  co_await _putStoredText("translationsHash", std::move(hash));
}

// Not a coroutine itself: it passes on the gate's task. The hash is copied into the gate's
// parameters and the callbacks hold no reference to `info`, which ends with this call.
QCoro::Task<void> AppStateReferences::loadPaymentMethods(CloudInformation info) {
  references::PaymentMethodsRepository* repository = _paymentMethodsRepository.get();
  return _loadGatedList<sales::PaymentMethod>(
      QStringLiteral("pm job"), info.latestPaymentMethodsHash, &AppStateReferences::_paymentMethods,
      &AppStateReferences::getPaymentMethodsHash, &AppStateReferences::setPaymentMethodsHash,
      [repository] { return repository->loadPaymentMethodsFromLocalStorage(); },
      [this, repository] { return repository->loadPaymentMethodsWithToken(_referencesApiHost(), std::nullopt); },
      [repository](PaymentMethodList items) { return repository->savePaymentMethodsToLocalStorage(std::move(items)); });
}

// Leaves a list that is already in memory untouched. A failed read is logged and not thrown, and
// the list then stays empty, because the assignment happens only after a successful read. The
// stored hash is not involved.
void AppStateReferences::publishStoredPaymentMethodsWhereEmpty() {
  if (!_paymentMethods.empty()) return;
  try {
    _paymentMethods = _paymentMethodsRepository->loadPaymentMethodsFromLocalStorage();
  } catch (...) {
    debugLog(QStringLiteral("Could not read the stored payment methods: ") + errorText(std::current_exception()));
  }
}

std::optional<QString> AppStateReferences::getPaymentMethodsHash() const { return _storedText("paymentMethodsHash"); }
QCoro::Task<void> AppStateReferences::setPaymentMethodsHash(std::optional<QString> hash) {
  co_await _putStoredText("paymentMethodsHash", std::move(hash));
}

// The sort is stable, so methods with equal order, or equal name among those without one, keep
// their places. The new order is also what `paymentMethods()` shows from then on. The result
// refers to the member itself and changes with the next load or sign-out.
const PaymentMethodList& AppStateReferences::getPaymentMethods() {
  std::stable_sort(_paymentMethods.begin(), _paymentMethods.end(), paymentMethodBefore);
  return _paymentMethods;
}

// Searched from the back, so the last of several methods with the same technical name wins. An
// unknown name gives an empty string.
QString AppStateReferences::getPaymentMethodHumanName(const QString& technicalName) const {
  for (auto it = _paymentMethods.rbegin(); it != _paymentMethods.rend(); ++it) {
    if ((*it)->technicalName == technicalName) return (*it)->name;
  }
  return QString();
}

}  // namespace zelmora
