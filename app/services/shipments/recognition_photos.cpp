/*
 * Names the photos of a recognition request and works out the address they are read back from. An
 * id from makeTechnicalId can go into recognitionObjectKey with a photo's order and extension, and
 * recognitionPhotoLink joins that key to the storage settings chosen by
 * RecognitionStorageSettings::resolve. Nothing is cached: the environment is read again on each
 * resolve, so its value then is the one that counts.
 */
#include "services/shipments/recognition_photos.h"

#include <nlohmann/json.hpp>

#include <QUuid>

#include <optional>

namespace zelmora::shipments {

namespace {

// A variable that is unset, empty or only spaces counts as not set, so a blank one cannot hide a
// stored setting.
std::optional<QString> rxEnvironmentValue(const char* name) {
  const QString v = qEnvironmentVariable(name).trimmed();
  return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

bool rxIsAsciiAlnum(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

const QString RecognitionStorageSettings::defaultBaseUrl = QStringLiteral("https://storage.zelmora.online");
const QString RecognitionStorageSettings::defaultSuffix = QStringLiteral("-recognition");

std::optional<QString> RecognitionStorageSettings::environmentBaseUrl() {
  return rxEnvironmentValue("ZELMORA_OBJECT_STORAGE_PUBLIC_URL");
}

std::optional<QString> RecognitionStorageSettings::environmentSuffix() {
  return rxEnvironmentValue("ZELMORA_RECOGNITION_BUCKET_SUFFIX");
}

RecognitionStorageSettings RecognitionStorageSettings::resolve(const std::optional<QString>& storedBaseUrl,
                                                               const std::optional<QString>& storedSuffix) {
  RecognitionStorageSettings s;
  // Trims before checking, so the text that is tested is also the text that is used. A blank or
  // invalid stored value becomes none and lets the default through.
  const auto stored = [](const std::optional<QString>& value, bool (*valid)(const QString&)) -> std::optional<QString> {
    if (!value) return std::nullopt;
    const QString v = value->trimmed();
    return !v.isEmpty() && valid(v) ? std::optional<QString>(v) : std::nullopt;
  };
  s.publicBaseUrl = environmentBaseUrl().value_or(stored(storedBaseUrl, &isValidBaseUrl).value_or(defaultBaseUrl));
  s.bucketSuffix = environmentSuffix().value_or(stored(storedSuffix, &isValidSuffix).value_or(defaultSuffix));
  return s;
}

bool RecognitionStorageSettings::isValidBaseUrl(const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // recognitionPhotoLink appends a path to this text, so a query or fragment would swallow the
  // appended bucket and key.
  return url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty() && url.userInfo().isEmpty() &&
         !url.hasQuery() && !url.hasFragment();
}

bool RecognitionStorageSettings::isValidSuffix(const QString& text) {
  // Upper-case letters are refused, not folded. Empty text fails here, and
  // storeRecognitionStorageSetting handles it before asking.
  if (text.isEmpty() || text.size() > 63) return false;
  for (const QChar c : text)
    if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-')) return false;
  return true;
}

QString getFileExtensionFromPath(const QString& path) {
  const QString piece = path.section(u'/', -1);
  // Only the last piece is searched, so a dot in a folder name does not count: "a.b/photo" gives
  // "unknown", and "scan.tar.GZ" gives "gz".
  const qsizetype dot = piece.lastIndexOf(u'.');
  if (dot < 0) return QStringLiteral("unknown");
  const QString ext = piece.mid(dot + 1);
  if (ext.isEmpty() || ext.size() > 5) return QStringLiteral("unknown");
  for (const QChar c : ext)
    if (!rxIsAsciiAlnum(c)) return QStringLiteral("unknown");
  return ext.toLower();
}

QString getImageMimeType(const QString& reportedType, const QString& extension) {
  // The prefix test is case-sensitive; a type written in another case falls through to the
  // extension.
  if (reportedType.startsWith(QStringLiteral("image/"))) return reportedType;
  const QString ext = extension.toLower();
  if (ext == u"jpg" || ext == u"jpeg") return QStringLiteral("image/jpeg");
  if (ext == u"png") return QStringLiteral("image/png");
  if (ext == u"heic" || ext == u"heif") return QStringLiteral("image/heic");
  if (ext == u"webp") return QStringLiteral("image/webp");
  return QStringLiteral("application/octet-stream");
}

QString recognitionObjectKey(const QString& technicalId, int order, const QString& extension) {
  return QStringLiteral("recognitionOperations/") + technicalId + u'_' + QString::number(order) + u'.' + extension;
}

QString makeTechnicalId(qint64 epochMs) {
  // The random UUID keeps two ids apart even when both are made in the same millisecond.
  return QUuid::createUuid().toString(QUuid::WithoutBraces) + u'_' + QString::number(epochMs);
}

QString recognitionPhotoLink(const Json& reply, const RecognitionStorageSettings& settings,
                             const QString& cloudPrefix, const QString& objectKey) {
  if (reply.is_object()) {
    const auto it = reply.find("publicUrl");
    // An empty `publicUrl` counts as missing and falls through to the built address.
    if (it != reply.end() && it->is_string() && !it->get<std::string>().empty()) return qs(it->get<std::string>());
  }
  // Trailing slashes go first so that one slash joins the base to the bucket. With prefix "shop"
  // and suffix "-docs" the path is "/shop-docs/" and then the object key.
  QString base = settings.publicBaseUrl;
  while (base.endsWith(u'/')) base.chop(1);
  return base + u'/' + cloudPrefix + settings.bucketSuffix + u'/' + objectKey;
}

std::optional<QUrl> openableCloudLink(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  // Only https passes here, while isValidBaseUrl also takes http, so a link built on an http base
  // gives none.
  if (!url.isValid() || url.scheme().compare(u"https", Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
    return std::nullopt;
  }
  return url;
}

}  // namespace zelmora::shipments
