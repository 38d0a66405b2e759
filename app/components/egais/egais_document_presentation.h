#pragma once
// The presentation of EGAIS documents: the tone and icon of a status, sums in
// the Russian number format, and the dates of a waybill or an act.

#include "components/stock/stock_document_card.h"
#include "state/app_state_model_fwd.h"
#include "utils/date_time.h"

#include <QColor>
#include <QString>

#include <optional>

namespace zelmora::ui {

// Green accepted, orange pending (any of the three), red rejected, grey otherwise.
QColor egaisTone(const QString& status);
StockGlyph egaisIcon(const QString& status);
// "1 234,50 ₽" ("#,##0.00" in ru_RU whatever the interface language, no-break
// spaces between the groups) and the sign of `currencyCode`; "—" for none or
// a value that is not finite.
QString egaisMoney(std::optional<double> value, const QString& currencyCode);
QString egaisMoney(const AppStateModel& model, std::optional<double> value);
// "dd.MM.yy" of an ISO-8601 text as written (no change of zone); "—" for none or unreadable.
QString egaisDay(const std::optional<QString>& text);
// "dd.MM.yy, HH:mm" of the instant's wall clock in `timeZone`; "—" for none.
QString egaisDate(const std::optional<DateTime>& instant, const QString& timeZone);

}  // namespace zelmora::ui
