/*
 * Renders a widget to a PNG in the folder the environment names, creating that folder first; a
 * failed save gives an empty text.
 */
#include "support/screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace zelmora::testing {

QString saveScreenshot(QWidget* widget, const QString& name) {
  const QString dir = qEnvironmentVariable("ZELMORA_SCREENSHOT_DIR");
  if (dir.isEmpty() || !widget) return {};
  QDir().mkpath(dir);
  QCoreApplication::processEvents();  // let queued rebuilds and layouts settle
  QString safe = name;
  // "a b/c" becomes "a_b_c", so no name can point into another folder.
  for (QChar& c : safe)
    if (!c.isLetterOrNumber() && c != u'-' && c != u'_') c = u'_';
  const QString path = QDir(dir).filePath(safe + QStringLiteral(".png"));
  if (!widget->grab().save(path, "PNG")) return {};
  return path;
}

}  // namespace zelmora::testing
