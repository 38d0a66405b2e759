#pragma once
// Members of a reply or a stored row read leniently: a member that is absent
// or of another kind counts as absent, so one odd field never fails the rest.

#include "utils/json.h"

#include <QString>

#include <optional>

namespace zelmora::ui {

std::optional<QString> lenientText(const Json& object, const char* key);
std::optional<bool> lenientFlag(const Json& object, const char* key);

}  // namespace zelmora::ui
