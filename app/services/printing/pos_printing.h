#pragma once
// Guest bills and shift reports on network ESC/POS receipt printers. Each
// call owns one connection from connect to close and answers a JSON text:
// the success object or {"errorString": …} with the Russian text to show.

#include "records/check.h"
#include "services/printing/capability_profile.h"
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

// The device card's test receipt: "Тестовый чек" centred in plain print, two
// feeds and the cut. A "UTF8" printer gets UTF-8 bytes without a code table,
// a printer without an encoding the CP866 table. Raises PrintingError.
QByteArray buildTestCheckBytes(const QString& deviceEncoding, const CapabilityProfile& profile);

struct TestCheckOutcome {
  enum class Kind {
    printed,
    notConnected,  // the printer could not be reached: nothing printed, nothing to tell
    failed,        // no address or port, or the job broke after connecting (`error`)
  };
  Kind kind = Kind::printed;
  QString error;
};
QCoro::Task<TestCheckOutcome> printTestCheckOnPosPrinter(std::optional<QString> host, std::optional<qint64> port,
                                                         QString deviceEncoding);

}  // namespace zelmora::printing
