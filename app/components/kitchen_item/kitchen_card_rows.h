#pragma once
// What a kitchen check card shows, worked out without widgets: the rows in
// display order, the comment map, quantities and the header's texts. The card
// prepares these on creation and reconfiguration; painting only reads them.

#include "records/product_date_times_object.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora::sales {
class Check;
}
namespace zelmora::l10n {
class AppLocalizations;
}

namespace zelmora::ui {

enum class KitchenRowType { servingHeader, constructor, product };

struct KitchenPreparedRow {
  KitchenRowType kind = KitchenRowType::product;
  // servingHeader: the serving; none for the group of lines without a serving.
  std::optional<qint64> servingNumber;
  // product: the check's own record (not a copy).
  std::shared_ptr<sales::ProductDateTimesObject> record;
  // constructor: its id and the group's records of it, in the check's order.
  QString constructorId;
  sales::ProductDateTimesList constructorRecords;
};

namespace kitchen_card {

// Recomputes the display fields of every kept record and answers the rows:
// per serving 0..S its caption (when S > 0), its constructors in first-seen
// order, then its plain lines. Lines of no listed serving (none, negative or
// fractional) follow in a group of their own, so they can still be finished.
std::vector<KitchenPreparedRow> prepareRows(const sales::Check& check);

QString productCommentKey(const std::optional<QString>& realId, const std::optional<sales::Number>& servingNumber,
                          const std::optional<sales::Number>& tablePersonNumber);
// Comment key → the untrimmed comment of the check's lines that carry one.
std::map<QString, QString> productComments(const sales::Check& check);

qint64 constructorQuantity(const sales::Check& check, const QString& constructorId);
double displayProductQuantity(const sales::Check& check, const sales::ProductDateTimesObject& record);
std::optional<QString> quantityText(double displayQuantity);
std::optional<QString> productQuantityLabel(const sales::Check& check, const sales::ProductDateTimesObject& record);
std::optional<QString> constructorQuantityLabel(const sales::Check& check, const QString& constructorId);

// The upper-case lines of the record's applied modifier options.
QStringList modifierLines(const sales::ProductDateTimesObject& record);

// The total text: amount to cents, less the certificate, within 0..10^12 cents.
QString totalText(double amount, qint64 certificateCents, const QString& currencySymbol);
std::optional<QString> headerNumber(const sales::Check& check);
// Empty without a due time; the due time is read in local time.
QString makeUntilLabel(const sales::Check& check, const DateTime& nowLocal, const l10n::AppLocalizations& t);
QString staffLine(const sales::Check& check);

// Red when critical, orange when late, else green; grey once finished.
QColor timerColor(const sales::ProductDateTimesObject& record);
QColor statusColor(const sales::ProductDateTimesObject& record);
bool isFinished(const sales::ProductDateTimesObject& record);

// The line's name within its card: _id, realId, constructorId, serving, person.
QString finishAnimationKey(const sales::ProductDateTimesObject& record);

// Check-type colour by `takeaway`: 2 delivery, 1 takeaway, else in the hall.
int checkType(const sales::Check& check);
QColor checkTypeColor(int type);
QString checkTypeLabel(int type, const l10n::AppLocalizations& t);

}  // namespace kitchen_card
}  // namespace zelmora::ui
