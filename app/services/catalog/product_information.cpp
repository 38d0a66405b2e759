/*
 * Builds the receipt text for dishes that must carry consumer information. receiptLines drives the
 * rest: for each line that needsMarking accepts, it finds the catalog product, gathers the applied
 * options and prints times, storage, composition and nutrition. An applied option counts as
 * something taken away, so its amounts are subtracted from both the recipe and the nutrition
 * totals. The catalog is held by reference and must outlive the object. Where it lacks a product
 * or modifier group, the line's own data is used.
 */
#include "services/catalog/product_information.h"

#include "records/modifier.h"
#include "records/preparation.h"
#include "records/product_category.h"
#include "records/ingredient.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

#include <QSet>

#include <algorithm>
#include <cmath>

namespace zelmora::catalog {

namespace {

// Amounts up to this count as fully taken away. Subtraction in doubles can leave a trace, as 0.8 -
// 0.7 - 0.1 gives about 8e-17, which would otherwise still name the ingredient.
constexpr double compositionThreshold = 0.000001;

using Quantities = std::vector<std::pair<QString, double>>;  // in order of first insertion

// Sums amounts per id. `at` maps an id to its index in `q`, so the two must be passed as a pair
// and entries must not be removed or reordered between calls.
void addQuantity(Quantities& q, QHash<QString, size_t>& at, const QString& id, double amount) {
  auto it = at.constFind(id);
  if (it == at.cend()) {
    at.insert(id, q.size());
    q.emplace_back(id, amount);
  } else {
    q[*it].second += amount;
  }
}

// The net quantity wins over the plain one. A value that isn't a number is passed over as if
// absent, and a row with neither counts as 0.
double rowQuantity(const Json& row) {
  if (const Json* n = json::member(row, "nettoQuantity"); n && n->is_number()) return n->get<double>();
  if (const Json* n = json::member(row, "quantity"); n && n->is_number()) return n->get<double>();
  return 0;
}

bool ignoredRow(const Json& row) {
  const Json* v = json::member(row, "notImpactingProductWeight");
  return v && v->is_boolean() && v->get<bool>();
}

std::optional<QString> rowText(const Json& row, const char* key) {
  const Json* v = json::member(row, key);
  if (!v || !v->is_string()) return std::nullopt;
  return qs(v->get<std::string>());
}

// Works in whole tenths: 12.25 becomes 123 tenths and prints "12.3". The sign is taken after
// rounding, so -0.04 prints "0.0" without a minus. A missing value, or one that can't be rounded,
// prints "-".
QString oneDecimal(const std::optional<double>& v) {
  if (!v) return QStringLiteral("-");
  const auto tenths = money::roundHalfAwayFromZero(*v * 10.0);
  if (!tenths) return QStringLiteral("-");
  const qint64 t = *tenths;
  const qint64 whole = (t < 0 ? -t : t) / 10;
  const qint64 frac = (t < 0 ? -t : t) % 10;
  return (t < 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + u'.' + QString::number(frac);
}

QString quantityText(const std::optional<sales::Number>& q) {
  if (!q) return QStringLiteral("0");
  const double v = q->toDouble();
  // Whole values print without a fraction; the bound keeps the cast within qint64.
  if (v == std::floor(v) && std::abs(v) < 1e15) return QString::number(qint64(v));
  return numberText(v);
}

QString two(int v) { return QString::number(v).rightJustified(2, u'0'); }

}  // namespace

QString ProductInformation::storageConditions(const std::optional<QString>& t) {
  if (t == u"frozen") return QStringLiteral("от -21 до -15°C");
  if (t == u"cold") return QStringLiteral("от +2 до +6°C");
  if (t == u"room") return QStringLiteral("от +17 до +25°C");
  return QStringLiteral("-");
}

QString ProductInformation::formatDateTime(const DateTime& instant) {
  const DateTime local = instant.toLocal();
  return two(local.hour()) + u':' + two(local.minute()) + u", " + two(local.day()) + u'.' + two(local.month()) + u'.' +
         two(local.year() % 100);
}

// Groups are ordered by realId and options by name, so the same choices made in another order give
// the same text. A group "g1" with onion 2 and cheese unset gives "g1[cheese=0,onion=2]". Options
// at zero are kept, so a list that omits them has a different signature.
QString ProductInformation::modifierSignature(const sales::ModifierList& groups) {
  if (groups.empty()) return QStringLiteral("m:0");
  // Only copies of the pointer lists are sorted; the line keeps its own order.
  std::vector<std::shared_ptr<sales::Modifier>> sorted(groups.begin(), groups.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->realId < b->realId; });
  QStringList parts;
  for (const auto& g : sorted) {
    std::vector<std::shared_ptr<sales::ModifierOption>> options(g->options.begin(), g->options.end());
    std::stable_sort(options.begin(), options.end(), [](const auto& a, const auto& b) { return a->name < b->name; });
    QStringList opts;
    for (const auto& o : options) opts.push_back(o->name + u'=' + quantityText(o->appliedQuantity));
    parts.push_back(g->realId + u'[' + opts.join(u',') + u']');
  }
  return parts.join(u';');
}

std::shared_ptr<sales::Product> ProductInformation::catalogProduct(const std::shared_ptr<sales::Product>& line) const {
  if (line->realId) {
    if (auto p = _state.getProductByRealId(*line->realId)) return p;
  }
  return line;
}

// Pairs the catalog's definition of an option with the quantity chosen on the line. Options are
// matched by name within the group, the first match winning; without a match the line's own option
// serves as the source.
std::vector<std::shared_ptr<sales::ModifierOption>> ProductInformation::appliedOptions(const sales::Product& line) const {
  std::vector<std::shared_ptr<sales::ModifierOption>> out;
  for (const auto& group : line.modifiers) {
    auto catalogGroup = _state.getModifierById(group->realId);
    for (const auto& option : group->options) {
      const double q = option->appliedQuantity ? option->appliedQuantity->toDouble() : 0.0;
      if (q <= 0) continue;
      std::shared_ptr<sales::ModifierOption> source = option;
      if (catalogGroup) {
        for (const auto& c : catalogGroup->options) {
          if (c->name == option->name) {
            source = c;
            break;
          }
        }
      }
      // The quantity is set on a copy, because the source may be the catalog's shared object or
      // the line's own.
      auto copy = source->makeCopy();
      copy->appliedQuantity = option->appliedQuantity;
      out.push_back(std::move(copy));
    }
  }
  return out;
}

bool ProductInformation::needsMarking(const sales::Product& line) const {
  // catalogProduct takes and may return a shared pointer, so the line is copied to give it one.
  auto lineCopy = std::make_shared<sales::Product>(line);
  const auto product = catalogProduct(lineCopy);
  bool categoryLabels = false;
  for (const auto& id : product->categoryIds()) {
    auto c = _state.getCategoryById(id);
    if (c && c->printProductLabels == true) {
      categoryLabels = true;
      break;
    }
  }
  if (!categoryLabels) return false;
  for (const auto& o : appliedOptions(line))
    if (o->printProductLabels == true) return true;
  return false;
}

// Adds up every ingredient of the recipe, preparations included, then walks the options with
// negative factors. Ten units in the recipe and an option of 5 applied twice give 10 - 10 = 0, and
// the name is dropped. Names keep the order in which their ids were first met.
QStringList ProductInformation::ingredientNames(const sales::Product& product,
                                                const std::vector<std::shared_ptr<sales::ModifierOption>>& options) const {
  Quantities quantities;
  QHash<QString, size_t> at;
  std::function<void(const sales::ConstJsonPtr&, const sales::ConstJsonPtr&, double, QSet<QString>)> walk =
      [&](const sales::ConstJsonPtr& ingredients, const sales::ConstJsonPtr& preparations, double factor, QSet<QString> path) {
        if (ingredients && ingredients->is_array()) {
          for (const Json& row : *ingredients) {
            if (!row.is_object() || ignoredRow(row)) continue;
            const auto id = rowText(row, "ingredientId");
            if (!id) continue;
            addQuantity(quantities, at, *id, rowQuantity(row) * factor);
          }
        }
        if (preparations && preparations->is_array()) {
          for (const Json& row : *preparations) {
            if (!row.is_object() || ignoredRow(row)) continue;
            auto id = rowText(row, "preparationId");
            if (!id) id = rowText(row, "ingredientId");
            // `path` holds the preparations open on this branch and stops a recipe that contains
            // itself. It is passed by value, so the same preparation on a sibling branch is still
            // counted.
            if (!id || path.contains(*id)) continue;
            auto preparation = _state.getPreparationById(*id);
            // The output weight is the divisor below, so a preparation without a positive one
            // contributes nothing.
            if (!preparation || preparation->outputWeight.toDouble() <= 0) continue;
            QSet<QString> next = path;
            next.insert(*id);
            // Scales the preparation's rows to the share used. With 200 taken from an output of
            // 1000, the factor is 0.2, and a row of 50 adds 10.
            walk(preparation->ingredients, preparation->preparations,
                 factor * rowQuantity(row) / preparation->outputWeight.toDouble(), next);
          }
        }
      };
  walk(product.ingredients, product.preparations, 1.0, {});
  for (const auto& option : options) {
    // Negative, so that everything walked for the option is subtracted.
    const double f = -(option->appliedQuantity ? option->appliedQuantity->toDouble() : 0.0);
    walk(option->ingredients, option->preparations, f, {});
    if (option->products && option->products->is_array()) {
      for (const Json& entry : *option->products) {
        if (!entry.is_object()) continue;
        const auto realId = rowText(entry, "ingredientId");
        if (!realId) continue;
        for (const auto& p : _state.products()) {
          if (p->realId == realId) {
            // The entry's quantity multiplies the whole recipe of the product, with no division by
            // a weight as there is for preparations.
            walk(p->ingredients, p->preparations, f * rowQuantity(entry), {});
            break;
          }
        }
      }
    }
  }
  QStringList names;
  for (const auto& [id, quantity] : quantities) {
    // Written as a negated comparison so that NaN is dropped too.
    if (!(quantity > compositionThreshold)) continue;
    // Every ingredient counts here, also those the signed-in role may not see:
    // the receipt tells the guest what the dish contains.
    auto ingredient = _state._getIngredientByIdForAnyRole(id);
    // Different ids may share a name; it is printed once.
    if (ingredient && !names.contains(ingredient->name)) names.push_back(ingredient->name);
  }
  return names;
}

QStringList ProductInformation::receiptLines(const sales::ProductList& lines, const sales::Check& check) const {
  // Read once, so that all lines without a finished record show the same time.
  const DateTime now = appClock().now().toLocal();
  QStringList out;
  for (const auto& line : lines) {
    if (!needsMarking(*line)) continue;
    const auto p = catalogProduct(line);
    // The heading goes in with the first labelled line; without one the result stays empty.
    if (out.isEmpty()) out.push_back(QStringLiteral("Информация о заказе"));
    out.push_back(line->name);
    const auto options = appliedOptions(*line);
    if (!_state._stickerPrinterServes(p->cookingPlaces)) {
      std::optional<DateTime> made;
      const QString signature = modifierSignature(line->modifiers);
      // Looks for the earliest finishing time among records with quantity left that match the line
      // in product, constructor, serving, person and modifier choices. The earliest one gives the
      // shortest expiry. If none matches, the current time stands in.
      for (const auto& record : check.productsDateTimes) {
        if (record->remainingQuantity() <= 0) continue;
        if (record->realId != line->realId || record->constructorId != line->constructorId) continue;
        if (!(record->servingNumber == line->servingNumber) || !(record->tablePersonNumber == line->tablePersonNumber))
          continue;
        if (!record->productFinishedDateTime) continue;
        if (modifierSignature(record->modifiers) != signature) continue;
        if (!made || record->productFinishedDateTime->microsecondsSinceEpoch() < made->microsecondsSinceEpoch())
          made = record->productFinishedDateTime;
      }
      const DateTime madeAt = made ? *made : now;
      out.push_back(u"Изготовлено: " + formatDateTime(madeAt));
      if (!p->consumeUntil) {
        out.push_back(QStringLiteral("Годен до: -"));
      } else {
        // The shelf life is in hours and may be fractional: 1.5 becomes 90 minutes.
        const qint64 minutes = std::llround(p->consumeUntil->toDouble() * 60.0);
        out.push_back(u"Годен до: " + formatDateTime(madeAt.addMinutes(minutes)));
      }
    }
    out.push_back(u"Усл. хранения: " + storageConditions(p->holdingTemperature));
    const QStringList composition = ingredientNames(*p, options);
    out.push_back(u"Состав: " + (composition.isEmpty() ? QStringLiteral("не указан") : composition.join(u", ")));
    // A value the product lacks stays empty through the subtraction below and prints as "-", not
    // as a number made from the options alone.
    std::optional<double> kcal, protein, fat, carbs;
    if (p->kcalTotal) kcal = p->kcalTotal->toDouble();
    if (p->kcalDetails) {
      if (p->kcalDetails->protein) protein = p->kcalDetails->protein->toDouble();
      if (p->kcalDetails->fat) fat = p->kcalDetails->fat->toDouble();
      if (p->kcalDetails->carbs) carbs = p->kcalDetails->carbs->toDouble();
    }
    for (const auto& o : options) {
      const double q = o->appliedQuantity ? o->appliedQuantity->toDouble() : 0.0;
      // Answers 0 for a detail that is missing or not a number, so the option then leaves that
      // total as it is.
      auto detail = [&](const char* key) {
        if (!o->kcalDetails || !o->kcalDetails->is_object()) return 0.0;
        const Json* v = json::member(*o->kcalDetails, key);
        return v && v->is_number() ? v->get<double>() : 0.0;
      };
      if (kcal) *kcal -= (o->kcalTotal ? o->kcalTotal->toDouble() : 0.0) * q;
      if (protein) *protein -= detail("protein") * q;
      if (fat) *fat -= detail("fat") * q;
      if (carbs) *carbs -= detail("carbs") * q;
    }
    QString per;
    if (p->sellByWeight) {
      per = u"на " + (p->weight ? p->weight->toString() : QStringLiteral("0")) + u" г";
    } else {
      per = QStringLiteral("на порцию");
    }
    out.push_back(u"Пищевая ценность " + per + u": " + oneDecimal(kcal) + u" ккал; белки " + oneDecimal(protein) +
                  u" г; жиры " + oneDecimal(fat) + u" г; углеводы " + oneDecimal(carbs) + u" г.");
    // An empty string separates this dish from the next.
    out.push_back(QString());
  }
  return out;
}

}  // namespace zelmora::catalog
