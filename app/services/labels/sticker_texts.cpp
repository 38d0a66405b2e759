/*
 * Turns an item map and the catalog records behind it into the lines of the production and the
 * raw-material sticker. Both builders start from the item's own name, then look up records by
 * itemId and append what those hold; a record that is not found leaves its line at a label, a dash
 * or empty. The production path gathers ingredient names through Composition and scales nutrition
 * by the recipe's weight, while the raw-material path reads the ingredient through its JSON form.
 * Both round their figures through fixedOneDecimal.
 */
#include "services/labels/sticker_texts.h"

#include "records/measurement_item.h"
#include "records/preparation.h"
#include "records/product.h"
#include "records/ingredient.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace zelmora::labels {

namespace {

// Item maps and catalog rows come from outside: a member of an unexpected
// kind counts as absent, so a sticker is always printed.
std::optional<double> numberAt(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// A string goes through unquoted, while a boolean, array or object prints as its JSON text, so a
// quantity of an odd kind still yields something.
QString numberHeld(const Json& value) {
  if (value.is_number_integer()) return numberText(qint64(value.get<qint64>()));
  if (value.is_number_unsigned()) return QString::number(value.get<quint64>());
  if (value.is_number_float()) return numberText(value.get<double>());
  if (value.is_string()) return qs(value.get<std::string>());
  if (value.is_null()) return QStringLiteral("null");
  return qs(value.dump());
}

QString fixedOrDash(const std::optional<double>& value) { return value ? fixedOneDecimal(*value) : QStringLiteral("-"); }

std::optional<double> valueOf(const std::optional<sales::Number>& n) {
  if (!n) return std::nullopt;
  return n->toDouble();
}

// ids of the rows of a recipe list under `key` ("ingredientId", "preparationId")
QStringList rowIds(const sales::ConstJsonPtr& rows, const char* key) {
  QStringList out;
  if (!rows || !rows->is_array()) return out;
  for (const Json& row : *rows) {
    if (auto id = json::lenientText(row, key)) out.push_back(*id);
  }
  return out;
}

// Keeps names in the order they were added and holds the catalog by reference, so the catalog must
// outlive it.
class Composition {
 public:
  explicit Composition(const StickerCatalog& catalog) : _catalog(catalog) {}

  // Repeats stay: an ingredient listed in two rows is named twice.
  void addAll(const sales::ConstJsonPtr& ingredientRows) {
    for (const QString& id : rowIds(ingredientRows, "ingredientId")) {
      if (auto name = nameOf(id)) _names.push_back(*name);
    }
  }
  // Compares the lower-cased names, not the ids, so two ingredients of the same name appear once.
  // Names added earlier in the same call count too.
  void addNew(const sales::ConstJsonPtr& ingredientRows) {
    for (const QString& id : rowIds(ingredientRows, "ingredientId")) {
      auto name = nameOf(id);
      if (name && !_names.contains(*name)) _names.push_back(*name);
    }
  }
  QString text() const { return QStringLiteral("Состав: ") + _names.join(QStringLiteral(", ")); }

 private:
  std::optional<QString> nameOf(const QString& id) const {
    auto ingredient = _catalog.getIngredientById(id);
    if (!ingredient) return std::nullopt;
    return ingredient->name.toLower();
  }
  const StickerCatalog& _catalog;
  QStringList _names;
};

QString perHundred(const std::optional<double>& kcal, const std::shared_ptr<sales::KcalDetails>& details,
                   double weight) {
  // The negated comparison also turns away a NaN weight, and a zero weight does not reach the
  // division. 500 kcal in 250 g give 500 / 250 * 100, printed as 200.0.
  if (!kcal || !(weight > 0)) return {};
  QString out = QStringLiteral("Пищевая ценность на 100г: ") + fixedOneDecimal(*kcal / weight * 100) +
                QStringLiteral(" ккал");
  if (details) {
    // An absent nutrient stays absent here and prints as a dash, not as zero.
    const auto part = [weight](const std::optional<sales::Number>& n) -> std::optional<double> {
      if (!n) return std::nullopt;
      return n->toDouble() / weight * 100;
    };
    out += QStringLiteral(", белки ") + fixedOrDash(part(details->protein)) + QStringLiteral(" г, жиры ") +
           fixedOrDash(part(details->fat)) + QStringLiteral(" г, углеводы ") + fixedOrDash(part(details->carbs)) +
           QStringLiteral(" г.");
  }
  return out;
}

// A missing temperature gives a dash, while one that storageConditionText does not know gives an
// empty text.
QString storageOrDash(const std::optional<QString>& holdingTemperature) {
  if (!holdingTemperature) return QStringLiteral("-");
  return storageConditionText(*holdingTemperature);
}

}  // namespace

QString stickerDateText(const DateTime& at) {
  const DateTime local = at.toLocal();
  const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  int year = local.year() % 100;
  // C++ keeps the sign in a remainder: year -5 leaves -5, and adding 100 makes it 95.
  if (year < 0) year += 100;
  return two(local.hour()) + QLatin1Char(':') + two(local.minute()) + QStringLiteral(", ") + two(local.day()) +
         QLatin1Char('.') + two(local.month()) + QLatin1Char('.') + two(year);
}

QString storageConditionText(const QString& holdingTemperature) {
  if (holdingTemperature == QLatin1String("frozen")) return QStringLiteral("от -21 до -15°C");
  if (holdingTemperature == QLatin1String("cold")) return QStringLiteral("от +2 до +6°C");
  if (holdingTemperature == QLatin1String("room")) return QStringLiteral("от +17 до +25°C");
  return {};
}

QString fixedOneDecimal(double value) {
  if (!std::isfinite(value)) return numberText(value);
  // A value exactly halfway between two tenths is a quarter with an odd
  // numerator (0.25, 0.75, …); it goes to the larger tenth.
  const double quarters = value * 4;
  // In binary only quarters can lie exactly on such a tie, so an odd count of quarters finds them:
  // 0.25 is one quarter and gives 0.3, while 1.5 is six and takes the path below. The bound keeps
  // value * 10 well inside qint64.
  if (std::fabs(value) < 1e15 && quarters == std::floor(quarters) && std::fmod(std::fabs(quarters), 2.0) == 1.0) {
    // Rounding down and adding one goes up for negatives too: -0.25 gives floor(-2.5) + 1 = -2,
    // printed as -0.2.
    const qint64 tenths = qint64(std::floor(value * 10)) + 1;
    const qint64 whole = std::llabs(tenths);
    // The sign is set apart because -2 / 10 is 0 and would lose it.
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    return sign + QString::number(whole / 10) + QLatin1Char('.') + QString::number(whole % 10);
  }
  // The largest double has 309 digits before the point, so 400 bytes hold it with sign, point,
  // decimal and terminator. Other values round by what is really stored: 0.35 is held slightly too
  // small and prints 0.3.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return QString::fromLatin1(buffer);
}

QString itemQuantityText(const Json& item) {
  if (!item.is_object()) return QStringLiteral("null");
  auto it = item.find("quantity");
  return it == item.end() ? QStringLiteral("null") : numberHeld(*it);
}

namespace {
// Name "Соль", quantity "2" and unit "кг" give "Соль, 2кг."; an unknown unit id leaves "Соль, 2".
QString titleWith(const Json& item, const QString& quantity, const StickerCatalog& catalog) {
  QString title = json::lenientText(item, "itemName").value_or(QString()) + QStringLiteral(", ") + quantity;
  if (auto unitId = json::lenientText(item, "measurementItemId")) {
    if (auto unit = catalog.getMeasurementItemById(*unitId)) title += unit->name + QLatin1Char('.');
  }
  return title;
}
}  // namespace

QString stickerTitle(const Json& item, const StickerCatalog& catalog) {
  return titleWith(item, itemQuantityText(item), catalog);
}

ProductionStickerTexts productionStickerTexts(const Json& item, const DateTime& createdDateTime,
                                              const StickerCatalog& catalog,
                                              const std::optional<QString>& portionQuantityText) {
  ProductionStickerTexts out;
  const QString itemId = json::lenientText(item, "itemId").value_or(QString());
  const auto preparation = itemId.isEmpty() ? nullptr : catalog.getPreparationById(itemId);
  const auto product = itemId.isEmpty() ? nullptr : catalog.getProductByRealId(itemId);

  // An item without quantityUnit compares unequal and takes the usual title. The portion title
  // gets no unit name added.
  if (portionQuantityText && json::lenientText(item, "quantityUnit") == QStringLiteral("portion")) {
    out.title = json::lenientText(item, "itemName").value_or(QString()) + QStringLiteral(", ") + *portionQuantityText;
  } else {
    out.title = stickerTitle(item, catalog);
  }

  std::optional<double> consumeUntil;
  if (preparation) consumeUntil = valueOf(preparation->consumeUntil);
  // A product's own term wins, but a product without one leaves the preparation's in place.
  if (product && product->consumeUntil) consumeUntil = valueOf(product->consumeUntil);
  QString useBy = QStringLiteral("-");
  // Checked before the cast, as converting NaN or infinity to an integer is undefined. Whole hours
  // count: 36.9 becomes 36, which is 2160 minutes.
  if (consumeUntil && std::isfinite(*consumeUntil)) {
    const qint64 hours = qint64(std::trunc(*consumeUntil));
    useBy = stickerDateText(createdDateTime.addMinutes(hours * 60));
  }
  out.useBy = QStringLiteral("Годен до: ") + useBy;

  out.storage = QStringLiteral("Усл. хранения: ");
  // With neither record found the label stands alone; a record found without a temperature adds a
  // dash.
  if (preparation) out.storage += storageOrDash(preparation->holdingTemperature);
  if (product) out.storage += storageOrDash(product->holdingTemperature);

  Composition composition(catalog);
  if (preparation) {
    composition.addAll(preparation->ingredients);
    // Nested preparations are followed one level down here and two levels under a product. The
    // depth is fixed, so recipes that name each other cannot loop.
    for (const QString& id : rowIds(preparation->preparations, "preparationId")) {
      if (auto nested = catalog.getPreparationById(id)) composition.addNew(nested->ingredients);
    }
  }
  if (product) {
    composition.addNew(product->ingredients);
    for (const QString& id : rowIds(product->preparations, "preparationId")) {
      auto nested = catalog.getPreparationById(id);
      if (!nested) continue;
      composition.addNew(nested->ingredients);
      for (const QString& innerId : rowIds(nested->preparations, "preparationId")) {
        if (auto inner = catalog.getPreparationById(innerId)) composition.addNew(inner->ingredients);
      }
    }
  }
  out.composition = composition.text();

  if (preparation) {
    out.nutrition += perHundred(valueOf(preparation->kcalTotal), preparation->kcalDetails,
                                preparation->outputWeight.toDouble());
  }
  if (product) {
    // A product without a weight counts as 0, for which perHundred returns an empty text.
    out.nutrition += perHundred(valueOf(product->kcalTotal), product->kcalDetails, valueOf(product->weight).value_or(0));
  }

  out.manufactured = QStringLiteral("Дата изготовления: ") + stickerDateText(createdDateTime);
  return out;
}

RawMaterialStickerTexts rawMaterialStickerTexts(const Json& item, const Json& quantity, const DateTime& packedAt,
                                                const StickerCatalog& catalog) {
  RawMaterialStickerTexts out;
  out.title = titleWith(item, numberHeld(quantity), catalog);
  const QString itemId = json::lenientText(item, "itemId").value_or(QString());
  const auto ingredient = itemId.isEmpty() ? nullptr : catalog.getIngredientById(itemId);
  out.storage = QStringLiteral("Усл. хранения: ");
  if (ingredient) {
    // The details iterator below points into this row, so the row has to stay alive while it is
    // used.
    const Json row = ingredient->toJson();
    out.storage += storageOrDash(json::lenientText(row, "holdingTemperature"));
    // No weight enters here: the held figure is multiplied by 100 as it is, so 0.5 prints as 50.0.
    if (auto kcal = numberAt(row, "kcalTotal")) {
      out.nutrition = QStringLiteral("Пищевая ценность на 100г: ") + fixedOneDecimal(*kcal * 100) +
                      QStringLiteral(" ккал");
      auto details = row.find("kcalDetails");
      if (details != row.end() && details->is_object()) {
        // Unlike on the production sticker, a missing nutrient prints as 0.0 here.
        const auto per100 = [&](const char* key) { return fixedOneDecimal(numberAt(*details, key).value_or(0) * 100); };
        out.nutrition += QStringLiteral(", белки ") + per100("protein") + QStringLiteral(" г, жиры ") + per100("fat") +
                         QStringLiteral(" г, углеводы ") + per100("carbs") + QStringLiteral(" г.");
      }
    }
  }
  out.packingDate = QStringLiteral("Дата фасовки: ") + stickerDateText(packedAt);
  return out;
}

}  // namespace zelmora::labels
