#pragma once
// Where the organization's relay box "Trellion" answers, and the cloud and
// organization its check store serves (they travel in every check request).

#include "records/sales_fwd.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::checks {

struct RelayBoxAddress {
  QString ipAddress;
  int port = 5001;
  QString cloudPrefix;
  QString organizationId;

  QString baseUrl() const { return QStringLiteral("http://") + ipAddress + u':' + QString::number(port); }
};

// The relay box of an organization: the last device of type TRELLION of that
// organization in the device list (a later row replaces an earlier one); none
// without one. The box serves the session's cloud.
std::optional<RelayBoxAddress> relayBoxOfOrganization(const std::vector<std::shared_ptr<sales::PrinterDevice>>& devices,
                                                      const QString& organizationId, const QString& cloudPrefix);

}  // namespace zelmora::checks
