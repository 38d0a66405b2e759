#include "engine/plugins/file_selector_plugin.h"

#include <QFileDialog>

namespace zelmora::engine {

FileSelectorPlugin::FileSelectorPlugin(QObject* parent) : Plugin(staticPluginName(), parent) {}

QString FileSelectorPlugin::openFile(QWidget* parent, const QString& title, const QStringList& nameFilters) const {
  return QFileDialog::getOpenFileName(parent, title, QString(), nameFilters.join(QStringLiteral(";;")));
}

QStringList FileSelectorPlugin::openFiles(QWidget* parent, const QString& title, const QStringList& nameFilters) const {
  return QFileDialog::getOpenFileNames(parent, title, QString(), nameFilters.join(QStringLiteral(";;")));
}

}  // namespace zelmora::engine
