/*
 * Paints one day of reservations as a grid of rows and hours, and turns presses, drags and the
 * wheel into opening a reservation, picking a slot or scrolling sideways. buildRows() turns the
 * inputs into rows and blocks with fixed rectangles, refresh() adds what the clock and theme
 * change, and paintEvent() draws from that cache, laying out texts when they first come into view.
 * The hours move with the widget's own scroll bar, while vertical scrolling is left to a
 * surrounding scroll area. Block rectangles ignore the name column, the scroll offset and the top
 * of the rows, so painting and hit testing must apply the same shifts.
 */
#include "screens/reservations/reservations_timeline.h"

#include "components/reservations/reservation_card_rules.h"
#include "components/text_scale.h"
#include "components/theme.h"
#include "l10n/localization.h"
#include "records/organization.h"
#include "records/reservation.h"
#include "state/app_state_model.h"
#include "utils/sales_report_time.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace zelmora::ui {

namespace {

namespace tl = reservations::timeline;

const QColor kNowRed = theme::red;
const QColor kGridLight = theme::divider;
const QColor kGridDark = theme::glint(0x33);
// The distance in px beyond which a press can become a drag, and also the farthest a release may
// lie from its press and still be a tap.
constexpr int kDragSlop = 10;

// Pads to two digits, so 7 becomes "07".
QString two(int n) { return QString::number(n).rightJustified(2, u'0'); }

// Expects a time already moved to the venue's zone; nothing is converted here.
QString hhmm(const DateTime& wall) { return two(wall.hour()) + u':' + two(wall.minute()); }
QString ddMMyyHHmm(const DateTime& wall) {
  // The year keeps its last two digits, padded again, so 2005 ends as "05".
  return two(wall.day()) + u'.' + two(wall.month()) + u'.' + two(wall.year() % 100) + u' ' + hhmm(wall);
}

QStaticText laidOut(const QString& text, const QFont& font) {
  QStaticText shown(text);
  // Guest names are typed text: as plain text, characters that look like markup are drawn as they
  // are.
  shown.setTextFormat(Qt::PlainText);
  shown.setPerformanceHint(QStaticText::AggressiveCaching);
  // Lays the text out now for this font; the painter has to be set to the same font when drawing,
  // or the layout is done again.
  shown.prepare(QTransform(), font);
  return shown;
}

// Where a block's texts start after its colour bar, and the warning mark of a due one.
constexpr double kBlockTextLeft = 8;
// A 9 px triangle and a 3 px gap. The text layout reserves this width and the painting shifts by
// it, so both must use the same constant.
constexpr double kDueMarkWidth = 9 + 3;

// A scroll area around the timeline: the list's, whose vertical position a long press must not have moved.
QScrollArea* enclosingScrollArea(const QWidget* w) {
  // Starts at the parent and takes the nearest scroll area; without one the result is null and the
  // callers leave out their scroll check.
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) return area;
  return nullptr;
}

}  // namespace

ReservationsTimeline::ReservationsTimeline(AppStateModel& model, ReservationsTimelineInputs inputs, QWidget* parent)
    : QWidget(parent), _model(model), _inputs(std::move(inputs)) {
  setObjectName(QStringLiteral("reservationsTimeline"));
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  // Move events therefore arrive only while a button is held down.
  setMouseTracking(false);
  _labelFont = theme::font(13, QFont::DemiBold);
  _titleFont = theme::font(12, QFont::DemiBold);
  _detailFont = theme::font(11);
  _headerFont = theme::font(11);
  _scrollBar = new QScrollBar(Qt::Horizontal, this);
  _scrollBar->setObjectName(QStringLiteral("timelineScrollBar"));
  _scrollBar->setSingleStep(int(tl::hourWidth / 3));
  _scrollBar->setPageStep(int(tl::hourWidth * 4));
  // The hours are painted and not child widgets, so moving the bar shows nothing until the widget
  // repaints.
  connect(_scrollBar, &QScrollBar::valueChanged, this, [this] { update(); });
  buildRows();
  // Held as pending because the widget may not have its final width yet; updateScrollRange()
  // applies it again on each resize until the first frame is painted.
  _pendingOffset = reservations::initialTimelineOffset(_inputs.reservations, _inputs.day);
  updateScrollRange();
}

ReservationsTimeline::~ReservationsTimeline() = default;

// Once a frame has been painted the scroll position survives new inputs, apart from being limited
// to the new range.
void ReservationsTimeline::setInputs(ReservationsTimelineInputs inputs) {
  _inputs = std::move(inputs);
  buildRows();
  updateScrollRange();
  update();
}

void ReservationsTimeline::setSelection(std::optional<reservations::TimelineSlot> selection) {
  // Rows do not depend on the selection, so a repaint is enough and the cache stays.
  _inputs.selection = std::move(selection);
  update();
}

// For when the inputs are the same but what the rows were made from has changed: the tables, the
// halls or the language.
void ReservationsTimeline::rebuildRows() {
  buildRows();
  updateScrollRange();
  update();
}

// Tells a new list of tables or halls by its address and length, without comparing records. Only
// then are the rows rebuilt; otherwise just the due marks, colours and current time are brought up
// to date.
void ReservationsTimeline::stateChanged() {
  const auto& tables = _model.getTables();
  const auto& halls = _model.allHalls();
  if (tables.data() != _tablesSeen || tables.size() != _tablesCount || halls.data() != _hallsSeen ||
      halls.size() != _hallsCount)
    rebuildRows();
  else
    refresh();
}

double ReservationsTimeline::rowsHeight() const {
  // Rows are stacked in order, so the bottom of the last one is the height of them all.
  return _rows.empty() ? 0.0 : _rows.back().row.top + _rows.back().row.height;
}

QSize ReservationsTimeline::sizeHint() const {
  // The width asked for is that of the whole day, though a narrower widget works by scrolling. The
  // height is rounded up so that the last row is not cut, with the scroll bar below it.
  return QSize(int(tl::nameColumnWidth + tl::dayWidth), int(std::ceil(rowsTop() + rowsHeight())) + scrollBarHeight);
}

// Makes the whole cache anew from the inputs and the model. The addresses and sizes noted first
// are what stateChanged() later compares against, so they must belong to the same lists the rows
// are built from.
void ReservationsTimeline::buildRows() {
  ++_rowBuilds;
  _tablesSeen = _model.getTables().data();
  _tablesCount = _model.getTables().size();
  _hallsSeen = _model.allHalls().data();
  _hallsCount = _model.allHalls().size();
  // Lanes grow with the text size: a factor of 1.5 makes them half as tall again, so both lines of
  // text still fit.
  _laneHeight = tl::baseLaneHeight * theme::textScaleFactor();
  const auto& t = l10n::l10n(this);
  reservations::TimelineRowsInput in;
  in.day = _inputs.day;
  in.organizationId = _inputs.organizationId;
  in.hallId = _inputs.hallId;
  in.reservations = _inputs.reservations;
  in.tables = &_model.getTables();
  in.halls = &_model.allHalls();
  in.ordersLabel = t.terminal22ac8458d7();   // "Заказы"
  in.noTableLabel = t.terminalfe240dd316();  // "Без стола"
  in.laneHeight = _laneHeight;
  std::vector<reservations::TimelineRow> rows = reservations::buildTimelineRows(in);

  _rows.clear();
  _rows.reserve(rows.size());
  // Without a handler for slots no row takes them, and the table lookups below are skipped.
  const bool slotsOn = bool(_inputs.onSlotPick);
  for (auto& r : rows) {
    Row row;
    row.tooltip = r.hallName.isEmpty() ? r.label : r.label + QStringLiteral(" · ") + r.hallName;
    // Slots only on a table the state lists for this organization (the last match of the key).
    if (slotsOn && r.key && !r.ordersRow) {
      const auto table = _model.getTableById(*r.key);
      row.takesSlots = table && table->organizationId == _inputs.organizationId;
      // Replaces the row's table with the record that passed the check, so a tap hands out that
      // one.
      if (row.takesSlots) r.table = table;
    }
    row.blocks.reserve(r.blocks.size());
    for (const auto& g : r.blocks) {
      Block b;
      b.geometry = g;
      // The y counts from the top of the rows. With a row at 100, lanes of 40, an inset of 3 and
      // lane 1, the block starts at 100 + 40 + 3 = 143 and is 40 - 6 = 34 high.
      b.rect = QRectF(g.left, r.top + g.lane * _laneHeight + tl::blockInset, g.width, _laneHeight - 2 * tl::blockInset);
      buildBlockTexts(b);
      row.blocks.push_back(std::move(b));
    }
    // Moved only now, because the loop above still reads the row's top and blocks.
    row.row = std::move(r);
    _rows.push_back(std::move(row));
  }
  // New blocks have neither a due mark nor a colour until this has run.
  refresh();
  // The number of rows and lanes decides the height, so a surrounding scroll area learns of it
  // here.
  setFixedHeight(sizeHint().height());
}

void ReservationsTimeline::buildBlockTexts(Block& b) const {
  const auto& t = l10n::l10n(this);
  const sales::Reservation& r = *b.geometry.reservation;
  const auto& zone = _inputs.day.zone;
  // The title is the first of these that is present: name, phone, reservation number, a general
  // word for a guest. A name made only of spaces is passed over.
  if (r.guestName && !r.guestName->trimmed().isEmpty()) b.title = *r.guestName;
  else if (r.guestPhone && !r.guestPhone->isEmpty()) b.title = *r.guestPhone;
  else if (r.reservationNumber && !r.reservationNumber->isEmpty()) b.title = *r.reservationNumber;
  else b.title = t.terminal75f0b58e4f();  // "Гость"
  // Stored times are converted to the venue's zone, so the text agrees with the hours of the grid.
  const DateTime start = salesReportTime(r.startDateTime, zone);
  const std::optional<DateTime> end =
      r.endDateTime ? std::optional<DateTime>(salesReportTime(*r.endDateTime, zone)) : std::nullopt;
  b.detail = hhmm(start);
  // A stay from 18:00 to 20:30 reads "18:00–20:30"; without an end only "18:00" is shown.
  if (end) b.detail += QChar(0x2013) + hhmm(*end);
  if (r.guestCount) b.detail += t.terminal7783fbdebe(QString::number(*r.guestCount));  // " · {0} гостей"
}

// Cuts both texts to the block's width and keeps them ready to draw. It is called from painting,
// so a block that never comes into view costs no text layout.
void ReservationsTimeline::layOutTexts(Block& b) const {
  b.textsLaidOut = true;
  // Notes which state the time text was cut for, so refresh() can tell when the warning mark comes
  // or goes.
  b.detailShownForDue = b.due;
  // The 12 px are the 8 px before the text and 4 px after it.
  b.shownTitle = laidOut(QFontMetricsF(_titleFont).elidedText(b.title, Qt::ElideRight, b.rect.width() - 12), _titleFont);
  // A due block 100 px wide leaves 100 - 4 - 8 - 12 = 76 px, one that is not due 88 px. The floor
  // of 0 covers blocks narrower than that.
  const double width = std::max(0.0, b.rect.width() - 4 - kBlockTextLeft - (b.due ? kDueMarkWidth : 0.0));
  b.shownDetail = laidOut(QFontMetricsF(_detailFont).elidedText(b.detail, Qt::ElideRight, width), _detailFont);
}

// Brings up to date what can change without new rows: theme, current time, due marks and colours.
// It visits each block, in view or not, so it only sets flags and leaves text layout to painting.
void ReservationsTimeline::refresh() {
  _dark = theme::isDarkMode();
  const DateTime now = appClock().nowUtc();
  // Stays empty when the current time has no place on the shown day, and then no line is drawn.
  _nowPosition = reservations::currentTimePosition(now, _inputs.day);
  for (Row& row : _rows) {
    for (Block& b : row.blocks) {
      const sales::Reservation& r = *b.geometry.reservation;
      b.due = _model.reservationIsDue(r);
      b.colour = reservation_card::cardColour(r, b.due);
      // The warning mark takes room from the time text.
      if (b.due != b.detailShownForDue) b.textsLaidOut = false;
    }
  }
  update();
}

void ReservationsTimeline::setPinnedTop(double y) {
  // A smaller step is ignored without being stored, so slow movement adds up until it reaches half
  // a pixel.
  if (std::abs(y - _pinnedTop) < 0.5) return;
  const double before = headerTop();
  _pinnedTop = y;
  // Compares the limited positions: a scroll past either end changes y but not the header, and
  // needs no repaint.
  if (std::abs(headerTop() - before) >= 0.5) update();
}

double ReservationsTimeline::headerTop() const {
  // The header stops at the end of the rows: with their bottom at 600 and a header of 40 it goes
  // no lower than 560.
  const double most = std::max(0.0, rowsTop() + rowsHeight() - tl::headerHeight);
  return std::clamp(_pinnedTop, 0.0, most);
}

double ReservationsTimeline::hoursViewportWidth() const { return std::max(0.0, width() - tl::nameColumnWidth); }
// Zero when the whole day fits beside the name column, so nothing scrolls.
double ReservationsTimeline::maxScrollOffset() const { return std::max(0.0, tl::dayWidth - hoursViewportWidth()); }
double ReservationsTimeline::scrollOffset() const { return _scrollBar->value(); }
void ReservationsTimeline::setScrollOffset(double offset) {
  // After the first frame an offset set by anyone replaces the pending one. Before it the pending
  // value is kept, because a further resize may still change how far the hours can scroll.
  if (_framePainted) _pendingOffset.reset();
  _scrollBar->setValue(int(std::lround(std::clamp(offset, 0.0, maxScrollOffset()))));
}

// Has to run after each change of width or height, as the range, the page step and the bar's place
// all follow from them.
void ReservationsTimeline::updateScrollRange() {
  _scrollBar->setRange(0, int(std::ceil(maxScrollOffset())));
  // One page is the width of the visible hours, and at least 1 even when the name column leaves no
  // room.
  _scrollBar->setPageStep(std::max(1, int(hoursViewportWidth())));
  _scrollBar->setGeometry(int(tl::nameColumnWidth), height() - scrollBarHeight, int(hoursViewportWidth()),
                          scrollBarHeight);
  // Applied again from the original value, so an offset limited by an early width is not lost when
  // the final width arrives.
  if (_pendingOffset) setScrollOffset(*_pendingOffset);
}

void ReservationsTimeline::resizeEvent(QResizeEvent*) { updateScrollRange(); }

void ReservationsTimeline::centreOnNow() {
  const auto now = reservations::currentTimePosition(appClock().nowUtc(), _inputs.day);
  // On a day without a current time the offset is left where it was.
  if (!now) return;
  setScrollOffset(reservations::centredTimelineOffset(*now, hoursViewportWidth(), maxScrollOffset()));
}

const ReservationsTimeline::Row* ReservationsTimeline::rowAtY(double y) const {
  const double inRows = y - rowsTop();
  if (inRows < 0) return nullptr;
  // Finds the first row whose bottom lies below y, which relies on the rows being in order. With
  // bottoms at 50 and 100, y 49 gives the first row, y 50 the second and y 100 none.
  auto it = std::upper_bound(_rows.begin(), _rows.end(), inRows,
                             [](double v, const Row& r) { return v < r.row.top + r.row.height; });
  return it == _rows.end() ? nullptr : &*it;
}

const ReservationsTimeline::Block* ReservationsTimeline::blockAt(QPointF p) const {
  // The pinned header covers the rows beneath it, so a point on it or on the name column hits no
  // block.
  if (p.x() < tl::nameColumnWidth || p.y() < headerTop() + tl::headerHeight) return nullptr;
  const Row* row = rowAtY(p.y());
  if (!row) return nullptr;
  // Takes the point into the blocks' coordinates: 30 px right of the name column with the hours
  // scrolled by 200 is x 230.
  const QPointF content(p.x() - tl::nameColumnWidth + scrollOffset(), p.y() - rowsTop());
  // Later blocks are drawn over earlier ones: the topmost wins.
  for (auto it = row->blocks.rbegin(); it != row->blocks.rend(); ++it)
    if (it->rect.contains(content)) return &*it;
  return nullptr;
}

QString ReservationsTimeline::blockTooltip(const Block& b) const {
  // Made on hover only: the 30 s refresh of a busy day would rebuild thousands.
  const auto& t = l10n::l10n(this);
  const sales::Reservation& r = *b.geometry.reservation;
  const auto& zone = _inputs.day.zone;
  // Unlike the block's short line this gives full dates, so a stay past midnight can be read
  // correctly.
  QString tip = b.title + u'\n' + ddMMyyHHmm(salesReportTime(r.startDateTime, zone));
  if (r.endDateTime) tip += QStringLiteral(" — ") + ddMMyyHHmm(salesReportTime(*r.endDateTime, zone));
  else if (!r.isOrder()) tip += t.terminal2954a51467();  // " · Конец не указан"
  if (r.guestPhone && !r.guestPhone->isEmpty()) tip += u'\n' + *r.guestPhone;
  const QString status = reservation_card::statusName(t, r);
  tip += u'\n' + (r.guestCount ? t.terminaldc5e2e7691(QString::number(*r.guestCount), status)  // "{0} гостей · {1}"
                               : status);
  if (b.due) tip += r.isOrder() ? t.terminald4dc9eead7()   // "\nПора открыть чек"
                                : t.terminal4e908d2230();  // "\nПора посадить гостей"
  return tip;
}

QString ReservationsTimeline::tooltipAt(QPointF p) const {
  // A block comes first, then the row's own tip in the name column below the header. Elsewhere the
  // result is empty, which makes event() hide the tip.
  if (const Block* b = blockAt(p)) return blockTooltip(*b);
  if (p.x() < tl::nameColumnWidth && p.y() >= headerTop() + tl::headerHeight)
    if (const Row* row = rowAtY(p.y())) return row->tooltip;
  return {};
}

// Gives the middle of an hour cell in the row's first lane: hour 18 lies 18.5 hour widths after
// the name column, less the scroll offset. The point may be outside the widget when that hour is
// scrolled away.
std::optional<QPointF> ReservationsTimeline::hourCentre(const std::optional<QString>& rowKey, int hour) const {
  for (const Row& row : _rows)
    if (row.row.key == rowKey)
      return QPointF(tl::nameColumnWidth + (hour + 0.5) * tl::hourWidth - scrollOffset(),
                     rowsTop() + row.row.top + std::min(row.row.height, _laneHeight) / 2);
  return std::nullopt;
}

// ---- Painting ----------------------------------------------------------------------------

void ReservationsTimeline::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF exposed = event->rect();
  const double w = width();
  const double nameW = tl::nameColumnWidth;
  const double hoursW = hoursViewportWidth();
  const double scroll = scrollOffset();
  const double rowsBottom = rowsTop() + rowsHeight();
  const QColor surface = _dark ? theme::darkSurface : theme::white;
  const QColor text = _dark ? theme::white : theme::black;
  const QColor grid = _dark ? kGridDark : kGridLight;

  // The body with rounded bottom corners.
  {
    QPainterPath body;
    body.addRoundedRect(QRectF(0, 0, w, rowsBottom), 12, 12);
    p.fillPath(body, surface);
  }

  // Only the rows in the exposed band.
  const double bandTop = std::max(exposed.top(), rowsTop());
  const double bandBottom = std::min(exposed.bottom() + 1, rowsBottom);
  // With hours 120 px wide, a scroll of 300 and 480 px in view, hours 2 to 6 are drawn, the cut
  // ones at both ends included. The limits keep the numbers within the day.
  const int firstHour = std::clamp(int(std::floor(scroll / tl::hourWidth)), 0, tl::hoursPerDay - 1);
  const int lastHour = std::clamp(int(std::floor((scroll + hoursW) / tl::hourWidth)), 0, tl::hoursPerDay - 1);
  if (bandTop < bandBottom && !_rows.empty()) {
    auto first = std::upper_bound(_rows.begin(), _rows.end(), bandTop - rowsTop(),
                                  [](double v, const Row& r) { return v < r.row.top + r.row.height; });
    const QRectF hoursClip(nameW, rowsTop(), hoursW, rowsHeight());
    const auto& sel = _inputs.selection;
    for (auto it = first; it != _rows.end(); ++it) {
      // Not const, because painting fills in the row's and blocks' laid out texts.
      Row& row = *it;
      const double top = rowsTop() + row.row.top;
      // Rows are in order from the top, so the ones after this lie below the band too.
      if (top > bandBottom) break;
      const double h = row.row.height;
      // The label column.
      p.setClipping(false);
      p.setPen(text);
      p.setFont(_labelFont);
      // The column's width and the font do not change, so the label is cut to size once for each
      // build of the rows.
      if (!row.labelLaidOut) {
        row.labelLaidOut = true;
        row.shownLabel =
            laidOut(QFontMetricsF(_labelFont).elidedText(row.row.label, Qt::ElideRight, nameW - 16), _labelFont);
      }
      p.drawStaticText(QPointF(10, top + (h - row.shownLabel.size().height()) / 2), row.shownLabel);
      p.setPen(QPen(grid, 1));
      p.drawLine(QPointF(0, top + h - 0.5), QPointF(nameW, top + h - 0.5));
      // Hour cells: lines on their left and bottom edges.
      p.setClipRect(hoursClip);
      for (int hour = firstHour; hour <= lastHour; ++hour) {
        const double x = nameW + hour * tl::hourWidth - scroll;
        p.drawLine(QPointF(x + 0.5, top), QPointF(x + 0.5, top + h));
      }
      p.drawLine(QPointF(nameW, top + h - 0.5), QPointF(w, top + h - 0.5));
      // The slot selection of this row.
      if (sel && sel->table && row.row.key == sel->table->id &&
          reservations::venueDate(sel->start, _inputs.day.zone) == _inputs.day.date) {
        // Microseconds to minutes. A selection that begins 1110 minutes after the day's start and
        // lasts 90 gives a box at 18.5 hour widths that is 1.5 wide.
        const qint64 fromMin = sel->start.differenceUs(_inputs.day.start()) / 60000000;
        const qint64 minutes = sel->end.differenceUs(sel->start) / 60000000;
        const QRectF box(nameW + fromMin / 60.0 * tl::hourWidth - scroll, top + tl::blockInset,
                         minutes / 60.0 * tl::hourWidth, _laneHeight - 2 * tl::blockInset);
        QColor tint = theme::orange;
        tint.setAlphaF(_dark ? 0.25 : 0.12);
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        p.fillPath(path, tint);
        p.fillRect(QRectF(box.left(), box.top(), 3, box.height()), theme::orange);
      }
      // Blocks in the visible hours.
      for (Block& b : row.blocks) {
        const double x = nameW + b.rect.left() - scroll;
        // Leaves out blocks wholly beside the visible hours; one that is partly in view is drawn
        // and cut by the clip.
        if (x > w || x + b.rect.width() < nameW) continue;
        const QRectF r(x, rowsTop() + b.rect.top(), b.rect.width(), b.rect.height());
        // An order is drawn as an upright bar with a dot at each end, in the middle of its
        // rectangle and without text.
        if (b.geometry.order) {
          const double cx = r.center().x();
          p.setPen(QPen(b.colour, 2));
          p.drawLine(QPointF(cx, r.top() + 3.5), QPointF(cx, r.bottom() - 3.5));
          p.setPen(Qt::NoPen);
          p.setBrush(b.colour);
          // The inset equals the dot's radius, so both dots stay inside the rectangle.
          p.drawEllipse(QPointF(cx, r.top() + 3.5), 3.5, 3.5);
          p.drawEllipse(QPointF(cx, r.bottom() - 3.5), 3.5, 3.5);
          continue;
        }
        QColor tint = b.colour;
        tint.setAlphaF(_dark ? 0.25 : 0.12);
        QPainterPath path;
        path.addRoundedRect(r, 6, 6);
        p.fillPath(path, tint);
        // The strip is never wider than the block, so a very short stay does not spill over its
        // end.
        p.fillRect(QRectF(r.left(), r.top(), std::min(3.0, r.width()), r.height()), b.colour);
        // Tested before the layout below, so a block too narrow for text never has any laid out.
        if (r.width() < tl::minimumTextWidth) continue;
        if (!b.textsLaidOut) layOutTexts(b);
        const double textLeft = r.left() + kBlockTextLeft;
        p.setPen(text);
        p.setFont(_titleFont);
        const double lineH = r.height() / 2;
        // The title ends at the middle of the block and the time starts there, so the two lines
        // meet whatever the lane height is.
        p.drawStaticText(QPointF(textLeft, r.top() + 1 + lineH - b.shownTitle.size().height()), b.shownTitle);
        double detailLeft = textLeft;
        if (b.due) {
          // A small warning triangle before the time.
          const double s = 9;
          // The middle of the lower half, one pixel up.
          const double cy = r.top() + lineH + lineH / 2 - 1;
          QPainterPath tri;
          tri.moveTo(detailLeft + s / 2, cy - s / 2);
          tri.lineTo(detailLeft + s, cy + s / 2);
          tri.lineTo(detailLeft, cy + s / 2);
          tri.closeSubpath();
          p.fillPath(tri, theme::orange);
          detailLeft += kDueMarkWidth;
        }
        p.setPen(b.colour);
        p.setFont(_detailFont);
        p.drawStaticText(QPointF(detailLeft, r.top() + lineH), b.shownDetail);
      }
    }
    // The current-time line over every row.
    if (_nowPosition) {
      const double x = nameW + *_nowPosition - scroll;
      // Outside the visible hours the line would fall on the name column or past the edge.
      if (x >= nameW && x <= w) {
        p.setClipRect(hoursClip);
        p.fillRect(QRectF(x, rowsTop(), 1, rowsHeight()), kNowRed);
      }
    }
    // The header below is painted across the full width, so the clip to the hours must be lifted
    // first.
    p.setClipping(false);
  }

  // The header, pinned at the top of what is visible.
  const double hy = headerTop();
  // Painted after the rows so that it covers those scrolled beneath it.
  if (exposed.intersects(QRectF(0, hy, w, tl::headerHeight))) {
    QPainterPath head;
    head.addRoundedRect(QRectF(0, hy, w, tl::headerHeight), 12, 12);
    if (hy > 0.5) {
      // Pinned away from the top: square corners on the rows below it.
      head = QPainterPath();
      head.addRect(QRectF(0, hy, w, tl::headerHeight));
    } else {
      // Joining a plain rectangle over the lower half leaves only the top corners round, so the
      // header sits flush on the rows.
      QPainterPath bottomHalf;
      bottomHalf.addRect(QRectF(0, hy + tl::headerHeight / 2, w, tl::headerHeight / 2));
      head = head.united(bottomHalf);
    }
    const QColor headFill = _dark ? theme::darkBackground : theme::plainButtonFill;
    p.fillPath(head, headFill);
    p.setFont(_headerFont);
    p.setPen(theme::grey);
    // The labels take the lowest 32 px of the header.
    const double labelTop = hy + tl::headerHeight - 32;
    p.drawText(QRectF(10, labelTop, nameW - 12, 32), Qt::AlignLeft | Qt::AlignVCenter,
               l10n::l10n(this).terminale1636257a6());  // "СТОЛ"
    p.setClipRect(QRectF(nameW, hy, hoursW, tl::headerHeight));
    p.setPen(_dark ? theme::lightGrey : theme::secondaryText);
    for (int hour = firstHour; hour <= lastHour; ++hour) {
      const double x = nameW + hour * tl::hourWidth - scroll;
      p.drawText(QRectF(x + 4, labelTop, tl::hourWidth - 4, 32), Qt::AlignLeft | Qt::AlignVCenter,
                 two(hour) + QStringLiteral(":00"));
    }
    if (_nowPosition) {
      // No range check here, as the clip to the hours cuts off a line outside them.
      const double x = nameW + *_nowPosition - scroll;
      p.fillRect(QRectF(x, labelTop, 1, 32), kNowRed);
    }
    p.setClipping(false);
    p.setPen(QPen(grid, 1));
    p.drawLine(QPointF(0, hy + tl::headerHeight - 0.5), QPointF(w, hy + tl::headerHeight - 0.5));
  }
  // Rendering the widget while it is hidden does not count as the first frame, as its width may
  // still change.
  if (!_framePainted && isVisible()) {
    _framePainted = true;
    _pendingOffset.reset();
    // After the first frame a today's timeline jumps so that now is in the middle.
    QPointer<ReservationsTimeline> self(this);
    // The zero timer moves the hours once this paint is over and not halfway through it. On a day
    // without a current time the starting offset stays.
    QTimer::singleShot(0, this, [self] {
      if (self) self->centreOnNow();
    });
  }
}

void ReservationsTimeline::changeEvent(QEvent* event) {
  // Titles, labels and time texts hold translated words inside the cached rows, so a repaint alone
  // would keep the old language.
  if (event->type() == QEvent::LanguageChange) rebuildRows();
  QWidget::changeEvent(event);
}

// ---- The finger ---------------------------------------------------------------------------

bool ReservationsTimeline::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = tooltipAt(help->pos());
    // Moving to a spot without a tip takes away the one still showing.
    if (tip.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), tip, this);
    return true;
  }
  return QWidget::event(event);
}

void ReservationsTimeline::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  _pressed = true;
  _dragging = false;
  _longPressed = false;
  _pressPoint = e->position();
  // A drag is measured from the offset at the press and not from move to move, so rounding to
  // whole pixels does not add up.
  _pressOffset = scrollOffset();
  QScrollArea* area = enclosingScrollArea(this);
  // If the list has moved by the time of the release or long press, the finger was scrolling and
  // nothing is picked.
  _pressListValue = area ? area->verticalScrollBar()->value() : 0;
  QPointer<ReservationsTimeline> self(this);
  _longPressTimer.startSingleShot(QGuiApplication::styleHints()->mousePressAndHoldInterval(), [self] {
    if (self) self->onLongPress();
  });
  e->accept();
}

void ReservationsTimeline::mouseMoveEvent(QMouseEvent* e) {
  if (!_pressed) return;
  const QPointF d = e->position() - _pressPoint;
  // Sideways wins when it is past the slop and at least as far as up or down: (12, 5) starts a
  // drag, while (12, 20) only cancels the long press and leaves the vertical move to the list.
  if (!_dragging && std::abs(d.x()) > kDragSlop && std::abs(d.x()) >= std::abs(d.y())) {
    _dragging = true;
    _longPressTimer.stop();
  } else if (!_dragging && std::abs(d.y()) > kDragSlop) {
    _longPressTimer.stop();
  }
  // The hours follow the finger: pressed at offset 300 and moved 50 px to the right, the offset
  // becomes 250, towards earlier hours.
  if (_dragging) setScrollOffset(_pressOffset - d.x());
  e->accept();
}

void ReservationsTimeline::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !_pressed) return QWidget::mouseReleaseEvent(e);
  // The press is closed before any handler runs, so a handler that opens another page leaves no
  // half-finished gesture behind.
  _pressed = false;
  _longPressTimer.stop();
  // The distance is the sum of both directions: (6, 4) is 10 and still a tap, (6, 5) is not.
  const bool tap = !_dragging && !_longPressed && (e->position() - _pressPoint).manhattanLength() <= kDragSlop;
  _dragging = false;
  e->accept();
  if (!tap) return;
  QScrollArea* area = enclosingScrollArea(this);
  if (area && area->verticalScrollBar()->value() != _pressListValue) return;
  const QPointF at = e->position();
  if (const Block* b = blockAt(at)) {
    if (_inputs.onOpen) {
      // Handler and reservation are copied out first, because the handler may lead to new inputs,
      // which replace both the stored function and the block being read.
      auto open = _inputs.onOpen;
      auto reservation = b->geometry.reservation;
      open(std::move(reservation));
    }
    // A tap on a block ends here even without a handler, so it never picks the slot underneath.
    return;
  }
  if (!_inputs.onSlotPick || at.x() < tl::nameColumnWidth || at.y() < headerTop() + tl::headerHeight) return;
  const Row* row = rowAtY(at.y());
  if (!row || !row->takesSlots || !row->row.table) return;
  // The scroll offset is added back to get the hour of the day and not the hour of the visible
  // part.
  const int hour = reservations::timelineHourAt(at.x() - tl::nameColumnWidth + scrollOffset());
  auto pick = _inputs.onSlotPick;
  auto table = row->row.table;
  // The last argument tells the handler how the slot was picked: true for a tap, false for a long
  // press.
  pick(std::move(table), _inputs.day.atHour(hour), true);
}

void ReservationsTimeline::onLongPress() {
  // The timer can only count while the finger is still down and has not turned to dragging.
  if (!_pressed || _dragging) return;
  QScrollArea* area = enclosingScrollArea(this);
  if (area && area->verticalScrollBar()->value() != _pressListValue) return;
  // Set before the checks for a slot, so the release that follows is no tap even when nothing was
  // picked.
  _longPressed = true;
  // Uses where the finger went down, not where it may have drifted since.
  const QPointF at = _pressPoint;
  if (!_inputs.onSlotPick || at.x() < tl::nameColumnWidth || at.y() < headerTop() + tl::headerHeight) return;
  const Row* row = rowAtY(at.y());
  if (!row || !row->takesSlots || !row->row.table) return;
  const int hour = reservations::timelineHourAt(at.x() - tl::nameColumnWidth + scrollOffset());
  // Copied out for the same reason as on release: the handler may replace the inputs and rows
  // while it runs.
  auto pick = _inputs.onSlotPick;
  auto table = row->row.table;
  pick(std::move(table), _inputs.day.atHour(hour), false);
}

void ReservationsTimeline::wheelEvent(QWheelEvent* e) {
  const QPoint delta = e->angleDelta();
  if (std::abs(delta.x()) > std::abs(delta.y())) {
    // Moves by half the reported angle, so a usual notch of 120 scrolls 60 px.
    setScrollOffset(scrollOffset() - delta.x() / 2.0);
    e->accept();
    return;
  }
  // A mostly vertical wheel is passed on, so the surrounding scroll area moves the list.
  e->ignore();
}

}  // namespace zelmora::ui
