#pragma once
// Opens an address in the system's browser. Tests install their own launcher
// to see what would have been opened.

#include <QUrl>

#include <functional>

namespace zelmora::ui {

// False when the address is not valid or the system could not open it.
bool openExternalUrl(const QUrl& url);
// Null restores the system's browser.
void setUrlLauncher(std::function<void(const QUrl&)> launcher);

}  // namespace zelmora::ui
