#include "screens/order_menu/menu_image_loader.h"

#include "services/image_cache/terminal_image_cache.h"
#include "services/store/serial_queue.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QCoreApplication>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

// About 140 decoded tiles.
constexpr qint64 kMenuImageMemoryCapBytes = 64LL * 1024 * 1024;

QCoro::Task<void> fetchMenuImage(QPointer<MenuImageLoader> loader, QString url,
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

MenuImageLoader& MenuImageLoader::instance() {
  static MenuImageLoader* loader = new MenuImageLoader;  // lives for the process
  return *loader;
}

MenuImageLoader::MenuImageLoader() : _images(kMenuImageMemoryCapBytes), _decoder(store::SerialQueue::create()) {}

QImage MenuImageLoader::imageFor(const QString& url) {
  if (url.isEmpty()) return {};
  if (const QImage* image = _images.object(url)) return *image;
  if (!_loading.contains(url) && !_failed.contains(url)) _fetch(url);
  return {};
}

void MenuImageLoader::putDecoded(const QString& url, const QImage& image) {
  _failed.remove(url);
  _images.insert(url, new QImage(image), std::max<qint64>(1, image.sizeInBytes()));
}

void MenuImageLoader::clear() {
  _images.clear();
  _failed.clear();
}

QImage MenuImageLoader::decodeForTile(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  // Decode only as large as the cover fit needs.
  if (size.isValid() && size.width() > kDecodeSide && size.height() > kDecodeSide)
    reader.setScaledSize(size.scaled(kDecodeSide, kDecodeSide, Qt::KeepAspectRatioByExpanding));
  QImage image = reader.read();
  if (image.isNull()) return {};
  const QSize covered = image.size().scaled(kDecodeSide, kDecodeSide, Qt::KeepAspectRatioByExpanding);
  QImage tile(kDecodeSide, kDecodeSide, QImage::Format_ARGB32_Premultiplied);
  tile.fill(Qt::transparent);
  QPainter p(&tile);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(QPoint((kDecodeSide - covered.width()) / 2, (kDecodeSide - covered.height()) / 2), covered),
              image);
  p.end();
  return tile;
}

void MenuImageLoader::_fetch(QString url) {
  _loading.insert(url);
  QPointer<MenuImageLoader> self(this);
  std::weak_ptr<store::SerialQueue> decoder = _decoder;
  auto fail = [self, url] {
    if (self) self->_finish(url, QImage());
  };
  auto decode = [self, url, decoder](QString path) {
    auto queue = decoder.lock();
    if (!queue) return;
    queue->post([self, url, path] {
      QFile f(path);
      QImage image = f.open(QIODevice::ReadOnly) ? decodeForTile(f.readAll()) : QImage();
      QMetaObject::invokeMethod(
          qApp, [self, url, image] {
            if (self) self->_finish(url, image);
          },
          Qt::QueuedConnection);
    });
  };
  fetchMenuImage(self, url, std::move(decode), std::move(fail));
}

void MenuImageLoader::_finish(const QString& url, const QImage& image) {
  _loading.remove(url);
  if (image.isNull()) {
    _failed.insert(url);
  } else {
    putDecoded(url, image);
    Q_EMIT imageReady(url);
  }
}

}  // namespace zelmora::ui
