#pragma once
// The menu tiles' pictures, decoded at the tile's memory size (340 × 340,
// cover fit), so that scrolling a grid of cached pictures only paints.

#include "components/cover_image_loader.h"

namespace zelmora::ui {

class MenuImageLoader final : public CoverImageLoader {
 public:
  static constexpr int kDecodeSide = 340;

  static MenuImageLoader& instance();

  // Decodes file bytes to the memory size; null when they are not a picture.
  static QImage decodeForTile(const QByteArray& bytes) { return decodeCover(bytes, kDecodeSide); }

 private:
  MenuImageLoader();
};

}  // namespace zelmora::ui
