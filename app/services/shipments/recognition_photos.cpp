#include "services/shipments/recognition_photos.h"

#include <nlohmann/json.hpp>

#include <QUuid>

#include <optional>

namespace zelmora::shipments {

namespace {

std::optional<RecognitionStorageSettings>& rxCurrentStorageSettings() {
  static std::optional<RecognitionStorageSettings> settings;
  return settings;
}

QString rxEnvOr(const char* name, const QString& fallback) {
  const QString v = qEnvironmentVariable(name).trimmed();
  return v.isEmpty() ? fallback : v;
}

bool rxIsAsciiAlnum(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

}  // namespace

RecognitionStorageSettings RecognitionStorageSettings::fromEnvironment() {
  RecognitionStorageSettings s;
  s.publicBaseUrl = rxEnvOr("ZELMORA_OBJECT_STORAGE_PUBLIC_URL", QStringLiteral("https://storage.zelmora.online"));
  s.bucketSuffix = rxEnvOr("ZELMORA_RECOGNITION_BUCKET_SUFFIX", QStringLiteral("-recognition"));
  return s;
}

const RecognitionStorageSettings& recognitionStorageSettings() {
  auto& current = rxCurrentStorageSettings();
  if (!current) current = RecognitionStorageSettings::fromEnvironment();
  return *current;
}

void setRecognitionStorageSettings(const RecognitionStorageSettings& settings) { rxCurrentStorageSettings() = settings; }

QString getFileExtensionFromPath(const QString& path) {
  const QString piece = path.section(u'/', -1);
  const qsizetype dot = piece.lastIndexOf(u'.');
  if (dot < 0) return QStringLiteral("unknown");
  const QString ext = piece.mid(dot + 1);
  if (ext.isEmpty() || ext.size() > 5) return QStringLiteral("unknown");
  for (const QChar c : ext)
    if (!rxIsAsciiAlnum(c)) return QStringLiteral("unknown");
  return ext.toLower();
}

QString getImageMimeType(const QString& reportedType, const QString& extension) {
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
  return QUuid::createUuid().toString(QUuid::WithoutBraces) + u'_' + QString::number(epochMs);
}

QString recognitionPhotoLink(const Json& reply, const RecognitionStorageSettings& settings,
                             const QString& cloudPrefix, const QString& objectKey) {
  if (reply.is_object()) {
    const auto it = reply.find("publicUrl");
    if (it != reply.end() && it->is_string() && !it->get<std::string>().empty()) return qs(it->get<std::string>());
  }
  QString base = settings.publicBaseUrl;
  while (base.endsWith(u'/')) base.chop(1);
  return base + u'/' + cloudPrefix + settings.bucketSuffix + u'/' + objectKey;
}

std::optional<QUrl> openableCloudLink(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().compare(u"https", Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
    return std::nullopt;
  }
  return url;
}

}  // namespace zelmora::shipments
