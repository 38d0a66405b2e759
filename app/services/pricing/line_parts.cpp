#include "services/pricing/line_parts.h"

#include "services/pricing/pricing_error.h"
#include "services/pricing/line_fields.h"

#include "records/check.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "utils/json.h"
#include "utils/number_text.h"
#include "utils/technical_name.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace zelmora::pricing {

using namespace detail;
namespace s = zelmora::sales;

namespace {

const QString kFiscal = QStringLiteral(":fiscal:");

}  // namespace

QString unitIndexText(double index) {
  if (isWhole(index) && std::fabs(index) < 9.0e15) return QString::number(qint64(index));
  return numberText(index);
}

bool _hasPartialSelections(const s::Product& line) {
  const double q = numOr(line.quantity, 0);
  for (const auto& d : items(line.appliedDiscounts))
    if (numOr(d->appliedQuantity, 0) != q) return true;
  return false;
}

void _expandPartialSelections(s::Check& check) {
  decltype(check.productsOrdered) lines;
  for (const auto& line : items(check.productsOrdered)) {
    if (!_hasPartialSelections(*line)) {
      lines.push_back(line);
      continue;
    }
    for (auto& part : splitProductForStackedDiscounts(*line)) lines.push_back(std::move(part));
  }
  check.productsOrdered = lines;
}

void _validateStackedSplit(const s::Product& line) {
  const double q = numOr(line.quantity, 0);
  const auto& codes = items(line.kmCodes);
  const auto& objects = items(line.kmCodesObjects);
  if ((!codes.empty() && double(codes.size()) != q) || (!objects.empty() && double(objects.size()) != q))
    refuse(texts::codeCountMismatch);
  if (truthy(line.needCheckMark) && codes.empty() && objects.empty()) refuse(texts::scanCodesFirst);
}

std::vector<std::shared_ptr<s::Product>> splitProductForStackedDiscounts(const s::Product& line) {
  const double q = numOr(line.quantity, 0);
  const bool byParts = truthy(line.sellByParts);
  if (!std::isfinite(q) || !(q > 0) || (!byParts && !isWhole(q))) refuse(texts::badLineQuantity);

  std::set<double> points{0, q};
  std::set<QString> seen;
  for (const auto& d : items(line.appliedDiscounts)) {
    const double covered = numOr(d->appliedQuantity, 0);
    if (!d->id || seen.count(*d->id) || !std::isfinite(covered) || covered < 0 || covered > q ||
        (!byParts && !isWhole(covered)))
      refuse(texts::badSelectionQuantity);
    seen.insert(*d->id);
    points.insert(covered);
  }
  if (points.size() > 2) _validateStackedSplit(line);

  const QString baseId = isBlank(line.uniqueIdInCheck) ? uuidV4() : *line.uniqueIdInCheck;
  std::vector<std::shared_ptr<s::Product>> parts;
  const std::vector<double> cuts(points.begin(), points.end());
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double from = cuts[i], to = cuts[i + 1];
    auto part = line.makeCopy();
    part->uniqueIdInCheck = i == 0 ? baseId : baseId + QStringLiteral(":discount:") + unitIndexText(from);
    setQuantity(*part, to - from);
    part->priceWithDiscounts.reset();
    takeCodeRange(*part, line, from, to);
    s::DiscountList kept;
    for (const auto& d : items(line.appliedDiscounts)) {
      if (!(numOr(d->appliedQuantity, 0) > from)) continue;
      auto copy = d->makeCopy();
      copy->appliedQuantity = quantityNumber(to - from);
      copy->appliedProductQuantity.reset();
      copy->appliedTotalCents.reset();
      kept.push_back(copy);
    }
    part->appliedDiscounts = kept;
    parts.push_back(part);
  }
  return parts;
}

namespace {

QString baseIdOf(const QString& id) {
  const int at = id.indexOf(kFiscal);
  return at < 0 ? id : id.left(at);
}

std::string optionKey(const s::ModifierOption& option) {
  Json j = option.toJson();
  j.erase("addPriceWithDiscounts");
  j.erase("appliedQuantity");
  return jsonText(j);
}

// Options of one kind are merged into the first of them. Only options of one
// name can be of one kind, so the JSON keys are formed only for those.
void mergeOptions(s::Product& line) {
  struct Merged {
    std::shared_ptr<s::ModifierOption> option;
    std::optional<std::string> key;
  };
  for (const auto& groupRef : items(line.modifiers)) {
    auto& group = deref(groupRef);
    std::vector<Merged> merged;
    merged.reserve(items(group.options).size());
    for (const auto& option : items(group.options)) {
      std::optional<std::string> key;
      Merged* same = nullptr;
      for (auto& m : merged) {
        if (m.option->name != option->name) continue;
        if (!key) key = optionKey(*option);
        if (!m.key) m.key = optionKey(*m.option);
        if (*m.key == *key) {
          same = &m;
          break;
        }
      }
      if (!same) {
        auto fresh = option->makeCopy();
        fresh->addPriceWithDiscounts.reset();
        merged.push_back(Merged{fresh, std::move(key)});
      } else {
        const double sum = numOr(same->option->appliedQuantity, 0) + numOr(option->appliedQuantity, 0);
        same->option->appliedQuantity = quantityNumber(sum);
      }
    }
    decltype(group.options) options;
    for (auto& m : merged) options.push_back(m.option);
    group.options = options;
  }
}

// A part's written form without the fields that absorbing changes.
Json partForm(const s::Product& line) {
  Json j = line.toJson();
  for (const char* key : {"uniqueIdInCheck", "quantity", "priceWithDiscounts", "kmCodes", "kmCodesObjects"})
    j.erase(key);
  if (line.appliedDiscounts) {
    Json list = Json::array();
    for (const auto& d : *line.appliedDiscounts) {
      auto copy = d->makeCopy();
      copy->appliedQuantity = s::Number(qint64(1));
      copy->appliedProductQuantity.reset();
      copy->appliedTotalCents.reset();
      list.push_back(copy->toJson());
    }
    j["appliedDiscounts"] = list;
  } else {
    j.erase("appliedDiscounts");
  }
  return j;
}

void coverWholeLine(s::Product& line) {
  for (const auto& d : items(line.appliedDiscounts)) {
    d->appliedQuantity = quantityNumber(numOr(line.quantity, 0));
    d->appliedProductQuantity.reset();
    d->appliedTotalCents.reset();
  }
}

}  // namespace

bool hasOptionsSplitByCents(const s::Product& line) {
  for (const auto& groupRef : items(line.modifiers)) {
    const auto& options = items(deref(groupRef).options);
    for (std::size_t i = 0; i < options.size(); ++i)
      for (std::size_t j = i + 1; j < options.size(); ++j)
        if (options[i]->name == options[j]->name && optionKey(*options[i]) == optionKey(*options[j])) return true;
  }
  return false;
}

void _coalesceFiscalParts(s::Check& check) {
  std::set<QString> mergeIds;
  std::set<const s::Product*> splitOptions;
  for (const auto& line : items(check.productsOrdered)) {
    if (line->uniqueIdInCheck && line->uniqueIdInCheck->contains(kFiscal))
      mergeIds.insert(baseIdOf(*line->uniqueIdInCheck));
    else if (hasOptionsSplitByCents(*line))
      splitOptions.insert(line.get());
  }
  if (mergeIds.empty() && splitOptions.empty()) return;

  struct Leader {
    std::shared_ptr<s::Product> line;
    std::optional<Json> form;  // made when a second part comes
  };
  std::map<QString, Leader> leaders;
  decltype(check.productsOrdered) lines;
  for (const auto& line : items(check.productsOrdered)) {
    const QString id = line->uniqueIdInCheck.value_or(QString());
    const QString base = baseIdOf(id);
    if (!mergeIds.count(base)) {
      if (!splitOptions.count(line.get())) {
        lines.push_back(line);
        continue;
      }
      auto whole = line->makeCopy();
      mergeOptions(*whole);
      lines.push_back(whole);
      continue;
    }
    auto copy = line->makeCopy();
    mergeOptions(*copy);
    auto leader = leaders.find(base);
    if (leader == leaders.end()) {
      copy->uniqueIdInCheck = base;
      leaders.emplace(base, Leader{copy, std::nullopt});
      lines.push_back(copy);
      continue;
    }
    // Two parts are one line when their forms write the same text.
    if (!leader->second.form) leader->second.form = partForm(*leader->second.line);
    if (writesSameText(*leader->second.form, partForm(*copy))) {
      auto& into = *leader->second.line;
      setQuantity(into, numOr(into.quantity, 0) + numOr(copy->quantity, 0));
      appendCodes(into, *copy);
      continue;
    }
    copy->uniqueIdInCheck = QString(id).replace(kFiscal, QStringLiteral(":part:"));
    coverWholeLine(*copy);
    lines.push_back(copy);
  }
  for (auto& [id, leader] : leaders) coverWholeLine(*leader.line);
  check.productsOrdered = lines;
}

}  // namespace zelmora::pricing
