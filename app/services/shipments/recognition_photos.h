#pragma once
// The pieces of a document-recognition request: the photos' extensions and
// types, their object keys and public links, the technical id, and which
// cloud links may be opened. Pure: no I/O, no clock of its own.

#include "utils/json.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace zelmora::shipments {

// Where recognition photos are read back when the upload-key reply names no
// `publicUrl`: the storage's public base URL and the bucket suffix after the
// cloud prefix. Each is the environment's value (ZELMORA_OBJECT_STORAGE_PUBLIC_URL,
// ZELMORA_RECOGNITION_BUCKET_SUFFIX) when set, else the device's stored
// setting when it is valid, else the default.
struct RecognitionStorageSettings {
  QString publicBaseUrl;
  QString bucketSuffix;
  static RecognitionStorageSettings resolve(const std::optional<QString>& storedBaseUrl,
                                            const std::optional<QString>& storedSuffix);
  // The values set in the environment, if any (a stored setting does not count for them).
  static std::optional<QString> environmentBaseUrl();
  static std::optional<QString> environmentSuffix();
  static const QString defaultBaseUrl;
  static const QString defaultSuffix;
  // An http(s) address with a host and nothing after its path.
  static bool isValidBaseUrl(const QString& text);
  // Lower-case Latin letters, digits, "." and "-", at most 63: what a bucket name may hold.
  static bool isValidSuffix(const QString& text);
};

// The text after the last "." of the path's last "/"-piece, lower-cased,
// when it is 1 to 5 ASCII letters or digits; "unknown" otherwise (it goes
// into an object key).
QString getFileExtensionFromPath(const QString& path);
// The picker's type when it is an image type; else by the extension.
QString getImageMimeType(const QString& reportedType, const QString& extension);
// "recognitionOperations/<technical id>_<order>.<extension>".
QString recognitionObjectKey(const QString& technicalId, int order, const QString& extension);
// A version-4 UUID, "_" and the epoch milliseconds.
QString makeTechnicalId(qint64 epochMs);
// The reply's `publicUrl` when it has one, else the object under the public
// base URL in the bucket "<cloud prefix><suffix>".
QString recognitionPhotoLink(const Json& reply, const RecognitionStorageSettings& settings,
                             const QString& cloudPrefix, const QString& objectKey);
// A cloud link the terminal opens: an https URL with a host; none otherwise.
std::optional<QUrl> openableCloudLink(const QString& text);

}  // namespace zelmora::shipments
