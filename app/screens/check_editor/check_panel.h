#pragma once
// The check editor's discount-and-move panel: the guest of the check, check
// discounts with their switches, moving the check to another table, handing
// it to another staff member, and moving chosen lines (whole or in part) to
// another open check or to a new check on another table. The panel registers
// itself as the editor's part.

#include "records/sales_fwd.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace zelmora::ui {

class CurrentCheckWidget;
class CurrentCheckWidgetState;

// The move choices; they live as long as the editor state and stay between moves.
class CheckPanelMoveState final : public QObject {
  Q_OBJECT

 public:
  explicit CheckPanelMoveState(QObject* parent);
  static CheckPanelMoveState& of(CurrentCheckWidgetState& state);

  bool newCheck = true;
  std::optional<QString> targetTableId;
  std::optional<QString> targetTableName;
  std::optional<QString> targetHallName;
  std::optional<QString> targetCheckTechnicalName;
  std::optional<QString> targetCheckHumanName;
  bool moving = false;
};

// A round switch, drawn here.
class CheckPanelSwitch final : public QAbstractButton {
  Q_OBJECT

 public:
  explicit CheckPanelSwitch(bool on, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {52, 32}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The tables the panel's pickers offer: with a terminal token only the terminal organization's, as the floor plan.
Json tablesOfCheckPanel(const AppStateModel& model);

// Checking a line selects 1 (or the whole line below 1); "+" adds 1 up to the line's quantity.
void checkLineOfCheckPanel(sales::Product& line, bool on);
void addOneOfCheckPanel(sales::Product& line);
bool showsPlusOfCheckPanel(const sales::Product& line);

class CheckDiscountsAndMovePanel final : public QScrollArea {
  Q_OBJECT

 public:
  CheckDiscountsAndMovePanel(CurrentCheckWidget& editor, std::shared_ptr<sales::Check> check, QWidget* parent = nullptr);

  // The move button's action.
  QCoro::Task<void> moveProducts();
  // A discount switch's action.
  QCoro::Task<void> switchDiscount(std::shared_ptr<sales::Discount> discount, bool on);
  void repaintPanel() { _build(); }

  // The guest block of the check, filled by the guest-of-the-check part; none shows nothing.
  using GuestBlock = std::function<QWidget*(CurrentCheckWidget&, std::shared_ptr<sales::Check> check,
                                            const std::vector<std::shared_ptr<sales::Discount>>& discounts)>;
  static GuestBlock& guestOfTheCheckBlock();

 private:
  void _build();
  QWidget* _buildDiscounts(QWidget* parent, const std::vector<std::shared_ptr<sales::Discount>>& discounts);
  QWidget* _buildTablePicker(QWidget* parent);
  QWidget* _buildStaffPicker(QWidget* parent);
  QWidget* _buildMoveSection(QWidget* parent);
  QWidget* buildCheckPositionsSelection(QWidget* parent);
  QWidget* _buildMoveButtonRow(QWidget* parent);

  QPointer<CurrentCheckWidget> _editor;
  std::shared_ptr<sales::Check> _check;
  QWidget* _content = nullptr;
};

void registerCheckPanelParts();

}  // namespace zelmora::ui
