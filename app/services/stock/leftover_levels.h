#pragma once
// The stock levels of a leftovers report entry (out of stock, to order,
// normal, overstocked), their counts over a list, the colour and sign of an
// item's move, and the texts of the leftovers table. Pure functions over the
// raw report values; nothing here converts units.

#include "utils/json.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace zelmora::stock {

enum class LeftoverLevel { OutOfStock = 0, ToOrder = 1, Normal = 2, Overstocked = 3 };
inline constexpr std::array<LeftoverLevel, 4> leftoverLevels = {LeftoverLevel::OutOfStock, LeftoverLevel::ToOrder,
                                                                LeftoverLevel::Normal, LeftoverLevel::Overstocked};
// Above min × this factor an entry no longer needs ordering.
inline constexpr double leftoverOrderFactor = 1.3;

// Whether the entry passes the level's test (an entry may pass two).
bool passesLeftoverLevel(const Json& entry, LeftoverLevel level);
// The colour of the entry's current quantity: the first of out of stock (red),
// to order (orange), above max (the tab label grey); else green.
std::uint32_t leftoverItemColor(const Json& entry);
// The badge's colour of a level (overstocked: the system grey).
std::uint32_t leftoverLevelBadgeColor(LeftoverLevel level);
// "Закончилось", "Заказать", "В норме", "Перетарено".
QString leftoverLevelLabel(LeftoverLevel level);

struct LeftoverLevelCount {
  int count = 0;
  int percent = 0;  // of all entries, rounded to a whole number, halves upwards
};
// Per level over the entries of `list` (anything but an array counts as empty).
std::array<LeftoverLevelCount, 4> leftoverLevelCounts(const Json* list);

// The colour of a move type (ARGB); none for a type without one (the normal text colour).
std::optional<std::uint32_t> warehouseMoveColor(const std::optional<QString>& type);
// "+" / "-" before a quantity above 0 by the type's direction, "=" before
// every quantity of a correction, else nothing.
QString renderPlusSign(const std::optional<QString>& type, const Json& quantity);

// Fixed point with two decimals and a point ("2.50", "-3.00").
QString leftoverValueText(double value);
// The first cell of a move row: "[" label "] " + the product of a sale,
// a line break and the local "dd.MM, HH:mm" of `moveDateTime`.
QString warehouseMoveTitle(const Json& move, const QString& label);

}  // namespace zelmora::stock
