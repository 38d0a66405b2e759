#pragma once
// The kitchen cards' product pictures: fetched through the terminal's image
// cache, decoded off the UI thread at 256 × 256 (cropped to fill) for a
// 40 × 40 display, and kept in a small memory cache with the moment each
// arrived, so a card fades a picture in once.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <memory>

namespace zelmora::store {
class SerialQueue;
}

namespace zelmora::ui {

class KitchenItemImages final : public QObject {
  Q_OBJECT

 public:
  static constexpr int decodeSide = 256;
  static constexpr qint64 fadeInMs = 200;
  static constexpr qint64 fadeOutMs = 300;

  static KitchenItemImages& instance();

  // The decoded picture, or a null image while it loads or after it failed.
  QImage imageFor(const QString& url);
  // When the picture arrived (the clock's monotonic ms); 0 when it has not.
  qint64 arrivedMs(const QString& url) const;
  // Whether some picture is still fading in.
  bool fading() const;
  static QImage decode(const QByteArray& bytes);
  void putDecoded(const QString& url, const QImage& image);

 Q_SIGNALS:
  void imageReady(const QString& url);

 private:
  KitchenItemImages();
  void _fetch(const QString& url);
  void _finish(const QString& url, const QImage& image);

  QCache<QString, QImage> _images;
  std::map<QString, qint64> _arrived;
  qint64 _lastArrivedMs = -fadeInMs;
  QSet<QString> _loading;
  QSet<QString> _failed;
  std::shared_ptr<store::SerialQueue> _decoder;
};

}  // namespace zelmora::ui
