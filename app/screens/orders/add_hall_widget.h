#pragma once
// The sheet that adds a hall: a name, then the cloud creates the hall, which
// joins the halls and becomes the current hall. A failure keeps the sheet
// open with the typed name.

#include "screens/orders/floor_plan_add_sheet.h"

namespace zelmora::ui {

class AddHallWidget final : public FloorPlanAddSheet {
  Q_OBJECT

 public:
  static constexpr int sheetHeight = 370;
  explicit AddHallWidget(AppStateModel& model, QWidget* parent = nullptr);

  bool nameValid() const { return _nameValid; }

  QCoro::Task<void> confirm() override;

 protected:
  void rebuild() override;
};

}  // namespace zelmora::ui
