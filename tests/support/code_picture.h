#pragma once
// What a camera sees of a code: a white picture with the code drawn by
// zxing-cpp's writer in its middle.

#include <QImage>
#include <QPainter>

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <string>

namespace zelmora::testing {

inline QImage pictureOfCode(ZXing::BarcodeFormat format, const std::string& text, QSize size = QSize(640, 360)) {
  const bool square = format == ZXing::BarcodeFormat::DataMatrix;
  ZXing::MultiFormatWriter writer(format);
  writer.setMargin(square ? 2 : 10);
  const ZXing::BitMatrix matrix = writer.encode(text, square ? 200 : 400, square ? 200 : 160);
  QImage code(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
  for (int y = 0; y < matrix.height(); ++y)
    for (int x = 0; x < matrix.width(); ++x) code.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.drawImage(QPoint((size.width() - code.width()) / 2, (size.height() - code.height()) / 2), code);
  return picture;
}

}  // namespace zelmora::testing
