/*
 * Turns check values into the text forms that tickets carry: whole numbers without a decimal part,
 * product lines as one JSON string.
 */
#include "services/kitchen/kitchen_check_parts.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zelmora::kitchen {

QString kitchenDecimalText(const sales::Number& n) {
  const double v = n.toDouble();
  // 12.0 gives "12", while 12.5 keeps its own text. The limit stays within the range where a
  // double holds whole numbers exactly.
  if (n.isInteger() || (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15))
    return QString::number(qint64(v));
  return n.toString();
}

Json kitchenLinesText(const sales::ProductList& lines) {
  Json list = Json::array();
  for (const auto& line : lines)
    if (line) list.push_back(line->toJson());
  return Json(jsonText(list));
}

}  // namespace zelmora::kitchen
