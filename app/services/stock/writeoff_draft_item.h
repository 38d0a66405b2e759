#pragma once
// One row of the write-off form, without widgets: its data map (the single
// line of the row's own write-off), the photo taken for it, the write-off
// built on the first send (reused by every retry, so one technical name per
// row) and whether the cloud confirmed it. The edits a row makes (pick, mode,
// unit, typed amount) are functions here, so the row view only shows them.

#include "records/sales_fwd.h"
#include "utils/json.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::stock {

using MeasurementItemPtr = std::shared_ptr<sales::MeasurementItem>;
class Writeoff;

class WriteoffDraftItem {
 public:
  Json data = Json::object();
  std::optional<QString> photo;  // the camera's file
  std::shared_ptr<Writeoff> writeoff;
  bool sent = false;

  // Every entry of `changes` into `data`; a null value leaves the key present with null.
  void update(const Json& changes);
  // An item, a type of the three, a unit and a finite amount above 0.
  bool isValid() const;
  bool inPortions() const;

  // As the form keeps it across a restart: {data, photo, writeoff, sent}.
  Json toJson() const;
  // Fails with JsonReadError when the kept map is not of that form.
  static WriteoffDraftItem fromJson(const Json& kept);
};

// What a row reads of the loaded catalog.
struct WriteoffRowUnits {
  // The units of the row's item (`data` with type and itemId), portions
  // included when asked (of `portionWeight` when given).
  std::function<std::vector<MeasurementItemPtr>(const Json& data, bool includePortions,
                                                std::optional<double> portionWeight)>
      available;
  MeasurementItemPtr gramUnit;  // the unit found for "гр", or null
  // Grams per portion of the preparation with the id, or none.
  std::function<std::optional<double>(const QString&)> preparationPortionWeight;
};

// The typed text as a number: "," reads as "."; digits alone give an
// integer, with a point a real; none when it does not read (also "" and ".").
Json parseWriteoffAmount(const QString& text);
// A number as the amount field shows it: 2, 2.5, 3.0; "" for anything else.
QString writeoffNumberText(const Json& value);
// The field's text of the row: portions while portions are used, else the amount.
QString writeoffFieldText(const Json& data);
// The field's text of the amount alone.
QString writeoffAmountText(const Json& data);

// The user picked `picked` (a picker map): item, type and the first unit of
// the item without portions; the amount stays. Answers the field's new text.
QString writeoffPickItem(WriteoffDraftItem& row, const Json& picked, const WriteoffRowUnits& units);
// The mode switched: item, type, unit and portions cleared, the amount kept.
QString writeoffClearForMode(WriteoffDraftItem& row);
// `unit` chosen in the unit sheet (id "portion" for portions). The amount is
// never converted; in portions the portions are derived from it.
QString writeoffChooseUnit(WriteoffDraftItem& row, const sales::MeasurementItem& unit, const WriteoffRowUnits& units);
// A keystroke in the amount field (the whole text).
void writeoffAmountTyped(WriteoffDraftItem& row, const QString& text);

// Over the limit: amount and available both set and amount above it.
bool writeoffOverLimit(const Json& data, std::optional<double> available);
// The availability's value as the line shows it: in portions while portions
// are used, always with two decimals and a point (12.50).
QString writeoffAvailableValue(const Json& data, double available);

// The number under `key`, none when absent or not a number.
std::optional<double> writeoffNumber(const Json& data, const char* key);
std::optional<QString> writeoffText(const Json& data, const char* key);

}  // namespace zelmora::stock
