#pragma once
// The options a check line was sold with: every option of its modifier
// groups whose applied quantity is above zero, in the line's order. Bills,
// kitchen tickets and return amounts read options only this way.
//
//   forEachAppliedOption(line, [&](const sales::Modifier& group, const sales::ModifierOption& option,
//                                  double applied) { ... });

#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/number.h"
#include "records/product.h"

namespace zelmora::checks {

template <class Visit>
void forEachAppliedOption(const sales::Product& line, Visit&& visit) {
  for (const auto& group : line.modifiers) {
    if (!group) continue;
    for (const auto& option : group->options) {
      if (!option) continue;
      const double applied = sales::valueOr0(option->appliedQuantity);
      if (applied > 0) visit(*group, *option, applied);
    }
  }
}

}  // namespace zelmora::checks
