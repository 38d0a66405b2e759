#pragma once
// Reading codes in a camera picture (zxing-cpp): the formats a screen asks
// for, each code's text and, when the decoder has them, its raw bytes.
// Pure and thread-safe: the camera view runs it off the UI thread.

#include <QByteArray>
#include <QFlags>
#include <QString>

#include <optional>
#include <vector>

class QImage;

namespace zelmora::ui {

// `any`: every format the decoder reads (a code read so is reported as `other` unless named here).
enum class CameraCodeFormat { ean13 = 0x1, ean8 = 0x2, dataMatrix = 0x4, code128 = 0x8, qrCode = 0x10, any = 0x20, other = 0x40 };
Q_DECLARE_FLAGS(CameraCodeFormats, CameraCodeFormat)
Q_DECLARE_OPERATORS_FOR_FLAGS(CameraCodeFormats)

struct DetectedCode {
  QString text;
  std::optional<QByteArray> rawBytes;
  CameraCodeFormat format = CameraCodeFormat::ean13;
};

// The codes of `image` in the given formats, in the decoder's order.
std::vector<DetectedCode> decodeCameraCodes(const QImage& image, CameraCodeFormats formats);

}  // namespace zelmora::ui
