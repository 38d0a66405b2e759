#pragma once
// The texts and figures of the write-offs page, without widgets: the grouped
// statistics' rows and total, the dates of cards and of the detail sheet, and
// the widths of the statistics card.

#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

namespace zelmora::ui::writeoffs {

// One entry's losses: `retailLosses` when the staff member uses retail
// prices in write-offs, else `losses`; a missing, null or non-number value is 0.
double groupedEntryLosses(const Json& entry, bool retailPrices);
// The sum of every entry's losses (0 for an empty map).
double totalLosses(const Json& grouped, bool retailPrices);
// "2.5 кг.": `count` as received, a blank, the unit as received, ".";
// "—" without a count, no blank and unit without a unit.
QString groupedCountText(const Json& entry);
// "150.00 ₽": two decimals with a point, a blank, the sign.
QString groupedLossesText(double losses, const QString& currencySymbol);
// "3 001 ₽": whole units grouped by three with a no-break space (ru_RU), a blank, the sign.
QString totalLossesText(double total, const QString& currencyCode);

// The text under `key` of an item map; empty when absent or not text.
QString itemText(const Json& item, const char* key);

// A number as received: an integer as its digits, a real in its shortest
// form with a fractional part (2, 2.5, 3.0); "—" for anything else.
QString receivedNumberText(const Json* value);

// The local time in `pattern` ("HH:mm, dd MMMM" on cards, "dd MMMM, HH:mm" on
// the sheet), month names in the language of `languageTag`, western digits.
QString writeoffDateText(const DateTime& instant, const QString& languageTag, const char16_t* pattern);

// The statistics card's share of the screen width by device mode:
// 93 % phone portrait, 85 % phone landscape, 95 % tablet portrait, 97 % otherwise.
double statsCardWidthFactor(const QString& deviceMode);

}  // namespace zelmora::ui::writeoffs
