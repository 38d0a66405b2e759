/*
 * Pure functions that turn screen size, check names, pull distance and window size into the grid's
 * layout numbers; nothing is kept between calls.
 */
#include "components/kitchen_grid/kitchen_grid_rules.h"

#include <algorithm>

namespace zelmora::ui::kitchen_grid {

int columnsFor(double screenWidth, double screenHeight) {
  const bool landscape = screenWidth > screenHeight;
  const bool phone = std::min(screenWidth, screenHeight) < 600;
  if (phone) return landscape ? 2 : 1;
  return landscape ? 3 : 2;
}

// A last block of one name repeats it, as in "n13|n13"; no names give no keys.
std::vector<QString> blockKeys(const std::vector<QString>& checkNames) {
  std::vector<QString> keys;
  for (size_t start = 0; start < checkNames.size(); start += kBlockSize) {
    const size_t last = std::min(start + kBlockSize, checkNames.size()) - 1;
    keys.push_back(checkNames[start] + u'|' + checkNames[last]);
  }
  return keys;
}

// At distance 50, base has reached its full 32 and e is about 0.52, so the pill is roughly 95 ×
// 33.
QSizeF pullPillSize(double distance) {
  const double p = std::clamp(distance / kPullThreshold, 0.0, 1.0);
  const double a = std::clamp(p / 0.34, 0.0, 1.0);
  const double b = std::clamp((p - 0.28) / 0.72, 0.0, 1.0);
  const double base = 10 + 22 * a;
  const double e = 1 - (1 - b) * (1 - b);
  return {base + (154 - base) * e, base + (34 - base) * e};
}

double pullTextOpacity(double distance) {
  const double p = std::clamp(distance / kPullThreshold, 0.0, 1.0);
  return std::clamp((p - 0.48) / 0.34, 0.0, 1.0);
}

// Rounds up: 37 checks lose one block and keep 25; 49 lose two.
int trimmedBlocks(int n) {
  if (n <= kTrimThreshold) return 0;
  return (n - kTrimThreshold + kBlockSize - 1) / kBlockSize;
}

}  // namespace zelmora::ui::kitchen_grid
