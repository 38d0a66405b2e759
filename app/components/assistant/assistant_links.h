#pragma once
// Which links of an assistant's answer open in the system browser: https
// links to the maker's documentation host, with no user information, no
// query and the default port. Every other link does nothing.

#include <QString>
#include <QUrl>

namespace zelmora::ui {

bool assistantLinkOpens(const QUrl& url, const QString& documentationHost);

}  // namespace zelmora::ui
