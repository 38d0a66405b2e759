/*
 * Paints the demo images with QPainter and packs JPEG frames into an AVI file built in memory.
 * demoVideo paints each frame, encodes it with jpegOf and hands the list to mjpegAvi, which works
 * from the inside out: a payload is finished first, then chunk or list wraps it, so a size is
 * known when it is written and nothing is patched later. drawCup serves the logo, the second
 * picture and the video. Nothing is kept between calls, but drawing text needs a QGuiApplication
 * to exist first.
 */
#include "display_media.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <cmath>

namespace zelmora::standin::display_media {

namespace {

// The size is in pixels, not points, so the text keeps its place in the fixed layouts whatever the
// DPI.
QFont mediaFont(int pixelSize, bool bold) {
  QFont f(QStringLiteral("Noto Sans"));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

QByteArray jpegOf(const QImage& image, int quality = 85) {
  QByteArray bytes;
  // QBuffer writes straight into the array, so the bytes are there on return without closing the
  // buffer first.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", quality);
  return bytes;
}

// Stores the low byte first on a host of either byte order: 40 becomes 28 00 00 00 in hex.
void put32(QByteArray& out, quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  out.append(b, 4);
}
void put16(QByteArray& out, quint16 v) {
  char b[2];
  qToLittleEndian(v, b);
  out.append(b, 2);
}
// Takes exactly four characters and leaves out the terminator, so a shorter code has to be padded,
// as in "AVI " with its space.
void putFourCc(QByteArray& out, const char* code) { out.append(code, 4); }

// A chunk: four-character code, little-endian size, data, padded to even length.
QByteArray chunk(const char* code, const QByteArray& data) {
  QByteArray out;
  putFourCc(out, code);
  put32(out, quint32(data.size()));
  out.append(data);
  // The pad byte is not counted in the size field: 5 bytes of data give a size of 5 but a chunk of
  // 8 + 5 + 1 = 14 bytes.
  if (data.size() % 2) out.append('\0');
  return out;
}
// The type is part of the list's data, so the size written is the length of the data plus 4.
QByteArray list(const char* type, const QByteArray& data) {
  QByteArray body;
  putFourCc(body, type);
  body.append(data);
  return chunk("LIST", body);
}

// A cup with steam, drawn as the demo cloud's emblem.
void drawCup(QPainter& p, const QRectF& box, const QColor& color) {
  // All points are fractions of the box, so the cup scales with it. The painter's pen and brush
  // are left changed, and callers set their own before drawing on.
  const qreal w = box.width();
  const qreal h = box.height();
  QPainterPath cup;
  cup.moveTo(box.left() + w * 0.10, box.top() + h * 0.40);
  cup.lineTo(box.left() + w * 0.70, box.top() + h * 0.40);
  cup.cubicTo(box.left() + w * 0.70, box.top() + h * 0.85, box.left() + w * 0.55, box.top() + h * 0.95,
              box.left() + w * 0.40, box.top() + h * 0.95);
  cup.cubicTo(box.left() + w * 0.25, box.top() + h * 0.95, box.left() + w * 0.10, box.top() + h * 0.85,
              box.left() + w * 0.10, box.top() + h * 0.40);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPath(cup);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(color, w * 0.07, Qt::SolidLine, Qt::RoundCap));
  // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc starts at
  // the bottom and sweeps 180 degrees over the right side, which makes the handle.
  p.drawArc(QRectF(box.left() + w * 0.58, box.top() + h * 0.48, w * 0.30, h * 0.26), -90 * 16, 180 * 16);
  p.setPen(QPen(color, w * 0.05, Qt::SolidLine, Qt::RoundCap));
  // Three wisps at 0.25, 0.40 and 0.55 of the width. The brush is still off from the handle; with
  // one set, drawPath would fill the curves.
  for (int i = 0; i < 3; ++i) {
    const qreal x = box.left() + w * (0.25 + 0.15 * i);
    QPainterPath steam;
    steam.moveTo(x, box.top() + h * 0.32);
    steam.cubicTo(x - w * 0.06, box.top() + h * 0.22, x + w * 0.06, box.top() + h * 0.14, x, box.top() + h * 0.04);
    p.drawPath(steam);
  }
}

}  // namespace

QImage demoLogo() {
  QImage image(560, 200, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so the transparent background has to be filled in.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor green = QColor::fromRgb(0x2F, 0x6B, 0x4F);
  const QColor cream = QColor::fromRgb(0xF4, 0xE9, 0xD4);
  p.setPen(Qt::NoPen);
  p.setBrush(green);
  p.drawEllipse(QRectF(10, 10, 180, 180));
  drawCup(p, QRectF(45, 40, 110, 120), cream);
  p.setPen(green);
  p.setFont(mediaFont(78, true));
  p.drawText(QRectF(210, 18, 350, 100), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Демо"));
  p.setFont(mediaFont(44, false));
  p.drawText(QRectF(214, 112, 350, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("кафе"));
  p.end();
  return image;
}

QImage demoPicture(int which) {
  QImage image(1280, 800, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 1280, 800);
  // Only 0 selects the breakfast picture; any other number gives the coffee one.
  const bool breakfast = which == 0;
  sky.setColorAt(0, breakfast ? QColor(0xFF, 0xD5, 0x80) : QColor(0x5D, 0x40, 0x37));
  sky.setColorAt(1, breakfast ? QColor(0xFF, 0x8A, 0x65) : QColor(0x2F, 0x6B, 0x4F));
  p.fillRect(image.rect(), sky);
  if (breakfast) {
    // A plate with an egg.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(QPointF(880, 420), 260, 260);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QPointF(860, 430), 150, 120);
    p.setBrush(QColor(0xFF, 0xB3, 0x00));
    p.drawEllipse(QPointF(880, 420), 62, 62);
  } else {
    drawCup(p, QRectF(700, 150, 440, 480), QColor(0xF4, 0xE9, 0xD4));
  }
  p.setPen(Qt::white);
  p.setFont(mediaFont(84, true));
  p.drawText(QRectF(80, 220, 620, 220), Qt::AlignLeft | Qt::TextWordWrap,
             breakfast ? QStringLiteral("Завтраки весь день") : QStringLiteral("Кофе с собой"));
  p.setFont(mediaFont(40, false));
  p.drawText(QRectF(80, 470, 620, 120), Qt::AlignLeft | Qt::TextWordWrap,
             breakfast ? QStringLiteral("с 8:00 до 23:00") : QStringLiteral("второй — в подарок"));
  p.end();
  return image;
}

QByteArray demoVideo(int frames) {
  constexpr int w = 640;
  constexpr int h = 360;
  QList<QByteArray> jpegs;
  for (int i = 0; i < frames; ++i) {
    QImage frame(w, h, QImage::Format_RGB32);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    // Runs from 0 up to but not including 1, so the last frame is one step short of the first and
    // the loop closes without a repeated frame. With no frames the division is never reached.
    const qreal t = qreal(i) / frames;
    QLinearGradient g(0, 0, w, h);
    // The hue swings between 0.28 and 0.48, inside the 0 to 1 that fromHsvF accepts, and completes
    // one cycle per loop.
    g.setColorAt(0, QColor::fromHsvF(float(0.38 + 0.1 * std::sin(t * 2 * M_PI)), 0.55f, 0.55f));
    g.setColorAt(1, QColor::fromHsvF(0.08f, 0.5f, 0.9f));
    p.fillRect(frame.rect(), g);
    // A cup that moves across and back, so a playing video is told from a still.
    const qreal x = 60 + (w - 260) * (0.5 - 0.5 * std::cos(t * 2 * M_PI));
    // x goes from 60 at t = 0 to 440 at t = 0.5 and back; with a box 140 wide, 60 pixels stay free
    // at either side.
    drawCup(p, QRectF(x, 70, 140, 160), QColor(0xF4, 0xE9, 0xD4));
    p.setPen(Qt::white);
    p.setFont(mediaFont(38, true));
    p.drawText(QRectF(0, 260, w, 70), Qt::AlignCenter, QStringLiteral("Добро пожаловать!"));
    p.end();
    jpegs.push_back(jpegOf(frame, 80));
  }
  return mjpegAvi(jpegs, w, h, 12);
}

// fps must not be 0, since it divides below, and width and height must fit 16 bits for the stream
// header's frame rectangle.
QByteArray mjpegAvi(const QList<QByteArray>& frames, int width, int height, int fps) {
  quint32 largest = 0;
  for (const QByteArray& f : frames) largest = std::max<quint32>(largest, quint32(f.size()));
  const quint32 count = quint32(frames.size());

  QByteArray avih;
  // A whole number, so 12 frames a second gives 83333; the stream header below holds the exact
  // rate as rate / scale = 12 / 1.
  put32(avih, quint32(1000000 / fps));  // microseconds per frame
  put32(avih, largest * quint32(fps));  // max bytes per second
  put32(avih, 0);                       // padding granularity
  put32(avih, 0x10);                    // AVIF_HASINDEX
  put32(avih, count);
  put32(avih, 0);  // initial frames
  put32(avih, 1);  // streams
  put32(avih, largest);
  put32(avih, quint32(width));
  put32(avih, quint32(height));
  // Four reserved fields bring the header to its fixed 56 bytes.
  for (int i = 0; i < 4; ++i) put32(avih, 0);

  QByteArray strh;
  putFourCc(strh, "vids");
  putFourCc(strh, "MJPG");
  put32(strh, 0);  // flags
  put16(strh, 0);  // priority
  put16(strh, 0);  // language
  put32(strh, 0);  // initial frames
  put32(strh, 1);  // scale
  put32(strh, quint32(fps));  // rate
  put32(strh, 0);  // start
  put32(strh, count);
  put32(strh, largest);
  put32(strh, 0xFFFFFFFF);  // quality
  put32(strh, 0);           // sample size
  put16(strh, 0);
  put16(strh, 0);
  put16(strh, quint16(width));
  put16(strh, quint16(height));

  QByteArray strf;  // BITMAPINFOHEADER
  put32(strf, 40);
  put32(strf, quint32(width));
  put32(strf, quint32(height));
  put16(strf, 1);
  put16(strf, 24);
  putFourCc(strf, "MJPG");
  // The size of one uncompressed frame at 24 bits a pixel: 640 × 360 × 3 = 691200.
  put32(strf, quint32(width * height * 3));
  for (int i = 0; i < 4; ++i) put32(strf, 0);

  const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));

  QByteArray movi;
  QByteArray idx;
  // Index offsets count from the list type, so the first frame is at 4. After a frame of 1001
  // bytes the next is at 4 + 8 + 1001 + 1 = 1014, header and pad byte included.
  quint32 offset = 4;  // from the "movi" type
  for (const QByteArray& f : frames) {
    putFourCc(idx, "00dc");
    put32(idx, 0x10);  // key frame
    put32(idx, offset);
    // The frame's own length, without the pad byte that the offset does count.
    put32(idx, quint32(f.size()));
    const QByteArray c = chunk("00dc", f);
    movi.append(c);
    offset += quint32(c.size());
  }
  QByteArray body;
  putFourCc(body, "AVI ");
  body.append(hdrl);
  body.append(list("movi", movi));
  body.append(chunk("idx1", idx));
  // The outermost chunk is RIFF rather than LIST, which is why the "AVI " type is put into the
  // body by hand instead of through list.
  return chunk("RIFF", body);
}

}  // namespace zelmora::standin::display_media
