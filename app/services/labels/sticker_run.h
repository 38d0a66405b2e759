#pragma once
// A run of stickers over the label printers of an organization: every item's
// sticker as many times as asked on each printer in turn, counting what was
// actually sent, so the page can say what was printed.

#include "records/sales_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::labels {

class StickerPrinterConnection;

namespace stickerMessages {
// "Нет связи с принтером этикеток: {0}. Напечатано {1} из {2}."
QString unreachable(const QStringList& printerNames, qint64 sent, qint64 planned);
inline constexpr const char* noPrinter = "Нет принтера этикеток в этом заведении.";
}  // namespace stickerMessages

// A typed packing or count: only a plain numeral (digits with at most one
// point or comma, blanks around it ignored) is read, as an integer when it
// has no decimals and as a real otherwise; anything else is 1.
Json readStickerNumber(const QString& text);
// How many stickers a count asks for: every whole number from 0 below it.
qint64 stickerPrintCount(const Json& count);

// One item's sticker and how many of it a printer gets.
struct StickerJob {
  QByteArray bitmap;
  qint64 count = 1;
};

struct StickerRunResult {
  qint64 planned = 0;
  qint64 sent = 0;
  bool noPrinter = false;
  QStringList unreachable;         // printer names, in run order
  std::optional<QString> failure;  // a failure that ended the run
  // The Russian text to show; none when everything was sent.
  std::optional<QString> message() const;
};

// The label printers ("STICKER_PRINTER") of the organization, in list order.
std::vector<std::shared_ptr<sales::PrinterDevice>> organizationStickerPrinters(
    const std::vector<std::shared_ptr<sales::PrinterDevice>>& devices, const QString& organizationId);

// Prints the jobs on each printer in order, closing the connection after each
// item. A printer that cannot be reached is passed over for the rest of the
// run; any other failure ends the run.
QCoro::Task<StickerRunResult> runStickers(std::shared_ptr<StickerPrinterConnection> connection,
                                          std::vector<std::shared_ptr<sales::PrinterDevice>> printers,
                                          std::vector<StickerJob> jobs);

}  // namespace zelmora::labels
