#pragma once
// The bytes a label printer is sent: the status query and the two job forms
// around the 384 × 230 dot bitmap.

#include <QByteArray>

namespace zelmora::labels {

inline constexpr int kLabelWidthDots = 384;
inline constexpr int kLabelHeightDots = 230;
inline constexpr int kBitmapRowBytes = kLabelWidthDots / 8;
inline constexpr int kBitmapBytes = kBitmapRowBytes * kLabelHeightDots;  // 11,040

// ESC "!" "?", without a line end.
QByteArray tsplStatusQuery();
// The command text up to and including "BITMAP 0,0,48,230,0,".
QByteArray tsplLabelJobHeader();
// The same with "HOME" after "CLS".
QByteArray tsplStickerHeader();
// CR LF, "PRINT 1,1", CR LF.
QByteArray tsplJobTrailer();

}  // namespace zelmora::labels
