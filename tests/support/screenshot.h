#pragma once
// Saves a widget as a PNG into the folder named by ZELMORA_SCREENSHOT_DIR when
// that variable is set; does nothing otherwise.

#include <QString>

class QWidget;

namespace zelmora::testing {

// Returns the file written, or an empty text when nothing was saved.
QString saveScreenshot(QWidget* widget, const QString& name);

}  // namespace zelmora::testing
