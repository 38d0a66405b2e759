#pragma once
// The maker's web sites the settings link to. The documentation's host is a
// setting, read once from the environment (ZELMORA_DOCUMENTATION_HOST); the
// product's site is the cloud settings' public site. Tests may replace them.

#include <QString>
#include <QUrl>

namespace zelmora::settings {

struct MakerSites {
  QString documentationHost;

  static MakerSites defaults();
  static MakerSites fromEnvironment();
  // https://<host>/; an unusable host gives an invalid address.
  QUrl documentationUrl() const;
  static QUrl productSiteUrl();
};

const MakerSites& makerSites();
void setMakerSites(const MakerSites& sites);

}  // namespace zelmora::settings
