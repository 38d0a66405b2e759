#pragma once
// The file-open dialog, on QFileDialog.

#include "engine/plugin.h"

#include <QStringList>

class QWidget;

namespace zelmora::engine {

class FileSelectorPlugin final : public Plugin {
  Q_OBJECT
 public:
  static QString staticPluginName() { return QStringLiteral("FileSelectorPlugin"); }
  explicit FileSelectorPlugin(QObject* parent = nullptr);

  // The chosen file, or an empty text when the user cancelled. `nameFilters`
  // as QFileDialog takes them ("Images (*.png *.jpg)").
  QString openFile(QWidget* parent, const QString& title, const QStringList& nameFilters) const;
  QStringList openFiles(QWidget* parent, const QString& title, const QStringList& nameFilters) const;
};

}  // namespace zelmora::engine
