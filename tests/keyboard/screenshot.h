#pragma once
// Saves a widget's picture as a PNG in ZELMORA_SCREENSHOT_DIR, when set.

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace zelmora::testing {

inline QString screenshotDir() { return qEnvironmentVariable("ZELMORA_SCREENSHOT_DIR"); }

// Returns the written file, or an empty text when screenshots are off or the write failed.
inline QString saveScreenshot(QWidget* widget, const QString& name) {
  const QString dir = screenshotDir();
  if (dir.isEmpty() || !widget) return QString();
  QDir().mkpath(dir);
  const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
  return widget->grab().save(path, "PNG") ? path : QString();
}

}  // namespace zelmora::testing
