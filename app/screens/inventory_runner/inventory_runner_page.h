#pragma once
// Runs one inventory checklist item by item from its active index: the
// counted leftover of each item in its unit (or in portions), compared with
// what the warehouse report expects for staff with the leftovers right, sent
// to the cloud before the next item; the last one finishes the checklist.
// Items not counted on this weekday go out as an explicit skip.

#include "components/page_screen.h"
#include "keyboard/keyboard_fwd.h"
#include "records/inventory_checklist.h"
#include "services/stock/inventory_runner_rules.h"
#include "services/stock/warehouse_report.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace zelmora::stock {
class InventoriesRepository;
class WarehousesRepository;
}  // namespace zelmora::stock

namespace zelmora::ui {

class LoadingWidget;
class SettingsGlyphView;

class InventoryRunnerPage final : public PageScreen {
  Q_OBJECT

 public:
  InventoryRunnerPage(AppStateModel& model, std::shared_ptr<stock::InventoryChecklist> checklist,
                      std::function<void()> onInventoryFinished, QWidget* parent = nullptr);
  ~InventoryRunnerPage() override;

  const std::shared_ptr<stock::InventoryChecklist>& checklist() const { return _checklist; }
  bool isBusy() const { return _busy; }
  bool portionMode() const { return _portionMode; }
  std::optional<double> amount() const { return _amount; }
  // None until loaded; the error answer of the client counts as present.
  const std::optional<Json>& report() const { return _report; }
  bool skippedToday() const { return _skippedToday; }
  // Whether a comparison box is shown, and its verdict.
  std::optional<stock::InventoryVerdict> shownVerdict() const { return _shownVerdict; }

  QLabel* nameLabel() const { return _name; }
  QLabel* promptLabel() const { return _prompt; }
  QLabel* comparisonLabel() const { return _comparison; }
  keyboard::VirtualKeyboardTextField* amountField() const { return _field; }
  keyboard::KeyboardTextController* amountController() const { return _controller; }
  QPushButton* unitSwitch() const { return _unitSwitch; }
  QPushButton* nextButton() const { return _next; }
  QPushButton* reportRetry() const { return _retry; }

  QCoro::Task<void> loadReport();
  QCoro::Task<void> continueToNextItemOrFinish();
  // The unit sheet's choice: counting in portions or in the item's unit.
  void chooseUnit(bool portions);

 protected:
  void rebuild() override;

 private:
  // The active item's derived values (`renderActiveItem`).
  struct Active {
    const stock::InventoryItem* item = nullptr;
    QString name;
    std::optional<double> itemPortionWeight;
    double weightInRoot = 1;
    std::optional<QString> countUnitId;
    std::optional<double> countWeightInRoot;
    QString unitName;  // as shown
  };
  Active renderActiveItem();
  void remakeField();
  void onAmountText(const QString& text);
  void clearAmount();
  void checkAmountValidity() { _amountValid = _amount.has_value(); }
  QCoro::Task<void> openUnitSheet();
  void buildCheckValueResult(const Active& active);
  void showSendError();

  AppStateModel& _model;
  std::shared_ptr<stock::InventoryChecklist> _checklist;
  std::function<void()> _onInventoryFinished;
  std::shared_ptr<stock::InventoriesRepository> _inventories;
  std::shared_ptr<stock::WarehousesRepository> _warehouses;
  std::optional<Json> _report;
  stock::WarehouseReportIndex _reportIndex;
  bool _reportHasLists = false;
  bool _busy = false;
  std::optional<double> _amount;
  bool _portionMode = false;
  std::optional<QString> _activeItemId;
  std::optional<double> _portionWeight;
  bool _amountValid = false;
  bool _skippedToday = false;
  std::optional<stock::InventoryVerdict> _shownVerdict;
  int _reportLoads = 0;

  keyboard::KeyboardTextController* _controller = nullptr;
  keyboard::VirtualKeyboardTextField* _field = nullptr;
  // The field is made anew for another item, skip or language.
  using FieldKey = std::tuple<qint64, bool, const void*>;
  std::optional<FieldKey> _fieldFor;
  QScrollArea* _scroll = nullptr;
  QVBoxLayout* _column = nullptr;
  QLabel* _name = nullptr;
  QLabel* _prompt = nullptr;
  QLabel* _comparison = nullptr;
  QWidget* _retryRow = nullptr;
  QPushButton* _retry = nullptr;
  QPushButton* _next = nullptr;
  LoadingWidget* _spinner = nullptr;
  QPushButton* _unitSwitch = nullptr;
  QLabel* _unitSwitchLabel = nullptr;
  SettingsGlyphView* _fridge = nullptr;
  QWidget* _fieldBox = nullptr;
};

}  // namespace zelmora::ui
