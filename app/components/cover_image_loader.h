#pragma once
// Pictures fetched through the terminal's image cache, decoded off the UI
// thread to a square of one side (cover fit, cropped to fill) and kept in a
// memory cache, so that painting them later only draws.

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

class CoverImageLoader : public QObject {
  Q_OBJECT

 public:
  ~CoverImageLoader() override;

  // The decoded picture of `url`, or a null image; a missing one is fetched
  // and decoded once (`imageReady` follows), a failed one stays null.
  QImage imageFor(const QString& url);
  bool hasFailed(const QString& url) const { return _failed.contains(url); }
  // A picture decoded elsewhere (tests, benchmarks).
  void putDecoded(const QString& url, const QImage& image);
  void clear();
  // Decodes file bytes to a `side` × `side` cover; null when they are not a picture.
  static QImage decodeCover(const QByteArray& bytes, int side);

 Q_SIGNALS:
  void imageReady(const QString& url);

 protected:
  CoverImageLoader(int side, qint64 memoryCapBytes);
  // Runs after a picture was stored (fetched or put).
  virtual void stored(const QString& url);

 private:
  void _fetch(const QString& url);
  void _finish(const QString& url, const QImage& image);

  int _side;
  QCache<QString, QImage> _images;  // cost: bytes
  QSet<QString> _loading;
  QSet<QString> _failed;
  std::shared_ptr<store::SerialQueue> _decoder;
};

}  // namespace zelmora::ui
