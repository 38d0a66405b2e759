/*
 * Computes the costs and prices of stock document lines and prepares the money text and frame
 * colours of their cards. Amounts are optional throughout: an unknown value passes from the line
 * through the products into the document total, so a total is never shown from only part of its
 * lines. Amounts stored in the line go before calculated ones. The functions keep no state, and a
 * caller passes the unit cost on to the total and shown cost itself.
 */
#include "services/stock/stock_document_costs.h"

#include "utils/palette.h"

#include <nlohmann/json.hpp>

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace zelmora::stock {

namespace {

Amount numberAt(const Json& line, std::string_view key) {
  const Json* v = line.is_object() ? json::member(line, key) : nullptr;
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

bool textIs(const Json& line, std::string_view key, std::string_view expected) {
  const Json* v = line.is_object() ? json::member(line, key) : nullptr;
  return v && v->is_string() && v->get_ref<const std::string&>() == expected;
}

// The text "null" is the literal key used for an empty organization id, not a JSON null.
Amount organizationEntry(const Json& line, const QString& organizationId) {
  const Json* costs = line.is_object() ? json::member(line, "costsPerOrganization") : nullptr;
  if (!costs || !costs->is_object()) return std::nullopt;
  const std::string key = organizationId.isEmpty() ? std::string("null") : u8(organizationId);
  return numberAt(*costs, key);
}

}  // namespace

bool stockItemIsPortion(const Json& line) { return textIs(line, "quantityUnit", "portion"); }
bool stockItemIsIngredient(const Json& line) { return textIs(line, "type", "ingredient"); }

Amount stockItemUnitCost(const Json& line, const QString& organizationId, std::optional<double> weightInRoot) {
  if (const Amount cost = numberAt(line, "cost")) return cost;
  const Amount entry = organizationEntry(line, organizationId);
  if (!entry) return std::nullopt;
  if (stockItemIsIngredient(line)) return *entry * weightInRoot.value_or(1.0);
  return entry;
}

// A unit cost of 0.5 and a quantity of 300 give 150. A stored total of 0 is still a number and is
// returned.
Amount stockItemTotalCost(const Json& line, Amount unitCost) {
  if (const Amount total = numberAt(line, "totalItemCost")) return total;
  const Amount quantity = numberAt(line, "quantity");
  if (unitCost && quantity) return *unitCost * *quantity;
  return std::nullopt;
}

// For display only: a unit cost of 0.5 with a portion weight of 200 shows 100.
// `stockItemTotalCost` needs the unscaled cost, as it multiplies by `quantity`, which is not the
// portion count.
Amount stockItemShownUnitCost(const Json& line, Amount unitCost, std::optional<double> preparationPortionWeight) {
  if (!unitCost || !stockItemIsPortion(line)) return unitCost;
  const Amount weight = numberAt(line, "portionWeight");
  return *unitCost * weight.value_or(preparationPortionWeight.value_or(1.0));
}

Amount stockItemRetailPrice(const Json& line) {
  if (!stockItemIsIngredient(line)) return std::nullopt;
  return numberAt(line, "retailPrice");
}

Amount stockItemRetailTotal(const Json& line) {
  if (!stockItemIsIngredient(line)) return std::nullopt;
  if (const Amount total = numberAt(line, "totalItemRetailPrice")) return total;
  const Amount price = stockItemRetailPrice(line);
  const Amount quantity = numberAt(line, "quantity");
  if (price && quantity) return *price * *quantity;
  return std::nullopt;
}

// One line without an amount makes the whole total none: 100, none and 50 give none, not 150.
// Lines that really sum to 0 give 0, which stays distinct from none.
Amount stockDocumentTotal(const Json& items, const std::function<Amount(const Json&)>& price) {
  if (!items.is_array() || items.empty()) return std::nullopt;
  double sum = 0;
  for (const Json& line : items) {
    const Amount one = price(line);
    if (!one) return std::nullopt;
    sum += *one;
  }
  return sum;
}

Amount stockDocumentRetailTotal(const Json& items, const std::function<Amount(const Json&)>& otherItemTotal) {
  return stockDocumentTotal(items, [&](const Json& line) -> Amount {
    if (stockItemIsIngredient(line)) return stockItemRetailTotal(line);
    // Without a callback, a single line that is not an ingredient makes the total none.
    return otherItemTotal ? otherItemTotal(line) : std::nullopt;
  });
}

// Unlike the unit cost, this ignores the line's `cost` and applies the weight to every line type:
// 2 × 3 × 10 gives 60.
Amount realizationSalesPrice(const Json& line, const QString& targetOrganizationId,
                             std::optional<double> weightInRoot) {
  const Amount entry = organizationEntry(line, targetOrganizationId);
  const Amount quantity = numberAt(line, "quantity");
  if (!entry || !quantity) return std::nullopt;
  return *entry * *quantity * weightInRoot.value_or(1.0);
}

QString stockMoneyText(Amount amount, const QString& currencySign) {
  if (!amount) return QStringLiteral("—");
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale russian("ru_RU");
  // The formatter adopts this pointer and deletes it, so it must not be freed here.
  auto* symbols = new icu::DecimalFormatSymbols(russian, status);
  icu::DecimalFormat format(icu::UnicodeString("#,##0.00"), symbols, status);
  QString number;
  if (U_SUCCESS(status)) {
    format.setRoundingMode(icu::DecimalFormat::kRoundHalfUp);  // ICU's half-up is away from zero
    icu::UnicodeString out;
    format.format(*amount, out);
    // Both sides hold UTF-16, so the units are copied directly; the length is passed because ICU's
    // buffer need not end in a null.
    number = QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
  } else {
    // Fallback when ICU reports an error: decimal comma but no groups, so 1234.5 becomes
    // "1234,50".
    number = QString::number(*amount, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
  }
  // Whatever space the locale data groups with, the cards group with a no-break space.
  number.replace(QChar(0x202F), QChar(0x00A0));
  return number + u' ' + currencySign;
}

// A pending document loses its own colour in both themes; in the dark theme plain grey is replaced
// too. Border and shadow share the resulting colour and differ only in opacity.
StockCardFrame stockDocumentDecoration(bool dark, const QColor& color, bool pending) {
  QColor frame = color;
  if (dark && (pending || color.rgba() == palette::grey)) {
    frame = QColor::fromRgba(palette::stockRuleDark);
  } else if (!dark && pending) {
    frame = QColor::fromRgba(palette::stockPendingFrame);
  }
  StockCardFrame out;
  out.fill = QColor::fromRgba(dark ? palette::stockCardDark : palette::white);
  out.border = frame;
  out.border.setAlphaF(dark ? 0.30f : pending ? 0.24f : 0.18f);
  out.shadow = frame;
  out.shadow.setAlphaF(dark ? 0.32f : pending ? 0.24f : 0.20f);
  return out;
}

}  // namespace zelmora::stock
