#pragma once
// The card of one warehouse on the leftovers page: its name, and once opened
// the latest leftovers report as a count block of the four stock levels
// (which doubles as a filter) over a table of the ingredients or the
// preparations, whose rows open the item's moves of the report's day.
//
// The card keeps its report, kind, filter and open rows while the page lists
// it; open rows, their loads and their moves are kept by item, so moves only
// ever show under the item they were loaded for, whatever the kind or a newer
// report lists at that row.

#include "components/stock/stock_document_card.h"
#include "records/warehouse.h"
#include "services/stock/leftover_levels.h"
#include "services/stock/warehouse_report.h"
#include "state/app_state_model_fwd.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelmora::stock {
class WarehousesRepository;
}

namespace zelmora::ui {

class LoadingWidget;
class SegmentedControl;
class WarehouseLeftoversWidget;

// The table of a card, painted row by row: only the rows in the exposed part
// are drawn, so a report of thousands of entries costs what the screen shows.
class LeftoversTable final : public QWidget {
  Q_OBJECT

 public:
  enum class RowKind { Item, Loading, NoMoves, Move };
  struct Row {
    RowKind kind = RowKind::Item;
    int position = 0;              // in the current kind's list
    const Json* entry = nullptr;   // the report entry (every kind of row)
    const Json* move = nullptr;    // Move rows
    bool expanded = false;         // Item rows
  };
  static constexpr int headerHeight = 34;
  static constexpr int itemHeight = 46;
  static constexpr int subRowHeight = 34;
  static constexpr int moveHeight = 42;

  LeftoversTable(WarehouseLeftoversWidget& card, QWidget* parent = nullptr);
  void setRows(std::vector<Row> rows);
  const std::vector<Row>& rows() const { return _rows; }
  // The cells of a row as shown (tests read them): name, start, now, in
  // preparations for items; title and value for moves; the text of the others.
  QStringList cells(std::size_t row) const;
  // The colour of a row's pill (items) or text (moves).
  QColor rowColor(std::size_t row) const;
  // The row's open button, in table coordinates (items only).
  QRect chevronRect(std::size_t row) const;
  QRect rowRect(std::size_t row) const;
  // Which row starts at `position` in the list, or none.
  std::optional<std::size_t> itemRowOf(int position) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeSpinners();
  std::vector<int> columnEdges() const;

  WarehouseLeftoversWidget& _card;
  std::vector<Row> _rows;
  std::vector<int> _tops;  // y of each row; the header sits above the first
  int _height = headerHeight;
  std::vector<QPointer<LoadingWidget>> _spinners;
};

// One column of the count block: the label over a pill that filters by its level.
class LeftoverLevelPill final : public QWidget {
  Q_OBJECT

 public:
  LeftoverLevelPill(stock::LeftoverLevel level, QWidget* parent = nullptr);
  void setValue(stock::LeftoverLevelCount count, bool active, bool dark);
  stock::LeftoverLevel level() const { return _level; }
  QString labelText() const;
  QString pillText() const { return _text; }
  bool active() const { return _active; }
  QPushButton* button() const { return _button; }
  std::function<void()> onTap;

 private:
  stock::LeftoverLevel _level;
  QLabel* _label;
  QPushButton* _button;
  QString _text;
  bool _active = false;
};

class WarehouseLeftoversWidget final : public StockCardShell {
  Q_OBJECT

 public:
  struct Inputs {
    std::shared_ptr<stock::Warehouse> warehouse;
    QString searchText;
    std::optional<QString> openWarehouseId;
    std::function<void(const QString& warehouseId)> toggle;
  };

  WarehouseLeftoversWidget(AppStateModel& model, Inputs inputs, QWidget* parent = nullptr);
  ~WarehouseLeftoversWidget() override;

  // The page's repaint.
  void setInputs(Inputs inputs);
  const Inputs& inputs() const { return _inputs; }
  bool isOpen() const;

  // The header's tap: asks the page to open or close the card; an opening reloads the report.
  void expandWarehouse();
  // The kind switch ("ingredient" or "preparation"); ignored while loading.
  void setKind(const QString& kind);
  // A pill's tap: its level becomes the filter, or clears it when it was the filter.
  void tapFilter(stock::LeftoverLevel level);
  // A row's open button (position in the current kind's list).
  void expandRow(int position);
  bool isRowExpanded(int position) const;
  // Entries of the current kind that pass the search and the filter.
  int getFilteredItemsAmount() const;

  const Json& report() const { return _report; }
  bool loading() const { return _loading; }
  const QString& kind() const { return _kind; }
  std::optional<stock::LeftoverLevel> filter() const { return _filter; }
  bool rowLoading(int position) const;
  int reportLoads() const { return _reportLoads; }
  int moveLoads() const { return _moveLoads; }

  QWidget* header() const { return _header; }
  QLabel* nameLabel() const { return _name; }
  SegmentedControl* kindSwitch() const { return _kindSwitch; }
  LoadingWidget* headerSpinner() const { return _spinner; }
  const std::vector<LeftoverLevelPill*>& levelPills() const { return _pills; }
  LeftoversTable* table() const { return _table; }

  // What the table's rows show (read at its paint).
  AppStateModel& model() const { return _model; }
  stock::ReportKind reportKind() const;
  const Json* moves(int position) const;
  bool dark() const { return _dark; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoro::Task<void> _loadReport();
  QCoro::Task<void> _loadMoves(QString key, Json entry, Json forDate);
  void _repaint();
  void _rebuildTable();
  const Json* _currentList() const;
  QString _rowKey(int position) const;
  bool _passesSearchAndFilter(const Json& entry) const;

  AppStateModel& _model;
  Inputs _inputs;
  std::unique_ptr<stock::WarehousesRepository> _repository;
  Json _report;  // null until a report came
  bool _loading = false;
  QString _kind = QStringLiteral("ingredient");
  std::optional<stock::LeftoverLevel> _filter;
  // By "kind:item id" (or "kind:#position" for an entry without an id).
  std::set<QString> _expanded;
  std::set<QString> _loadingRows;
  std::map<QString, Json> _moves;
  bool _dark = false;
  int _reportLoads = 0;
  int _moveLoads = 0;

  QWidget* _header = nullptr;
  QLabel* _name = nullptr;
  LoadingWidget* _spinner = nullptr;
  SegmentedControl* _kindSwitch = nullptr;
  QWidget* _chevron = nullptr;
  QWidget* _body = nullptr;
  std::vector<LeftoverLevelPill*> _pills;
  LeftoversTable* _table = nullptr;
};

}  // namespace zelmora::ui
