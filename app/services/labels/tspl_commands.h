#pragma once
// The bytes a label printer is sent: the status query and the two job forms
// around the 384 × 230 dot bitmap.

#include <QByteArray>

namespace zelmora::labels {

inline constexpr int kLabelWidthDots = 384;
inline constexpr int kLabelHeightDots = 230;
inline constexpr int kBitmapRowBytes = kLabelWidthDots / 8;
inline constexpr int kBitmapBytes = kBitmapRowBytes * kLabelHeightDots;  // 11,040
inline constexpr int kTestStickerHeightDots = 110;
inline constexpr int kTestStickerBitmapBytes = kBitmapRowBytes * kTestStickerHeightDots;  // 5,280

// ESC "!" "?", without a line end.
QByteArray tsplStatusQuery();
// The command text up to and including "BITMAP 0,0,48,230,0,".
QByteArray tsplLabelJobHeader();
// The same with "HOME" after "CLS".
QByteArray tsplStickerHeader();
// The test sticker's: "HOME" after "CLS", "BITMAP 0,0,48,110,0," and CR LF
// before the bitmap.
QByteArray tsplTestStickerHeader();
// CR LF, "PRINT 1,1", CR LF.
QByteArray tsplJobTrailer();

}  // namespace zelmora::labels
