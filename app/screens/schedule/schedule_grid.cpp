/*
 * Paints the staff schedule as a Qt table and turns mouse presses on it into cell taps and long
 * presses. The view creates the model, the delegate, both headers and the icon loader; one
 * ScheduleGridData held by the model feeds cells and headers alike. The delegate looks at a cell's
 * selection first and otherwise resolves the day's entry through scheduleCellContent. Selection is
 * kept in the day items rather than in Qt's selection model, so code that flips it must call
 * cellChanged to get a repaint. A requested scroll row stays pending across layouts until the user
 * scrolls or another row is asked for.
 */
#include "screens/schedule/schedule_grid.h"

#include "components/icons.h"
#include "components/theme.h"
#include "records/cooking_place.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "screens/schedule/schedule_theme.h"
#include "services/staff/schedule_rules.h"
#include "utils/hex_color.h"

#include <nlohmann/json.hpp>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace zelmora::ui {

namespace {

const QColor vacationBlue = schedule_theme::vacationBlue;
const QColor todayLight = theme::white;
const QColor todayDark = schedule_theme::todayDark;
const QColor lineLight = theme::lineLight;
const QColor lineDark = theme::darkControl;

QColor textColor(bool dark) { return dark ? theme::white : theme::darkText; }

// Loaded and scaled once, at the first paint that needs it. The picture is 36 pixels wide but
// drawn 18 wide, which leaves detail for dense screens. A picture that fails to load stays null,
// so callers test isNull before drawing.
const QPixmap& leaderPicture() {
  static const QPixmap picture = [] {
    QPixmap p(QStringLiteral(":/assets/images/superhero.png"));
    return p.isNull() ? p : p.scaledToWidth(36, Qt::SmoothTransformation);
  }();
  return picture;
}

// A pencil in the kit's 24-unit square.
void paintPencil(QPainter& p, const QRectF& box, const QColor& colour) {
  // This save and the state opened by enterGlyphSquare are undone by the two restores at the end;
  // removing one of them would leave the caller's painter in the wrong state.
  p.save();
  enterGlyphSquare(p, box);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  QPainterPath body;
  body.moveTo(3, 17.25);
  body.lineTo(3, 21);
  body.lineTo(6.75, 21);
  body.lineTo(17.81, 9.94);
  body.lineTo(14.06, 6.19);
  body.closeSubpath();
  p.drawPath(body);
  QPainterPath tip;
  tip.moveTo(20.71, 7.04);
  tip.cubicTo(21.1, 6.65, 21.1, 6.02, 20.71, 5.63);
  tip.lineTo(18.37, 3.29);
  tip.cubicTo(17.98, 2.9, 17.35, 2.9, 16.96, 3.29);
  tip.lineTo(15.13, 5.12);
  tip.lineTo(18.88, 8.87);
  tip.closeSubpath();
  p.drawPath(tip);
  p.restore();  // the glyph square
  p.restore();
}

}  // namespace

// ---- Icons ----

ScheduleIconImages::ScheduleIconImages(QObject* parent) : CoverImageLoader(kSide, 4 * 1024 * 1024) {
  // The base constructor is given only the size and the limit, so the parent is set here and
  // deletes the loader with it.
  setParent(parent);
}

// Notes when the icon became ready, which is the zero point of its fade. Storing the same link
// again restarts the fade.
void ScheduleIconImages::stored(const QString& url) { _readyAt.insert(url, appClock().nowMs()); }

// A link without a recorded time counts as fully shown. Otherwise the elapsed time is divided by
// the fade length and clamped: 75 ms after storing gives 75 / 300 = 0.25, and from 300 ms on it
// stays 1.
double ScheduleIconImages::opacity(const QString& url, qint64 nowMs) const {
  const auto it = _readyAt.constFind(url);
  if (it == _readyAt.constEnd()) return 1.0;
  return std::clamp(double(nowMs - *it) / double(kFadeMs), 0.0, 1.0);
}

// True while at least one stored icon is younger than the fade length. The view's fade timer uses
// this to know when to stop.
bool ScheduleIconImages::fading(qint64 nowMs) const {
  for (const qint64 at : _readyAt)
    if (nowMs - at < kFadeMs) return true;
  return false;
}

// ---- Content ----

ScheduleCellContent scheduleCellContent(const ScheduleGridData& data, const staff::ScheduleItem& day,
                                        const QString& staffId) {
  // Starts as an empty cell, so both early returns below give the painter nothing to draw.
  ScheduleCellContent c;
  const Json* entry = day.entry(staffId);
  if (!entry) return c;
  staff::StaffShift shift;
  try {
    shift = staff::StaffShift::fromJson(*entry);
  } catch (...) {
    return c;  // an entry that does not read shows as no shift
  }
  // Set only after the entry has been read, so a throw above cannot leave a half-filled cell
  // marked as occupied.
  c.empty = false;
  c.topLine = shift.timeText();
  // The lookups are std::function members that may be unset, and calling an unset one throws;
  // hence the test before each use.
  if (shift.organizationId && data.organization) {
    const auto venue = data.organization(*shift.organizationId);
    if (venue && venue->color) {
      c.background = HexColor::fromHex(*venue->color);
      // White text depends on a colour that really parsed. With an unreadable colour the cell has
      // no background and keeps the normal text colour.
      c.lightText = c.background.has_value();
    }
  }
  // Leave comes after the venue's colour on purpose: it replaces the background and the times,
  // while the venue's name, the leader mark and the icon are still filled in below.
  if (shift.vacation) {
    c.background = vacationBlue;
    c.lightText = true;
    c.topLine = data.vacationText;
  }
  c.leader = shift.leader;
  // Asked even when the shift has no venue; the lookup then gets an empty id and decides what name
  // to show.
  if (data.organizationName) c.venueName = data.organizationName(shift.organizationId.value_or(QString()));
  if (shift.cookingPlaceId && data.cookingPlace) {
    const auto place = data.cookingPlace(*shift.cookingPlaceId);
    if (place && place->iconLink && !place->iconLink->isEmpty()) c.iconLink = *place->iconLink;
  }
  return c;
}

// ---- Model ----

void ScheduleGridModel::setGridData(ScheduleGridData data) {
  // A full reset, because the number of rows and columns may differ. Indexes taken before it
  // become invalid, persistent ones included.
  beginResetModel();
  _data = std::move(data);
  endResetModel();
}

void ScheduleGridModel::cellChanged(int row, int column) {
  const QModelIndex at = index(row, column);
  Q_EMIT dataChanged(at, at);
}

void ScheduleGridModel::contentChanged() {
  // An empty table has no valid corner indexes, so nothing is emitted for it.
  if (rowCount() && columnCount()) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int ScheduleGridModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so a valid parent reports 0; columnCount follows the same rule.
  return parent.isValid() ? 0 : int(_data.days.size());
}

int ScheduleGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(_data.columns.size());
}

// Only the accessible text is answered here. The delegate takes its content from gridData, so a
// display role would have no effect on the painting.
QVariant ScheduleGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::AccessibleTextRole) return {};
  const auto& day = _data.days[std::size_t(index.row())];
  const auto c = scheduleCellContent(_data, *day, _data.columns[std::size_t(index.column())]->id);
  return c.topLine;
}

// Column sections give the member's name, row sections the date in the data's locale, such as a
// short weekday followed by 17.12. A section past the end gives an empty value instead of reading
// outside the vectors.
QVariant ScheduleGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || section < 0) return {};
  if (orientation == Qt::Horizontal) {
    if (std::size_t(section) >= _data.columns.size()) return {};
    return _data.columns[std::size_t(section)]->name;
  }
  if (std::size_t(section) >= _data.days.size()) return {};
  const DateTime& d = _data.days[std::size_t(section)]->date;
  return _data.locale.toString(QDate(d.year(), d.month(), d.day()), QStringLiteral("ddd, dd.MM"));
}

// An invalid `today` marks no row, and a row outside the list is simply not today, so callers may
// pass an index unchecked.
bool ScheduleGridModel::isToday(int row) const {
  if (row < 0 || std::size_t(row) >= _data.days.size() || !_data.today.isValid()) return false;
  return _data.days[std::size_t(row)]->isOnDay(_data.today.year(), _data.today.month(), _data.today.day());
}

// ---- TableCell ----

TableCell::TableCell(ScheduleIconImages* images, QObject* parent) : QStyledItemDelegate(parent), _images(images) {}

QSize TableCell::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const auto* model = qobject_cast<const ScheduleGridModel*>(index.model());
  return {model ? model->gridData().columnWidth : scheduleRoleColumnWidth, scheduleRowHeight};
}

// Every cell draws just its right and bottom line, and the first row and column add the top and
// left ones; otherwise neighbours would draw doubled lines. QRect::right() and bottom() are the
// last pixels inside the rectangle, so the lines stay within the cell. Today's fill goes first, or
// it would cover them.
void TableCell::paintGridLines(QPainter& p, const QRect& r, bool firstRow, bool firstColumn, bool today, bool dark) {
  if (today) p.fillRect(r, dark ? todayDark : todayLight);
  const QColor line = dark ? lineDark : lineLight;
  p.fillRect(QRect(r.right(), r.top(), 1, r.height()), line);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
  if (firstRow) p.fillRect(QRect(r.left(), r.top(), r.width(), 1), line);
  if (firstColumn) p.fillRect(QRect(r.left(), r.top(), 1, r.height()), line);
  if (today) {
    // The day stands out: a stronger line above and below it.
    const QColor edge = dark ? theme::black : theme::grey;
    // Drawn last so that the stronger edges replace the ordinary lines at the same pixels.
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), edge);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), edge);
  }
}

void TableCell::paintSelected(QPainter& p, const QRect& r) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(theme::green, 2);
  pen.setDashPattern({1.5, 1.0});  // in pen widths: dashes 3 long with gaps of 2
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The 2-pixel pen is centred on the path, so an inset of 2 keeps the dashes between 1 and 3
  // pixels from the edge, clear of the grid lines.
  p.drawRect(QRectF(r).adjusted(2, 2, -2, -2));
  paintPencil(p, QRectF(r.center().x() - 12, r.center().y() - 12, 24, 24), theme::green);
  p.restore();
}

void TableCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const ScheduleGridModel*>(index.model());
  if (!model) return;
  const ScheduleGridData& data = model->gridData();
  const auto& day = data.days[std::size_t(index.row())];
  const QString staffId = data.columns[std::size_t(index.column())]->id;
  QPainter& p = *painter;
  const QRect r = option.rect;
  paintGridLines(p, r, index.row() == 0, index.column() == 0, model->isToday(index.row()), data.dark);
  // A selected cell shows the pencil instead of its shift, so the content is not even resolved for
  // it.
  if (staff::scheduleCellSelected(*day, staffId)) {
    paintSelected(p, r);
    return;
  }
  const ScheduleCellContent c = scheduleCellContent(data, *day, staffId);
  if (c.empty) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // One pixel more is taken off at the right and bottom, where the grid lines run. A cell of 110
  // by 56 leaves a box of 105 by 51.
  const QRectF box = QRectF(r).adjusted(2, 2, -3, -3);
  if (c.background) {
    QPainterPath path;
    path.addRoundedRect(box, 14, 14);
    p.fillPath(path, *c.background);
  }
  const QColor text = c.lightText ? theme::white : textColor(data.dark);
  p.setPen(text);
  QFont top = theme::font(12, QFont::Bold);
  p.setFont(top);
  const QRectF topBox(box.left() + 4, box.top() + 6, box.width() - 8, 18);
  p.drawText(topBox, Qt::AlignHCenter | Qt::AlignVCenter,
             QFontMetrics(top).elidedText(c.topLine, Qt::ElideRight, int(topBox.width())));
  // Bottom line: the leader mark, the venue's name, the cooking place's icon.
  const QFont bottom = theme::font(11);
  const QFontMetrics fm(bottom);
  // Each width includes its 3-pixel gap to the neighbour, and is 0 when the part is absent so the
  // others stay centred.
  const double leaderWidth = c.leader ? 18 + 3 : 0;
  QImage icon;
  double iconOpacity = 1;
  if (!c.iconLink.isEmpty() && _images) {
    // The image may still be null here; the line is then laid out without it, and imageReady later
    // triggers a repaint with it.
    icon = _images->imageFor(c.iconLink);
    iconOpacity = _images->opacity(c.iconLink, appClock().nowMs());
  }
  const double iconWidth = icon.isNull() ? 0 : 20 + 3;
  const double lineTop = box.top() + 27;
  // What is left for the name. In a 105-pixel box with mark and icon this is 105 - 8 - 21 - 23 =
  // 53; longer names are elided to it.
  const double available = box.width() - 8 - leaderWidth - iconWidth;
  const QString name = fm.elidedText(c.venueName, Qt::ElideRight, int(std::max(0.0, available)));
  const double nameWidth = name.isEmpty() ? 0 : fm.horizontalAdvance(name);
  // Centres the whole group, not the name alone: with mark and icon and a name 30 wide, the group
  // is 74 wide and starts 37 left of the centre.
  double x = box.center().x() - (leaderWidth + nameWidth + iconWidth) / 2;
  if (c.leader && !leaderPicture().isNull()) {
    const QPixmap& hero = leaderPicture();
    // Keeps the picture's proportions at a width of 18 and centres it on the 20-pixel line below.
    // The max guards the division.
    const double h = 18.0 * hero.height() / std::max(1, hero.width());
    p.drawPixmap(QRectF(x, lineTop + 10 - h / 2, 18, h), hero, hero.rect());
    x += leaderWidth;
  }
  if (!name.isEmpty()) {
    p.setFont(bottom);
    // The extra pixel keeps a width rounded down from clipping the last letter.
    p.drawText(QRectF(x, lineTop, nameWidth + 1, 20), Qt::AlignLeft | Qt::AlignVCenter, name);
    x += nameWidth + 3;
  }
  if (!icon.isNull()) {
    // Affects the icon alone, being the last thing drawn before the painter is restored.
    p.setOpacity(iconOpacity);
    p.drawImage(QRectF(x, lineTop, 20, 20), icon);
  }
  p.restore();
}

// ---- Headers ----

void ScheduleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const auto* grid = qobject_cast<const ScheduleGridModel*>(model());
  if (!grid) return;
  const ScheduleGridData& data = grid->gridData();
  QPainter& p = *painter;
  p.save();
  const bool horizontal = orientation() == Qt::Horizontal;
  // Only the date column marks today; the header row has no day of its own.
  const bool today = !horizontal && grid->isToday(logicalIndex);
  p.fillRect(rect, data.dark ? theme::darkBackground : theme::pageBackground());
  // The header row always needs its top line and the date column its left one; the other outer
  // line is added by section 0 alone.
  TableCell::paintGridLines(p, rect, horizontal || logicalIndex == 0, !horizontal || logicalIndex == 0, today,
                            data.dark);
  p.setPen(textColor(data.dark));
  const QString text = grid->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
  if (horizontal) {
    const QFont f = theme::font(13, QFont::Bold);
    p.setFont(f);
    const QRect box = rect.adjusted(4, 2, -4, -2);
    p.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
  } else {
    p.setFont(theme::font(10));
    // "чт, 17.12": the weekday above the date in the narrow column.
    const QString shown = QString(text).replace(QStringLiteral(", "), QStringLiteral("\n"));
    p.drawText(rect.adjusted(1, 0, -1, 0), Qt::AlignCenter, shown);
  }
  p.restore();
}

// ---- View ----

ScheduleGridView::ScheduleGridView(QWidget* parent)
    : QTableView(parent), _model(new ScheduleGridModel(this)), _images(new ScheduleIconImages(this)) {
  setObjectName(QStringLiteral("scheduleGrid"));
  setHorizontalHeader(new ScheduleHeader(Qt::Horizontal, this));
  setVerticalHeader(new ScheduleHeader(Qt::Vertical, this));
  setModel(_model);
  setItemDelegate(new TableCell(_images, this));
  setShowGrid(false);
  setCornerButtonEnabled(false);
  // Qt's own selection is switched off because selected cells are flagged in the schedule's days
  // and painted by the delegate.
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  // Scroll bar values must be pixels here, since scrollToRow multiplies the row by the row height.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setMouseTracking(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setFixedHeight(scheduleHeaderHeight);
  verticalHeader()->setFixedWidth(scheduleDateColumnWidth);
  verticalHeader()->setDefaultSectionSize(scheduleRowHeight);
  // Without this the style's minimum section size could override the fixed widths and heights.
  horizontalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setHighlightSections(false);
  verticalHeader()->setHighlightSections(false);
  connect(_images, &CoverImageLoader::imageReady, this, &ScheduleGridView::_iconReady);
  // actionTriggered comes from the user's handling of the bar, not from setValue, so the grid's
  // own scrolling does not cancel the pending row.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { _pendingTopRow = -1; });
}

ScheduleGridView::~ScheduleGridView() = default;

void ScheduleGridView::setGridData(ScheduleGridData data) {
  const QColor background = data.dark ? theme::darkBackground : theme::pageBackground();
  // Setting a style sheet restyles the widget and its children, so it is done only when the
  // background really changes.
  if (background != _background) {
    _background = background;
    setStyleSheet(QStringLiteral("QTableView { background: %1; border: none; } QHeaderView { background: %1; }"
                                 " QTableCornerButton::section { background: %1; border: none; }")
                      .arg(background.name()));
  }
  // Read before the data is moved into the model.
  const int width = data.columnWidth;
  // The model reset invalidates the pressed index, so a press under way is dropped and reports
  // neither a tap nor a long press.
  _pressTimer.stop();
  _pressed = {};
  _model->setGridData(std::move(data));
  horizontalHeader()->setDefaultSectionSize(width);
  verticalHeader()->setDefaultSectionSize(scheduleRowHeight);
}

void ScheduleGridView::scrollToRow(int row) {
  // Row 3 means a bar value of 3 * 56 = 168. The bar clamps it to its present range, which may
  // still be too short, so the row is remembered for updateGeometries; -1 means none is pending.
  _pendingTopRow = std::max(0, row);
  verticalScrollBar()->setValue(_pendingTopRow * scheduleRowHeight);
}

void ScheduleGridView::updateGeometries() {
  QTableView::updateGeometries();
  // A grid laid out after it was asked to scroll (hidden while loading) scrolls now.
  if (_pendingTopRow >= 0) verticalScrollBar()->setValue(_pendingTopRow * scheduleRowHeight);
}

// The row at the viewport's upper edge, even if partly scrolled out, or -1 when no row is there.
int ScheduleGridView::topRow() const { return rowAt(0); }

void ScheduleGridView::_iconReady(const QString&) {
  viewport()->update();
  // Repaint until the fade is over.
  _fadeTimer.startPeriodic(16, [this] {
    viewport()->update();
    if (!_images->fading(appClock().nowMs())) _fadeTimer.stop();
  });
}

bool ScheduleGridView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) break;
      _pressAt = e->position().toPoint();
      _pressed = indexAt(_pressAt);
      _longPressed = false;
      _moved = false;
      if (_pressed.isValid()) {
        // The model may be reset before the timer fires; a persistent index turns invalid then,
        // where a plain one would dangle.
        const QPersistentModelIndex pressed(_pressed);
        _pressTimer.startSingleShot(scheduleLongPressMs, [this, pressed] {
          if (!pressed.isValid() || _moved) return;
          _longPressed = true;
          Q_EMIT cellLongPressed(pressed.row(), pressed.column());
        });
      }
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Horizontal and vertical distance are added: 6 and 5 pixels make 11 and count as a drag, 10
      // does not. The flag holds until the next press, so returning to the cell does not make it a
      // tap.
      if ((e->position().toPoint() - _pressAt).manhattanLength() > 10) {
        _moved = true;
        _pressTimer.stop();
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      _pressTimer.stop();
      const QModelIndex released = indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      // A tap needs press and release on the same cell, without a drag and without a long press
      // already reported. One press therefore emits at most one of the two signals.
      if (!_longPressed && !_moved && _pressed.isValid() && released == _pressed)
        Q_EMIT cellTapped(_pressed.row(), _pressed.column());
      _pressed = {};
      return true;
    }
    // Qt sends the second press of a quick pair as a double click. It is swallowed, and as
    // _pressed was cleared by the first release, the second release reports no tap.
    case QEvent::MouseButtonDblClick:
      return true;
    case QEvent::Wheel:
      // The wheel is a scroll by the user, so later layouts must not jump back to the remembered
      // row.
      _pendingTopRow = -1;
      break;
    default:
      break;
  }
  return QTableView::viewportEvent(event);
}

}  // namespace zelmora::ui
