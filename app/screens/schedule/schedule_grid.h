#pragma once
// The schedule grid: one row per day, one column per staff member, with the
// member names as a sticky header row and the dates as a sticky column.
// Cells are painted by `TableCell`, the grid's delegate, from the days'
// staff-shift maps; a toggle repaints one cell. Taps and long presses are
// reported with the cell's row and column.

#include "components/cover_image_loader.h"
#include "records/schedule_item.h"
#include "utils/clock.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

namespace zelmora::sales {
class CookingPlace;
class Organization;
class StaffMember;
}  // namespace zelmora::sales

namespace zelmora::ui {

// The cooking places' icons, fetched through the terminal's image cache and
// faded in over 300 ms once decoded.
class ScheduleIconImages final : public CoverImageLoader {
  Q_OBJECT

 public:
  static constexpr int kSide = 40;
  static constexpr qint64 kFadeMs = 300;
  explicit ScheduleIconImages(QObject* parent = nullptr);
  // 0 to 1: how far the icon has faded in at `nowMs`.
  double opacity(const QString& url, qint64 nowMs) const;
  bool fading(qint64 nowMs) const;

 protected:
  void stored(const QString& url) override;

 private:
  QHash<QString, qint64> _readyAt;
};

inline constexpr int scheduleDateColumnWidth = 45;
inline constexpr int scheduleHeaderHeight = 50;
inline constexpr int scheduleRowHeight = 56;
inline constexpr int scheduleRoleColumnWidth = 110;
inline constexpr int scheduleLongPressMs = 500;

// What the grid paints; the page fills it from the state at each load and repaint.
struct ScheduleGridData {
  staff::ScheduleList days;
  std::vector<std::shared_ptr<sales::StaffMember>> columns;
  int columnWidth = scheduleRoleColumnWidth;
  QDate today;
  bool dark = false;
  QLocale locale;
  QString vacationText;  // "ОТПУСК" in the interface language
  std::function<std::shared_ptr<sales::Organization>(const QString&)> organization;
  std::function<QString(const QString&)> organizationName;
  std::function<std::shared_ptr<sales::CookingPlace>(const QString&)> cookingPlace;
};

// What one cell shows, read from its day's entry.
struct ScheduleCellContent {
  bool empty = true;
  QString topLine;  // the times or the leave text
  QString venueName;
  bool leader = false;
  QString iconLink;
  std::optional<QColor> background;
  bool lightText = false;  // white on a venue colour or on leave
};
ScheduleCellContent scheduleCellContent(const ScheduleGridData& data, const staff::ScheduleItem& day,
                                        const QString& staffId);

class ScheduleGridModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ScheduleGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  void setGridData(ScheduleGridData data);
  const ScheduleGridData& gridData() const { return _data; }
  // One cell changed (a selection toggle).
  void cellChanged(int row, int column);
  // Every cell's content changed, the rows and columns stayed.
  void contentChanged();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  bool isToday(int row) const;

 private:
  ScheduleGridData _data;
};

// `TableCell`: today's row, the grid lines, the content box or the dashed pencil of a selected cell.
class TableCell final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  TableCell(ScheduleIconImages* images, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  static void paintGridLines(QPainter& p, const QRect& r, bool firstRow, bool firstColumn, bool today, bool dark);
  static void paintSelected(QPainter& p, const QRect& r);

 private:
  QPointer<ScheduleIconImages> _images;
};

class ScheduleHeader final : public QHeaderView {
  Q_OBJECT

 public:
  ScheduleHeader(Qt::Orientation orientation, QWidget* parent = nullptr) : QHeaderView(orientation, parent) {}

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

class ScheduleGridView final : public QTableView {
  Q_OBJECT

 public:
  explicit ScheduleGridView(QWidget* parent = nullptr);
  ~ScheduleGridView() override;
  ScheduleGridModel* gridModel() const { return _model; }
  // New data: rows, columns and sizes.
  void setGridData(ScheduleGridData data);
  // Scrolls so that `row` is the top row, also once the grid has its size
  // (until the user scrolls).
  void scrollToRow(int row);
  int topRow() const;
  // The cell's rectangle in the viewport.
  QRect cellRect(int row, int column) const { return visualRect(_model->index(row, column)); }
  ScheduleIconImages* images() const { return _images; }

 Q_SIGNALS:
  void cellTapped(int row, int column);
  void cellLongPressed(int row, int column);

 protected:
  bool viewportEvent(QEvent* event) override;
  void updateGeometries() override;

 private:
  void _iconReady(const QString& url);

  ScheduleGridModel* _model;
  ScheduleIconImages* _images;
  ClockTimer _pressTimer;
  ClockTimer _fadeTimer;
  QPoint _pressAt;
  QModelIndex _pressed;
  bool _longPressed = false;
  bool _moved = false;
  QColor _background;
  int _pendingTopRow = -1;
};

}  // namespace zelmora::ui
