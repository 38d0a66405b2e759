#include "state/references/app_state_model_references.h"

#include "state/app_state_model.h"
#include "services/references/payment_methods_repository.h"
#include "services/references/translations_repository.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace zelmora {

namespace {

constexpr qint64 kReferenceBoundMs = 5000;

bool sameHash(const std::optional<QString>& stored, const std::optional<QString>& latest) {
  return stored && latest && *stored == *latest;
}

// Methods with an order come first, by order; the others follow by name.
// A strict weak ordering, so sorting is defined for any mix.
bool paymentMethodBefore(const std::shared_ptr<sales::PaymentMethod>& a,
                         const std::shared_ptr<sales::PaymentMethod>& b) {
  if (a->order.has_value() != b->order.has_value()) return a->order.has_value();
  if (a->order) return a->order->toDouble() < b->order->toDouble();
  return a->name < b->name;
}

}  // namespace

QCoro::Task<void> AppStateReferences::loadTranslations(CloudInformation info) {
  const QString job = QStringLiteral("translations job");
  self()._startLoadingOperation(job);
  std::exception_ptr error;
  try {
    const quint64 epoch = _referencesEpoch;
    const auto storedHash = getTranslationsHash();
    auto stored = _translationsRepository->loadTranslationsFromLocalStorage();
    if (sameHash(storedHash, info.latestTranslationsHash) && !stored.empty()) {
      _translations = std::move(stored);
    } else {
      auto answer = co_await _translationsRepository->loadTranslations(_referencesApiHost(), kReferenceBoundMs);
      if (epoch == _referencesEpoch) {
        if (answer.error) {
          if (*answer.error == u"CONNECTION_ERROR") _markCloudUnreachable();
          co_await setTranslationsHash(std::nullopt);
          if (epoch == _referencesEpoch) _translations = std::move(stored);
        } else {
          // The list is on disk before the hash that vouches for it.
          co_await _translationsRepository->saveTranslationsToLocalStorage(answer.items);
          if (epoch == _referencesEpoch) {
            co_await setTranslationsHash(info.latestTranslationsHash);
            if (epoch == _referencesEpoch) _translations = std::move(answer.items);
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

std::optional<QString> AppStateReferences::getTranslationsHash() const { return _storedText("translationsHash"); }
QCoro::Task<void> AppStateReferences::setTranslationsHash(std::optional<QString> hash) {
  co_await _putStoredText("translationsHash", std::move(hash));
}

QCoro::Task<void> AppStateReferences::loadPaymentMethods(CloudInformation info) {
  const QString job = QStringLiteral("pm job");
  self()._startLoadingOperation(job);
  std::exception_ptr error;
  try {
    const quint64 epoch = _referencesEpoch;
    const auto storedHash = getPaymentMethodsHash();
    auto stored = _paymentMethodsRepository->loadPaymentMethodsFromLocalStorage();
    if (sameHash(storedHash, info.latestPaymentMethodsHash) && !stored.empty()) {
      _paymentMethods = std::move(stored);
    } else {
      auto answer =
          co_await _paymentMethodsRepository->loadPaymentMethodsWithToken(_referencesApiHost(), std::nullopt);
      if (epoch == _referencesEpoch) {
        if (answer.error) {
          co_await setPaymentMethodsHash(std::nullopt);
          if (*answer.error == u"CONNECTION_ERROR") _markCloudUnreachable();
          if (epoch == _referencesEpoch) _paymentMethods = std::move(stored);
        } else {
          // The list is on disk before the hash that vouches for it.
          co_await _paymentMethodsRepository->savePaymentMethodsToLocalStorage(answer.items);
          if (epoch == _referencesEpoch) {
            co_await setPaymentMethodsHash(info.latestPaymentMethodsHash);
            if (epoch == _referencesEpoch) _paymentMethods = std::move(answer.items);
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

std::optional<QString> AppStateReferences::getPaymentMethodsHash() const { return _storedText("paymentMethodsHash"); }
QCoro::Task<void> AppStateReferences::setPaymentMethodsHash(std::optional<QString> hash) {
  co_await _putStoredText("paymentMethodsHash", std::move(hash));
}

const PaymentMethodList& AppStateReferences::getPaymentMethods() {
  std::stable_sort(_paymentMethods.begin(), _paymentMethods.end(), paymentMethodBefore);
  return _paymentMethods;
}

QString AppStateReferences::getPaymentMethodHumanName(const QString& technicalName) const {
  for (auto it = _paymentMethods.rbegin(); it != _paymentMethods.rend(); ++it) {
    if ((*it)->technicalName == technicalName) return (*it)->name;
  }
  return QString();
}

}  // namespace zelmora
