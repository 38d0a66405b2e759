#include "screens/display/display_image_loader.h"

namespace zelmora::ui::display {

DisplayImageLoader::DisplayImageLoader() : CoverImageLoader(kDecodeSide, 96LL << 20) {}

DisplayImageLoader& DisplayImageLoader::instance() {
  static auto* loader = new DisplayImageLoader;
  return *loader;
}

void DisplayImageLoader::stored(const QString&) { ++_decoded; }

}  // namespace zelmora::ui::display
