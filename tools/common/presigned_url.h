#pragma once
// The presigned addresses of the object-storage stand-in, shared by the cloud
// stand-in (which hands them out) and the storage (which checks them): a PUT
// address carries its expiry, the content type it was signed for and a
// signature over method, path, expiry and type; the public address of an
// object is its path without a query.
//
//   https://127.0.0.1:18450/<bucket>/<object key>?X-Expires=<epoch s>&X-Content-Type=image%2Fjpeg&X-Signature=<hex>

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace zelmora::standin {

inline constexpr quint16 defaultObjectStoragePort = 18450;
// The origin the cloud stand-in's program hands out (ZELMORA_OBJECT_STORAGE_URL).
QString objectStorageOriginFromEnvironment();

QString presignedPutUrl(const QString& origin, const QString& bucket, const QString& objectKey,
                        const QByteArray& contentType, qint64 expiresEpochSeconds);
QString objectPublicUrl(const QString& origin, const QString& bucket, const QString& objectKey);
// The signature a PUT of `path` (as received, percent-decoded) must carry.
QByteArray presignedSignature(const QByteArray& method, const QString& path, qint64 expiresEpochSeconds,
                              const QByteArray& contentType);

}  // namespace zelmora::standin
