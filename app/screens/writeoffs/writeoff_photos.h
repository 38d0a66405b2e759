#pragma once
// The write-off photos of the page and of its detail sheet, fetched through
// the terminal's image cache and decoded off the UI thread: small squares for
// the 140-pixel cards, large ones for the sheet, each with the moment it
// arrived, so it fades in once.

#include "components/cover_image_loader.h"

#include <map>

namespace zelmora::ui {

class WriteoffPhotos final : public CoverImageLoader {
 public:
  static constexpr qint64 fadeInMs = 300;
  static constexpr qint64 fadeOutMs = 400;  // the sheet's placeholder

  static WriteoffPhotos& cards();  // 280 × 280
  static WriteoffPhotos& sheet();  // 800 × 800

  // When the picture arrived (the clock's monotonic ms); 0 when it has not.
  qint64 arrivedMs(const QString& url) const;

 protected:
  void stored(const QString& url) override;

 private:
  WriteoffPhotos(int side, qint64 memoryCapBytes);
  std::map<QString, qint64> _arrived;
};

}  // namespace zelmora::ui
