#pragma once
// Guest bills and shift reports on network ESC/POS receipt printers. Each
// call owns one connection from connect to close and answers a JSON text:
// the success object or {"errorString": …} with the Russian text to show.

#include "records/check.h"
#include "records/printer_device.h"
#include "records/product.h"
#include "utils/task_fwd.h"

#include <QString>

#include <optional>

namespace zelmora::printing {

// The two tips services the bill points guests to: settings of the deployment
// (ZELMORA_TIPS_SITE_NAME, ZELMORA_BANK_TIPS_PAGE_URL).
struct TipsServiceSettings {
  QString firstTipsSiteName;
  QString bankTipsPageAddress;
  static TipsServiceSettings fromEnvironment();
};

QString noPrinterConnectionText(const QString& deviceName);
QString precheckNotSentText(const QString& deviceName);
QString discountReportNotSentText(const QString& deviceName);

QCoro::Task<QString> printPrecheckOnPosPrinter(sales::Check check, int guestsCount, sales::PrinterDevice device,
                                               sales::ProductList lines, std::optional<QString> tipsQrImagePath,
                                               double total, std::optional<QString> staffName,
                                               std::optional<QString> firstTipsCode,
                                               std::optional<QString> bankTipsCode,
                                               std::optional<QString> reservationNumber = std::nullopt);

QCoro::Task<QString> printDiscountReportOnPosPrinter(sales::PrinterDevice device, QString rowsJson);

}  // namespace zelmora::printing
