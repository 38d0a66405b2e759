#pragma once
// Opens an address in the system's handler (browser, dialler, maps) and says
// whether it did, so that callers can show why nothing opened. Tests install
// their own launcher to see what would have been opened and to answer as a
// device without such a handler would.

#include <QUrl>

#include <functional>

namespace zelmora::ui {

// False when the address is not valid or the system could not open it.
bool openExternalUrl(const QUrl& url);
// The launcher answers whether it opened the address. Null restores the system's handler.
void setUrlLauncher(std::function<bool(const QUrl&)> launcher);

}  // namespace zelmora::ui
