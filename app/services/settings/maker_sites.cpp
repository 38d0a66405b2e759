#include "services/settings/maker_sites.h"

#include "services/cloud/cloud_settings.h"

#include <QRegularExpression>

#include <optional>

namespace zelmora::settings {

namespace {

std::optional<MakerSites>& installedMakerSites() {
  static std::optional<MakerSites> sites;
  return sites;
}

// Only a plain host (and port) makes an address: a path, a scheme or blanks
// in the setting would send the browser somewhere else.
QUrl makerSiteRoot(const QString& host) {
  static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
  if (!plainHost.match(host).hasMatch()) return {};
  QUrl url(QStringLiteral("https://") + host + QLatin1Char('/'));
  return url.isValid() ? url : QUrl();
}

}  // namespace

MakerSites MakerSites::defaults() { return {cloud::CloudSettings::defaults().documentationHost}; }

MakerSites MakerSites::fromEnvironment() { return {cloud::cloudSettings().documentationHost}; }

QUrl MakerSites::documentationUrl() const { return makerSiteRoot(documentationHost); }
QUrl MakerSites::productSiteUrl() { return makerSiteRoot(cloud::cloudSettings().publicSiteHost); }

const MakerSites& makerSites() {
  if (!installedMakerSites()) installedMakerSites() = MakerSites::fromEnvironment();
  return *installedMakerSites();
}

void setMakerSites(const MakerSites& sites) { installedMakerSites() = sites; }

}  // namespace zelmora::settings
