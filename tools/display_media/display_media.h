#pragma once
// The customer display's demo media, drawn here: the demo cloud's logo, two
// pictures for the idle playlist and a short looping video (a few MJPEG
// frames in an AVI file, which the terminal's video player reads).

#include <QByteArray>
#include <QImage>

namespace zelmora::standin::display_media {

QImage demoLogo();                     // 560 × 200, transparent background
QImage demoPicture(int which);         // 1280 × 800; which = 0 or 1
QByteArray demoVideo(int frames = 24);  // 640 × 360 at 12 frames a second
// An AVI of the given JPEG frames (all of one size), `fps` frames a second.
QByteArray mjpegAvi(const QList<QByteArray>& jpegFrames, int width, int height, int fps);

}  // namespace zelmora::standin::display_media
