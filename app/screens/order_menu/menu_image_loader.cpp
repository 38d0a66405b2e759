#include "screens/order_menu/menu_image_loader.h"

namespace zelmora::ui {

namespace {
// About 140 decoded tiles.
constexpr qint64 kMenuImageMemoryCapBytes = 64LL * 1024 * 1024;
}  // namespace

MenuImageLoader& MenuImageLoader::instance() {
  static MenuImageLoader* loader = new MenuImageLoader;  // lives for the process
  return *loader;
}

MenuImageLoader::MenuImageLoader() : CoverImageLoader(kDecodeSide, kMenuImageMemoryCapBytes) {}

}  // namespace zelmora::ui
