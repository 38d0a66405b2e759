#pragma once
// A modifier group of the catalog with its options; a check line carries
// copies of its groups with the chosen quantities of their options.

#include "records/modifier_option.h"
#include "records/number.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {

class Modifier {
 public:
  std::optional<QString> id;
  QString realId;
  QString name;
  std::optional<Number> order;
  std::vector<std::shared_ptr<ModifierOption>> options;
  std::optional<Number> minGroupAllowed;
  std::optional<Number> maxGroupAllowed;  // 1 makes the group single-choice
  std::optional<bool> hiddenInGuestApp;
  std::optional<bool> expanded;  // screen state, never written

  static std::shared_ptr<Modifier> fromJson(const Json& json, const std::optional<QString>& id);
  Json toJson() const;
  // A new group with a copy of each option (the options' maps and lists stay shared).
  std::shared_ptr<Modifier> makeCopy() const;
  QString toString() const;

  bool isSingleChoice() const { return maxGroupAllowed && maxGroupAllowed->toDouble() == 1; }
};

using ModifierList = std::vector<std::shared_ptr<Modifier>>;

// Elements of a "modifiers" list: maps read with their own text "_id".
ModifierList modifiersFromJson(const Json& owner, std::string_view key);
Json modifierListToJson(const ModifierList& list);
ModifierList copyModifiers(const ModifierList& list);

}  // namespace zelmora::sales
