#pragma once
// The device's settings of where recognition photos are read back, kept in
// the session store beside the other device preferences; the environment's
// values win over them (RecognitionStorageSettings::resolve).

#include "services/shipments/recognition_photos.h"
#include "utils/task_fwd.h"

#include <QString>

#include <optional>

namespace zelmora::session {
class SessionStore;
}

namespace zelmora::shipments {

enum class RecognitionStorageSetting { publicBaseUrl, bucketSuffix };

// The settings in force on this device.
RecognitionStorageSettings recognitionStorageSettings(const session::SessionStore& store);
// The text stored for `setting` (none when unset).
std::optional<QString> storedRecognitionStorageSetting(const session::SessionStore& store, RecognitionStorageSetting setting);
// The value the environment sets for `setting` (none when unset).
std::optional<QString> environmentRecognitionStorageSetting(RecognitionStorageSetting setting);
bool isValidRecognitionStorageSetting(RecognitionStorageSetting setting, const QString& text);
// Stores `text` trimmed: an empty text removes the setting (the default applies
// again); an invalid one stores nothing and answers false.
QCoro::Task<bool> storeRecognitionStorageSetting(session::SessionStore& store, RecognitionStorageSetting setting,
                                                 QString text);

}  // namespace zelmora::shipments
