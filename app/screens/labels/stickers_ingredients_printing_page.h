#pragma once
// The page that prints packing stickers for a raw material portioned in the
// kitchen: organization (only without a terminal), raw material, packing and
// unit, number of stickers, print; a note says when they went out.

#include "components/page_screen.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelmora::keyboard {
class KeyboardTextController;
}

namespace zelmora::labels {
class StickerPrinterConnection;
}

namespace zelmora::ui {

class LoadingButton;
class LongListSelectorWidget;

class StickersIngredientsPrintingPage final : public PageScreen {
  Q_OBJECT

 public:
  // The typed packing and count accept this much.
  static constexpr auto kNumberFilter = "^[0-9]+([.,]?[0-9]*)?$";

  explicit StickersIngredientsPrintingPage(AppStateModel& model, QWidget* parent = nullptr);
  ~StickersIngredientsPrintingPage() override;

  bool printing() const { return _printing; }
  bool printed() const { return _printed; }
  const QString& organizationId() const { return _organizationId; }
  const std::optional<QString>& itemId() const { return _itemId; }
  const std::optional<QString>& measurementItemId() const { return _measurementItemId; }
  bool organizationChoosable() const;
  keyboard::KeyboardTextController* packing() const { return _packing; }
  keyboard::KeyboardTextController* count() const { return _count; }
  LoadingButton* printButton() const { return _print; }
  QPushButton* organizationField() const { return _organizationField; }
  QPushButton* unitField() const { return _unitField; }
  LongListSelectorWidget* itemSelector() const { return _selector; }

  // What a choice in the pickers does.
  void chooseItem(const Json& item);
  void chooseUnit(const QString& measurementItemId);
  void chooseOrganization(const QString& organizationId);
  QCoro::Task<void> print();

 private:
  QCoro::Task<void> askOrganization();
  QCoro::Task<void> askUnit();
  void rebuildSelector();
  void rebuild();

  AppStateModel& _model;
  QString _organizationId;
  std::optional<QString> _itemName;
  std::optional<QString> _itemId;
  std::optional<QString> _measurementItemId;
  bool _printing = false;
  bool _printed = false;
  keyboard::KeyboardTextController* _packing;
  keyboard::KeyboardTextController* _count;
  QVBoxLayout* _column = nullptr;
  QPushButton* _organizationField = nullptr;
  QLabel* _organizationName = nullptr;
  QWidget* _organizationChevron = nullptr;
  LongListSelectorWidget* _selector = nullptr;
  int _selectorIndex = 0;
  QPushButton* _unitField = nullptr;
  QLabel* _unitName = nullptr;
  LoadingButton* _print = nullptr;
  QLabel* _note = nullptr;
  std::shared_ptr<labels::StickerPrinterConnection> _connection;
};

}  // namespace zelmora::ui
