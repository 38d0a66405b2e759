/*
 * Two shared picture loaders, each with its own picture side and memory cap, which note when a
 * picture is stored so that the cards can fade it in.
 */
#include "screens/writeoffs/writeoff_photos.h"

#include "utils/clock.h"

namespace zelmora::ui {

WriteoffPhotos& WriteoffPhotos::cards() {
  static WriteoffPhotos* photos = new WriteoffPhotos(280, 48LL * 1024 * 1024);  // about 150 pictures
  return *photos;
}

WriteoffPhotos& WriteoffPhotos::sheet() {
  static WriteoffPhotos* photos = new WriteoffPhotos(800, 24LL * 1024 * 1024);  // about 10 pictures
  return *photos;
}

WriteoffPhotos::WriteoffPhotos(int side, qint64 memoryCapBytes) : CoverImageLoader(side, memoryCapBytes) {}

qint64 WriteoffPhotos::arrivedMs(const QString& url) const {
  const auto it = _arrived.find(url);
  return it == _arrived.end() ? 0 : it->second;
}

// At least 1, since 0 stands for not arrived; storing a picture again renews its time.
void WriteoffPhotos::stored(const QString& url) { _arrived[url] = std::max<qint64>(1, appClock().monotonicMs()); }

}  // namespace zelmora::ui
