#pragma once
// The stickers of a recorded production: one sticker per produced item on
// each label printer of the document's organization, one copy each, over a
// connection of its own. A printer that cannot be reached costs only that
// sticker; any other failure ends the run. The result counts what was sent,
// so the screens can say what was printed.

#include "records/sales_fwd.h"
#include "services/labels/label_raster.h"
#include "services/labels/sticker_run.h"
#include "utils/task_fwd.h"

#include <memory>
#include <vector>

namespace zelmora::labels {

class StickerPrinterConnection;

inline constexpr qint64 kDefaultStickerPort = 9100;

// A sticker's bitmap: the texts drawn and packed (11,040 bytes).
QByteArray productionStickerBitmap(const ProductionStickerTexts& texts);

// Sends every sticker, in order, to every printer, in order, each awaited.
// Without printers nothing is planned and the result has no message.
QCoro::Task<StickerRunResult> printProductionStickers(std::shared_ptr<StickerPrinterConnection> connection,
                                                      std::vector<std::shared_ptr<sales::PrinterDevice>> printers,
                                                      std::vector<ProductionStickerTexts> stickers);

}  // namespace zelmora::labels
