#pragma once
// Where the organization's relay box "Trellion" answers, and the cloud and
// organization its check store serves (they travel in every check request).

#include <QString>

namespace zelmora::checks {

struct RelayBoxAddress {
  QString ipAddress;
  int port = 5001;
  QString cloudPrefix;
  QString organizationId;

  QString baseUrl() const { return QStringLiteral("http://") + ipAddress + u':' + QString::number(port); }
};

}  // namespace zelmora::checks
