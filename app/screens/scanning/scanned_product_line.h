#pragma once
// What a scan that adds a product does to the current check, shared by the
// grid's hardware scans and the camera scan sheet: the blocked-check texts,
// the lookup by the code rules, and the new line through the check's one
// line change after the selector's add guards.

#include "records/sales_fwd.h"
#include "services/scanning/scanned_code_rules.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::ui {

// The text of the check's issue, else "Ожидается подтверждение оплаты чека."
// while a card payment of the check waits; none when the check may take a
// product, scanned or tapped in the menu.
std::optional<QString> scanBlockText(AppStateModel& state, const sales::Check& check);

// The product of a scanned code by rules C2 and C4, or null.
std::shared_ptr<sales::Product> findScannedProduct(const AppStateModel& state, const scanning::ScannedCodeKeys& keys);

// One unit, or the weight in grams for a product sold by weight.
std::shared_ptr<sales::Product> scannedLine(const sales::Product& product, const std::optional<qint64>& weight);

// Adds `line` to `check` as a new line: nothing changes and the answer is
// the text to show when the add guards or the check refuse it.
QCoro::Task<std::optional<QString>> addScannedLine(AppStateModel& state, std::shared_ptr<sales::Check> check,
                                                   std::shared_ptr<sales::Product> line);

namespace scan_texts {
// "Товар с артикулом " + key + " не найден."
QString productNotFound(const QString& key);
}  // namespace scan_texts

}  // namespace zelmora::ui
