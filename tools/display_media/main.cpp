// Writes the customer display's demo media into a folder:
//   display_media_maker <folder>
// logo_menu_3.png (the demo cloud's logo), breakfast.jpg, coffee.jpg, welcome.avi.

#include "display_media.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

using namespace zelmora::standin::display_media;

namespace {
// Truncate drops the rest of a longer earlier file, and comparing the count makes a short write a
// failure.
bool write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
}  // namespace

int main(int argc, char** argv) {
  // Has to exist before the drawing calls, because fonts need it.
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: display_media_maker <folder>\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  // mkpath also succeeds when the folder is already there, so repeated runs overwrite the files.
  if (!QDir().mkpath(dir.path())) return 1;
  bool ok = demoLogo().save(dir.filePath(QStringLiteral("logo_menu_3.png")), "PNG");
  // The save stands left of && so that it runs even after an earlier failure; the other way round,
  // one failure would skip the remaining files.
  ok = demoPicture(0).save(dir.filePath(QStringLiteral("breakfast.jpg")), "JPEG", 85) && ok;
  ok = demoPicture(1).save(dir.filePath(QStringLiteral("coffee.jpg")), "JPEG", 85) && ok;
  ok = write(dir.filePath(QStringLiteral("welcome.avi")), demoVideo()) && ok;
  if (!ok) std::fprintf(stderr, "display_media_maker: could not write every file\n");
  return ok ? 0 : 1;
}
