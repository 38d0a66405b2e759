#pragma once
// The sign-in scope of the scoped settings cache: cloud prefix, digest of the
// session token, terminal id and organization id. Cached rows and cloud
// answers are used only for the scope they belong to.

#include "utils/json.h"

#include <QString>

#include <optional>

namespace zelmora::store {
class Box;
}

namespace zelmora::references {

class SettingsScope final {
 public:
  QString cloudPrefix;
  QString tokenDigest;  // lower-case hex SHA-256 of the token's UTF-8 bytes
  std::optional<QString> terminalId;
  std::optional<QString> organizationId;

  // The scope of the present sign-in, read from `cloudInformationBox` at
  // each call; none without a cloud prefix or token.
  static std::optional<SettingsScope> current();
  static std::optional<SettingsScope> fromBox(const store::Box& cloudInformationBox);

  // {"cloudPrefix":…,"token":…,"terminalId":…,"organizationId":…}, compact.
  QString key() const;

  // Rows of `listName` that belong to this scope: a list of maps, each with
  // this cloud prefix and a non-empty `_id` not seen before in the list, and
  // for "devices" and "taps" on a terminal this organization.
  bool acceptsRows(const QString& listName, const Json& value) const;
  // A cloud answer with no "error", "statusCode" 200 and accepted rows under `listName`.
  bool acceptsResponse(const QString& listName, const Json& answer) const;
};

// Lower-case hex SHA-256 of the UTF-8 bytes of `text`.
QString sha256Hex(const QString& text);

}  // namespace zelmora::references
