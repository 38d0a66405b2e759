/*
 * Keeps the kitchen pictures in one shared loader and notes on the monotonic clock when each is
 * stored, from which the cards work out their fade.
 */
#include "components/kitchen_item/kitchen_item_images.h"

#include "utils/clock.h"

namespace zelmora::ui {

namespace {
// About 250 decoded pictures.
constexpr qint64 kitchenImagesMemoryCapBytes = 64LL * 1024 * 1024;
}  // namespace

KitchenItemImages& KitchenItemImages::instance() {
  static KitchenItemImages* images = new KitchenItemImages;  // lives for the process
  return *images;
}

KitchenItemImages::KitchenItemImages() : CoverImageLoader(decodeSide, kitchenImagesMemoryCapBytes) {}

qint64 KitchenItemImages::arrivedMs(const QString& url) const {
  const auto it = _arrived.find(url);
  return it == _arrived.end() ? 0 : it->second;
}

// Starting at -200, the last arrival makes this false even at clock 0: 0 + 200 is not below 200.
bool KitchenItemImages::fading() const { return appClock().monotonicMs() - _lastArrivedMs < fadeInMs; }

void KitchenItemImages::stored(const QString& url) {
  _lastArrivedMs = appClock().monotonicMs();
  _arrived[url] = _lastArrivedMs;
}

}  // namespace zelmora::ui
