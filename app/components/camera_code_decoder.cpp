/*
 * Finds the codes in a picture with zxing-cpp and hands them back in the application's own types.
 * The asked formats are translated to the library's flags, the picture is reduced to 8-bit grey,
 * and each valid result is copied out with its format mapped back. No state is kept between calls.
 */
#include "components/camera_code_decoder.h"

#include <QImage>

// Must stand before the include: it makes text() return a UTF-8 std::string, which fromStdString()
// expects.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace zelmora::ui {

namespace {

ZXing::BarcodeFormats zxingFormats(CameraCodeFormats formats) {
  ZXing::BarcodeFormats out;
  if (formats.testFlag(CameraCodeFormat::ean13)) out |= ZXing::BarcodeFormat::EAN13;
  if (formats.testFlag(CameraCodeFormat::ean8)) out |= ZXing::BarcodeFormat::EAN8;
  if (formats.testFlag(CameraCodeFormat::dataMatrix)) out |= ZXing::BarcodeFormat::DataMatrix;
  if (formats.testFlag(CameraCodeFormat::code128)) out |= ZXing::BarcodeFormat::Code128;
  if (formats.testFlag(CameraCodeFormat::qrCode)) out |= ZXing::BarcodeFormat::QRCode;
  // Assigned, not added, so `any` wins over formats named beside it: ean13 | any also gives the
  // empty set.
  if (formats.testFlag(CameraCodeFormat::any)) out = ZXing::BarcodeFormats();  // none named: every format
  return out;
}

CameraCodeFormat ourFormat(ZXing::BarcodeFormat format) {
  switch (format) {
    case ZXing::BarcodeFormat::EAN8:
      return CameraCodeFormat::ean8;
    case ZXing::BarcodeFormat::DataMatrix:
      return CameraCodeFormat::dataMatrix;
    case ZXing::BarcodeFormat::Code128:
      return CameraCodeFormat::code128;
    case ZXing::BarcodeFormat::QRCode:
      return CameraCodeFormat::qrCode;
    case ZXing::BarcodeFormat::EAN13:
      return CameraCodeFormat::ean13;
    default:
      return CameraCodeFormat::other;
  }
}

}  // namespace

std::vector<DetectedCode> decodeCameraCodes(const QImage& image, CameraCodeFormats formats) {
  std::vector<DetectedCode> found;
  // An empty request has to stop here, because the library takes an empty format set as every
  // format.
  if (image.isNull() || !formats) return found;
  // The view below only points into these pixels, so this image must outlive the decoding. The row
  // stride is passed too, since QImage pads its rows.
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              int(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(zxingFormats(formats));
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    if (!result.isValid()) continue;
    DetectedCode code;
    code.text = QString::fromStdString(result.text());
    const ZXing::ByteArray& bytes = result.bytes();
    if (!bytes.empty()) code.rawBytes = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    code.format = ourFormat(result.format());
    found.push_back(std::move(code));
  }
  return found;
}

}  // namespace zelmora::ui
