/*
 * Fetches pictures by URL, decodes them on a serial queue and keeps the squares in a cache limited
 * by bytes. A miss in imageFor starts the fetch; once the file is there the queue decodes it, and
 * _finish, back on the application's thread, stores the result and emits imageReady. The sets
 * _loading and _failed stop a URL from being requested again while it is under way or after it
 * failed.
 */
#include "components/cover_image_loader.h"

#include "components/theme.h"
#include "services/image_cache/terminal_image_cache.h"
#include "services/store/serial_queue.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPointer>

#include <qcoro/qcorotask.h>

namespace zelmora::ui {

namespace {

QCoro::Task<void> fetchCoverImage(QPointer<CoverImageLoader> loader, QString url,
                                  std::function<void(QString path)> decode, std::function<void()> fail) {
  images::TerminalImageCache* cache = images::TerminalImageCache::instance();
  if (!cache) {
    fail();
    co_return;
  }
  auto fetching = cache->getSingleFile(url);
  const std::optional<images::CachedFile> file = co_await std::move(fetching);
  // The loader may be destroyed during the wait; then neither callback runs.
  if (!loader) co_return;
  if (!file) {
    fail();
    co_return;
  }
  decode(file->path);
}

}  // namespace

CoverImageLoader::CoverImageLoader(int side, qint64 memoryCapBytes)
    : _side(side), _images(memoryCapBytes), _decoder(store::SerialQueue::create()) {}

CoverImageLoader::~CoverImageLoader() = default;

QImage CoverImageLoader::imageFor(const QString& url) {
  if (url.isEmpty()) return {};
  if (const QImage* image = _images.object(url)) return *image;
  if (!_loading.contains(url) && !_failed.contains(url)) _fetch(url);
  return {};
}

void CoverImageLoader::putDecoded(const QString& url, const QImage& image) {
  _failed.remove(url);
  // The cache owns the new QImage and deletes it at once when its cost exceeds the whole cap.
  _images.insert(url, new QImage(image), std::max<qint64>(1, image.sizeInBytes()));
  stored(url);
}

void CoverImageLoader::stored(const QString&) {}

// Leaves _loading alone, so a fetch under way still stores its picture after the clear.
void CoverImageLoader::clear() {
  _images.clear();
  _failed.clear();
}

QImage CoverImageLoader::decodeCover(const QByteArray& bytes, int side) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  // Decode only as large as the cover fit needs.
  if (size.isValid() && size.width() > side && size.height() > side)
    reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatioByExpanding));
  const QImage image = reader.read();
  if (image.isNull()) return {};
  // With side 100, a 400 × 200 picture covers 200 × 100 and is drawn at x = -50, losing 50 pixels
  // on the left and right.
  const QSize covered = image.size().scaled(side, side, Qt::KeepAspectRatioByExpanding);
  QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
  square.fill(theme::transparent);
  QPainter p(&square);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(QPoint((side - covered.width()) / 2, (side - covered.height()) / 2), covered), image);
  p.end();
  return square;
}

void CoverImageLoader::_fetch(const QString& url) {
  _loading.insert(url);
  QPointer<CoverImageLoader> self(this);
  // Held weakly, so a pending fetch does not keep the queue alive after the loader is gone.
  std::weak_ptr<store::SerialQueue> decoder = _decoder;
  const int side = _side;
  auto fail = [self, url] {
    if (self) self->_finish(url, QImage());
  };
  auto decodeFile = [self, url, decoder, side](QString path) {
    auto queue = decoder.lock();
    if (!queue) return;
    queue->post([self, url, path, side] {
      QFile f(path);
      QImage image = f.open(QIODevice::ReadOnly) ? decodeCover(f.readAll(), side) : QImage();
      // The worker only carries the guarded pointer; it is tested and used on the application's
      // thread.
      QMetaObject::invokeMethod(
          qApp, [self, url, image] {
            if (self) self->_finish(url, image);
          },
          Qt::QueuedConnection);
    });
  };
  fetchCoverImage(self, url, std::move(decodeFile), std::move(fail));
}

void CoverImageLoader::_finish(const QString& url, const QImage& image) {
  _loading.remove(url);
  if (image.isNull()) {
    _failed.insert(url);
    return;
  }
  // Stored before the signal, so a slot that calls imageFor finds the picture.
  putDecoded(url, image);
  Q_EMIT imageReady(url);
}

}  // namespace zelmora::ui
