/*
 * Turns a check into the rows, texts and colours its kitchen card shows, without drawing anything.
 * Row building drops records with nothing left to make, refreshes the display fields of the rest,
 * groups them by serving and puts constructors ahead of plain lines. The quantity functions build
 * on one another: a constructor's count comes from the check, a line's figure is divided by it,
 * and the text form leaves out a bare 1. Apart from the refreshed fields on the shared records
 * nothing is kept here, so results must be asked for again when the check changes.
 */
#include "components/kitchen_item/kitchen_card_rows.h"

#include "components/theme.h"
#include "l10n/app_localizations.h"
#include "records/check.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "utils/json.h"
#include "utils/money.h"

#include <algorithm>
#include <cmath>

namespace zelmora::ui::kitchen_card {

namespace {

// Pads with a zero to two digits, 5 giving "05"; hours, minutes, days, months and cents go through
// it.
QString twoDigitsOfKitchenCard(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// 1 and 1.0 name the same serving on both sides of a lookup.
QString numberOrAbsentOfKitchenCard(const std::optional<sales::Number>& n) {
  // Seventeen significant digits are enough to keep two different doubles apart in a key.
  return n ? QString::number(n->toDouble(), 'g', 17) : QStringLiteral("null");
}

// The serving a record belongs to: a whole number of 0 or more.
std::optional<qint64> servingOfKitchenCard(const sales::ProductDateTimesObject& r) {
  if (!r.servingNumber) return std::nullopt;
  const double v = r.servingNumber->toDouble();
  // Written as !(v >= 0) so that NaN is turned away along with the negatives; the 1e15 limit keeps
  // the cast within qint64. 2.0 gives 2, while 2.5 and -1 give none.
  if (!(v >= 0) || v != std::floor(v) || v > 1e15) return std::nullopt;
  return qint64(v);
}

// Constructor ids are gathered first, so records of one constructor that lie apart in the check
// still share a row. Records A, B, plain, A become A with two records, then B, then the plain one.
// The records are dereferenced untested: prepareRows has already dropped the nulls.
void addGroupOfKitchenCard(std::vector<KitchenPreparedRow>& rows, const sales::ProductDateTimesList& group) {
  std::vector<QString> ids;
  for (const auto& r : group)
    if (r->constructorId && std::find(ids.begin(), ids.end(), *r->constructorId) == ids.end())
      ids.push_back(*r->constructorId);
  for (const QString& id : ids) {
    KitchenPreparedRow row;
    row.kind = KitchenRowType::constructor;
    row.constructorId = id;
    for (const auto& r : group)
      if (r->constructorId && *r->constructorId == id) row.constructorRecords.push_back(r);
    rows.push_back(std::move(row));
  }
  for (const auto& r : group) {
    if (r->constructorId) continue;
    KitchenPreparedRow row;
    row.kind = KitchenRowType::product;
    row.record = r;
    rows.push_back(std::move(row));
  }
}

}  // namespace

std::vector<KitchenPreparedRow> prepareRows(const sales::Check& check) {
  sales::ProductDateTimesList kept;
  for (const auto& r : check.productsDateTimes)
    if (r && r->remainingQuantity() > 0) kept.push_back(r);
  // The rows point to these same records, so the refreshed times reach the card through them.
  for (const auto& r : kept) r->recomputeVisualFields(check.makeUntilDateTime);
  std::vector<KitchenPreparedRow> rows;
  if (kept.empty()) return rows;

  qint64 highest = 0;
  for (const auto& r : kept)
    if (r->servingNumber) highest = std::max<qint64>(highest, qint64(std::floor(r->servingNumber->toDouble())));
  // Without a serving of 1 or more there is nothing to tell apart, so the lines go out as one
  // group with no caption, even when some name serving 0.
  if (highest == 0) {
    addGroupOfKitchenCard(rows, kept);
    return rows;
  }
  // One pass sorts the records into their servings, keeping the check's order.
  std::map<qint64, sales::ProductDateTimesList> groups;
  sales::ProductDateTimesList unplaced;
  for (const auto& r : kept) {
    const std::optional<qint64> n = servingOfKitchenCard(*r);
    // Servings 1, 2 and 2.5 make highest 2, and the 2.5 line lands in unplaced.
    if (n && *n <= highest) {
      groups[*n].push_back(r);
    } else {
      unplaced.push_back(r);
    }
  }
  // The map walks the servings in ascending order and holds just those with records: lines of 1
  // and 3 give two captions and none for 2.
  for (const auto& [n, group] : groups) {
    KitchenPreparedRow header;
    header.kind = KitchenRowType::servingHeader;
    header.servingNumber = n;
    rows.push_back(std::move(header));
    addGroupOfKitchenCard(rows, group);
  }
  if (!unplaced.empty()) {
    KitchenPreparedRow header;
    // servingNumber stays empty here, which the card draws as a bare rule.
    header.kind = KitchenRowType::servingHeader;
    rows.push_back(std::move(header));
    addGroupOfKitchenCard(rows, unplaced);
  }
  return rows;
}

QString productCommentKey(const std::optional<QString>& realId, const std::optional<sales::Number>& servingNumber,
                          const std::optional<sales::Number>& tablePersonNumber) {
  // A realId of a7 in serving 1 with no person gives "a7|1|null". Absent parts are spelled out so
  // that the positions stay fixed.
  return (realId ? *realId : QStringLiteral("null")) + u'|' + numberOrAbsentOfKitchenCard(servingNumber) + u'|' +
         numberOrAbsentOfKitchenCard(tablePersonNumber);
}

std::map<QString, QString> productComments(const sales::Check& check) {
  std::map<QString, QString> comments;
  for (const auto& line : check.productsOrdered) {
    if (!line || !line->productComments || line->productComments->trimmed().isEmpty()) continue;
    // Lines sharing a key overwrite one another, so the last one's comment stays.
    comments[productCommentKey(line->realId, line->servingNumber, line->tablePersonNumber)] = *line->productComments;
  }
  return comments;
}

// Scales the map's count by the largest share still to be made among the constructor's records and
// rounds up, so a partly remaining constructor counts as a whole one. A count of 4 and a record
// with 5 of 8 left give 4 × 0.625 = 2.5, hence 3. An id absent from the map gives 0.
qint64 constructorQuantity(const sales::Check& check, const QString& constructorId) {
  double base = 0;
  if (check.constructorQuantityMap && check.constructorQuantityMap->is_object()) {
    const auto it = check.constructorQuantityMap->find(u8(constructorId));
    if (it != check.constructorQuantityMap->end() && it->is_number()) base = std::trunc(it->get<double>());
  }
  double share = 0;
  for (const auto& r : check.productsDateTimes) {
    if (!r || !r->constructorId || *r->constructorId != constructorId) continue;
    const double q = r->quantity.toDouble();
    // Records with a quantity of 0 or less are passed over, as the share would divide by it.
    if (q > 0) share = std::max(share, r->remainingQuantity() / q);
  }
  const double product = base * share;
  return qint64(std::ceil(product));
}

double displayProductQuantity(const sales::Check& check, const sales::ProductDateTimesObject& record) {
  const double remaining = record.remainingQuantity();
  if (record.constructorId) {
    const qint64 count = constructorQuantity(check, *record.constructorId);
    // Shows the amount in one constructor: 6 left over a count of 3 reads as 2. Counts of 0 and 1
    // leave the figure whole.
    if (count > 1) return remaining / double(count);
  }
  return remaining;
}

std::optional<QString> quantityText(double q) {
  // The negated test also catches NaN, so neither it, 0 nor a negative gets a badge.
  if (q == 1 || !(q > 0)) return std::nullopt;
  if (q == std::floor(q) && q < 1e15) return u"×" + QString::number(qint64(q));
  // 0.5 becomes "0.500000" and then "0.5". The dot ends the zero stripping before it can eat into
  // the whole digits, and is itself removed if nothing follows it.
  QString text = QString::number(q, 'f', 6);
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  return u"×" + text;
}

std::optional<QString> productQuantityLabel(const sales::Check& check, const sales::ProductDateTimesObject& record) {
  return quantityText(displayProductQuantity(check, record));
}

std::optional<QString> constructorQuantityLabel(const sales::Check& check, const QString& constructorId) {
  const qint64 count = constructorQuantity(check, constructorId);
  if (count > 1) return u"×" + QString::number(count);
  return std::nullopt;
}

QStringList modifierLines(const sales::ProductDateTimesObject& record) {
  QStringList lines;
  for (const auto& group : record.modifiers) {
    if (!group) continue;
    for (const auto& option : group->options) {
      if (!option) continue;
      // An option without an applied quantity counts as 0 and is left out.
      const double applied = option->appliedQuantity ? option->appliedQuantity->toDouble() : 0;
      if (!(applied > 0)) continue;
      QString line = option->name;
      if (applied > 1) line += u" × " + option->appliedQuantity->toString();
      lines.push_back(line.toUpper());
    }
  }
  return lines;
}

QString totalText(double amount, qint64 certificateCents, const QString& currencySymbol) {
  // An amount that cannot be rounded counts as 0, and a certificate above the amount gives 0
  // rather than a negative total. 12.5 less 250 cents leaves 1000, shown as "10"; 1205 cents show
  // as "12.05".
  const qint64 cents = std::clamp<qint64>(money::roundHalfAwayFromZero(amount * 100.0).value_or(0) - certificateCents,
                                          0, 1000000000000LL);
  QString text = QString::number(cents / 100);
  if (cents % 100) text += u'.' + twoDigitsOfKitchenCard(int(cents % 100));
  return text + u' ' + currencySymbol;
}

std::optional<QString> headerNumber(const sales::Check& check) {
  // A kiosk check shows its queue number or nothing; it never falls through to the online order or
  // table below.
  if (check.kioskApiKey) {
    if (check.electronicQueueNumber) return check.electronicQueueNumber->toString();
    return std::nullopt;
  }
  if (check.onlineOrderNumber) return check.onlineOrderNumber->toString();
  if (check.tableName && !check.tableName->trimmed().isEmpty()) return check.tableName->trimmed();
  if (check.electronicQueueNumber && check.electronicQueueNumber->toDouble() > 0)
    return check.electronicQueueNumber->toString();
  return std::nullopt;
}

QString makeUntilLabel(const sales::Check& check, const DateTime& nowLocal, const l10n::AppLocalizations& t) {
  if (!check.makeUntilDateTime) return {};
  // A UTC due time shows as the kitchen's wall clock reads it.
  const DateTime due = check.makeUntilDateTime->toLocal();
  const DateTime today = nowLocal.toLocal();
  const QString time = twoDigitsOfKitchenCard(due.hour()) + u':' + twoDigitsOfKitchenCard(due.minute());
  // Compares calendar days, not a 24-hour distance: at 23:50 a check due at 00:10 already carries
  // its date.
  if (due.year() == today.year() && due.month() == today.month() && due.day() == today.day())
    return t.terminal0c155a2237(time);  // "Ко времени {0}"
  return t.terminal83d400e520(time, twoDigitsOfKitchenCard(due.day()),  // "Ко времени {0}, {1}.{2}"
                              twoDigitsOfKitchenCard(due.month()));  // "Ко времени {0}, {1}.{2}"
}

QString staffLine(const sales::Check& check) {
  QStringList parts;
  if (check.openedBy && !check.openedBy->trimmed().isEmpty()) parts.push_back(check.openedBy->trimmed());
  if (check.hallName && !check.hallName->trimmed().isEmpty()) parts.push_back(check.hallName->trimmed());
  // This part is added unconditionally, so the line is never empty.
  parts.push_back(u"№" + check.checkHumanName.trimmed());
  return parts.join(QStringLiteral("  •  "));
}

QColor timerColor(const sales::ProductDateTimesObject& record) {
  // Critical is tested first, so it wins when a record is late as well.
  if (record.isCritical) return theme::red;
  if (record.isLate) return theme::orange;
  return theme::green;
}

bool isFinished(const sales::ProductDateTimesObject& record) { return record.productFinishedDateTime.has_value(); }

QColor statusColor(const sales::ProductDateTimesObject& record) {
  if (isFinished(record)) return theme::grey;
  return timerColor(record);
}

// Built from values rather than the record's address, so the key still matches after the check's
// objects are replaced. The card finds a line's press and sweep state by it.
QString finishAnimationKey(const sales::ProductDateTimesObject& record) {
  return (record.uniqueId ? *record.uniqueId : QStringLiteral("null")) + u'|' +
         (record.realId ? *record.realId : QStringLiteral("null")) + u'|' +
         (record.constructorId ? *record.constructorId : QStringLiteral("null")) + u'|' +
         numberOrAbsentOfKitchenCard(record.servingNumber) + u'|' +
         numberOrAbsentOfKitchenCard(record.tablePersonNumber);
}

int checkType(const sales::Check& check) {
  if (!check.takeaway) return 0;
  // Any value other than 1 or 2 becomes 0, so the colour, label and icon agree on the type.
  const double v = check.takeaway->toDouble();
  if (v == 2) return 2;
  if (v == 1) return 1;
  return 0;
}

QColor checkTypeColor(int type) {
  if (type == 2) return theme::purple;
  if (type == 1) return theme::orange;
  return theme::green;
}

QString checkTypeLabel(int type, const l10n::AppLocalizations& t) {
  if (type == 2) return t.terminaldcbcbc1d19();  // "Доставка"
  if (type == 1) return t.terminalca25d9c93e();  // "С собой"
  return t.terminalcabcb590d0();                 // "В зале"
}

}  // namespace zelmora::ui::kitchen_card
