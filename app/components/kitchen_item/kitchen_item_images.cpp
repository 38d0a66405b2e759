#include "components/kitchen_item/kitchen_item_images.h"

#include "services/image_cache/terminal_image_cache.h"
#include "services/store/serial_queue.h"
#include "utils/clock.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// About 250 decoded pictures.
constexpr qint64 kitchenImagesMemoryCapBytes = 64LL * 1024 * 1024;

QCoro::Task<void> fetchKitchenItemImage(QPointer<KitchenItemImages> loader, QString url,
                                        std::function<void(QString path)> decode, std::function<void()> fail) {
  images::TerminalImageCache* cache = images::TerminalImageCache::instance();
  if (!cache) {
    fail();
    co_return;
  }
  auto fetching = cache->getSingleFile(url);
  const std::optional<images::CachedFile> file = co_await std::move(fetching);
  if (!loader) co_return;
  if (!file) {
    fail();
    co_return;
  }
  decode(file->path);
}

}  // namespace

KitchenItemImages& KitchenItemImages::instance() {
  static KitchenItemImages* images = new KitchenItemImages;  // lives for the process
  return *images;
}

KitchenItemImages::KitchenItemImages()
    : _images(kitchenImagesMemoryCapBytes), _decoder(store::SerialQueue::create()) {}

QImage KitchenItemImages::imageFor(const QString& url) {
  if (url.isEmpty()) return {};
  if (const QImage* image = _images.object(url)) return *image;
  if (!_loading.contains(url) && !_failed.contains(url)) _fetch(url);
  return {};
}

qint64 KitchenItemImages::arrivedMs(const QString& url) const {
  const auto it = _arrived.find(url);
  return it == _arrived.end() ? 0 : it->second;
}

bool KitchenItemImages::fading() const { return appClock().monotonicMs() - _lastArrivedMs < fadeInMs; }

QImage KitchenItemImages::decode(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (size.isValid() && size.width() > decodeSide && size.height() > decodeSide)
    reader.setScaledSize(size.scaled(decodeSide, decodeSide, Qt::KeepAspectRatioByExpanding));
  const QImage image = reader.read();
  if (image.isNull()) return {};
  const QSize covered = image.size().scaled(decodeSide, decodeSide, Qt::KeepAspectRatioByExpanding);
  QImage square(decodeSide, decodeSide, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::transparent);
  QPainter p(&square);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(QPoint((decodeSide - covered.width()) / 2, (decodeSide - covered.height()) / 2), covered), image);
  p.end();
  return square;
}

void KitchenItemImages::putDecoded(const QString& url, const QImage& image) {
  _failed.remove(url);
  _images.insert(url, new QImage(image), std::max<qint64>(1, image.sizeInBytes()));
  _lastArrivedMs = appClock().monotonicMs();
  _arrived[url] = _lastArrivedMs;
}

void KitchenItemImages::_fetch(const QString& url) {
  _loading.insert(url);
  QPointer<KitchenItemImages> self(this);
  std::weak_ptr<store::SerialQueue> decoder = _decoder;
  auto fail = [self, url] {
    if (self) self->_finish(url, QImage());
  };
  auto decodeFile = [self, url, decoder](QString path) {
    auto queue = decoder.lock();
    if (!queue) return;
    queue->post([self, url, path] {
      QFile f(path);
      QImage image = f.open(QIODevice::ReadOnly) ? decode(f.readAll()) : QImage();
      QMetaObject::invokeMethod(
          qApp, [self, url, image] {
            if (self) self->_finish(url, image);
          },
          Qt::QueuedConnection);
    });
  };
  fetchKitchenItemImage(self, url, std::move(decodeFile), std::move(fail));
}

void KitchenItemImages::_finish(const QString& url, const QImage& image) {
  _loading.remove(url);
  if (image.isNull()) {
    _failed.insert(url);
    return;
  }
  putDecoded(url, image);
  Q_EMIT imageReady(url);
}

}  // namespace zelmora::ui
