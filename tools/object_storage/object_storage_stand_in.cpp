/*
 * Keeps uploaded objects by path and serves them over HTTPS. The server's fallback leads to
 * answer, which passes a PUT to acceptPut for the checks and the storing, then lays any configured
 * fault over the result; GET and HEAD read the same objects without a signature. start must find a
 * certificate and key before it opens the port. The drawing functions make the demo photos that
 * seedDemoPhotos puts in place.
 */
#include "object_storage/object_storage_stand_in.h"

#include "common/presigned_url.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSslCertificate>
#include <QSslKey>

namespace zelmora::standin {

namespace {

HttpAnswer refusal(int status, const QByteArray& code) {
  HttpAnswer a;
  a.status = status;
  a.headers.push_back({"Content-Type", "application/xml"});
  a.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Error><Code>" + code + "</Code></Error>";
  return a;
}

// The headers a presigned PUT may carry (lower case).
bool allowedPutHeader(const QByteArray& name) {
  // Header names ignore case, so Content-Type and content-type both pass; a name outside the four,
  // such as User-Agent, gets the PUT refused.
  const QByteArray n = name.toLower();
  return n == "host" || n == "content-type" || n == "content-length" || n == "connection";
}

QByteArray demoJpeg(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(85);
  writer.write(image);
  return bytes;
}

}  // namespace

ObjectStorageStandIn::ObjectStorageStandIn() {
  // The handler holds this, so the object must not move while the server can call it.
  _http.setFallback([this](const HttpRequest& r) { return answer(r); });
}

ObjectStorageStandIn::~ObjectStorageStandIn() = default;

quint16 ObjectStorageStandIn::start(quint16 port) {
  QFile certFile(QStringLiteral(STANDIN_STORAGE_CERT));
  QFile keyFile(QStringLiteral(STANDIN_STORAGE_KEY));
  // 0 means not started, here and for a file that does not parse. The key is read as RSA in PEM
  // form, so another kind of key ends the same way.
  if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) return 0;
  const QSslCertificate cert(&certFile, QSsl::Pem);
  const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
  if (cert.isNull() || key.isNull()) return 0;
  // TLS is set up before the port opens, so the first connection already finds the certificate.
  _http.sslSetup(cert, key);
  return _http.start(port);
}

QString ObjectStorageStandIn::origin() const { return QStringLiteral("https://127.0.0.1:") + QString::number(_http.port()); }

// Hands out a copy, so a later PUT to the path does not change what the caller holds.
std::optional<ObjectStorageStandIn::StoredObject> ObjectStorageStandIn::object(const QString& path) const {
  const auto it = _objects.find(path);
  if (it == _objects.end()) return std::nullopt;
  return it->second;
}

HttpAnswer ObjectStorageStandIn::answer(const HttpRequest& r) {
  if (r.method == "PUT") {
    // The checks run even with a fault set, and a fault status replaces only a 200: with 503
    // configured, a valid PUT gets 503 but an expired one still gets 403. Stall, drop and delay
    // apply to both.
    HttpAnswer a = acceptPut(r);
    if (_fault) {
      if (_fault->status != 200 && a.status == 200) a = refusal(_fault->status, "StandInFault");
      a.neverAnswer = _fault->stall;
      a.dropConnection = _fault->dropConnection;
      a.delayMs = _fault->delayMs;
    }
    return a;
  }
  if (r.method == "GET" || r.method == "HEAD") {
    const auto it = _objects.find(r.path);
    if (it == _objects.end()) return refusal(404, "NoSuchKey");
    HttpAnswer a;
    a.headers.push_back({"Content-Type", it->second.contentType});
    // HEAD gets the same headers without the content.
    if (r.method == "GET") a.body = it->second.bytes;
    return a;
  }
  return refusal(405, "MethodNotAllowed");
}

HttpAnswer ObjectStorageStandIn::acceptPut(const HttpRequest& r) {
  for (const auto& h : r.headers) {
    if (!allowedPutHeader(h.first)) return refusal(403, "AccessDenied: unsigned header " + h.first);
  }
  bool ok = false;
  const qint64 expires = r.query.queryItemValue(QStringLiteral("X-Expires")).toLongLong(&ok);
  // The expiry is a point in time in epoch seconds, not a duration, and its own second still
  // counts: at 1000, a value of 1000 passes and 999 is refused. A missing value fails the
  // conversion and is refused too.
  if (!ok || expires < QDateTime::currentSecsSinceEpoch()) return refusal(403, "AccessDenied: expired");
  // Full decoding turns image%2Fjpeg into image/jpeg, the form the header is compared with below.
  const QByteArray signedType = r.query.queryItemValue(QStringLiteral("X-Content-Type"), QUrl::FullyDecoded).toUtf8();
  const QByteArray signature = r.query.queryItemValue(QStringLiteral("X-Signature")).toLatin1();
  // The signature is worked out again from the path, expiry and type of this request, with the
  // method fixed as PUT. An empty one is refused before any comparison.
  if (signature.isEmpty() || signature != presignedSignature("PUT", r.path, expires, signedType)) {
    return refusal(403, "SignatureDoesNotMatch");
  }
  // An exact match: if image/jpeg was signed, "image/jpeg; charset=utf-8" is refused.
  if (r.header("Content-Type") != signedType) return refusal(403, "SignatureDoesNotMatch: Content-Type");
  if (!r.hasHeader("Content-Length") || r.header("Content-Length") != QByteArray::number(r.body.size())) {
    return refusal(400, "IncompleteBody");
  }
  // A refused, stalled or cut PUT stores nothing.
  if (!_fault || (_fault->status == 200 && !_fault->stall && !_fault->dropConnection)) {
    // The key is the path without the query, so a plain GET finds the object, and a second PUT to
    // the path replaces it. A fault that only delays still stores.
    _objects[r.path] = StoredObject{r.body, signedType};
  }
  return HttpAnswer{};
}

QByteArray ObjectStorageStandIn::demoPhotoJpeg(int variant, int side) {
  // A plate with a spoiled item on it, tinted by the variant.
  static const QColor backgrounds[] = {QColor(0xE8, 0xD9, 0xC4), QColor(0xCF, 0xE3, 0xD6), QColor(0xD9, 0xD4, 0xE8),
                                       QColor(0xF0, 0xE0, 0xB8)};
  static const QColor foods[] = {QColor(0xB5, 0x4A, 0x2C), QColor(0x6E, 0x9B, 0x3A), QColor(0x8A, 0x5A, 0x9E),
                                 QColor(0xD9, 0x9A, 0x1E)};
  // C++ keeps the sign of a remainder, so 4 is added before the second one: -1 gives 3 and 5 gives
  // 1. The result indexes the colour tables, which need four entries each.
  const int v = ((variant % 4) + 4) % 4;
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(backgrounds[v]);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255));
  // Sizes and positions are fractions of the side, so the picture looks the same at any size.
  p.drawEllipse(QRectF(side * 0.1, side * 0.12, side * 0.8, side * 0.8));
  p.setBrush(QColor(0xEE, 0xEE, 0xEE));
  p.drawEllipse(QRectF(side * 0.2, side * 0.22, side * 0.6, side * 0.6));
  p.setBrush(foods[v]);
  QPainterPath food;
  food.addEllipse(QRectF(side * 0.3, side * 0.34, side * 0.4, side * 0.32));
  p.drawPath(food);
  p.setBrush(foods[v].darker(160));
  // Five spots from 0.38 to 0.62 of the width, alternating between two heights, all within the
  // food's ellipse.
  for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(side * (0.38 + 0.06 * i), side * (0.44 + 0.03 * (i % 2))), side * 0.02, side * 0.02);
  // Painting ends before the image is encoded.
  p.end();
  return demoJpeg(image);
}

QByteArray ObjectStorageStandIn::demoPortraitJpeg(int variant, int side) {
  // Head and shoulders against a wall, as a terminal's front camera sees a
  // member; the variant changes the wall, the shirt, the skin and the hair.
  static const QColor walls[] = {QColor(0xDC, 0xE6, 0xEE), QColor(0xEE, 0xE4, 0xD6), QColor(0xE2, 0xEC, 0xDF),
                                 QColor(0xE9, 0xE0, 0xEC)};
  static const QColor shirts[] = {QColor(0x2E, 0x6F, 0xA8), QColor(0x3C, 0x8D, 0x5A), QColor(0x9A, 0x3B, 0x3B),
                                  QColor(0x44, 0x44, 0x55)};
  static const QColor skins[] = {QColor(0xF1, 0xC9, 0xA5), QColor(0xD9, 0xA6, 0x7E), QColor(0xE8, 0xBE, 0x98),
                                 QColor(0xB9, 0x85, 0x5E)};
  static const QColor hairs[] = {QColor(0x5A, 0x3A, 0x22), QColor(0x1F, 0x1B, 0x18), QColor(0xB8, 0x86, 0x3B),
                                 QColor(0x6B, 0x6B, 0x6B)};
  // Folds any variant into 0 to 3, so one index picks a matching wall, shirt, skin and hair.
  const int v = ((variant % 4) + 4) % 4;
  const qreal s = side;
  QImage image(side, side, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient wall(0, 0, 0, s);
  wall.setColorAt(0, walls[v].lighter(106));
  wall.setColorAt(1, walls[v].darker(110));
  // Covers the whole image, whose pixels are undefined until now.
  p.fillRect(image.rect(), wall);
  p.setPen(Qt::NoPen);
  // Shoulders and the neck.
  p.setBrush(shirts[v]);
  // Reaches down to 1.24 of the side, past the edge, so the lower rounded corners are cut off and
  // only the shoulders show.
  p.drawRoundedRect(QRectF(s * 0.14, s * 0.74, s * 0.72, s * 0.5), s * 0.2, s * 0.2);
  p.setBrush(skins[v].darker(108));
  // Overlaps the shirt by 0.02 at the bottom, and the head drawn later covers its top, so no gap
  // shows.
  p.drawRect(QRectF(s * 0.43, s * 0.6, s * 0.14, s * 0.16));
  p.setBrush(shirts[v].lighter(125));
  QPainterPath collar;
  collar.moveTo(s * 0.4, s * 0.74);
  collar.lineTo(s * 0.5, s * 0.84);
  collar.lineTo(s * 0.6, s * 0.74);
  collar.closeSubpath();
  p.drawPath(collar);
  // Hair behind the head, the head, the ears.
  p.setBrush(hairs[v]);
  // Order matters from here: the head is painted over this ellipse and leaves a rim of hair, and
  // over the inner edges of the ears.
  p.drawEllipse(QRectF(s * 0.3, s * 0.15, s * 0.4, s * 0.42));
  p.setBrush(skins[v]);
  p.drawEllipse(QRectF(s * 0.29, s * 0.36, s * 0.06, s * 0.1));
  p.drawEllipse(QRectF(s * 0.65, s * 0.36, s * 0.06, s * 0.1));
  p.drawEllipse(QRectF(s * 0.33, s * 0.2, s * 0.34, s * 0.44));
  // A fringe over the forehead.
  p.setBrush(hairs[v]);
  QPainterPath fringe;
  fringe.moveTo(s * 0.32, s * 0.34);
  // The first curve runs left to right over the forehead, the second returns lower down, which
  // leaves a crescent to fill.
  fringe.cubicTo(s * 0.33, s * 0.16, s * 0.67, s * 0.16, s * 0.68, s * 0.34);
  fringe.cubicTo(s * 0.6, s * 0.26, s * 0.45, s * 0.25, s * 0.32, s * 0.34);
  p.drawPath(fringe);
  // Eyes, brows, nose and mouth.
  const QColor ink(0x2B, 0x22, 0x1C);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(s * 0.435, s * 0.4), s * 0.03, s * 0.02);
  p.drawEllipse(QPointF(s * 0.565, s * 0.4), s * 0.03, s * 0.02);
  p.setBrush(ink);
  p.drawEllipse(QPointF(s * 0.435, s * 0.4), s * 0.013, s * 0.013);
  p.drawEllipse(QPointF(s * 0.565, s * 0.4), s * 0.013, s * 0.013);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(hairs[v].darker(120), s * 0.012, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(s * 0.4, s * 0.36), QPointF(s * 0.47, s * 0.355));
  p.drawLine(QPointF(s * 0.53, s * 0.355), QPointF(s * 0.6, s * 0.36));
  p.setPen(QPen(skins[v].darker(130), s * 0.01, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(s * 0.5, s * 0.42), QPointF(s * 0.49, s * 0.48));
  p.setPen(QPen(QColor(0xA8, 0x4A, 0x45), s * 0.014, Qt::SolidLine, Qt::RoundCap));
  // From 200 degrees through 270 to 340, the lower part of the ellipse, which gives a smile.
  p.drawArc(QRectF(s * 0.44, s * 0.47, s * 0.12, s * 0.07), 200 * 16, 140 * 16);
  p.end();
  return demoJpeg(image);
}

// Fills the store through putObject, not acceptPut, so these photos need no signature. File names
// count from 1 and variants from 0.
void ObjectStorageStandIn::seedDemoPhotos() {
  for (int i = 1; i <= 4; ++i) {
    putObject(QStringLiteral("/demo-writeoffs/demo-photo-%1.jpg").arg(i), StoredObject{demoPhotoJpeg(i - 1), "image/jpeg"});
  }
  // Variant 2 again, so this is the same picture as the write-offs' demo-photo-3.
  putObject(QStringLiteral("/demo-checklists/demo-photo-1.jpg"), StoredObject{demoPhotoJpeg(2), "image/jpeg"});
  // The demo staff's check-ins of this morning (the cloud stand-in's demo rows point here).
  putObject(QStringLiteral("/demo-attendance/demo-checkin-1.jpg"), StoredObject{demoPortraitJpeg(0), "image/jpeg"});
  putObject(QStringLiteral("/demo-attendance/demo-checkin-2.jpg"), StoredObject{demoPortraitJpeg(1), "image/jpeg"});
}

}  // namespace zelmora::standin
