#pragma once
// The kitchen cards' product pictures: decoded at 256 × 256 (cropped to fill)
// for a 40 × 40 display, with the moment each arrived, so a card fades a
// picture in once.

#include "components/cover_image_loader.h"

#include <map>

namespace zelmora::ui {

class KitchenItemImages final : public CoverImageLoader {
 public:
  static constexpr int decodeSide = 256;
  static constexpr qint64 fadeInMs = 200;
  static constexpr qint64 fadeOutMs = 300;

  static KitchenItemImages& instance();

  // When the picture arrived (the clock's monotonic ms); 0 when it has not.
  qint64 arrivedMs(const QString& url) const;
  // Whether some picture is still fading in.
  bool fading() const;
  static QImage decode(const QByteArray& bytes) { return decodeCover(bytes, decodeSide); }

 protected:
  void stored(const QString& url) override;

 private:
  KitchenItemImages();

  std::map<QString, qint64> _arrived;
  qint64 _lastArrivedMs = -fadeInMs;
};

}  // namespace zelmora::ui
