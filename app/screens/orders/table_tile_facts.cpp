/*
 * Reduces a table and the inputs the plan gathered to plain comparable facts, with helpers for
 * guests, amounts and position. Nothing here reads the app state, so equal inputs give equal
 * facts.
 */
#include "screens/orders/table_tile_facts.h"

#include "records/check.h"
#include "records/guest_table.h"
#include "records/serving.h"
#include "screens/orders/table_textures.h"
#include "utils/money.h"

#include <QLocale>

#include <algorithm>

namespace zelmora::ui {

// Takes the highest number, not a count: persons 1 and 4 give 4. A fraction is cut off.
int getGuestsNumberForTable(const sales::Check& check) {
  double highest = 0;
  for (const auto& serving : check.servings) {
    if (!serving || !serving->tablePersonsNumbers) continue;
    for (const auto& person : *serving->tablePersonsNumbers) highest = std::max(highest, person.toDouble());
  }
  return int(highest);
}

QString formatTableTotal(double total) {
  const auto whole = money::roundHalfAwayFromZero(total);
  static const QLocale russian(QLocale::Russian, QLocale::Russia);
  // A total that cannot be rounded shows as 0.
  return russian.toString(whole.value_or(0));
}

QPointF tablePosition(const sales::GuestTable& table, bool phone) {
  if (!phone) return {table.posX, table.posY};
  if (table.mobilePosX && table.mobilePosY) return {*table.mobilePosX, *table.mobilePosY};
  return {60, 60};
}

TableTileFacts tableTileFacts(const sales::GuestTable& table, const TileInputs& in) {
  TableTileFacts f;
  f.name = table.name.toUpper();
  f.phone = in.phone;
  f.width = in.phone ? table.width / 1.5 : table.width;
  f.height = in.phone ? table.height / 1.5 : table.height;
  f.cornerRadius = table.cornerRadius;
  f.textureAsset = table.textureAsset;
  // Uses the stored size even on phones, so both layouts ask for the same cached image: 90 × 90 at
  // ratio 1.5 is 135 × 135.
  if (!f.textureAsset.isEmpty()) f.texturePixels = texturePixelSize(table.width, table.height, in.devicePixelRatio);
  // Without an open check the total, currency and badge keep their defaults, so leftover inputs
  // cannot make facts differ.
  f.hasOpenCheck = table.hasOpenCheck && table.openCheck;
  if (f.hasOpenCheck) {
    f.total = formatTableTotal(in.checkTotal);
    f.currency = in.currencySymbol;
    f.guests = getGuestsNumberForTable(*table.openCheck);
    const bool mine = in.openCheckIsMine;
    f.badge = mine ? WaiterBadge::mine : WaiterBadge::other;
    if (!mine) f.badgeText = table.openCheckOpenedBy.value_or(QString());
  }
  f.mark = in.mark;
  return f;
}

}  // namespace zelmora::ui
