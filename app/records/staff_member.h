#pragma once
// A staff member of the cloud: name, role, fiscal data, tips codes, schedule
// and cash-desk administrator flags, and the access modules that hold the
// staff rights. Tokens and PINs that the cloud's rows may carry are not kept.

#include "records/record_types.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales {

class StaffMember {
 public:
  QString cloudPrefix;
  QString id;  // `_id`
  QString name;
  std::optional<QString> fiscalName;
  QString roleId;
  std::optional<QString> inn;
  std::optional<QString> phoneNumber;
  std::optional<QString> tipsQrCode;
  std::optional<QString> tipsQrCodeBmp;
  std::optional<QString> tipsNetmonetCode;
  std::optional<QString> tipsQrCodeSber;
  std::optional<QString> tipsQrCodeSberBmp;
  std::optional<QString> tipsSberCode;
  std::optional<Number> orderInSchedule;
  std::optional<bool> scheduleAdmin;
  std::optional<bool> kassaAdmin;
  JsonPtr accessModules;  // always a map

  // Fails with JsonReadError on a missing required value or a wrong kind.
  static std::shared_ptr<StaffMember> fromJson(const Json& json);
  // Writer order: `_id` first, then cloudPrefix, name, … accessModules.
  Json toJson() const;
  std::shared_ptr<StaffMember> makeCopy() const;
  QString toString() const;
  // {"itemId", "itemName", "type": "staff"} for pickers.
  Json toItemMap() const;

  // The tips codes for printing: none for absent, empty or the text "null".
  std::optional<QString> netmonetTipsCode() const;
  std::optional<QString> sberTipsCode() const;
  // The access module `key`, or nullptr.
  const Json* accessModule(const char* key) const;
};

}  // namespace zelmora::sales
