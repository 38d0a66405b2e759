#pragma once
// One organization's day of reservations as a grid: a row per table, 24 hour
// columns of 90 pixels, overlapping reservations packed into lanes, a red
// line at the venue's current time. Painted by hand: rows, lanes and block
// geometry are worked out when the inputs change, and a paint draws only
// what lies in the exposed part. The header follows the rows' horizontal
// scroll and stays pinned under the list's top bar while its rows scroll by.
// A long press on an hour picks a slot for a new reservation, taps widen or
// narrow it (the list decides), a tap on a block opens the reservation.

#include "records/sales_fwd.h"
#include "services/reservations/reservation_timeline_layout.h"
#include "state/app_state_model_fwd.h"
#include "utils/clock.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QPointer>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollBar;

namespace zelmora::ui {

struct ReservationsTimelineInputs {
  reservations::VenueDay day;
  QString organizationId;
  std::optional<QString> hallId;
  std::vector<std::shared_ptr<sales::Reservation>> reservations;
  std::function<void(std::shared_ptr<sales::Reservation>)> onOpen;
  std::optional<reservations::TimelineSlot> selection;
  // The list's slot rules; none: slot picking is off for this timeline.
  std::function<void(std::shared_ptr<sales::GuestTable> table, DateTime slotStart, bool extend)> onSlotPick;
};

class ReservationsTimeline final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int scrollBarHeight = 10;

  ReservationsTimeline(AppStateModel& model, ReservationsTimelineInputs inputs, QWidget* parent = nullptr);
  ~ReservationsTimeline() override;

  const ReservationsTimelineInputs& inputs() const { return _inputs; }
  // New reservations, hall or slot action: rows and lanes are worked out again.
  void setInputs(ReservationsTimelineInputs inputs);
  // The list's selection changed: only the selection box moves.
  void setSelection(std::optional<reservations::TimelineSlot> selection);
  // Colours of due reservations and the current-time line, read again (the list's repaints, the app's notices).
  void refresh();
  // The state's tables or halls changed: rows are worked out again.
  void rebuildRows();
  // A notice of the app: rows again when its tables or halls are other lists, else only the colours.
  void stateChanged();
  // Where the list's visible top (under its top bar) lies in this widget's coordinates.
  void setPinnedTop(double y);
  double headerTop() const;

  // Horizontal scroll of the hours.
  double scrollOffset() const;
  void setScrollOffset(double offset);
  double maxScrollOffset() const;
  double hoursViewportWidth() const;
  QScrollBar* scrollBar() const { return _scrollBar; }
  // After the first frame: a today's timeline centres the venue's current time.
  void centreOnNow();

  // ---- What tests and benchmarks read ----
  struct Block {
    reservations::TimelineBlock geometry;
    QRectF rect;  // in content coordinates: x over the day's hours, y from the top of the rows
    QColor colour;
    bool due = false;
    QString title;
    QString detail;  // the time text and the guests
    // The texts as drawn, cut to the block's width and laid out by the first
    // frame that shows the block: later frames only place them.
    QStaticText shownTitle;
    QStaticText shownDetail;
    bool textsLaidOut = false;
    bool detailShownForDue = false;
  };
  struct Row {
    reservations::TimelineRow row;
    QStaticText shownLabel;
    bool labelLaidOut = false;
    QString tooltip;
    bool takesSlots = false;
    std::vector<Block> blocks;
  };
  const std::vector<Row>& rows() const { return _rows; }
  double laneHeight() const { return _laneHeight; }
  std::optional<double> nowPosition() const { return _nowPosition; }
  // The block under a point of this widget, or none.
  const Block* blockAt(QPointF point) const;
  // The text a hover at a point shows (a block's, a row label's), empty for none.
  QString tooltipAt(QPointF point) const;
  QString blockTooltip(const Block& block) const;
  // The centre of an hour cell of the row of that key, in this widget's coordinates (none: no such row).
  std::optional<QPointF> hourCentre(const std::optional<QString>& rowKey, int hour) const;
  int rowBuildCount() const { return _rowBuilds; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildRows();
  void buildBlockTexts(Block& block) const;
  void layOutTexts(Block& block) const;
  void updateScrollRange();
  void onLongPress();
  // The row under a widget y (rows' own coordinates), or none.
  const Row* rowAtY(double y) const;
  double rowsTop() const { return reservations::timeline::headerHeight; }
  double rowsHeight() const;

  AppStateModel& _model;
  ReservationsTimelineInputs _inputs;
  std::vector<Row> _rows;
  double _laneHeight = reservations::timeline::baseLaneHeight;
  bool _dark = false;
  std::optional<double> _nowPosition;
  double _pinnedTop = 0;
  QScrollBar* _scrollBar = nullptr;
  QFont _labelFont, _titleFont, _detailFont, _headerFont;

  // The finger's press: a long press picks a slot, a move scrolls, a lift taps.
  // The opening offset waits for the real width (the range depends on it); the first frame then centres on now.
  std::optional<double> _pendingOffset;
  bool _framePainted = false;
  const void* _tablesSeen = nullptr;
  std::size_t _tablesCount = 0;
  const void* _hallsSeen = nullptr;
  std::size_t _hallsCount = 0;

  bool _pressed = false;
  bool _dragging = false;
  bool _longPressed = false;
  QPointF _pressPoint;
  double _pressOffset = 0;
  int _pressListValue = 0;
  ClockTimer _longPressTimer;
  int _rowBuilds = 0;
};

}  // namespace zelmora::ui
