#pragma once
// The kitchen grid's arithmetic, without widgets: columns by screen class,
// block keys, the pull pill's size and the trim's block count.

#include <QSizeF>
#include <QString>

#include <vector>

namespace zelmora::ui::kitchen_grid {

inline constexpr int kBlockSize = 12;
inline constexpr double kPullThreshold = 100;
inline constexpr double kPullTolerance = 0.5;
inline constexpr int kCardGap = 4;
inline constexpr int kListEndSpace = 70;
inline constexpr int kSideMargin = 8;
inline constexpr int kLoadedPillMs = 650;
inline constexpr int kSettleTests = 125;
inline constexpr int kSettleStepMs = 16;
inline constexpr int kTrimThreshold = 36;

// Phones (shortest side below 600): 2 in landscape, else 1; larger screens 3 in landscape, else 2.
int columnsFor(double screenWidth, double screenHeight);

// "first|last" of each block of 12 names, from the start.
std::vector<QString> blockKeys(const std::vector<QString>& checkNames);

// The pill while only pulling: a dot of 10 growing to 154 × 34 as the pull nears 100.
QSizeF pullPillSize(double distance);
// The pull text's opacity at that distance.
double pullTextOpacity(double distance);

// Blocks the trim of a window of n checks removes (whole blocks beyond 36).
int trimmedBlocks(int n);

}  // namespace zelmora::ui::kitchen_grid
