#pragma once
// What the production form and the production list share of the stickers:
// the texts of a document's items and the printing run that ends in a note
// of what was printed.

#include "records/production.h"
#include "services/labels/label_raster.h"
#include "services/labels/sticker_run.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace zelmora::labels {
class StickerPrinterConnection;
}

namespace zelmora::ui {

// One sticker per produced item, in order; a portion line names its
// portions in the interface language of `context`. Without a creation time
// the made and use-by dates read "-".
std::vector<labels::ProductionStickerTexts> productionStickers(const QWidget* context, const AppStateModel& model,
                                                               const stock::Production& production);

// Whether the state's devices hold a label printer of the organization.
bool stickerPrintersAvailable(const AppStateModel& model, const std::optional<QString>& organizationId);

// Prints the document's stickers on every label printer of its organization;
// answers the note to show (a printer out of reach, a failure that ended the
// run), none after a clean run or without printers. Never throws.
QCoro::Task<std::optional<QString>> printProductionStickers(QPointer<QWidget> context, AppStateModel& model,
                                                            std::shared_ptr<labels::StickerPrinterConnection> connection,
                                                            stock::Production production);

}  // namespace zelmora::ui
