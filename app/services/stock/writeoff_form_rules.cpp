/*
 * Works out how much each row may still take, whether the form may be sent and what a line costs,
 * as plain functions over the rows' data maps. Amounts of one item are compared in root units:
 * each is multiplied by its unit's weight, summed per item and divided by the row's own weight
 * again. isWriteoffValid() checks the form's plain facts first and the stock last;
 * computeLossesForItem() stands apart and reads the catalog through callbacks.
 */
#include "services/stock/writeoff_form_rules.h"

#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "records/product.h"
#include "services/stock/stock_document_form.h"

#include <QHash>

#include <cmath>

namespace zelmora::stock {

namespace {

bool isIngredient(const Json& data) { return writeoffText(data, "type") == u"ingredient"; }

// Rows count as the same item by type and id.
QString itemKey(const Json& data) {
  // The separator keeps a type and an id from running together; rows with neither share one key
  // and so count as one item.
  return writeoffText(data, "type").value_or(QString()) + u'\x1f' + writeoffText(data, "itemId").value_or(QString());
}

double leftover(const Json& data, const WarehouseReportIndex& report) {
  const QString id = writeoffText(data, "itemId").value_or(QString());
  // Every type but ingredient is looked up among the preparations, a product or an unset type
  // included.
  return report.latestQuantity(isIngredient(data) ? ReportKind::Ingredients : ReportKind::Preparations, id);
}

double inRoot(const Json& data, const WriteoffUnitWeight& unitWeight) {
  return writeoffNumber(data, "amount").value_or(0.0) * unitWeight(writeoffText(data, "measurementItemId"));
}

std::optional<double> cost(const sales::NumberMap& costs, const QString& organizationId) {
  const std::optional<sales::Number>* entry = costs.find(organizationId);
  if (!entry || !*entry) return std::nullopt;
  return (*entry)->toDouble();
}

bool ownRoot(const sales::MeasurementItem& unit) {
  return !unit.rootMeasurementItemId || unit.rootMeasurementItemId == unit.id;
}

}  // namespace

bool writeoffPhotosRequired(bool terminalSignedIn, bool allowWithoutPhoto) {
  return !terminalSignedIn || !allowWithoutPhoto;
}

bool writeoffAllPhotosReady(const WriteoffRows& rows) {
  // Without this an empty form would pass the loop and count as ready.
  if (rows.empty()) return false;
  for (const auto& row : rows)
    if (!row->photo) return false;
  return true;
}

bool writeoffPhotosValid(const WriteoffRows& rows, bool photosRequired) {
  return !photosRequired || writeoffAllPhotosReady(rows);
}

std::vector<double> writeoffAvailableAmounts(const std::vector<const Json*>& rows, const WarehouseReportIndex& report,
                                             const WriteoffUnitWeight& unitWeight) {
  QHash<QString, double> used;  // per item: every row's amount in root units
  used.reserve(qsizetype(rows.size()));
  std::vector<double> own(rows.size());
  std::vector<QString> keys(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    keys[i] = itemKey(*rows[i]);
    own[i] = inRoot(*rows[i], unitWeight);
    used[keys[i]] += own[i];
  }
  std::vector<double> out(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // With 10 kg left, rows of 3 kg and 500 g (weight 0.001) use 3.5 in root units: the first gets
    // 10 - 0.5 = 9.5 kg, the second (10 - 3) / 0.001 = 7000 g.
    const double others = used.value(keys[i]) - own[i];
    out[i] = (leftover(*rows[i], report) - others) / unitWeight(writeoffText(*rows[i], "measurementItemId"));
  }
  return out;
}

// `index` must be below rows.size(). The other rows are walked on each call, so asking for every
// row this way costs the square of the rows.
double writeoffAvailableForItem(const std::vector<const Json*>& rows, std::size_t index,
                                const WarehouseReportIndex& report, const WriteoffUnitWeight& unitWeight) {
  const Json& row = *rows[index];
  const QString key = itemKey(row);
  double value = leftover(row, report);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (i != index && itemKey(*rows[i]) == key) value -= inRoot(*rows[i], unitWeight);
  return value / unitWeight(writeoffText(row, "measurementItemId"));
}

bool isWriteoffValid(const WriteoffFormFacts& f) {
  if (!f.dateValid) return false;
  if (!stockDocumentDateValid(f.date, f.now)) return false;
  if (!f.organizationId || f.organizationId->isEmpty()) return false;
  // A signed-in terminal without an organization fails too, as the form's id is known to be set
  // here.
  if (f.terminalSignedIn && f.organizationId != f.terminalOrganization) return false;
  if (!f.reasonId || f.reasonId->isEmpty()) return false;
  if (f.reportLoading || !f.report) return false;
  if (!f.rows || f.rows->empty()) return false;
  const bool unlimited = f.warehouseKnown && f.allowNegativeWriteoffs;
  std::vector<const Json*> maps;
  maps.reserve(f.rows->size());
  for (const auto& row : *f.rows) maps.push_back(&row->data);
  std::vector<double> available;
  // `available` stays empty when nothing limits the form, so the loop below must skip such rows
  // before it indexes it.
  if (!unlimited) available = writeoffAvailableAmounts(maps, *f.report, f.unitWeight);
  for (std::size_t i = 0; i < f.rows->size(); ++i) {
    const WriteoffDraftItem& row = *(*f.rows)[i];
    if (!row.isValid()) return false;
    if (unlimited || writeoffText(row.data, "type") == u"product") continue;
    // isValid() has passed, so an amount is there to dereference; an amount equal to what is
    // available is accepted.
    if (*writeoffNumber(row.data, "amount") > available[i]) return false;
  }
  return true;
}

double computeLossesForItem(const Json& line, const WriteoffLossesCatalog& catalog, const QString& organizationId) {
  const QString type = writeoffText(line, "type").value_or(QString()).toLower();
  const QString itemId = writeoffText(line, "itemId").value_or(QString());
  const double amount = writeoffNumber(line, "amount").value_or(0.0);
  if (amount == 0) return 0;
  if (type == u"ingredient") {
    // An unset lookup counts as an item not found, and the line is worth 0.
    const auto ingredient = catalog.ingredientById ? catalog.ingredientById(itemId) : nullptr;
    if (!ingredient || organizationId.isEmpty()) return 0;
    const std::optional<double> unitCost = cost(ingredient->costsPerOrganization, organizationId);
    if (!unitCost) return 0;
    double value = *unitCost * amount;
    const std::optional<QString> lineUnitId = writeoffText(line, "measurementItemId");
    if (!lineUnitId || !catalog.unitById) return value;
    const MeasurementItemPtr lineUnit = catalog.unitById(*lineUnitId);
    const MeasurementItemPtr ownUnit = catalog.unitById(ingredient->measurementItemId);
    if (!lineUnit || !ownUnit || lineUnit->id == ownUnit->id) return value;
    // A cost of 200 per kg and a line of 500 g with weight 0.001 give 200 * 500 * 0.001 = 100.
    if (!ownRoot(*lineUnit) && lineUnit->rootMeasurementItemId == ownUnit->id)
      value *= lineUnit->weightInRoot ? lineUnit->weightInRoot->toDouble() : 1.0;
    // The other way round, a cost of 0.2 per g and a line of 2 kg give 0.2 * 2 / 0.001 = 400.
    if (!ownRoot(*ownUnit) && ownUnit->rootMeasurementItemId == lineUnit->id) {
      const double weight = ownUnit->weightInRoot ? ownUnit->weightInRoot->toDouble() : 1.0;
      if (weight != 0) value /= weight;
    }
    return value;
  }
  if (type == u"preparation") {
    const auto preparation = catalog.preparationById ? catalog.preparationById(itemId) : nullptr;
    if (!preparation || organizationId.isEmpty()) return 0;
    const std::optional<double> batchCost = cost(preparation->costsPerOrganization, organizationId);
    const double output = preparation->outputWeight.toDouble();
    if (!batchCost || output == 0) return 0;
    // The cost covers the whole batch: 500 for an output of 4 makes 125 a unit, so an amount of
    // 1.5 is worth 187.5.
    return *batchCost / output * amount;
  }
  if (type == u"product") {
    const auto product = catalog.productByRealId ? catalog.productByRealId(itemId) : nullptr;
    if (!product || organizationId.isEmpty() || !product->costsPerOrganization) return 0;
    const std::optional<double> unitCost = cost(*product->costsPerOrganization, organizationId);
    return unitCost ? *unitCost * amount : 0;
  }
  return 0;
}

}  // namespace zelmora::stock
