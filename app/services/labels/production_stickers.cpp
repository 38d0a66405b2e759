/*
 * Sends one copy of each sticker to each printer through the shared connection and tallies the
 * outcome. A sticker that printSticker reports as not sent lowers the tally and the run goes on,
 * while an exception closes the connection and returns at once with the counts reached so far. An
 * empty printer list leaves the result at its defaults.
 */
#include "services/labels/production_stickers.h"

#include "records/printer_device.h"
#include "services/labels/label_printer_failure.h"
#include "services/labels/sticker_printer_connection.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace zelmora::labels {

QByteArray productionStickerBitmap(const ProductionStickerTexts& texts) {
  return _rgbaToTspl1bpp(renderStickerRgba(texts));
}

namespace {

QString printerName(const sales::PrinterDevice& printer) {
  if (printer.name && !printer.name->isEmpty()) return *printer.name;
  return printer.ipAddress.value_or(QString());
}

}  // namespace

QCoro::Task<StickerRunResult> printProductionStickers(std::shared_ptr<StickerPrinterConnection> connection,
                                                      std::vector<std::shared_ptr<sales::PrinterDevice>> printers,
                                                      std::vector<ProductionStickerTexts> stickers) {
  StickerRunResult result;
  result.planned = qint64(stickers.size()) * qint64(printers.size());
  // Each sticker is drawn once and sent to every printer.
  std::vector<std::optional<QByteArray>> bitmaps(stickers.size());
  for (const auto& printer : printers) {
    if (!printer) continue;
    bool missed = false;
    for (std::size_t i = 0; i < stickers.size(); ++i) {
      std::optional<QString> failure;
      bool sent = false;
      try {
        // Drawn on first use and reused for later printers; being inside the try, a drawing error
        // ends the run with its message.
        if (!bitmaps[i]) bitmaps[i] = productionStickerBitmap(stickers[i]);
        // A printer without an address or a usable port cannot be reached, like one that is off.
        const qint64 port = printer->port.value_or(kDefaultStickerPort);
        // printSticker throws LabelPrinterAddressException for such a printer, which would end the
        // whole run; testing here leaves sent false, so the printer is only listed as unreachable.
        if (printer->ipAddress && !printer->ipAddress->isEmpty() && port > 0 && port <= 65535) {
          auto printing = connection->printSticker(printer->ipAddress, port, *bitmaps[i]);
          sent = co_await std::move(printing);
        }
      } catch (const LabelPrinterFailure& e) {
        failure = e.message();
      } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
      } catch (...) {
        failure = QStringLiteral("unknown failure");
      }
      if (failure) {
        connection->_closeSocket();
        result.failure = failure;
        co_return result;
      }
      if (sent) {
        // The printer's name is listed once, yet its remaining stickers are still tried: with 3
        // stickers and 2 printers, one of them off, planned is 6, sent is 3 and unreachable holds
        // one name.
        ++result.sent;
      } else if (!missed) {
        missed = true;
        result.unreachable << printerName(*printer);
      }
    }
  }
  co_return result;
}

}  // namespace zelmora::labels
