#pragma once
// The layout of the guest bill (the unpaid bill handed to the guests or sent
// with a quick order) as ESC/POS bytes: header, the per-guest body with
// prices and discounts or the plain body of quantities and names, and the
// footer with the amount to pay and the tips block. Pure: the present time,
// the currency and the tips image come in.

#include "records/check.h"
#include "records/product.h"
#include "services/printing/escpos_builder.h"
#include "utils/date_time.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace zelmora::printing {

struct GuestBillOptions {
  QString deviceEncoding;  // "UTF8", empty (CP866) or a code-table name
  double total = 0;
  std::optional<QString> staffName;
  std::optional<QString> firstTipsCode;
  std::optional<QString> bankTipsCode;
  std::optional<QString> reservationNumber;
  QImage tipsQrImage;  // null: no image printed
  QString currencyCode = QStringLiteral("RUB");
  DateTime printedAt;
  QString firstTipsSiteName;     // where the staff code is entered
  QString bankTipsPageAddress;   // the bank's tips page, without the code
};

// The code table of a device encoding: none for "UTF8", "CP866" for an empty one.
std::optional<QString> guestBillCodeTable(const QString& deviceEncoding);

// The whole bill, starting with the printer reset. Raises PrintingError.
QByteArray buildGuestBillBytes(const sales::Check& check, int guestsCount, const sales::ProductList& lines,
                               const GuestBillOptions& options, const CapabilityProfile& profile);

// One line of the plain body with its options and comment.
void printProduct(const sales::Product& line, EscPosBuilder& printer, const std::optional<QString>& codeTable);
// The heading of constructor group `groupNumber`.
void printConstructorNumber(const sales::Check& check, qint64 groupNumber, EscPosBuilder& printer,
                            const std::optional<QString>& codeTable);
// One line of a constructor group with its comment.
void printConstructorProduct(const sales::Check& check, const sales::Product& line, EscPosBuilder& printer,
                             const std::optional<QString>& codeTable);
// The check's `constructorQuantityMap` value for that id; 0 when there is none.
qint64 getConstructorQuantity(const sales::Check& check, const QString& constructorId);

}  // namespace zelmora::printing
