#pragma once
// The maker's web sites the settings link to: the documentation's host and the
// product's site are the cloud settings' (ZELMORA_DOCUMENTATION_HOST, the
// public site), the same hosts the rest of the terminal uses. Tests may
// replace them.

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
