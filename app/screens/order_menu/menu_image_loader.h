#pragma once
// The menu tiles' pictures: fetched through the terminal's image cache,
// decoded off the UI thread at the tile's memory size (340 × 340, cover fit)
// and kept in a memory cache, so that scrolling a grid of cached pictures
// only paints.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

namespace zelmora::store {
class SerialQueue;
}

namespace zelmora::ui {

class MenuImageLoader final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kDecodeSide = 340;

  static MenuImageLoader& instance();

  // The decoded picture of `url`, or a null image; a missing one is fetched
  // and decoded once (`imageReady` follows), a failed one stays null.
  QImage imageFor(const QString& url);
  bool hasFailed(const QString& url) const { return _failed.contains(url); }
  // A picture decoded elsewhere (tests, benchmarks).
  void putDecoded(const QString& url, const QImage& image);
  // Decodes file bytes to the memory size; null when they are not a picture.
  static QImage decodeForTile(const QByteArray& bytes);
  void clear();

 Q_SIGNALS:
  void imageReady(const QString& url);

 private:
  MenuImageLoader();
  void _fetch(QString url);
  void _finish(const QString& url, const QImage& image);

  QCache<QString, QImage> _images;  // cost: bytes
  QSet<QString> _loading;
  QSet<QString> _failed;
  std::shared_ptr<store::SerialQueue> _decoder;
};

}  // namespace zelmora::ui
