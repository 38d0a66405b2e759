/*
 * Builds object-storage addresses and the signature that a PUT address carries. The signing
 * function takes the decoded path, so the side that checks a request can recompute the same value
 * from what it received.
 */
#include "common/presigned_url.h"

#include <QMessageAuthenticationCode>
#include <QUrlQuery>

namespace zelmora::standin {

namespace {
// The stand-ins' own signing key: loopback test peers only.
const QByteArray signingKey = QByteArrayLiteral("zelmora-object-storage-stand-in");

QString objectPath(const QString& bucket, const QString& objectKey) { return u'/' + bucket + u'/' + objectKey; }
}  // namespace

QString objectStorageOriginFromEnvironment() {
  const QString set = qEnvironmentVariable("ZELMORA_OBJECT_STORAGE_URL").trimmed();
  // Only one trailing slash is cut, so appending a path that starts with a slash does not double
  // it.
  if (!set.isEmpty()) return set.endsWith(u'/') ? set.chopped(1) : set;
  return QStringLiteral("https://127.0.0.1:") + QString::number(defaultObjectStoragePort);
}

QByteArray presignedSignature(const QByteArray& method, const QString& path, qint64 expiresEpochSeconds,
                              const QByteArray& contentType) {
  // The fields are joined by line feeds in a fixed order, for example PUT, /photos/a.jpg, 1000,
  // image/jpeg. Changing the order or a separator changes the signature on both sides.
  const QByteArray message = method + '\n' + path.toUtf8() + '\n' + QByteArray::number(expiresEpochSeconds) + '\n' +
                             contentType;
  return QMessageAuthenticationCode::hash(message, signingKey, QCryptographicHash::Sha256).toHex();
}

QString presignedPutUrl(const QString& origin, const QString& bucket, const QString& objectKey,
                        const QByteArray& contentType, qint64 expiresEpochSeconds) {
  QUrl url(origin);
  url.setPath(objectPath(bucket, objectKey));
  QUrlQuery q;
  q.addQueryItem(QStringLiteral("X-Expires"), QString::number(expiresEpochSeconds));
  q.addQueryItem(QStringLiteral("X-Content-Type"), QString::fromUtf8(contentType));
  // The path is read back from the URL in decoded form, so a key with a space is signed with the
  // space and not with %20.
  q.addQueryItem(QStringLiteral("X-Signature"),
                 QString::fromLatin1(presignedSignature("PUT", url.path(), expiresEpochSeconds, contentType)));
  url.setQuery(q);
  return url.toString(QUrl::FullyEncoded);
}

QString objectPublicUrl(const QString& origin, const QString& bucket, const QString& objectKey) {
  QUrl url(origin);
  url.setPath(objectPath(bucket, objectKey));
  return url.toString(QUrl::FullyEncoded);
}

}  // namespace zelmora::standin
