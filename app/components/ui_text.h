#pragma once
// The two ways the kit's widgets turn texts into the interface language.
// Both are the identity until the text catalog and the message translation
// install themselves at start-up:
//   ui::setMessageLocalizer([](const QString& t) { return localizeTerminalMessage(t); });
//   ui::setCatalogLookup([](const char* key, const QString& ru) { return l10n(key, ru); });

#include <QString>

#include <functional>

namespace zelmora::ui {

// A Russian message text (dialogs, full-page states) in the interface language;
// unknown texts come back unchanged.
QString localizeMessage(const QString& russian);
// A catalog text by its key; `russian` is its Russian text, shown when no catalog is installed.
QString catalogText(const char* key, const QString& russian);

void setMessageLocalizer(std::function<QString(const QString&)> localizer);
void setCatalogLookup(std::function<QString(const char* key, const QString& russian)> lookup);

}  // namespace zelmora::ui
