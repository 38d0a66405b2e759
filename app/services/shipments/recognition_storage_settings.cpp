/*
 * Reads, checks and stores the two recognition storage settings in the session store. The enum
 * value picks the store key, the environment reader and the validity check, so the same functions
 * serve both settings. recognitionStorageSettings hands the stored texts over as they are and
 * leaves trimming, checking and precedence to resolve.
 */
#include "services/shipments/recognition_storage_settings.h"

#include "services/session/session_keys.h"
#include "services/session/session_store.h"

#include <qcoro/qcorotask.h>

namespace zelmora::shipments {

namespace {

const char* rxStorageKey(RecognitionStorageSetting setting) {
  // Any value but publicBaseUrl takes the suffix branch, so a third enumerator would need its own
  // case here and in the two functions below that choose the same way.
  return setting == RecognitionStorageSetting::publicBaseUrl ? session::keys::objectStoragePublicUrl
                                                             : session::keys::recognitionBucketSuffix;
}

}  // namespace

std::optional<QString> storedRecognitionStorageSetting(const session::SessionStore& store, RecognitionStorageSetting setting) {
  // The text comes back unchecked, so it can differ from the setting in force.
  return store.text(session::key(rxStorageKey(setting)));
}

RecognitionStorageSettings recognitionStorageSettings(const session::SessionStore& store) {
  return RecognitionStorageSettings::resolve(storedRecognitionStorageSetting(store, RecognitionStorageSetting::publicBaseUrl),
                                             storedRecognitionStorageSetting(store, RecognitionStorageSetting::bucketSuffix));
}

std::optional<QString> environmentRecognitionStorageSetting(RecognitionStorageSetting setting) {
  return setting == RecognitionStorageSetting::publicBaseUrl ? RecognitionStorageSettings::environmentBaseUrl()
                                                             : RecognitionStorageSettings::environmentSuffix();
}

bool isValidRecognitionStorageSetting(RecognitionStorageSetting setting, const QString& text) {
  return setting == RecognitionStorageSetting::publicBaseUrl ? RecognitionStorageSettings::isValidBaseUrl(text)
                                                             : RecognitionStorageSettings::isValidSuffix(text);
}

QCoro::Task<bool> storeRecognitionStorageSetting(session::SessionStore& store, RecognitionStorageSetting setting,
                                                 QString text) {
  const QString value = text.trimmed();
  // Empty text skips the check because it means removal; both validators would refuse it.
  if (!value.isEmpty() && !isValidRecognitionStorageSetting(setting, value)) co_return false;
  std::optional<QString> kept;
  if (!value.isEmpty()) kept = value;
  QCoro::Task<void> putting = store.putText(session::key(rxStorageKey(setting)), std::move(kept));
  // The answer true is given only after the store's task has finished.
  co_await std::move(putting);
  co_return true;
}

}  // namespace zelmora::shipments
