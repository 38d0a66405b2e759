#pragma once
// The customer display's tile pictures through the image cache, decoded at
// no more than 640 × 640 (cover fit) and kept decoded in memory, so that a
// repaint of an unchanged check decodes nothing again.

#include "components/cover_image_loader.h"

namespace zelmora::ui::display {

class DisplayImageLoader final : public CoverImageLoader {
 public:
  static constexpr int kDecodeSide = 640;

  static DisplayImageLoader& instance();
  // Pictures decoded since start (the benchmark reads it).
  int decodedCount() const { return _decoded; }

 protected:
  void stored(const QString& url) override;

 private:
  DisplayImageLoader();
  int _decoded = 0;
};

}  // namespace zelmora::ui::display
