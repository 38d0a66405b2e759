#pragma once
// What the two sticker screens share: their small icons, the state's catalog
// as the sticker texts read it, and the print run over the organization's
// label printers with its outcome shown.

#include "keyboard/keyboard_fwd.h"
#include "services/labels/sticker_texts.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QPixmap>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QWidget;

namespace zelmora::labels {
class StickerPrinterConnection;
struct StickerRunResult;
}  // namespace zelmora::labels

namespace zelmora::ui {

enum class StickerIcon { Bag, Photo, PlaceMark, Resize, Dish };
QPixmap stickerIconPixmap(StickerIcon icon, int size, const QColor& color);
QLabel* stickerIconLabel(StickerIcon icon, int size = 22);
// A sticker form's field with its icon in front; the clear button only empties it.
// With a filter it takes digits from the keyboard only and shows no clear button.
keyboard::VirtualKeyboardTextField* stickerFormField(keyboard::KeyboardTextController* controller, StickerIcon icon,
                                                     const QString& placeholder, const char* name,
                                                     std::optional<QString> numberFilter = std::nullopt);

class StateStickerCatalog final : public labels::StickerCatalog {
 public:
  explicit StateStickerCatalog(const AppStateModel& state) : _state(state) {}
  std::shared_ptr<sales::Preparation> getPreparationById(const QString& id) const override;
  std::shared_ptr<sales::Product> getProductByRealId(const QString& realId) const override;
  std::shared_ptr<catalog::Ingredient> getIngredientById(const QString& id) const override;
  std::shared_ptr<sales::MeasurementItem> getMeasurementItemById(const QString& id) const override;

 private:
  const AppStateModel& _state;
};

// The label "<text>" with a red " *" after it.
QLabel* requiredFieldLabel(const QString& text);
// The green print button's style; `phonePortrait` takes the smaller text.
QString stickerPrintButtonStyle();

}  // namespace zelmora::ui
