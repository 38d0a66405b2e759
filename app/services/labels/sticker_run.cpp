/*
 * Turns typed counts into numbers of stickers, picks an organization's label printers and prints
 * the jobs on them one after another. readStickerNumber and stickerPrintCount give the count of a
 * job, organizationStickerPrinters gives the printer list, and runStickers sends the copies and
 * fills a result whose message() yields the text to show.
 */
#include "services/labels/sticker_run.h"

#include "records/printer_device.h"
#include "services/labels/label_printer_failure.h"
#include "services/labels/sticker_printer_connection.h"

#include <QRegularExpression>

#include <qcoro/qcorotask.h>

#include <cmath>

namespace zelmora::labels {

QString stickerMessages::unreachable(const QStringList& printerNames, qint64 sent, qint64 planned) {
  // The multi-argument arg() fills all places in one pass, so a printer name that contains "%2" is
  // left as it is.
  return QStringLiteral("Нет связи с принтером этикеток: %1. Напечатано %2 из %3.")
      .arg(printerNames.join(QStringLiteral(", ")), QString::number(sent), QString::number(planned));
}

Json readStickerNumber(const QString& text) {
  static const QRegularExpression plain(QStringLiteral("^([0-9]+)(?:[.,]([0-9]*))?$"));
  const QString trimmed = text.trimmed();
  const auto match = plain.match(trimmed);
  if (!match.hasMatch()) return 1;
  const QString whole = match.captured(1);
  // Text beyond the leading digits can only be a separator and decimals: "12" matches 2 characters
  // with 2 digits, "2,5" matches 3 with 1 digit and is read as a real.
  const bool hasPoint = match.capturedLength(0) > whole.size();
  if (!hasPoint) {
    bool ok = false;
    const qint64 value = whole.toLongLong(&ok);
    // Digits too long for 64 bits fall through and are read as a real.
    if (ok) return value;
  }
  QString decimal = trimmed;
  decimal.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = decimal.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return 1;
  return value;
}

qint64 stickerPrintCount(const Json& count) {
  if (count.is_number_integer() || count.is_number_unsigned()) return std::max<qint64>(0, count.get<qint64>());
  if (count.is_number_float()) {
    const double value = count.get<double>();
    if (!std::isfinite(value) || value <= 0) return 0;
    // Rounds up, so 2.5 asks for 3 stickers and 0.2 for one.
    return qint64(std::ceil(value));
  }
  return 1;
}

std::optional<QString> StickerRunResult::message() const {
  // The order matters: a failure that ended the run hides the names of printers passed over before
  // it.
  if (failure) return failure;
  if (noPrinter) return QString::fromUtf8(stickerMessages::noPrinter);
  if (!unreachable.isEmpty()) return stickerMessages::unreachable(unreachable, sent, planned);
  return std::nullopt;
}

std::vector<std::shared_ptr<sales::PrinterDevice>> organizationStickerPrinters(
    const std::vector<std::shared_ptr<sales::PrinterDevice>>& devices, const QString& organizationId) {
  std::vector<std::shared_ptr<sales::PrinterDevice>> out;
  for (const auto& device : devices) {
    // Null entries are dropped here, and runStickers relies on that because it dereferences each
    // printer unchecked.
    if (device && device->type == QLatin1String("STICKER_PRINTER") && device->organizationId == organizationId)
      out.push_back(device);
  }
  return out;
}

// The parameters are taken by value, so the connection, printers and jobs stay alive across the
// suspensions.
QCoro::Task<StickerRunResult> runStickers(std::shared_ptr<StickerPrinterConnection> connection,
                                          std::vector<std::shared_ptr<sales::PrinterDevice>> printers,
                                          std::vector<StickerJob> jobs) {
  StickerRunResult result;
  if (printers.empty()) {
    result.noPrinter = true;
    co_return result;
  }
  qint64 perPrinter = 0;
  // Negative counts add nothing, matching the copy loop below: counts 2, 3 and -1 on 2 printers
  // plan 10 stickers.
  for (const StickerJob& job : jobs) perPrinter += std::max<qint64>(0, job.count);
  result.planned = perPrinter * qint64(printers.size());

  for (const auto& printer : printers) {
    bool reachable = true;
    for (const StickerJob& job : jobs) {
      for (qint64 copy = 0; reachable && copy < job.count; ++copy) {
        std::optional<QString> failure;
        bool sent = false;
        try {
          auto printing = connection->printSticker(printer->ipAddress, printer->port, job.bitmap);
          sent = co_await std::move(printing);
        } catch (const LabelPrinterFailure& e) {
          failure = e.message();
        } catch (const std::exception& e) {
          failure = QString::fromUtf8(e.what());
        }
        if (failure) {
          connection->_closeSocket();
          result.failure = failure;
          co_return result;
        }
        if (sent) {
          ++result.sent;
        } else {
          // Off or out of reach: its other stickers would only wait out the same time.
          reachable = false;
          result.unreachable << (printer->name && !printer->name->isEmpty() ? *printer->name
                                                                             : printer->ipAddress.value_or(QString()));
        }
      }
      connection->_closeSocket();
    }
  }
  co_return result;
}

}  // namespace zelmora::labels
