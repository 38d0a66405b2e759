#include "services/stock/leftover_levels.h"

#include "utils/date_time.h"
#include "utils/palette.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

namespace zelmora::stock {

namespace {

constexpr std::uint32_t levelRed = palette::red;
constexpr std::uint32_t levelOrange = palette::orange;
constexpr std::uint32_t levelGreen = palette::green;
constexpr std::uint32_t levelGreyTable = palette::tabLabelGrey;
constexpr std::uint32_t levelGreyBadge = palette::systemGrey;
constexpr std::uint32_t moveBlue = palette::blue;

std::optional<double> levelNumberOf(const Json& entry, const char* key) {
  const Json* v = entry.is_object() ? json::member(entry, key) : nullptr;
  return v && json::isNum(*v) ? std::optional<double>(v->get<double>()) : std::nullopt;
}

struct EntryLevels {
  double q = 0;
  std::optional<double> min;
  std::optional<double> max;
};

EntryLevels entryLevelsOf(const Json& entry) {
  return {levelNumberOf(entry, "latestQuantity").value_or(0), levelNumberOf(entry, "minLeftover"),
          levelNumberOf(entry, "maxLeftover")};
}

bool passesLevels(const EntryLevels& l, LeftoverLevel level) {
  switch (level) {
    case LeftoverLevel::OutOfStock:
      return l.min && l.q <= *l.min;
    case LeftoverLevel::ToOrder:
      return l.min && *l.min < l.q && l.q <= *l.min * leftoverOrderFactor;
    case LeftoverLevel::Normal:
      return (!l.min || l.q > *l.min * leftoverOrderFactor) && (!l.max || l.q <= *l.max);
    case LeftoverLevel::Overstocked:
      return l.max && l.q > *l.max;
  }
  return false;
}

// +1 for the moves that bring stock in, -1 for those that take it out, 0 otherwise.
int warehouseMoveDirection(const std::optional<QString>& type) {
  if (!type) return 0;
  static const std::map<QString, int> directions = {
      {QStringLiteral("shipment"), 1},        {QStringLiteral("move_in"), 1},
      {QStringLiteral("realization_in"), 1},  {QStringLiteral("production"), 1},
      {QStringLiteral("sale"), -1},           {QStringLiteral("writeoff"), -1},
      {QStringLiteral("move_out"), -1},       {QStringLiteral("realization_out"), -1},
      {QStringLiteral("production_out"), -1},
  };
  const auto it = directions.find(*type);
  return it == directions.end() ? 0 : it->second;
}

QString moveTwoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

bool passesLeftoverLevel(const Json& entry, LeftoverLevel level) { return passesLevels(entryLevelsOf(entry), level); }

std::uint32_t leftoverItemColor(const Json& entry) {
  const EntryLevels l = entryLevelsOf(entry);
  if (passesLevels(l, LeftoverLevel::OutOfStock)) return levelRed;
  if (passesLevels(l, LeftoverLevel::ToOrder)) return levelOrange;
  if (l.max && l.q > *l.max) return levelGreyTable;
  return levelGreen;
}

std::uint32_t leftoverLevelBadgeColor(LeftoverLevel level) {
  switch (level) {
    case LeftoverLevel::OutOfStock:
      return levelRed;
    case LeftoverLevel::ToOrder:
      return levelOrange;
    case LeftoverLevel::Normal:
      return levelGreen;
    case LeftoverLevel::Overstocked:
      return levelGreyBadge;
  }
  return levelGreen;
}

QString leftoverLevelLabel(LeftoverLevel level) {
  switch (level) {
    case LeftoverLevel::OutOfStock:
      return QStringLiteral("Закончилось");
    case LeftoverLevel::ToOrder:
      return QStringLiteral("Заказать");
    case LeftoverLevel::Normal:
      return QStringLiteral("В норме");
    case LeftoverLevel::Overstocked:
      return QStringLiteral("Перетарено");
  }
  return {};
}

std::array<LeftoverLevelCount, 4> leftoverLevelCounts(const Json* list) {
  std::array<LeftoverLevelCount, 4> out{};
  if (!list || !list->is_array() || list->empty()) return out;
  for (const Json& entry : *list) {
    const EntryLevels l = entryLevelsOf(entry);
    for (LeftoverLevel level : leftoverLevels) {
      if (passesLevels(l, level)) ++out[std::size_t(level)].count;
    }
  }
  const double total = double(list->size());
  for (LeftoverLevelCount& c : out) c.percent = int(std::floor(c.count / total * 100 + 0.5));
  return out;
}

std::optional<std::uint32_t> warehouseMoveColor(const std::optional<QString>& type) {
  if (type == u"correction") return moveBlue;
  const int direction = warehouseMoveDirection(type);
  if (direction > 0) return levelGreen;
  if (direction < 0) return levelRed;
  return std::nullopt;
}

QString renderPlusSign(const std::optional<QString>& type, const Json& quantity) {
  if (type == u"correction") return QStringLiteral("=");
  if (!json::isNum(quantity) || !(quantity.get<double>() > 0)) return {};
  const int direction = warehouseMoveDirection(type);
  if (direction > 0) return QStringLiteral("+");
  if (direction < 0) return QStringLiteral("-");
  return {};
}

QString leftoverValueText(double value) {
  QString text = QString::number(value, 'f', 2);
  if (text == u"-0.00") text = QStringLiteral("0.00");
  return text;
}

QString warehouseMoveTitle(const Json& move, const QString& label) {
  QString title = u'[' + label + u"] ";
  const Json* type = move.is_object() ? json::member(move, "type") : nullptr;
  const Json* product = move.is_object() ? json::member(move, "productName") : nullptr;
  if (type && type->is_string() && type->get<std::string>() == "sale" && product && product->is_string()) {
    title += qs(product->get<std::string>());
  }
  title += u'\n';
  const Json* at = move.is_object() ? json::member(move, "moveDateTime") : nullptr;
  if (at && at->is_string()) {
    if (const std::optional<DateTime> t = DateTime::tryParse(qs(at->get<std::string>()))) {
      const DateTime local = t->toLocal();
      title += moveTwoDigits(local.day()) + u'.' + moveTwoDigits(local.month()) + u", " + moveTwoDigits(local.hour()) + u':' +
               moveTwoDigits(local.minute());
    }
  }
  return title;
}

}  // namespace zelmora::stock
