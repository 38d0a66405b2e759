#pragma once
// The fiscal return sheet: the check's lines with a check box and a quantity
// each, under serving, guest and legal-entity headers, and the return button
// with the selected total. The return itself runs in FiscalReturnSheetState.

#include "components/screen.h"
#include "keyboard/keyboard_fwd.h"
#include "screens/fiscal_return/fiscal_return_sheet_state.h"

#include <map>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelmora::ui {
class LoadingButton;
}

namespace zelmora::fiscal_return {

class FiscalReturnSheet final : public ui::Screen {
  Q_OBJECT

 public:
  FiscalReturnSheet(AppStateModel& model, std::shared_ptr<sales::Check> check, FiscalFlowHooks hooks = {},
                    QWidget* parent = nullptr);
  ~FiscalReturnSheet() override;

  FiscalReturnSheetState& sheetState() const { return *_state; }

  // One row of a line, for tests.
  struct LineRow {
    std::shared_ptr<sales::Product> line;
    QWidget* row = nullptr;
    QCheckBox* check = nullptr;
    keyboard::KeyboardTextController* quantity = nullptr;
    keyboard::VirtualKeyboardTextField* quantityField = nullptr;
    QLabel* times = nullptr;
    QPushButton* name = nullptr;
    QPushButton* plus = nullptr;
    QPushButton* minus = nullptr;
  };
  const std::vector<LineRow>& rows() const { return _rows; }
  const std::vector<QLabel*>& headers() const { return _headers; }
  ui::LoadingButton* returnButton() const { return _button; }
  QString returnButtonText() const;

  void toggle(const LineRow& row);
  void plus(const LineRow& row);
  void minus(const LineRow& row);
  void pressReturn();

 protected:
  void rebuild() override;

 private:
  void buildRows(QVBoxLayout* list);
  void updateQuantityText(const LineRow& row);
  void updateRow(const LineRow& row);
  // After a tap changed the row's selection or quantity.
  void showChangedRow(const LineRow& row);

  std::shared_ptr<FiscalReturnSheetState> _state;
  std::vector<LineRow> _rows;
  std::vector<QLabel*> _headers;
  ui::LoadingButton* _button = nullptr;
  QString _currency;
};

}  // namespace zelmora::fiscal_return
