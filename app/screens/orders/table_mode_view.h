#pragma once
// Table mode of the orders page: the row of halls over the tables of the
// current hall. The table area takes dropped tables (the tiles store where
// they landed); the red bin shown while a table is dragged deletes the one
// dropped on it. Cash-desk administrators get "+ ЗАЛ" and "+ СТОЛ".
//
// Tiles are kept per table id: a refresh after a change of the state gives
// each tile its new facts, and only tiles whose facts changed repaint.

#include "records/sales_fwd.h"
#include "screens/orders/table_tile_facts.h"
#include "state/app_state_model_fwd.h"
#include "utils/task_fwd.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace zelmora::ui {

class GuestHallWidget;
class GuestTableWidget;

class TableModeView final : public QWidget {
  Q_OBJECT

 public:
  using TablePtr = std::shared_ptr<sales::GuestTable>;

  explicit TableModeView(AppStateModel& model, QWidget* parent = nullptr);
  ~TableModeView() override;

  // Reads the halls, the current hall's tables, their open checks and
  // reservations and the rights afresh.
  void refresh();

  // The next reservation's mark of a table (none: no mark). Set by the orders page.
  void setReservationMarks(std::function<std::optional<ReservationMark>(const sales::GuestTable&)> marks) {
    _marks = std::move(marks);
  }
  // A tap on a reservation mark.
  void setMarkTapped(std::function<void(const QString& reservationId)> onTap) { _markTapped = std::move(onTap); }

  bool tablesDragging() const { return _dragging; }
  QWidget* tableArea() const { return _area; }
  QWidget* hallRow() const { return _hallRowContent; }
  QList<GuestHallWidget*> hallTabs() const { return _hallTabs; }
  QPushButton* addHallButton() const;
  QPushButton* addTableButton() const;  // null when none is shown
  QPushButton* removeArea() const;      // null unless a table is dragged
  QLabel* emptyText() const;            // null when tables are shown
  GuestTableWidget* tile(const QString& tableId) const { return _tiles.value(tableId); }
  const QHash<QString, GuestTableWidget*>& tiles() const { return _tiles; }
  // Tiles made since the view was created.
  int tilesCreated() const { return _tilesCreated; }

  // Removes the table from the plan at once, then deletes it in the cloud.
  QCoro::Task<void> deleteTable(QString tableId);
  void openAddHallSheet();
  void openAddTableSheet();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildHallRow(bool kassaAdmin);
  void refreshTiles(bool kassaAdmin, bool phone);
  void placeOverlays();
  void setDragging(bool dragging);
  bool isPhone() const;

  AppStateModel& _model;
  QScrollArea* _hallScroll;
  QWidget* _hallRowContent;
  QHBoxLayout* _hallRow;
  QLabel* _hallLabel;
  QList<GuestHallWidget*> _hallTabs;
  QPushButton* _addHall;
  QWidget* _area;
  QLabel* _empty;
  QPushButton* _addTable;
  QPushButton* _bin;
  QHash<QString, GuestTableWidget*> _tiles;
  QStringList _tileOrder;
  QStringList _hallKeys;
  bool _dragging = false;
  bool _emptyState = false;
  int _tilesCreated = 0;
  std::function<std::optional<ReservationMark>(const sales::GuestTable&)> _marks;
  std::function<void(const QString&)> _markTapped;
};

}  // namespace zelmora::ui
