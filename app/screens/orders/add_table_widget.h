#pragma once
// The sheet that adds a table to the current hall: a name, one of four shapes
// and one of three textures; the cloud creates the table, which joins the
// tables (and their local copy). The button stays disabled while the hall is
// not the current, known hall with an id.

#include "records/sales_fwd.h"
#include "screens/orders/floor_plan_add_sheet.h"

#include <QStringList>

#include <memory>

namespace zelmora::ui {

class SegmentedControl;

class AddTableWidget final : public FloorPlanAddSheet {
  Q_OBJECT

 public:
  static constexpr int sheetHeight = 430;
  static const QStringList& shapeTypes();     // "square", "circle", "longHorizontal", "longVertical"
  static const QStringList& textureColors();  // "oak", "dark_oak", "marble"

  AddTableWidget(AppStateModel& model, std::shared_ptr<sales::GuestHall> hall, QWidget* parent = nullptr);

  SegmentedControl* shapeControl() const { return _shapes; }
  SegmentedControl* textureControl() const { return _textures; }
  int shapeIndex() const { return _shape; }
  int textureIndex() const { return _texture; }
  bool canConfirm() const;

  QCoro::Task<void> confirm() override;

 protected:
  void rebuild() override;

 private:
  // A choice among `control`'s segments, kept in `index`; refused while busy.
  void _choose(SegmentedControl* control, int& index, int chosen);

  std::shared_ptr<sales::GuestHall> _hall;
  SegmentedControl* _shapes;
  SegmentedControl* _textures;
  int _shape = 0;
  int _texture = 0;
};

}  // namespace zelmora::ui
