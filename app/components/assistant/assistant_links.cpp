/*
 * Refuses a link at the first test it fails; an empty documentation host refuses every link.
 */
#include "components/assistant/assistant_links.h"

namespace zelmora::ui {

bool assistantLinkOpens(const QUrl& url, const QString& documentationHost) {
  if (!url.isValid() || documentationHost.isEmpty()) return false;
  if (url.scheme() != QLatin1String("https")) return false;
  if (url.host().compare(documentationHost, Qt::CaseInsensitive) != 0) return false;
  if (!url.userInfo().isEmpty() || url.hasQuery()) return false;
  // With no port named, port(443) gives 443, so an explicit 443 passes too and 8443 fails.
  return url.port(443) == 443;
}

}  // namespace zelmora::ui
